/*
 * Checks the ready-made File, Edit and Window item lists and the status-line keys against tables
 * of expected entries. Each builder takes the list that is to follow its own items, so the tests
 * pass null, a single item or another builder's result and then walk the Next links. The menu
 * tests wrap the chain in a menu, whose disposal ends the test; the status keys are walked and
 * disposed as a bare list.
 */
#include "app/stdmenus.h"

#include <gtest/gtest.h>

#include <vector>

#include "drivers/commands.h"
#include "drivers/event.h"

using namespace korvane;

namespace {

struct Entry {
    std::u16string name; // empty: a separator line
    std::u16string param;
    uint16_t keyCode;
    uint16_t command;
    uint16_t helpCtx;
};

// The tables copy this entry during static initialization, which runs in order of definition, so
// it has to stay above them.
const Entry line{u"", u"", 0, 0, 0};

const std::vector<Entry> fileItems = {
    {u"~N~ew", u"", 0, cmNew, 0xFF01},
    {u"~O~pen...", u"F3", kbF3, cmOpen, 0xFF02},
    {u"~S~ave", u"F2", kbF2, cmSave, 0xFF03},
    {u"S~a~ve as...", u"", 0, cmSaveAs, 0xFF04},
    {u"Save a~l~l", u"", 0, cmSaveAll, 0xFF05},
    line,
    {u"~C~hange dir...", u"", 0, cmChangeDir, 0xFF06},
    {u"OS shell", u"", 0, cmDosShell, 0xFF07},
    {u"E~x~it", u"Alt+X", kbAltX, cmQuit, 0xFF08},
};

// The shortcut text and the key code are compared separately: Undo reacts to a key but shows no
// text for it.
const std::vector<Entry> editItems = {
    {u"~U~ndo", u"", kbAltBack, cmUndo, 0xFF10},
    line,
    {u"Cu~t~", u"Shift+Del", kbShiftDel, cmCut, 0xFF11},
    {u"~C~opy", u"Ctrl+Ins", kbCtrlIns, cmCopy, 0xFF12},
    {u"~P~aste", u"Shift+Ins", kbShiftIns, cmPaste, 0xFF13},
    {u"C~l~ear", u"Ctrl+Del", kbCtrlDel, cmClear, 0xFF14},
};

const std::vector<Entry> windowItems = {
    {u"~T~ile", u"", 0, cmTile, 0xFF20},
    {u"C~a~scade", u"", 0, cmCascade, 0xFF21},
    {u"Cl~o~se all", u"", 0, cmCloseAll, 0xFF22},
    line,
    {u"~S~ize/Move", u"Ctrl+F5", kbCtrlF5, cmResize, 0xFF23},
    {u"~Z~oom", u"F5", kbF5, cmZoom, 0xFF24},
    {u"~N~ext", u"F6", kbF6, cmNext, 0xFF25},
    {u"~P~revious", u"Shift+F6", kbShiftF6, cmPrev, 0xFF26},
    {u"~C~lose", u"Alt+F3", kbAltF3, cmClose, 0xFF27},
};

// The loop stops at the shorter of the two lists, and the two checks after it tell which one ran
// out. Against nine expected entries, a list of eight ends with i at 8 and fails the first; a list
// of ten leaves item on the tenth and fails the second.
void ExpectItems(const TMenuItem* item, const std::vector<Entry>& expected)
{
    size_t i = 0;
    for (; item && i < expected.size(); item = item->Next, ++i) {
        const Entry& e = expected[i];
        SCOPED_TRACE(testing::Message() << "entry " << i);
        EXPECT_EQ(item->Name, e.name);
        EXPECT_EQ(item->Param, e.param);
        EXPECT_EQ(item->KeyCode, e.keyCode);
        EXPECT_EQ(item->Command, e.command);
        EXPECT_EQ(item->HelpCtx, e.helpCtx);
        EXPECT_EQ(item->SubMenu, nullptr);
    }
    EXPECT_EQ(i, expected.size());
    EXPECT_EQ(item, nullptr) << "more entries than expected";
}

TEST(StdMenuItems, FileMenuHasNineEntriesTheSixthALine)
{
    TMenu* menu = NewMenu(StdFileMenuItems(nullptr));
    ExpectItems(menu->Items, fileItems);
    DisposeMenu(menu);
}

TEST(StdMenuItems, EditAndWindowChainIntoOneList)
{
    TMenu* menu = NewMenu(StdEditMenuItems(StdWindowMenuItems(nullptr)));
    std::vector<Entry> both = editItems;
    both.insert(both.end(), windowItems.begin(), windowItems.end());
    // Six Edit entries and nine Window entries, separators included.
    ASSERT_EQ(both.size(), 15u);
    ExpectItems(menu->Items, both);
    DisposeMenu(menu);
}

TEST(StdMenuItems, ItemsAreFollowedByTheGivenList)
{
    TMenuItem* tail = NewItem(u"~M~ine", u"", 0, 300, 0, nullptr);
    TMenu* menu = NewMenu(StdFileMenuItems(tail));
    const TMenuItem* last = menu->Items;
    // Nine steps from the first entry lead past the standard ones to the tenth.
    for (int i = 0; i < 9; ++i)
        last = last->Next;
    EXPECT_EQ(last, tail);
    DisposeMenu(menu);
}

TEST(StdMenuItems, WindowCommandsStartDisabled)
{
    // The start-up command set disables Close, Zoom, Resize, Next and Prev.
    TMenu* menu = NewMenu(StdWindowMenuItems(nullptr));
    for (const TMenuItem* item = menu->Items; item; item = item->Next) {
        if (item->Name.empty())
            continue;
        // Relies on the numeric order of the command constants: those from cmClose through cmPrev
        // must start disabled, and the rest, such as cmTile, enabled.
        const bool windowCommand = item->Command >= cmClose && item->Command <= cmPrev;
        EXPECT_EQ(item->Disabled, windowCommand) << "command " << item->Command;
    }
    DisposeMenu(menu);
}

TEST(StdStatusKeys, SevenHiddenKeysThenTheGivenOnes)
{
    struct Key { uint16_t keyCode, command; };
    const Key expected[] = {
        {kbAltX, cmQuit}, {kbF10, cmMenu}, {kbAltF3, cmClose}, {kbF5, cmZoom},
        {kbCtrlF5, cmResize}, {kbF6, cmNext}, {kbShiftF6, cmPrev},
    };
    TStatusItem* tail = NewStatusKey(u"~F1~ Help", kbF1, cmHelp, nullptr);
    TStatusItem* keys = StdStatusKeys(tail);
    const TStatusItem* k = keys;
    for (const Key& e : expected) {
        // Ends the test on a list that is too short, before k is dereferenced.
        ASSERT_NE(k, nullptr);
        EXPECT_TRUE(k->Text.empty());
        EXPECT_EQ(k->KeyCode, e.keyCode);
        EXPECT_EQ(k->Command, e.command);
        k = k->Next;
    }
    // Compares pointers, so the given item itself must be linked in, directly after the seventh
    // key.
    EXPECT_EQ(k, tail);
    DisposeStatusItems(keys);
}

} // namespace
