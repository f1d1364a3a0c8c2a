/*
 * Implements a framed window as a group whose commands follow its selection. Selecting it
 * activates it and enables the commands its flags allow; HandleEvent then turns those commands
 * into dragging, zooming or closing, after the group's own handling has had the event. Zooming
 * swaps the current bounds with a saved rectangle, and CalcBounds keeps the title row reachable
 * when bounds are recalculated. Closing may free the object, so control must leave it straight
 * afterwards.
 */
#include "views/window.h"

#include <algorithm>
#include <utility>

#include "views/commandset.h"
#include "views/scrollbar.h"

namespace korvane {

namespace {

// Window colours 1..8 into the application palette.
const uint8_t cpBlueWindow[] = {8, 8, 9, 10, 11, 12, 13, 14, 15};
const uint8_t cpCyanWindow[] = {8, 16, 17, 18, 19, 20, 21, 22, 23};
const uint8_t cpGrayWindow[] = {8, 24, 25, 26, 27, 28, 29, 30, 31};

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

} // namespace

TWindow::TWindow(const TRect& bounds, std::u16string title, int32_t number)
    : TGroup(bounds), Number(number), Title(std::move(title))
{
    State |= sfShadow;
    Options |= ofSelectable | ofTopSelect;
    GrowMode = gfGrowAll | gfGrowRel;
    InitFrame();
    if (Frame)
        Insert(Frame);
    ZoomRect = GetBounds();
}

void TWindow::Done()
{
    // The group frees its children here, the frame among them, so Frame is dangling until the next
    // line resets it.
    TGroup::Done();
    Frame = nullptr;
    Title.clear();
}

PPalette TWindow::GetPalette() const
{
    switch (Palette) {
    case wpCyanWindow:
        return cpCyanWindow;
    case wpGrayWindow:
        return cpGrayWindow;
    default:
        return cpBlueWindow;
    }
}

void TWindow::SetWindowCommands(bool enable)
{
    TCommandSet commands{cmNext, cmPrev};
    if (Flags & (wfMove | wfGrow))
        commands += cmResize;
    if (Flags & wfClose)
        commands += cmClose;
    if (Flags & wfZoom)
        commands += cmZoom;
    SetCmdState(commands, enable);
}

void TWindow::SetState(uint16_t aState, bool enable)
{
    TGroup::SetState(aState, enable);
    // Re-enters this method with sfActive, which matches neither test below, so the recursion
    // stops after one level.
    if (aState == sfSelected)
        SetState(sfActive, enable);
    // Exposure matters only for a selected window: hiding it disables its commands and showing it
    // enables them again.
    if (aState == sfSelected || (aState == sfExposed && (State & sfSelected)))
        SetWindowCommands(enable);
}

void TWindow::HandleEvent(TEvent& event)
{
    TGroup::HandleEvent(event);
    if (event.What == evCommand) {
        // A null InfoPtr addresses whichever window receives the command; otherwise it must point
        // to this one. Resizing doesn't check it.
        const bool forMe = event.InfoPtr == nullptr || event.InfoPtr == this;
        switch (event.Command) {
        case cmResize:
            if ((Flags & (wfMove | wfGrow)) && Owner) {
                TRect limits = Owner->GetExtent();
                TPoint mn, mx;
                SizeLimits(mn, mx);
                DragView(event, uint8_t(DragMode | (Flags & (wfMove | wfGrow))), limits, mn, mx);
                ClearEvent(event);
            }
            break;
        case cmClose:
            if ((Flags & wfClose) && forMe) {
                // Cleared before closing, so a derived handler sees a cleared event even when the
                // window is gone. It stays consumed if Valid refuses.
                ClearEvent(event);
                if (!(State & sfModal)) {
                    // Frees the window: nothing of it may be touched after.
                    Close();
                    return;
                }
                // A modal window isn't freed here; the close becomes a queued cmCancel.
                TEvent cancel;
                cancel.What = evCommand;
                cancel.Command = cmCancel;
                cancel.InfoPtr = nullptr;
                PutEvent(cancel);
            }
            break;
        case cmZoom:
            if ((Flags & wfZoom) && forMe) {
                Zoom();
                ClearEvent(event);
            }
            break;
        default:
            break;
        }
    } else if (event.What == evKeyDown) {
        if (event.KeyCode == kbTab) {
            FocusNext(false);
            ClearEvent(event);
        } else if (event.KeyCode == kbShiftTab) {
            FocusNext(true);
            ClearEvent(event);
        }
    } else if (event.What == evBroadcast && event.Command == cmSelectWindowNum) {
        if (int32_t(event.InfoWord) == Number && (Options & ofSelectable)) {
            Select();
            ClearEvent(event);
        }
    }
}

void TWindow::SizeLimits(TPoint& min, TPoint& max)
{
    TView::SizeLimits(min, max);
    min = MinWinSize;
}

void TWindow::CalcBounds(TRect& bounds, TPoint delta)
{
    TGroup::CalcBounds(bounds, delta);
    if (!Owner)
        return;
    const TPoint room = Owner->Size;
    const TPoint size{bounds.B.X - bounds.A.X, bounds.B.Y - bounds.A.Y};
    TPoint at = bounds.A;
    // With an owner 80 wide and a window 20 wide, X is held to -19..79, so one column still shows
    // at either edge.
    at.X = std::max(std::min(at.X, room.X - 1), 1 - size.X);
    at.Y = std::max(std::min(at.Y, room.Y - 1), 0);
    bounds = TRect(at.X, at.Y, at.X + size.X, at.Y + size.Y);
    NoteGrown(bounds);
}

void TWindow::GetTitle(int32_t maxSize, std::u16string& title)
{
    if (maxSize <= 0) {
        title.clear();
        return;
    }
    size_t n = std::min(size_t(maxSize), Title.size());
    // Here n is at least 1, since an empty title fails the first test. Cutting between the halves
    // of a pair drops the first half too: a limit of 2 on "A" plus a pair gives "A".
    if (n < Title.size() && IsHighSurrogate(Title[n - 1]))
        --n;
    title.assign(Title, 0, n);
}

void TWindow::Zoom()
{
    TPoint mn, mx;
    SizeLimits(mn, mx);
    // Only the size is compared, so a full-size window that has been moved still returns to
    // ZoomRect.
    if (Size != mx) {
        ZoomRect = GetBounds();
        TRect r(0, 0, mx.X, mx.Y);
        Locate(r);
    } else {
        TRect r = ZoomRect;
        Locate(r);
    }
}

void TWindow::Close()
{
    if (Valid(cmClose))
        Free();
}

void TWindow::InitFrame()
{
    Frame = new TFrame(GetExtent());
}

TScrollBar* TWindow::StandardScrollBar(uint16_t aOptions)
{
    // The far edges are exclusive: in a 40 by 10 window the vertical bar is column 39, rows 1..8,
    // and the horizontal one row 9, columns 2..37.
    const TRect r = (aOptions & sbVertical) ? TRect(Size.X - 1, 1, Size.X, Size.Y - 1)
                                            : TRect(2, Size.Y - 1, Size.X - 2, Size.Y);
    TScrollBar* bar = new TScrollBar(r);
    if (aOptions & sbHandleKeyboard)
        bar->Options |= ofPostProcess;
    // Once inserted, the bar is freed with the window's other children; the caller must not delete
    // it.
    Insert(bar);
    return bar;
}

} // namespace korvane
