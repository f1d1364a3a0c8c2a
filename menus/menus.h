#pragma once
// Menu and status-line definitions: plain linked records built by nesting
// builder calls, e.g.
//
//   NewMenu(NewSubMenu(u"~F~ile", hcNoContext, NewMenu(
//       NewItem(u"~O~pen...", u"F3", kbF3, cmOpen, hcNoContext,
//       NewLine(
//       NewItem(u"E~x~it", u"Alt+X", kbAltX, cmQuit, hcNoContext, nullptr)))),
//   nullptr));
//
// Each builder takes the rest of the list as its last argument and returns
// the new head. In names and texts a pair of "~" marks the highlighted part;
// the character after the first "~" of a menu entry's name is its hot letter.

#include <cstdint>
#include <string>
#include <string_view>
#include "terminal/utf8.h"

namespace korvane {

struct TMenu;

// One entry of a menu. The kind is told by two tests, in this order: an
// empty Name is a separator line; otherwise Command 0 opens SubMenu;
// otherwise the entry issues Command.
struct TMenuItem {
    TMenuItem* Next = nullptr;
    std::u16string Name;
    uint16_t Command = 0;
    bool Disabled = false;
    uint16_t KeyCode = 0;   // shortcut key while the menu is closed, 0 = none
    uint16_t HelpCtx = 0;
    std::u16string Param;   // key-name text shown right-aligned (command entries)
    TMenu* SubMenu = nullptr; // owned (sub-menu entries)
};

struct TMenu {
    TMenuItem* Items = nullptr;   // owned
    TMenuItem* Default = nullptr; // entry highlighted when a view opens the menu
};

// One key of a status line; an empty Text makes it invisible, not inactive.
struct TStatusItem {
    TStatusItem* Next = nullptr;
    std::u16string Text;
    uint16_t KeyCode = 0;
    uint16_t Command = 0;
};

// The keys in force for help contexts Min..Max (inclusive).
struct TStatusDef {
    TStatusDef* Next = nullptr;
    uint16_t Min = 0;
    uint16_t Max = 0;
    TStatusItem* Items = nullptr; // owned
};

// A command entry. Returns next unchanged, creating nothing, when name is
// empty or command is 0. The entry starts disabled when command is not
// enabled at this moment.
TMenuItem* NewItem(const std::u16string& name, const std::u16string& param, uint16_t keyCode,
                   uint16_t command, uint16_t helpCtx, TMenuItem* next);
// A sub-menu entry that takes over subMenu. Returns next unchanged when name
// is empty or subMenu is nullptr.
TMenuItem* NewSubMenu(const std::u16string& name, uint16_t helpCtx, TMenu* subMenu,
                      TMenuItem* next);
// The same with UTF-8 texts.
inline TMenuItem* NewItem(std::string_view name, std::string_view param, uint16_t keyCode, uint16_t command,
                          uint16_t helpCtx, TMenuItem* next)
{
    return NewItem(FromUtf8(name), FromUtf8(param), keyCode, command, helpCtx, next);
}
inline TMenuItem* NewSubMenu(std::string_view name, uint16_t helpCtx, TMenu* subMenu, TMenuItem* next)
{
    return NewSubMenu(FromUtf8(name), helpCtx, subMenu, next);
}
// A separator line.
TMenuItem* NewLine(TMenuItem* next);
// A menu of items, its default entry the first.
TMenu* NewMenu(TMenuItem* items);
// Frees menu, its entries and, through sub-menu entries, every sub-menu.
void DisposeMenu(TMenu* menu);

TStatusItem* NewStatusKey(const std::u16string& text, uint16_t keyCode, uint16_t command,
                          TStatusItem* next);
// The same with a UTF-8 text.
inline TStatusItem* NewStatusKey(std::string_view text, uint16_t keyCode, uint16_t command, TStatusItem* next)
{
    return NewStatusKey(FromUtf8(text), keyCode, command, next);
}
TStatusDef* NewStatusDef(uint16_t min, uint16_t max, TStatusItem* items, TStatusDef* next);

// Free a list of status keys, and a list of definitions with their keys.
void DisposeStatusItems(TStatusItem* items);
void DisposeStatusDefs(TStatusDef* defs);

} // namespace korvane
