// Input boxes in a program over an in-memory screen: where the box, its
// label, line and buttons go, and the keys that confirm it (the edited text
// comes back) or cancel it (the text stays as it was).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/inputbox.h"
#include "dialogs/button.h"
#include "dialogs/inputline.h"
#include "dialogs/label.h"
#include "support/scripted_program.h"

using namespace korvane;
using namespace korvane::test;

namespace {

struct Seen {
    TGroup* owner = nullptr;
    TRect bounds;
    std::u16string title;
    TRect label, line;
    std::u16string labelText;
    bool linked = false;
    int32_t maxLen = 0;
    std::u16string text;
    std::vector<TRect> buttons;
    std::vector<std::u16string> titles;
    std::vector<uint16_t> commands;
    std::vector<uint8_t> flags;
    bool lineFocused = false;
};

Seen Look()
{
    Seen s;
    auto* box = dynamic_cast<TDialog*>(TheTopView);
    if (!box)
        return s;
    s.owner = box->Owner;
    s.bounds = box->GetBounds();
    s.title = box->Title;
    // Front to back, so the last inserted comes first.
    std::vector<TView*> views;
    box->ForEach([&](TView* p) { views.insert(views.begin(), p); });
    TInputLine* line = nullptr;
    for (TView* p : views) {
        if (auto* l = dynamic_cast<TInputLine*>(p)) {
            line = l;
            s.line = l->GetBounds();
            s.maxLen = l->MaxLen;
            s.text = l->Data;
            s.lineFocused = box->Current == l && l->GetState(sfFocused);
        } else if (auto* l = dynamic_cast<TLabel*>(p)) {
            s.label = l->GetBounds();
            s.labelText = l->Text;
            s.linked = line && l->Link == line;
        } else if (auto* b = dynamic_cast<TButton*>(p)) {
            s.buttons.push_back(b->GetBounds());
            s.titles.push_back(b->Title);
            s.commands.push_back(b->Command);
            s.flags.push_back(b->Flags);
        }
    }
    return s;
}

TEST(InputBox, BoxLabelLineAndButtons)
{
    ProgramScene<> p;
    Seen seen;
    p.program->Do([&] { seen = Look(); });
    p.program->Script(KeyDown(kbEsc));
    std::u16string s = u"start";
    EXPECT_EQ(InputBox(u"Rename", u"~N~ame", s, 40), cmCancel);
    EXPECT_EQ(seen.owner, Desktop);
    // 80 x 23 desktop: the 60 x 8 box at (10, 7).
    EXPECT_EQ(seen.bounds, TRect(10, 7, 70, 15));
    EXPECT_EQ(seen.title, u"Rename");
    // The label is 4 cells wide without its tildes.
    EXPECT_EQ(seen.label, TRect(2, 2, 7, 3));
    EXPECT_EQ(seen.line, TRect(8, 2, 57, 3));
    EXPECT_EQ(seen.labelText, u"~N~ame");
    EXPECT_TRUE(seen.linked);
    EXPECT_EQ(seen.maxLen, 40);
    EXPECT_EQ(seen.text, u"start");
    EXPECT_EQ(seen.buttons, (std::vector<TRect>{TRect(36, 4, 46, 6), TRect(48, 4, 58, 6)}));
    EXPECT_EQ(seen.titles, (std::vector<std::u16string>{u"O~K~", u"Cancel"}));
    EXPECT_EQ(seen.commands, (std::vector<uint16_t>{cmOK, cmCancel}));
    EXPECT_EQ(seen.flags, (std::vector<uint8_t>{bfDefault, bfNormal}));
    // The line has the focus.
    EXPECT_TRUE(seen.lineFocused);
    EXPECT_EQ(TheTopView, nullptr);
}

TEST(InputBox, ConfirmingReturnsTheEditedTextCancellingKeepsIt)
{
    const TEvent enter = KeyDown(kbEnter), esc = KeyDown(kbEsc), tab = KeyDown(kbTab);
    // The box at (5, 5) of the desktop, which starts on screen row 1: its
    // close icon at screen columns 7..9 of row 6, OK at columns 41..50 and
    // Cancel at 53..62, both on row 10.
    const struct {
        const char* name;
        std::vector<TEvent> events;
        uint16_t result;
        std::u16string text;
    } cases[] = {
        // The text starts all selected: typing replaces it.
        {"type and enter", {KeyDown(u'n'), KeyDown(u'e'), KeyDown(u'w'), enter}, cmOK, u"new"},
        {"enter keeps it", {enter}, cmOK, u"old text"},
        {"append and alt k", {KeyDown(kbEnd), KeyDown(u'!'), KeyDown(GetAltCode(u'K'))}, cmOK, u"old text!"},
        {"edit and esc", {KeyDown(u'x'), esc}, cmCancel, u"old text"},
        {"edit, tab to cancel, enter", {KeyDown(u'x'), tab, tab, enter}, cmCancel, u"old text"},
        {"edit, tab to ok, enter", {KeyDown(u'x'), tab, enter}, cmOK, u"x"},
        {"click cancel", {KeyDown(u'x'), Mouse(evMouseDown, 55, 10), Mouse(evMouseUp, 55, 10)}, cmCancel,
         u"old text"},
        {"click ok", {KeyDown(u'x'), Mouse(evMouseDown, 43, 10), Mouse(evMouseUp, 43, 10)}, cmOK, u"x"},
        {"close icon", {KeyDown(u'x'), Mouse(evMouseDown, 8, 6), Mouse(evMouseUp, 8, 6)}, cmCancel, u"old text"},
        {"longer than the limit", {KeyDown(kbEnd), KeyDown(u'1'), KeyDown(u'2'), KeyDown(u'3'), enter}, cmOK,
         u"old text12"},
    };
    for (const auto& c : cases) {
        ProgramScene<> p;
        for (const TEvent& e : c.events)
            p.program->Script(e);
        std::u16string s = u"old text";
        EXPECT_EQ(InputBoxRect(TRect(5, 5, 65, 13), u"Box", u"~T~ext", s, 10), c.result) << c.name;
        EXPECT_EQ(s, c.text) << c.name;
        EXPECT_EQ(p.program->Remaining(), 0u) << c.name;
    }
}

TEST(InputBox, EscEscLeavesTheTextAndTheScreen)
{
    ProgramScene<> p;
    const TEnhancedVideoBuf before = EnhancedVideoBuf;
    p.program->Script({KeyDown(u'a'), KeyDown(u'b'), KeyDown(kbEsc), KeyDown(kbEsc)});
    std::u16string s = u"kept";
    EXPECT_EQ(InputBox(u"Title", u"Label", s, 20), cmCancel);
    EXPECT_EQ(s, u"kept");
    EXPECT_TRUE(EnhancedVideoBuf == before);
    // The second Esc is left to whoever reads on.
    EXPECT_EQ(p.program->Remaining(), 1u);
    TEvent rest;
    p.program->GetEvent(rest);
    EXPECT_EQ(rest.KeyCode, kbEsc);
}

TEST(InputBox, ATextLongerThanTheLimitIsCutAndNoApplicationNoBox)
{
    {
        ProgramScene<> p;
        Seen seen;
        p.program->Do([&] { seen = Look(); });
        p.program->Script(KeyDown(kbEnter));
        std::u16string s = u"abcdefghij";
        EXPECT_EQ(InputBox(u"T", u"L", s, 4), cmOK);
        EXPECT_EQ(seen.text, u"abcd");
        EXPECT_EQ(s, u"abcd");
    }
    EXPECT_EQ(Application, nullptr);
    std::u16string s = u"untouched";
    EXPECT_EQ(InputBox(u"T", u"L", s, 20), cmCancel);
    EXPECT_EQ(s, u"untouched");
}

} // namespace
