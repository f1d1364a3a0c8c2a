/*
 * Draws a window's border with its title, number and icons, and turns mouse presses on that border
 * into window actions. Draw takes colours and line style from the view's state, builds each row's
 * line characters, then lays the title and icons over them. HandleEvent tests a press against the
 * columns where Draw puts the icons, so the two must change together. A press on an icon is
 * tracked until release and then queues a command, while moving and resizing run at once.
 * FrameMode carries the pressed look from the tracking to Draw.
 */
#include "views/frame.h"

#include <algorithm>
#include <string_view>

#include "drivers/drawbuf.h"
#include "views/group.h"
#include "views/window.h"

namespace korvane {

namespace {

const uint8_t cpFrame[] = {5, 1, 1, 2, 2, 3};

// Border characters by mask: bit 0 a line going up, bit 1 right, bit 2
// down, bit 3 left; bit 4 selects the double-line set.
const char16_t FrameChars[32] = {
    u' ',      u' ',      u' ',      u'\u2514', u' ',      u'\u2502', u'\u250C', u'\u251C',
    u' ',      u'\u2518', u'\u2500', u'\u2534', u'\u2510', u'\u2524', u'\u252C', u'\u253C',
    u' ',      u' ',      u' ',      u'\u255A', u' ',      u'\u2551', u'\u2554', u'\u255F',
    u' ',      u'\u255D', u'\u2550', u'\u2567', u'\u2557', u'\u2562', u'\u2564', u'\u256C',
};

// Masks of a line's left end, middle and right end.
struct TLineMasks {
    uint8_t left, middle, right;
};
// Single set: top, middle, bottom; the double set adds 16.
const TLineMasks TopLine{6, 10, 12};
const TLineMasks MiddleLine{5, 0, 5};
const TLineMasks BottomLine{3, 10, 9};

TLineMasks Doubled(TLineMasks m, bool doubled)
{
    if (doubled) {
        m.left = uint8_t(m.left | 16);
        m.right = uint8_t(m.right | 16);
        // A blank middle stays 0, which leaves the inside of the side rows in the single set:
        // boxes around framed children keep single lines within a double border, whose ends become
        // 5 | 16 = 21.
        if (m.middle)
            m.middle = uint8_t(m.middle | 16);
    }
    return m;
}

constexpr std::u16string_view CloseIcon = u"[~\u25A0~]";
constexpr std::u16string_view CloseIconDown = u"[~\u263C~]";
constexpr std::u16string_view ResizeCorner = u"~\u2500\u2518~";

// Builds row y of the frame: the line's masks, a single-line box one cell
// around every visible framed child in front of the frame, joined to the
// border with junctions, then the characters in one colour.
void FrameLine(TDrawBuffer& b, const TFrame* frame, int32_t y, int32_t w, TLineMasks m, uint8_t color)
{
    // w must lie between 1 and MaxViewWidth, as Draw ensures; the writes below do not check it.
    uint8_t mask[MaxViewWidth + 1];
    std::fill(mask, mask + w, m.middle);
    mask[0] = m.left;
    mask[w - 1] = m.right;
    mask[w] = 0;
    if (const TGroup* owner = frame->Owner) {
        for (const TView* p = owner->First(); p && p != frame; p = p->Next) {
            if (!(p->State & sfVisible) || !(p->Options & ofFramed))
                continue;
            // The row relative to the child: -1 is the top edge of its box, Size.Y the bottom
            // edge, and the rows between have only the two sides.
            const int32_t d = y - p->Origin.Y;
            uint8_t low, high;
            if (d == -1) {
                low = 0x06;
                high = 0x0A;
            } else if (d >= 0 && d < p->Size.Y) {
                low = 0x05;
                high = 0;
            } else if (d == p->Size.Y) {
                low = 0x03;
                high = 0x0A;
            } else {
                continue;
            }
            // A child over a border column is boxed up to that border, where
            // the box ends in a junction, at the right as at the left.
            const int32_t x1 = std::max(p->Origin.X, 1);
            const int32_t x2 = std::min(p->Origin.X + p->Size.X, w - 1);
            // Clipping keeps x1 - 1 and x2 within the row for the writes below; a child with no
            // column between the borders gets no box.
            if (x2 <= x1)
                continue;
            // OR keeps the lines already there, which makes the junctions: a box's top edge
            // meeting a double left border gives 21 | 6 = 23, a double vertical with a single
            // branch to the right.
            mask[x1 - 1] |= low;
            // XOR with 10 swaps the right and left bits, turning a left corner into its right one:
            // 6 ^ 10 = 12, 3 ^ 10 = 9. On side rows high is 0 and both ends get 5.
            mask[x2] |= uint8_t(low ^ high);
            if (high)
                for (int32_t x = x1; x < x2; ++x)
                    mask[x] |= high;
        }
    }
    for (int32_t x = 0; x < w; ++x) {
        b[x].SetUnit(FrameChars[mask[x] & 31]);
        b[x].SetLegacyAttribute(color);
    }
}

} // namespace

TFrame::TFrame(const TRect& bounds) : TView(bounds)
{
    GrowMode = gfGrowHiX | gfGrowHiY;
    EventMask |= evBroadcast;
}

PPalette TFrame::GetPalette() const { return cpFrame; }

void TFrame::Done()
{
    title_.clear();
    TView::Done();
}

// Null when there is no owner or it is not a TWindow; Draw then shows a bare border and
// HandleEvent ignores the mouse.
TWindow* TFrame::Window() const { return dynamic_cast<TWindow*>(Owner); }

void TFrame::Draw()
{
    const int32_t w = std::min(Size.X, int32_t(MaxViewWidth));
    const int32_t h = Size.Y;
    if (w <= 0 || h <= 0)
        return;
    TWindow* win = Window();
    const uint8_t flags = win ? win->Flags : 0;
    const bool active = State & sfActive;

    // The low byte of cFrame colours the lines, the high byte the parts of the icons between
    // tildes.
    uint16_t cFrame, cTitle;
    bool doubled = false;
    if (State & sfDragging) {
        cFrame = GetColor(0x0505);
        cTitle = GetColor(0x0005);
    } else if (!active) {
        cFrame = GetColor(0x0101);
        cTitle = GetColor(0x0002);
    } else {
        cFrame = GetColor(0x0503);
        cTitle = GetColor(0x0004);
        doubled = true;
    }
    const uint8_t lineColor = uint8_t(cFrame);
    const uint8_t titleColor = uint8_t(cTitle);

    // One buffer serves all rows: FrameLine rewrites all w cells, so the title and icons do not
    // carry over into the next row.
    TDrawBuffer b;
    FrameLine(b, this, 0, w, Doubled(TopLine, doubled), lineColor);

    // Columns offered to GetTitle: at a width of 40 that is 30, or 24 with a close or zoom icon,
    // or 20 with a number as well.
    int32_t room = w - 10;
    if (flags & (wfClose | wfZoom))
        room -= 6;
    if (win && win->Number >= 1 && win->Number <= 9) {
        room -= 4;
        // The zoom icon takes columns w - 5 to w - 3, so the number moves left of it.
        const int32_t x = (flags & wfZoom) ? w - 7 : w - 3;
        if (x >= 0 && x < w)
            b[x].SetUnit(char16_t(u'0' + win->Number));
    }
    if (win)
        win->GetTitle(room, title_);
    else
        title_.clear();
    const std::u16string& title = title_;
    if (!title.empty()) {
        int32_t n = std::min(StrWidth(title), w - 10);
        if (n < 0)
            n = 0;
        // Centred with a blank on each side: a title of 11 columns in a width of 40 starts at 14,
        // with blanks at 13 and 25.
        const int32_t x = (w - n) / 2;
        MoveChar(b, x - 1, u" ", titleColor, 1);
        MoveBuf(b, x, title.data(), titleColor, n, int(title.size()));
        MoveChar(b, x + n, u" ", titleColor, 1);
    }
    if (active) {
        if (flags & wfClose)
            MoveCStr(b, 2, FrameMode == fmCloseDown ? CloseIconDown : CloseIcon, cFrame);
        if (flags & wfZoom) {
            char16_t middle = u'\u2191';
            if (FrameMode == fmZoomDown) {
                middle = u'\u263C';
            } else if (win) {
                TPoint mn, mx;
                win->SizeLimits(mn, mx);
                if (win->Size == mx)
                    middle = u'\u2195';
            }
            const char16_t icon[] = {u'[', u'~', middle, u'~', u']'};
            MoveCStr(b, w - 5, std::u16string_view(icon, 5), cFrame);
        }
    }
    WriteLine(0, 0, Size.X, 1, b);

    for (int32_t y = 1; y < h - 1; ++y) {
        FrameLine(b, this, y, w, Doubled(MiddleLine, doubled), lineColor);
        WriteLine(0, y, Size.X, 1, b);
    }
    if (h > 1) {
        FrameLine(b, this, h - 1, w, Doubled(BottomLine, doubled), lineColor);
        if (active && (flags & wfGrow))
            MoveCStr(b, w - 2, ResizeCorner, cFrame);
        WriteLine(0, h - 1, Size.X, 1, b);
    }
}

// Shows the pressed icon only while the pointer is over its three cells, and returns whether the
// button was released there, so sliding off cancels.
bool TFrame::TrackIcon(TEvent& event, int32_t x, uint16_t mode)
{
    auto over = [&] {
        const TPoint m = MakeLocal(event.Where);
        return m.Y == 0 && m.X >= x && m.X <= x + 2;
    };
    do {
        const uint16_t shown = over() ? mode : uint16_t(fmNormal);
        if (shown != FrameMode) {
            FrameMode = shown;
            DrawView();
        }
    } while (MouseEvent(event, evMouseMove | evMouseAuto));
    // Nothing is redrawn here; the caller must call DrawView to restore the normal icon.
    FrameMode = fmNormal;
    return over();
}

// Needs a TWindow as owner, which HandleEvent has checked. The window's own owner sets the limits;
// without one the press is just consumed.
void TFrame::DragWindow(TEvent& event, uint8_t mode)
{
    TWindow* win = Window();
    if (win->Owner) {
        TRect limits = win->Owner->GetExtent();
        TPoint mn, mx;
        win->SizeLimits(mn, mx);
        win->DragView(event, uint8_t(win->DragMode | mode), limits, mn, mx);
    }
    ClearEvent(event);
}

void TFrame::HandleEvent(TEvent& event)
{
    TView::HandleEvent(event);
    if (event.What != evMouseDown || IsWheelOnly(event))
        return;
    TWindow* win = Window();
    if (!win)
        return;
    const TPoint m = MakeLocal(event.Where);
    const bool active = State & sfActive;
    // The command is queued, not run, so the window is not closed while its frame is still
    // handling the press; InfoPtr says which window is meant.
    auto putBack = [&](uint16_t command) {
        TEvent e;
        e.What = evCommand;
        e.Command = command;
        e.InfoPtr = win;
        PutEvent(e);
    };
    if (m.Y == 0) {
        if ((win->Flags & wfClose) && active && m.X >= 2 && m.X <= 4) {
            if (TrackIcon(event, 2, fmCloseDown))
                putBack(cmClose);
            ClearEvent(event);
            DrawView();
        } else if ((win->Flags & wfZoom) && active && (event.Double || (m.X >= Size.X - 5 && m.X <= Size.X - 3))) {
            // A double click zooms from anywhere on the top row except the close icon, tested
            // first, and needs no tracking.
            const bool doubleClick = event.Double;
            if (doubleClick || TrackIcon(event, Size.X - 5, fmZoomDown))
                putBack(cmZoom);
            ClearEvent(event);
            DrawView();
        } else if (win->Flags & wfMove) {
            DragWindow(event, dmDragMove);
        }
    } else if (active && m.X >= Size.X - 2 && m.Y >= Size.Y - 1 && (win->Flags & wfGrow)) {
        // The last two cells of the bottom row, where Draw puts the resize corner.
        DragWindow(event, dmDragGrow);
    }
}

void TFrame::SetState(uint16_t aState, bool enable)
{
    TView::SetState(aState, enable);
    // Draw chooses colours, line style and icons by these two states.
    if (aState & (sfActive | sfDragging))
        DrawView();
}

} // namespace korvane
