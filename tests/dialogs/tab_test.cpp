// Tabbed views: the box and title row as drawn for each shown page and for
// titles wider than the box, page switching by click, Alt+letter and
// Ctrl+PgDn/PgUp, Tab and Shift+Tab leaving at the ends of the page, the
// views of hidden pages outside the group and following its size, the data
// record over all pages, and the freeing of every page's views.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dialogs/tab.h"
#include "support/screen_fixture.h"
#include "views/group.h"

using namespace korvane;
using namespace korvane::test;

namespace {

// A control: a letter filling its bounds, a four-byte data record, a
// validity that may refuse, and a count of frees.
class Probe : public TView {
public:
    Probe(const TRect& r, char16_t letter, uint32_t value = 0) : TView(r), letter(letter), value(value)
    {
        Options |= ofSelectable;
    }
    // The count goes up only when a test has set the pointer, and the counter must still exist
    // when the probe is freed.
    ~Probe() override
    {
        if (freed)
            ++*freed;
    }
    void Draw() override
    {
        TDrawBuffer b;
        const char16_t text[1] = {letter};
        MoveChar(b, 0, std::u16string_view(text, 1), 0x1F, uint16_t(Size.X));
        WriteLine(0, 0, Size.X, Size.Y, b);
    }
    uint32_t DataSize() override { return 4; }
    void GetData(void* rec) override { std::memcpy(rec, &value, 4); }
    void SetData(void* rec) override { std::memcpy(&value, rec, 4); }
    bool Valid(uint16_t command) override
    {
        ++asked;
        return !refuse;
    }

    char16_t letter;
    uint32_t value;
    bool refuse = false;
    int asked = 0;
    int* freed = nullptr;
};

// A group with the palette entries the tabbed view reads: 1 the box, 7 and
// 8 the titles, 9 the hot letters.
class Box : public TGroup {
public:
    using TGroup::TGroup;
    PPalette GetPalette() const override
    {
        // The first byte is the number of entries that follow, so palette[1] is entry 1 and 0x7F
        // is entry 8. The array is static because its address is returned to the caller.
        static const uint8_t palette[] = {9, 0x17, 0x07, 0x07, 0x07, 0x07, 0x07, 0x70, 0x7F, 0x7E};
        return palette;
    }
};

// One letter stands for one colour, so the colours of a whole row compare as a string. f, h and a
// are entries 1, 9 and 8 of the Box palette, c is the colour of a Probe and _ that of the
// background.
const std::map<char, uint8_t> Legend = {{'f', 0x17}, {'p', 0x78}, {'h', 0x7E}, {'a', 0x7F}, {'c', 0x1F}, {'_', 0x07}};

// Three pages with titles in three scripts, the third one wide:
//   "~E~nglish": a (2, 3), b (2, 5), no default view
//   "~Р~усский": c (2, 3), d (2, 5), default d
//   "~中~文":    e (2, 3)
// in a box with a control before and one after the tabbed view.
struct Scene {
    // Declared first because the initializer of box already calls s.Add, and members are
    // initialized in declaration order.
    ViewScene s{40, 14};
    Box* box = s.Add(new Box(TRect(0, 0, 40, 14)));
    Probe* before = new Probe(TRect(0, 12, 3, 13), u'<');
    // The rectangles of a to e count from the corner of the tabbed view, not of the box. With that
    // view at column 1, columns 2 to 9 of a appear as screen columns 3 to 10.
    Probe* a = new Probe(TRect(2, 3, 10, 4), u'a', 1);
    Probe* b = new Probe(TRect(2, 5, 10, 6), u'b', 2);
    Probe* c = new Probe(TRect(2, 3, 10, 4), u'c', 3);
    Probe* d = new Probe(TRect(2, 5, 10, 6), u'd', 4);
    Probe* e = new Probe(TRect(2, 3, 10, 4), u'e', 5);
    TTab* tab;
    Probe* after = new Probe(TRect(37, 12, 40, 13), u'>');

    Scene()
    {
        box->Insert(new FillView(box->GetExtent(), u'.', 0x07));
        // The order of insertion matters: it puts before and after on the two sides of the tabbed
        // view in Tab order, and the view inserted last, after, is the current one when a test
        // starts.
        box->Insert(before);
        // The inner calls run first, so the chain is built from the last page back to the first.
        // Items are listed in Tab order, and a null default view means that the first item takes
        // the focus.
        TTabDef* pages = NewTabDef(u"~E~nglish", nullptr, NewTabItem(a, NewTabItem(b, nullptr)),
                                   NewTabDef(u"~Р~усский", d, NewTabItem(c, NewTabItem(d, nullptr)),
                                             NewTabDef(u"~中~文", nullptr, NewTabItem(e, nullptr), nullptr)));
        tab = new TTab(TRect(1, 0, 31, 10), pages);
        box->Insert(tab);
        box->Insert(after);
    }
    void Send(TEvent& ev) { s.root->HandleEvent(ev); }
    void Send(TEvent&& ev) { s.root->HandleEvent(ev); }
    std::vector<Probe*> Children() const
    {
        // ForEach gives the last inserted view first, so the first page comes out as b, a. The
        // cast holds only while each view inside is a Probe.
        std::vector<Probe*> v;
        tab->ForEach([&](TView* p) { v.push_back(static_cast<Probe*>(p)); });
        return v;
    }
    TView* Focused() const
    {
        // Current can be set while another view of the box has the focus, so it alone does not
        // tell where keys go.
        TView* p = tab->Current;
        return p && (p->State & sfFocused) ? p : nullptr;
    }
};

TEvent AltLetter(char16_t letter)
{
    // ASCII letters arrive as Alt codes, others as the typed letter with Alt.
    if (letter < 0x80)
        return KeyDown(GetAltCode(letter), kbAltShift);
    // (The key code is whatever the terminal's key was, 0x3500 here.)
    TEvent ev = KeyDown(0x3500, kbAltShift);
    ev.UnicodeChar = letter;
    return ev;
}

// The first rows of the screen, width cells each (narrow text only).
std::vector<std::u16string> Rows(const ViewScene& s, int width, int height)
{
    // Cutting by code units equals cutting by cells only while each cell gives one unit. A wide
    // character fills two cells with one unit and would shift the cut.
    std::vector<std::u16string> rows;
    for (int y = 0; y < height; ++y)
        rows.push_back(s.screen.Text(y).substr(0, size_t(width)));
    return rows;
}

} // namespace

TEST(TabDef, ShortCutIsTheUpperCasedHotLetter)
{
    struct Case {
        const char16_t* name;
        // Zero stands for no hot letter: in "end~" nothing follows the tilde and in "~~x" nothing
        // stands between the pair. In "T~w~o" the letter is found inside the word and becomes W.
        char16_t shortCut;
    } cases[] = {
        {u"~o~ne", u'O'}, {u"T~w~o", u'W'}, {u"~ж~ёлтый", u'Ж'}, {u"~中~文", u'中'},
        {u"plain", 0},    {u"end~", 0},     {u"~~x", 0},
    };
    for (const Case& c : cases) {
        TTabDef* d = NewTabDef(c.name, nullptr, nullptr, nullptr);
        EXPECT_EQ(d->ShortCut, c.shortCut) << std::string(c.name, c.name + 1);
        EXPECT_EQ(d->Name, c.name);
        DisposeTabDef(d);
    }
}

TEST(Tab, DrawsTheBoxOpenUnderTheShownTitle)
{
    // Titles "~A~b", "~C~d", "~E~f": columns 1, 6, 11, the title row ends at
    // column 15.
    struct Case {
        const char* name;
        int width;
        int page;
        // A title takes its width plus three columns: a separator and a blank on each side. Titles
        // of two cells thus have separators at 0, 5, 10 and 15. The corners up to the left edge of
        // the shown title open to the right, those after it to the left, and the line below has
        // its gap under that title. In the 9-wide box the third title would start at 10, so the
        // line stays whole.
        std::vector<std::u16string> rows;
    } cases[] = {
        {"first of three", 20, 0,
         {u"┌────┐────┐────┐    ", u"│ Ab │ Cd │ Ef │    ", u"│    └─────────────┐", u"│                  │",
          u"└──────────────────┘"}},
        {"middle", 20, 1,
         {u"┌────┌────┐────┐    ", u"│ Ab │ Cd │ Ef │    ", u"┌────┘    └────────┐", u"│                  │",
          u"└──────────────────┘"}},
        {"last", 20, 2,
         {u"┌────┌────┌────┐    ", u"│ Ab │ Cd │ Ef │    ", u"┌─────────┘    └───┐", u"│                  │",
          u"└──────────────────┘"}},
        {"last, titles as wide as the box", 16, 2,
         {u"┌────┌────┌────┐", u"│ Ab │ Cd │ Ef │", u"┌─────────┘    │", u"│              │", u"└──────────────┘"}},
        {"first, titles as wide as the box", 16, 0,
         {u"┌────┐────┐────┐", u"│ Ab │ Cd │ Ef │", u"│    └─────────┐", u"│              │", u"└──────────────┘"}},
        {"titles cut at the box, the shown one cut too", 12, 2,
         {u"┌────┌────┌┐", u"│ Ab │ Cd ││", u"┌─────────┘│", u"│          │", u"└──────────┘"}},
        {"titles cut at the box, the shown one out of it", 9, 2,
         {u"┌────┌──┐", u"│ Ab │ C│", u"┌───────┐", u"│       │", u"└───────┘"}},
    };
    for (const Case& c : cases) {
        ViewScene s(30, 8);
        Box* box = s.Add(new Box(TRect(0, 0, 30, 8)));
        box->Insert(new FillView(box->GetExtent(), u'.', 0x07));
        TTab* tab = new TTab(TRect(0, 0, c.width, 5),
                             NewTabDef(u"~A~b", nullptr, nullptr,
                                       NewTabDef(u"~C~d", nullptr, nullptr, NewTabDef(u"~E~f", nullptr, nullptr, nullptr))));
        box->Insert(tab);
        // Selecting comes after the insertion, so the switch to another page has to repaint a box
        // already on the screen.
        tab->SelectTab(c.page);
        EXPECT_EQ(Rows(s, c.width, 5), c.rows) << c.name;
        EXPECT_EQ(s.DiffFromFullRedraw(), "") << c.name;
    }
}

TEST(Tab, TitleColoursAndWideTitles)
{
    Scene t;
    const std::u16string pad(9, u'.');
    EXPECT_EQ(t.s.screen.Text(0), u".┌─────────┐─────────┐──────┐  " + pad);
    EXPECT_EQ(t.s.screen.Text(1), u".│ English │ Русский │ 中文 │  " + pad);
    EXPECT_EQ(t.s.screen.Text(2), u".│         └──────────────────┐" + pad);
    EXPECT_EQ(t.s.screen.Text(3), u".│ aaaaaaaa                   │" + pad);
    EXPECT_EQ(t.s.screen.Text(9), u".└────────────────────────────┘" + pad);
    // (The right half of a wide cell keeps the colour it had.) The shown
    // title stands out only while the tabbed view has the focus.
    struct Case {
        bool focused;
        // One letter per cell. Unfocused, the first title covers columns 2 to 10: a blank in p,
        // the hot E at column 3 in h, the rest in p. With the focus all nine are a, the hot letter
        // included. Columns 24 and 26, the right halves of 中 and 文, still show the f of the box.
        std::string attrs;
    } cases[] = {
        {false, "_fphpppppppfphpppppppfphfpfpfff_________"},
        {true, "_faaaaaaaaafphpppppppfphfpfpfff_________"},
    };
    // Both cases share one scene, so the unfocused one comes first: nothing here takes the focus
    // away again.
    for (const Case& c : cases) {
        if (c.focused)
            t.tab->Select();
        ASSERT_EQ((t.tab->State & sfFocused) != 0, c.focused);
        EXPECT_EQ(t.s.screen.Attrs(1, Legend), c.attrs) << c.focused;
    }
}

TEST(Tab, ShowsTheFirstPageWithTheOthersOutsideTheGroup)
{
    Scene t;
    EXPECT_EQ(t.tab->ActiveDef, 0);
    EXPECT_EQ(t.tab->DefCount, 3);
    EXPECT_EQ(t.tab->TabCount(), 3);
    EXPECT_EQ(t.Children(), (std::vector<Probe*>{t.b, t.a}));
    for (Probe* p : {t.c, t.d, t.e})
        EXPECT_EQ(p->Owner, nullptr);
    EXPECT_EQ(t.tab->Current, t.a); // no default view: the first control
    EXPECT_EQ(t.tab->AtTab(1)->Name, u"~Р~усский");
    EXPECT_EQ(t.tab->AtTab(3), nullptr);
    EXPECT_EQ(t.tab->AtTab(-1), nullptr);
    EXPECT_EQ(t.tab->GrowMode, gfGrowHiX | gfGrowHiY | gfGrowRel);
    // The mask leaves other option bits out of the comparison. The two process bits bring keys to
    // the tabbed view while another view is focused; with ofFirstClick the click that selects the
    // view is also handled by it, so one click can change the page.
    EXPECT_EQ(t.tab->Options & (ofSelectable | ofFirstClick | ofPreProcess | ofPostProcess),
              ofSelectable | ofFirstClick | ofPreProcess | ofPostProcess);
}

TEST(Tab, KeysChoosePagesFromAnywhereInTheOwner)
{
    struct Case {
        const char* name;
        std::vector<TEvent> keys;
        int page;
        char16_t focused; // letter of the focused control; 0: the tabbed view did not take the focus
    } cases[] = {
        {"Ctrl+PgUp on the first page goes to the last", {KeyDown(kbCtrlPgUp)}, 2, u'e'},
        {"Ctrl+PgDn goes to the next page and its default view", {KeyDown(kbCtrlPgDn)}, 1, u'd'},
        {"Ctrl+PgDn after the last goes to the first",
         {KeyDown(kbCtrlPgDn), KeyDown(kbCtrlPgDn), KeyDown(kbCtrlPgDn)}, 0, u'a'},
        {"Alt+ a lower-case Cyrillic hot letter", {AltLetter(u'р')}, 1, u'd'},
        {"Alt+ an ASCII hot letter from another page", {KeyDown(kbCtrlPgUp), AltLetter(u'E')}, 0, u'a'},
        {"Alt+ a wide hot letter", {AltLetter(u'中')}, 2, u'e'},
        {"Alt+ a letter of no title", {AltLetter(u'X')}, 0, 0},
    };
    for (const Case& c : cases) {
        Scene t;
        ASSERT_EQ(t.box->Current, t.after);
        bool allCleared = true;
        for (TEvent ev : c.keys) {
            t.Send(ev);
            // Every key of a case has to be taken: three times Ctrl+PgDn goes through pages 1 and
            // 2 back to 0. Alt+X matches no title and has to come out uncleared.
            allCleared = allCleared && ev.What == evNothing;
        }
        EXPECT_EQ(t.tab->ActiveDef, c.page) << c.name;
        EXPECT_EQ(allCleared, c.focused != 0) << c.name;
        if (c.focused) {
            EXPECT_EQ(t.box->Current, t.tab) << c.name;
            ASSERT_NE(t.Focused(), nullptr) << c.name;
            EXPECT_EQ(static_cast<Probe*>(t.Focused())->letter, c.focused) << c.name;
        } else {
            EXPECT_EQ(t.box->Current, t.after) << c.name;
        }
        // Only the shown page's views are in the group.
        for (int page = 0; page < 3; ++page)
            for (TTabItem* i = t.tab->AtTab(page)->Items; i; i = i->Next)
                EXPECT_EQ(i->View->Owner, page == c.page ? t.tab : nullptr) << c.name;
        EXPECT_EQ(t.s.DiffFromFullRedraw(), "") << c.name;
    }
}

TEST(Tab, ClicksOnATitleChooseItsPage)
{
    // The tabbed view starts at screen column 1: titles at columns 2..10,
    // 12..20 and 22..27 of rows 0 to 2, separators in between.
    struct Case {
        const char* name;
        // Screen coordinates, where x is one more than the column in the tabbed view. So (5, 5) is
        // column 4 there and falls on b, which covers columns 2 to 9, while (15, 4) lies below a
        // and meets no control.
        int x, y;
        uint8_t buttons;
        int page;
        bool selects;
        char16_t focused = 0; // letter of the focused control, when it matters
    } cases[] = {
        {"on the second title", 15, 1, mbLeftButton, 1, true},
        {"first column of the third title", 22, 0, mbLeftButton, 2, true},
        {"last column of the second title, under the titles", 20, 2, mbLeftButton, 1, true},
        {"on a separator", 21, 1, mbLeftButton, 0, true},
        {"right of the title row", 30, 1, mbLeftButton, 0, true},
        {"inside the page", 15, 4, mbLeftButton, 0, true, u'a'},
        {"on the page's second control", 5, 5, mbLeftButton, 0, true, u'b'},
        {"a wheel step on a title", 15, 1, mbScrollWheelDown, 0, false},
    };
    for (const Case& c : cases) {
        Scene t;
        t.Send(Mouse(evMouseDown, c.x, c.y, c.buttons));
        EXPECT_EQ(t.tab->ActiveDef, c.page) << c.name;
        EXPECT_EQ(t.box->Current == t.tab, c.selects) << c.name;
        if (c.focused) {
            ASSERT_NE(t.Focused(), nullptr) << c.name;
            EXPECT_EQ(static_cast<Probe*>(t.Focused())->letter, c.focused) << c.name;
        }
        EXPECT_EQ(t.s.DiffFromFullRedraw(), "") << c.name;
    }
}

TEST(Tab, TabAndShiftTabLeaveAtTheEndsOfThePage)
{
    struct Case {
        const char* name;
        void (*prepare)(Scene&);
        char16_t start;
        uint16_t key;
        char16_t inTab;     // the tabbed view's current control afterwards
        char16_t inOwner;   // the owner's current view: '<', '>' or 't' for the tabbed view
    } cases[] = {
        {"Tab inside the page", nullptr, u'a', kbTab, u'b', u't'},
        {"Shift+Tab inside the page", nullptr, u'b', kbShiftTab, u'a', u't'},
        {"Tab on the last control goes after the tabbed view", nullptr, u'b', kbTab, u'a', u'>'},
        {"Shift+Tab on the first control goes before it", nullptr, u'a', kbShiftTab, u'a', u'<'},
        {"a disabled last control is not waited for", [](Scene& t) { t.b->SetState(sfDisabled, true); }, u'a',
         kbTab, u'a', u'>'},
        {"a refusing control keeps the focus inside the page",
         [](Scene& t) {
             // Both settings are needed: refuse makes Valid answer false, and ofValidate has it
             // asked when the focus is about to leave.
             t.a->Options |= ofValidate;
             t.a->refuse = true;
         },
         u'a', kbTab, u'a', u't'},
        {"a refusing control keeps the focus from leaving",
         [](Scene& t) {
             t.b->Options |= ofValidate;
             t.b->refuse = true;
         },
         u'b', kbTab, u'b', u't'},
    };
    for (const Case& c : cases) {
        Scene t;
        if (c.prepare)
            c.prepare(t);
        // The tabbed view has to be current first, since otherwise Tab is left to its owner; then
        // the start control takes the focus within it.
        t.tab->Select();
        (c.start == u'a' ? t.a : t.b)->Select();
        TEvent ev = KeyDown(c.key);
        t.Send(ev);
        EXPECT_EQ(ev.What, evNothing) << c.name;
        ASSERT_NE(t.tab->Current, nullptr) << c.name;
        // When Tab has left from b, the page is back at its first control, so a is expected here
        // although b had the focus.
        EXPECT_EQ(static_cast<Probe*>(t.tab->Current)->letter, c.inTab) << c.name;
        const char16_t owner = t.box->Current == t.tab ? u't' : static_cast<Probe*>(t.box->Current)->letter;
        EXPECT_EQ(owner, c.inOwner) << c.name;
    }
}

TEST(Tab, TabIsLeftToTheOwnerWhileTheTabbedViewIsNotSelected)
{
    Scene t;
    TEvent ev = KeyDown(kbTab);
    t.Send(ev);
    EXPECT_EQ(ev.What, evKeyDown);
    EXPECT_EQ(t.box->Current, t.after);
}

// A control that records the keys it receives.
class KeyProbe : public Probe {
public:
    using Probe::Probe;
    void HandleEvent(TEvent& event) override
    {
        // Recorded before the base class runs, because that may clear the event.
        if (event.What == evKeyDown)
            keys.push_back(event.KeyCode);
        Probe::HandleEvent(event);
    }
    std::vector<uint16_t> keys;
};

TEST(Tab, PageViewsSeeKeysOnlyThroughTheFocusOrAsAltLetters)
{
    struct Case {
        const char* name;
        bool focused;
        TEvent key;
        bool reaches;
    } cases[] = {
        {"a plain key while elsewhere", false, KeyDown(u'z'), false},
        {"Alt+ a letter while elsewhere, to a post-processing view", false, AltLetter(u'Z'), true},
        {"a plain key to the focused control", true, KeyDown(u'z'), true},
    };
    for (const Case& c : cases) {
        Scene t;
        auto* probe = new KeyProbe(TRect(12, 3, 14, 4), u'k');
        // Post-processing views of a group normally get the keys meant for the focused view as
        // well. If the plain key does not arrive, it is the tabbed view that holds it back.
        probe->Options |= ofPostProcess;
        t.tab->Insert(probe); // a view of the shown page
        if (c.focused) {
            t.tab->Select();
            probe->Select();
        }
        t.Send(TEvent(c.key));
        EXPECT_EQ(!probe->keys.empty(), c.reaches) << c.name;
        // Insert put the probe into the group but not into the item chain of the page, so the test
        // takes it out and frees it itself.
        t.tab->Delete(probe);
        TObject::Free(probe);
    }
}

TEST(Tab, HiddenPagesFollowTheSizeOfTheTabbedView)
{
    Scene t;
    t.b->GrowMode = gfGrowHiX;
    // gfGrowHiX moves the right edge with the size and gfGrowHiY the bottom edge. Going from 30 by
    // 10 to 35 by 12 takes d from (2, 5, 10, 6) to (2, 5, 15, 8), although its page is hidden.
    t.d->GrowMode = gfGrowHiX | gfGrowHiY;
    t.tab->ChangeBounds(TRect(1, 0, 36, 12)); // 5 wider, 2 higher
    EXPECT_EQ(t.b->GetBounds(), TRect(2, 5, 15, 6));
    EXPECT_EQ(t.d->GetBounds(), TRect(2, 5, 15, 8));
    EXPECT_EQ(t.c->GetBounds(), TRect(2, 3, 10, 4)); // no grow mode
    EXPECT_EQ(t.d->Owner, nullptr);
    t.tab->SelectTab(1);
    // The same bounds as before the switch: showing the page must not add the growth a second
    // time.
    EXPECT_EQ(t.d->GetBounds(), TRect(2, 5, 15, 8));
    EXPECT_EQ(t.s.screen.Text(7).substr(1, 18), u"│ ddddddddddddd   ");
    EXPECT_EQ(t.s.DiffFromFullRedraw(), "");

    // Moved without a size change: the box is drawn at its new place.
    t.tab->MoveTo(3, 1);
    EXPECT_EQ(t.s.screen.Text(1).substr(3, 2), u"┌─");
    EXPECT_EQ(t.s.DiffFromFullRedraw(), "");
}

TEST(Tab, DataRecordCoversEveryPageInOrder)
{
    Scene t;
    EXPECT_EQ(t.tab->DataSize(), 20u);
    // The layout must not depend on which page is in the group. With the first page shown the
    // group lists b before a, yet the record starts with a, in item order.
    for (int page : {0, 2}) {
        t.tab->SelectTab(page);
        uint32_t rec[5] = {};
        t.tab->GetData(rec);
        EXPECT_EQ(std::vector<uint32_t>(rec, rec + 5), (std::vector<uint32_t>{1, 2, 3, 4, 5})) << page;
    }
    uint32_t in[5] = {10, 11, 12, 13, 14};
    t.tab->SetData(in);
    EXPECT_EQ((std::vector<uint32_t>{t.a->value, t.b->value, t.c->value, t.d->value, t.e->value}),
              (std::vector<uint32_t>{10, 11, 12, 13, 14}));
}

TEST(Tab, ValidAsksEveryPageAndStopsAtTheFirstRefusal)
{
    Scene t;
    EXPECT_TRUE(t.tab->Valid(cmOK));
    t.c->refuse = true; // on a hidden page
    // Taken after the first Valid, which has asked d already. d follows c on its page, so the
    // refusal of c must end the round before d is asked again.
    const int dBefore = t.d->asked;
    EXPECT_FALSE(t.tab->Valid(cmOK));
    EXPECT_EQ(t.d->asked, dBefore);
}

TEST(Tab, FreeingTheTabbedViewFreesTheViewsOfEveryPage)
{
    for (bool viaFree : {true, false}) {
        Scene t;
        int freed = 0;
        for (Probe* p : {t.a, t.b, t.c, t.d, t.e})
            p->freed = &freed;
        t.tab->SelectTab(1);
        if (viaFree) {
            TObject::Free(t.tab);
        } else {
            // The second way takes the view out of its owner and runs the destructor directly, so
            // freeing the pages may not depend on TObject::Free.
            t.box->Delete(t.tab);
            delete t.tab;
        }
        EXPECT_EQ(freed, 5) << viaFree;
        EXPECT_EQ(t.box->IndexOf(t.tab), 0);
        EXPECT_EQ(t.s.DiffFromFullRedraw(), "") << viaFree;
    }
}

TEST(Tab, NoPagesAndOutOfRangeIndexes)
{
    ViewScene s(20, 6);
    Box* box = s.Add(new Box(TRect(0, 0, 20, 6)));
    box->Insert(new FillView(box->GetExtent(), u'.', 0x07));
    auto* empty = new TTab(TRect(0, 0, 10, 4), nullptr);
    box->Insert(empty);
    // With no pages there is no index to point at, hence -1; code that indexes with ActiveDef has
    // to allow for it.
    EXPECT_EQ(empty->ActiveDef, -1);
    EXPECT_EQ(empty->TabCount(), 0);
    EXPECT_EQ(empty->DataSize(), 0u);
    EXPECT_EQ(s.screen.Text(0).substr(0, 10), u"          ");
    EXPECT_EQ(s.screen.Text(1).substr(0, 10), u"          ");
    EXPECT_EQ(s.screen.Text(2).substr(0, 10), u"┌────────┐");
    EXPECT_EQ(s.screen.Text(3).substr(0, 10), u"└────────┘");
    for (TEvent ev : {KeyDown(kbCtrlPgDn), KeyDown(kbCtrlPgUp), AltLetter(u'A'), KeyDown(kbTab),
                      Mouse(evMouseDown, 1, 1), Mouse(evMouseDown, 5, 3)})
        s.root->HandleEvent(ev);
    for (int index : {0, -1, 7})
        empty->SelectTab(index);
    EXPECT_EQ(empty->ActiveDef, -1);
    EXPECT_TRUE(empty->Valid(cmOK));
    EXPECT_EQ(s.DiffFromFullRedraw(), "");

    Scene t;
    for (int index : {3, -1, 100})
        t.tab->SelectTab(index);
    EXPECT_EQ(t.tab->ActiveDef, 0);
    EXPECT_EQ(t.Children(), (std::vector<Probe*>{t.b, t.a}));
}

TEST(Tab, PageViewsWiderThanTheBoxStayInsideIt)
{
    Scene t;
    auto* wide = new Probe(TRect(2, 7, 80, 8), u'w');
    // The item is hung on the chain while its page is hidden, so that SelectTab puts it into the
    // group together with e.
    t.tab->AtTab(2)->Items->Next = NewTabItem(wide, nullptr);
    t.tab->SelectTab(2);
    // The view asks for 78 columns from column 2 on. The tabbed view is 30 wide, so 28 of them are
    // drawn, over the right border too, and the background from screen column 31 stays.
    EXPECT_EQ(t.s.screen.Text(7), u".│ wwwwwwwwwwwwwwwwwwwwwwwwwwww........." );
    EXPECT_EQ(t.s.DiffFromFullRedraw(), "");
}

TEST(Tab, APageShownAgainTakesTheActiveStateOfTheTabbedView)
{
    Scene t;
    t.tab->SetState(sfActive, true);
    EXPECT_TRUE(t.a->State & sfActive);
    t.tab->SelectTab(1);                // a and b wait outside, still active
    // The change does not reach a and b, whose own state still says active; showing their page has
    // to bring it into line.
    t.tab->SetState(sfActive, false);   // the window lost the selection meanwhile
    t.tab->SelectTab(0);
    EXPECT_FALSE(t.a->State & sfActive);
    EXPECT_FALSE(t.b->State & sfActive);
    // The opposite direction: e has been outside the group so far and has to become active on
    // being shown.
    t.tab->SetState(sfActive, true);
    t.tab->SelectTab(2);
    EXPECT_TRUE(t.e->State & sfActive);
}
