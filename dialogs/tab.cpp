/*
 * Shows one page of views at a time in a titled box, moving views in and out of the group as the
 * page changes. The page list keeps every view; a view's Owner tells whether it is in the group
 * now. SelectTab does the swap, whether the constructor, a click or a key asks for it. Drawing and
 * hit testing share one title layout, while data transfer and validation walk the page list, so
 * hidden pages take part.
 */
#include "dialogs/tab.h"

#include <algorithm>
#include <vector>

#include "drivers/drawbuf.h"
#include "drivers/hotletter.h"
#include "objects/linkedlist.h"
#include "views/datalayout.h"

namespace korvane {

namespace {

bool CanTakeFocus(const TView* p)
{
    return (p->State & (sfVisible | sfDisabled)) == sfVisible && (p->Options & ofSelectable);
}

// Calls action(view) for every view of every page, in page and item order.
template <class F>
void ForEachPageView(TTabDef* defs, F&& action)
{
    for (TTabDef* d = defs; d; d = d->Next)
        for (TTabItem* i = d->Items; i; i = i->Next)
            if (i->View)
                action(i->View);
}

const char16_t* const BoxVert = u"│";
const char16_t* const BoxTopLeft = u"┌";
const char16_t* const BoxHorz = u"─";
const char16_t* const BoxTopRight = u"┐";
const char16_t* const BoxBottomRight = u"┘";
const char16_t* const BoxBottomLeft = u"└";

// Where the titles go: title i takes its display width plus a blank on
// either side, then a separator column.
struct TTitleLayout {
    std::vector<int> x; // first column of each title
    std::vector<int> w; // display width of each name
    int T = -1;         // the title row's width, held inside the box
};

// Names 3 and 4 columns wide in a box of width 20 start at 1 and 7 and give T = 12, so the closing
// edge at T + 1 is column 13. At width 10, T is held to 8.
TTitleLayout LayOut(TTabDef* defs, int width)
{
    TTitleLayout l;
    int column = 1;
    for (TTabDef* d = defs; d; d = d->Next) {
        const int w = CStrLen(d->Name);
        l.x.push_back(column);
        l.w.push_back(w);
        column += w + 3;
    }
    if (!l.x.empty())
        l.T = std::min(column - 2, width - 2);
    return l;
}

} // namespace

// ---- Page records ------------------------------------------------------------------

TTabItem* NewTabItem(TView* view, TTabItem* next)
{
    auto* item = new TTabItem;
    item->View = view;
    item->Next = next;
    return item;
}

TTabDef* NewTabDef(const std::u16string& name, TView* defItem, TTabItem* items, TTabDef* next)
{
    auto* def = new TTabDef;
    def->Name = name;
    def->DefItem = defItem;
    def->Items = items;
    def->Next = next;
    def->ShortCut = HotKeyChar(name);
    return def;
}

void DisposeTabItem(TTabItem* item)
{
    if (!item)
        return;
    // The view is freed whatever its Owner says, so it must have left its group before this.
    TObject::Free(item->View);
    delete item;
}

void DisposeTabDef(TTabDef* def)
{
    if (!def)
        return;
    ConsumeList(def->Items, DisposeTabItem);
    delete def;
}

// ---- TTab ----------------------------------------------------------------------------

TTab::TTab(const TRect& bounds, TTabDef* tabDefs) : TGroup(bounds), TabDefs(tabDefs)
{
    Options |= ofSelectable | ofFirstClick | ofPreProcess | ofPostProcess;
    GrowMode = gfGrowHiX | gfGrowHiY | gfGrowRel;
    DefCount = int16_t(TabCount());
    // ActiveDef is still -1 here, so index 0 counts as a change and no old page is found to
    // remove.
    SelectTab(0);
    Redraw();
}

TTab::~TTab() { FreePages(); }

void TTab::FreePages()
{
    ConsumeList(TabDefs, [this](TTabDef* d) {
        ConsumeList(d->Items, [this](TTabItem* i) {
            // A view still in the group is left alone, because the group frees its children itself
            // and the view would be freed twice.
            if (i->View && i->View->Owner != this)
                TObject::Free(i->View);
            delete i;
        });
        delete d;
    });
    TabDefs = nullptr;
}

void TTab::Done()
{
    Hide();
    // The children must leave before TGroup::Done, which disposes of the views still in the group;
    // the page records free these same views below.
    while (TView* p = First())
        Delete(p);
    TGroup::Done();
    ConsumeList(TabDefs, DisposeTabDef);
    TabDefs = nullptr;
}

int TTab::TabCount() const
{
    int n = 0;
    for (TTabDef* d = TabDefs; d; d = d->Next)
        ++n;
    return n;
}

TTabDef* TTab::AtTab(int index)
{
    if (index < 0)
        return nullptr;
    TTabDef* d = TabDefs;
    while (d && index-- > 0)
        d = d->Next;
    return d;
}

void TTab::SelectTab(int index)
{
    if (index == ActiveDef)
        return;
    TTabDef* page = AtTab(index);
    if (!page)
        return;
    TGroup* owner = Owner;
    // Both groups are locked so that the single steps of the swap don't show.
    if (owner)
        owner->Lock();
    Lock();
    DefCount = int16_t(TabCount());
    // The old page is found through ActiveDef, so this must come before ActiveDef changes. Its
    // views lose their Owner and can be inserted again later.
    if (TTabDef* old = AtTab(ActiveDef)) {
        for (TTabItem* i = old->Items; i; i = i->Next)
            if (i->View && i->View->Owner == this)
                Delete(i->View);
    }
    ActiveDef = int16_t(index);
    for (TTabItem* i = page->Items; i; i = i->Next) {
        if (!i->View || i->View->Owner)
            continue;
        Insert(i->View);
        // A view that waited outside while the window was active would
        // still think it is.
        if (!(State & sfActive))
            i->View->SetState(sfActive, false);
    }
    // The page's default view takes the selection, else its first control
    // (not the latest inserted one, where the insertion left it).
    if (page->DefItem && page->DefItem->Owner == this)
        page->DefItem->Select();
    else if (TView* p = FirstControl())
        p->Select();
    Redraw();
    Unlock();
    if (owner)
        owner->Unlock();
    DrawView();
}

uint32_t TTab::DataSize()
{
    TDataLayout layout;
    ForEachPageView(TabDefs, [&](TView* v) { layout.Add(v); });
    return layout.Size();
}

uint32_t TTab::DataAlign()
{
    TDataLayout layout;
    ForEachPageView(TabDefs, [&](TView* v) { layout.Add(v); });
    return layout.Align();
}

void TTab::GetData(void* rec)
{
    // Add gives the offset of a view's value and advances the layout, so it is called once per
    // view, in the order DataSize uses.
    auto* base = static_cast<uint8_t*>(rec);
    TDataLayout layout;
    ForEachPageView(TabDefs, [&](TView* v) { v->GetData(base + layout.Add(v)); });
}

void TTab::SetData(void* rec)
{
    auto* base = static_cast<uint8_t*>(rec);
    TDataLayout layout;
    ForEachPageView(TabDefs, [&](TView* v) { v->SetData(base + layout.Add(v)); });
}

bool TTab::Valid(uint16_t command)
{
    // Hidden pages are asked too, so the refusal may come from a view that isn't shown.
    for (TTabDef* d = TabDefs; d; d = d->Next)
        for (TTabItem* i = d->Items; i; i = i->Next)
            if (i->View && !i->View->Valid(command))
                return false;
    return true;
}

void TTab::Draw()
{
    if (drawing_)
        return;
    drawing_ = true;
    const int width = Size.X;
    const int right = width - 1;
    const TTitleLayout l = LayOut(TabDefs, width);
    const int count = int(l.x.size());
    const uint8_t frame = uint8_t(GetColor(1));
    // The low byte colours the title's text, the high byte its hot letter. If colours 7 and 9 are
    // 0x70 and 0x7E, the result is 0x7E78: the background of 7 with foreground 8.
    const uint16_t plain = uint16_t((GetColor(9) & 0xFF) << 8 | (GetColor(7) & 0xF0) | 0x08);
    const uint8_t selected = uint8_t(GetColor(8));
    const uint16_t active = uint16_t(selected << 8 | selected);

    // The shown title's side columns A and E; E is held to the title row,
    // which ends at T + 1 even when the titles are wider than the box.
    const bool shown = ActiveDef >= 0 && ActiveDef < count && l.x[ActiveDef] - 1 < l.T + 1;
    // With titles at 1 and 7, 3 and 4 columns wide, the first has sides 0 and 6, the second 6 and
    // 13: neighbours share a column.
    const int a = shown ? l.x[ActiveDef] - 1 : -1;
    const int e = shown ? std::min(l.x[ActiveDef] + l.w[ActiveDef] + 2, l.T + 1) : -1;
    auto clipTitleRow = [&](TDrawBuffer& b) {
        if (l.T + 2 < width)
            MoveChar(b, l.T + 2, u" ", frame, uint16_t(width - l.T - 2));
    };

    if (width > 0 && Size.Y > 0) {
        TDrawBuffer b;

        // Row 1: the titles.
        MoveChar(b, 0, u" ", frame, uint16_t(width));
        if (count > 0) {
            MoveChar(b, 0, BoxVert, frame, 1);
            int i = 0;
            for (const TTabDef* d = TabDefs; d; d = d->Next, ++i) {
                const bool focusedTitle = i == ActiveDef && (State & sfFocused);
                MoveCStr(b, l.x[i], u" " + d->Name + u" ", focusedTitle ? active : plain);
                MoveChar(b, l.x[i] + l.w[i] + 2, BoxVert, frame, 1);
            }
            clipTitleRow(b);
            MoveChar(b, l.T + 1, BoxVert, frame, 1);
        }
        WriteLine(0, 1, width, 1, b);

        // Row 0: the titles' top edges.
        MoveChar(b, 0, u" ", frame, uint16_t(width));
        if (count > 0) {
            MoveChar(b, 0, BoxTopLeft, frame, 1);
            for (int i = 0; i < count; ++i) {
                const bool last = i == count - 1;
                MoveChar(b, l.x[i], BoxHorz, frame, uint16_t(l.w[i] + (last ? 3 : 2)));
                // Separators before the shown title become left corners and those after it right
                // corners, so the other titles look tucked behind it.
                if (!last)
                    MoveChar(b, l.x[i] + l.w[i] + 2, i < ActiveDef ? BoxTopLeft : BoxTopRight, frame, 1);
            }
            clipTitleRow(b);
            MoveChar(b, l.T + 1, BoxTopRight, frame, 1);
            if (shown) {
                MoveChar(b, a, BoxTopLeft, frame, 1);
                MoveChar(b, e, BoxTopRight, frame, 1);
            }
        }
        WriteLine(0, 0, width, 1, b);

        // Row 2: the box's top edge, open under the shown title.
        MoveChar(b, 0, BoxHorz, frame, uint16_t(width));
        if (shown)
            MoveChar(b, a, BoxBottomRight, frame, 1);
        // Written after side a, because for the first page both are column 0, where the box's side
        // runs straight up into the title.
        MoveChar(b, 0, ActiveDef == 0 && shown ? BoxVert : BoxTopLeft, frame, 1);
        if (shown) {
            if (e - a - 1 > 0)
                MoveChar(b, a + 1, u" ", frame, uint16_t(e - a - 1));
            MoveChar(b, e, BoxBottomLeft, frame, 1);
        }
        if (right > 0) {
            const char16_t* corner = BoxTopRight;
            if (l.T + 1 >= right && shown && e == right)
                corner = BoxVert;
            MoveChar(b, right, corner, frame, 1);
        }
        WriteLine(0, 2, width, 1, b);

        // The sides and the bottom edge.
        if (Size.Y > 4) {
            // Three rows above and the bottom edge are taken, leaving Size.Y - 4: a height of 10
            // gives rows 3 to 8.
            MoveChar(b, 0, u" ", frame, uint16_t(width));
            MoveChar(b, 0, BoxVert, frame, 1);
            if (right > 0)
                MoveChar(b, right, BoxVert, frame, 1);
            WriteLine(0, 3, width, Size.Y - 4, b);
        }
        if (Size.Y > 3) {
            MoveChar(b, 0, BoxHorz, frame, uint16_t(width));
            MoveChar(b, 0, BoxBottomLeft, frame, 1);
            if (right > 0)
                MoveChar(b, right, BoxBottomRight, frame, 1);
            WriteLine(0, Size.Y - 1, width, 1, b);
        }
    }
    TGroup::Draw();
    drawing_ = false;
}

TView* TTab::FirstControl() const
{
    // Insert puts new views in front, so Last is the earliest child, and walking back from it
    // follows the order of insertion.
    for (TView* p = Last; p; p = p->PrevView())
        if (CanTakeFocus(p))
            return p;
    return nullptr;
}

TView* TTab::LastControl() const
{
    return FirstThat([](TView* p) { return CanTakeFocus(p); });
}

void TTab::SetState(uint16_t aState, bool enable)
{
    TGroup::SetState(aState, enable);
    if (aState & sfSelected) {
        if (TView* p = FirstControl())
            p->Select();
    }
}

int TTab::TitleAt(int x) const
{
    const TTitleLayout l = LayOut(TabDefs, Size.X);
    // A title spans its name and both blanks: 3 columns wide at 1, it covers 1 to 5. Separators
    // belong to no title.
    for (size_t i = 0; i < l.x.size(); ++i)
        if (x >= l.x[i] && x <= l.x[i] + l.w[i] + 1)
            return int(i);
    return -1;
}

int TTab::PageOfKey(const TEvent& event) const
{
    const char16_t c = UpCaseChar(GetAltChar(event));
    // A title without a hot letter has ShortCut 0, so without this test any other key would choose
    // the first such page.
    if (c == 0)
        return -1;
    int i = 0;
    for (TTabDef* d = TabDefs; d; d = d->Next, ++i)
        if (d->ShortCut == c)
            return i;
    return -1;
}

void TTab::TabStep(bool backwards)
{
    // Current must not be null, as it is dereferenced below; HandleEvent checks that. The focus
    // leaves this view only from the end control.
    if (Current != (backwards ? FirstControl() : LastControl())) {
        FocusNext(backwards);
        return;
    }
    if (!Owner)
        return;
    // Leaving the tabbed view takes the focus from its current control,
    // which may refuse as it would inside the page.
    if ((Current->Options & ofValidate) && !Current->Valid(cmReleasedFocus))
        return;
    Lock();
    Owner->FocusNext(backwards);
    Unlock();
}

void TTab::HandleEvent(TEvent& event)
{
    if (event.What == evMouseDown && !IsWheelOnly(event)) {
        const TPoint p = MakeLocal(event.Where);
        if (p.Y < 3) {
            const int page = TitleAt(p.X);
            if (page >= 0)
                SelectTab(page);
        }
    } else if (event.What == evKeyDown) {
        int chosen = PageOfKey(event);
        const int count = TabCount();
        // The page keys wrap: with three pages, Ctrl+PgDn on index 2 gives 0 and Ctrl+PgUp on 0
        // gives 2.
        if (chosen < 0 && count > 0) {
            if (event.KeyCode == kbCtrlPgDn)
                chosen = ActiveDef + 1 < count ? ActiveDef + 1 : 0;
            else if (event.KeyCode == kbCtrlPgUp)
                chosen = ActiveDef > 0 ? ActiveDef - 1 : count - 1;
        }
        if (chosen >= 0) {
            Select();
            SelectTab(chosen);
            // SelectTab does nothing when the page is already shown, so the default view is given
            // the focus here in either case.
            if (TTabDef* d = AtTab(chosen); d && d->DefItem && d->DefItem->Owner == this)
                d->DefItem->Focus();
            ClearEvent(event);
        } else if ((event.KeyCode == kbTab || event.KeyCode == kbShiftTab) && (State & sfSelected) && Current) {
            TabStep(event.KeyCode == kbShiftTab);
            ClearEvent(event);
        }
    }
    // Pre- and post-processing bring keys here without the focus; passed on, they could reach the
    // page's current control as if it were focused. Alt keys in the post-processing phase are let
    // through so hot letters inside the page work. A key handled above is already cleared.
    if (event.What == evKeyDown && !(State & sfFocused) &&
        !(Owner && Owner->Phase == phPostProcess && GetAltChar(event) != 0))
        return;
    TGroup::HandleEvent(event);
}

void TTab::ChangeBounds(const TRect& bounds)
{
    const TPoint delta{(bounds.B.X - bounds.A.X) - Size.X, (bounds.B.Y - bounds.A.Y) - Size.Y};
    if (delta.X == 0 && delta.Y == 0) {
        // Moved: the box is drawn at the new place along with the page.
        SetBounds(bounds);
        DrawView();
        return;
    }
    // This comes first so that Size is already the new one when the hidden views compute their
    // bounds.
    TGroup::ChangeBounds(bounds);
    // The views of the other pages are not in the group; they take the
    // bounds they would have had in it, so a page shows fitted when chosen.
    for (TTabDef* d = TabDefs; d; d = d->Next) {
        for (TTabItem* i = d->Items; i; i = i->Next) {
            TView* v = i->View;
            if (!v || v->Owner)
                continue;
            TRect r;
            // CalcBounds works from the owner's size, so the group stands in as Owner for this
            // call. Owner must be null again afterwards, because SelectTab skips a view that has
            // one and would never insert it.
            v->Owner = this;
            v->CalcBounds(r, delta);
            v->Owner = nullptr;
            v->ChangeBounds(r);
        }
    }
}

} // namespace korvane
