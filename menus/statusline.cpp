/*
 * Draws a row of key labels chosen by the current help context and turns key presses and clicks on
 * those labels into commands. FindItems points Items into the owned Defs chain; drawing,
 * hit-testing and key lookup all walk that one list, so a new HelpCtx needs FindItems before the
 * redraw, as in Update. DrawSelect and ItemMouseIsIn skip items without text and add up the same
 * widths, which keeps clicks aligned with what is shown.
 */
#include "menus/statusline.h"

#include "drivers/commands.h"
#include "drivers/drawbuf.h"
#include "drivers/event.h"
#include "menus/menucommon.h"
#include "views/commandset.h"

namespace korvane {

namespace {

// Counts the blank that DrawSelect puts on either side of the text: a label measured as 6 takes 8
// columns.
int LabelWidth(const TStatusItem* item)
{
    return CStrLen(item->Text) + 2;
}

} // namespace

TStatusLine::TStatusLine(const TRect& bounds, TStatusDef* defs) : TView(bounds)
{
    Options |= ofPreProcess;
    EventMask |= evBroadcast;
    GrowMode = gfGrowLoY | gfGrowHiX | gfGrowHiY;
    Defs = defs;
    FindItems();
}

void TStatusLine::Done()
{
    // Items points into the chain released here, so it is cleared along with Defs; a later walk
    // then finds an empty list.
    DisposeStatusDefs(Defs);
    Defs = nullptr;
    Items = nullptr;
    TView::Done();
}

PPalette TStatusLine::GetPalette() const
{
    return cpMenuView;
}

void TStatusLine::FindItems()
{
    TStatusDef* d = Defs;
    // Both ends of a range count, so Min 10 and Max 20 take in 20. Where ranges overlap, the order
    // of the chain decides; with no match the row shows no keys.
    while (d && !(d->Min <= HelpCtx && HelpCtx <= d->Max))
        d = d->Next;
    Items = d ? d->Items : nullptr;
}

void TStatusLine::Draw()
{
    DrawSelect(nullptr);
}

void TStatusLine::DrawSelect(TStatusItem* selected)
{
    TDrawBuffer b;
    const uint16_t normal = GetColor(cpMenuNormal);
    // A negative width would wrap in the cast, -1 becoming 65535, so it is taken as 0.
    MoveChar(b, 0, u" ", uint8_t(normal), uint16_t(Size.X > 0 ? Size.X : 0));
    int x = 0;
    for (TStatusItem* t = Items; t; t = t->Next) {
        // An item without text takes no room on the row, yet its key still works: the key loop in
        // HandleEvent does not look at Text.
        if (t->Text.empty())
            continue;
        const uint16_t pair = MenuColorPair(CommandEnabled(t->Command), t == selected);
        MoveCStr(b, x, u" " + t->Text + u" ", GetColor(pair));
        x += LabelWidth(t);
    }
    const std::u16string hint = Hint(HelpCtx);
    if (!hint.empty()) {
        MoveChar(b, x, u"│", uint8_t(normal), 1);
        x += 2;
        MoveStr(b, x, hint, uint8_t(normal));
    }
    WriteLine(0, 0, Size.X, 1, b);
}

TStatusItem* TStatusLine::ItemMouseIsIn(TPoint mouse)
{
    if (mouse.Y < 0 || mouse.Y > 1)
        return nullptr;
    int x = 0;
    for (TStatusItem* t = Items; t; t = t->Next) {
        if (t->Text.empty())
            continue;
        const int w = LabelWidth(t);
        // With labels 8 and 6 wide, columns 0 to 7 hit the first and 8 to 13 the second.
        if (mouse.X >= x && mouse.X < x + w)
            return t;
        x += w;
    }
    return nullptr;
}

std::u16string TStatusLine::Hint(uint16_t helpCtx)
{
    return HintFunction ? HintFunction(helpCtx) : std::u16string();
}

void TStatusLine::Update()
{
    TView* top = TopView();
    const uint16_t h = top ? top->GetHelpCtx() : uint16_t(hcNoContext);
    if (h != HelpCtx) {
        HelpCtx = h;
        FindItems();
        DrawView();
    }
}

void TStatusLine::HandleEvent(TEvent& event)
{
    TView::HandleEvent(event);
    // An event that only turns the wheel is treated as nothing, so it cannot act as a click on a
    // label.
    switch (IsWheelOnly(event) ? evNothing : event.What) {
    case evMouseDown: {
        TStatusItem* t = nullptr;
        // The body runs once for the press and again for each move until MouseEvent returns false,
        // redrawing only when the item under the mouse changes. The last position decides: leaving
        // the labels makes t null, and no command is sent.
        do {
            TPoint mouse;
            MakeLocal(event.Where, mouse);
            TStatusItem* under = ItemMouseIsIn(mouse);
            if (under != t) {
                t = under;
                DrawSelect(t);
            }
        } while (MouseEvent(event, evMouseMove));
        if (t && CommandEnabled(t->Command))
            PutCommand(this, t->Command);
        ClearEvent(event);
        DrawView();
        break;
    }
    case evKeyDown:
        for (TStatusItem* t = Items; t; t = t->Next) {
            // A disabled item does not end the search, so a later enabled item with the same key
            // can still answer.
            if (t->KeyCode == event.KeyCode && CommandEnabled(t->Command)) {
                PutBackAsCommand(this, event, t->Command);
                return;
            }
        }
        break;
    case evBroadcast:
        // Label colours depend on CommandEnabled, so they are stale once the command set changes.
        if (event.Command == cmCommandSetChanged)
            DrawView();
        break;
    default:
        break;
    }
}

} // namespace korvane
