// UTF-8 forms of the calls that take a title or a text: each gives what the
// UTF-16 form gives for the same text, bytes that are not UTF-8 become
// U+FFFD, and the input box and input line hand their text back as UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "app/inputbox.h"
#include "app/msgbox.h"
#include "dialogs/button.h"
#include "dialogs/cluster.h"
#include "dialogs/dialog.h"
#include "dialogs/inputline.h"
#include "dialogs/label.h"
#include "dialogs/statictext.h"
#include "menus/menus.h"
#include "support/scripted_program.h"

using namespace korvane;
using namespace korvane::test;

namespace {

// The last byte, FF, can't occur anywhere in UTF-8, so it alone turns into the U+FFFD that ends
// kUtf16; the two- and three-byte sequences before it are valid.
const std::string kUtf8 = "~Z~o\xC3\xAB \xE2\x82\xAC \xFF";
const std::u16string kUtf16 = u"~Z~o\u00EB \u20AC \uFFFD";

TEST(Utf8Texts, TitlesAndTextsOfViewsMenusAndStatusKeys)
{
    const TRect r(0, 0, 30, 8);
    TWindow* w = new TWindow(r, kUtf8, 1);
    TDialog* d = new TDialog(r, kUtf8);
    TStaticText* t = new TStaticText(r, kUtf8);
    TLabel* l = new TLabel(r, kUtf8, nullptr);
    TButton* b = new TButton(TRect(0, 0, 10, 2), kUtf8, cmOK, bfNormal);
    TSItem* item = NewSItem(kUtf8, nullptr);
    TMenuItem* sub = NewSubMenu(kUtf8, hcNoContext, NewMenu(nullptr), nullptr);
    // Passing sub as the next item chains it behind m, so one menu made from m later disposes of
    // both.
    TMenuItem* m = NewItem(kUtf8, "Alt+\xC3\xAB", kbAltX, cmQuit, hcNoContext, sub);
    TStatusItem* k = NewStatusKey(kUtf8, kbAltX, cmQuit, nullptr);
    EXPECT_EQ(w->Title, kUtf16);
    EXPECT_EQ(d->Title, kUtf16);
    EXPECT_EQ(t->Text, kUtf16);
    EXPECT_EQ(l->Text, kUtf16);
    EXPECT_EQ(b->Title, kUtf16);
    EXPECT_EQ(item->Value, kUtf16);
    EXPECT_EQ(m->Name, kUtf16);
    EXPECT_EQ(m->Param, u"Alt+\u00EB");
    EXPECT_EQ(sub->Name, kUtf16);
    EXPECT_EQ(k->Text, kUtf16);
    DisposeStatusItems(k);
    DisposeMenu(NewMenu(m));
    DisposeSItems(item);
    // None of these views was inserted into a group, so each is freed here by itself.
    for (TView* v : {static_cast<TView*>(w), static_cast<TView*>(d), static_cast<TView*>(t),
                     static_cast<TView*>(l), static_cast<TView*>(b)})
        TObject::Free(v);
}

TEST(Utf8Texts, InputLineTakesAndGivesUtf8)
{
    TInputLine* line = new TInputLine(TRect(0, 0, 20, 1), 4);
    // The literal is split because b, c and d are hex digits and would extend the \x80 escape.
    // With the limit of 4, a takes one unit, the emoji two and b one, so c and d are dropped.
    line->SetTextUtf8("a\xF0\x9F\x98\x80" "bcd");
    // Cut to four code units, the surrogate pair kept whole.
    EXPECT_EQ(line->Data, u"a\U0001F600b");
    EXPECT_EQ(line->TextUtf8(), "a\xF0\x9F\x98\x80" "b");
    // A lead byte with no continuation byte comes back as U+FFFD, three bytes in UTF-8.
    line->SetTextUtf8("\xC3");
    EXPECT_EQ(line->TextUtf8(), "\xEF\xBF\xBD");
    TObject::Free(line);
}

TEST(Utf8Texts, InputBoxEditsAUtf8Text)
{
    // Enter writes the edited text back to the caller's string; Esc leaves it as it was.
    const struct {
        TEvent last;
        uint16_t result;
        std::string text;
    } cases[] = {
        {KeyDown(kbEnter), cmOK, "Zo\xC3\xAB!"},
        {KeyDown(kbEsc), cmCancel, "Zo\xC3\xAB"},
    };
    for (const auto& c : cases) {
        ProgramScene<> p;
        std::u16string title;
        // InputBox returns only once the box is closed, so this step, queued ahead of the keys,
        // reads the title while the box is still the top view.
        p.program->Do([&] { title = static_cast<TWindow*>(TheTopView)->Title; });
        // End puts the cursor behind the ë, so the exclamation mark is appended.
        p.program->Script({KeyDown(kbEnd), KeyDown(u'!'), c.last});
        std::string s = "Zo\xC3\xAB";
        EXPECT_EQ(InputBox("N\xC3\xA4me", "~N~ame", s, 20), c.result);
        EXPECT_EQ(s, c.text);
        EXPECT_EQ(title, u"N\u00E4me");
    }
}

TEST(Utf8Texts, MessageBoxShowsAUtf8TextAsItStands)
{
    ProgramScene<> p;
    std::u16string row;
    // Twelve cells are copied while the box is up: seven of text and five blanks, which shows
    // nothing follows the text.
    p.program->Do([&] { row = p.Texts()[10].substr(23, 12); });
    p.program->Script(KeyDown(kbEnter));
    // In a printf format "% s" would be a conversion; here it must come through unchanged.
    EXPECT_EQ(MessageBox("50% s\xC3\xBBr", mfInformation | mfOKButton), cmOK);
    EXPECT_EQ(row, u"50% s\u00FBr     ");
}

} // namespace
