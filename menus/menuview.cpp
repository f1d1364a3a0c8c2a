/*
 * Runs menus as modal views, from the first key or click to the chosen command. An idle view's
 * HandleEvent passes an opening event to DoSelect, which replays it into Execute. Execute's loop
 * turns an event into an action, redraws when the highlight moved, and opens a sub-menu by running
 * a new box's Execute inside its own. An event meant for an outer view makes a box close and put
 * it back, and a chosen command closes the views one after another outwards.
 */
#include "menus/menuview.h"

#include <algorithm>

#include "drivers/commands.h"
#include "drivers/drawbuf.h"
#include "drivers/event.h"
#include "drivers/hotletter.h"
#include "menus/menucommon.h"
#include "views/group.h"

namespace korvane {

namespace {

bool IsSeparator(const TMenuItem* item) { return item->Name.empty(); }

// Searches depth first in list order; the first match wins. Code 0 must be refused, because it
// marks entries without a shortcut and would match one of those.
TMenuItem* FindHotKey(TMenu* menu, uint16_t keyCode)
{
    if (!menu || keyCode == 0)
        return nullptr;
    for (TMenuItem* p = menu->Items; p; p = p->Next) {
        if (IsSeparator(p))
            continue;
        if (p->Command == 0) {
            if (TMenuItem* hit = FindHotKey(p->SubMenu, keyCode))
                return hit;
        } else if (!p->Disabled && p->KeyCode == keyCode) {
            return p;
        }
    }
    return nullptr;
}

} // namespace

bool UpdateMenu(TMenu* menu)
{
    bool changed = false;
    if (!menu)
        return false;
    for (TMenuItem* p = menu->Items; p; p = p->Next) {
        if (IsSeparator(p))
            continue;
        if (p->Command == 0) {
            if (UpdateMenu(p->SubMenu))
                changed = true;
        } else if (p->Disabled == CommandEnabled(p->Command)) {
            // Disabled equal to CommandEnabled means the two contradict each other, so the flag is
            // flipped.
            p->Disabled = !p->Disabled;
            changed = true;
        }
    }
    return changed;
}

// ---- TMenuView -----------------------------------------------------------------

TMenuView::TMenuView(const TRect& bounds) : TView(bounds)
{
    EventMask |= evBroadcast;
}

PPalette TMenuView::GetPalette() const
{
    return cpMenuView;
}

TMenuView* TMenuView::NewSubView(const TRect& bounds, TMenu* menu, TMenuView* parentMenu)
{
    return new TMenuBox(bounds, menu, parentMenu);
}

void TMenuView::ForwardItemRect(TMenuItem* item, TRect& r)
{
    GetItemRect(item, r);
}

void TMenuView::GetItemRect(TMenuItem*, TRect&) {}

TMenuView* TMenuView::TopMenu()
{
    TMenuView* p = this;
    while (p->ParentMenu)
        p = p->ParentMenu;
    return p;
}

// Looks outwards, so an entry without a help context takes that of the entry its menu was opened
// from.
uint16_t TMenuView::GetHelpCtx()
{
    for (TMenuView* c = this; c; c = c->ParentMenu)
        if (c->Current && !c->Current->Name.empty() && c->Current->HelpCtx != 0)
            return c->Current->HelpCtx;
    return hcNoContext;
}

TMenuItem* TMenuView::FindItem(char16_t ch)
{
    if (!Menu || ch == 0)
        return nullptr;
    ch = UpCaseChar(ch);
    for (TMenuItem* p = Menu->Items; p; p = p->Next) {
        if (IsSeparator(p) || p->Disabled)
            continue;
        const char16_t hot = HotKeyChar(p->Name);
        if (hot != 0 && hot == ch)
            return p;
    }
    return nullptr;
}

TMenuItem* TMenuView::HotKey(uint16_t keyCode)
{
    return FindHotKey(Menu, keyCode);
}

void TMenuView::NextItem()
{
    Current = Current->Next ? Current->Next : Menu->Items;
}

// The links run forwards only, so this walks round to the entry before target. From the first
// entry target is nil, the last entry's Next: in A, B, C it goes from A past B to C.
void TMenuView::PrevItem()
{
    TMenuItem* target = Current;
    if (target == Menu->Items)
        target = nullptr;
    do
        NextItem();
    while (Current->Next != target);
}

void TMenuView::TrackKey(bool forwards)
{
    if (!Current)
        return;
    // At most one round: a menu of separators only has nothing to reach.
    TMenuItem* start = Current;
    do {
        if (forwards)
            NextItem();
        else
            PrevItem();
    } while (IsSeparator(Current) && Current != start);
}

// Leaves Current nil when no entry is under the mouse. mouseActive is set on a hit and not reset
// on a miss, so it remembers earlier hits.
void TMenuView::TrackMouse(TEvent& event, bool& mouseActive)
{
    TPoint mouse;
    MakeLocal(event.Where, mouse);
    for (Current = Menu ? Menu->Items : nullptr; Current; Current = Current->Next) {
        TRect r;
        GetItemRect(Current, r);
        if (r.Contains(mouse)) {
            mouseActive = true;
            return;
        }
    }
}

bool TMenuView::MouseInOwner(TEvent& event)
{
    if (!ParentMenu || ParentMenu->Size.Y != 1 || !ParentMenu->Current)
        return false;
    TPoint mouse;
    ParentMenu->MakeLocal(event.Where, mouse);
    TRect r;
    ParentMenu->GetItemRect(ParentMenu->Current, r);
    return r.Contains(mouse);
}

bool TMenuView::MouseInMenus(TEvent& event)
{
    for (TMenuView* p = ParentMenu; p; p = p->ParentMenu)
        if (p->MouseInView(event.Where))
            return true;
    return false;
}

TMenuView::TMenuAction TMenuView::ExecuteMouse(TEvent& e, TExecuteState& s)
{
    switch (e.What) {
    case evMouseDown:
        if (MouseInView(e.Where) || MouseInOwner(e)) {
            TrackMouse(e, s.mouseActive);
            if (s.isBar)
                s.autoSelect = true;
            return maNothing;
        }
        return maReturn;
    case evMouseUp:
        // Releasing on the bar entry that opened this box keeps the box open at its default entry,
        // so a plain click opens a menu. Releasing on a separator or the frame closes it, as does
        // releasing outside after an earlier hit.
        TrackMouse(e, s.mouseActive);
        if (MouseInOwner(e))
            Current = Menu ? Menu->Default : nullptr;
        else if (Current && !IsSeparator(Current))
            return maSelect;
        else if (s.mouseActive || MouseInView(e.Where))
            return maReturn;
        else if (Menu)
            Current = Menu->Default ? Menu->Default : Menu->Items;
        return maNothing;
    case evMouseMove:
        if (e.Buttons != 0) {
            TrackMouse(e, s.mouseActive);
            // Dragging from a box back onto an outer menu closes the box, and Execute hands the
            // event on.
            if (!(MouseInView(e.Where) || MouseInOwner(e)) && MouseInMenus(e))
                return maReturn;
        }
        return maNothing;
    default:
        return maNothing;
    }
}

// A key with no fixed meaning: a hot letter here or, with Alt, in the top
// menu, else a shortcut anywhere in the tree.
TMenuView::TMenuAction TMenuView::ExecuteLetter(TEvent& e, TExecuteState& s)
{
    TMenuView* target = this;
    char16_t ch = GetAltChar(e);
    if (ch == 0)
        ch = e.UnicodeChar ? char16_t(e.UnicodeChar) : char16_t(e.CharCode);
    else
        target = TopMenu();
    TMenuItem* p = target->FindItem(ch);
    if (!p) {
        p = TopMenu()->HotKey(e.KeyCode);
        if (p && CommandEnabled(p->Command)) {
            s.result = p->Command;
            return maReturn;
        }
    } else if (target == this) {
        if (s.isBar)
            s.autoSelect = true;
        Current = p;
        return maSelect;
    } else if (ParentMenu != target || ParentMenu->Current != p) {
        // The letter belongs to another top entry: this box closes and the key goes back towards
        // the top menu. If that entry's box is this one, nothing happens.
        return maReturn;
    }
    return maNothing;
}

TMenuView::TMenuAction TMenuView::ExecuteKey(TEvent& e, TExecuteState& s)
{
    const uint16_t key = CtrlToArrow(e.KeyCode);
    switch (key) {
    case kbUp:
    case kbDown:
        if (!s.isBar)
            TrackKey(key == kbDown);
        else if (e.KeyCode == kbDown)
            s.autoSelect = true;
        return maNothing;
    case kbLeft:
    case kbRight:
        // Boxes close and pass the key back until the top view moves its highlight; a bar with
        // autoSelect on then opens the neighbouring menu.
        if (ParentMenu)
            return maReturn;
        TrackKey(key == kbRight);
        return maNothing;
    case kbHome:
    case kbEnd:
        if (!s.isBar && Menu) {
            Current = Menu->Items;
            if (e.KeyCode == kbEnd)
                TrackKey(false);
        }
        return maNothing;
    case kbEnter:
        if (s.isBar)
            s.autoSelect = true;
        return maSelect;
    case kbEsc:
        // Directly under a bar Esc stays uncleared, so Execute puts it back and the bar closes
        // too. Elsewhere it closes one view.
        if (!ParentMenu || ParentMenu->Size.Y != 1)
            ClearEvent(e);
        return maReturn;
    default:
        return ExecuteLetter(e, s);
    }
}

TMenuView::TMenuAction TMenuView::ExecuteEvent(TEvent& e, TExecuteState& s)
{
    // Wheel steps choose, open and close nothing; nor do the keys of a
    // paste, the Enter after it included.
    switch (IsWheelOnly(e) || IsFromPaste(e) ? evNothing : e.What) {
    case evMouseDown:
    case evMouseUp:
    case evMouseMove:
        return ExecuteMouse(e, s);
    case evKeyDown:
        return ExecuteKey(e, s);
    case evCommand:
        if (e.Command != cmMenu)
            return maReturn;
        // Boxes return and put cmMenu back, so it unwinds to the top view, which stays open.
        s.autoSelect = false;
        return ParentMenu ? maReturn : maNothing;
    default:
        return maNothing;
    }
}

// Opens the sub-menu of the current entry or takes its command.
void TMenuView::ExecuteChosen(TMenuAction action, TEvent& e, TExecuteState& s)
{
    if (Current->Command == 0 && Owner) {
        // The new box's Execute reads this event next, so a press or drag carries on inside it.
        if (e.What & (evMouseDown | evMouseMove))
            PutEvent(e);
        TRect r;
        GetItemRect(Current, r);
        r.A.X += Origin.X;
        // The box starts below the entry, in the owner's coordinates: for an entry at columns 6 to
        // 12 of a bar at (0, 0), r.A becomes (6, 1). The old r.B is needed here, before it is
        // overwritten.
        r.A.Y = r.B.Y + Origin.Y;
        r.B = Owner->Size;
        TMenuView* box = TopMenu()->NewSubView(r, Current->SubMenu, this);
        s.result = Owner->ExecView(box);
        // The box goes but its menu stays, since the tree still owns it.
        Destroy(box);
    } else if (action == maSelect && Current->Command != 0) {
        s.result = Current->Command;
    }
}

uint16_t TMenuView::Execute()
{
    TMenuAction action;
    TExecuteState s;
    s.isBar = Size.Y == 1;
    TMenuItem* itemShown = nullptr;
    TEvent e;

    Current = Menu ? Menu->Default : nullptr;
    do {
        GetEvent(e);
        action = ExecuteEvent(e, s);

        if (itemShown != Current) {
            // Tells Draw which row loses the highlight. While it is nil, the whole view is drawn.
            OldItem = itemShown;
            itemShown = Current;
            DrawView();
            OldItem = nullptr;
        }

        if ((action == maSelect || (action == maNothing && s.autoSelect)) && Current
            && !IsSeparator(Current))
            ExecuteChosen(action, e, s);

        // A command chosen here or in a nested box ends the loop, and its event is cleared so that
        // no parent handles it again. A selected command that isn't enabled leaves the menu open.
        if (s.result != 0 && CommandEnabled(s.result)) {
            action = maReturn;
            ClearEvent(e);
        } else {
            s.result = 0;
        }
    } while (action != maReturn);

    // A box gives an unused event back to its parent; the outermost view passes on commands only
    // and drops keys and clicks.
    if (e.What != evNothing && (ParentMenu || e.What == evCommand))
        PutEvent(e);
    if (Current) {
        // The next opening starts at this entry. The redraw with Current nil removes the
        // highlight.
        Menu->Default = Current;
        Current = nullptr;
        DrawView();
    }
    return s.result;
}

void TMenuView::DoSelect(TEvent& event)
{
    // Put back first, so that Execute's loop starts with the event that opened the menu.
    PutEvent(event);
    uint16_t command = Owner ? Owner->ExecView(this) : 0;
    if (command != 0 && CommandEnabled(command))
        PutCommand(this, command);
    ClearEvent(event);
}

void TMenuView::HandleEvent(TEvent& event)
{
    if (!Menu)
        return;
    switch (event.What) {
    case evMouseDown:
        if (!IsWheelOnly(event))
            DoSelect(event);
        break;
    case evKeyDown:
        // An Alt letter opens the menu at its entry, while a shortcut issues its command without
        // opening anything.
        if (FindItem(GetAltChar(event))) {
            DoSelect(event);
        } else if (TMenuItem* p = HotKey(event.KeyCode); p && CommandEnabled(p->Command)) {
            PutBackAsCommand(this, event, p->Command);
        }
        break;
    case evCommand:
        if (event.Command == cmMenu)
            DoSelect(event);
        break;
    case evBroadcast:
        if (event.Command == cmCommandSetChanged && UpdateMenu(Menu))
            DrawView();
        break;
    default:
        break;
    }
}

// ---- TMenuBar ----------------------------------------------------------------------

TMenuBar::TMenuBar(const TRect& bounds, TMenu* menu) : TMenuView(bounds)
{
    GrowMode = gfGrowHiX;
    Menu = menu;
    Options |= ofPreProcess;
}

void TMenuBar::Done()
{
    DisposeMenu(Menu);
    Menu = nullptr;
    TMenuView::Done();
}

void TMenuBar::Draw()
{
    TDrawBuffer b;
    const uint16_t normal = GetColor(cpMenuNormal);
    MoveChar(b, 0, u" ", uint8_t(normal), uint16_t(std::max(Size.X, 0)));
    int x = 0;
    if (Menu) {
        for (TMenuItem* p = Menu->Items; p; p = p->Next) {
            if (IsSeparator(p))
                continue;
            const uint16_t pair = GetColor(MenuColorPair(!p->Disabled, p == Current));
            // An entry takes its name plus a blank on each side, so a 4-column name spans 6.
            // GetItemRect must add up the same widths, or clicks would hit the wrong entry.
            const int width = CStrLen(p->Name);
            MoveChar(b, x, u" ", uint8_t(pair), 1);
            MoveCStr(b, x + 1, p->Name, pair);
            MoveChar(b, x + 1 + width, u" ", uint8_t(pair), 1);
            x += width + 2;
        }
    }
    WriteLine(0, 0, Size.X, 1, b);
}

void TMenuBar::GetItemRect(TMenuItem* item, TRect& r)
{
    r.Assign(0, 0, 0, 1);
    if (!Menu)
        return;
    int x = 0;
    for (TMenuItem* p = Menu->Items; p; p = p->Next) {
        const int width = IsSeparator(p) ? 0 : CStrLen(p->Name) + 2;
        if (p == item) {
            r.Assign(x, 0, x + width, 1);
            return;
        }
        x += width;
    }
}

// ---- TMenuBox ----------------------------------------------------------------------

TMenuBox::TMenuBox(const TRect& bounds, TMenu* menu, TMenuView* parentMenu)
    : TMenuView(bounds)
{
    int w = 0;
    int h = 2;
    if (menu) {
        for (TMenuItem* p = menu->Items; p; p = p->Next) {
            // " " + Name + " ", and " - " + Param after it.
            int l = CStrLen(p->Name) + 2;
            if (!IsSeparator(p) && p->Command != 0 && !p->Param.empty())
                l += 3 + CStrLen(p->Param);
            w = std::max(w, l);
            ++h;
        }
    }
    // Two margins, two frame columns and one spare. A 7-column name with a 2-column Param gives l
    // = 7 + 2 + 3 + 2 = 14 and w = 19, and Draw puts Param at column 14.
    w += 5;
    TRect r = bounds;
    // With w = 19 and a right edge of 80, a box starting at 6 ends at 25, but one starting at 70
    // moves back to 61.
    if (r.A.X + w < r.B.X)
        r.B.X = r.A.X + w;
    else
        r.A.X = r.B.X - w;
    if (r.A.Y + h < r.B.Y)
        r.B.Y = r.A.Y + h;
    else
        r.A.Y = r.B.Y - h;
    SetBounds(r);
    State |= sfShadow;
    Options |= ofFramed | ofPreProcess;
    Menu = menu;
    ParentMenu = parentMenu;
}

void TMenuBox::Draw()
{
    const uint16_t normal = GetColor(cpMenuNormal);
    TDrawBuffer b;
    int y = 0;

    // Fills one row of b. pair colours the inside alone, so a highlight leaves the frame and
    // margins in the normal colour.
    auto frameLine = [&](char16_t left, char16_t fill, char16_t right, uint16_t pair) {
        MoveChar(b, 0, u" ", uint8_t(normal), 1);
        MoveChar(b, 1, std::u16string_view(&left, 1), uint8_t(normal), 1);
        if (Size.X > 4)
            MoveChar(b, 2, std::u16string_view(&fill, 1), uint8_t(pair), uint16_t(Size.X - 4));
        MoveChar(b, Size.X - 2, std::u16string_view(&right, 1), uint8_t(normal), 1);
        MoveChar(b, Size.X - 1, u" ", uint8_t(normal), 1);
    };

    frameLine(u'┌', u'─', u'┐', normal);
    WriteLine(0, y++, Size.X, 1, b);
    if (Menu) {
        for (TMenuItem* p = Menu->Items; p; p = p->Next, ++y) {
            if (IsSeparator(p)) {
                frameLine(u'├', u'─', u'┤', normal);
                WriteLine(0, y, Size.X, 1, b);
                continue;
            }
            const uint16_t pair = GetColor(MenuColorPair(!p->Disabled, p == Current));
            frameLine(u'│', u' ', u'│', pair);
            MoveCStr(b, 2, u" " + p->Name + u" ", pair);
            if (p->Command == 0)
                MoveChar(b, Size.X - 4, u"►", uint8_t(pair), 1);
            else if (!p->Param.empty())
                MoveCStr(b, Size.X - 3 - CStrLen(p->Param), p->Param, pair);
            // While OldItem is set, of the entry rows just the one losing and the one gaining the
            // highlight are written.
            if (!OldItem || OldItem == p || Current == p)
                WriteLine(0, y, Size.X, 1, b);
        }
    }
    frameLine(u'└', u'─', u'┘', normal);
    WriteLine(0, y, Size.X, 1, b);
}

void TMenuBox::GetItemRect(TMenuItem* item, TRect& r)
{
    if (!Menu)
        return;
    // Row 0 is the frame, so entries count from 1. Separators have rectangles too, so the mouse
    // can make one Current, and code using Current must test for that.
    int n = 1;
    for (TMenuItem* p = Menu->Items; p; p = p->Next, ++n) {
        if (p == item) {
            r.Assign(2, n, Size.X - 2, n + 1);
            return;
        }
    }
}

// ---- TMenuPopup --------------------------------------------------------------------

TMenuPopup::TMenuPopup(const TRect& bounds, TMenu* menu) : TMenuBox(bounds, menu, nullptr) {}

void TMenuPopup::Done()
{
    DisposeMenu(Menu);
    Menu = nullptr;
    TMenuBox::Done();
}

void TMenuPopup::HandleEvent(TEvent& event)
{
    if (event.What == evKeyDown && Menu) {
        TMenuItem* p = FindItem(GetCtrlChar(event.KeyCode));
        if (!p)
            p = HotKey(event.KeyCode);
        // A command is put back without opening the pop-up. Other Alt keys are cleared, or the
        // inherited HandleEvent would open the pop-up for an Alt letter, as it does for a bar.
        if (p && p->Command != 0 && CommandEnabled(p->Command))
            PutBackAsCommand(this, event, p->Command);
        else if (GetAltChar(event.KeyCode) != 0)
            ClearEvent(event);
    }
    TMenuView::HandleEvent(event);
}

} // namespace korvane
