/*
 * Drives menu bars, drop-down boxes and pop-ups with scripted input and checks what is drawn,
 * which boxes are open and which command comes out. An open menu polls for its own events until it
 * closes, so a test first queues keys, mouse events and checks on the root, in the order the menu
 * will take them, and routes the opening event last. Route returns once the menu has closed, and
 * the chosen command is then found as a pending event. The command set is process-wide, so the
 * fixture saves it and puts it back around each test.
 */
#include "menus/menuview.h"

#include <gtest/gtest.h>

#include "drivers/commands.h"
#include "drivers/event.h"
#include "script_root.h"
#include "support/screen_fixture.h"
#include "views/commandset.h"
#include "views/group.h"

using namespace korvane;
using namespace korvane::test;

namespace {

// Attributes through the menu palette {2, 3, 4, 5, 6, 7} with a root that
// passes indices unchanged: plain and "~" colour of each pair.
constexpr uint8_t aNormal = 0x02, aNormalHot = 0x04;
constexpr uint8_t aSelected = 0x05, aSelectedHot = 0x07;
// A disabled entry has no hot colour of its own, so one value per state covers its letter and its
// text.
constexpr uint8_t aDisabled = 0x03, aSelectedDisabled = 0x06;

const uint16_t kbAltF = 0x2100, kbAltW = 0x1100;

// Puts a bar with three drop-downs on a root of 40 by 12. The item pointers point into the bar's
// menu tree and are not freed here; a test that replaces the bar must not use them afterwards.
class MenuViews : public ::testing::Test {
protected:
    MemoryScreen screen{40, 12}; // screen updates go nowhere
    TCommandSet saved;
    TScriptRoot* root = nullptr;
    TMenuBar* bar = nullptr;
    TMenuItem *file = nullptr, *edit = nullptr, *window = nullptr;
    TMenuItem *fNew = nullptr, *fOpen = nullptr, *fRecent = nullptr, *fExit = nullptr;
    TMenuItem *eCut = nullptr, *eZoom = nullptr;

    void SetUp() override
    {
        // Saved before a test can enable or disable anything; TearDown restores from it.
        GetCommands(saved);
        root = new TScriptRoot(40, 12);
        // Bar: " File " 0..6, " Edit " 6..12, " Window " 12..20.
        // File box at (0,1)-(19,8); Recent box at (2,6)-(14,10).
        TMenu* menu = NewMenu(
            NewSubMenu(u"~F~ile", 0x10, NewMenu(
                NewItem(u"~N~ew", u"F2", kbF2, cmNew, 0xFF01,
                NewItem(u"~O~pen...", u"F3", kbF3, cmOpen, 0,
                NewLine(
                NewSubMenu(u"~R~ecent", 0x30, NewMenu(
                    NewItem(u"~A~lpha", u"", 0, cmSave, 0,
                    NewItem(u"~B~eta", u"", 0, cmSaveAs, 0, nullptr))),
                NewItem(u"E~x~it", u"Alt+X", kbAltX, cmQuit, 0, nullptr)))))),
            NewSubMenu(u"~E~dit", 0, NewMenu(
                NewItem(u"~C~ut", u"Shift+Del", kbShiftDel, cmCut, 0,
                NewItem(u"~Z~oom", u"F5", kbF5, cmZoom, 0, nullptr))),
            NewSubMenu(u"~W~indow", 0, NewMenu(
                NewItem(u"~T~ile", u"", 0, cmTile, 0, nullptr)),
            nullptr))));
        bar = new TMenuBar(TRect(0, 0, 40, 1), menu);
        root->Insert(bar);
        file = menu->Items;
        edit = file->Next;
        window = edit->Next;
        fNew = file->SubMenu->Items;
        fOpen = fNew->Next;
        // Two steps on from Open, because the separator is an entry of its own.
        fRecent = fOpen->Next->Next;
        fExit = fRecent->Next;
        eCut = edit->SubMenu->Items;
        eZoom = eCut->Next;
    }

    void TearDown() override
    {
        Destroy(root);
        SetCommands(saved);
        // Cleared after SetCommands, so no pending change notice is carried into the next test.
        CommandSetChanged = false;
    }

    // The open boxes, front-most first.
    int OpenBoxes()
    {
        // Open boxes lie in front of the bar, so the walk from the front-most view stops there.
        // This relies on the bar member naming the bar that is in the root.
        int n = 0;
        for (TView* p = root->First(); p && p != bar; p = p->Next)
            if (dynamic_cast<TMenuBox*>(p))
                ++n;
        return n;
    }
    // Null when no box is in front of the bar, which is why the checks assert OpenBoxes before
    // they follow this pointer.
    TMenuView* FrontBox()
    {
        TView* p = root->First();
        return p == bar ? nullptr : dynamic_cast<TMenuView*>(p);
    }

    // Works on a copy and returns it: What is evNothing when a view took the event, and unchanged
    // when none did.
    TEvent Route(TEvent e) { return root->Route(e); }
    void ExpectCommand(uint16_t command) { root->ExpectCommand(command); }
    void ExpectNothingPending() { root->ExpectNothingPending(); }
};

TEST_F(MenuViews, BarLayoutAndDrawing)
{
    TRect r;
    // An entry is as wide as its name without the "~" marks plus a blank on each side: " File "
    // takes 6 columns, " Window " takes 8 and so ends at 20.
    const struct { TMenuItem* item; int a, b; } cases[] = {{file, 0, 6}, {edit, 6, 12}, {window, 12, 20}};
    for (auto& c : cases) {
        bar->GetItemRect(c.item, r);
        EXPECT_EQ(r, TRect(c.a, 0, c.b, 1));
    }
    root->Redraw();
    EXPECT_EQ(root->Text(0, 0, 21), u" File  Edit  Window  ");
    EXPECT_EQ(root->Attr(0, 0), aNormal);
    EXPECT_EQ(root->Attr(1, 0), aNormalHot);
    EXPECT_EQ(root->Attr(2, 0), aNormal);
    EXPECT_EQ(root->Attr(39, 0), aNormal);
    EXPECT_EQ(bar->GrowMode, gfGrowHiX);
    EXPECT_TRUE(bar->Options & ofPreProcess);
    EXPECT_TRUE(bar->EventMask & evBroadcast);
}

TEST_F(MenuViews, SeparatorTakesNoRoomOnTheBar)
{
    TMenuBar* b = new TMenuBar(TRect(0, 0, 30, 1),
        NewMenu(NewItem(u"~A~", u"", 0, cmNew, 0, NewLine(NewItem(u"~B~", u"", 0, cmOpen, 0, nullptr)))));
    TRect r;
    b->GetItemRect(b->Menu->Items->Next, r);
    EXPECT_EQ(r.A.X, r.B.X);
    // "A" with its blanks takes columns 0 to 2, the separator is an empty rectangle at 3, and "B"
    // starts at that same column.
    EXPECT_EQ(r.A.X, 3);
    b->GetItemRect(b->Menu->Items->Next->Next, r);
    EXPECT_EQ(r, TRect(3, 0, 6, 1));
    Destroy(b);
}

TEST_F(MenuViews, BoxSizesItselfAndIsPushedIntoTheGivenArea)
{
    // The File box needs 19 columns and 7 rows, five entries and two frame rows. Where the area is
    // too small the far edge stays put: 40 - 19 gives the left edge 21, and 12 - 7 gives the top
    // 5.
    const struct { TRect given, expected; } cases[] = {
        {TRect(0, 1, 40, 12), TRect(0, 1, 19, 8)},  // fits
        {TRect(30, 1, 40, 12), TRect(21, 1, 40, 8)}, // too wide: ends at the right edge
        {TRect(0, 8, 40, 12), TRect(0, 5, 19, 12)},  // too tall: shifted up
    };
    for (auto& c : cases) {
        TMenuBox box(c.given, file->SubMenu, bar);
        EXPECT_EQ(box.GetBounds(), c.expected);
        EXPECT_TRUE(box.State & sfShadow);
        EXPECT_TRUE(box.Options & ofFramed);
        EXPECT_TRUE(box.Options & ofPreProcess);
        EXPECT_EQ(box.ParentMenu, bar);
        box.Done();
    }
}

TEST_F(MenuViews, BoxDrawsFrameEntriesKeyNamesAndMarker)
{
    TMenuBox* box = new TMenuBox(TRect(0, 1, 40, 12), file->SubMenu, bar);
    // Set before the insertion, so the first drawing already shows the highlight.
    box->Current = fOpen;
    root->Insert(box);
    // The box is 19 columns wide; a blank and a frame character on each side leave 15.
    const std::u16string line(15, u'─');
    EXPECT_EQ(root->Text(1, 0, 19), u" ┌" + line + u"┐ ");
    EXPECT_EQ(root->Text(2, 0, 19), u" │ New        F2 │ ");
    EXPECT_EQ(root->Text(3, 0, 19), u" │ Open...    F3 │ ");
    EXPECT_EQ(root->Text(4, 0, 19), u" ├" + line + u"┤ ");
    EXPECT_EQ(root->Text(5, 0, 19), u" │ Recent      ► │ ");
    EXPECT_EQ(root->Text(6, 0, 19), u" │ Exit    Alt+X │ ");
    EXPECT_EQ(root->Text(7, 0, 19), u" └" + line + u"┘ ");
    TRect r;
    box->GetItemRect(fRecent, r);
    // Coordinates of the box, not of the screen: row 0 is the frame, so the fourth entry is in row
    // 4. The columns 2 to 16 are those the highlight covers.
    EXPECT_EQ(r, TRect(2, 4, 17, 5));
    // Frame and outer blanks in the normal colour; the highlight covers the
    // inside of the row, blanks included.
    EXPECT_EQ(root->Attr(1, 3), aNormal);
    EXPECT_EQ(root->Attr(2, 3), aSelected);
    EXPECT_EQ(root->Attr(3, 3), aSelectedHot);
    EXPECT_EQ(root->Attr(4, 3), aSelected);
    EXPECT_EQ(root->Attr(16, 3), aSelected);
    EXPECT_EQ(root->Attr(17, 3), aNormal);
    EXPECT_EQ(root->Attr(3, 2), aNormalHot);
    EXPECT_EQ(root->Attr(10, 2), aNormal);
    // The box goes but its menu must stay, since that is still part of the bar's tree.
    root->Delete(box);
    Destroy(box);
}

TEST_F(MenuViews, DisabledEntriesUseTheDisabledColours)
{
    TMenuBox* box = new TMenuBox(TRect(6, 1, 40, 12), edit->SubMenu, bar);
    root->Insert(box);
    ASSERT_TRUE(eZoom->Disabled); // cmZoom is off at start-up
    // The box starts at column 6, followed by a frame and a blank, so the Z is at 9 and the first
    // "o" at 10. Zoom is the second entry, below the frame row at 1 and Cut at 2.
    EXPECT_EQ(root->Attr(9, 3), aDisabled);
    EXPECT_EQ(root->Attr(10, 3), aDisabled); // no hot colour either
    box->Current = eZoom;
    box->DrawView();
    EXPECT_EQ(root->Attr(10, 3), aSelectedDisabled);
    root->Delete(box);
    Destroy(box);
}

TEST_F(MenuViews, MovingTheHighlightRewritesOnlyTheTwoEntryRows)
{
    TMenu* menu = NewMenu(
        NewItem(u"one", u"", 0, cmNew, 0, NewItem(u"two", u"", 0, cmOpen, 0,
        NewItem(u"three", u"", 0, cmSave, 0, NewItem(u"four", u"", 0, cmSaveAs, 0,
        NewItem(u"five", u"", 0, cmSaveAll, 0, nullptr))))));
    // The default entry is the one highlighted when the pop-up starts.
    menu->Default = menu->Items->Next; // "two"
    TMenuPopup* popup = new TMenuPopup(TRect(0, 2, 40, 12), menu);
    root->Push(TEvent()); // a pass without input draws "two" highlighted
    // Overwrites the screen with "#", so a row that still shows it later was not redrawn by the
    // key in between.
    root->Do([&] { root->Scribble(0, 12); });
    root->Push(Key(kbEnd)); // "two" (row 2) -> "five" (row 5)
    root->Do([&] {
        EXPECT_EQ(root->Text(2 + 2, 0, 1), u" ");  // row 2 of the box rewritten
        EXPECT_EQ(root->Text(2 + 5, 0, 1), u" ");  // row 5 rewritten
        for (int row : {1, 3, 4})
            EXPECT_EQ(root->Text(2 + row, 0, 1), u"#") << "row " << row;
        EXPECT_EQ(root->Text(2 + 0, 0, 1), u" ");  // frame rows always
        EXPECT_EQ(root->Text(2 + 6, 0, 1), u" ");
        EXPECT_EQ(root->Attr(3, 2 + 5), aSelected);
        EXPECT_EQ(root->Attr(3, 2 + 2), aNormal);
    });
    root->Push(Key(kbEsc));
    EXPECT_EQ(root->ExecView(popup), 0);
    // The last highlighted entry becomes the default even though Esc ended the pop-up with 0.
    EXPECT_EQ(menu->Default, menu->Items->Next->Next->Next->Next);
    Destroy(popup);
}

TEST_F(MenuViews, FindItemMatchesHotLettersCaseInsensitively)
{
    TMenu* menu = NewMenu(
        NewItem(u"~Н~ов", u"", 0, cmNew, 0,
        NewItem(u"plain", u"", 0, cmOpen, 0,
        NewItem(u"~Z~oom", u"", 0, cmZoom, 0,   // disabled
        NewItem(u"o~p~en", u"", 0, cmSave, 0, nullptr)))));
    TMenuPopup* popup = new TMenuPopup(TRect(0, 0, 40, 12), menu);
    // The letter between the "~" marks counts, not the first one: "plain" has none, so "p" passes
    // it by and finds "o~p~en". Case folding has to cover Cyrillic too. Zoom is passed over as
    // disabled, and 0, a key without a character, must match nothing.
    EXPECT_EQ(popup->FindItem(u'н'), menu->Items);
    EXPECT_EQ(popup->FindItem(u'P'), menu->Items->Next->Next->Next);
    EXPECT_EQ(popup->FindItem(u'p'), menu->Items->Next->Next->Next);
    EXPECT_EQ(popup->FindItem(u'z'), nullptr);
    EXPECT_EQ(popup->FindItem(0), nullptr);
    Destroy(popup);
}

TEST_F(MenuViews, HotKeySearchesTheWholeTreeAndSkipsDisabledEntries)
{
    EXPECT_EQ(bar->HotKey(kbAltX), fExit);
    EXPECT_EQ(bar->HotKey(kbShiftDel), eCut);
    EXPECT_EQ(bar->HotKey(kbF5), nullptr); // Zoom is disabled
    // Entries without a shortcut hold key code 0, so a search for 0 would otherwise stop at the
    // first of them.
    EXPECT_EQ(bar->HotKey(0), nullptr);
    EXPECT_EQ(bar->FindItem(u'e'), edit);
    // "x" is the hot letter of Exit, inside File; only HotKey looks that deep.
    EXPECT_EQ(bar->FindItem(u'x'), nullptr); // no descent into sub-menus
}

TEST_F(MenuViews, CommandSetChangeUpdatesEntriesAndRedrawsTheBar)
{
    // UpdateMenu tells whether an entry's disabled state changed. False here means the tree agrees
    // with the command set; false again after the broadcast means the bar has already brought it
    // up to date.
    EXPECT_FALSE(UpdateMenu(bar->Menu));
    EnableCommands(TCommandSet{cmZoom});
    DisableCommands(TCommandSet{cmCut});
    Route(Command(cmCommandSetChanged, evBroadcast));
    EXPECT_FALSE(eZoom->Disabled);
    EXPECT_TRUE(eCut->Disabled);
    EXPECT_FALSE(UpdateMenu(bar->Menu));

    // The enabled shortcut now works, the disabled one does nothing.
    TEvent e = Route(Key(kbF5));
    EXPECT_EQ(e.What, evNothing);
    ExpectCommand(cmZoom);
    e = Route(Key(kbShiftDel));
    // A disabled entry's shortcut is not consumed, so the key goes on to whoever else may want it.
    EXPECT_EQ(e.What, evKeyDown);
    ExpectNothingPending();

    // Its hot letter is skipped and it is drawn disabled in the box.
    root->Push(Key(u'c', u'c'));
    root->Do([&] {
        ASSERT_EQ(OpenBoxes(), 1);
        EXPECT_EQ(root->Attr(9, 2), aSelectedDisabled); // Cut, the default entry
        EXPECT_EQ(root->Attr(9, 3), aNormalHot);        // Zoom, enabled now
    });
    root->Push(Key(kbEsc));
    // Opens Edit, whose box then takes the queued "c", the checks and Esc.
    Route(Key(GetAltCode(u'E')));
    ExpectNothingPending();
    EXPECT_EQ(OpenBoxes(), 0);
}

TEST_F(MenuViews, ShortcutWhileIdleBecomesACommand)
{
    TEvent e = Route(Key(kbF3));
    // The key itself is consumed, and the command follows as an event of its own, without a box
    // being opened.
    EXPECT_EQ(e.What, evNothing);
    ExpectCommand(cmOpen);
}

// While the bar is idle, pasted text neither opens a drop-down nor issues a
// shortcut: the letters of its entries go on unhandled.
TEST_F(MenuViews, PastedLettersAreLeftAloneWhileIdle)
{
    // "f" and "w" are hot letters on the bar, "x" is one inside File, and "ф" belongs to no entry.
    for (char16_t ch : {u'f', u'F', u'w', u'x', u'ф'}) {
        const TEvent e = Route(PastedKey(ch));
        EXPECT_EQ(e.What, evKeyDown) << char(ch);
        ExpectNothingPending();
        EXPECT_EQ(OpenBoxes(), 0);
    }
}

// A paste while a menu is open chooses nothing: neither its letters nor the
// Enter after it, which typed would choose the highlighted entry.
TEST_F(MenuViews, PastedKeysChooseNothingInAnOpenMenu)
{
    // Differs from a typed Enter in the flag alone, so the cases below show that the flag decides.
    TEvent pastedEnter = Key(kbEnter);
    pastedEnter.KeyFlags = kfPasted;
    const struct {
        std::vector<TEvent> keys;
        uint16_t command;
    } cases[] = {
        {{pastedEnter}, 0},
        {{PastedKey(u'o'), PastedKey(u'x'), pastedEnter}, 0},
        {{PastedKey(u'r'), PastedKey(u'b'), pastedEnter}, 0},
        {{Key(kbEnter)}, cmNew},
        {{Key(u'x', u'x')}, cmQuit},
    };
    for (const auto& c : cases) {
        for (const TEvent& k : c.keys)
            root->Push(k);
        // A command of 0 marks a case that must choose nothing, and then the File box is still
        // open. The typed keys choose and close it.
        root->Do([&] { EXPECT_EQ(OpenBoxes(), c.command ? 0 : 1); });
        root->Push(Key(kbEsc));
        Route(Key(kbAltF));
        if (c.command)
            ExpectCommand(c.command);
        else
            ExpectNothingPending();
        EXPECT_EQ(OpenBoxes(), 0);
        // A case that chooses a command can end the menu before the queued check and Esc are
        // taken. Left in the script, they would run in the next case.
        root->script.clear();
    }
}

TEST_F(MenuViews, AltLetterOpensTheDropDownAndEscClosesEverything)
{
    root->Push(TEvent()); // the box draws its highlight after its first poll
    root->Do([&] {
        ASSERT_EQ(OpenBoxes(), 1);
        EXPECT_EQ(FrontBox()->GetBounds(), TRect(0, 1, 19, 8));
        EXPECT_EQ(root->Attr(1, 0), aSelectedHot); // bar highlight on File
        EXPECT_EQ(root->Attr(4, 2), aSelected);    // the default entry
        EXPECT_EQ(TheTopView, FrontBox());
        // The top view reports the help context of the highlighted entry, here that of New.
        EXPECT_EQ(TheTopView->GetHelpCtx(), 0xFF01);
    });
    root->Push(Key(kbEsc));
    TEvent e = Route(Key(kbAltF));
    EXPECT_EQ(e.What, evNothing);
    ExpectNothingPending();
    EXPECT_EQ(OpenBoxes(), 0);
    // Closing clears the highlight, but the default still names File, so the bar can start there
    // next time. The single Esc ended the box and the bar together.
    EXPECT_EQ(bar->Current, nullptr);
    EXPECT_EQ(bar->Menu->Default, file);
    EXPECT_EQ(root->Attr(1, 0), aNormalHot); // highlight gone
}

TEST_F(MenuViews, EnterChoosesTheHighlightedCommand)
{
    root->Push(Key(kbDown));
    root->Push(Key(kbEnter));
    Route(Key(kbAltF));
    ExpectCommand(cmOpen);
    EXPECT_EQ(OpenBoxes(), 0);
    EXPECT_EQ(file->SubMenu->Default, fOpen); // remembered for next time
}

TEST_F(MenuViews, ChoosingADisabledEntryLeavesTheMenuOpen)
{
    // The highlight does stop on a disabled entry; it is Enter that has no effect there.
    root->Push(Key(kbDown)); // Zoom, disabled
    root->Push(Key(kbEnter));
    root->Do([&] { EXPECT_EQ(OpenBoxes(), 1); });
    root->Push(Key(kbEsc));
    Route(Key(GetAltCode(u'E')));
    ExpectNothingPending();
}

TEST_F(MenuViews, NestedBoxEscClosesOnlyThatBox)
{
    root->Push(Key(u'r', u'r'));
    root->Do([&] {
        ASSERT_EQ(OpenBoxes(), 2);
        // The nested box opens just below its entry: Recent is at (2,4) in a box whose top row is
        // 1, so at row 5 of the screen, and its own box starts at (2,6).
        EXPECT_EQ(FrontBox()->GetBounds(), TRect(2, 6, 14, 10));
        EXPECT_EQ(TheTopView->GetHelpCtx(), 0x30); // Alpha has none: Recent's
    });
    root->Push(Key(kbEsc));
    root->Do([&] { EXPECT_EQ(OpenBoxes(), 1); });
    root->Push(Key(kbDown)); // the File box still runs
    root->Push(Key(kbEnter));
    Route(Key(kbAltF));
    // One Down from Recent reaches Exit, so the outer box kept its highlight while the nested one
    // was open.
    ExpectCommand(cmQuit);
    EXPECT_EQ(OpenBoxes(), 0);
}

TEST_F(MenuViews, ChoosingInANestedBoxReturnsThroughAllLevels)
{
    root->Push(Key(u'r', u'r'));
    root->Push(Key(u'b', u'b'));
    Route(Key(kbAltF));
    // The choice ends the Recent box, the File box and the bar in turn, and comes out as one
    // command.
    ExpectCommand(cmSaveAs);
    EXPECT_EQ(OpenBoxes(), 0);
}

TEST_F(MenuViews, MenuCommandActivatesTheBarAndArrowsWalkAlongIt)
{
    // The cmMenu command highlights the default entry without opening its box, unlike Alt with a
    // letter.
    root->Do([&] {
        EXPECT_EQ(OpenBoxes(), 0);
        EXPECT_EQ(root->Attr(1, 0), aSelectedHot);
    });
    root->Push(Key(kbHome)); // nothing in a bar
    root->Push(Key(kbUp));   // nothing in a bar
    root->Push(Key(kbRight));
    root->Do([&] {
        // No box was open before the move, so none opens after it.
        EXPECT_EQ(OpenBoxes(), 0);
        EXPECT_EQ(bar->Current, edit);
    });
    root->Push(Key(kbLeft));
    // The first Left goes from Edit back to File, the second from File round to Window.
    root->Push(Key(kbLeft)); // wraps to the last entry
    root->Do([&] { EXPECT_EQ(bar->Current, window); });
    root->Push(Key(kbDown)); // opens Window
    root->Do([&] {
        ASSERT_EQ(OpenBoxes(), 1);
        EXPECT_EQ(FrontBox()->Menu, window->SubMenu);
    });
    // Once a box has been opened, a move along the bar opens the neighbour's box too. From Window,
    // Right wraps round to File.
    root->Push(Key(kbRight)); // closes it, moves to File and opens it at once
    root->Do([&] {
        ASSERT_EQ(OpenBoxes(), 1);
        EXPECT_EQ(bar->Current, file);
        EXPECT_EQ(FrontBox()->Menu, file->SubMenu);
    });
    root->Push(Key(kbLeft));
    root->Do([&] {
        ASSERT_EQ(OpenBoxes(), 1);
        EXPECT_EQ(FrontBox()->Menu, window->SubMenu);
    });
    root->Push(Key(kbEsc));
    TEvent e = Route(Command(cmMenu));
    EXPECT_EQ(e.What, evNothing);
    ExpectNothingPending();
    EXPECT_EQ(OpenBoxes(), 0);
    EXPECT_EQ(bar->Menu->Default, window);
}

TEST_F(MenuViews, HomeAndEndInABox)
{
    root->Push(Key(kbEnd));
    root->Do([&] { EXPECT_EQ(FrontBox()->Current, fExit); });
    root->Push(Key(kbHome));
    root->Do([&] { EXPECT_EQ(FrontBox()->Current, fNew); });
    root->Push(Key(kbUp)); // wraps, skipping nothing
    root->Do([&] { EXPECT_EQ(FrontBox()->Current, fExit); });
    // From Exit the first Up reaches Recent, and the second skips the separator and lands on Open.
    root->Push(Key(kbUp));
    root->Push(Key(kbUp)); // over the separator
    root->Do([&] { EXPECT_EQ(FrontBox()->Current, fOpen); });
    root->Push(Key(kbEsc));
    Route(Key(kbAltF));
}

TEST_F(MenuViews, AltLettersWhileABoxIsOpen)
{
    root->Push(Key(kbAltF)); // the entry whose box is open: nothing
    root->Do([&] {
        ASSERT_EQ(OpenBoxes(), 1);
        EXPECT_EQ(FrontBox()->Menu, file->SubMenu);
    });
    root->Push(Key(kbAltW)); // another bar entry: its box opens
    root->Do([&] {
        ASSERT_EQ(OpenBoxes(), 1);
        EXPECT_EQ(FrontBox()->Menu, window->SubMenu);
    });
    // Exit is in File, yet its shortcut works while the Window box is open.
    root->Push(Key(kbAltX)); // a shortcut anywhere in the tree
    Route(Key(kbAltF));
    ExpectCommand(cmQuit);
    EXPECT_EQ(OpenBoxes(), 0);
}

TEST_F(MenuViews, OtherCommandsCloseTheMenuAndArePassedOn)
{
    // No entry has cmHelp, so the menu closes and hands the command on instead of swallowing it.
    root->Push(Command(cmHelp));
    Route(Key(kbAltF));
    EXPECT_EQ(OpenBoxes(), 0);
    ExpectCommand(cmHelp);
}

TEST_F(MenuViews, PressOnBarEntryThenReleaseKeepsTheDropDownOpen)
{
    // The press that opens Edit is routed last, so this release is the first event the open menu
    // gets. It is on the same entry as the press and must not close the box.
    root->Push(Mouse(evMouseUp, 8, 0, 0));
    root->Do([&] {
        ASSERT_EQ(OpenBoxes(), 1);
        EXPECT_EQ(FrontBox()->Menu, edit->SubMenu);
        EXPECT_EQ(FrontBox()->Current, eCut);
    });
    // A click on "Cut" chooses it.
    root->Push(Mouse(evMouseDown, 9, 2));
    // The Edit box has its frame in row 1, which puts Cut in row 2.
    root->Push(Mouse(evMouseUp, 9, 2, 0));
    Route(Mouse(evMouseDown, 8, 0));
    ExpectCommand(cmCut);
    EXPECT_EQ(OpenBoxes(), 0);
}

TEST_F(MenuViews, DraggingOntoAnEntryAndReleasingChoosesIt)
{
    // The button stays down from the press on File: first over the box's frame, then onto Open in
    // row 3. The release there chooses, without a second click.
    root->Push(Mouse(evMouseMove, 2, 1));
    root->Push(Mouse(evMouseMove, 3, 3)); // "Open..."
    root->Do([&] { EXPECT_EQ(FrontBox()->Current, fOpen); });
    root->Push(Mouse(evMouseUp, 3, 3, 0));
    Route(Mouse(evMouseDown, 2, 0));
    ExpectCommand(cmOpen);
}

TEST_F(MenuViews, DraggingAlongTheBarSwitchesDropDowns)
{
    // Window covers columns 12 to 19 of the bar, and Tile is in row 2 of its box.
    root->Push(Mouse(evMouseMove, 14, 0)); // onto "Window"
    root->Do([&] {
        ASSERT_EQ(OpenBoxes(), 1);
        EXPECT_EQ(FrontBox()->Menu, window->SubMenu);
    });
    root->Push(Mouse(evMouseMove, 14, 2)); // "Tile"
    root->Push(Mouse(evMouseUp, 14, 2, 0));
    Route(Mouse(evMouseDown, 2, 0));
    ExpectCommand(cmTile);
}

TEST_F(MenuViews, ClickOutsideClosesEveryMenuAndIsConsumed)
{
    root->Push(Key(u'r', u'r'));
    // (30,10) lies outside the bar and both boxes; one press there has to close the nested box as
    // well as the outer one.
    root->Push(Mouse(evMouseDown, 30, 10));
    TEvent e = Route(Key(kbAltF));
    EXPECT_EQ(e.What, evNothing);
    EXPECT_EQ(OpenBoxes(), 0);
    ExpectNothingPending();
    // Both queued events were taken by the menu, so the press outside was not left for a view
    // behind it.
    EXPECT_TRUE(root->script.empty());
}

// Wheel steps are scrolls: over the bar, over an open box's entries or
// outside it they open, choose and close nothing.
TEST_F(MenuViews, WheelStepsAreNoClicks)
{
    const struct { int x, y; } idlePlaces[] = {{2, 0}, {8, 0}, {30, 0}};
    for (auto p : idlePlaces) {
        for (uint8_t wheel : {mbScrollWheelUp, mbScrollWheelDown}) {
            for (uint32_t what : {evMouseDown, evMouseUp}) {
                TEvent e = Route(Wheel(what, p.x, p.y, wheel));
                // With no menu open the bar leaves a wheel step as it came, for other views to
                // use.
                EXPECT_EQ(e.What, what) << p.x;
                ExpectNothingPending();
                EXPECT_EQ(OpenBoxes(), 0);
            }
        }
    }

    // The File box is open with "New" highlighted.
    const struct { int x, y; } openPlaces[] = {{3, 3}, {3, 6}, {8, 0}, {30, 10}};
    // The places are the row of Open, the row of Exit, Edit on the bar and a spot outside. A click
    // there would choose, switch to another box or close the menu, so a changed highlight or box
    // would show up below.
    for (auto p : openPlaces) {
        root->Push(Wheel(evMouseDown, p.x, p.y, mbScrollWheelDown));
        root->Push(Wheel(evMouseUp, p.x, p.y, mbScrollWheelDown));
    }
    root->Do([&] {
        ASSERT_EQ(OpenBoxes(), 1);
        EXPECT_EQ(FrontBox()->Menu, file->SubMenu);
        EXPECT_EQ(FrontBox()->Current, fNew);
    });
    root->Push(Key(kbEsc));
    Route(Key(kbAltF));
    ExpectNothingPending();
    EXPECT_TRUE(root->script.empty());
}

// Alt with a letter beyond ASCII has no Alt key code; its character matches
// hot letters as the plain letter does, on the bar and from an open box.
TEST_F(MenuViews, AltWithACyrillicLetterMatchesItsHotLetter)
{
    TMenu* menu = NewMenu(
        NewSubMenu(u"~Ф~айл", 0, NewMenu(NewItem(u"~О~ткрыть", u"", 0, cmOpen, 0, nullptr)),
        NewSubMenu(u"~П~равка", 0, NewMenu(NewItem(u"~В~ырезать", u"", 0, cmCut, 0, nullptr)), nullptr)));
    TMenuBar* cyr = new TMenuBar(TRect(0, 0, 40, 1), menu);
    // The old bar goes first, and with it the tree the fixture's item pointers refer to. The
    // member must then name the new bar, because OpenBoxes and FrontBox stop at it.
    root->Delete(bar);
    Destroy(bar);
    bar = cyr;
    root->Insert(cyr);
    // Makes a key event whose character is ch and whose shift state says Alt; GetAltChar reads the
    // letter from those.
    auto alt = [](char16_t ch) {
        TEvent e = Key(0x3500, ch);
        e.KeyShift = kbAltShift;
        return e;
    };
    EXPECT_EQ(GetAltChar(alt(u'ф')), u'ф');

    root->Do([&] {
        ASSERT_EQ(OpenBoxes(), 1);
        EXPECT_EQ(FrontBox()->Menu, menu->Items->SubMenu);
    });
    root->Push(alt(u'п')); // another bar entry, lower case
    root->Do([&] {
        ASSERT_EQ(OpenBoxes(), 1);
        EXPECT_EQ(FrontBox()->Menu, menu->Items->Next->SubMenu);
    });
    root->Push(Key(0x353F, u'в')); // a plain letter in the box
    // The capital "Ф" opens the first box and the queued small "п" the second, so case does not
    // matter. The plain "в" then chooses the cut entry.
    TEvent e = Route(alt(u'Ф'));
    EXPECT_EQ(e.What, evNothing);
    ExpectCommand(cmCut);
}

TEST_F(MenuViews, PopupRunsAloneAndTakesCtrlLettersWhileIdle)
{
    TMenu* menu = NewMenu(NewItem(u"~O~ne", u"", 0, cmNew, 0,
                          NewItem(u"~T~wo", u"", kbF4, cmOpen, 0, nullptr)));
    TMenuPopup* popup = new TMenuPopup(TRect(5, 5, 40, 12), menu);
    // The pop-up shrinks to its two entries and two frame rows, so it ends at row 9, not at the 12
    // it was offered.
    EXPECT_EQ(popup->GetBounds(), TRect(5, 5, 15, 9));
    EXPECT_EQ(popup->ParentMenu, nullptr);
    root->Push(Key(kbRight)); // moves like Down in a pop-up
    root->Push(Key(kbEnter));
    // Run by ExecView, a pop-up returns the chosen command as the result.
    EXPECT_EQ(root->ExecView(popup), cmOpen);

    // Now the pop-up is merely inserted and not running, and gets its keys straight through
    // HandleEvent. A choice comes out as a pending command, not as a return value.
    root->Insert(popup);
    // The low byte 0x14 is the control character of "T", the hot letter of the second entry, hence
    // cmOpen.
    TEvent e = Key(0x1414); // Ctrl+T
    popup->HandleEvent(e);
    EXPECT_EQ(e.What, evNothing);
    ExpectCommand(cmOpen);
    e = Key(GetAltCode(u'Q')); // other Alt letters are swallowed
    popup->HandleEvent(e);
    EXPECT_EQ(e.What, evNothing);
    ExpectNothingPending();
    Destroy(popup);
}

} // namespace
