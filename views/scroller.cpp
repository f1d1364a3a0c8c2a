/*
 * Keeps a content offset, Delta, in step with two optional scroll bars. Scrolling goes through the
 * bars: their change broadcast comes back to HandleEvent, and ScrollDraw copies their values into
 * Delta. While DrawLock is above 0, ScrollDraw only sets DrawFlag, and CheckDraw does the one
 * redraw after the lock is released.
 */
#include "views/scroller.h"

namespace korvane {

namespace {

// Normal text, selected text: window colours 6, 7.
const uint8_t palette[] = {2, 6, 7};

} // namespace

TScroller::TScroller(const TRect& bounds, TScrollBar* aHScrollBar, TScrollBar* aVScrollBar)
    : TView(bounds), HScrollBar(aHScrollBar), VScrollBar(aVScrollBar)
{
    Options |= ofSelectable;
    // Needed to receive the bars' cmScrollBarChanged.
    EventMask |= evBroadcast;
}

PPalette TScroller::GetPalette() const { return palette; }

void TScroller::CheckDraw()
{
    if (DrawLock == 0 && DrawFlag) {
        DrawFlag = false;
        DrawView();
    }
}

void TScroller::ScrollTo(int32_t x, int32_t y)
{
    // Each bar may broadcast a change, so the lock joins both into one redraw.
    ++DrawLock;
    if (HScrollBar)
        HScrollBar->SetValue(x);
    if (VScrollBar)
        VScrollBar->SetValue(y);
    --DrawLock;
    CheckDraw();
}

void TScroller::SetLimit(int32_t x, int32_t y)
{
    Limit = TPoint{x, y};
    ++DrawLock;
    // Cleared visibility keeps the bars from drawing while they change.
    auto configure = [](TScrollBar* bar, int32_t limit, int32_t size) {
        if (!bar)
            return;
        const uint16_t saved = bar->State;
        bar->State &= uint16_t(~sfVisible);
        // Content of 100 in a view of 20 gives the range 0..80 and a page step of 19. Content of
        // 10 gives a maximum of -10, which SetParams raises to 0.
        bar->SetParams(bar->Value, 0, ClampToInt32(int64_t(limit) - size), size - 1, bar->ArStep);
        bar->State = saved;
    };
    configure(HScrollBar, x, Size.X);
    configure(VScrollBar, y, Size.Y);
    --DrawLock;
    CheckDraw();
}

void TScroller::ScrollDraw()
{
    const TPoint d{HScrollBar ? HScrollBar->Value : 0, VScrollBar ? VScrollBar->Value : 0};
    if (d == Delta)
        return;
    // The cursor moves against the offset: when Delta.Y goes from 5 to 8, a cursor at row 10 goes
    // to row 7.
    SetCursor(ClampToInt32(int64_t(Cursor.X) + Delta.X - d.X), ClampToInt32(int64_t(Cursor.Y) + Delta.Y - d.Y));
    Delta = d;
    if (DrawLock == 0)
        DrawView();
    else
        DrawFlag = true;
}

void TScroller::HandleEvent(TEvent& event)
{
    // A wheel step scrolls the vertical bar (the horizontal one when there
    // is no other) and does not select the scroller.
    if (event.What == evMouseDown && IsWheelOnly(event)) {
        if (TScrollBar* bar = VScrollBar ? VScrollBar : HScrollBar) {
            bar->WheelScroll(((event.Buttons & mbScrollWheelDown) ? 1 : 0) -
                             ((event.Buttons & mbScrollWheelUp) ? 1 : 0));
            ClearEvent(event);
            return;
        }
    }
    TView::HandleEvent(event);
    if (event.What == evBroadcast && event.Command == cmScrollBarChanged && event.InfoPtr &&
        (event.InfoPtr == HScrollBar || event.InfoPtr == VScrollBar))
        ScrollDraw();
}

void TScroller::SetState(uint16_t aState, bool enable)
{
    TView::SetState(aState, enable);
    if (aState & (sfActive | sfSelected)) {
        const bool show = GetState(sfActive | sfSelected);
        ShowScrollBar(HScrollBar, show);
        ShowScrollBar(VScrollBar, show);
    }
}

void TScroller::ChangeBounds(const TRect& bounds)
{
    // The new size must be in place first, because SetLimit derives the ranges from it. The outer
    // lock holds back SetLimit's own redraw, and the pending flag is dropped because the DrawView
    // below covers it.
    SetBounds(bounds);
    ++DrawLock;
    SetLimit(Limit.X, Limit.Y);
    --DrawLock;
    DrawFlag = false;
    DrawView();
}

} // namespace korvane
