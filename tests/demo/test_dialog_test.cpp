// The demo's test dialog in a program over the in-memory screen: its
// controls in the order they were built, what it shows, a new modeless
// dialog for each command, Alt+F3 (disabled until a dialog is selected)
// closing the selected one, and Tab and Shift+Tab through its controls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/desktop.h"
#include "demo/demoapp.h"
#include "demo/test_dialog.h"
#include "dialogs/button.h"
#include "dialogs/cluster.h"
#include "dialogs/inputline.h"
#include "dialogs/listbox.h"
#include "menus/statusline.h"
#include "objects/stringcollection.h"
#include "demo/memory_rows.h"
#include "support/scripted_program.h"
#include "views/scrollbar.h"

using namespace korvane;
using namespace korvane::test;

namespace {

// The demo's status line, and cmTestDialog inserting a test dialog into the
// desktop as the demo application does.
class DemoProgram : public TScriptedProgram {
public:
    void InitStatusLine() override
    {
        TRect r = GetExtent();
        r.A.Y = r.B.Y - 1;
        StatusLine = new TStatusLine(r, DemoStatusDefs());
    }
    void HandleEvent(TEvent& event) override
    {
        TScriptedProgram::HandleEvent(event);
        if (event.What == evCommand && event.Command == cmTestDialog) {
            Desktop->Insert(NewTestDialog());
            ClearEvent(event);
        }
    }
};

// The windows on the desktop, front to back.
std::vector<TWindow*> Windows()
{
    std::vector<TWindow*> ws;
    for (TView* v = Desktop->First(); v; v = v->NextView())
        if (auto* w = dynamic_cast<TWindow*>(v))
            ws.push_back(w);
        else if (v == Desktop->Last)
            break;
    return ws;
}

// The children of a group in insertion order (back to front).
std::vector<TView*> Children(TGroup* g)
{
    std::vector<TView*> vs;
    for (TView* v = g->Last; v; v = v->PrevView())
        vs.push_back(v);
    return vs;
}

TEST(TestDialog, ControlsInTheOrderTheyAreBuilt)
{
    TDialog* d = NewTestDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetBounds(), TRect(32, 2, 77, 18));
    EXPECT_EQ(d->Title, u"테스트 대화 상자");
    EXPECT_EQ(d->Flags, wfMove | wfClose);
    EXPECT_EQ(d->Number, wnNoNumber);

    const std::vector<TView*> c = Children(d);
    ASSERT_EQ(c.size(), 8u);
    EXPECT_EQ(c[0], d->Frame);
    const TRect bounds[] = {TRect(5, 5, 20, 7),  TRect(5, 2, 20, 3),   TRect(5, 10, 20, 11),
                            TRect(5, 13, 20, 14), TRect(40, 8, 41, 14), TRect(25, 8, 40, 14),
                            TRect(30, 2, 40, 4)};
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ(c[i + 1]->GetBounds(), bounds[i]) << "control " << i;

    auto* boxes = dynamic_cast<TCheckBoxes*>(c[1]);
    ASSERT_NE(boxes, nullptr);
    EXPECT_EQ(boxes->Strings, (std::vector<std::u16string>{u"Test", u"Item 2"}));
    EXPECT_EQ(boxes->Value, 0u);

    auto* h = dynamic_cast<TScrollBar*>(c[2]);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->Min, 0);
    EXPECT_EQ(h->Max, 100);
    EXPECT_EQ(h->Value, 50);

    for (TView* v : {c[3], c[4]}) {
        auto* line = dynamic_cast<TInputLine*>(v);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->MaxLen, 60);
        EXPECT_EQ(line->Data, u"");
    }

    auto* vbar = dynamic_cast<TScrollBar*>(c[5]);
    auto* list = dynamic_cast<TListBox*>(c[6]);
    ASSERT_NE(vbar, nullptr);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->NumCols, 1);
    EXPECT_EQ(list->VScrollBar, vbar);
    EXPECT_EQ(list->HScrollBar, nullptr);
    // The list's range went to the bar: 0 .. 9, at the first item.
    EXPECT_EQ(vbar->Min, 0);
    EXPECT_EQ(vbar->Max, 9);
    EXPECT_EQ(vbar->Value, 0);
    auto* items = dynamic_cast<TUnicodeStringCollection*>(list->List);
    ASSERT_NE(items, nullptr);
    const std::u16string texts[] = {u"Зебра", u"林檎",   u"Third", u"Peach", u"За\u0301ек",
                                    u"Item six", u"Jaguar", u"Melon", u"Ninth", u"Last item"};
    ASSERT_EQ(items->Count, 10);
    for (int32_t i = 0; i < 10; ++i)
        EXPECT_EQ(items->Str(i), texts[i]) << i;
    EXPECT_EQ(list->Focused, 0);

    auto* button = dynamic_cast<TButton*>(c[7]);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->Title, u"好的");
    EXPECT_EQ(button->Command, cmDemoButton);
    EXPECT_EQ(button->Flags, bfGrabFocus);
    TObject::Free(d);
}

// The test dialog's record as a program declares it.
struct TTestDialogData {
    uint32_t boxes;
    std::u16string first;
    std::u16string second;
    TListBoxRec list;
};

TEST(TestDialog, DataRecordIsAPlainStruct)
{
    TDialog* d = NewTestDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->DataSize(), sizeof(TTestDialogData));
    auto* items = new TUnicodeStringCollection(2, 2);
    items->AtInsert(0, u"one");
    items->AtInsert(1, u"two");
    TTestDialogData in{2, u"Зебра, a text past the string's own buffer", u"林檎", {items, 1}};
    d->SetData(&in);
    TTestDialogData out{};
    d->GetData(&out);
    EXPECT_EQ(out.boxes, 2u);
    EXPECT_EQ(out.first, in.first);
    EXPECT_EQ(out.second, in.second);
    EXPECT_EQ(out.list.List, items);
    EXPECT_EQ(out.list.Selection, 1);
    TObject::Free(d);
}

TEST(TestDialog, ShowsItsControlsInSeveralScripts)
{
    ProgramScene<DemoProgram> p;
    std::vector<std::string> rows;
    std::vector<std::u16string> zaek;
    std::u16string after;
    p.program->Script(CommandEvent(cmTestDialog));
    p.program->Do([&] {
        for (int i = 0; i < 16; ++i)
            rows.push_back(Utf8Columns(p.screen, kTestDialogLeft, kTestDialogTop + i, 45));
        // "За́ек" from column 58 of row 15: four cells, the accent in the
        // cell of the letter before it.
        for (int x = 58; x < 62; ++x)
            zaek.push_back(p.screen.Cell(x, 15).Text());
        after = p.screen.Cell(62, 15).Text();
    });
    p.program->Script(CommandEvent(cmQuit));
    p.program->Run();
    ASSERT_EQ(rows.size(), 16u);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(rows[size_t(i)], kTestDialog[i]) << "row " << kTestDialogTop + i;
    EXPECT_EQ(zaek, (std::vector<std::u16string>{u"З", u"а\u0301", u"е", u"к"}));
    EXPECT_EQ(after, u" ");
}

// The cells of the status key whose text starts with label, as attribute
// bytes.
std::vector<uint8_t> StatusKeyAttrs(const MemoryScreen& screen, const std::u16string& label)
{
    for (int x = 0; x + int(label.size()) <= 80; ++x)
        if (Columns(screen, x, 24, int(label.size())) == label) {
            std::vector<uint8_t> attrs;
            for (int i = 0; i < int(label.size()); ++i)
                attrs.push_back(screen.Cell(x + i, 24).LegacyAttribute(true));
            return attrs;
        }
    return {};
}

TEST(TestDialog, EachCommandOpensAnotherAndAltF3ClosesTheSelectedOne)
{
    ProgramScene<DemoProgram> p;
    auto& prog = *p.program;
    std::vector<uint8_t> closeKey, newKey;
    std::vector<TWindow*> ws;
    auto look = [&] {
        closeKey = StatusKeyAttrs(p.screen, u"Zavřít");
        newKey = StatusKeyAttrs(p.screen, u"Νέος ");
        ws = Windows();
    };

    // No dialog: cmClose is disabled, the key drawn so and without effect.
    prog.Do(look);
    prog.Script(KeyDown(kbAltF3));
    prog.Do([&] {
        EXPECT_FALSE(CommandEnabled(cmClose));
        look();
        ASSERT_FALSE(closeKey.empty());
        EXPECT_NE(closeKey.front(), newKey.front());
        EXPECT_TRUE(ws.empty());
    });

    // Two dialogs, the second over the first, at the same place.
    TWindow* first = nullptr;
    prog.Script(CommandEvent(cmTestDialog));
    prog.Do([&] {
        look();
        ASSERT_EQ(ws.size(), 1u);
        first = ws[0];
        EXPECT_TRUE(first->GetState(sfSelected | sfActive));
        EXPECT_FALSE(first->GetState(sfModal));
        EXPECT_TRUE(CommandEnabled(cmClose));
        EXPECT_EQ(closeKey.front(), newKey.front());
    });
    prog.Script(CommandEvent(cmTestDialog));
    prog.Do([&] {
        look();
        ASSERT_EQ(ws.size(), 2u);
        EXPECT_EQ(ws[1], first);
        EXPECT_NE(ws[0], first);
        EXPECT_EQ(ws[0]->GetBounds(), first->GetBounds());
        EXPECT_TRUE(ws[0]->GetState(sfSelected));
        EXPECT_FALSE(first->GetState(sfSelected | sfActive));
    });

    // Alt+F3 closes the front one; the one under it is selected.
    prog.Script(KeyDown(kbAltF3));
    prog.Do([&] {
        look();
        ASSERT_EQ(ws.size(), 1u);
        EXPECT_EQ(ws[0], first);
        EXPECT_TRUE(first->GetState(sfSelected | sfActive));
        EXPECT_TRUE(CommandEnabled(cmClose));
        EXPECT_EQ(Utf8Columns(p.screen, kTestDialogLeft, kTestDialogTop, 45), kTestDialog[0]);
    });
    prog.Script(KeyDown(kbAltF3));
    prog.Do([&] {
        look();
        EXPECT_TRUE(ws.empty());
        EXPECT_FALSE(CommandEnabled(cmClose));
        EXPECT_NE(closeKey.front(), newKey.front());
        EXPECT_EQ(p.screen.Text(kTestDialogTop), std::u16string(80, u'░'));
    });
    prog.Script(CommandEvent(cmQuit));
    prog.Run();
    EXPECT_EQ(prog.Remaining(), 0u);
}

TEST(TestDialog, TabAndShiftTabFollowTheOrderOfBuilding)
{
    ProgramScene<DemoProgram> p;
    auto& prog = *p.program;
    TGroup* d = nullptr;
    std::vector<TView*> c;
    prog.Script(CommandEvent(cmTestDialog));
    prog.Do([&] {
        d = dynamic_cast<TGroup*>(Desktop->Current);
        ASSERT_NE(d, nullptr);
        c = Children(d);
    });
    // Indices into the children: 1 check boxes, 3 and 4 input lines, 6 list
    // box, 7 button; the scroll bars take no focus. The last control built,
    // the button, has it first.
    const struct {
        uint16_t key;
        size_t focused;
    } steps[] = {{0, 7},          {kbTab, 1},      {kbTab, 3},      {kbTab, 4},      {kbTab, 6},
                 {kbTab, 7},      {kbTab, 1},      {kbShiftTab, 7}, {kbShiftTab, 6}, {kbShiftTab, 4},
                 {kbShiftTab, 3}, {kbShiftTab, 1}};
    for (const auto& st : steps) {
        if (st.key)
            prog.Script(KeyDown(st.key));
        prog.Do([&, st] {
            ASSERT_GT(c.size(), st.focused);
            EXPECT_EQ(d->Current, c[st.focused]) << "after key " << st.key << ", expected " << st.focused;
            EXPECT_TRUE(c[st.focused]->GetState(sfFocused));
        });
    }
    prog.Script(CommandEvent(cmQuit));
    prog.Run();
}

} // namespace
