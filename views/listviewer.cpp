/*
 * Shows numbered items in one or more columns, filled downwards and then to the right, and lets
 * keys, mouse, wheel and the vertical scroll bar move the focus. Range, Focused and TopItem are
 * the shared state: the item count, the focused item and the item in the top left cell. Moves go
 * through MoveFocus: FocusItemNum clamps the number, FocusItem scrolls and sets the bar, and the
 * view is redrawn. A change of the vertical bar returns as a broadcast and takes the same path.
 * The base class has no text of its own, so a subclass overrides GetText.
 */
#include "views/listviewer.h"

#include <string_view>

#include "views/group.h"

namespace korvane {

namespace {

// Colour 1 unused, 2 normal item, 3 focused item, 4 selected item, 5 column
// divider: dialog colours 26 .. 29.
const uint8_t palette[] = {5, 26, 26, 27, 28, 29};

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c < 0xDC00; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c < 0xE000; }

// The part of t after its first `skip` code units, at most `count` units
// long, never starting or ending inside a surrogate pair.
std::u16string_view Slice(std::u16string_view t, int32_t skip, int32_t count)
{
    size_t start = skip > 0 ? size_t(skip) : 0;
    if (start >= t.size() || count <= 0)
        return {};
    // A skip that lands on the second half of a pair moves past it. In the units a, high, low, b a
    // skip of 2 starts at b.
    if (start > 0 && IsLowSurrogate(t[start]) && IsHighSurrogate(t[start - 1]))
        ++start;
    std::u16string_view v = t.substr(start, size_t(count));
    const size_t end = start + v.size();
    // The same at the end: a count of 2 from the start of that text would keep a lone high half,
    // so only a is returned.
    if (!v.empty() && end < t.size() && IsHighSurrogate(v.back()) && IsLowSurrogate(t[end]))
        v.remove_suffix(1);
    return v;
}

} // namespace

// NumCols is at least 1 because sizes are divided by it. Broadcasts are switched on since the
// scroll bars report through them.
TListViewer::TListViewer(const TRect& bounds, int32_t aNumCols, TScrollBar* aHScrollBar, TScrollBar* aVScrollBar)
    : TView(bounds), NumCols(aNumCols < 1 ? 1 : aNumCols), HScrollBar(aHScrollBar), VScrollBar(aVScrollBar)
{
    Options |= ofSelectable | ofFirstClick;
    EventMask |= evBroadcast;
    if (VScrollBar) {
        // A single column pages by one row less than its height, so one row stays in view. With
        // several columns a page is the whole view and an arrow step is one column: 10 rows by 3
        // columns give 30 and 10.
        if (NumCols == 1)
            VScrollBar->SetStep(Size.Y - 1, 1);
        else
            VScrollBar->SetStep(ClampToInt32(int64_t(Size.Y) * NumCols), Size.Y);
    }
    if (HScrollBar)
        HScrollBar->SetStep(Size.X / NumCols, 1);
}

PPalette TListViewer::GetPalette() const { return palette; }

// ---- Range and focus ----------------------------------------------------------

void TListViewer::SetRange(int32_t aRange)
{
    Range = aRange;
    if (VScrollBar) {
        if (Focused > aRange)
            Focused = 0;
        // The bar counts in item numbers, 0 to aRange - 1, and an empty list gives 0 to 0. Its
        // step sizes are kept.
        VScrollBar->SetParams(Focused, 0, aRange > 0 ? aRange - 1 : 0, VScrollBar->PgStep, VScrollBar->ArStep);
    }
}

// By default the focused item is the only selected one. Draw uses this to keep it marked when the
// list itself is not selected and active.
bool TListViewer::IsSelected(int32_t item) { return item == Focused; }

std::u16string TListViewer::GetText(int32_t, int32_t) { return {}; }

void TListViewer::FocusItem(int32_t item)
{
    // Stored before the bar is set, because a change reported by the bar leads back here through
    // MoveFocus.
    Focused = item;
    if (VScrollBar)
        VScrollBar->SetValue(item);
    const int32_t h = Rows();
    // Scrolls just far enough. With 5 rows, 2 columns and TopItem 0, item 12 gives 12 - 2 - 5 = 5,
    // so the columns start at 5 and 10. A single column of 10 rows gives 12 - 10 + 1 = 3, with the
    // item in the last row.
    if (item < TopItem) {
        TopItem = NumCols == 1 ? item : item - item % h;
    } else if (int64_t(item) >= int64_t(TopItem) + int64_t(h) * NumCols) {
        TopItem = NumCols == 1 ? item - h + 1 : ClampToInt32(int64_t(item) - item % h - int64_t(NumCols - 1) * h);
    }
}

void TListViewer::SelectItem(int32_t)
{
    Message(Owner, evBroadcast, cmListItemSelected, this);
}

void TListViewer::FocusItemNum(int32_t item)
{
    // Clamps to 0 .. Range - 1. An empty list has nothing to focus and keeps its state.
    if (item < 0)
        item = 0;
    else if (Range > 0 && item >= Range)
        item = Range - 1;
    if (Range != 0)
        FocusItem(item);
}

void TListViewer::MoveFocus(int32_t item)
{
    FocusItemNum(item);
    DrawView();
}

// ---- Drawing ----------------------------------------------------------------------

void TListViewer::Draw()
{
    const int32_t colWidth = ColWidth();
    const int32_t indent = HScrollBar ? HScrollBar->Value : 0;
    const uint8_t normalColor = uint8_t(GetColor(2));
    const uint8_t focusedColor = uint8_t(GetColor(3));
    const uint8_t selectedColor = uint8_t(GetColor(4));
    const uint8_t dividerColor = uint8_t(GetColor(5));
    const bool focusShown = GetState(sfSelected | sfActive) && Range > 0;
    const char16_t divider = u'\u2502';
    for (int32_t r = 0; r < Size.Y; ++r) {
        TDrawBuffer b;
        for (int32_t c = 0; c < NumCols; ++c) {
            const int32_t x = c * colWidth;
            if (x >= Size.X || x >= TDrawBuffer::Size())
                break;
            const int64_t item = int64_t(c) * Size.Y + r + TopItem;
            uint8_t color;
            int marker;
            // The focus is tested first, since the default IsSelected is true for the focused item
            // too. marker is the index of a pair in SpecialChars: left sign, then right sign.
            if (focusShown && item == Focused) {
                color = focusedColor;
                marker = 0;
                SetCursor(x + 1, r);
            } else if (item < Range && IsSelected(int32_t(item))) {
                color = selectedColor;
                marker = 2;
            } else {
                color = normalColor;
                marker = 4;
            }
            // Blanks the column before any text, so places past the end of the list come out
            // empty.
            MoveChar(b, x, u" ", color, uint16_t(colWidth));
            if (item >= 0 && item < Range) {
                // Slice drops the first indent units, so that many more are requested. In a column
                // 20 wide the text takes cells 1 to 18 and the divider cell 19.
                const std::u16string text = GetText(int32_t(item), ClampToInt32(int64_t(colWidth) + indent));
                const std::u16string_view shown = Slice(text, indent, colWidth);
                // The text ends before the divider cell, so a wide cluster
                // is never cut in half by it.
                MoveBuf(b, x + 1, shown.data(), color, colWidth - 2, int(shown.size()));
                if (ShowMarkers) {
                    MoveChar(b, x, std::u16string_view(&SpecialChars[marker], 1), 0, 1);
                    MoveChar(b, x + colWidth - 2, std::u16string_view(&SpecialChars[marker + 1], 1), 0, 1);
                }
            }
            MoveChar(b, x + colWidth - 1, std::u16string_view(&divider, 1), dividerColor, 1);
        }
        WriteLine(0, r, Size.X, 1, b);
    }
}

// ---- State and bounds ---------------------------------------------------------------

void TListViewer::ShowBars()
{
    const bool show = GetState(sfActive | sfVisible);
    ShowScrollBar(HScrollBar, show);
    ShowScrollBar(VScrollBar, show);
}

void TListViewer::SetState(uint16_t aState, bool enable)
{
    // The flags must be set first, because both Draw and ShowBars read them.
    TView::SetState(aState, enable);
    if (aState & (sfSelected | sfActive | sfVisible)) {
        DrawView();
        ShowBars();
    }
}

void TListViewer::ChangeBounds(const TRect& bounds)
{
    TView::ChangeBounds(bounds);
    if (HScrollBar)
        HScrollBar->SetStep(Size.X / NumCols, HScrollBar->ArStep);
    if (VScrollBar)
        VScrollBar->SetStep(ClampToInt32(int64_t(Size.Y) * NumCols), VScrollBar->ArStep);
}

// ---- Events -------------------------------------------------------------------------------

int32_t TListViewer::ItemAt(TPoint mouse) const
{
    // Reverses the numbering used in Draw. With 5 rows and TopItem 5, row 2 of the second column
    // is 2 + 5 + 5 = 12. The result may lie past the last item; FocusItemNum clamps it.
    return ClampToInt32(int64_t(mouse.Y) + int64_t(Size.Y) * (mouse.X / ColWidth()) + TopItem);
}

void TListViewer::TrackMouse(TEvent& event)
{
    const int32_t h = Rows();
    // Read now, because MouseEvent replaces the event while the button is held.
    const bool dbl = event.Double;
    int32_t oldItem = Focused;
    int32_t newItem = MouseInView(event.Where) ? ItemAt(MakeLocal(event.Where)) : oldItem;
    int count = 0;
    do {
        if (newItem != oldItem) {
            MoveFocus(newItem);
            // Takes Focused rather than newItem, as clamping may have stopped the move short.
            oldItem = Focused;
        }
        const TPoint mouse = MakeLocal(event.Where);
        if (MouseInView(event.Where)) {
            newItem = ItemAt(mouse);
            // In a do-while loop, continue goes on to the MouseEvent test, so an item found in the
            // last pass is still pending and is applied after the loop.
            continue;
        }
        // Outside the list: every 4th auto-repeat scrolls one step.
        if (event.What != evMouseAuto || ++count < 4)
            continue;
        count = 0;
        int64_t next = newItem;
        if (NumCols == 1) {
            if (mouse.Y < 0)
                next = int64_t(Focused) - 1;
            else if (mouse.Y >= Size.Y)
                next = int64_t(Focused) + 1;
        } else {
            // With Focused 12 and 5 rows the column runs from 10 to 14: above the view leads to
            // 10, below it to 14, and sideways moves by 5.
            const int64_t columnTop = int64_t(Focused) - Focused % h;
            if (mouse.X < 0)
                next = int64_t(Focused) - h;
            if (mouse.X >= Size.X)
                next = int64_t(Focused) + h;
            if (mouse.Y < 0)
                next = columnTop;
            if (mouse.Y > Size.Y)
                next = columnTop + h - 1;
        }
        newItem = ClampToInt32(next);
    } while (MouseEvent(event, evMouseMove | evMouseAuto));
    if (newItem != oldItem)
        MoveFocus(newItem);
    // The range test keeps a double click in an empty list from selecting anything.
    if (dbl && Focused < Range)
        SelectItem(Focused);
    ClearEvent(event);
}

void TListViewer::HandleEvent(TEvent& event)
{
    // A wheel step moves the focus (three items, or one column in a list
    // of several) without selecting the list.
    if (event.What == evMouseDown && IsWheelOnly(event)) {
        const int32_t steps = ((event.Buttons & mbScrollWheelDown) ? 1 : 0) -
                              ((event.Buttons & mbScrollWheelUp) ? 1 : 0);
        const int64_t step = NumCols == 1 ? WheelArrowSteps : Rows();
        if (Range > 0)
            MoveFocus(ClampToInt32(int64_t(Focused) + step * steps));
        ClearEvent(event);
        return;
    }
    TView::HandleEvent(event);
    switch (event.What) {
    case evMouseDown:
        TrackMouse(event);
        break;
    case evKeyDown: {
        const int32_t h = Rows();
        const int64_t page = int64_t(h) * NumCols;
        int64_t item;
        // After a selection item equals Focused, so MoveFocus below only redraws. In an empty list
        // the space bar reaches the default case and stays unhandled.
        if (event.CharCode == ' ' && Focused < Range) {
            SelectItem(Focused);
            item = Focused;
        } else {
            switch (CtrlToArrow(event.KeyCode)) {
            case kbUp: item = int64_t(Focused) - 1; break;
            case kbDown: item = int64_t(Focused) + 1; break;
            case kbRight:
                // Left and right mean nothing in a single column; returning without ClearEvent
                // leaves the key to other views.
                if (NumCols == 1)
                    return;
                item = int64_t(Focused) + h;
                break;
            case kbLeft:
                if (NumCols == 1)
                    return;
                item = int64_t(Focused) - h;
                break;
            case kbPgDn: item = Focused + page; break;
            case kbPgUp: item = Focused - page; break;
            // Home and End go to the first and last place in view, while the kbCtrlPgUp and
            // kbCtrlPgDn cases cover the whole list. A target outside the list is clamped by
            // MoveFocus.
            case kbHome: item = TopItem; break;
            case kbEnd: item = TopItem + page - 1; break;
            case kbCtrlPgDn: item = int64_t(Range) - 1; break;
            case kbCtrlPgUp: item = 0; break;
            default: return;
            }
        }
        MoveFocus(ClampToInt32(item));
        ClearEvent(event);
        break;
    }
    case evBroadcast:
        // A null InfoPtr must be turned away, as it would compare equal to a scroll bar the list
        // does not have.
        if (!(Options & ofSelectable) || !event.InfoPtr)
            break;
        if (event.Command == cmScrollBarClicked && (event.InfoPtr == HScrollBar || event.InfoPtr == VScrollBar)) {
            Select();
        } else if (event.Command == cmScrollBarChanged) {
            // The vertical bar's value is an item number. The horizontal one is the indent that
            // Draw reads for itself, so a redraw is enough.
            if (event.InfoPtr == VScrollBar)
                MoveFocus(VScrollBar->Value);
            else if (event.InfoPtr == HScrollBar)
                DrawView();
        }
        break;
    default:
        break;
    }
}

} // namespace korvane
