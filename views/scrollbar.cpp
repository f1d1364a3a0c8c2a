/*
 * Shows an integer between Min and Max as an indicator between two arrows and lets the mouse,
 * wheel, keys and bars of the same Id change it. Each of those inputs ends in SetParams, which
 * clamps, stores, redraws and then announces through ScrollDraw. GetPos turns the value into a
 * cell and ValueAt turns a cell back into a value; drawing, hit testing and dragging share that
 * one scale.
 */
#include "views/scrollbar.h"

#include <algorithm>
#include <cmath>

#include "views/group.h"

namespace korvane {

namespace {

// Page area, arrows, indicator: window colours 4, 5, 5.
const uint8_t palette[] = {3, 4, 5, 5};

const TScrollChars verticalChars{u'\u25B2', u'\u25BC', u'\u2592', u'\u25A0', u'\u2593'};
const TScrollChars horizontalChars{u'\u25C4', u'\u25BA', u'\u2592', u'\u25A0', u'\u2593'};

// Data of a cmValueChanged, rounded to the nearest integer (ties to even)
// and held to the 32-bit range; NaN reads as 0.
int32_t RoundData(double d)
{
    // This test has to come first: a NaN fails both comparisons below and would reach the integer
    // conversion, which is undefined for it.
    if (std::isnan(d))
        return 0;
    if (d <= double(INT32_MIN))
        return INT32_MIN;
    if (d >= double(INT32_MAX))
        return INT32_MAX;
    return int32_t(std::nearbyint(d));
}

} // namespace

TScrollBar::TScrollBar(const TRect& bounds) : TView(bounds)
{
    // The one-column test decides the direction, so a bar of one cell counts as vertical. A
    // vertical bar keeps to its owner's right edge and stretches downwards; a horizontal one keeps
    // to the bottom edge and stretches to the right.
    if (Size.X == 1) {
        GrowMode = gfGrowLoX | gfGrowHiX | gfGrowHiY;
        Chars = verticalChars;
    } else {
        GrowMode = gfGrowLoY | gfGrowHiX | gfGrowHiY;
        Chars = horizontalChars;
    }
}

PPalette TScrollBar::GetPalette() const { return palette; }

// ---- Measures ----------------------------------------------------------------

int32_t TScrollBar::GetSize() const
{
    const int32_t s = Size.X == 1 ? Size.Y : Size.X;
    // Three cells hold two arrows and an indicator, so GetSize() - 3 can't go negative in the
    // position arithmetic, even for a view smaller than that.
    return s < 3 ? 3 : s;
}

int32_t TScrollBar::GetPos() const
{
    const int64_t r = int64_t(Max) - Min;
    // An empty range would divide by zero below; its indicator position is the first cell after
    // the arrow.
    if (r == 0)
        return 1;
    // Adding r / 2 rounds to the nearest cell. With 13 cells, a range of 0..100 and a value of 37:
    // (37 * 10 + 50) / 100 + 1 = 5.
    return int32_t(((int64_t(Value) - Min) * (GetSize() - 3) + r / 2) / r + 1);
}

int32_t TScrollBar::ValueAt(int32_t pos) const
{
    const int64_t cells = GetSize() - 3; // steps between the first and last indicator cell
    // A bar of minimum length has no steps between its cells, so this also guards the division
    // below.
    if (cells <= 0 || pos <= 1)
        return Min;
    if (pos >= cells + 1)
        return Max;
    // Rounded like GetPos, but many values can share one cell: with 13 cells and 0..100, cell 5
    // gives (100 * 4 + 5) / 10 = 40, although 37 is drawn there too.
    return ClampToInt32(((int64_t(Max) - Min) * (pos - 1) + cells / 2) / cells + Min);
}

int32_t TScrollBar::GetPartCode(TPoint mouse) const
{
    if (!GetExtent().Contains(mouse))
        return -1;
    const int32_t mark = Vertical() ? mouse.Y : mouse.X;
    const int32_t pos = GetPos();
    const int32_t s = GetSize() - 1;
    int32_t part;
    // Tested before the page areas, because the indicator lies between them, and returned before
    // the vertical offset is added, so both directions use the same code.
    if (mark == pos)
        return sbIndicator;
    if (mark < 1)
        part = sbLeftArrow;
    else if (mark < pos)
        part = sbPageLeft;
    else if (mark < s)
        part = sbPageRight;
    else
        part = sbRightArrow;
    // The vertical codes are the horizontal ones plus 4 (sbPageLeft 2 becomes sbPageUp 6), which
    // leaves the low two bits that ScrollStep reads unchanged.
    return Vertical() ? part + 4 : part;
}

// ---- Drawing -------------------------------------------------------------------

void TScrollBar::Draw() { DrawPos(GetPos()); }

void TScrollBar::DrawPos(int32_t pos)
{
    const int32_t s = GetSize() - 1;
    const uint8_t page = uint8_t(GetColor(1));
    const uint8_t arrows = uint8_t(GetColor(2));
    const uint8_t indicator = uint8_t(GetColor(3));
    // A vertical bar may be taller than a draw buffer: it goes out in runs
    // of rows, one cell each.
    const int32_t length = Vertical() ? Size.Y : Size.X;
    // The base == 0 test gives at least one pass even when the length is 0.
    for (int32_t base = 0; base == 0 || base < length; base += TDrawBuffer::Size()) {
        TDrawBuffer b;
        for (int32_t k = 0; k < TDrawBuffer::Size() && base + k <= s; ++k) {
            const int32_t i = base + k;
            char16_t c;
            uint8_t attr;
            if (i == 0 || i == s) {
                c = Chars[i == 0 ? 0 : 1];
                attr = arrows;
            } else if (Max == Min) {
                // With an empty range the whole area between the arrows takes this character and
                // no indicator is drawn.
                c = Chars[4];
                attr = page;
            } else if (i == pos) {
                c = Chars[3];
                attr = indicator;
            } else {
                c = Chars[2];
                attr = page;
            }
            MoveChar(b, k, std::u16string_view(&c, 1), attr, 1);
        }
        if (Vertical())
            WriteBuf(0, base, 1, std::min(Size.Y - base, TDrawBuffer::Size()), b);
        else
            WriteBuf(0, 0, Size.X, Size.Y, b);
        if (!Vertical())
            break;
    }
}

// ---- Value ------------------------------------------------------------------------

void TScrollBar::SetParams(int32_t aValue, int32_t aMin, int32_t aMax, int32_t aPgStep, int32_t aArStep)
{
    // The maximum is settled before the value is clamped, so the limits can't cross. A call with
    // value 5 and range 0..-3 ends as value 0 in 0..0; TScroller::SetLimit relies on this when the
    // content is smaller than the view.
    if (aMax < aMin)
        aMax = aMin;
    if (aValue < aMin)
        aValue = aMin;
    if (aValue > aMax)
        aValue = aMax;
    // The fields are stored before DrawView and ScrollDraw, since both read them. A new range
    // alone redraws without an announcement. Setting the present value again does nothing, which
    // is what ends the exchange between bars that follow each other.
    if (aValue != Value || aMin != Min || aMax != Max) {
        const bool valueChanged = aValue != Value;
        Min = aMin;
        Max = aMax;
        Value = aValue;
        DrawView();
        if (valueChanged)
            ScrollDraw();
    }
    PgStep = aPgStep;
    ArStep = aArStep;
}

// The sum is taken in 64 bits because a value near the 32-bit limit plus a step could overflow;
// SetParams then clamps it into the range.
void TScrollBar::SetValueBy(int64_t delta) { SetValue(ClampToInt32(int64_t(Value) + delta)); }

int32_t TScrollBar::ScrollStep(int32_t part)
{
    // Bit 1 of the part picks the page step and bit 0 the direction: sbPageDown (7) gives +PgStep,
    // sbUpArrow (4) gives -ArStep. The negation is done in 64 bits because -INT32_MIN does not fit
    // in 32.
    const int32_t step = (part & 2) ? PgStep : ArStep;
    return (part & 1) ? step : ClampToInt32(-int64_t(step));
}

void TScrollBar::ScrollDraw()
{
    if (Id != 0)
        MessageId(TopView(), evCommand, cmValueChanged, uint32_t(Id), double(Value), this);
    MessageId(Owner, evBroadcast, cmScrollBarChanged, uint32_t(Id), double(Value), this);
}

void TScrollBar::Clicked()
{
    MessageId(Owner, evBroadcast, cmScrollBarClicked, uint32_t(Id), double(Value), this);
}

void TScrollBar::WheelScroll(int32_t steps)
{
    // With ArStep 1 a wheel step moves 3; with PgStep 2 it is cut to 2, so steps = -2 moves the
    // value by -4. A page step of 0 or less sets no cap.
    int64_t step = int64_t(ArStep) * WheelArrowSteps;
    if (PgStep > 0 && step > PgStep)
        step = PgStep;
    SetValueBy(step * steps);
}

// ---- Events ------------------------------------------------------------------------

// The pointer moves the indicator on the scale it is drawn on: cells
// 1 .. s - 2, the ends (and anything past them along the bar) at Min and
// Max. Away from the bar to the side, the indicator goes back to the
// value's cell.
void TScrollBar::DragIndicator(TEvent& event)
{
    const TRect extent = GetExtent();
    int32_t p = GetPos();
    const int32_t s = GetSize();
    const int32_t startValue = Value;
    const int32_t startPos = p;
    bool tracking;
    do {
        const TPoint mouse = MakeLocal(event.Where);
        tracking = Vertical() ? mouse.X >= extent.A.X && mouse.X < extent.B.X
                              : mouse.Y >= extent.A.Y && mouse.Y < extent.B.Y;
        int32_t i;
        if (tracking) {
            i = Vertical() ? mouse.Y : mouse.X;
            i = i < 1 ? 1 : i > s - 2 ? s - 2 : i;
        } else {
            i = GetPos();
        }
        // The value changes only when the pointer reaches another cell. Pressing the indicator
        // without moving it therefore keeps a value such as 37, rather than snapping it to the 40
        // its cell stands for.
        if (i != p) {
            SetValue(ValueAt(i));
            p = i;
        }
    } while (MouseEvent(event, evMouseMove));
    if (tracking && p != startPos)
        SetValue(ValueAt(p));
    // MouseDown has already announced the press; this second notice comes only if the drag left a
    // different value.
    if (Value != startValue)
        Clicked();
}

void TScrollBar::MouseDown(TEvent& event)
{
    if (IsWheelOnly(event)) {
        const int32_t steps = ((event.Buttons & mbScrollWheelDown) ? 1 : 0) -
                              ((event.Buttons & mbScrollWheelUp) ? 1 : 0);
        WheelScroll(steps);
        ClearEvent(event);
        return;
    }
    Clicked();
    // The part first pressed stays fixed for the whole press. The first step is immediate, and
    // later ones follow on evMouseAuto while the pointer is on that part, so paging stops once the
    // indicator arrives under the pointer.
    const int32_t clickPart = GetPartCode(MakeLocal(event.Where));
    if (clickPart == sbIndicator) {
        DragIndicator(event);
    } else {
        do {
            if (GetPartCode(MakeLocal(event.Where)) == clickPart)
                SetValueBy(ScrollStep(clickPart));
        } while (MouseEvent(event, evMouseAuto));
        Clicked();
    }
    ClearEvent(event);
}

void TScrollBar::KeyDown(TEvent& event)
{
    // A hidden bar leaves the key uncleared for other views.
    if (!(State & sfVisible))
        return;
    int32_t part = -1;
    bool toMin = false, toMax = false;
    const uint16_t key = CtrlToArrow(event.KeyCode);
    if (Size.Y == 1) {
        switch (key) {
        case kbLeft: part = sbLeftArrow; break;
        case kbRight: part = sbRightArrow; break;
        case kbCtrlLeft: part = sbPageLeft; break;
        case kbCtrlRight: part = sbPageRight; break;
        case kbHome: toMin = true; break;
        case kbEnd: toMax = true; break;
        default: return;
        }
    } else {
        switch (key) {
        case kbUp: part = sbUpArrow; break;
        case kbDown: part = sbDownArrow; break;
        case kbPgUp: part = sbPageUp; break;
        case kbPgDn: part = sbPageDown; break;
        case kbCtrlPgUp: toMin = true; break;
        case kbCtrlPgDn: toMax = true; break;
        default: return;
        }
    }
    // Keys the bar does not use have returned by now, still uncleared. The owner hears of the
    // click before the value changes.
    Clicked();
    if (toMin)
        SetValue(Min);
    else if (toMax)
        SetValue(Max);
    else
        SetValueBy(ScrollStep(part));
    ClearEvent(event);
}

void TScrollBar::HandleEvent(TEvent& event)
{
    TView::HandleEvent(event);
    switch (event.What) {
    case evMouseDown:
        MouseDown(event);
        break;
    case evKeyDown:
        KeyDown(event);
        break;
    case evCommand:
        // The sender passes itself as InfoPtr, so it skips its own message here. Id 0 means the
        // bar belongs to no group.
        if (event.Command == cmValueChanged && Id != 0 && event.Id == uint32_t(Id) && event.InfoPtr != this) {
            SetValue(RoundData(event.Data));
            ClearEvent(event);
        }
        break;
    default:
        break;
    }
}

TScrollBar* NewIdScrollBar(int32_t x, int32_t y, int32_t length, int32_t aId, bool horizontal)
{
    // A horizontal bar of length 1 is one column wide, so the constructor treats it as vertical.
    const TRect r = horizontal ? TRect(x, y, x + length, y + 1) : TRect(x, y, x + 1, y + length);
    auto* bar = new TScrollBar(r);
    bar->Id = aId;
    bar->Options |= ofPostProcess;
    return bar;
}

void ShowScrollBar(TScrollBar* bar, bool show)
{
    if (!bar)
        return;
    if (show)
        bar->Show();
    else
        bar->Hide();
}

} // namespace korvane
