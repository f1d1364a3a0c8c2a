/*
 * Tests a status line by what reaches the screen cells and the root's put-back slot. Events enter
 * through Route; once a mouse press starts a modal loop, later events come from the root's script,
 * which therefore has to be filled before the press is routed. A key or click that selects a label
 * leaves its command in the put-back slot, where ExpectCommand takes it out again. The help
 * context decides which definition supplies the keys, and Update applies a change of context. The
 * enabled-command set outlives a single test, so the fixture saves and restores it.
 */
#include "menus/statusline.h"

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

// Packed as TScriptRoot::Attr returns them, foreground in the low four bits and background above:
// 0x04 is foreground 4 on background 0.
constexpr uint8_t aNormal = 0x02, aNormalHot = 0x04;
constexpr uint8_t aSelected = 0x05, aSelectedHot = 0x07;
constexpr uint8_t aDisabled = 0x03;

// Counting draws shows that a redraw was skipped, which the cells cannot show when the same text
// would be drawn again.
class TCountingStatusLine : public TStatusLine {
public:
    using TStatusLine::TStatusLine;
    int draws = 0;
    // While this is empty, no separator follows the labels.
    std::u16string hint;
    void Draw() override
    {
        ++draws;
        TStatusLine::Draw();
    }
    std::u16string Hint(uint16_t) override { return hint; }
};

class StatusLine : public ::testing::Test {
protected:
    MemoryScreen screen{40, 12}; // screen updates go nowhere
    TCommandSet saved;
    TScriptRoot* root = nullptr;
    TView* focus = nullptr; // gives the root its help context
    TCountingStatusLine* status = nullptr;

    void SetUp() override
    {
        // Saved before anything can enable or disable commands, so TearDown puts back the state
        // the test started with.
        GetCommands(saved);
        root = new TScriptRoot(40, 12);
        focus = new TView(TRect(0, 0, 40, 11));
        focus->Options |= ofSelectable;
        root->Insert(focus);
        // Keys " F1 Help " 0..9, " Alt-X Exit " 9..21, " F5 Zoom " 21..30.
        status = new TCountingStatusLine(TRect(0, 11, 40, 12),
            NewStatusDef(0, 0xEFFF,
                NewStatusKey(u"~F1~ Help", kbF1, cmHelp,
                NewStatusKey(u"~Alt-X~ Exit", kbAltX, cmQuit,
                NewStatusKey(u"", kbF10, cmMenu,
                NewStatusKey(u"~F5~ Zoom", kbF5, cmZoom,
                NewStatusKey(u"", kbF5, cmTile, nullptr))))),
            NewStatusDef(0xF000, 0xFFFF,
                NewStatusKey(u"~F6~ Next", kbF6, cmDemoNext, nullptr),
            nullptr)));
        root->Insert(status);
    }
    void TearDown() override
    {
        // The inserted views go with their root, so they are not destroyed separately.
        Destroy(root);
        SetCommands(saved);
        // Cleared after the set is restored, so that no pending change carries over into the next
        // test.
        CommandSetChanged = false;
    }
    TEvent Route(TEvent e) { return root->Route(e); }
    void ExpectCommand(uint16_t command) { root->ExpectCommand(command); }
    void ExpectNothingPending() { root->ExpectNothingPending(); }
};

TEST_F(StatusLine, ConstructionAndDrawing)
{
    EXPECT_TRUE(status->Options & ofPreProcess);
    EXPECT_TRUE(status->EventMask & evBroadcast);
    // Top and bottom edges both follow the owner's bottom edge, so the line stays one row high
    // while its width grows.
    EXPECT_EQ(status->GrowMode, gfGrowLoY | gfGrowHiX | gfGrowHiY);
    EXPECT_EQ(status->HelpCtx, 0);
    // The labels take 9 + 12 + 9 = 30 columns and the 31st is blank; the keys with empty text take
    // none.
    EXPECT_EQ(root->Text(11, 0, 31), u" F1 Help  Alt-X Exit  F5 Zoom  ");
    EXPECT_EQ(root->Attr(0, 11), aNormal);
    EXPECT_EQ(root->Attr(1, 11), aNormalHot);
    EXPECT_EQ(root->Attr(4, 11), aNormal);
    // cmZoom is disabled at start-up.
    EXPECT_EQ(root->Attr(22, 11), aDisabled);
    // Columns 22 and 25 are the F of F5 and the Z of Zoom: a disabled label has one colour,
    // without a hot part.
    EXPECT_EQ(root->Attr(25, 11), aDisabled);
}

TEST_F(StatusLine, HintFollowsTheKeysAfterASeparator)
{
    status->hint = u"Opens 文件";
    status->DrawView();
    EXPECT_EQ(root->Text(11, 30, 10), u"│ Opens 文 "); // cut at the edge
    // Column 30 holds the separator, column 32 the first letter of the hint.
    EXPECT_EQ(root->Attr(30, 11), aNormal);
    EXPECT_EQ(root->Attr(32, 11), aNormal);
}

TEST_F(StatusLine, KeysBecomeCommandsHiddenOnesToo)
{
    const struct { uint16_t key, command; } cases[] = {{kbF1, cmHelp}, {kbF10, cmMenu}, {kbAltX, cmQuit}};
    for (auto& c : cases) {
        TEvent e = Route(Key(c.key));
        // The key event itself is consumed; the command travels separately through the put-back
        // slot.
        EXPECT_EQ(e.What, evNothing);
        ExpectCommand(c.command);
    }
    // F5's first key is disabled (cmZoom); the later one with the same code wins.
    Route(Key(kbF5));
    ExpectCommand(cmTile);
    // Now both F5 keys are disabled, so the key press passes through unhandled.
    DisableCommands(TCommandSet{cmTile});
    TEvent e = Route(Key(kbF5));
    EXPECT_EQ(e.What, evKeyDown);
    ExpectNothingPending();
    // Keys of the other definition are not in force.
    e = Route(Key(kbF6));
    EXPECT_EQ(e.What, evKeyDown);
}

TEST_F(StatusLine, DefinitionFollowsTheHelpContext)
{
    // Tests both sides of the boundary between the two ranges, then goes back to 0 to show that
    // the switch works in both directions.
    const struct { uint16_t ctx; const char16_t* first; } cases[] = {
        {0xEFFF, u"~F1~ Help"}, {0xF000, u"~F6~ Next"}, {0xFFFF, u"~F6~ Next"}, {0, u"~F1~ Help"}};
    for (auto& c : cases) {
        focus->HelpCtx = c.ctx;
        status->Update();
        EXPECT_EQ(status->HelpCtx, c.ctx);
        ASSERT_NE(status->Items, nullptr);
        EXPECT_EQ(status->Items->Text, c.first) << c.ctx;
    }
    focus->HelpCtx = 0xF000;
    status->Update();
    // The new label is shorter than the old row, so the blanks after it show that the old labels
    // were erased.
    EXPECT_EQ(root->Text(11, 0, 12), u" F6 Next    ");
    const int draws = status->draws;
    status->Update(); // same context: no redraw
    EXPECT_EQ(status->draws, draws);
}

TEST(StatusLineDefs, EarlierOverlappingDefinitionWinsAndNoMatchMeansNoKeys)
{
    MemoryScreen screen(40, 2);
    TScriptRoot* root = new TScriptRoot(40, 2);
    TView* focus = new TView(TRect(0, 0, 40, 1));
    focus->Options |= ofSelectable;
    root->Insert(focus);
    TStatusLine* status = new TStatusLine(TRect(0, 1, 40, 2),
        NewStatusDef(10, 20, NewStatusKey(u"first", kbF1, cmHelp, nullptr),
        NewStatusDef(15, 30, NewStatusKey(u"second", kbF2, cmOpen, nullptr), nullptr)));
    root->Insert(status);
    // 17 lies in both 10..20 and 15..30 and gets the first; 25 lies only in the second; 31 and 9
    // lie in neither.
    const struct { uint16_t ctx; const char16_t* text; } cases[] = {
        {17, u"first"}, {25, u"second"}, {31, nullptr}, {9, nullptr}};
    for (auto& c : cases) {
        focus->HelpCtx = c.ctx;
        status->Update();
        if (c.text) {
            ASSERT_NE(status->Items, nullptr);
            EXPECT_EQ(status->Items->Text, c.text);
        } else {
            EXPECT_EQ(status->Items, nullptr) << c.ctx;
        }
    }
    // The loop ended with context 9, which matches no definition, so the row is blank and F1 below
    // stays unhandled.
    EXPECT_EQ(root->Text(1), std::u16string(40, u' '));
    TEvent e = Key(kbF1);
    status->HandleEvent(e);
    EXPECT_EQ(e.What, evKeyDown);
    Destroy(root);
}

TEST_F(StatusLine, ClickDragAndReleaseIssuesTheLabelUnderTheMouse)
{
    root->Push(Mouse(evMouseMove, 12, 11));
    // Runs when the mouse loop asks for the event after the move, so the highlight has already
    // gone from F1 Help to Alt-X Exit.
    root->Do([&] {
        EXPECT_EQ(root->Attr(16, 11), aSelected);
        EXPECT_EQ(root->Attr(12, 11), aSelectedHot);
        EXPECT_EQ(root->Attr(5, 11), aNormal);
    });
    root->Push(Mouse(evMouseUp, 12, 11, 0));
    TEvent e = Route(Mouse(evMouseDown, 2, 11));
    EXPECT_EQ(e.What, evNothing);
    ExpectCommand(cmQuit);
    EXPECT_EQ(root->Attr(16, 11), aNormal); // highlight gone
}

TEST_F(StatusLine, ReleaseOutsideLabelsOrOnADisabledOneIssuesNothing)
{
    for (int x : {35, 24}) { // past the labels; on " F5 Zoom " (disabled)
        root->Push(Mouse(evMouseMove, x, 11));
        root->Push(Mouse(evMouseUp, x, 11, 0));
        // The press is on the enabled F1 Help each time, so the position of the release alone
        // decides that nothing is issued.
        TEvent e = Route(Mouse(evMouseDown, 2, 11));
        EXPECT_EQ(e.What, evNothing);
        ExpectNothingPending();
        EXPECT_EQ(root->Attr(5, 11), aNormal);
        EXPECT_EQ(root->Attr(24, 11), aDisabled);
    }
}

TEST_F(StatusLine, WheelStepsIssueNothing)
{
    for (int x : {2, 12, 25})
        for (uint8_t wheel : {mbScrollWheelUp, mbScrollWheelDown})
            for (uint32_t what : {evMouseDown, evMouseUp}) {
                // The script is empty here: had a wheel step started a mouse loop, GetEvent would
                // report a failure.
                TEvent e = Route(Wheel(what, x, 11, wheel));
                EXPECT_EQ(e.What, what) << x;
                ExpectNothingPending();
            }
}

TEST_F(StatusLine, WheelStepsDuringAClickDoNotEndIt)
{
    root->Push(Wheel(evMouseDown, 2, 11, mbScrollWheelUp));
    root->Push(Wheel(evMouseUp, 2, 11, mbScrollWheelUp));
    root->Push(Mouse(evMouseMove, 12, 11));
    root->Push(Mouse(evMouseUp, 12, 11, 0));
    Route(Mouse(evMouseDown, 2, 11));
    ExpectCommand(cmQuit);
    // Had the wheel release ended the loop, the command would be cmHelp from column 2, and the
    // last two events would still be queued.
    EXPECT_TRUE(root->script.empty());
}

TEST_F(StatusLine, CommandSetChangeRedraws)
{
    EnableCommands(TCommandSet{cmZoom});
    // Read after enabling, so the count below covers only the redraw caused by the broadcast.
    const int draws = status->draws;
    Route(Command(cmCommandSetChanged, evBroadcast));
    EXPECT_EQ(status->draws, draws + 1);
    EXPECT_EQ(root->Attr(22, 11), aNormalHot);
}

} // namespace

#include "menus/menuview.h"

namespace {

using namespace korvane;
using namespace korvane::test;

// While a drop-down runs, the status line follows the help context of its
// highlighted entry and returns to the idle context after it closes.
TEST(StatusLineWithMenu, FollowsTheHighlightedMenuEntry)
{
    MemoryScreen screen(40, 12);
    TScriptRoot* root = new TScriptRoot(40, 12);
    TStatusLine* status = new TStatusLine(TRect(0, 11, 40, 12),
        NewStatusDef(0, 0xEFFF, NewStatusKey(u"~F1~ Help", kbF1, cmHelp, nullptr),
        NewStatusDef(0xF000, 0xFFFF, NewStatusKey(u"~F6~ Next", kbF6, cmDemoNext, nullptr), nullptr)));
    root->Insert(status);
    TMenuBar* bar = new TMenuBar(TRect(0, 0, 40, 1), NewMenu(
        NewSubMenu(u"~F~ile", 0, NewMenu(
            NewItem(u"~N~ew", u"", 0, cmNew, 0xFF01,
            NewItem(u"E~x~it", u"", 0, cmQuit, 0, nullptr))), nullptr)));
    root->Insert(bar);

    // An empty event lets the modal run make a pass before the first action looks at the screen.
    root->Push(TEvent());
    root->Do([&] {
        status->Update();
        EXPECT_EQ(status->HelpCtx, 0xFF01);
        EXPECT_EQ(root->Text(11, 0, 9), u" F6 Next ");
    });
    root->Push(Key(kbDown));
    root->Do([&] {
        status->Update();
        // Exit has help context 0, which falls in the first definition's range.
        EXPECT_EQ(status->HelpCtx, 0);
        EXPECT_EQ(root->Text(11, 0, 9), u" F1 Help ");
    });
    root->Push(Key(kbUp));
    root->Do([&] {
        status->Update();
        EXPECT_EQ(root->Text(11, 0, 9), u" F6 Next ");
    });
    root->Push(Key(kbEsc));
    // The low byte is 0, so the event carries no character and the menu has to be found by key
    // code alone.
    TEvent e = Key(0x2100); // Alt+F
    // Returns only after the scripted Esc has closed the menu, so all the actions above have run
    // by then.
    root->HandleEvent(e);
    status->Update();
    EXPECT_EQ(status->HelpCtx, 0);
    EXPECT_EQ(root->Text(11, 0, 9), u" F1 Help ");
    Destroy(root);
}

} // namespace
