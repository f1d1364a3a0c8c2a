#pragma once
// TScrollBar: a one-cell-thick view that shows and edits an integer value in
// a range, with an arrow at each end, a page area between them and an
// indicator whose place reflects the value. Arrows and page areas step while
// the mouse is held on them, the indicator can be dragged, wheel steps
// scroll, and keys work when the bar is asked to watch them. Each change of
// the value is broadcast to the owner (cmScrollBarChanged); a bar with a
// non-zero Id also tells the modal view, so bars of the same Id follow it.
#include <array>
#include <climits>
#include <cstdint>

#include "views/view.h"

namespace korvane {

// Options of a window's standard scroll bars.
enum : uint16_t {
    sbHorizontal = 0x0000,
    sbVertical = 0x0001,
    sbHandleKeyboard = 0x0002,
};

// The parts of a bar, as ScrollStep and the mouse handling name them.
enum : int32_t {
    sbLeftArrow = 0,
    sbRightArrow = 1,
    sbPageLeft = 2,
    sbPageRight = 3,
    sbUpArrow = 4,
    sbDownArrow = 5,
    sbPageUp = 6,
    sbPageDown = 7,
    sbIndicator = 8,
};

// Up/left arrow, down/right arrow, page area, indicator, empty range.
using TScrollChars = std::array<char16_t, 5>;

// Arrow steps a wheel step scrolls.
constexpr int32_t WheelArrowSteps = 3;

// Scroll arithmetic is done in 64 bits and held to the 32-bit range.
constexpr int32_t ClampToInt32(int64_t v)
{
    return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : int32_t(v);
}

class TScrollBar : public TView {
public:
    // A bar one column wide is vertical; any other is horizontal. Range
    // 0..0, steps 1.
    explicit TScrollBar(const TRect& bounds);

    // ---- Fields, in declaration order ----
    int32_t Value = 0;
    int32_t Min = 0;
    int32_t Max = 0;
    int32_t PgStep = 1;
    int32_t ArStep = 1;
    int32_t Id = 0;
    TScrollChars Chars{};

    PPalette GetPalette() const override;
    void Draw() override;
    void HandleEvent(TEvent& event) override;

    // ---- Virtual operations added ----
    // PgStep for the page parts, ArStep for the arrows; positive for the
    // parts that go towards Max.
    virtual int32_t ScrollStep(int32_t part);
    // Announces the value: cmValueChanged to the modal view when Id is not
    // 0, then cmScrollBarChanged to the owner.
    virtual void ScrollDraw();

    // The one setter: the maximum raised to the minimum, the value clamped
    // into the range; redraws and announces only what changed.
    void SetParams(int32_t aValue, int32_t aMin, int32_t aMax, int32_t aPgStep, int32_t aArStep);
    void SetValue(int32_t aValue) { SetParams(aValue, Min, Max, PgStep, ArStep); }
    void SetRange(int32_t aMin, int32_t aMax) { SetParams(Value, aMin, aMax, PgStep, ArStep); }
    void SetStep(int32_t aPgStep, int32_t aArStep) { SetParams(Value, Min, Max, aPgStep, aArStep); }

    // Moves the value by the given number of wheel steps (negative towards
    // Min): WheelArrowSteps arrow steps each, but no more than a page.
    void WheelScroll(int32_t steps);

    // Draws the bar with the indicator at cell pos.
    void DrawPos(int32_t pos);
    // The bar's length, at least 3.
    int32_t GetSize() const;
    // The indicator's cell: 1 at Min up to GetSize() - 2 at Max.
    int32_t GetPos() const;
    // The part under a point in the bar's coordinates; -1 outside.
    int32_t GetPartCode(TPoint mouse) const;

private:
    bool Vertical() const { return Size.X == 1; }
    // Clicked: cmScrollBarClicked to the owner.
    void Clicked();
    // Value + delta, computed without overflow.
    void SetValueBy(int64_t delta);
    // The value whose indicator is drawn at cell pos (GetPos's scale: cell
    // 1 is Min, cell GetSize() - 2 is Max); cells past either end give that
    // end's value.
    int32_t ValueAt(int32_t pos) const;
    // The steps of HandleEvent: a press and what follows it until the
    // release, the indicator dragged, a key.
    void MouseDown(TEvent& event);
    void DragIndicator(TEvent& event);
    void KeyDown(TEvent& event);
};

// A bar at (x, y) of the given length (a row when horizontal, else a
// column), with the given Id and ofPostProcess so it follows the bars of its
// Id and reacts to keys. Not inserted.
TScrollBar* NewIdScrollBar(int32_t x, int32_t y, int32_t length, int32_t aId, bool horizontal);

// Shows or hides a bar that a view steers; nothing for nullptr.
void ShowScrollBar(TScrollBar* bar, bool show);

} // namespace korvane
