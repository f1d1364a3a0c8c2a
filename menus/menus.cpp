/*
 * Builds the linked records behind menus and status lines, and frees them. Builder calls nest, so
 * a list grows from its tail: a new record is linked in front of the list passed as next.
 * Ownership follows the links: DisposeMenu frees an entry's sub-menu along with the entry, and
 * DisposeStatusDefs frees a definition's keys.
 */
#include "menus/menus.h"

#include "objects/linkedlist.h"
#include "views/commandset.h"

namespace korvane {

TMenuItem* NewItem(const std::u16string& name, const std::u16string& param, uint16_t keyCode,
                   uint16_t command, uint16_t helpCtx, TMenuItem* next)
{
    // An empty name would read as a separator and command 0 as a sub-menu, so neither becomes an
    // entry.
    if (name.empty() || command == 0)
        return next;
    auto* item = new TMenuItem;
    item->Next = next;
    item->Name = name;
    item->Command = command;
    item->Disabled = !CommandEnabled(command);
    item->KeyCode = keyCode;
    item->HelpCtx = helpCtx;
    item->Param = param;
    return item;
}

TMenuItem* NewSubMenu(const std::u16string& name, uint16_t helpCtx, TMenu* subMenu,
                      TMenuItem* next)
{
    if (name.empty() || !subMenu)
        return next;
    auto* item = new TMenuItem;
    item->Next = next;
    item->Name = name;
    item->HelpCtx = helpCtx;
    item->SubMenu = subMenu;
    return item;
}

TMenuItem* NewLine(TMenuItem* next)
{
    auto* item = new TMenuItem;
    item->Next = next;
    return item;
}

TMenu* NewMenu(TMenuItem* items)
{
    auto* menu = new TMenu;
    menu->Items = items;
    menu->Default = items;
    return menu;
}

void DisposeMenu(TMenu* menu)
{
    if (!menu)
        return;
    ConsumeList(menu->Items, [](TMenuItem* item) {
        // The kind test of TMenuItem, in its order. The sub-menu goes first, while item still
        // points to it.
        if (!item->Name.empty() && item->Command == 0)
            DisposeMenu(item->SubMenu);
        delete item;
    });
    delete menu;
}

TStatusItem* NewStatusKey(const std::u16string& text, uint16_t keyCode, uint16_t command,
                          TStatusItem* next)
{
    auto* item = new TStatusItem;
    item->Next = next;
    item->Text = text;
    item->KeyCode = keyCode;
    item->Command = command;
    return item;
}

TStatusDef* NewStatusDef(uint16_t min, uint16_t max, TStatusItem* items, TStatusDef* next)
{
    auto* def = new TStatusDef;
    def->Next = next;
    def->Min = min;
    def->Max = max;
    def->Items = items;
    return def;
}

void DisposeStatusItems(TStatusItem* items) { DeleteList(items); }

void DisposeStatusDefs(TStatusDef* defs)
{
    ConsumeList(defs, [](TStatusDef* def) {
        // The keys go first, while def still points to them.
        DisposeStatusItems(def->Items);
        delete def;
    });
}

} // namespace korvane
