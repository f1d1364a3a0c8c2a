// Groups: the child list, ownership, selection and focus, event routing and
// modal execution.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/screen_fixture.h"
#include "views/commandset.h"
#include "views/group.h"
#include "views/view.h"

using namespace korvane;
using namespace korvane::test;

namespace {

// Drives TGroup through small view subclasses and checks what each child saw and what state the
// group ended in. Recorder writes to the vector gLog points at, and stays silent while that
// pointer is null, so a routing test opens a LogScope before it builds its views and sends events.
// Children are allocated with new and handed to a group, which frees them; a view that was
// removed, or run by ExecView without an owner, is freed by the test. Modal tests queue events on
// the scene's root with Script first, because ExecView returns only once the run has ended.
std::vector<std::string>* gLog = nullptr;

// Logs every event it gets as "<name>:<kind>[:phase]" and optionally clears
// events of one kind.
class Recorder : public TView {
public:
    // The options are ORed into what the base constructor set, so its own bits survive. Broadcasts
    // have to be added to EventMask, since a group passes a view only the kinds named there.
    Recorder(const TRect& r, std::string name, uint16_t options = 0) : TView(r), name(std::move(name))
    {
        Options |= options;
        EventMask |= evBroadcast;
    }
    // The base class runs first and may clear the event, for example a click that only selects the
    // view. Such an event is not logged, which is how the tests tell a swallowed click from a
    // delivered one.
    void HandleEvent(TEvent& e) override
    {
        TView::HandleEvent(e);
        if (e.What == evNothing)
            return;
        std::string entry = name + ":" + Kind(e.What);
        // The owner's Phase is read while the event is being delivered, so it names the pass that
        // brought it. A key in the first pass gives "pre:key:pre"; broadcasts and mouse events get
        // no suffix, as in "b:broadcast" or "a:down".
        if (Owner && (e.What & FocusedEvents))
            entry += Owner->Phase == phPreProcess ? ":pre" : Owner->Phase == phPostProcess ? ":post" : ":focused";
        if (gLog)
            gLog->push_back(entry);
        // Clearing comes after logging, so the view that takes an event still shows up as its last
        // entry.
        if (e.What & takes)
            ClearEvent(e);
    }
    // Only the request to release the focus can be refused, through releaseFocus; any other
    // command is accepted.
    bool Valid(uint16_t command) override
    {
        ++validCalls;
        return command == cmReleasedFocus ? releaseFocus : true;
    }
    static std::string Kind(uint32_t what)
    {
        switch (what) {
        case evKeyDown: return "key";
        case evCommand: return "command";
        case evBroadcast: return "broadcast";
        case evMouseDown: return "down";
        default: return "other";
        }
    }
    std::string name;
    // A mask of event kinds to clear, such as evCommand; 0 lets everything pass on.
    uint32_t takes = 0;
    bool releaseFocus = true;
    int validCalls = 0;
};

// A group that logs the broadcasts its children send it.
class BroadcastLog : public TGroup {
public:
    using TGroup::TGroup;
    // The broadcast is noted before the base class routes it to the children, so the entry holds
    // what arrived even if a child clears the event.
    void HandleEvent(TEvent& e) override
    {
        if (e.What == evBroadcast)
            seen.push_back({e.Command, e.InfoPtr});
        TGroup::HandleEvent(e);
    }
    std::vector<std::pair<uint32_t, void*>> seen;
};

// Points gLog at its own vector for as long as it lives and sets it back to null at the end, so
// only one scope may be open at a time. Declare it before the views: it is then destroyed after
// them, and events sent while they are torn down still find a valid log.
struct LogScope {
    std::vector<std::string> log;
    LogScope() { gLog = &log; }
    ~LogScope() { gLog = nullptr; }
    // The entries without the focus and cursor broadcasts.
    std::vector<std::string> Clicks() const
    {
        // Comparing the end of the entry is enough, because mouse entries carry no phase suffix.
        std::vector<std::string> r;
        for (const std::string& s : log)
            if (s.ends_with(":down"))
                r.push_back(s);
        return r;
    }
};

// Counts live instances, to check that groups free what they own.
class Counted : public TView {
public:
    explicit Counted(const TRect& r) : TView(r) { ++live; }
    ~Counted() override { --live; }
    // Shared by every test in the program, so a test sets it to 0 before it counts.
    static int live;
};
int Counted::live = 0;

// Two bytes of data: its tag and a counter.
class DataView : public TView {
public:
    DataView(uint8_t tag) : TView(TRect(0, 0, 1, 1)), tag(tag) {}
    uint32_t DataSize() override { return 2; }
    // Writes exactly the two bytes that DataSize announces; one more would run into the next
    // child's part of the group's record.
    void GetData(void* rec) override
    {
        uint8_t* b = static_cast<uint8_t*>(rec);
        b[0] = tag;
        b[1] = value;
    }
    // Reads only the counter byte and leaves the tag alone, so a record with zeros in the tag
    // places is good enough as input.
    void SetData(void* rec) override { value = static_cast<uint8_t*>(rec)[1]; }
    uint8_t tag;
    uint8_t value = 0;
};

} // namespace

TEST(GroupList, InsertOrderIndexAndData)
{
    TGroup g(TRect(0, 0, 10, 10));
    DataView* a = new DataView('A');
    DataView* b = new DataView('B');
    g.Insert(a);
    g.Insert(b);
    // Insert puts a view in front of the others, so b, inserted second, is First and a is Last.
    // IndexOf counts from 1 at the front and keeps 0 for "not a child".
    EXPECT_EQ(g.First(), b);
    EXPECT_EQ(g.Last, a);
    EXPECT_EQ(g.IndexOf(b), 1);
    EXPECT_EQ(g.IndexOf(a), 2);
    EXPECT_EQ(g.IndexOf(nullptr), 0);
    EXPECT_EQ(b->NextView(), a);
    EXPECT_EQ(a->NextView(), nullptr);
    // NextView and PrevView stop with null at the ends of the list, while Prev goes round from the
    // first view to the last.
    EXPECT_EQ(a->PrevView(), b);
    EXPECT_EQ(b->PrevView(), nullptr);
    EXPECT_EQ(a->Prev(), b);
    EXPECT_EQ(b->Prev(), a); // the list is circular

    // The record is the children's records in insertion order.
    ASSERT_EQ(g.DataSize(), 4u);
    // Insertion order runs from the back of the list to the front: a fills bytes 0 and 1, b fills
    // bytes 2 and 3, although First() is b.
    a->value = 1;
    b->value = 2;
    uint8_t rec[4] = {};
    g.GetData(rec);
    const uint8_t expected[4] = {'A', 1, 'B', 2};
    EXPECT_EQ(std::memcmp(rec, expected, 4), 0);
    uint8_t in[4] = {0, 7, 0, 9};
    g.SetData(in);
    EXPECT_EQ(a->value, 7);
    EXPECT_EQ(b->value, 9);

    // InsertBefore places views in depth; bad requests are ignored.
    TView* c = new TView(TRect(0, 0, 1, 1));
    // The list goes from b, a to b, c, a, which puts c at index 2.
    g.InsertBefore(c, a);
    EXPECT_EQ(g.IndexOf(c), 2);
    // Had the request been carried out, c would now be first with index 1.
    g.InsertBefore(c, b); // already owned
    EXPECT_EQ(g.IndexOf(c), 2);
    TGroup other(TRect(0, 0, 1, 1));
    TView* d = new TView(TRect(0, 0, 1, 1));
    // The target is not a child of g, so d stays without an owner and can still be inserted
    // further down, where g takes it over.
    g.InsertBefore(d, &other); // target of another group
    EXPECT_EQ(d->Owner, nullptr);
    g.InsertBefore(nullptr, nullptr);
    g.InsertBefore(d, nullptr); // at the back
    EXPECT_EQ(g.Last, d);
    // The search starts at the front, and the second mask is 0 and demands nothing, so the first
    // visible view, b, is found.
    EXPECT_EQ(g.FirstMatch(sfVisible, 0), b);
}

TEST(GroupList, CenteringOnInsert)
{
    TGroup g(TRect(0, 0, 41, 21));
    TView* v = new TView(TRect(1, 1, 11, 6));
    v->Options |= ofCentered;
    g.Insert(v);
    // The view is 10 by 5 in a group of 41 by 21: (41 - 10) / 2 is 15 after rounding down and (21
    // - 5) / 2 is 8. The size stays and the old origin 1,1 is dropped.
    EXPECT_EQ(v->GetBounds(), TRect(15, 8, 25, 13));
}

TEST(GroupList, DeleteKeepsTheViewAliveAndVisible)
{
    TGroup g(TRect(0, 0, 10, 10));
    TView* v = new TView(TRect(0, 0, 1, 1));
    // Set before Insert, because the group picks its current view during the insertion.
    v->Options |= ofSelectable;
    g.Insert(v);
    EXPECT_EQ(g.Current, v);
    g.Delete(v);
    EXPECT_EQ(v->Owner, nullptr);
    EXPECT_EQ(v->Next, nullptr);
    EXPECT_TRUE(v->GetState(sfVisible));
    EXPECT_EQ(g.Current, nullptr);
    EXPECT_EQ(g.Last, nullptr);
    // After Delete no group owns the view, so freeing it falls to the test.
    TObject::Free(v);
}

TEST(GroupList, ForEachSurvivesDeletingTheVisitedChild)
{
    TGroup g(TRect(0, 0, 10, 10));
    std::vector<TView*> views;
    for (int i = 0; i < 4; ++i) {
        views.push_back(new TView(TRect(0, 0, 1, 1)));
        views.back()->Options |= ofSelectable;
        g.Insert(views.back());
    }
    // Each Insert goes to the front, so views[3] is both the first view visited and the current
    // one. Freeing it hits the list head and Current at the same time.
    ASSERT_EQ(g.Current, views[3]);
    std::vector<TView*> visited;
    g.ForEach([&](TView* p) {
        visited.push_back(p);
        // The walk must know the next view before it calls back: after this Free, reading the link
        // from the visited view would touch freed memory.
        if (p == views[3])
            TObject::Free(p); // the current view

    });
    EXPECT_EQ(visited, (std::vector<TView*>{views[3], views[2], views[1], views[0]}));
    // With views[3] gone, views[2] has moved up to the first place.
    EXPECT_EQ(g.IndexOf(views[2]), 1);
    EXPECT_EQ(g.FirstThat([&](TView* p) { return p == views[1]; }), views[1]);
}

TEST(GroupOwnership, FreeingAGroupFreesItsChildrenOnce)
{
    Counted::live = 0;
    {
        ViewScene s(20, 5);
        TGroup* window = s.Add(new TGroup(TRect(0, 0, 10, 5)));
        TGroup* inner = new TGroup(TRect(1, 1, 5, 4));
        window->Insert(inner);
        // One counted view sits a level deeper than the other two, so reaching 0 needs the free to
        // go down through inner as well.
        inner->Insert(new Counted(TRect(0, 0, 1, 1)));
        window->Insert(new Counted(TRect(0, 0, 1, 1)));
        window->Insert(new Counted(TRect(2, 2, 3, 3)));
        EXPECT_EQ(Counted::live, 3);
        TObject::Free(window);
        // A child destroyed twice would push the counter below 0, so this checks for double frees
        // as well as for leaks.
        EXPECT_EQ(Counted::live, 0);
        // Freeing the window also took it out of the desk's list; otherwise the desk would keep a
        // pointer to freed memory.
        EXPECT_EQ(s.desk->First(), nullptr);
        s.desk->Insert(new Counted(TRect(0, 0, 1, 1)));
    }
    // The scene's root freed the rest.
    EXPECT_EQ(Counted::live, 0);
    // A group destroyed without Done still frees its children.
    {
        TGroup g(TRect(0, 0, 5, 5));
        g.Insert(new Counted(TRect(0, 0, 1, 1)));
    }
    EXPECT_EQ(Counted::live, 0);
}

TEST(Focus, SetCurrentMovesSelectionFocusAndTellsTheOwner)
{
    ViewScene s(20, 5);
    BroadcastLog* g = s.Add(new BroadcastLog(TRect(0, 0, 20, 5)));
    // The sfFocused checks on the children rest on g holding the focus itself.
    ASSERT_TRUE(g->GetState(sfFocused));
    Recorder* a = new Recorder(TRect(0, 0, 5, 1), "a", ofSelectable);
    Recorder* b = new Recorder(TRect(5, 0, 10, 1), "b", ofSelectable);
    g->Insert(a);
    g->Insert(b);
    // Each insertion of a selectable view re-picks the front-most one.
    EXPECT_EQ(g->Current, b);
    EXPECT_TRUE(b->GetState(sfSelected | sfFocused));
    EXPECT_FALSE(a->GetState(sfSelected));
    // The two insertions have already sent focus broadcasts; only those caused by Select are of
    // interest.
    g->seen.clear();
    a->Select();
    EXPECT_EQ(g->Current, a);
    EXPECT_TRUE(a->GetState(sfSelected | sfFocused));
    // The two bits are asked for separately, so either one left on b fails the test.
    EXPECT_FALSE(b->GetState(sfSelected) || b->GetState(sfFocused));
    // The order is part of the contract: the old view's release comes before the new view's
    // receipt, and InfoPtr names the view concerned.
    const std::vector<std::pair<uint32_t, void*>> expected = {{cmReleasedFocus, b}, {cmReceivedFocus, a}};
    std::vector<std::pair<uint32_t, void*>> focusMessages;
    // Other broadcasts, such as those about the cursor, may arrive in between and are left out of
    // the comparison.
    for (auto m : g->seen)
        if (m.first == cmReleasedFocus || m.first == cmReceivedFocus)
            focusMessages.push_back(m);
    EXPECT_EQ(focusMessages, expected);

    // SetCursor to the current place redraws the cursor but sends nothing.
    g->seen.clear();
    a->SetCursor(0, 0);
    EXPECT_TRUE(g->seen.empty());
    a->SetCursor(1, 0);
    ASSERT_EQ(g->seen.size(), 1u);
    EXPECT_EQ(g->seen[0].first, cmCursorChanged);
}

TEST(Focus, FocusNextSkipsDisabledAndHiddenViews)
{
    ViewScene s(20, 5);
    TGroup* g = s.Add(new TGroup(TRect(0, 0, 20, 5)));
    std::vector<Recorder*> v;
    for (int i = 0; i < 4; ++i) {
        v.push_back(new Recorder(TRect(i, 0, i + 1, 1), std::string(1, char('a' + i)), ofSelectable));
        // A null target means the back of the list, so list order matches the index in v: a, b, c,
        // d from front to back.
        g->InsertBefore(v.back(), nullptr); // a is first, d last
    }
    // The insertions may have changed the current view, so the starting point is set explicitly.
    g->SetCurrent(v[0], NormalSelect);
    v[1]->SetState(sfDisabled, true);
    v[2]->Hide();
    // From v[0] the search passes the disabled v[1] and the hidden v[2] and lands on v[3].
    EXPECT_TRUE(g->FocusNext(true));
    EXPECT_EQ(g->Current, v[3]);
    g->SelectNext(true); // around the circle
    EXPECT_EQ(g->Current, v[0]);
    // Backwards from the first view wraps round to the last one, v[3].
    g->SelectNext(false);
    EXPECT_EQ(g->Current, v[3]);
    // Nothing else to go to: true, the focus stays.
    v[0]->SetState(sfDisabled, true);
    EXPECT_TRUE(g->FocusNext(true));
    EXPECT_EQ(g->Current, v[3]);

    // A current view that refuses to let the focus go keeps it.
    v[0]->SetState(sfDisabled, false);
    // With ofValidate set, leaving v[3] first asks its Valid(cmReleasedFocus). The answer is now
    // false, so both FocusNext and Focus report false and Current stays.
    v[3]->Options |= ofValidate;
    v[3]->releaseFocus = false;
    EXPECT_FALSE(g->FocusNext(true));
    EXPECT_FALSE(v[0]->Focus());
    EXPECT_EQ(g->Current, v[3]);
    // The group's answer follows its children: false for the refused release, true for cmOK, which
    // no Recorder turns down.
    EXPECT_FALSE(g->Valid(cmReleasedFocus));
    EXPECT_TRUE(g->Valid(cmOK));
    v[3]->releaseFocus = true;
    EXPECT_TRUE(v[0]->Focus());
    EXPECT_EQ(g->Current, v[0]);
}

TEST(Focus, SelectDefaultAndTopSelect)
{
    ViewScene s(20, 5);
    auto selectable = [](TView* v) {
        v->Options |= ofSelectable;
        return v;
    };
    s.Add(selectable(new TView(TRect(0, 0, 2, 1))));
    TView* def = selectable(new TView(TRect(2, 0, 4, 1)));
    def->State |= sfDefault;
    // Placed at the back, so that the front-most pick made on insertion does not choose it and
    // SelectDefault has a real change to make.
    s.desk->InsertBefore(def, nullptr);
    TView* front = s.Add(selectable(new TView(TRect(4, 0, 6, 1))));
    EXPECT_EQ(s.desk->Current, front);
    s.desk->SelectDefault();
    EXPECT_EQ(s.desk->Current, def);
    // A top-select view comes to the front when selected.
    def->Options |= ofTopSelect;
    // def is already current at this point. Moving the selection away first makes the next Select
    // a real change, which is what brings the view to the front.
    front->Select();
    def->Select();
    EXPECT_EQ(s.desk->First(), def);
    EXPECT_EQ(s.desk->Current, def);
}

TEST(Routing, FocusedEventsGoPreFocusedPost)
{
    LogScope scope;
    TGroup g(TRect(0, 0, 20, 5));
    Recorder* pre = new Recorder(TRect(0, 0, 1, 1), "pre", ofPreProcess);
    // This view has three roles at once, so a single key reaches it three times, once in each
    // pass.
    Recorder* both = new Recorder(TRect(1, 0, 2, 1), "both", ofSelectable | ofPreProcess | ofPostProcess);
    Recorder* post = new Recorder(TRect(2, 0, 3, 1), "post", ofPostProcess);
    Recorder* idle = new Recorder(TRect(3, 0, 4, 1), "idle");
    // Inserted from back to front: the list then reads both, pre, idle, post from the front.
    g.Insert(post);
    g.Insert(idle);
    g.Insert(pre);
    g.Insert(both); // front-most, and current
    ASSERT_EQ(g.Current, both);
    TEvent e = KeyDown(kbF2);
    g.HandleEvent(e);
    // The first and last passes each go front to back over the views with the matching option, and
    // the middle one goes to the current view alone. idle has neither option and is not current,
    // so the key misses it.
    const std::vector<std::string> expected = {
        "both:key:pre", "pre:key:pre", "both:key:focused", "both:key:post", "post:key:post",
    };
    EXPECT_EQ(scope.log, expected);

    // Once handled, later steps see nothing.
    scope.log.clear();
    // both stands in front of pre and still logs the command; pre logs and clears it, which cuts
    // off the focused and the last pass.
    pre->takes = evCommand;
    e = CommandEvent(cmHelp);
    g.HandleEvent(e);
    EXPECT_EQ(scope.log, (std::vector<std::string>{"both:command:pre", "pre:command:pre"}));
    EXPECT_EQ(e.What, evNothing);
    // A cleared event names the view that cleared it in InfoPtr.
    EXPECT_EQ(e.InfoPtr, pre);
}

TEST(Routing, DisabledViewsMissKeysButGetBroadcasts)
{
    LogScope scope;
    TGroup g(TRect(0, 0, 20, 5));
    // With ofPreProcess, and with bounds that cover the clicked cell, a would see both the key and
    // the click if it were not disabled.
    Recorder* a = new Recorder(TRect(0, 0, 5, 5), "a", ofSelectable | ofPreProcess);
    Recorder* b = new Recorder(TRect(0, 0, 5, 5), "b");
    g.Insert(a);
    g.Insert(b);
    a->SetState(sfDisabled, true);
    b->SetState(sfDisabled, true);
    TEvent e = KeyDown(kbF2);
    g.HandleEvent(e);
    e = Mouse(evMouseDown, 1, 1);
    g.HandleEvent(e);
    EXPECT_TRUE(scope.log.empty());
    e = BroadcastEvent(cmCommandSetChanged);
    g.HandleEvent(e);
    EXPECT_EQ(scope.log, (std::vector<std::string>{"b:broadcast", "a:broadcast"}));
    // A view only gets the kinds in its EventMask.
    scope.log.clear();
    // Enabled again, so that the mask is the only thing left that can keep the broadcast from a.
    a->SetState(sfDisabled, false);
    a->EventMask &= uint16_t(~evBroadcast);
    e = BroadcastEvent(cmCommandSetChanged);
    g.HandleEvent(e);
    EXPECT_EQ(scope.log, (std::vector<std::string>{"b:broadcast"}));
}

TEST(Routing, MouseGoesToTheFrontMostVisibleViewUnderIt)
{
    LogScope scope;
    ViewScene s(20, 5);
    Recorder* back = s.Add(new Recorder(TRect(0, 0, 10, 5), "back"));
    Recorder* front = s.Add(new Recorder(TRect(5, 0, 15, 5), "front"));
    // Added last, it lies in front and covers the whole width; if hidden views took part it would
    // win every click.
    Recorder* hidden = s.Add(new Recorder(TRect(0, 0, 20, 5), "hidden"));
    hidden->Hide();
    struct Case {
        int x;
        const char* who;
    };
    // Column 2 lies in back alone, 7 in both, where front wins, and 12 in front alone. Column 17
    // is covered only by the hidden view, so nothing is logged.
    for (Case c : {Case{2, "back:down"}, Case{7, "front:down"}, Case{12, "front:down"}, Case{17, ""}}) {
        scope.log.clear();
        TEvent e = Mouse(evMouseDown, c.x, 2);
        s.root->HandleEvent(e);
        EXPECT_EQ(scope.log, c.who[0] ? std::vector<std::string>{c.who} : std::vector<std::string>{}) << c.x;
    }
    (void)back;
    (void)front;
}

TEST(Routing, ClickSelectsAndFirstClickPassesTheClickOn)
{
    LogScope scope;
    ViewScene s(20, 5);
    Recorder* a = s.Add(new Recorder(TRect(0, 0, 5, 1), "a", ofSelectable));
    Recorder* b = s.Add(new Recorder(TRect(5, 0, 10, 1), "b", ofSelectable | ofFirstClick));
    Recorder* c = s.Add(new Recorder(TRect(10, 0, 15, 1), "c", ofSelectable));
    ASSERT_EQ(s.desk->Current, c);

    TEvent e = Mouse(evMouseDown, 1, 0);
    s.root->HandleEvent(e);
    EXPECT_EQ(s.desk->Current, a);
    EXPECT_TRUE(scope.Clicks().empty()); // swallowed by the selection
    EXPECT_EQ(e.What, evNothing);
    // The same view is clicked again. It is current now, so the click has nothing to select and is
    // delivered.
    e = Mouse(evMouseDown, 2, 0);
    s.root->HandleEvent(e);
    EXPECT_EQ(scope.Clicks(), (std::vector<std::string>{"a:down"})); // selected now

    scope.log.clear();
    // With ofFirstClick one press does both: b becomes current and still receives the click.
    e = Mouse(evMouseDown, 6, 0);
    s.root->HandleEvent(e);
    EXPECT_EQ(s.desk->Current, b);
    EXPECT_EQ(scope.Clicks(), (std::vector<std::string>{"b:down"}));

    // A view that refuses to give up the focus keeps it; the click is eaten.
    scope.log.clear();
    b->Options |= ofValidate;
    b->releaseFocus = false;
    // Column 11 belongs to c, which can only be selected if b gives up the focus.
    e = Mouse(evMouseDown, 11, 0);
    s.root->HandleEvent(e);
    EXPECT_EQ(s.desk->Current, b);
    EXPECT_TRUE(scope.Clicks().empty());
    EXPECT_FALSE(c->GetState(sfSelected));
    b->releaseFocus = true;
}

namespace {

// A dialog-like modal group; its "button" child ends it on cmOK.
class Button : public TView {
public:
    // Selectable, so that the dialog makes it current and commands reach it in the focused pass.
    Button() : TView(TRect(1, 1, 5, 2)) { Options |= ofSelectable; }
    void HandleEvent(TEvent& e) override
    {
        TView::HandleEvent(e);
        if (e.What == evCommand && (e.Command == cmOK || e.Command == cmNo)) {
            // The button is not modal itself; the call ends the run of the modal group around it.
            EndModal(e.Command);
            // Cleared so that the command does not go on to the root as unhandled.
            ClearEvent(e);
        }
    }
};

class Dialog : public TGroup {
public:
    Dialog() : TGroup(TRect(2, 1, 18, 6))
    {
        button = new Button();
        Insert(button);
    }
    void HandleEvent(TEvent& e) override
    {
        // The children get the event first; cmZoom is handled here only if none of them took it.
        TGroup::HandleEvent(e);
        if (e.What == evCommand && e.Command == cmZoom) {
            // Changes the global command set on purpose, so the test can see ExecView put the old
            // one back.
            EnableCommands({cmZoom, cmClose});
            DisableCommands({cmQuit});
            ClearEvent(e);
        }
    }
    bool Valid(uint16_t command) override
    {
        ++validCalls;
        // Each refused cmOK uses up one refusal. With refusals at 1 the first cmOK gets false and
        // the second goes on to the base class's check.
        if (command == cmOK && refusals > 0) {
            --refusals;
            return false;
        }
        return TGroup::Valid(command);
    }
    Button* button;
    int refusals = 0;
    int validCalls = 0;
    TView* topDuringRun = nullptr;
    uint16_t Execute() override
    {
        // Noted before the loop starts, to show that ExecView makes the dialog the top view before
        // calling Execute.
        topDuringRun = TheTopView;
        return TGroup::Execute();
    }
};

} // namespace

TEST(Modal, ExecViewReturnsTheEndCommandAndRestoresEverything)
{
    ViewScene s(20, 8);
    s.AddBackground();
    TView* other = s.Add(new TView(TRect(0, 0, 2, 2)));
    other->Options |= ofSelectable;
    other->Select();
    // Copies of the global state from before the run, to compare with after it.
    const TCommandSet before = CurCommandSet;
    TView* topBefore = TheTopView;

    Dialog* d = new Dialog();
    // The order matters: a key nobody handles, then the command that changes the command set, and
    // cmOK last because it ends the run.
    s.root->Script({KeyDown(kbF2), CommandEvent(cmZoom), CommandEvent(cmOK)});
    EXPECT_EQ(s.desk->ExecView(d), cmOK);
    EXPECT_EQ(d->topDuringRun, d);
    EXPECT_TRUE(CurCommandSet == before);
    EXPECT_EQ(TheTopView, topBefore);
    EXPECT_EQ(d->Owner, nullptr); // it had none before
    EXPECT_EQ(s.desk->Current, other);
    EXPECT_TRUE(other->GetState(sfSelected | sfFocused));
    EXPECT_FALSE(d->GetState(sfModal));
    EXPECT_FALSE(d->GetState(sfSelected) || d->GetState(sfFocused));
    EXPECT_EQ(d->Options & ofSelectable, ofSelectable);
    // The unhandled key climbed to the root.
    ASSERT_EQ(s.root->unhandled.size(), 1u);
    EXPECT_EQ(s.root->unhandled[0].KeyCode, kbF2);
    // The end command is handed back as the result and does not stay behind in the group.
    EXPECT_EQ(d->EndState, 0);
    // The dialog has gone from the screen, so the cells it covered must look as a full redraw of
    // the remaining views would leave them.
    EXPECT_EQ(s.DiffFromFullRedraw(), "");
    TObject::Free(d);
}

TEST(Modal, RefusedEndRestartsTheLoop)
{
    ViewScene s(20, 8);
    Dialog* d = new Dialog();
    d->refusals = 1;
    // The first cmOK is refused, F2 is read by the loop that carries on, and the second cmOK ends
    // it.
    s.root->Script({CommandEvent(cmOK), KeyDown(kbF2), CommandEvent(cmOK)});
    EXPECT_EQ(s.desk->ExecView(d), cmOK);
    // One check for each cmOK. That nothing remains in the script shows the key between them was
    // read too.
    EXPECT_EQ(d->validCalls, 2);
    EXPECT_EQ(s.root->Remaining(), 0u);
    TObject::Free(d);
}

TEST(Modal, EndModalFromAControlEndsTheDialogAndNestedRunsUnwind)
{
    ViewScene s(20, 8);
    Dialog* outer = new Dialog();
    s.desk->Insert(outer); // owned: it stays in the desk afterwards
    // The inner dialog runs from inside the outer one, started by a command.
    class Opener : public TView {
    public:
        // The opener is not selectable and cannot be current, so the pass after the focused view
        // is its way of getting commands.
        Opener() : TView(TRect(0, 0, 1, 1)) { Options |= ofPostProcess; }
        void HandleEvent(TEvent& e) override
        {
            if (e.What == evCommand && e.Command == cmNew) {
                // Cleared before the nested run starts, so that cmNew is already used up when
                // control returns to the outer dialog.
                ClearEvent(e);
                inner = new Dialog();
                innerResult = Owner->ExecView(inner);
                // Read after the inner run has returned while the outer one is still going, so
                // outer must be the top view again.
                topAfterInner = TheTopView;
                TObject::Free(inner);
            }
        }
        Dialog* inner = nullptr;
        uint16_t innerResult = 0;
        TView* topAfterInner = nullptr;
    };
    Opener* opener = new Opener();
    outer->Insert(opener);
    // cmNew makes the opener start the inner dialog, whose button takes cmNo and ends it. The
    // outer loop then reads cmOK. If the inner end had also ended the outer run, that run would
    // return something else.
    s.root->Script({CommandEvent(cmNew), CommandEvent(cmNo), CommandEvent(cmOK)});
    EXPECT_EQ(s.desk->ExecView(outer), cmOK);
    EXPECT_EQ(opener->innerResult, cmNo);
    EXPECT_EQ(opener->topAfterInner, outer);
    // The desk owned outer before the run and still does, so the scene frees it and the test must
    // not.
    EXPECT_EQ(outer->Owner, s.desk);
    EXPECT_EQ(TheTopView, nullptr);
}

// The modal view frees views of the group that runs it: the one that was
// current (the remembered one) or another. Neither the freed view nor a
// removed one is restored; the first selectable view takes over.
TEST(Modal, ViewFreedOrRemovedDuringTheRunIsNotRestored)
{
    class Closer : public TGroup {
    public:
        Closer() : TGroup(TRect(2, 1, 18, 6)) {}
        void HandleEvent(TEvent& e) override
        {
            TGroup::HandleEvent(e);
            if (e.What != evCommand)
                return;
            if (e.Command == cmClose && victim) {
                TObject::Free(victim);
                // Forgotten once freed, so a second cmClose or cmNext does nothing.
                victim = nullptr;
            } else if (e.Command == cmNext && victim) {
                // Delete only unlinks the view. It lives on without an owner, and the test frees
                // it later.
                victim->Owner->Delete(victim);
            } else if (e.Command == cmOK) {
                EndModal(cmOK);
            }
            ClearEvent(e);
        }
        TView* victim = nullptr;
    };
    struct {
        const char* name;
        bool freeCurrent; // else the other view
        uint16_t how;     // cmClose frees, cmNext only removes
    } cases[] = {
        {"current_freed", true, cmClose},
        {"current_removed", true, cmNext},
        {"other_freed", false, cmClose},
    };
    for (const auto& c : cases) {
        ViewScene s(20, 8);
        TView* a = s.Add(new TView(TRect(0, 0, 2, 2)));
        TView* b = s.Add(new TView(TRect(3, 0, 5, 2)));
        a->Options |= ofSelectable;
        b->Options |= ofSelectable;
        // Makes b the current view when the run starts, the one ExecView would go back to
        // afterwards.
        b->Select();
        // If b is the victim, a is the only selectable view left and takes over; if a is the
        // victim, b is restored as usual.
        TView* survivor = c.freeCurrent ? a : b;
        Closer* d = new Closer();
        d->victim = c.freeCurrent ? b : a;
        // Kept only for the removing case, where the view outlives the run. After cmClose the
        // pointer would be dangling, so it stays null.
        TView* removed = c.how == cmNext ? d->victim : nullptr;
        s.root->Script({CommandEvent(c.how), CommandEvent(cmOK)});
        EXPECT_EQ(s.desk->ExecView(d), cmOK) << c.name;
        EXPECT_EQ(s.desk->Current, survivor) << c.name;
        EXPECT_TRUE(survivor->GetState(sfSelected | sfFocused)) << c.name;
        if (removed) {
            EXPECT_EQ(removed->Owner, nullptr);
            EXPECT_FALSE(removed->GetState(sfFocused)) << c.name;
            TObject::Free(removed);
        }
        TObject::Free(d);
    }
}

// A run left by an exception unlinks itself: the top view is the one from
// before, and a later run, in which the current view is freed, finds no
// frame of the ended one.
TEST(Modal, ARunLeftByAnExceptionLeavesNothingBehind)
{
    class Thrower : public TView {
    public:
        Thrower() : TView(TRect(0, 0, 1, 1)) {}
        // Throws instead of running a loop, so the exception leaves through ExecView before any
        // normal return.
        uint16_t Execute() override { throw std::runtime_error("run failed"); }
    };
    ViewScene s(20, 8);
    TView* a = s.Add(new TView(TRect(0, 0, 2, 2)));
    a->Options |= ofSelectable;
    a->Select();
    TView* topBefore = TheTopView;
    EXPECT_THROW(s.desk->ExecView(new Thrower()), std::runtime_error);
    EXPECT_EQ(TheTopView, topBefore);

    class Freer : public TGroup {
    public:
        Freer() : TGroup(TRect(2, 1, 18, 6)) {}
        void HandleEvent(TEvent& e) override
        {
            TGroup::HandleEvent(e);
            if (e.What == evCommand && e.Command == cmClose) {
                // Frees the view that was current before the run, then ends the run in the same
                // command, so no further event comes between the two.
                TObject::Free(victim);
                EndModal(cmOK);
                ClearEvent(e);
            }
        }
        TView* victim = nullptr;
    };
    TView* b = s.Add(new TView(TRect(3, 0, 5, 2)));
    b->Options |= ofSelectable;
    b->Select();
    Freer* d = new Freer();
    d->victim = b;
    s.root->Script({CommandEvent(cmClose)});
    EXPECT_EQ(s.desk->ExecView(d), cmOK);
    // b has been freed by now; only its address is compared, and it is not dereferenced.
    EXPECT_NE(s.desk->Current, b);
    EXPECT_EQ(TheTopView, topBefore);
    TObject::Free(d);
}

TEST(Modal, NilAndPlainViews)
{
    ViewScene s(10, 3);
    const uint16_t current = s.desk->EndState;
    // Without a view there is no run: the result is cmCancel and the desk's EndState keeps its
    // value.
    EXPECT_EQ(s.desk->ExecView(nullptr), cmCancel);
    EXPECT_EQ(s.desk->EndState, current);
    TView* plain = new TView(TRect(0, 0, 1, 1));
    // A plain view has no loop of its own, so its run ends at once with cmCancel and it comes back
    // without an owner.
    EXPECT_EQ(s.desk->ExecView(plain), cmCancel);
    EXPECT_EQ(plain->Owner, nullptr);
    // A modal view that is not a group has no loop to end: nothing happens.
    plain->State |= sfModal;
    plain->EndModal(cmOK);
    TObject::Free(plain);
}
