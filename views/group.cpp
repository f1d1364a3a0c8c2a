/*
 * Keeps child views in a circular list reached through Last and sends events, state changes,
 * drawing and data transfer along it. Insert puts a view at the front, so mouse hits are tested
 * from the newest child, while data records are laid out from the back. SetCurrent hands over
 * Current, the child that receives focused events. ExecView makes a view current, runs its
 * Execute, then restores the former current view, the top view and the command set. LockFlag holds
 * drawing back until the outermost Unlock, and ExecFrames links the modal runs in progress so that
 * Delete can strike a departing view from them.
 */
#include "views/group.h"

#include <utility>

#include "drivers/screen.h"
#include "terminal/video.h"
#include "views/datalayout.h"

namespace korvane {

namespace {

// Calls action(child) for each child from the back (last) to the front.
template <class F>
void BackToFront(TView* last, F&& action)
{
    if (!last)
        return;
    // Prev is read after the action has run, so the action must leave p linked. ForEach is the
    // walk that tolerates deletion.
    TView* p = last;
    do {
        action(p);
        p = p->Prev();
    } while (p != last);
}

} // namespace

TGroup::TExecFrame* TGroup::ExecFrames = nullptr;

void TGroup::ForgetView(const TView* p)
{
    // The whole chain is searched, since nested runs may have saved the same view. CurrentGone is
    // needed beside the null: a group that had no current view also saves null, and must get null
    // back rather than a fresh pick.
    for (TExecFrame* f = ExecFrames; f; f = f->Outer) {
        if (f->SaveCurrent == p) {
            f->SaveCurrent = nullptr;
            f->CurrentGone = true;
        }
    }
}

TGroup::TGroup(const TRect& bounds) : TView(bounds)
{
    Options |= ofSelectable | ofBuffered;
    Clip = GetExtent();
    EventMask = 0xFFFF;
}

TGroup::~TGroup()
{
    // Normally Done has freed the children already. A group deleted without
    // Done still frees them, detached first so that nothing is drawn.
    Current = nullptr;
    while (Last) {
        TView* p = Last;
        UnlinkView(p);
        p->Owner = nullptr;
        p->Next = nullptr;
        TObject::Free(p);
    }
}

void TGroup::Done()
{
    Hide();
    BackToFront(Last, [](TView* p) { p->Hide(); });
    while (Last) {
        TView* p = Last;
        p->Done();
        // The child's own Done may already have taken it out of the list; if not, Delete does. It
        // has to be unlinked before it is freed, or Last could still lead to it.
        if (p->Owner == this)
            Delete(p);
        delete p;
    }
    TView::Done();
}

// ---- List and order ----------------------------------------------------------

void TGroup::LinkView(TView* p, TView* target)
{
    p->Owner = this;
    if (target) {
        // Example: A, B, C from front to back, with Last = C. Placing p before A finds q = C, so C
        // now points to p and p to A: p is the new First and Last stays C.
        TView* q = target->Prev();
        p->Next = q->Next;
        q->Next = p;
        return;
    }
    if (!Last) {
        p->Next = p;
    } else {
        p->Next = Last->Next;
        Last->Next = p;
    }
    Last = p;
}

void TGroup::UnlinkView(TView* p)
{
    // A null Next means that p is not linked. This method leaves p->Next as it was, so callers
    // must clear it themselves.
    if (!Last || !p->Next)
        return;
    TView* q = p->Prev();
    if (q == p) {
        Last = nullptr;
    } else {
        q->Next = p->Next;
        if (p == Last)
            Last = q;
    }
}

void TGroup::Insert(TView* p)
{
    BeforeInsert(p);
    // In an empty group First() is null, which InsertBefore takes as the back, so p becomes both
    // first and last.
    InsertBefore(p, First());
    AfterInsert(p);
}

// Links p while it is hidden and shows it only once its place in the list is settled. A null view,
// the group itself, a view that already has an owner or a target from another group is ignored
// silently. Centring uses the group's size at this moment: a width of 20 in a group of 80 gives X
// = 30.
void TGroup::InsertBefore(TView* p, TView* target)
{
    if (!p || p == this || p->Owner || (target && target->Owner != this))
        return;
    if (p->Options & ofCenterX)
        p->Origin.X = (Size.X - p->Size.X) / 2;
    if (p->Options & ofCenterY)
        p->Origin.Y = (Size.Y - p->Size.Y) / 2;
    const uint16_t saveState = p->State;
    p->Hide();
    LinkView(p, target);
    if (saveState & sfVisible)
        p->Show();
    // SetState passes sfActive on only when it is called, so a newcomer to an active group has to
    // be told here.
    if (State & sfActive)
        p->SetState(sfActive, true);
}

void TGroup::Delete(TView* p)
{
    if (!p || p->Owner != this)
        return;
    BeforeDelete(p);
    // Remembers visibility across the removal, so that the view is shown again if it is later
    // inserted elsewhere.
    const uint16_t saveState = p->State;
    p->Hide();
    // Hiding re-picks the current view only for selectable views; a current
    // view that is not selectable (a modal one, say) must not stay current
    // once it is gone.
    if (Current == p)
        SetCurrent(nullptr, NormalSelect);
    // A running ExecView may hold p as the view to restore, so its frame must drop the pointer
    // before p leaves.
    ForgetView(p);
    UnlinkView(p);
    p->Owner = nullptr;
    p->Next = nullptr;
    if (saveState & sfVisible)
        p->Show();
    AfterDelete(p);
}

TView* TGroup::FirstMatch(uint16_t aState, uint16_t aOptions) const
{
    return FirstThat([=](TView* p) {
        return (p->State & aState) == aState && (p->Options & aOptions) == aOptions;
    });
}

int TGroup::IndexOf(const TView* p) const
{
    if (!Last || !p)
        return 0;
    // Stepping before counting makes First number 1 and Last the number of children.
    int i = 0;
    const TView* q = Last;
    do {
        q = q->Next;
        ++i;
        if (q == p)
            return i;
    } while (q != Last);
    return 0;
}

// ---- Selection and focus ---------------------------------------------------------

void TGroup::SetCurrent(TView* p, TSelectMode mode)
{
    // The old view loses focus before selection, and the new one gains selection before focus.
    // EnterSelect leaves the old view selected for the length of a modal run; LeaveSelect relies
    // on that and does not select it again. The lock holds the redraw back until Current has its
    // new value.
    if (Current == p)
        return;
    Lock();
    TView* old = Current;
    if (old) {
        if (State & sfFocused)
            old->SetState(sfFocused, false);
        if (mode != EnterSelect)
            old->SetState(sfSelected, false);
    }
    if (p) {
        if (mode != LeaveSelect)
            p->SetState(sfSelected, true);
        if (State & sfFocused)
            p->SetState(sfFocused, true);
    }
    Current = p;
    Unlock();
}

void TGroup::ResetCurrent()
{
    // With no visible selectable child this sets Current to null.
    SetCurrent(FirstMatch(sfVisible, ofSelectable), NormalSelect);
}

TView* TGroup::FindNext(bool forwards) const
{
    if (!Current)
        return nullptr;
    TView* p = Current;
    // Coming round to Current again means there is no other candidate. The masked comparison tests
    // in one step that a view is visible and not disabled.
    do {
        p = forwards ? p->Next : p->Prev();
    } while (p != Current &&
             !((p->State & (sfVisible | sfDisabled)) == sfVisible && (p->Options & ofSelectable)));
    return p == Current ? nullptr : p;
}

bool TGroup::FocusNext(bool forwards)
{
    TView* p = FindNext(forwards);
    // Having nowhere to move counts as success; false comes only from a Focus call that refuses.
    return p ? p->Focus() : true;
}

void TGroup::SelectNext(bool forwards)
{
    if (TView* p = FindNext(forwards))
        p->Select();
}

void TGroup::SelectDefault()
{
    for (TView* p = Last; p; p = p->PrevView()) {
        if (p->State & sfDefault) {
            p->Select();
            return;
        }
    }
}

// ---- Events --------------------------------------------------------------------------

void TGroup::Offer(TView* p, TEvent& event)
{
    if (!p)
        return;
    // A disabled child is barred from positional and focused events only; other kinds still reach
    // it.
    if ((p->State & sfDisabled) && (event.What & (PositionalEvents | FocusedEvents)))
        return;
    if (Phase == phPreProcess && !(p->Options & ofPreProcess))
        return;
    if (Phase == phPostProcess && !(p->Options & ofPostProcess))
        return;
    if (event.What & p->EventMask)
        p->HandleEvent(event);
}

void TGroup::HandleEvent(TEvent& event)
{
    TView::HandleEvent(event);
    if (event.What == evNothing)
        return;
    if (event.What & FocusedEvents) {
        // Focused events make three passes: children with ofPreProcess, the current child, then
        // children with ofPostProcess. Once a child clears the event, no EventMask matches it and
        // the remaining offers do nothing.
        Phase = phPreProcess;
        ForEach([&](TView* p) { Offer(p, event); });
        Phase = phFocused;
        Offer(Current, event);
        Phase = phPostProcess;
        ForEach([&](TView* p) { Offer(p, event); });
        return;
    }
    // Phase must be phFocused here, or Offer would filter the children by their pre- and
    // post-process options.
    Phase = phFocused;
    if (event.What & PositionalEvents) {
        const TPoint where = event.Where;
        // Only the front-most visible child under the mouse is tried. If it is disabled, the event
        // does not fall through to a view behind it.
        Offer(FirstThat([&](TView* p) { return (p->State & sfVisible) && p->MouseInView(where); }), event);
    } else {
        ForEach([&](TView* p) { Offer(p, event); });
    }
}

void TGroup::EventUnhandled(TEvent& event)
{
    if (Owner)
        Owner->EventUnhandled(event);
}

// ---- Modal execution -------------------------------------------------------------------

uint16_t TGroup::ExecView(TView* p)
{
    if (!p)
        return cmCancel;
    // A view without an owner is inserted for the run and taken out afterwards, but not freed; one
    // that has an owner stays in its place.
    const uint16_t saveOptions = p->Options;
    TGroup* saveOwner = p->Owner;
    TView* saveTopView = TheTopView;
    TExecFrame frame{Current, false, ExecFrames};
    ExecFrames = &frame;
    // Unlinked however the run ends: an exception out of it must not leave
    // the chain pointing at this frame once its storage is gone, nor the top
    // view at the view of a run that is over.
    struct TUnlink {
        TExecFrame& f;
        TView* top;
        ~TUnlink()
        {
            // After a normal run the frame is already off the chain and this does nothing. During
            // unwinding, inner runs have unlinked themselves first, which leaves this frame at the
            // head.
            if (ExecFrames != &f)
                return;
            ExecFrames = f.Outer;
            TheTopView = top;
        }
    } unlink{frame, saveTopView};
    TCommandSet saveCommands;
    GetCommands(saveCommands);

    TheTopView = p;
    // Without ofSelectable, neither ResetCurrent nor FindNext can pick the modal view, and hiding
    // it in Delete does not trigger a new choice. SetCurrent names it directly instead.
    p->Options &= uint16_t(~ofSelectable);
    p->SetState(sfModal, true);
    SetCurrent(p, EnterSelect);
    if (!saveOwner)
        Insert(p);

    const uint16_t result = p->Execute();

    if (!saveOwner)
        Delete(p);
    ExecFrames = frame.Outer;
    // The view that was current may have been freed during the run: then
    // the first selectable view takes its place.
    if (frame.CurrentGone)
        ResetCurrent();
    else
        SetCurrent(frame.SaveCurrent, LeaveSelect);
    p->SetState(sfModal, false);
    p->Options = saveOptions;
    TheTopView = saveTopView;
    SetCommands(saveCommands);
    return result;
}

uint16_t TGroup::Execute()
{
    do {
        // 0 means still running, so it cannot serve as an ending command. When Valid refuses, the
        // pending command is wiped here and the loop goes on.
        EndState = 0;
        do {
            TEvent event;
            GetEvent(event);
            HandleEvent(event);
            if (event.What != evNothing)
                EventUnhandled(event);
        } while (EndState == 0);
    } while (!Valid(EndState));
    const uint16_t result = EndState;
    EndState = 0;
    return result;
}

void TGroup::EndModal(uint16_t command)
{
    if (State & sfModal)
        EndState = command;
    else
        TView::EndModal(command);
}

bool TGroup::Valid(uint16_t command)
{
    // Releasing the focus concerns the current child alone, and only if it has ofValidate. Other
    // commands are put to the children front to back until one refuses; an empty group agrees.
    if (command == cmReleasedFocus)
        return !(Current && (Current->Options & ofValidate)) || Current->Valid(cmReleasedFocus);
    return !FirstThat([command](TView* p) { return !p->Valid(command); });
}

// ---- Data ---------------------------------------------------------------------------------

uint32_t TGroup::DataSize()
{
    // The data methods all walk back to front, which is insertion order for views added with
    // Insert. They must keep to one order, or offsets and total size would no longer describe the
    // same record.
    TDataLayout layout;
    BackToFront(Last, [&](TView* p) { layout.Add(p); });
    return layout.Size();
}

uint32_t TGroup::DataAlign()
{
    TDataLayout layout;
    BackToFront(Last, [&](TView* p) { layout.Add(p); });
    return layout.Align();
}

void TGroup::GetData(void* rec)
{
    uint8_t* base = static_cast<uint8_t*>(rec);
    TDataLayout layout;
    BackToFront(Last, [&](TView* p) { p->GetData(base + layout.Add(p)); });
}

void TGroup::SetData(void* rec)
{
    uint8_t* base = static_cast<uint8_t*>(rec);
    TDataLayout layout;
    BackToFront(Last, [&](TView* p) { p->SetData(base + layout.Add(p)); });
}

// ---- Other overrides -------------------------------------------------------------------------

uint16_t TGroup::GetHelpCtx()
{
    uint16_t h = Current ? Current->GetHelpCtx() : uint16_t(hcNoContext);
    if (h == hcNoContext)
        h = TView::GetHelpCtx();
    return h;
}

void TGroup::ResetCursor()
{
    if (Current)
        Current->ResetCursor();
}

void TGroup::Awaken()
{
    ForEach([](TView* p) { p->Awaken(); });
}

void TGroup::SetState(uint16_t aState, bool enable)
{
    // The group's own flags change first, then each kind travels its own way: active and dragging
    // to all children, focus to the current child, exposure to visible children.
    TView::SetState(aState, enable);
    if (const uint16_t passed = aState & (sfActive | sfDragging)) {
        Lock();
        ForEach([=](TView* p) { p->SetState(passed, enable); });
        Unlock();
    }
    if ((aState & sfFocused) && Current)
        Current->SetState(sfFocused, enable);
    if (aState & sfExposed) {
        ForEach([=](TView* p) {
            if (p->State & sfVisible)
                p->SetState(sfExposed, enable);
        });
    }
}

void TGroup::ChangeBounds(const TRect& bounds)
{
    // Taken before SetBounds overwrites Size. Growing from 40x10 to 50x10 gives (10, 0), from
    // which CalcBounds works out each child's new rectangle.
    const TPoint delta{(bounds.B.X - bounds.A.X) - Size.X, (bounds.B.Y - bounds.A.Y) - Size.Y};
    if (delta.X == 0 && delta.Y == 0) {
        // Moved, not resized: the children keep their places. The terminal
        // only needs the cells that changed.
        SetBounds(bounds);
        LockScreenUpdate();
        DrawSubViews(First(), nullptr);
        UnlockScreenUpdate();
        DriverUpdateScreen(false);
        return;
    }
    SetBounds(bounds);
    Clip = GetExtent();
    Lock();
    ForEach([&](TView* p) {
        TRect r;
        p->CalcBounds(r, delta);
        p->ChangeBounds(r);
    });
    Unlock();
}

bool TGroup::LimitsChildSize() { return true; }
void TGroup::BeforeInsert(TView*) {}
void TGroup::AfterInsert(TView*) {}
void TGroup::BeforeDelete(TView*) {}
void TGroup::AfterDelete(TView*) {}

// ---- Drawing ----------------------------------------------------------------------------------

void TGroup::Unlock()
{
    // Locks nest: after two Lock calls the first Unlock only lowers the count to 1 and the second
    // draws. The test for 0 keeps a surplus Unlock from wrapping the byte to 255.
    if (LockFlag > 0 && --LockFlag == 0)
        DrawView();
}

void TGroup::Redraw()
{
    LockScreenUpdate();
    DrawSubViews(First(), nullptr);
    UnlockScreenUpdate();
    DriverUpdateScreen(true);
}

void TGroup::DrawSubViews(TView* p, TView* bottom)
{
    while (p && p != bottom) {
        p->DrawView();
        p = p->NextView();
    }
}

void TGroup::Draw()
{
    // Without a buffer the children draw themselves; with one, its cells are copied out. A buffer
    // that is too small is not read: 80 by 25 needs 2000 cells.
    if (!Buffer) {
        DrawSubViews(First(), nullptr);
        return;
    }
    if (Size.X > 0 && Size.Y > 0 && Buffer->size() >= size_t(Size.X) * size_t(Size.Y))
        WriteBuf(0, 0, Size.X, Size.Y, std::as_const(*Buffer).data());
}

} // namespace korvane
