// History icons: their look, recording the linked line's text on button
// presses and when the line loses the focus, and opening the list by click
// or Down to put the chosen text into the line.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "dialogs/button.h"
#include "dialogs/dialog.h"
#include "dialogs/history.h"
#include "dialogs/historystore.h"
#include "dialogs/inputline.h"
#include "support/screen_fixture.h"

using namespace korvane;
using namespace korvane::test;

namespace {

using Strings = std::vector<std::u16string>;

Strings List(uint8_t id)
{
    Strings out;
    for (int i = 0; i < HistoryCount(id); ++i)
        out.push_back(HistoryStr(id, i));
    return out;
}

// A selectable view that may refuse to give up the focus.
class Stubborn : public TView {
public:
    Stubborn() : TView(TRect(3, 6, 10, 7)) { Options |= ofSelectable | ofValidate; }
    bool Valid(uint16_t command) override { return command != cmReleasedFocus || yields; }
    bool yields = true;
};

// A dialog at the screen's origin: line A (history 1) with its icon, line B
// (history 2) with its icon, a line without a history, a view that may
// refuse to lose the focus, and an OK button.
struct HistoryScene {
    HistoryScene()
    {
        InitHistory();
        dialog = s.Add(new TDialog(TRect(0, 0, 40, 12), u"Dlg"));
        a = new TInputLine(TRect(3, 2, 20, 3), 30);
        dialog->Insert(a);
        iconA = new THistory(TRect(20, 2, 23, 3), a, 1);
        dialog->Insert(iconA);
        b = new TInputLine(TRect(3, 9, 20, 10), 8);
        dialog->Insert(b);
        iconB = new THistory(TRect(20, 9, 23, 10), b, 2);
        dialog->Insert(iconB);
        plain = new TInputLine(TRect(3, 4, 20, 5), 30);
        dialog->Insert(plain);
        stubborn = new Stubborn;
        dialog->Insert(stubborn);
        ok = new TButton(TRect(25, 6, 35, 8), u"O~K~", cmOK, bfDefault);
        dialog->Insert(ok);
        a->Select();
    }
    ~HistoryScene() { DoneHistory(); }
    TEvent Route(TEvent e)
    {
        s.root->HandleEvent(e);
        return e;
    }
    // The bounds of the window that runs, seen from inside the run.
    void LookAtWindow()
    {
        s.root->Do([this] {
            if (auto* w = dynamic_cast<THistoryWindow*>(TheTopView)) {
                window = w->GetBounds();
                windowHelp = w->HelpCtx;
                listed.clear();
                for (int32_t i = 0; i < w->Viewer->Range; ++i)
                    listed.push_back(w->Viewer->GetText(i, 255));
                focused = w->Viewer->Focused;
            }
        });
    }
    void SetText(TInputLine* line, std::u16string text)
    {
        line->SetData(&text);
    }

    CommandStateGuard guard;
    ViewScene s{40, 12};
    TDialog* dialog;
    TInputLine* a;
    THistory* iconA;
    TInputLine* b;
    THistory* iconB;
    TInputLine* plain;
    Stubborn* stubborn;
    TButton* ok;
    TRect window;
    uint16_t windowHelp = 0;
    Strings listed;
    int32_t focused = -1;
};

TEST(History, DrawsTheIconOnEveryRow)
{
    ViewScene s(20, 5);
    TDialog* d = s.Add(new TDialog(TRect(0, 0, 20, 5), u""));
    d->Insert(new THistory(TRect(2, 1, 5, 3), nullptr, 1));
    // Grey dialog entries 22 (the arrow) and 23 (the sides) are application
    // entries 53 and 54.
    const std::map<char, uint8_t> legend = {{'a', 53}, {'s', 54}};
    for (int y : {1, 2}) {
        EXPECT_EQ(Columns(s.screen, 2, y, 3), u"▐v▌") << y;
        EXPECT_EQ(s.screen.Attrs(y, legend).substr(2, 3), "sas") << y;
    }
    EXPECT_EQ(Columns(s.screen, 2, 3, 3), u"   ");
}

TEST(History, ButtonPressesRecordEveryLineWithAHistory)
{
    HistoryScene h;
    h.SetText(h.a, u"alpha");
    h.SetText(h.b, u"beta");
    h.SetText(h.plain, u"not recorded");
    // Pressing a button broadcasts cmRecordHistory before its command.
    h.ok->Press();
    EXPECT_EQ(List(1), Strings{u"alpha"});
    EXPECT_EQ(List(2), Strings{u"beta"});
    h.SetText(h.a, u"again");
    h.Route(BroadcastEvent(cmRecordHistory));
    EXPECT_EQ(List(1), (Strings{u"again", u"alpha"}));
    // An empty text is never recorded.
    h.SetText(h.b, u"");
    h.ok->Press();
    EXPECT_EQ(List(2), Strings{u"beta"});
    // Without a store nothing happens.
    DoneHistory();
    h.ok->Press();
    EXPECT_EQ(HistoryCount(1), 0);
}

TEST(History, LosingTheFocusRecordsOnlyThatLine)
{
    HistoryScene h;
    h.SetText(h.a, u"first");
    h.SetText(h.b, u"second");
    // A's line gives up the focus: only A records.
    h.plain->Select();
    EXPECT_EQ(List(1), Strings{u"first"});
    EXPECT_EQ(List(2), Strings{});
    // Another line losing the focus records nothing.
    h.stubborn->Select();
    EXPECT_EQ(List(1), Strings{u"first"});
    EXPECT_EQ(List(2), Strings{});
    h.b->Select();
    h.SetText(h.b, u"third");
    h.Route(KeyDown(kbTab));
    EXPECT_NE(h.dialog->Current, h.b);
    EXPECT_EQ(List(2), Strings{u"third"});
}

TEST(History, DownOrAClickOpensTheListAndEnterTakesTheChoice)
{
    const struct {
        const char* name;
        TEvent open;
    } cases[] = {
        {"down", KeyDown(kbDown)},
        {"ctrl x as down", KeyDown(0x2D18)},
        {"click on the icon", Mouse(evMouseDown, 21, 2)},
    };
    for (const auto& c : cases) {
        HistoryScene h;
        HistoryAdd(1, u"older");
        HistoryAdd(1, u"newer");
        h.SetText(h.a, u"typed");
        h.a->HelpCtx = 77;
        h.LookAtWindow();
        // The release of a click arrives while the list runs.
        if (c.open.What == evMouseDown)
            h.s.root->Script(Mouse(evMouseUp, 21, 2));
        h.s.root->Script({KeyDown(kbDown), KeyDown(kbEnter)});
        const TEvent after = h.Route(c.open);
        EXPECT_EQ(after.What, evNothing) << c.name;
        // The line's own text was recorded first and heads the list, the
        // focus starting one below it.
        EXPECT_EQ(h.listed, (Strings{u"typed", u"newer", u"older"})) << c.name;
        EXPECT_EQ(h.focused, 1) << c.name;
        // The line widened by a column each side, from the row above to six
        // rows below.
        EXPECT_EQ(h.window, TRect(2, 1, 21, 9)) << c.name;
        EXPECT_EQ(h.windowHelp, 77) << c.name;
        EXPECT_EQ(h.a->Data, u"older") << c.name;
        EXPECT_EQ(h.a->SelStart, 0) << c.name;
        EXPECT_EQ(h.a->SelEnd, 5) << c.name;
        EXPECT_EQ(h.dialog->Current, h.a) << c.name;
        EXPECT_EQ(Columns(h.s.screen, 3, 2, 8), u" older  ") << c.name;
        EXPECT_EQ(h.s.root->Remaining(), 0u) << c.name;
    }
}

TEST(History, EscKeepsTheTextAndNearTheBottomTheWindowIsClipped)
{
    HistoryScene h;
    HistoryAdd(2, u"kept");
    h.b->Select();
    h.SetText(h.b, u"mine");
    h.LookAtWindow();
    h.s.root->Script({KeyDown(kbEsc)});
    h.Route(KeyDown(kbDown));
    EXPECT_EQ(h.b->Data, u"mine");
    EXPECT_EQ(h.listed, (Strings{u"mine", u"kept"}));
    // Rows 8 .. 16 held to the dialog's 12 rows, then one shorter.
    EXPECT_EQ(h.window, TRect(2, 8, 21, 11));
    EXPECT_EQ(h.s.root->Remaining(), 0u);
}

TEST(History, AChoiceLongerThanTheLineIsCut)
{
    const struct {
        const char* name;
        std::u16string entry;
        std::u16string text;
    } cases[] = {
        {"ascii", u"0123456789", u"01234567"},
        {"a pair is not split", u"abcdefg\U0001F600", u"abcdefg"},
        {"a pair that fits", u"abcdef\U0001F600x", u"abcdef\U0001F600"},
    };
    for (const auto& c : cases) {
        HistoryScene h;
        HistoryAdd(2, c.entry);
        h.b->Select();
        h.s.root->Script({KeyDown(kbEnter)});
        h.Route(KeyDown(kbDown)); // b is empty: the entry is the only one
        EXPECT_EQ(h.b->Data, c.text) << c.name;
    }
}

TEST(History, DownElsewhereOrARefusedFocusOpensNothing)
{
    HistoryScene h;
    HistoryAdd(1, u"x");
    // Down while another line has the focus is not the icon's.
    h.plain->Select();
    TEvent e = h.Route(KeyDown(kbDown));
    EXPECT_EQ(e.What, evKeyDown);
    EXPECT_EQ(h.a->Data, u"");
    // A click while the focused view refuses to let go: no list, nothing
    // recorded, the event used up.
    h.stubborn->Select();
    h.stubborn->yields = false;
    h.SetText(h.a, u"text");
    e = h.Route(Mouse(evMouseDown, 21, 2));
    EXPECT_EQ(e.What, evNothing);
    EXPECT_EQ(h.dialog->Current, h.stubborn);
    EXPECT_EQ(List(1), Strings{u"x"});
    // A wheel step over the icon is not a click.
    h.stubborn->yields = true;
    e = h.Route(Mouse(evMouseDown, 21, 2, mbScrollWheelDown));
    EXPECT_EQ(h.dialog->Current, h.stubborn);
    EXPECT_EQ(h.s.root->Remaining(), 0u);
}

TEST(History, AnEmptyListOpensAndClosesCleanly)
{
    for (bool store : {true, false}) {
        for (uint16_t key : {kbEnter, kbEsc}) {
            HistoryScene h;
            if (!store) {
                DoneHistory();
                h.SetText(h.a, u"unrecorded");
            }
            const std::u16string before = h.a->Data;
            const TEnhancedVideoBuf screen = EnhancedVideoBuf;
            h.LookAtWindow();
            h.s.root->Script({KeyDown(kbDown), KeyDown(key)});
            EXPECT_EQ(h.Route(KeyDown(kbDown)).What, evNothing);
            EXPECT_EQ(h.listed, Strings{}) << store << key;
            EXPECT_EQ(h.window, TRect(2, 1, 21, 9)) << store << key;
            // Nothing was listed, so nothing replaces the line's text.
            EXPECT_EQ(h.a->Data, before) << store << key;
            EXPECT_TRUE(EnhancedVideoBuf == screen) << store << key;
            EXPECT_EQ(h.s.root->Remaining(), 0u) << store << key;
        }
    }
}

} // namespace
