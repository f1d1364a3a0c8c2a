// List boxes: the items of a wide-string collection in their order, the
// operations that free, delete and insert items with the range and the focus
// kept in step, the data record, and the ownership of the collection.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dialogs/listbox.h"
#include "objects/stringcollection.h"
#include "support/screen_fixture.h"
#include "views/group.h"
#include "views/scrollbar.h"

using namespace korvane;
using namespace korvane::test;

namespace {

std::u16string Numbered(int i)
{
    std::string s = "s" + std::to_string(i);
    return std::u16string(s.begin(), s.end());
}

struct Scene {
    ViewScene s{30, 12};
    TScrollBar* bar = s.Add(new TScrollBar(TRect(20, 0, 21, 5)));
    TListBox* box = s.Add(new TListBox(TRect(0, 0, 20, 5), 1, bar));
    std::u16string Row(int y) const { return s.screen.Text(y).substr(0, 20); }
};

} // namespace

TEST(ListBox, ShowsTheCollectionInItsOrderAndFocusesTheFirst)
{
    Scene t;
    EXPECT_EQ(t.box->Range, 0);
    EXPECT_EQ(t.box->List, nullptr);
    EXPECT_EQ(t.box->HScrollBar, nullptr);
    auto* c = new TUnicodeStringCollection(10, 5);
    for (int i = 9; i >= 0; --i)
        c->AtInsert(c->Count, Numbered(i)); // descending: AtInsert keeps it
    t.box->FocusItem(0);
    t.box->NewList(c);
    EXPECT_EQ(t.box->Range, 10);
    EXPECT_EQ(t.box->Focused, 0);
    EXPECT_EQ(t.bar->Max, 9);
    EXPECT_EQ(t.Row(0), u" s9                 ");
    EXPECT_EQ(t.Row(4), u" s5                 ");
    TEvent e = KeyDown(kbCtrlPgDn);
    t.s.root->HandleEvent(e);
    EXPECT_EQ(t.Row(4), u" s0                 ");
    EXPECT_EQ(t.box->GetText(9, 3), u"s0"); // the width is applied when drawing
    EXPECT_EQ(t.box->GetText(10, 3), u"");
}

TEST(ListBox, FreeAndDeleteKeepTheRangeAndTheFocusInStep)
{
    struct Case {
        const char* name;
        int32_t focused;
        void (*op)(TListBox*);
        std::vector<std::u16string> left;
        int32_t wantFocused;
    } cases[] = {
        {"free the focused last", 3, [](TListBox* b) { b->FreeFocusedItem(); }, {u"a", u"b", u"c"}, 2},
        {"free the focused first", 0, [](TListBox* b) { b->FreeItem(0); }, {u"b", u"c", u"d"}, 0},
        {"free another", 3, [](TListBox* b) { b->FreeItem(1); }, {u"a", u"c", u"d"}, 2}, // held in the range by the bar
        {"free out of range", 1, [](TListBox* b) { b->FreeItem(4); }, {u"a", u"b", u"c", u"d"}, 1},
        {"delete the focused last", 3, [](TListBox* b) { b->DeleteFocusedItem(); }, {u"a", u"b", u"c"}, 2},
        {"delete before the focus", 2, [](TListBox* b) { b->DeleteItem(0); }, {u"b", u"c", u"d"}, 2},
        {"delete out of range", 1, [](TListBox* b) { b->DeleteItem(-1); }, {u"a", u"b", u"c", u"d"}, 1},
        {"free all", 2, [](TListBox* b) { b->FreeAll(); }, {}, 0},
    };
    for (const Case& c : cases) {
        Scene t;
        auto* list = Strings({u"a", u"b", u"c", u"d"});
        t.box->NewList(list);
        std::vector<void*> items(list->Items, list->Items + list->Count);
        t.box->FocusItem(c.focused);
        c.op(t.box);
        std::vector<std::u16string> left;
        for (int32_t i = 0; i < list->Count; ++i)
            left.push_back(list->Str(i));
        EXPECT_EQ(left, c.left) << c.name;
        EXPECT_EQ(t.box->Range, list->Count) << c.name;
        EXPECT_EQ(t.box->Focused, c.wantFocused) << c.name;
        EXPECT_EQ(t.bar->Max, list->Count > 0 ? list->Count - 1 : 0) << c.name;
        // A deleted item is handed back, not freed.
        if (std::string(c.name).starts_with("delete") && list->Count < 4)
            for (void* item : items)
                if (list->IndexOf(item) < 0)
                    delete static_cast<std::u16string*>(item);
    }
}

TEST(ListBox, FocusedItemAndSortedInsert)
{
    Scene t;
    EXPECT_EQ(t.box->GetFocusedItem(), nullptr);
    t.box->Insert(nullptr); // without a collection: nothing
    t.box->SetFocusedItem(nullptr);
    EXPECT_EQ(t.box->Range, 0);

    auto* list = new TUnicodeStringCollection(4, 4);
    t.box->NewList(list);
    EXPECT_EQ(t.box->GetFocusedItem(), nullptr);
    for (const char16_t* s : {u"b", u"a", u"c"})
        t.box->Insert(new std::u16string(s));
    EXPECT_EQ(t.box->Range, 3);
    t.box->DrawView(); // inserting does not redraw by itself
    EXPECT_EQ(t.Row(0), u" a                  ");
    void* c = list->At(2);
    t.box->SetFocusedItem(c);
    EXPECT_EQ(t.box->Focused, 2);
    EXPECT_EQ(t.box->GetFocusedItem(), c);
    std::u16string absent = u"zzz";
    t.box->SetFocusedItem(&absent); // not held: the focus stays
    EXPECT_EQ(t.box->Focused, 2);
}

TEST(ListBox, DataRecordIsTheCollectionAndTheFocus)
{
    Scene t;
    EXPECT_EQ(t.box->DataSize(), 12u);
    auto* first = Strings({u"x", u"y", u"z"});
    t.box->NewList(first);
    t.box->FocusItem(2);
    uint8_t rec[13];
    std::memset(rec, 0xEE, sizeof rec);
    t.box->GetData(rec + 1); // a record at an odd offset of a block
    TListBoxRec got;
    std::memcpy(&got, rec + 1, 12);
    EXPECT_EQ(got.List, first);
    EXPECT_EQ(got.Selection, 2);
    EXPECT_EQ(rec[0], 0xEE);

    // SetData frees the old collection and takes the new one.
    TListBoxRec next{Strings({u"Зебра", u"За́ек", u"Last item"}), 1};
    t.box->SetData(&next);
    EXPECT_EQ(t.box->List, next.List);
    EXPECT_EQ(t.box->Focused, 1);
    EXPECT_EQ(t.box->Range, 3);
    EXPECT_EQ(t.Row(0), u" Зебра              ");
    // "За́ек" takes four cells: the accent stays with its letter.
    const char16_t* cells[] = {u"З", u"а\u0301", u"е", u"к", u" "};
    for (int x = 1; x <= 5; ++x)
        EXPECT_EQ(t.s.screen.Cell(x, 1).TextView(), cells[x - 1]) << x;

    // The collection it already holds is kept, not freed.
    t.box->SetData(&next);
    t.box->NewList(next.List);
    EXPECT_EQ(t.box->List->Count, 3);

    // An index beyond the items focuses the last one, still in view.
    TListBoxRec far{Strings({u"p", u"q", u"r"}), 99};
    t.box->SetData(&far);
    EXPECT_EQ(t.box->Focused, 2);
    EXPECT_EQ(t.box->TopItem, 0);
    EXPECT_EQ(t.Row(2), u" r                  ");

    t.box->NewList(nullptr);
    EXPECT_EQ(t.box->Range, 0);
    EXPECT_EQ(t.box->List, nullptr);
    EXPECT_EQ(t.box->GetFocusedItem(), nullptr);
}

TEST(ListBox, FreeingTheOwnerInEitherOrderIsClean)
{
    // The bar in front of the list or behind it: freeing the group must not
    // reach a bar that has gone (the sanitizers watch this).
    for (bool barFirst : {true, false}) {
        MemoryScreen screen(30, 10);
        auto* root = new TestRoot();
        auto* g = new TGroup(TRect(0, 0, 30, 10));
        root->Insert(g);
        auto* bar = new TScrollBar(TRect(20, 0, 21, 5));
        auto* box = new TListBox(TRect(0, 0, 20, 5), 1, bar);
        if (barFirst)
            g->Insert(bar);
        g->Insert(box);
        if (!barFirst)
            g->Insert(bar);
        box->NewList(Strings({u"a", u"b"}));
        g->SetState(sfActive, true);
        box->Select();
        TObject::Free(root);
    }
}

TEST(ListBox, ItemsFilledByPositionAreFocusedAndRemovedByIdentity)
{
    // The demo's list, in the order given: not the key order.
    const std::vector<const char16_t*> texts{u"Зебра", u"林檎",     u"Third", u"Peach", u"За\u0301ек",
                                             u"Item six", u"Jaguar", u"Melon", u"Ninth", u"Last item"};
    for (int32_t i = 0; i < int32_t(texts.size()); ++i) {
        Scene t;
        auto* list = new TUnicodeStringCollection(10, 5);
        for (const char16_t* s : texts)
            list->AtInsert(list->Count, s);
        t.box->NewList(list);
        void* item = list->At(i);
        t.box->SetFocusedItem(item);
        EXPECT_EQ(t.box->Focused, i) << i;
        EXPECT_EQ(t.box->GetFocusedItem(), item) << i;

        // Through the collection, as a list dialog's handler would.
        list->FreeEntry(item);
        t.box->SetRange(list->Count);
        EXPECT_EQ(list->Count, 9) << i;
        for (int32_t k = 0; k < list->Count; ++k)
            EXPECT_EQ(list->Str(k), texts[size_t(k < i ? k : k + 1)]) << i << " " << k;
    }
}
