#include "views/view.h"

#include <algorithm>
#include <climits>

#include "drivers/screen.h"
#include "terminal/unicode.h"
#include "terminal/video.h"
#include "views/group.h"

namespace korvane {

TPoint ShadowSize{2, 1};
uint8_t ShadowAttr = 0x08;
uint8_t ErrorAttr = 0xCF;
uint16_t PositionalEvents = evMouse;
uint16_t FocusedEvents = evKeyboard | evCommand;
TPoint MinWinSize{16, 6};
bool ShowMarkers = false;
char16_t SpecialChars[6] = {u'\u00BB', u'\u00AB', u'\u2192', u'\u2190', u' ', u' '};
TView* TheTopView = nullptr;

namespace {

void DeliverMessage(TView* receiver, TEvent& event)
{
    receiver->HandleEvent(event);
}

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

// ---- The write walk -------------------------------------------------------
//
// One row of cells travels from the writer up the owner chain. At each level
// the row is clipped to the owner's Clip, split around the siblings in front
// of the view it comes from and counted under their shadows; the parts that
// stay visible are copied into the owner's buffer (if it has one) and passed
// on to the next owner. The state of a level is a small value passed down
// the recursion, so nothing is allocated.

struct TWriteRow {
    const TEnhancedVideoCell* source; // element 0 is the writer's first column
    int32_t offset;                   // column of element 0 at this level
    int32_t row;                      // row at this level
    const TView* target;              // the view the row comes from at this level
};

bool CellIsWide(const TEnhancedVideoCell& c)
{
    std::u16string_view t = c.TextView();
    if (t.size() == 1 && t[0] < 0x1100)
        return false;
    return ClusterWidth(t) == 2;
}

// A part boundary inside the row that only changes the shadow count moves
// one column right when it would fall between the two halves of a wide
// cluster, so the pair stays in one part.
int32_t KeepPairTogether(int32_t split, int32_t x1, const TWriteRow& w)
{
    if (split > x1 && CellIsWide(w.source[split - 1 - w.offset]))
        return split + 1;
    return split;
}

// Copies columns x1..x2 of the row into g's buffer. A wide cluster and the
// cell after it must stay together, or the terminal would swallow the
// neighbouring cell: at the ends of the part, a half of a pair whose other
// half is not written with it becomes a space, and so does a half that the
// part cut off from another view's pair.
void CopyToBuffer(TGroup* g, int32_t x1, int32_t x2, int shadows, const TWriteRow& w)
{
    TEnhancedVideoBuf& buf = *g->Buffer;
    const int32_t width = g->Size.X;
    const size_t base = size_t(w.row) * size_t(width);
    if (base + size_t(x2) > buf.size())
        return;
    TEnhancedVideoCell* dst = buf.WriteCells(base, size_t(width)); // marks the row
    const TEnhancedVideoCell* src = w.source - w.offset;
    const bool cutOldPair = x2 < width && CellIsWide(dst[x2 - 1]);
    for (int32_t c = x1; c < x2; ++c) {
        dst[c] = src[c];
        if (shadows > 0)
            dst[c].SetLegacyAttribute(ShadowAttr);
    }
    if (x1 > w.offset && CellIsWide(src[x1 - 1]))
        dst[x1].SetUnit(u' ');
    if (x1 > 0 && CellIsWide(dst[x1 - 1]))
        dst[x1 - 1].SetUnit(u' ');
    if (CellIsWide(src[x2 - 1]))
        dst[x2 - 1].SetUnit(u' ');
    if (cutOldPair)
        dst[x2].SetUnit(u' ');
}

void WriteUp(int32_t x1, int32_t x2, const TView* v, int shadows, TWriteRow w);
void UnderShadow(int32_t& x1, int32_t x2, int32_t end, int& shadows, const TView* p, const TWriteRow& w,
                 TGroup* g);

// Walks g's children from the one after p towards the target.
void Through(int32_t x1, int32_t x2, const TView* p, int shadows, const TWriteRow& w, TGroup* g)
{
    for (;;) {
        p = p->Next;
        if (p == w.target) {
            if (g->Buffer)
                CopyToBuffer(g, x1, x2, shadows, w);
            if (g->LockFlag == 0)
                WriteUp(x1, x2, g, shadows, w);
            return;
        }
        // A view that covers no cell hides nothing and casts no shadow: it
        // must not split the row (and with it a wide cluster).
        if (!(p->State & sfVisible) || p->Size.X <= 0 || p->Size.Y <= 0 || w.row < p->Origin.Y)
            continue;
        if (w.row < p->Origin.Y + p->Size.Y) {
            // The row crosses p's body.
            if (x1 < p->Origin.X) {
                if (x2 <= p->Origin.X)
                    continue;
                Through(x1, p->Origin.X, p, shadows, w, g);
                x1 = p->Origin.X;
            }
            const int32_t right = p->Origin.X + p->Size.X;
            if (x2 <= right)
                return;
            if (x1 < right)
                x1 = right;
            if ((p->State & sfShadow) && w.row >= p->Origin.Y + ShadowSize.Y && x1 < right + ShadowSize.X)
                UnderShadow(x1, x2, right + ShadowSize.X, shadows, p, w, g);
            continue;
        }
        // The row lies below p's body: only the bottom shadow strip matters.
        if (!(p->State & sfShadow) || w.row >= p->Origin.Y + p->Size.Y + ShadowSize.Y)
            continue;
        const int32_t s1 = p->Origin.X + ShadowSize.X;
        const int32_t s2 = s1 + p->Size.X;
        if (x1 < s1) {
            if (x2 <= s1)
                continue;
            int32_t split = KeepPairTogether(s1, x1, w);
            if (x2 <= split)
                continue;
            Through(x1, split, p, shadows, w, g);
            x1 = split;
        }
        if (x1 < s2)
            UnderShadow(x1, x2, s2, shadows, p, w, g);
    }
}

// Columns x1 .. end of the row lie under p's shadow. When the shadow reaches
// past the rest of the row, the walk goes on with one shadow more over it;
// otherwise the shadowed part walks on by itself and x1 moves past it.
void UnderShadow(int32_t& x1, int32_t x2, int32_t end, int& shadows, const TView* p, const TWriteRow& w,
                 TGroup* g)
{
    if (end < x2)
        end = KeepPairTogether(end, x1, w);
    if (x2 <= end) {
        ++shadows;
    } else {
        Through(x1, end, p, shadows + 1, w, g);
        x1 = end;
    }
}

void WriteUp(int32_t x1, int32_t x2, const TView* v, int shadows, TWriteRow w)
{
    TGroup* g = v->Owner;
    if (!(v->State & sfVisible) || !g)
        return;
    w.row += v->Origin.Y;
    x1 += v->Origin.X;
    x2 += v->Origin.X;
    w.offset += v->Origin.X;
    w.target = v;
    if (w.row < g->Clip.A.Y || w.row >= g->Clip.B.Y)
        return;
    // A clip narrower than the group (a repaint of part of it) widens by one
    // column rather than cut a wide cluster from the cell after it.
    if (x1 < g->Clip.A.X) {
        x1 = g->Clip.A.X;
        if (x1 > 0 && CellIsWide(w.source[x1 - 1 - w.offset]))
            --x1;
    }
    if (x2 > g->Clip.B.X) {
        x2 = g->Clip.B.X;
        if (x2 > x1 && x2 < g->Size.X && CellIsWide(w.source[x2 - 1 - w.offset]))
            ++x2;
    }
    if (x1 < x2)
        Through(x1, x2, g->Last, shadows, w, g);
}

// ---- Exposure: the same walk without writing ------------------------------

bool ExposedUp(int32_t x1, int32_t x2, const TView* v, int32_t row);

bool ExposedThrough(int32_t x1, int32_t x2, const TView* p, const TView* target, const TGroup* g, int32_t row)
{
    for (;;) {
        p = p->Next;
        if (p == target)
            return ExposedUp(x1, x2, g, row);
        if (!(p->State & sfVisible) || p->Size.X <= 0 || row < p->Origin.Y || row >= p->Origin.Y + p->Size.Y)
            continue;
        const int32_t left = p->Origin.X;
        const int32_t right = left + p->Size.X;
        if (x1 < left) {
            if (x2 <= left)
                continue;
            if (right < x2) {
                if (ExposedThrough(x1, left, p, target, g, row))
                    return true;
                x1 = right;
            } else {
                x2 = left;
            }
        } else {
            if (x1 < right)
                x1 = right;
            if (x1 >= x2)
                return false;
        }
    }
}

bool ExposedUp(int32_t x1, int32_t x2, const TView* v, int32_t row)
{
    if (!(v->State & sfVisible))
        return false;
    const TGroup* g = v->Owner;
    if (!g || g->Buffer)
        return true;
    row += v->Origin.Y;
    x1 += v->Origin.X;
    x2 += v->Origin.X;
    if (row < g->Clip.A.Y || row >= g->Clip.B.Y)
        return false;
    if (x1 < g->Clip.A.X)
        x1 = g->Clip.A.X;
    if (x2 > g->Clip.B.X)
        x2 = g->Clip.B.X;
    if (x1 >= x2)
        return false;
    return ExposedThrough(x1, x2, g->Last, v, g, row);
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
    MoveChar(b, 0, u" ", uint8_t(GetColor(1)), uint16_t(Clamp(Size.X, 0, MaxViewWidth)));
    WriteLine(0, 0, Size.X, Size.Y, b);
}

void TView::ResetCursor()
{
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
        switch (aState) {
        case sfVisible:
            if (Owner->State & sfExposed)
                SetState(sfExposed, enable);
            if (enable)
                DrawShow(nullptr);
            else
                DrawHide(nullptr);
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
    delta = TPoint{ownerSize.X - growFromSize_.X, ownerSize.Y - growFromSize_.Y};
    bounds = growFrom_;
    grownTo_ = bounds;
    if (GrowMode == 0)
        return;
    const bool rel = GrowMode & gfGrowRel;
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
    if (Owner)
        r.Intersect(Owner->Clip);
    r.Move(-Origin.X, -Origin.Y);
    return r;
}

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
    if (Options & ofTopSelect)
        MakeFirst();
    else if (Owner)
        Owner->SetCurrent(this, NormalSelect);
}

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
    if (!g || target == this || target == NextView() || (target && target->Owner != g))
        return;
    if (!(State & sfVisible)) {
        g->UnlinkView(this);
        g->LinkView(this, target);
        return;
    }
    TView* lastView = NextView();
    if (lastView) {
        TView* p = target;
        while (p && p != lastView)
            p = p->NextView();
        if (!p)
            lastView = target;
    }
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
    const TView* p = this;
    while (p->Next != this)
        p = p->Next;
    return const_cast<TView*>(p);
}

TView* TView::TopView()
{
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
    return event.What != evMouseUp;
}

bool TView::EventAvail()
{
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
    s.X = std::min(std::max(s.X, minSize.X), maxSize.X);
    s.Y = std::min(std::max(s.Y, minSize.Y), maxSize.Y);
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
        if (limits == TRect(0, 0, ownerSize.X, ownerSize.Y))
            limits = Owner->GetExtent();
        if (maxSize == ownerSize)
            maxSize = Owner->Size;
        ownerSize = Owner->Size;
        return true;
    };
    if (event.What == evMouseDown) {
        if (mode & dmDragMove) {
            const TPoint offset{Origin.X - event.Where.X, Origin.Y - event.Where.Y};
            bool held;
            do {
                MoveGrow(TPoint{event.Where.X + offset.X, event.Where.Y + offset.Y}, Size, mode, limits, minSize,
                         maxSize);
                held = MouseEvent(event, evMouseMove);
                followOwner();
            } while (held);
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
    SetState(sfDragging, false);
}

// ---- Drawing -----------------------------------------------------------------------------

void TView::DrawView()
{
    if (!Exposed())
        return;
    LockScreenUpdate();
    Draw();
    UnlockScreenUpdate();
    DriverUpdateScreen(false);
    DrawCursor();
}

void TView::DrawHide(TView* lastView)
{
    DrawCursor();
    DrawUnderView(State & sfShadow, lastView);
}

void TView::DrawShow(TView* lastView)
{
    DrawView();
    if (State & sfShadow)
        DrawUnderView(true, lastView);
}

void TView::DrawUnderView(bool doShadow, TView* lastView)
{
    TRect r = GetBounds();
    if (doShadow) {
        r.B.X += ShadowSize.X;
        r.B.Y += ShadowSize.Y;
    }
    DrawUnderRect(r, lastView);
}

void TView::DrawUnderRect(const TRect& r, TView* lastView)
{
    TGroup* g = Owner;
    if (!g)
        return;
    g->Clip.Intersect(r);
    g->DrawSubViews(NextView(), lastView);
    g->Clip = g->GetExtent();
}

bool TView::Exposed() const
{
    if (!(State & sfExposed) || Size.X <= 0 || Size.Y <= 0)
        return false;
    for (int32_t y = 0; y < Size.Y; ++y)
        if (ExposedUp(0, Size.X, this, y))
            return true;
    return false;
}

// ---- Colour ---------------------------------------------------------------------------------

uint16_t TView::GetColor(uint16_t color) const
{
    auto map = [this](uint8_t c) -> uint8_t {
        c = uint8_t(c + ColourOffset);
        for (const TView* v = this; v; v = v->Owner) {
            PPalette p = v->GetPalette();
            if (!p)
                continue;
            // Index 0 would read the count byte: it maps nowhere.
            c = (c != 0 && c <= p[0]) ? p[c] : ErrorAttr;
        }
        return c;
    };
    const uint8_t hi = uint8_t(color >> 8);
    const uint8_t lo = uint8_t(color);
    const uint8_t mappedHi = hi ? map(hi) : 0;
    const uint8_t mappedLo = lo ? map(lo) : ErrorAttr;
    return uint16_t((mappedHi << 8) | mappedLo);
}

uint8_t TView::MapColor(uint8_t color) const
{
    if (color == 0)
        return ErrorAttr;
    for (const TView* v = this; v; v = v->Owner) {
        PPalette p = v->GetPalette();
        if (!p || p[0] == 0)
            continue;
        if (color > p[0])
            return ErrorAttr;
        color = p[color];
        if (color == 0)
            return ErrorAttr;
    }
    return color;
}

// ---- Writing ----------------------------------------------------------------------------------

void TView::WriteViewLine(int32_t x1, int32_t x2, int32_t y, const TEnhancedVideoCell* source)
{
    if (y < 0 || y >= Size.Y)
        return;
    TWriteRow w{source, x1, y, this};
    if (x1 < 0)
        x1 = 0;
    if (x2 > Size.X)
        x2 = Size.X;
    if (x1 >= x2)
        return;
    // Coordinates are still this view's own; WriteUp moves them to the owner.
    WriteUp(x1, x2, this, 0, w);
}

void TView::WriteBuf(int32_t x, int32_t y, int32_t w, int32_t h, const TEnhancedVideoCell* buf)
{
    if (w <= 0 || !buf)
        return;
    for (int32_t i = 0; i < h; ++i)
        WriteViewLine(x, x + w, y + i, buf + size_t(w) * size_t(i));
}

void TView::WriteBuf(int32_t x, int32_t y, int32_t w, int32_t h, const TDrawBuffer& buf)
{
    // Rows are consecutive cells of the one buffer: no more than it holds.
    w = std::min(w, TDrawBuffer::Size());
    if (w > 0)
        WriteBuf(x, y, w, std::min(h, TDrawBuffer::Size() / w), buf.Data());
}

void TView::WriteLine(int32_t x, int32_t y, int32_t w, int32_t h, const TEnhancedVideoCell* buf)
{
    if (w > 0 && buf)
        for (int32_t i = 0; i < h; ++i)
            WriteViewLine(x, x + w, y + i, buf);
    DriverUpdateScreen(false);
}

void TView::WriteLine(int32_t x, int32_t y, int32_t w, int32_t h, const TDrawBuffer& buf)
{
    WriteLine(x, y, std::min(w, TDrawBuffer::Size()), h, buf.Data());
}

void TView::WriteChar(int32_t x, int32_t y, std::u16string_view c, uint8_t color, int32_t count)
{
    if (count > MaxViewWidth)
        count = MaxViewWidth;
    if (count > 0) {
        const uint8_t attr = MapColor(color);
        TDrawBuffer b;
        b[0].SetText(c.empty() ? std::u16string_view(u" ") : c);
        b[0].SetLegacyAttribute(attr);
        for (int32_t i = 1; i < count; ++i) {
            b[i].SetTextFrom(b[0]);
            b[i].SetLegacyAttribute(attr);
        }
        WriteViewLine(x, x + count, y, b.Data());
    }
    DriverUpdateScreen(false);
}

void TView::WriteStr(int32_t x, int32_t y, std::u16string_view s, uint8_t color)
{
    int32_t w = StrWidth(s);
    if (w <= 0)
        return;
    if (w > MaxViewWidth)
        w = MaxViewWidth;
    const uint8_t attr = MapColor(color);
    TDrawBuffer b;
    int32_t col = 0;
    ForEachCluster(s, [&](std::u16string_view cluster) {
        if (col >= MaxViewWidth)
            return;
        b[col].SetText(cluster);
        b[col].SetLegacyAttribute(attr);
        const int cw = ClusterWidth(cluster);
        // The cell after a wide cluster stays empty but takes the colour.
        if (cw == 2 && col + 1 < MaxViewWidth)
            b[col + 1].SetLegacyAttribute(attr);
        col += cw;
    });
    WriteViewLine(x, x + w, y, b.Data());
    DriverUpdateScreen(false);
}

} // namespace korvane
