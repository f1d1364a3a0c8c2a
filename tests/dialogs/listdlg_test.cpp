// List dialogs and command icons: the layout made from the list box and the
// options, New, Edit and Delete from buttons, frame hints and plain
// commands, the hints answering clicks on their own cells only, a chosen
// item ending the dialog, and the list box always showing its collection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/button.h"
#include "dialogs/commandicon.h"
#include "dialogs/listdlg.h"
#include "objects/stringcollection.h"
#include "support/screen_fixture.h"
#include "views/scrollbar.h"

using namespace korvane;
using namespace korvane::test;

namespace {

// The tests pass these two to TListDlg as its edit and new commands, and AppRoot counts or records
// each one that reaches it. That is how a test sees what the dialog asked of the application.
enum : uint16_t { cmAppNew = 1000, cmAppEdit = 1001 };

// The root as an application that answers the list dialog's questions: a
// new item is "new" inserted in order, an edit appends "!" to the item.
class AppRoot : public TestRoot {
public:
    void HandleEvent(TEvent& event) override
    {
        // The base class handles the event first, so the code below sees a command only if the
        // base class has left it as one.
        TestRoot::HandleEvent(event);
        if (event.What != evCommand)
            return;
        if (event.Command == cmAppNew) {
            ++news;
            // box stays null in the test that builds a dialog without a list box; the request is
            // still counted there, but nothing is inserted.
            if (box && box->List)
                static_cast<TUnicodeStringCollection*>(box->List)->Insert(u"new");
            ClearEvent(event);
        } else if (event.Command == cmAppEdit) {
            // The pointer is recorded before the null check below, so an edit request without an
            // item shows up as a null entry.
            edited.push_back(event.InfoPtr);
            // InfoPtr points at the collection's own string, so appending here changes the item in
            // place. No copy goes back to the dialog.
            if (auto* s = static_cast<std::u16string*>(event.InfoPtr))
                *s += u"!";
            ClearEvent(event);
        }
    }
    // Scene points this at its list box; a test that creates AppRoot by itself leaves it null.
    TListBox* box = nullptr;
    int news = 0;
    // Item pointers as received, null included. They are kept only to be compared with the
    // collection's items, not to own them.
    std::vector<void*> edited;
};

// Layout with all buttons but Help and the three hints, over a 20 x 6 list
// box: the dialog is 37 x 15 at (0, 0), the list at (1, 1)-(21, 11) with
// its bar at column 21, the buttons at column 25 on rows 2, 4, 6, 8, 10,
// the hints on row 14: " Ins " 2..6, " Edit " 8..13, " Del " 15..19.
struct Scene {
    // Declared first, so the in-memory screen exists before the views are created and outlives the
    // destructor body that frees them.
    MemoryScreen screen{60, 20};
    AppRoot* root = new AppRoot;
    TUnicodeStringCollection* list = new TUnicodeStringCollection(4, 4);
    TListBox* box = new TListBox(TRect(0, 0, 20, 6), 1, nullptr);
    TListDlg* dlg;

    explicit Scene(std::vector<const char16_t*> items = {u"a", u"b", u"c"},
                   uint16_t options = ldNewButton | ldEditButton | ldDelButton | ldAllIcons)
    {
        // AtInsert at Count appends, so the items keep the order the test gave, whatever order the
        // collection would sort them into.
        for (const char16_t* s : items)
            list->AtInsert(list->Count, std::u16string_view(s));
        box->NewList(list);
        root->box = box;
        // The dialog takes the 20 x 6 box and gives it new bounds, so the coordinates in the tests
        // are those after this call.
        dlg = new TListDlg(u"Items", u"", options, box, cmAppEdit, cmAppNew);
    }
    ~Scene()
    {
        // Tests that insert dlg into root by hand delete it from there before this runs, so the
        // two are separate when freed.
        TObject::Free(dlg);
        TObject::Free(root);
    }
    // Runs the dialog on the events, then Esc.
    uint16_t Run(std::vector<TEvent> events)
    {
        for (const TEvent& e : events)
            root->Script(e);
        // Esc ends the modal loop when none of the events did, which is why the tests of New, Edit
        // and Delete expect cmCancel from Run.
        root->Script(KeyDown(kbEsc));
        return root->ExecView(dlg);
    }
    std::vector<std::u16string> Items() const
    {
        std::vector<std::u16string> v;
        for (int32_t i = 0; i < list->Count; ++i)
            v.push_back(list->Str(i));
        return v;
    }
    // What the list box shows, row by row, down to its first empty row.
    std::vector<std::u16string> Shown()
    {
        // ExecView has returned by the time this is called, so the dialog is inserted again to
        // have it drawn, and deleted below before the destructor frees it.
        root->Insert(dlg);
        std::vector<std::u16string> v;
        // Rows 1 to 10 are the list box's own rows once it has grown to (1, 1)-(21, 11).
        for (int y = 1; y < 11; ++y) {
            // The list starts at column 1. Reading 19 columns from column 2 skips its first cell
            // and stops before the bar at column 21.
            std::u16string row = screen.Text(y).substr(2, 19);
            // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
            // row is erased and the loop ends. A row holding "b" and blanks is cut to "b".
            row.erase(row.find_last_not_of(u' ') + 1);
            if (row.empty())
                break;
            v.push_back(row);
        }
        root->Delete(dlg);
        return v;
    }
};

// Press and release go in as a pair, so a button that was pressed also gets the release that
// completes the click.
std::vector<TEvent> Click(int x, int y) { return {Mouse(evMouseDown, x, y), Mouse(evMouseUp, x, y)}; }

} // namespace

// Five buttons at two rows each need ten rows, so the list box grows from 6 rows to 10. The dialog
// is drawn only after it is inserted, so the bounds are checked first and the screen text last.
TEST(ListDlg, LayoutFollowsTheListBoxAndTheOptions)
{
    Scene t;
    EXPECT_EQ(t.dlg->GetBounds(), TRect(0, 0, 37, 15));
    EXPECT_EQ(t.box->GetBounds(), TRect(1, 1, 21, 11)); // as high as the five buttons
    // An ASSERT, because the next lines dereference the bar.
    ASSERT_NE(t.box->VScrollBar, nullptr);
    EXPECT_EQ(t.box->VScrollBar->Owner, t.dlg);
    EXPECT_EQ(t.box->VScrollBar->GetBounds(), TRect(21, 1, 22, 11));
    // The bar runs over item indexes: three items give a maximum of 2.
    EXPECT_EQ(t.box->VScrollBar->Max, 2);
    EXPECT_EQ(t.dlg->Current, t.box);
    EXPECT_EQ(t.dlg->HelpCtx, 0x0B02);
    EXPECT_EQ(t.dlg->Options & (ofSelectable | ofTopSelect | ofFirstClick), ofSelectable | ofTopSelect | ofFirstClick);

    t.root->Insert(t.dlg);
    struct Row {
        int y;
        int x;
        std::u16string text;
    } rows[] = {
        {2, 25, u"   New   "}, {4, 25, u"   Edit  "}, {6, 25, u"  Delete "}, {8, 25, u"    Ok   "},
        {10, 25, u"  Cancel "}, {14, 2, u" Ins / Edit / Del "},
    };
    // Each text is compared from its own column and only over its own length, so frame and list
    // cells on the same row do not matter.
    for (const Row& r : rows)
        EXPECT_EQ(t.screen.Text(r.y).substr(size_t(r.x), r.text.size()), r.text) << r.y;
    t.root->Delete(t.dlg);
}

TEST(ListDlg, LabelFrameAndBarOptions)
{
    // Each case starts from the same 20 x 6 list box and gives the bounds that dialog and list
    // must end up with. An unframed dialog with a bar is 21 wide, 20 for the list and one for the
    // bar. Help as a sixth button adds two rows, making the height 17 instead of 15.
    struct Case {
        const char* name;
        const char16_t* label;
        uint16_t options;
        TRect dialog, list;
        bool frame, bar;
    } cases[] = {
        {"framed, with a label", u"~I~tems", 0, TRect(0, 0, 23, 9), TRect(2, 2, 22, 8), true, true},
        {"unframed, no bar", u"", ldNoFrame | ldNoScrollBar, TRect(0, 0, 20, 6), TRect(0, 0, 20, 6), false, false},
        {"unframed, a label and a bar", u"~I~tems", ldNoFrame, TRect(0, 0, 21, 7), TRect(0, 2, 20, 8), false, true},
        {"hints without a frame are not made", u"", ldNoFrame | ldAllIcons, TRect(0, 0, 21, 6), TRect(0, 0, 20, 6),
         false, true},
        {"Help makes six buttons", u"", ldAllButtons, TRect(0, 0, 37, 17), TRect(1, 1, 21, 13), true, true},
    };
    MemoryScreen screen(40, 20);
    for (const Case& c : cases) {
        auto* box = new TListBox(TRect(0, 0, 20, 6), 1, nullptr);
        auto* dlg = new TListDlg(u"T", c.label, c.options, box, cmAppEdit, cmAppNew);
        EXPECT_EQ(dlg->GetBounds(), c.dialog) << c.name;
        EXPECT_EQ(box->GetBounds(), c.list) << c.name;
        EXPECT_EQ(dlg->Frame != nullptr, c.frame) << c.name;
        EXPECT_EQ(box->VScrollBar != nullptr, c.bar) << c.name;
        int icons = 0, buttons = 0;
        dlg->ForEach([&](TView* p) {
            // Each cast that succeeds adds one, so the walk counts the icons and buttons among the
            // dialog's subviews.
            icons += dynamic_cast<TCommandIcon*>(p) != nullptr;
            buttons += dynamic_cast<TButton*>(p) != nullptr;
        });
        // The one case that asks for hints has no frame to put them on, so zero is right for the
        // whole table.
        EXPECT_EQ(icons, 0) << c.name;
        // The mask matches if any button bit is set, which is enough here because the cases set
        // either all of them or none.
        EXPECT_EQ(buttons, (c.options & ldAllButtons) ? 6 : 0) << c.name;
        EXPECT_EQ(dlg->Current, box) << c.name;
        TObject::Free(dlg);
    }
}

// The commands must work with no list to act on: New still asks the application, Edit passes a
// null item and Delete changes nothing. The broadcast then ends the dialog with cmOK, so no Esc is
// scripted.
TEST(ListDlg, WithoutAListBoxOnlyTheButtonsAreMade)
{
    MemoryScreen screen(40, 20);
    auto* root = new AppRoot;
    auto* dlg = new TListDlg(u"T", u"~L~abel", ldAllButtons | ldAllIcons, nullptr, cmAppEdit, cmAppNew);
    EXPECT_EQ(dlg->ListBox, nullptr);
    root->Script({CommandEvent(cmNew), CommandEvent(cmEdit), CommandEvent(cmDelete),
                  BroadcastEvent(cmListItemSelected)});
    EXPECT_EQ(root->ExecView(dlg), cmOK);
    EXPECT_EQ(root->news, 1);
    // The braces make a vector with one null element, meaning exactly one edit request that
    // carried no item.
    EXPECT_EQ(root->edited, std::vector<void*>{nullptr});
    TObject::Free(dlg);
    TObject::Free(root);
}

// Each case focuses "b", runs its events and compares the collection, the drawn rows and the box's
// Range. A change that reached the collection but not the box would pass the first check and fail
// the other two.
TEST(ListDlg, NewEditAndDeleteKeepTheListAndTheScreenInStep)
{
    const uint16_t all = ldNewButton | ldEditButton | ldDelButton | ldAllIcons;
    struct Case {
        const char* name;
        uint16_t options;
        std::vector<TEvent> events;
        std::vector<std::u16string> items;
        int news;
        size_t edits;
    } cases[] = {
        {"the Del hint deletes the focused item", all, Click(16, 14), {u"a", u"c"}, 0, 0},
        {"the Delete button", all, Click(28, 6), {u"a", u"c"}, 0, 0},
        {"the Ins hint asks the application for an item", all, Click(3, 14), {u"a", u"b", u"c", u"new"}, 1, 0},
        {"the New button", all, Click(28, 2), {u"a", u"b", u"c", u"new"}, 1, 0},
        {"the Edit hint hands the focused item over", all, Click(10, 14), {u"a", u"b!", u"c"}, 0, 1},
        {"the Edit button", all, Click(28, 4), {u"a", u"b!", u"c"}, 0, 1},
        {"cmDelete without a Delete button or hint", 0, {CommandEvent(cmDelete)}, {u"a", u"c"}, 0, 0},
        {"cmNew without a New button or hint", 0, {CommandEvent(cmNew)}, {u"a", u"b", u"c", u"new"}, 1, 0},
        {"on the \"/\" between hints nothing happens", all, Click(7, 14), {u"a", u"b", u"c"}, 0, 0},
    };
    for (const Case& c : cases) {
        Scene t({u"a", u"b", u"c"}, c.options);
        // Index 1 is "b", the item that the Delete and Edit cases must hit.
        t.box->FocusItem(1);
        EXPECT_EQ(t.Run(c.events), cmCancel) << c.name;
        EXPECT_EQ(t.Items(), c.items) << c.name;
        EXPECT_EQ(t.Shown(), c.items) << c.name;
        EXPECT_EQ(t.box->Range, t.list->Count) << c.name;
        EXPECT_EQ(t.root->news, c.news) << c.name;
        ASSERT_EQ(t.root->edited.size(), c.edits) << c.name;
        if (c.edits) {
            // Same address, not just equal text: the application was handed the collection's own
            // string.
            EXPECT_EQ(t.root->edited[0], t.list->At(1)) << c.name;
        }
    }
}

TEST(ListDlg, EmptyListsAndEveryCellOfTheBottomFrame)
{
    {
        Scene t(std::vector<const char16_t*>{});
        // On an empty list Delete must leave everything alone, while Edit still sends its command.
        t.Run({CommandEvent(cmDelete), CommandEvent(cmEdit)});
        EXPECT_EQ(t.list->Count, 0);
        ASSERT_EQ(t.root->edited.size(), 1u);
        EXPECT_EQ(t.root->edited[0], nullptr); // no item to edit
    }
    // A click on each cell of the bottom row: which command it gave.
    std::string got;
    for (int x = 0; x < 37; ++x) {
        // A new scene for each column, since a click that hits a hint changes the list or the
        // counters and would spoil the next reading.
        Scene t({u"a", u"b", u"c", u"d", u"e"});
        t.Run(Click(x, 14));
        // The list starts with five items, so fewer than five means a deletion. New raises the
        // count and Edit leaves it alone, so one letter is enough for each column.
        got += t.root->news ? 'N' : !t.root->edited.empty() ? 'E' : t.list->Count < 5 ? 'D' : '.';
    }
    // The dots at columns 7 and 14 are the "/" cells between the hints; from column 20 on there is
    // only frame.
    EXPECT_EQ(got, "..NNNNN.EEEEEE.DDDDD.................");
}

TEST(ListDlg, ChoosingAnItemEndsTheDialogWithOk)
{
    struct Case {
        const char* name;
        std::vector<TEvent> events;
    } cases[] = {
        {"double click", {Mouse(evMouseDown, 3, 2), Mouse(evMouseUp, 3, 2), Mouse(evMouseDown, 3, 2, mbLeftButton, true),
                          Mouse(evMouseUp, 3, 2)}},
        {"Space", {KeyDown(u' ')}},
    };
    for (const Case& c : cases) {
        Scene t;
        for (const TEvent& e : c.events)
            t.root->Script(e);
        // F10 is queued behind the choice. A cmOK left over from the choice would be read before
        // it, so reading F10 first proves nothing was left.
        const TEvent marker = KeyDown(kbF10);
        t.root->Script(marker);
        EXPECT_EQ(t.root->ExecView(t.dlg), cmOK) << c.name;
        // Nothing of the choice is left for the next reader (an outer
        // dialog would end too).
        TEvent next;
        t.root->GetEvent(next);
        EXPECT_EQ(next.What, evKeyDown) << c.name;
        EXPECT_EQ(next.KeyCode, kbF10) << c.name;
    }
}

// Without a modal loop to end, the dialog turns the broadcast into cmOK in the event itself and
// also queues a cmOK. The queued command is read before the scripted F10.
TEST(ListDlg, ANonModalListDialogHandsTheChoiceOn)
{
    Scene t;
    t.root->Insert(t.dlg);
    TEvent e = BroadcastEvent(cmListItemSelected, t.box);
    t.dlg->HandleEvent(e);
    EXPECT_EQ(e.What, evCommand);
    EXPECT_EQ(e.Command, cmOK);
    t.root->Script(KeyDown(kbF10));
    TEvent next;
    t.root->GetEvent(next);
    EXPECT_EQ(next.What, evCommand);
    EXPECT_EQ(next.Command, cmOK);
    t.root->GetEvent(next); // the scripted key
    t.root->Delete(t.dlg);
}

TEST(CommandIcon, APressSendsItsCommandToTheOwner)
{
    struct Case {
        const char* name;
        TEvent event;
        bool sent;
    } cases[] = {
        {"a press", Mouse(evMouseDown, 4, 1), true},
        {"a wheel step", Mouse(evMouseDown, 4, 1, mbScrollWheelUp), false},
        {"a release", Mouse(evMouseUp, 4, 1), false},
    };
    // The icon covers columns 2 to 7 of row 1, so (4, 1) is inside it in all three cases and only
    // the kind of event decides.
    for (const Case& c : cases) {
        // The owner records the commands that reach it.
        struct Owner : TGroup {
            using TGroup::TGroup;
            void HandleEvent(TEvent& e) override
            {
                // Recorded before the base class runs, so its handling cannot clear the command
                // first.
                if (e.What == evCommand)
                    got.push_back({e.Command, e.InfoPtr});
                TGroup::HandleEvent(e);
            }
            std::vector<std::pair<uint32_t, void*>> got;
        };
        ViewScene s(20, 4);
        auto* owner = s.Add(new Owner(TRect(0, 0, 20, 4)));
        auto* icon = new TCommandIcon(TRect(2, 1, 8, 2), u" Edit ", cmEdit);
        owner->Insert(icon);
        EXPECT_EQ(s.screen.Text(1).substr(2, 6), u" Edit ");
        TEvent e = c.event;
        s.root->HandleEvent(e);
        // The press must be used up exactly when a command was sent; a wheel step or a release
        // passes through unchanged.
        EXPECT_EQ(e.What == evNothing, c.sent) << c.name;
        ASSERT_EQ(owner->got.size(), c.sent ? 1u : 0u) << c.name;
        if (c.sent) {
            EXPECT_EQ(owner->got[0].first, cmEdit);
            EXPECT_EQ(owner->got[0].second, nullptr);
        }
        EXPECT_TRUE(icon->Options & ofPostProcess);
    }
}
