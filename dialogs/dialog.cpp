/*
 * Adds dialog behaviour on top of TWindow. Keys are turned into commands or broadcasts and put
 * back with PutEvent, so the dialog acts on them when they arrive as events of their own; an
 * answer command then ends a modal run. The rest picks the palette, keeps the dialog within a
 * shrinking owner, and removes children without leaving Frame pointing at a freed view.
 */
#include "dialogs/dialog.h"

#include <algorithm>
#include <utility>

namespace korvane {

namespace {

// Dialog colours 1..32 into the application palette.
// clang-format off
const uint8_t cpGrayDialog[] = {32,
    32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47,
    48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63};
const uint8_t cpBlueDialog[] = {32,
    64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79,
    80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90, 91, 92, 92, 94, 95};
const uint8_t cpCyanDialog[] = {32,
    96, 97, 98, 99, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111,
    112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127};
// clang-format on

// Turns event into a new event of the given kind and command with a nil
// info pointer, puts it back and clears it.
void PutBackAs(TView* view, TEvent& event, uint32_t what, uint16_t command)
{
    event.What = what;
    event.Command = command;
    event.InfoPtr = nullptr;
    // Has to come before ClearEvent, or an already emptied event would be put back.
    view->PutEvent(event);
    view->ClearEvent(event);
}

} // namespace

TDialog::TDialog(const TRect& bounds, std::u16string title) : TWindow(bounds, std::move(title), wnNoNumber)
{
    Options |= ofVersion20;
    GrowMode = 0;
    Flags = wfMove | wfClose;
    Palette = dpGrayDialog;
}

PPalette TDialog::GetPalette() const
{
    switch (Palette) {
    case dpBlueDialog:
        return cpBlueDialog;
    case dpCyanDialog:
        return cpCyanDialog;
    default:
        return cpGrayDialog;
    }
}

bool TDialog::Valid(uint16_t command)
{
    // The test for cmCancel comes first, so no child is asked and invalid input cannot hold up a
    // cancel.
    return command == cmCancel || TWindow::Valid(command);
}

void TDialog::CalcBounds(TRect& bounds, TPoint delta)
{
    TWindow::CalcBounds(bounds, delta);
    if (!Owner || !HeldAtGrowStart())
        return;
    const TPoint room = Owner->Size;
    const TPoint size{bounds.B.X - bounds.A.X, bounds.B.Y - bounds.A.Y};
    TPoint at = bounds.A;
    // min pulls the far edge in and max is applied last, so an oversized dialog starts at 0. With
    // room 80 and left edge 60, a width of 30 gives 50; a width of 100 gives -20, then 0.
    at.X = std::max(std::min(at.X, room.X - size.X), 0);
    at.Y = std::max(std::min(at.Y, room.Y - size.Y), 0);
    bounds = TRect(at.X, at.Y, at.X + size.X, at.Y + size.Y);
    NoteGrown(bounds);
}

void TDialog::HandleEvent(TEvent& event)
{
    TWindow::HandleEvent(event);
    // A handled event may have closed (freed) the dialog.
    if (event.What == evNothing)
        return;
    const bool modal = State & sfModal;
    switch (event.What) {
    case evKeyDown:
        switch (event.KeyCode) {
        case kbEsc:
        case kbCtrlF4:
            PutBackAs(this, event, evCommand, cmCancel);
            break;
        case kbEnter:
            PutBackAs(this, event, evBroadcast, cmDefault);
            break;
        case kbCtrlF5:
            // Outside a modal run the key stays uncleared and can still be handled elsewhere.
            if (modal)
                PutBackAs(this, event, evCommand, cmResize);
            break;
        default:
            break;
        }
        break;
    case evCommand:
        switch (event.Command) {
        case cmOK:
        case cmCancel:
        case cmYes:
        case cmNo:
            // A dialog that is not modal leaves the answer command in event for other views.
            if (modal) {
                EndModal(uint16_t(event.Command));
                ClearEvent(event);
            }
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
}

void TDialog::EndOrClose(uint16_t command)
{
    if (State & sfModal)
        EndModal(command);
    else
        Close();
}

void TDialog::SetTitle(std::u16string title)
{
    Title = std::move(title);
    // Frame is null once FreeSubView has removed it; the title is then only stored.
    if (Frame)
        Frame->DrawView();
}

bool TDialog::HasSubView(const TView* view) const
{
    // Only addresses are compared: the view need not be alive.
    return IndexOf(view) != 0;
}

void TDialog::FreeSubView(TView* view)
{
    if (!HasSubView(view))
        return;
    // Forgotten before it is freed, because SetTitle and FreeAllSubViews still use Frame later.
    if (view == Frame)
        Frame = nullptr;
    Delete(view);
    TObject::Free(view);
    DrawView();
}

void TDialog::FreeAllSubViews()
{
    // First() is asked again each round because the view it returned last has been freed.
    for (TView* p = First(); p && p != Frame; p = First()) {
        Delete(p);
        TObject::Free(p);
    }
    // Children placed behind the frame (InsertBefore with no target) go too.
    while (Last && Last != Frame) {
        TView* p = Last;
        Delete(p);
        TObject::Free(p);
    }
    DrawView();
}

} // namespace korvane
