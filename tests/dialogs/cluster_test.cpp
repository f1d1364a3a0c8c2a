#include "dialogs/cluster.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "drivers/commands.h"
#include "drivers/event.h"
#include "support/screen_fixture.h"
#include "views/group.h"

using namespace korvane;
using namespace korvane::test;

namespace {

// The groups have no palettes, so the cluster's entries 16, 17, 18, 31
// arrive as the attribute bytes themselves.
const std::map<char, uint8_t> Legend = {{'n', 0x10}, {'s', 0x11}, {'h', 0x12}, {'d', 0x1F}, {'.', 0x07}};

TSItem* Items(std::initializer_list<const char16_t*> texts)
{
    TSItem* list = nullptr;
    for (auto it = std::rbegin(texts); it != std::rend(texts); ++it)
        list = NewSItem(*it, list);
    return list;
}

// A group that keeps the value notifications it receives.
class TRecorder : public TGroup {
public:
    using TGroup::TGroup;
    struct Note {
        uint32_t id;
        double data;
        void* info;
    };
    std::vector<Note> notes;
    void HandleEvent(TEvent& event) override
    {
        if (event.What == evCommand && event.Command == cmValueChanged) {
            notes.push_back({event.Id, event.Data, event.InfoPtr});
            ClearEvent(event);
            return;
        }
        TGroup::HandleEvent(event);
    }
};

class Clusters : public ::testing::Test {
protected:
    ViewScene scene{40, 8};
    // A selectable view in front of the clusters that can take the focus.
    TView* other = nullptr;

    template <class T>
    T* Add(T* c)
    {
        return scene.Add(c);
    }
    TView* AddOther()
    {
        other = new TView(TRect(39, 7, 40, 8));
        other->Options |= ofSelectable;
        scene.Add(other);
        return other;
    }
    TEvent Route(TEvent e)
    {
        scene.root->HandleEvent(e);
        return e;
    }
    std::u16string Row(int y, int x, int n) const { return scene.screen.Text(y).substr(size_t(x), size_t(n)); }
    std::string Attrs(int y, int x, int n) const { return scene.screen.Attrs(y, Legend).substr(size_t(x), size_t(n)); }
};

TEST_F(Clusters, ItemsRunDownTheColumnsEachBlockAsWideAsItsLongestTextPlusSix)
{
    struct Case {
        int rows, items;
        std::vector<int> columns; // Column of each item
    } cases[] = {
        {3, 3, {0, 0, 0}},
        // Blocks "a","bbbb" | "cc","d" | "e": widths 4 and 2, plus 6 each.
        {2, 5, {0, 0, 10, 10, 18}},
        {1, 3, {0, 7, 17}},
    };
    const char16_t* texts[] = {u"~a~", u"bbbb", u"cc", u"d", u"e"};
    for (const Case& c : cases) {
        TSItem* list = nullptr;
        for (int i = c.items - 1; i >= 0; --i)
            list = NewSItem(texts[i], list);
        TCheckBoxes* b = Add(new TCheckBoxes(TRect(0, 0, 30, c.rows), list));
        for (int i = 0; i < c.items; ++i) {
            EXPECT_EQ(b->Column(i), c.columns[size_t(i)]) << c.rows << " rows, item " << i;
            EXPECT_EQ(b->Row(i), i % c.rows);
        }
        TObject::Free(b);
    }
}

TEST_F(Clusters, FindSelMapsPointsToItems)
{
    // Five items in two rows: columns 0, 10 and 18.
    TCheckBoxes* b = Add(new TCheckBoxes(TRect(0, 0, 30, 2), Items({u"a", u"bbbb", u"cc", u"d", u"e"})));
    const struct { int x, y, item; } cases[] = {
        {0, 0, 0}, {9, 1, 1}, {10, 0, 2}, {17, 1, 3}, {18, 0, 4}, {25, 1, -1}, {30, 0, -1}, {0, 2, -1}, {-1, 0, -1},
    };
    for (auto& c : cases)
        EXPECT_EQ(b->FindSel(TPoint{c.x, c.y}), c.item) << c.x << "," << c.y;
}

TEST_F(Clusters, DrawsIconsMarksHighlightsAndStates)
{
    TCheckBoxes* b = Add(new TCheckBoxes(TRect(0, 0, 20, 3), Items({u"~O~ne", u"Two", u"Thr~e~e"})));
    uint32_t v = 5;
    b->SetData(&v);
    b->Sel = 1;
    b->SetButtonState(4, false);
    b->DrawView();
    EXPECT_EQ(Row(0, 0, 20), u" [X] One            ");
    EXPECT_EQ(Row(1, 0, 20), u" [ ] Two            ");
    EXPECT_EQ(Row(2, 0, 20), u" [X] Three          ");
    // Focused cursor item in the selected colours, the disabled one in its own.
    EXPECT_EQ(Attrs(0, 0, 9), "nnnnnhnnn");
    EXPECT_EQ(Attrs(1, 0, 9), "sssssssss");
    EXPECT_EQ(Attrs(2, 0, 10), "dddddddddd");
    EXPECT_EQ(b->Cursor.X, 2);
    EXPECT_EQ(b->Cursor.Y, 1);

    // With the marker switch on, the focused cursor item is bracketed: at
    // its first column and the column before the next block.
    ShowMarkers = true;
    b->DrawView();
    ShowMarkers = false;
    EXPECT_EQ(Row(1, 0, 12), u"\u00BB[ ] Two  \u00AB "); // the next block starts at 5 + 6

    AddOther(); // the focus moves away: the cursor item is drawn normally
    EXPECT_EQ(Attrs(1, 0, 9), "nnnnnnnnn");

    TRadioButtons* r = Add(new TRadioButtons(TRect(20, 0, 40, 2), Items({u"Яблоко", u"梨"})));
    uint32_t one = 1;
    r->SetData(&one);
    EXPECT_EQ(Row(0, 20, 12), u" ( ) Яблоко ");
    EXPECT_EQ(Row(1, 20, 8), u" (*) 梨  ");
}

TEST_F(Clusters, ArrowsWrapSkipDisabledItemsAndMoveRadioValue)
{
    TRecorder* top = new TRecorder(TRect(0, 0, 40, 8));
    top->State |= sfModal;
    scene.Add(top);
    TRadioButtons* r = new TRadioButtons(TRect(0, 0, 30, 2), Items({u"a", u"b", u"c", u"d", u"e"}));
    r->Id = 7;
    top->Insert(r);
    r->SetButtonState(1u << 3, false);
    struct Step {
        uint16_t key;
        int sel;
    } steps[] = {
        {kbDown, 1}, {kbDown, 2}, {kbDown, 4},  // 3 is disabled
        {kbDown, 0},                            // wraps
        {kbUp, 4},   {kbLeft, 2},  {kbLeft, 0}, // columns of two rows: 0 1 | 2 3 | 4
        {kbLeft, 1},                            // 3 is disabled: one more step left
        {kbRight, 0}, {kbRight, 2}, {kbRight, 4}, {kbRight, 1},
        {0x0005, 0}, // Ctrl+E is Up
    };
    for (const Step& s : steps) {
        const TEvent e = Route(KeyDown(s.key));
        EXPECT_EQ(e.What, evNothing);
        EXPECT_EQ(r->Sel, s.sel) << "key " << std::hex << s.key;
        EXPECT_EQ(r->Value, uint32_t(s.sel));
    }
    // Each move notified the owner with the new value.
    ASSERT_EQ(top->notes.size(), std::size(steps));
    EXPECT_EQ(top->notes.back().id, 7u);
    EXPECT_EQ(top->notes.back().data, 0.0);
    EXPECT_EQ(top->notes.back().info, r);
}

TEST_F(Clusters, CheckBoxArrowsMoveOnlyTheCursorAndSpaceToggles)
{
    TCheckBoxes* b = Add(new TCheckBoxes(TRect(0, 0, 30, 3), Items({u"a", u"b", u"c"})));
    Route(KeyDown(kbDown));
    Route(KeyDown(kbDown));
    EXPECT_EQ(b->Sel, 2);
    EXPECT_EQ(b->Value, 0u);
    Route(KeyDown(' '));
    EXPECT_EQ(b->Value, 4u);
    EXPECT_EQ(Row(2, 0, 6), u" [X] c");
    Route(KeyDown(' '));
    EXPECT_EQ(b->Value, 0u);
}

TEST_F(Clusters, HotLettersPressFromAnywhereAndPlainLettersWhenFocusedOrUnused)
{
    TCheckBoxes* b = Add(new TCheckBoxes(TRect(0, 0, 30, 3), Items({u"~R~ed", u"~G~reen", u"~Ж~ёлтый"})));
    AddOther();
    ASSERT_FALSE(b->GetState(sfFocused));

    // Alt+G from another control: the item is pressed and the cursor moves there.
    TEvent e = Route(KeyDown(GetAltCode('G')));
    EXPECT_EQ(e.What, evNothing);
    EXPECT_EQ(b->Value, 2u);
    EXPECT_EQ(b->Sel, 1);
    EXPECT_TRUE(b->GetState(sfFocused));

    // Plain letters (any case, also beyond ASCII) while focused.
    Route(KeyDown('r'));
    EXPECT_EQ(b->Value, 3u);
    TEvent cyr = KeyDown(0);
    cyr.UnicodeChar = u'ж';
    Route(cyr);
    EXPECT_EQ(b->Value, 7u);
    EXPECT_EQ(b->Sel, 2);

    // A plain letter the focused control leaves reaches the cluster after it.
    other->Select();
    e = Route(KeyDown('g'));
    EXPECT_EQ(e.What, evNothing);
    EXPECT_EQ(b->Value, 5u);

    // A disabled item's letter is left alone.
    other->Select();
    b->SetButtonState(1, false);
    e = Route(KeyDown(GetAltCode('R')));
    EXPECT_EQ(e.What, evKeyDown);
    EXPECT_EQ(b->Value, 5u);
}

// A key that, typed, presses an item (its hot letter while the cluster is
// focused or after the focused control left it, Space on the cursor's item)
// changes nothing when pasted and goes on unhandled.
TEST(ClusterPaste, PastedKeysPressNoItem)
{
    const struct {
        const char* name;
        bool radio;
        bool focused;
        char16_t ch;
        uint32_t pressedValue;
    } cases[] = {
        {"hot letter while focused", false, true, u'r', 1},
        {"hot letter beyond ASCII", false, true, u'ж', 4},
        {"hot letter left by the focused control", false, false, u'g', 2},
        {"space on the cursor's item", false, true, u' ', 1},
        {"radio hot letter", true, true, u'g', 1},
    };
    for (const auto& c : cases) {
        for (const bool pasted : {false, true}) {
            ViewScene scene(40, 8);
            TSItem* items = Items({u"~R~ed", u"~G~reen", u"~Ж~ёлтый"});
            TCluster* b = c.radio ? static_cast<TCluster*>(new TRadioButtons(TRect(0, 0, 30, 3), items))
                                  : new TCheckBoxes(TRect(0, 0, 30, 3), items);
            scene.Add(b);
            TView* other = scene.Add(new TView(TRect(39, 7, 40, 8)));
            other->Options |= ofSelectable;
            (c.focused ? static_cast<TView*>(b) : other)->Select();
            SCOPED_TRACE(std::string(c.name) + (pasted ? " pasted" : " typed"));
            TEvent e = pasted ? PastedKey(c.ch) : TypedKey(c.ch);
            scene.root->HandleEvent(e);
            EXPECT_EQ(b->Value, pasted ? 0u : c.pressedValue);
            EXPECT_EQ(e.What, pasted ? evKeyDown : evNothing);
        }
    }
}

TEST_F(Clusters, ClickPressesOnlyWhenReleasedOnTheSameItem)
{
    TCheckBoxes* b = Add(new TCheckBoxes(TRect(2, 1, 30, 4), Items({u"a", u"b", u"c"})));
    AddOther();
    // Press on item 1, drag, release on item 2: the cursor stays on 1, nothing checked.
    scene.root->Script({Mouse(evMouseMove, 5, 3), Mouse(evMouseUp, 5, 3)});
    Route(Mouse(evMouseDown, 5, 2));
    EXPECT_EQ(b->Sel, 1);
    EXPECT_EQ(b->Value, 0u);
    EXPECT_TRUE(b->GetState(sfFocused)); // the first click selects and is used too

    scene.root->Script({Mouse(evMouseAuto, 4, 3), Mouse(evMouseUp, 4, 3)});
    TEvent e = Route(Mouse(evMouseDown, 4, 3));
    EXPECT_EQ(e.What, evNothing);
    EXPECT_EQ(b->Sel, 2);
    EXPECT_EQ(b->Value, 4u);

    // A wheel step over the cluster is not a press, and one while the
    // button is held is not its release.
    e = Route(Mouse(evMouseDown, 4, 1, mbScrollWheelDown));
    EXPECT_EQ(e.What, evMouseDown);
    EXPECT_EQ(b->Value, 4u);
    TEvent wheelUp = Mouse(evMouseUp, 4, 1);
    wheelUp.Buttons = mbScrollWheelDown;
    scene.root->Script({wheelUp, Mouse(evMouseUp, 4, 2)});
    Route(Mouse(evMouseDown, 4, 2));
    EXPECT_EQ(b->Sel, 1);
    EXPECT_EQ(b->Value, 6u);
    EXPECT_EQ(scene.root->Remaining(), 0u);
}

TEST_F(Clusters, DataIsTheFourByteValue)
{
    TCheckBoxes* b = Add(new TCheckBoxes(TRect(0, 0, 30, 3), Items({u"a", u"b", u"c"})));
    EXPECT_EQ(b->DataSize(), 4u);
    Route(KeyDown(' '));
    Route(KeyDown(kbDown));
    Route(KeyDown(kbDown));
    Route(KeyDown(' '));
    uint32_t v = 0;
    b->GetData(&v);
    EXPECT_EQ(v, 5u);
    v = 2;
    b->SetData(&v);
    EXPECT_EQ(Row(0, 0, 5), u" [ ] ");
    EXPECT_EQ(Row(1, 0, 5), u" [X] ");
    EXPECT_EQ(Row(2, 0, 5), u" [ ] ");

    TRadioButtons* r = Add(new TRadioButtons(TRect(0, 3, 30, 6), Items({u"a", u"b", u"c"})));
    v = 2;
    r->SetData(&v);
    EXPECT_EQ(r->Sel, 2);
    EXPECT_EQ(Row(5, 0, 5), u" (*) ");
    EXPECT_EQ(r->Cursor.Y, 2);
}

TEST_F(Clusters, MultiStateItemsCycleDownwardsInTheirOwnBits)
{
    // Two bits per item, three states.
    TMultiCheckBoxes* m = Add(new TMultiCheckBoxes(TRect(0, 0, 30, 2), Items({u"a", u"b"}), 3, 0x0203, u" -+"));
    uint32_t v = 0;
    m->SetData(&v);
    const uint32_t firstItem[] = {2, 1, 0, 2};
    for (uint32_t expect : firstItem) {
        Route(KeyDown(' '));
        EXPECT_EQ(m->Value, expect);
        EXPECT_EQ(m->MultiMark(0), expect);
    }
    EXPECT_EQ(Row(0, 0, 5), u" [+] ");
    Route(KeyDown(kbDown));
    Route(KeyDown(' '));
    EXPECT_EQ(m->Value, (2u << 2) | 2u);
    EXPECT_EQ(Row(1, 0, 5), u" [+] ");
    // State 3 has no character; a press steps it down to 2.
    v = 3;
    m->SetData(&v);
    EXPECT_EQ(Row(0, 0, 5), u" [ ] "); // no character for state 3
    Route(KeyDown(kbUp));
    Route(KeyDown(' '));
    EXPECT_EQ(m->MultiMark(0), 2);
    EXPECT_EQ(m->DataSize(), 4u);
}

TEST_F(Clusters, EnableMaskDecidesSelectability)
{
    TCheckBoxes* b = Add(new TCheckBoxes(TRect(0, 0, 30, 3), Items({u"a", u"b", u"c"})));
    b->SetButtonState(0xFFFFFFFF, false);
    EXPECT_FALSE(b->Options & ofSelectable);
    EXPECT_EQ(Route(KeyDown(' ')).What, evKeyDown);
    b->SetButtonState(1u << 2, true);
    EXPECT_TRUE(b->Options & ofSelectable);
    // Bits of items that do not exist do not count.
    b->SetButtonState(0xFFFFFFFF, false);
    b->SetButtonState(1u << 5, true);
    EXPECT_FALSE(b->Options & ofSelectable);

    // Items from the 33rd on are disabled and leave selectability alone.
    TSItem* many = nullptr;
    for (int i = 0; i < 34; ++i)
        many = NewSItem(u"x", many);
    TCheckBoxes* big = Add(new TCheckBoxes(TRect(0, 3, 30, 4), many));
    EXPECT_TRUE(big->ButtonState(31));
    EXPECT_FALSE(big->ButtonState(32));
    big->SetButtonState(0xFFFFFFFF, false);
    EXPECT_TRUE(big->Options & ofSelectable);
}

TEST_F(Clusters, HelpContextPerItem)
{
    TCheckBoxes* b = Add(new TCheckBoxes(TRect(0, 0, 30, 3), Items({u"a", u"b", u"c"})));
    b->Sel = 2;
    EXPECT_EQ(b->GetHelpCtx(), 0);
    b->HelpCtx = 100;
    EXPECT_EQ(b->GetHelpCtx(), 102);
}

TEST_F(Clusters, PressNotifiesTheTopViewOnlyWithAnId)
{
    TRecorder* top = new TRecorder(TRect(0, 0, 40, 8));
    top->State |= sfModal;
    scene.Add(top);
    TRecorder* owner = new TRecorder(TRect(0, 0, 40, 8));
    top->Insert(owner);
    TCheckBoxes* b = new TCheckBoxes(TRect(0, 0, 30, 3), Items({u"a", u"b", u"c"}));
    owner->Insert(b);
    Route(KeyDown(' '));
    EXPECT_TRUE(top->notes.empty());
    b->Id = 42;
    Route(KeyDown(kbDown)); // check boxes do not notify on moves
    Route(KeyDown(' '));
    ASSERT_EQ(top->notes.size(), 1u);
    EXPECT_EQ(top->notes[0].id, 42u);
    EXPECT_EQ(top->notes[0].data, 3.0);
    EXPECT_EQ(top->notes[0].info, b);
    EXPECT_TRUE(owner->notes.empty());
}

} // namespace
