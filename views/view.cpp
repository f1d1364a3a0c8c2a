/*
 * The base behaviour of a view: its place in the owner, its state flags, its order among its
 * siblings, the cursor and dragging. Moves and size changes meet in Locate, which applies
 * SizeLimits, calls ChangeBounds and repaints what was uncovered. Show and Hide go through
 * SetState, which changes the flag first and then draws and tells the owner. Events are fetched
 * and put back through the chain of owners, so KeyEvent, MouseEvent and DragView can run their own
 * loops inside one handler. Coordinates are relative to the owner, and MakeGlobal and MakeLocal
 * convert them.
 */
#include "views/view.h"

#include <algorithm>

#include "drivers/screen.h"
#include "terminal/video.h"
#include "views/clipboard.h"
#include "views/editor.h"
#include "views/group.h"

namespace korvane {

namespace {

// The view layer's settings, with the defaults a program starts from (a
// program sets them before its start; no start-up changes them), and the
// view of the innermost modal loop, run-time state that ExecView sets and
// restores. ResetViewState puts back both, and the editors' search and the
// clipboard with them (editorsearch.cpp, clipboard.cpp). The chain of
// running ExecViews (group.cpp) lives on their stacks and is never left
// behind.
struct TViewState {
    TPoint ShadowSize{2, 1};
    uint8_t ShadowAttr = 0x08;
    uint8_t ErrorAttr = 0xCF;
    uint16_t PositionalEvents = evMouse;
    uint16_t FocusedEvents = evKeyboard | evCommand;
    TPoint MinWinSize{16, 6};
    bool ShowMarkers = false;
    char16_t SpecialChars[6] = {u'\u00BB', u'\u00AB', u'\u2192', u'\u2190', u' ', u' '};
    TView* TheTopView = nullptr;
};
TViewState Vs;

} // namespace

// These names refer to the fields of Vs. ResetViewState assigns to Vs in place, so the references
// stay good and show the defaults again.
TPoint& ShadowSize = Vs.ShadowSize;
uint8_t& ShadowAttr = Vs.ShadowAttr;
uint8_t& ErrorAttr = Vs.ErrorAttr;
uint16_t& PositionalEvents = Vs.PositionalEvents;
uint16_t& FocusedEvents = Vs.FocusedEvents;
TPoint& MinWinSize = Vs.MinWinSize;
bool& ShowMarkers = Vs.ShowMarkers;
char16_t (&SpecialChars)[6] = Vs.SpecialChars;
TView*& TheTopView = Vs.TheTopView;

void ResetViewState()
{
    Vs = TViewState{};
    ResetEditorState();
    ResetClipboardState();
}

namespace {

void DeliverMessage(TView* receiver, TEvent& event)
{
    receiver->HandleEvent(event);
}

// The lower bound is tested first, and the bounds may cross, which std::clamp does not allow: with
// lo 16 and hi 10, a value of 3 gives 16 and 20 gives 10.
int32_t Clamp(int32_t v, int32_t lo, int32_t hi)
{
    if (v < lo)
        return lo;
    if (v > hi)
        return hi;
    return v;
}

void HideTerminalCursor()
{
    SetCursorType(crHidden);
}

} // namespace

// ---- Construction and destruction -------------------------------------------

TView::TView(const TRect& bounds)
{
    MessageHandler = DeliverMessage;
    SetBounds(bounds);
}

TView::~TView()
{
    TGroup::ForgetView(this);
    // Normally Done has already left the owner; a view deleted without it
    // still must not stay linked.
    if (Owner) {
        TGroup* g = Owner;
        // Unlinks without Hide or a redraw: the derived parts are already destroyed here, and a
        // virtual call would reach TView's own version.
        g->UnlinkView(this);
        if (g->Current == this)
            g->Current = nullptr;
        Owner = nullptr;
        Next = nullptr;
    }
    while (AreaList) {
        TComplexArea* a = AreaList;
        AreaList = a->Next;
        delete a;
    }
}

// Hide runs while the view is still linked, because it redraws through Owner. The areas are freed
// and AreaList ends null, so the destructor finds nothing left to free.
void TView::Done()
{
    Hide();
    if (Owner)
        Owner->Delete(this);
    while (AreaList) {
        TComplexArea* a = AreaList;
        AreaList = a->Next;
        delete a;
    }
    TObject::Done();
}

// ---- Virtual operations -------------------------------------------------------

uint16_t TView::Execute() { return cmCancel; }

uint32_t TView::DataSize() { return 0; }

uint32_t TView::DataAlign() { return 1; }

uint16_t TView::GetHelpCtx()
{
    return (State & sfDragging) ? uint16_t(hcDragging) : HelpCtx;
}

PPalette TView::GetPalette() const { return nullptr; }

bool TView::Valid(uint16_t) { return true; }

void TView::Draw()
{
    TDrawBuffer b;
    // Builds one row of blanks, held to MaxViewWidth so the fill stays within the buffer, and
    // writes it with the full height.
    MoveChar(b, 0, u" ", uint8_t(GetColor(1)), uint16_t(Clamp(Size.X, 0, MaxViewWidth)));
    WriteLine(0, 0, Size.X, Size.Y, b);
}

void TView::ResetCursor()
{
    // The view must be visible, focused and want a cursor, all three, or the cursor is hidden. The
    // loop below then carries the position up through the owners and hides it as soon as it falls
    // outside one, an owner is hidden or a sibling in front covers it. A cursor at 3, 1 in a view
    // at 10, 5 is at 13, 6 in the owner.
    if ((State & (sfVisible | sfCursorVis | sfFocused)) != (sfVisible | sfCursorVis | sfFocused)) {
        HideTerminalCursor();
        return;
    }
    TPoint p = Cursor;
    const TView* v = this;
    for (;;) {
        if (p.X < 0 || p.X >= v->Size.X || p.Y < 0 || p.Y >= v->Size.Y) {
            HideTerminalCursor();
            return;
        }
        p.X += v->Origin.X;
        p.Y += v->Origin.Y;
        const TGroup* g = v->Owner;
        if (!g) {
            // SetCursorPos takes 16-bit values, and a larger position would wrap in the casts
            // below.
            if (p.X < 0 || p.Y < 0 || p.X > 0xFFFF || p.Y > 0xFFFF) {
                HideTerminalCursor();
                return;
            }
            SetCursorPos(uint16_t(p.X), uint16_t(p.Y));
            SetCursorType((State & sfCursorIns) ? crBlock : crUnderline);
            return;
        }
        if (!(g->State & sfVisible)) {
            HideTerminalCursor();
            return;
        }
        // Siblings listed before v lie in front of it. p is in the owner's coordinates by now, as
        // their bounds are.
        for (const TView* q = g->First(); q && q != v; q = q->Next) {
            if ((q->State & sfVisible) && q->GetBounds().Contains(p)) {
                HideTerminalCursor();
                return;
            }
        }
        v = g;
    }
}

void TView::Awaken() {}

void TView::DrawCursor()
{
    // A view without the focus must not move the one terminal cursor.
    if (State & sfFocused)
        ResetCursor();
}

void TView::FocusFromTop()
{
    if (Owner && !(Owner->State & sfSelected))
        Owner->Select();
    if (!(State & sfFocused))
        Focus();
    if (!(State & sfSelected))
        Select();
}

void TView::EndModal(uint16_t command)
{
    // A modal view that is not a group has no loop to end; handing the
    // command to itself again would never return.
    TView* top = TopView();
    if (top && top != this)
        top->EndModal(command);
}

void TView::SetState(uint16_t aState, bool enable)
{
    const uint16_t old = State;
    if (enable)
        State |= aState;
    else
        State &= uint16_t(~aState);
    if (Owner) {
        // Matches one flag at a time: a call with several flags combined changes the bits but runs
        // none of these cases. A view without an owner has just its bits changed.
        switch (aState) {
        case sfVisible:
            // Exposure follows visibility only inside an exposed owner, and is settled before the
            // drawing below.
            if (Owner->State & sfExposed)
                SetState(sfExposed, enable);
            if (enable)
                DrawShow(nullptr);
            else
                DrawHide(nullptr);
            // The view may have been the current one, or may now become it, so the owner chooses
            // again.
            if (Options & ofSelectable)
                Owner->ResetCurrent();
            break;
        case sfCursorVis:
        case sfCursorIns:
            DrawCursor();
            break;
        case sfShadow:
            DrawUnderView(true, nullptr);
            break;
        case sfFocused:
            ResetCursor();
            Message(Owner, evBroadcast, enable ? cmReceivedFocus : cmReleasedFocus, this);
            break;
        default:
            break;
        }
    }
    // Compared with the old bits, so setting a flag that was already set sends no broadcast.
    if ((old ^ State) & (sfCursorVis | sfCursorIns | sfFocused))
        CursorChanged();
}

void TView::GetData(void*) {}

void TView::SetData(void*) {}

void TView::GetEvent(TEvent& event)
{
    if (Owner)
        Owner->GetEvent(event);
    else
        event.What = evNothing;
}

void TView::PutEvent(TEvent& event)
{
    if (Owner)
        Owner->PutEvent(event);
}

void TView::HandleEvent(TEvent& event)
{
    if (event.What == evMouseDown && !IsWheelOnly(event) && !(State & (sfSelected | sfDisabled)) &&
        (Options & ofSelectable)) {
        // The click that brings the focus is used up, unless ofFirstClick lets it through to the
        // view as well. If the focus is refused it is used up in either case.
        if (!Focus() || !(Options & ofFirstClick))
            ClearEvent(event);
    }
}

void TView::ChangeBounds(const TRect& bounds)
{
    SetBounds(bounds);
    DrawView();
}

void TView::SizeLimits(TPoint& min, TPoint& max)
{
    min = TPoint{0, 0};
    if (Owner && Owner->LimitsChildSize())
        max = Owner->Size;
    else
        max = TPoint{INT32_MAX, INT32_MAX};
}

// Works from the bounds and owner size at the last outside placement, not from the last result, so
// limits and rounding do not add up. A view 20 wide with a minimum of 16 in an owner of 80 that
// shrinks to 70 is held at 16, and back at 80 it is 20 again; step by step it would end at 26.
void TView::CalcBounds(TRect& bounds, TPoint delta)
{
    const TPoint ownerSize = Owner ? Owner->Size : TPoint{};
    // Placed otherwise since the last resize (moved, zoomed, inserted):
    // that is the new start.
    if (growOwner_ != Owner || GetBounds() != grownTo_ || !Owner) {
        growFrom_ = GetBounds();
        growFromSize_ = TPoint{ownerSize.X - delta.X, ownerSize.Y - delta.Y};
        growOwner_ = Owner;
    }
    // From here delta is the owner's whole change since that start, not just the last step.
    delta = TPoint{ownerSize.X - growFromSize_.X, ownerSize.Y - growFromSize_.Y};
    bounds = growFrom_;
    grownTo_ = bounds;
    if (GrowMode == 0)
        return;
    const bool rel = GrowMode & gfGrowRel;
    // Without gfGrowRel an edge moves by the owner's change. With it, the edge is scaled by new
    // size over old, rounded to the nearest: 40 in an owner grown from 80 to 120 gives (4800 + 40)
    // / 80 = 60. s == d means the old size was 0, which cannot be divided by.
    auto grow = [rel](int32_t& i, int32_t s, int32_t d) {
        if (!rel) {
            i += d;
        } else if (s == d) {
            i = 1;
        } else {
            const int64_t S = s, D = d;
            i = int32_t((int64_t(i) * S + (S - D) / 2) / (S - D));
        }
    };
    if (GrowMode & gfGrowLoX)
        grow(bounds.A.X, ownerSize.X, delta.X);
    if (GrowMode & gfGrowHiX)
        grow(bounds.B.X, ownerSize.X, delta.X);
    if (bounds.B.X - bounds.A.X > MaxViewWidth)
        bounds.B.X = bounds.A.X + MaxViewWidth;
    if (GrowMode & gfGrowLoY)
        grow(bounds.A.Y, ownerSize.Y, delta.Y);
    if (GrowMode & gfGrowHiY)
        grow(bounds.B.Y, ownerSize.Y, delta.Y);
    TPoint mn, mx;
    SizeLimits(mn, mx);
    bounds.B.X = bounds.A.X + Clamp(bounds.B.X - bounds.A.X, mn.X, mx.X);
    bounds.B.Y = bounds.A.Y + Clamp(bounds.B.Y - bounds.A.Y, mn.Y, mx.Y);
    // Stored after the limits are applied, so the next call can tell its own result from a
    // placement made elsewhere.
    grownTo_ = bounds;
}

// ---- Geometry -------------------------------------------------------------------

void TView::SetBounds(const TRect& bounds)
{
    Origin = bounds.A;
    Size = TPoint{bounds.B.X - bounds.A.X, bounds.B.Y - bounds.A.Y};
}

TRect TView::GetBounds() const
{
    return TRect(Origin.X, Origin.Y, Origin.X + Size.X, Origin.Y + Size.Y);
}

TRect TView::GetExtent() const
{
    return TRect(0, 0, Size.X, Size.Y);
}

TRect TView::GetClipRect() const
{
    TRect r = GetBounds();
    // Clip is in the owner's coordinates, so the cut comes before the move to local ones.
    if (Owner)
        r.Intersect(Owner->Clip);
    r.Move(-Origin.X, -Origin.Y);
    return r;
}

// bounds is changed in place: the size is held to the limits with the top left corner kept. If
// nothing differs from the present bounds, ChangeBounds is not called.
void TView::Locate(TRect& bounds)
{
    TPoint mn, mx;
    SizeLimits(mn, mx);
    bounds.B.X = bounds.A.X + Clamp(bounds.B.X - bounds.A.X, mn.X, mx.X);
    bounds.B.Y = bounds.A.Y + Clamp(bounds.B.Y - bounds.A.Y, mn.Y, mx.Y);
    TRect r = GetBounds();
    if (bounds == r)
        return;
    // The new place and what the old one uncovered go out in one terminal
    // update.
    LockScreenUpdate();
    ChangeBounds(bounds);
    if (Owner && (State & sfVisible) && (State & sfExposed)) {
        // The shadow lies outside the bounds, so old and new place are joined and widened by it.
        // With a shadow of 2, 1, a move from 0, 0, 10, 5 to 2, 0, 12, 5 repaints 0, 0, 14, 6.
        // Without a shadow the old place is enough.
        if (State & sfShadow) {
            r.Union(bounds);
            r.B.X += ShadowSize.X;
            r.B.Y += ShadowSize.Y;
        }
        DrawUnderRect(r, nullptr);
    }
    UnlockScreenUpdate();
    DriverUpdateScreen(false);
}

void TView::MoveTo(int32_t x, int32_t y)
{
    TRect r(x, y, x + Size.X, y + Size.Y);
    Locate(r);
}

void TView::GrowTo(int32_t x, int32_t y)
{
    TRect r(Origin.X, Origin.Y, Origin.X + x, Origin.Y + y);
    Locate(r);
}

TPoint TView::MakeGlobal(TPoint source) const
{
    for (const TView* v = this; v; v = v->Owner) {
        source.X += v->Origin.X;
        source.Y += v->Origin.Y;
    }
    return source;
}

TPoint TView::MakeLocal(TPoint source) const
{
    for (const TView* v = this; v; v = v->Owner) {
        source.X -= v->Origin.X;
        source.Y -= v->Origin.Y;
    }
    return source;
}

bool TView::MouseInView(TPoint where) const
{
    TPoint p = MakeLocal(where);
    return p.X >= 0 && p.X < Size.X && p.Y >= 0 && p.Y < Size.Y;
}

// ---- Visibility, selection, order ---------------------------------------------

void TView::Show()
{
    if (!(State & sfVisible))
        SetState(sfVisible, true);
}

void TView::Hide()
{
    if (State & sfVisible)
        SetState(sfVisible, false);
}

void TView::Select()
{
    if (!(Options & ofSelectable))
        return;
    // A view with ofTopSelect is not made current directly; it goes to the front, and PutInFrontOf
    // has the owner choose the current view.
    if (Options & ofTopSelect)
        MakeFirst();
    else if (Owner)
        Owner->SetCurrent(this, NormalSelect);
}

// Works from the outermost owner inward, and at each level a current view with ofValidate may
// refuse to give up the focus. False leaves this view unselected, though owners further out may
// already have changed.
bool TView::Focus()
{
    if ((State & (sfSelected | sfModal)) || !Owner)
        return true;
    if (!Owner->Focus())
        return false;
    TView* cur = Owner->Current;
    if (cur && (cur->Options & ofValidate) && !cur->Valid(cmReleasedFocus))
        return false;
    Select();
    return true;
}

void TView::MakeFirst()
{
    if (Owner)
        PutInFrontOf(Owner->First());
}

void TView::PutInFrontOf(TView* target)
{
    TGroup* g = Owner;
    // A null target stands for the place behind all the others. The last view is there already,
    // and its NextView is null too, so the call returns.
    if (!g || target == this || target == NextView() || (target && target->Owner != g))
        return;
    if (!(State & sfVisible)) {
        g->UnlinkView(this);
        g->LinkView(this, target);
        return;
    }
    // Finds the direction: if the old next view is met going back from target, the view moves
    // forward. Otherwise it moves back, and lastView becomes target. In the order A B C D, C
    // before A keeps D and is drawn after the relinking; B before D gives D and is hidden before
    // it.
    TView* lastView = NextView();
    if (lastView) {
        TView* p = target;
        while (p && p != lastView)
            p = p->NextView();
        if (!p)
            lastView = target;
    }
    // The bit is changed directly, not through SetState, which would also redraw, change exposure
    // and choose a new current view halfway.
    State &= uint16_t(~sfVisible);
    if (lastView == target)
        DrawHide(lastView);
    g->Lock();
    g->UnlinkView(this);
    g->LinkView(this, target);
    State |= sfVisible;
    if (lastView != target)
        DrawShow(lastView);
    if (Options & ofSelectable) {
        g->ResetCurrent();
        ResetCursor();
    }
    g->Unlock();
}

TView* TView::NextView() const
{
    // The siblings form a ring in which the last one's Next leads to the first, so the end has to
    // be recognised here.
    if (Owner && this == Owner->Last)
        return nullptr;
    return Next;
}

TView* TView::PrevView() const
{
    if (Owner && this == Owner->First())
        return nullptr;
    return Prev();
}

TView* TView::Prev() const
{
    if (!Next)
        return nullptr;
    // Goes once around the ring to find the view before this one. It relies on the ring being
    // closed; an alone-standing view returned above.
    const TView* p = this;
    while (p->Next != this)
        p = p->Next;
    return const_cast<TView*>(p);
}

TView* TView::TopView()
{
    // A running modal loop takes precedence; without one, the nearest modal view from this one
    // outward is taken.
    if (TheTopView)
        return TheTopView;
    for (TView* v = this; v; v = v->Owner)
        if (v->State & sfModal)
            return v;
    return nullptr;
}

// ---- Events ----------------------------------------------------------------------

void TView::KeyEvent(TEvent& event)
{
    // Needs an owner that delivers events: TView::GetEvent without one gives evNothing, and this
    // would not end.
    do
        GetEvent(event);
    while (event.What != evKeyDown);
}

bool TView::MouseEvent(TEvent& event, uint16_t mask)
{
    // Wheel steps while a button is tracked neither end nor continue it.
    do
        GetEvent(event);
    while (!(event.What & (uint32_t(mask) | evMouseUp)) || IsWheelOnly(event));
    // False means the button was released; event still holds the release and its position.
    return event.What != evMouseUp;
}

bool TView::EventAvail()
{
    // Looks ahead by taking an event and putting it back, so the caller can still fetch it.
    TEvent event;
    GetEvent(event);
    if (event.What != evNothing)
        PutEvent(event);
    return event.What != evNothing;
}

// ---- Cursor ------------------------------------------------------------------------

void TView::SetCursor(int32_t x, int32_t y)
{
    if (Cursor.X != x || Cursor.Y != y) {
        Cursor = TPoint{x, y};
        CursorChanged();
    }
    DrawCursor();
}

void TView::CursorChanged()
{
    Message(Owner, evBroadcast, cmCursorChanged, this);
}

// ---- Dragging ------------------------------------------------------------------------

void TView::MoveGrow(TPoint p, TPoint s, uint8_t mode, const TRect& limits, TPoint minSize, TPoint maxSize)
{
    // The size is settled first, since the position limits below depend on it.
    s.X = std::min(std::max(s.X, minSize.X), maxSize.X);
    s.Y = std::min(std::max(s.Y, minSize.Y), maxSize.Y);
    // At least one cell stays inside the limits: a width of 20 in limits 0 to 80 allows X from -19
    // to 79. The mode bits then hold whole sides, dmLimitHiX giving at most 60. That test comes
    // after dmLimitLoX, so for a view wider than the limits the right side wins.
    p.X = std::min(std::max(p.X, limits.A.X - s.X + 1), limits.B.X - 1);
    p.Y = std::min(std::max(p.Y, limits.A.Y - s.Y + 1), limits.B.Y - 1);
    if (mode & dmLimitLoX)
        p.X = std::max(p.X, limits.A.X);
    if (mode & dmLimitLoY)
        p.Y = std::max(p.Y, limits.A.Y);
    if (mode & dmLimitHiX)
        p.X = std::min(p.X, limits.B.X - s.X);
    if (mode & dmLimitHiY)
        p.Y = std::min(p.Y, limits.B.Y - s.Y);
    TRect r(p.X, p.Y, p.X + s.X, p.Y + s.Y);
    Locate(r);
}

void TView::DragView(TEvent& event, uint8_t mode, TRect& limits, TPoint minSize, TPoint maxSize)
{
    SetState(sfDragging, true);
    // The owner may be resized while the drag runs (the program fits a new
    // terminal size as it reads it): limits and a maximum size taken from
    // the owner's extent follow it. Returns whether it changed.
    TPoint ownerSize = Owner ? Owner->Size : TPoint{};
    auto followOwner = [&]() {
        if (!Owner || Owner->Size == ownerSize)
            return false;
        // Limits that differ from the owner's old extent were chosen by the caller and stay as
        // they are.
        if (limits == TRect(0, 0, ownerSize.X, ownerSize.Y))
            limits = Owner->GetExtent();
        if (maxSize == ownerSize)
            maxSize = Owner->Size;
        ownerSize = Owner->Size;
        return true;
    };
    if (event.What == evMouseDown) {
        if (mode & dmDragMove) {
            // Keeps the view under the same point of the mouse: pressed at 14 with the origin at
            // 10, the offset is -4, and the mouse at 30 puts the origin at 26.
            const TPoint offset{Origin.X - event.Where.X, Origin.Y - event.Where.Y};
            bool held;
            do {
                MoveGrow(TPoint{event.Where.X + offset.X, event.Where.Y + offset.Y}, Size, mode, limits, minSize,
                         maxSize);
                held = MouseEvent(event, evMouseMove);
                followOwner();
            } while (held);
            // The loop ends before the release position is used, so it is applied here.
            MoveGrow(TPoint{event.Where.X + offset.X, event.Where.Y + offset.Y}, Size, mode, limits, minSize, maxSize);
        } else {
            const TPoint offset{Size.X - event.Where.X, Size.Y - event.Where.Y};
            bool held;
            do {
                MoveGrow(Origin, TPoint{event.Where.X + offset.X, event.Where.Y + offset.Y}, mode, limits, minSize,
                         maxSize);
                held = MouseEvent(event, evMouseMove);
                followOwner();
            } while (held);
            MoveGrow(Origin, TPoint{event.Where.X + offset.X, event.Where.Y + offset.Y}, mode, limits, minSize,
                     maxSize);
        }
    } else {
        TRect saved = GetBounds();
        do {
            KeyEvent(event);
            // Resized meanwhile: Esc goes back to where the resize put it.
            if (followOwner())
                saved = GetBounds();
            TPoint p = Origin, s = Size;
            // Shift chooses between the two: arrows move the view without it and change the size
            // with it, each only if mode allows.
            const bool shift = event.KeyShift & (kbLeftShift | kbRightShift);
            auto change = [&](int32_t dx, int32_t dy) {
                if ((mode & dmDragMove) && !shift) {
                    p.X += dx;
                    p.Y += dy;
                } else if ((mode & dmDragGrow) && shift) {
                    s.X += dx;
                    s.Y += dy;
                }
            };
            auto update = [&](int32_t x, int32_t y) {
                if (mode & dmDragMove)
                    p = TPoint{x, y};
            };
            // The high byte alone is compared, so codes that differ just in the low byte act
            // alike.
            switch (event.KeyCode >> 8) {
            case kbLeft >> 8: change(-1, 0); break;
            case kbRight >> 8: change(1, 0); break;
            case kbUp >> 8: change(0, -1); break;
            case kbDown >> 8: change(0, 1); break;
            case kbCtrlLeft >> 8: change(-8, 0); break;
            case kbCtrlRight >> 8: change(8, 0); break;
            case kbHome >> 8: update(limits.A.X, p.Y); break;
            case kbEnd >> 8: update(limits.B.X - s.X, p.Y); break;
            case kbPgUp >> 8: update(p.X, limits.A.Y); break;
            case kbPgDn >> 8: update(p.X, limits.B.Y - s.Y); break;
            default: break;
            }
            MoveGrow(p, s, mode, limits, minSize, maxSize);
        } while (event.KeyCode != kbEnter && event.KeyCode != kbEsc);
        if (event.KeyCode == kbEsc)
            Locate(saved);
    }
    // Both ways of dragging end here; until then GetHelpCtx reports hcDragging.
    SetState(sfDragging, false);
}

} // namespace korvane
