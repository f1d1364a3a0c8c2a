// History windows and their viewers: the list of one history id newest
// first with the focus one below the top, the scroll bars, the colours, and
// the keys and clicks that end the window's modal run; an empty list opens
// and closes cleanly.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "dialogs/dialog.h"
#include "dialogs/historystore.h"
#include "dialogs/historywindow.h"
#include "support/screen_fixture.h"

using namespace korvane;
using namespace korvane::test;

namespace {

// A fresh store for each test, released afterwards.
class HistoryWindowTest : public ::testing::Test {
protected:
    void SetUp() override { InitHistory(); }
    void TearDown() override { DoneHistory(); }
    // Recorded oldest first, so the list shows them in reverse.
    static void Record(uint8_t id, std::initializer_list<const char16_t*> texts)
    {
        for (const char16_t* t : texts)
            HistoryAdd(id, t);
    }
};

// A dialog on a memory screen and a history window over part of it, run
// modally in the dialog with a script of events.
struct RunScene {
    explicit RunScene(uint16_t id, TRect bounds = TRect(5, 2, 25, 9))
    {
        dialog = s.Add(new TDialog(TRect(0, 0, 40, 14), u"Dlg"));
        window = new THistoryWindow(bounds, id);
    }
    ~RunScene() { TObject::Free(window); }
    uint16_t Run(std::initializer_list<TEvent> events, std::vector<std::u16string>* rows = nullptr)
    {
        if (rows)
            s.root->Do([this, rows] { *rows = s.Texts(); });
        s.root->Script(events);
        const uint16_t result = dialog->ExecView(window);
        EXPECT_EQ(s.root->Remaining(), 0u);
        return result;
    }
    std::u16string Selection()
    {
        std::u16string text = u"unchanged";
        window->GetSelection(text);
        return text;
    }
    ViewScene s{40, 14};
    TDialog* dialog;
    THistoryWindow* window;
};

TEST_F(HistoryWindowTest, ViewerListsItsIdNewestFirstFocusedBelowTheTop)
{
    Record(3, {u"one", u"two", u"three"});
    Record(4, {u"other list"});
    const struct {
        const char* name;
        uint16_t id;
        std::vector<std::u16string> texts;
        int32_t focused;
    } cases[] = {
        {"three entries", 3, {u"three", u"two", u"one"}, 1},
        {"one entry", 4, {u"other list"}, 0},
        {"none", 9, {}, 0},
        // Only the low byte names the list.
        {"high byte ignored", 0x0103, {u"three", u"two", u"one"}, 1},
    };
    for (const auto& c : cases) {
        TScrollBar v(TRect(10, 0, 11, 5));
        THistoryViewer viewer(TRect(0, 0, 10, 5), nullptr, &v, c.id);
        EXPECT_EQ(viewer.NumCols, 1) << c.name;
        EXPECT_EQ(viewer.Range, int32_t(c.texts.size())) << c.name;
        EXPECT_EQ(viewer.Focused, c.focused) << c.name;
        EXPECT_EQ(v.Value, c.focused) << c.name;
        std::vector<std::u16string> texts;
        for (int32_t i = 0; i < viewer.Range; ++i)
            texts.push_back(viewer.GetText(i, 255));
        EXPECT_EQ(texts, c.texts) << c.name;
        EXPECT_EQ(viewer.GetText(viewer.Range, 255), u"") << c.name;
        viewer.Done();
        v.Done();
    }
}

TEST_F(HistoryWindowTest, HorizontalBarScrollsTheWidestEntryIntoView)
{
    Record(1, {u"short", u"a text of twenty-two", u"mid"});
    ViewScene s(30, 8);
    TScrollBar* h = s.Add(new TScrollBar(TRect(0, 5, 12, 6)));
    THistoryViewer* viewer = s.Add(new THistoryViewer(TRect(0, 0, 12, 5), h, nullptr, 1));
    EXPECT_EQ(viewer->HistoryWidth(), 20);
    EXPECT_EQ(h->Min, 0);
    EXPECT_EQ(h->Max, 10);
    // At the left end every entry is shown from its first character; at the
    // right end the widest one's end is in view.
    EXPECT_EQ(Columns(s.screen, 0, 1, 12), u" a text of t");
    h->SetValue(h->Max);
    EXPECT_EQ(Columns(s.screen, 0, 1, 12), u" twenty-two ");
    EXPECT_EQ(Columns(s.screen, 0, 2, 12), u"            ");
    // A list narrower than its entries need no scrolling: the range is empty.
    THistoryViewer* wide = s.Add(new THistoryViewer(TRect(0, 0, 30, 5), h, nullptr, 1));
    EXPECT_EQ(wide->HistoryWidth(), 20);
    EXPECT_EQ(h->Max, h->Min);
}

TEST_F(HistoryWindowTest, WindowHoldsTheViewerBetweenItsScrollBars)
{
    Record(2, {u"alpha", u"beta"});
    THistoryWindow w(TRect(0, 0, 20, 8), 2);
    EXPECT_EQ(w.Flags, wfClose);
    EXPECT_EQ(w.Title, u"");
    EXPECT_EQ(w.Number, wnNoNumber);
    ASSERT_NE(w.Viewer, nullptr);
    EXPECT_EQ(w.Viewer->Owner, &w);
    EXPECT_EQ(w.Viewer->GetBounds(), TRect(1, 1, 19, 7));
    EXPECT_EQ(w.Current, w.Viewer);
    ASSERT_NE(w.Viewer->HScrollBar, nullptr);
    ASSERT_NE(w.Viewer->VScrollBar, nullptr);
    EXPECT_EQ(w.Viewer->HScrollBar->GetBounds(), TRect(2, 7, 18, 8));
    EXPECT_EQ(w.Viewer->VScrollBar->GetBounds(), TRect(19, 1, 20, 7));
    EXPECT_TRUE(w.Viewer->HScrollBar->Options & ofPostProcess);
    EXPECT_TRUE(w.Viewer->VScrollBar->Options & ofPostProcess);
    EXPECT_EQ(w.Viewer->HistoryId, 2);
    std::u16string s;
    w.GetSelection(s);
    EXPECT_EQ(s, u"alpha");
    w.Viewer->FocusItem(0);
    w.GetSelection(s);
    EXPECT_EQ(s, u"beta");

    const uint8_t* p = w.GetPalette();
    EXPECT_EQ(std::vector<uint8_t>(p, p + 8), (std::vector<uint8_t>{7, 19, 19, 21, 24, 25, 19, 20}));
    p = w.Viewer->GetPalette();
    EXPECT_EQ(std::vector<uint8_t>(p, p + 6), (std::vector<uint8_t>{5, 6, 6, 7, 6, 6}));

    // Without a viewer the selection is empty.
    w.Delete(w.Viewer);
    TObject::Free(w.Viewer);
    w.Viewer = nullptr;
    std::u16string none(3, u'x');
    w.GetSelection(none);
    EXPECT_EQ(none, u"");
    w.Done();
}

TEST_F(HistoryWindowTest, RunEndsByKeysAndClicks)
{
    Record(5, {u"first", u"second", u"third", u"fourth"});
    // The window at (5, 2)-(25, 9) of the dialog, which lies at the screen's
    // origin: the list's rows are screen rows 3.. from column 6.
    const struct {
        const char* name;
        std::vector<TEvent> events;
        uint16_t result;
        std::u16string selection;
    } cases[] = {
        {"enter takes the focused entry", {KeyDown(kbEnter)}, cmOK, u"third"},
        {"down then enter", {KeyDown(kbDown), KeyDown(kbEnter)}, cmOK, u"second"},
        {"up to the newest", {KeyDown(kbUp), KeyDown(kbEnter)}, cmOK, u"fourth"},
        {"esc", {KeyDown(kbDown), KeyDown(kbEsc)}, cmCancel, u"second"},
        {"cancel command", {CommandEvent(cmCancel)}, cmCancel, u"third"},
        {"double click on the fourth row",
         {Mouse(evMouseDown, 8, 6), Mouse(evMouseUp, 8, 6), Mouse(evMouseDown, 8, 6, mbLeftButton, true)},
         cmOK, u"first"},
        {"a single click only focuses",
         {Mouse(evMouseDown, 8, 3), Mouse(evMouseUp, 8, 3), KeyDown(kbEsc)}, cmCancel, u"fourth"},
        {"close icon", {Mouse(evMouseDown, 8, 2), Mouse(evMouseUp, 8, 2)}, cmCancel, u"third"},
        {"a wheel step is no double click",
         {Mouse(evMouseDown, 8, 3, mbScrollWheelDown, true), KeyDown(kbEnter)}, cmOK, u"first"},
    };
    for (const auto& c : cases) {
        RunScene r(5);
        const TEnhancedVideoBuf before = EnhancedVideoBuf;
        for (const TEvent& e : c.events)
            r.s.root->Script(e);
        EXPECT_EQ(r.Run({}), c.result) << c.name;
        EXPECT_EQ(r.s.root->Remaining(), 0u) << c.name;
        EXPECT_EQ(r.Selection(), c.selection) << c.name;
        EXPECT_TRUE(EnhancedVideoBuf == before) << c.name << ": the dialog is not restored";
    }
}

TEST_F(HistoryWindowTest, DrawsTheListInTheInputLineColours)
{
    Record(6, {u"older", u"newer"});
    RunScene r(6, TRect(2, 1, 14, 5));
    std::vector<std::string> attrs;
    std::vector<std::u16string> rows;
    r.s.root->Do([&] {
        rows = r.s.Texts();
        // Grey dialog entries: 19 is application entry 50, 20 is 51.
        attrs = r.s.AttrRows({{'n', 50}, {'f', 51}});
    });
    EXPECT_EQ(r.Run({KeyDown(kbEsc)}), cmCancel);
    ASSERT_EQ(rows.size(), 14u);
    EXPECT_EQ(rows[2].substr(3, 10), u" newer    ");
    EXPECT_EQ(rows[3].substr(3, 10), u" older    ");
    EXPECT_EQ(attrs[2].substr(3, 10), "nnnnnnnnnn");
    EXPECT_EQ(attrs[3].substr(3, 10), "ffffffffff");
}

TEST_F(HistoryWindowTest, AnEmptyListOpensAndClosesCleanly)
{
    for (uint16_t key : {kbEnter, kbEsc}) {
        RunScene r(7);
        const TEnhancedVideoBuf before = EnhancedVideoBuf;
        std::vector<std::u16string> rows;
        EXPECT_EQ(r.window->Viewer->Range, 0);
        const uint16_t result = r.Run({KeyDown(kbDown), KeyDown(kbPgDn), KeyDown(key)}, &rows);
        EXPECT_EQ(result, key == kbEnter ? cmOK : cmCancel);
        EXPECT_EQ(r.Selection(), u"");
        ASSERT_EQ(rows.size(), 14u);
        EXPECT_EQ(rows[3].substr(6, 18), std::u16string(18, u' '));
        EXPECT_TRUE(EnhancedVideoBuf == before);
    }
    // Without a store at all, likewise.
    DoneHistory();
    RunScene r(7);
    EXPECT_EQ(r.window->Viewer->Range, 0);
    EXPECT_EQ(r.Run({KeyDown(kbEnter)}), cmOK);
    EXPECT_EQ(r.Selection(), u"");
}

} // namespace
