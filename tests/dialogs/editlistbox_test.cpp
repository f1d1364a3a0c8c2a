// Edit list boxes: Alt+E opens a modal input line exactly over the focused
// row, in overwrite mode; Enter puts the edited text in the collection in
// the item's place (ordered, no duplicate kept, the old text freed); Up,
// Down, a press outside and an empty text leave the item; Esc and mouse
// moves leave the line open; a refusing validator keeps it open.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/editlistbox.h"
#include "dialogs/modalinputline.h"
#include "objects/stringcollection.h"
#include "support/screen_fixture.h"
#include "terminal/video.h"

using namespace korvane;
using namespace korvane::test;

namespace {

enum : uint16_t { cmSnapshot = 9999 };

// A root that runs a check when the scripted broadcast cmSnapshot comes
// up, so a test can look at the screen while the edit line is open.
class SnapRoot : public TestRoot {
public:
    void GetEvent(TEvent& event) override
    {
        TestRoot::GetEvent(event);
        if (event.What == evBroadcast && event.Command == cmSnapshot && snapshot)
            snapshot();
    }
    std::function<void()> snapshot;
};

// Refuses the text "bad" when the edit is accepted.
class NotBad : public TValidator {
public:
    bool IsValid(const std::u16string& text) override { return text != u"bad"; }
};

// Notes where the edit line was made; may give it a validator.
class ProbeBox : public TEditListBox {
public:
    using TEditListBox::TEditListBox;
    void SetEditData(TInputLine* line) override
    {
        lineBounds = line->GetBounds();
        TEditListBox::SetEditData(line);
    }
    TValidator* GetValidator() override { return withValidator ? new NotBad : nullptr; }
    TRect lineBounds;
    bool withValidator = false;
};

// A group at (5, 3) holding, at (2, 1), a 20 x 5 list of "apple", "banana",
// "cherry", "fig" in order, "banana" focused: its row is screen row 5, the
// edit line covers screen columns 7..26 of it.
struct Scene {
    MemoryScreen screen{40, 12};
    SnapRoot* root = new SnapRoot;
    TGroup* group = new TGroup(TRect(5, 3, 35, 10));
    TUnicodeStringCollection* list = new TUnicodeStringCollection(4, 4);
    ProbeBox* box = new ProbeBox(TRect(2, 1, 22, 6), 1, nullptr);

    explicit Scene(std::vector<const char16_t*> items = {u"fig", u"banana", u"cherry", u"apple"})
    {
        root->Insert(group);
        group->Insert(box);
        for (const char16_t* s : items)
            list->Insert(std::u16string_view(s));
        box->NewList(list);
        box->FocusItem(1);
        box->Select();
    }
    ~Scene() { TObject::Free(root); }

    void Edit(std::vector<TEvent> keys)
    {
        for (const TEvent& e : keys)
            root->Script(e);
        TEvent altE = KeyDown(kbAltE);
        root->HandleEvent(altE);
        EXPECT_EQ(altE.What, evNothing);
    }
    std::vector<std::u16string> Items() const
    {
        std::vector<std::u16string> v;
        for (int32_t i = 0; i < list->Count; ++i)
            v.push_back(list->Str(i));
        return v;
    }
};

std::vector<TEvent> Typed(const std::u16string& s)
{
    std::vector<TEvent> v;
    for (char16_t c : s)
        v.push_back(KeyDown(c));
    return v;
}

std::vector<TEvent> operator+(std::vector<TEvent> a, const std::vector<TEvent>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const TEvent Enter = KeyDown(kbEnter);
const TEvent CtrlY = KeyDown(0x0019);

} // namespace

TEST(EditListBox, TheEditLineLiesOverTheFocusedRowInOverwriteMode)
{
    Scene t;
    bool looked = false;
    t.root->snapshot = [&] {
        looked = true;
        EXPECT_EQ(t.screen.Text(5).substr(7, 20), u" banana             ");
        EXPECT_EQ(t.screen.CursorType(), crBlock);
        EXPECT_EQ(t.screen.CursorPos(), (TPoint{8, 5}));
    };
    t.Edit({BroadcastEvent(cmSnapshot), Enter});
    EXPECT_TRUE(looked);
    EXPECT_EQ(t.box->lineBounds, TRect(7, 5, 27, 6));
    EXPECT_EQ(t.Items(), (std::vector<std::u16string>{u"apple", u"banana", u"cherry", u"fig"}));
    // The list shows its items again once the line is gone.
    EXPECT_EQ(t.screen.Text(5).substr(7, 20), u" banana             ");
}

TEST(EditListBox, HowTheEditEnds)
{
    struct Case {
        const char* name;
        std::vector<TEvent> keys;
        std::vector<std::u16string> items;
        std::u16string focused;
    } cases[] = {
        {"typing overwrites from the start", Typed(u"kiwi") + std::vector<TEvent>{Enter},
         {u"apple", u"cherry", u"fig", u"kiwina"}, u"kiwina"},
        {"a new text goes where the order puts it", std::vector<TEvent>{CtrlY} + Typed(u"date") + std::vector<TEvent>{Enter},
         {u"apple", u"cherry", u"date", u"fig"}, u"date"},
        {"an empty text leaves the item", {CtrlY, Enter}, {u"apple", u"banana", u"cherry", u"fig"}, u"banana"},
        {"Up leaves the item", Typed(u"x") + std::vector<TEvent>{KeyDown(kbUp)},
         {u"apple", u"banana", u"cherry", u"fig"}, u"banana"},
        {"Down leaves the item", Typed(u"x") + std::vector<TEvent>{KeyDown(kbDown)},
         {u"apple", u"banana", u"cherry", u"fig"}, u"banana"},
        {"a press outside leaves the item", Typed(u"x") + std::vector<TEvent>{Mouse(evMouseDown, 2, 9)},
         {u"apple", u"banana", u"cherry", u"fig"}, u"banana"},
        {"a wheel step outside leaves the item",
         Typed(u"x") + std::vector<TEvent>{Mouse(evMouseDown, 2, 9, mbScrollWheelDown)},
         {u"apple", u"banana", u"cherry", u"fig"}, u"banana"},
        {"Esc keeps the line open", std::vector<TEvent>{KeyDown(kbEsc)} + Typed(u"m") + std::vector<TEvent>{Enter},
         {u"apple", u"cherry", u"fig", u"manana"}, u"manana"},
        {"a mouse move outside keeps the line open",
         std::vector<TEvent>{Mouse(evMouseMove, 2, 9, 0)} + Typed(u"m") + std::vector<TEvent>{Enter},
         {u"apple", u"cherry", u"fig", u"manana"}, u"manana"},
        {"the text of another item: that one is kept, once",
         std::vector<TEvent>{CtrlY} + Typed(u"fig") + std::vector<TEvent>{Enter}, {u"apple", u"cherry", u"fig"}, u"fig"},
    };
    for (const Case& c : cases) {
        Scene t;
        t.Edit(c.keys);
        EXPECT_EQ(t.root->Remaining(), 0u) << c.name;
        EXPECT_EQ(t.Items(), c.items) << c.name;
        ASSERT_NE(t.box->GetFocusedItem(), nullptr) << c.name;
        EXPECT_EQ(*static_cast<std::u16string*>(t.box->GetFocusedItem()), c.focused) << c.name;
        EXPECT_EQ(t.box->Range, t.list->Count) << c.name;
        EXPECT_EQ(t.root->Current, t.group) << c.name;
        EXPECT_TRUE(t.box->State & sfFocused) << c.name;
    }
}

TEST(EditListBox, ARefusingValidatorKeepsTheLineOpen)
{
    Scene t;
    t.box->withValidator = true;
    t.Edit(std::vector<TEvent>{CtrlY} + Typed(u"bad") + std::vector<TEvent>{Enter, KeyDown(kbEnd)} + Typed(u"ly") +
           std::vector<TEvent>{Enter});
    EXPECT_EQ(t.root->Remaining(), 0u);
    EXPECT_EQ(t.Items(), (std::vector<std::u16string>{u"apple", u"badly", u"cherry", u"fig"}));
}

TEST(EditListBox, NothingToEditInAnEmptyList)
{
    Scene t(std::vector<const char16_t*>{});
    TEvent altE = KeyDown(kbAltE);
    t.root->HandleEvent(altE); // runs no line: the script is empty and must stay unread
    EXPECT_EQ(altE.What, evNothing);
    EXPECT_EQ(t.list->Count, 0);
    EXPECT_EQ(t.box->lineBounds, TRect());
}

TEST(ModalInputLine, ByItself)
{
    MemoryScreen screen(30, 5);
    auto* root = new SnapRoot;
    auto* line = new TModalInputLine(TRect(2, 1, 12, 2), 20);
    std::u16string text = u"héllo";
    line->SetData(&text);
    root->Script({KeyDown(kbRight), KeyDown(u'a'), Enter});
    EXPECT_EQ(root->ExecView(line), cmOK);
    EXPECT_EQ(line->Data, u"hallo"); // overwrite from where the caret was
    EXPECT_EQ(line->Owner, nullptr);
    TObject::Free(line);
    TObject::Free(root);
}

TEST(EditListBox, EditingEveryItemOfAListFilledByPosition)
{
    // The demo's list, in the order given; new texts sort before, between
    // and after all of its items.
    const std::vector<const char16_t*> demo{u"Зебра", u"林檎",     u"Third", u"Peach", u"За\u0301ек",
                                            u"Item six", u"Jaguar", u"Melon", u"Ninth", u"Last item"};
    // ("Third2", "Zebra" and "abc" are where a key search of the list
    // misses the text it has just placed.)
    const std::u16string texts[] = {u"!before", u"Kiwi", u"Third2", u"Zebra", u"abc", u"龍 after"};
    for (const std::u16string& text : texts) {
        for (int32_t i = 0; i < int32_t(demo.size()); ++i) {
            const std::string label = std::string(text.begin(), text.end()) + " at " + std::to_string(i);
            Scene t(std::vector<const char16_t*>{});
            auto* list = new TUnicodeStringCollection(10, 5);
            for (const char16_t* s : demo)
                list->AtInsert(list->Count, s);
            t.list = list;
            t.box->NewList(list);
            t.box->FocusItem(i);
            std::vector<TEvent> keys{CtrlY};
            for (char16_t c : text)
                keys.push_back(TypedKey(c));
            keys.push_back(Enter);
            t.Edit(keys);
            EXPECT_EQ(t.root->Remaining(), 0u) << label;

            // The edited item is gone, the new text is held and focused,
            // the others stay.
            std::vector<std::u16string> want(demo.begin(), demo.end());
            want.erase(want.begin() + i);
            want.push_back(text);
            std::vector<std::u16string> got = t.Items();
            std::sort(got.begin(), got.end());
            std::sort(want.begin(), want.end());
            EXPECT_EQ(got, want) << label;
            ASSERT_NE(t.box->GetFocusedItem(), nullptr) << label;
            EXPECT_EQ(*static_cast<std::u16string*>(t.box->GetFocusedItem()), text) << label;
            EXPECT_EQ(t.box->Range, list->Count) << label;
        }
    }
}
