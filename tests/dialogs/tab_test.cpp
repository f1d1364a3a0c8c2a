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
        static const uint8_t palette[] = {9, 0x17, 0x07, 0x07, 0x07, 0x07, 0x07, 0x70, 0x7F, 0x7E};
        return palette;
    }
};

const std::map<char, uint8_t> Legend = {{'f', 0x17}, {'p', 0x78}, {'h', 0x7E}, {'a', 0x7F}, {'c', 0x1F}, {'_', 0x07}};

// Three pages with titles in three scripts, the third one wide:
//   "~E~nglish": a (2, 3), b (2, 5), no default view
//   "~Р~усский": c (2, 3), d (2, 5), default d
//   "~中~文":    e (2, 3)
// in a box with a control before and one after the tabbed view.
struct Scene {
    ViewScene s{40, 14};
    Box* box = s.Add(new Box(TRect(0, 0, 40, 14)));
    Probe* before = new Probe(TRect(0, 12, 3, 13), u'<');
    Probe* a = new Probe(TRect(2, 3, 10, 4), u'a', 1);
    Probe* b = new Probe(TRect(2, 5, 10, 6), u'b', 2);
    Probe* c = new Probe(TRect(2, 3, 10, 4), u'c', 3);
    Probe* d = new Probe(TRect(2, 5, 10, 6), u'd', 4);
    Probe* e = new Probe(TRect(2, 3, 10, 4), u'e', 5);
    TTab* tab;
    Probe* after = new Probe(TRect(37, 12, 40, 13), u'>');

    Scene()
    {
        box->Insert(before);
        TTabDef* pages = NewTabDef(u"~E~nglish", nullptr, NewTabItem(a, NewTabItem(b, nullptr)),
                                   NewTabDef(u"~Р~усский", d, NewTabItem(c, NewTabItem(d, nullptr)),
                                             NewTabDef(u"~中~文", nullptr, NewTabItem(e, nullptr), nullptr)));
        tab = new TTab(TRect(1, 0, 31, 10), pages);
        box->Insert(tab);
        box->Insert(after);
    }
    void Send(TEvent ev) { s.root->HandleEvent(ev); }
    std::vector<Probe*> Children() const
    {
        std::vector<Probe*> v;
        tab->ForEach([&](TView* p) { v.push_back(static_cast<Probe*>(p)); });
        return v;
    }
    TView* Focused() const
    {
        TView* p = tab->Current;
        return p && (p->State & sfFocused) ? p : nullptr;
    }
};

TEvent AltLetter(char16_t letter)
{
    // ASCII letters arrive as Alt codes, others as the typed letter with Alt.
    if (letter < 0x80)
        return KeyDown(GetAltCode(letter), kbAltShift);
    TEvent ev = KeyDown(0, kbAltShift);
    ev.UnicodeChar = letter;
    return ev;
}

std::vector<std::u16string> Rows(const ViewScene& s, int x, int width, int height)
{
    std::vector<std::u16string> rows;
    for (int y = 0; y < height; ++y) {
        // Text() joins a wide cluster's two cells, so cut by clusters there.
        std::u16string t = s.screen.Text(y);
        std::u16string cut;
        int col = 0;
        for (char16_t ch : t) {
            if (col >= x && col < x + width)
                cut += ch;
            col += (ch >= 0x4E00 && ch <= 0x9FFF) ? 2 : 1;
        }
        rows.push_back(cut);
    }
    return rows;
}

} // namespace

TEST(TabDef, ShortCutIsTheUpperCasedHotLetter)
{
    struct Case {
        const char16_t* name;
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
        tab->SelectTab(c.page);
        EXPECT_EQ(Rows(s, 0, c.width, 5), c.rows) << c.name;
        EXPECT_EQ(s.DiffFromFullRedraw(), "") << c.name;
    }
}

TEST(Tab, TitleColoursAndWideTitles)
{
    Scene t;
    const std::u16string pad(9, u' ');
    EXPECT_EQ(t.s.screen.Text(0), u" ┌─────────┐─────────┐──────┐  " + pad);
    EXPECT_EQ(t.s.screen.Text(1), u" │ English │ Русский │ 中文 │  " + pad);
    EXPECT_EQ(t.s.screen.Text(2), u" │         └──────────────────┐" + pad);
    EXPECT_EQ(t.s.screen.Text(3), u" │ aaaaaaaa                   │" + pad);
    EXPECT_EQ(t.s.screen.Text(9), u" └────────────────────────────┘" + pad);
    // (The right half of a wide cell keeps the colour it had.) The shown
    // title stands out only while the tabbed view has the focus.
    struct Case {
        bool focused;
        std::string attrs;
    } cases[] = {
        {false, "_fphpppppppfphpppppppfphfpfpfff_________"},
        {true, "_faaaaaaaaafphpppppppfphfpfpfff_________"},
    };
    for (const Case& c : cases) {
        if (c.focused)
            t.tab->Select();
        ASSERT_EQ((t.tab->State & sfFocused) != 0, c.focused);
        EXPECT_EQ(t.s.screen.Attrs(1, Legend), c.attrs) << c.focused;
    }
}
