/*
 * Checks the functions that build and free menu trees and status-line definitions, without a view
 * or a screen. The builders take the next entry as their last argument, so a list grows from its
 * tail, and a menu builder that refuses an entry returns that tail and leaves the chain whole.
 * Whether an entry starts out disabled comes from the process-wide command set, so these tests
 * rely on its start-up state.
 */
#include "menus/menus.h"

#include <gtest/gtest.h>

#include <vector>

#include "drivers/commands.h"
#include "drivers/event.h"

using namespace korvane;

namespace {

std::vector<std::u16string> Names(const TMenuItem* item)
{
    std::vector<std::u16string> out;
    for (; item; item = item->Next)
        out.push_back(item->Name);
    return out;
}

TEST(MenuBuilders, NewItemDropsEntriesWithoutNameOrCommand)
{
    TMenuItem* tail = NewLine(nullptr);
    // Getting tail back means no entry was made, so the chain still holds just the line and one
    // DisposeMenu frees it all.
    EXPECT_EQ(NewItem(u"", u"F3", kbF3, cmOpen, 7, tail), tail);
    EXPECT_EQ(NewItem(u"~O~pen", u"F3", kbF3, 0, 7, tail), tail);
    TMenu* menu = NewMenu(tail);
    DisposeMenu(menu);
}

TEST(MenuBuilders, NewItemFillsEveryFieldAndTakesDisabledFromCommandSet)
{
    TMenuItem* tail = NewLine(nullptr);
    TMenuItem* item = NewItem(u"~O~pen", u"F3", kbF3, cmOpen, 0xFF02, tail);
    ASSERT_NE(item, tail);
    EXPECT_EQ(item->Next, tail);
    EXPECT_EQ(item->Name, u"~O~pen");
    EXPECT_EQ(item->Param, u"F3");
    EXPECT_EQ(item->KeyCode, kbF3);
    EXPECT_EQ(item->Command, cmOpen);
    EXPECT_EQ(item->HelpCtx, 0xFF02);
    EXPECT_FALSE(item->Disabled);
    EXPECT_EQ(item->SubMenu, nullptr);

    // The start-up command set has the window commands disabled; commands
    // above 255 are always enabled.
    struct Case { uint16_t command; bool disabled; };
    for (Case c : {Case{cmZoom, true}, Case{cmClose, true}, Case{cmQuit, false}, Case{300, false}}) {
        TMenuItem* e = NewItem(u"x", u"", 0, c.command, 0, nullptr);
        EXPECT_EQ(e->Disabled, c.disabled) << "command " << c.command;
        DisposeMenu(NewMenu(e));
    }
    DisposeMenu(NewMenu(item));
}

TEST(MenuBuilders, SubMenuWithoutMenuIsDroppedAndTheRestStaysLinked)
{
    TMenu* bar = NewMenu(
        NewSubMenu(u"~F~ile", 1, NewMenu(NewItem(u"~N~ew", u"", 0, cmNew, 0, nullptr)),
        NewSubMenu(u"~E~dit", 2, nullptr,
        NewSubMenu(u"~H~elp", 3, NewMenu(nullptr),
        nullptr))));
    // The null menu drops Edit. Help stays, because its menu exists even though it has no entries.
    EXPECT_EQ(Names(bar->Items), (std::vector<std::u16string>{u"~F~ile", u"~H~elp"}));
    EXPECT_EQ(bar->Default, bar->Items);
    const TMenuItem* help = bar->Items->Next;
    EXPECT_EQ(help->Command, 0);
    EXPECT_EQ(help->HelpCtx, 3);
    EXPECT_EQ(help->KeyCode, 0);
    EXPECT_FALSE(help->Disabled);
    EXPECT_TRUE(help->Param.empty());
    ASSERT_NE(help->SubMenu, nullptr);

    TMenu* unnamed = NewMenu(nullptr);
    // A refused entry leaves the menu with the caller, which must free it itself.
    EXPECT_EQ(NewSubMenu(u"", 0, unnamed, nullptr), nullptr);
    DisposeMenu(unnamed);
    DisposeMenu(bar);
}

TEST(MenuBuilders, NewLineIsAnEmptyEntry)
{
    TMenuItem* tail = NewItem(u"a", u"", 0, cmQuit, 0, nullptr);
    TMenuItem* line = NewLine(tail);
    EXPECT_EQ(line->Next, tail);
    EXPECT_TRUE(line->Name.empty());
    EXPECT_EQ(line->Command, 0);
    EXPECT_EQ(line->SubMenu, nullptr);
    EXPECT_EQ(line->KeyCode, 0);
    DisposeMenu(NewMenu(line));
}

// Run under the leak checker this also shows that all three levels go.
TEST(MenuBuilders, DisposeMenuFreesNestedSubMenusOnly)
{
    TMenu* foreign = NewMenu(NewItem(u"kept", u"", 0, cmQuit, 0, nullptr));
    TMenuItem* command = NewItem(u"cmd", u"", 0, cmNew, 0, nullptr);
    command->SubMenu = foreign; // not a sub-menu entry: must not be followed
    TMenuItem* line = NewLine(command);
    // A separator has Command 0 just as a sub-menu entry has; what sets it apart is its empty
    // name.
    line->SubMenu = foreign;

    TMenu* menu = NewMenu(
        NewSubMenu(u"one", 0, NewMenu(
            NewSubMenu(u"two", 0, NewMenu(
                NewItem(u"three", u"", 0, cmOpen, 0, nullptr)),
            nullptr)),
        line));
    DisposeMenu(menu);
    DisposeMenu(nullptr);
    // Had DisposeMenu followed either stray pointer, this would read freed memory.
    EXPECT_EQ(foreign->Items->Name, u"kept");
    DisposeMenu(foreign);
}

TEST(StatusBuilders, KeysAreAlwaysCreatedAndDefinitionsLinked)
{
    // Unlike NewItem, an empty text still yields an item, so a key can be bound with nothing to
    // show.
    TStatusItem* hidden = NewStatusKey(u"", kbF10, cmMenu, nullptr);
    ASSERT_NE(hidden, nullptr);
    EXPECT_TRUE(hidden->Text.empty());
    EXPECT_EQ(hidden->KeyCode, kbF10);
    EXPECT_EQ(hidden->Command, cmMenu);
    TStatusItem* shown = NewStatusKey(u"~Alt-X~ Exit", kbAltX, cmQuit, hidden);
    EXPECT_EQ(shown->Next, hidden);

    TStatusDef* second = NewStatusDef(0xF000, 0xFFFF, nullptr, nullptr);
    TStatusDef* first = NewStatusDef(0, 0xEFFF, shown, second);
    EXPECT_EQ(first->Min, 0);
    EXPECT_EQ(first->Max, 0xEFFF);
    EXPECT_EQ(first->Items, shown);
    EXPECT_EQ(first->Next, second);
    // The second definition and both keys hang off first, so this one call has to free them all.
    DisposeStatusDefs(first);
    DisposeStatusItems(NewStatusKey(u"x", 0, 0, NewStatusKey(u"y", 0, 0, nullptr)));
}

} // namespace
