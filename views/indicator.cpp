/*
 * Draws an editor position over a stretch of window border, and repaints when SetValue brings a
 * change or the active or dragging state is set.
 */
#include "views/indicator.h"

#include <string>

namespace korvane {

namespace {

const uint8_t palette[] = {2, 2, 3};

} // namespace

TIndicator::TIndicator(const TRect& bounds) : TView(bounds) { GrowMode = gfGrowLoY | gfGrowHiY; }

PPalette TIndicator::GetPalette() const { return palette; }

void TIndicator::Draw()
{
    const bool dragging = State & sfDragging;
    const uint8_t color = uint8_t(GetColor(dragging ? 2 : 1));
    // The border's line: double while the window is active, as its frame.
    const char16_t* fill = dragging || !(State & sfActive) ? u"─" : u"═";
    TDrawBuffer b;
    MoveChar(b, 0, fill, color, uint16_t(Size.X));
    if (Modified)
        MoveChar(b, 0, u"*", color, 1);
    const std::string pos = " " + std::to_string(int64_t(Location.Y) + 1) + ":" + std::to_string(int64_t(Location.X) + 1) + " ";
    const std::u16string text(pos.begin(), pos.end());
    // Keeps the colon in column 8 while there is room: " 5:12 " has it at index 2, so x = 6. From
    // seven-digit line numbers on, x is held at 1 and the colon moves right, leaving column 0 to
    // the '*'.
    int x = 8 - int(text.find(u':'));
    if (x < 1)
        x = 1;
    MoveStr(b, x, text, color);
    WriteBuf(0, 0, Size.X, 1, b);
}

void TIndicator::SetState(uint16_t aState, bool enable)
{
    TView::SetState(aState, enable);
    if (aState & (sfDragging | sfActive))
        DrawView();
}

void TIndicator::SetValue(TPoint location, bool modified)
{
    if (location == Location && modified == Modified)
        return;
    Location = location;
    Modified = modified;
    DrawView();
}

} // namespace korvane
