#include "dialogs/inputline.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/button.h"
#include "dialogs/cluster.h"
#include "dialogs/dialog.h"
#include "drivers/commands.h"
#include "drivers/drawbuf.h"
#include "drivers/event.h"
#include "support/screen_fixture.h"
#include "terminal/video.h"
#include "views/clipboard.h"
#include "views/group.h"

using namespace korvane;
using namespace korvane::test;

namespace {

// One key event per code unit, as the keyboard delivers typed text (a
// character beyond the BMP arrives as its two halves).
std::vector<TEvent> T(std::u16string_view s)
{
    std::vector<TEvent> keys;
    for (char16_t c : s) {
        TEvent e = KeyDown(c < 0x80 ? c : u'?');
        e.UnicodeChar = c;
        keys.push_back(e);
    }
    return keys;
}
std::vector<TEvent> K(uint16_t key) { return {KeyDown(key)}; }
std::vector<TEvent> S(uint16_t key) { return {KeyDown(key, kbLeftShift)}; }

std::vector<TEvent> Seq(std::initializer_list<std::vector<TEvent>> parts)
{
    std::vector<TEvent> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

constexpr uint16_t kbCtrlY = 0x1519, kbCtrlS = 0x1F13, kbCtrlG = 0x2207;

class InputLines : public ::testing::Test {
protected:
    ViewScene scene{24, 4};

    TInputLine* Line(int width, int32_t maxLen, int x = 0, int y = 0)
    {
        return scene.Add(new TInputLine(TRect(x, y, x + width, y + 1), maxLen));
    }
    static void Set(TInputLine* l, std::u16string text) { l->SetData(&text); }
    void Press(const std::vector<TEvent>& keys)
    {
        for (TEvent e : keys)
            scene.root->HandleEvent(e);
    }
    // The columns x .. x + n - 1 of row y as the terminal shows them.
    std::u16string Row(int y, int x, int n) const
    {
        std::u16string s;
        for (int c = x; c < x + n; ++c) {
            const std::u16string_view t = scene.screen.Cell(c, y).TextView();
            s += t;
            if (ClusterWidth(t) == 2)
                ++c;
        }
        return s;
    }
};

struct EditCase {
    const char* name;
    int32_t maxLen;
    std::optional<std::u16string> initial; // set with SetData (all selected); none: a fresh line
    std::vector<TEvent> keys;
    std::u16string text;
    int32_t cur, selStart, selEnd;
    int cursorColumn;
};

TEST_F(InputLines, KeySequencesGiveTextCaretAndSelection)
{
    const std::u16string emoji = u"\U0001F600";
    const EditCase cases[] = {
        {"typing replaces the text selected on entry", 60, u"old", T(u"new"), u"new", 3, 3, 3, 4},
        {"a full line ignores typing", 5, u"abcde", Seq({K(kbEnd), T(u"x")}), u"abcde", 5, 5, 5, 6},
        {"overwrite replaces at the caret of a full line", 5, u"abcde", Seq({K(kbHome), K(kbIns), T(u"x")}),
         u"xbcde", 1, 1, 1, 2},
        {"Right steps over a letter and its mark", 60, u"e\u0301x", Seq({K(kbHome), K(kbRight)}), u"e\u0301x", 2,
         2, 2, 2},
        {"Right again reaches the end", 60, u"e\u0301x", Seq({K(kbHome), K(kbRight), K(kbRight)}), u"e\u0301x", 3,
         3, 3, 3},
        {"Left steps back over a letter and its mark", 60, u"xe\u0301", Seq({K(kbEnd), K(kbLeft)}), u"xe\u0301", 1,
         1, 1, 2},
        {"Backspace removes a letter with its mark", 60, u"ae\u0301", Seq({K(kbEnd), K(kbBack)}), u"a", 1, 1, 1, 2},
        {"Shift+End selects everything", 60, u"abc", Seq({K(kbHome), S(kbEnd)}), u"abc", 3, 0, 3, 4},
        {"Left collapses the selection", 60, u"abc", Seq({K(kbHome), S(kbEnd), K(kbLeft)}), u"abc", 2, 2, 2, 3},
        {"Shift+Right grows and Shift+Left shrinks", 60, u"abcd",
         Seq({K(kbHome), S(kbRight), S(kbRight), S(kbRight), S(kbLeft)}), u"abcd", 2, 0, 2, 3},
        {"the anchor stays at the far end", 60, u"abcd", Seq({K(kbEnd), S(kbLeft), S(kbLeft), S(kbRight)}),
         u"abcd", 3, 3, 4, 4},
        {"Ctrl+Y empties the text", 60, u"abc", K(kbCtrlY), u"", 0, 0, 0, 1},
        {"Backspace at the start does nothing", 60, u"abc", Seq({K(kbHome), K(kbBack)}), u"abc", 0, 0, 0, 1},
        {"Backspace leaves the selection", 60, u"abc", Seq({K(kbEnd), S(kbLeft), K(kbBack)}), u"ac", 1, 1, 1, 2},
        {"Del takes the whole cluster after the caret", 60, u"a" + emoji + u"b",
         Seq({K(kbHome), K(kbRight), K(kbDel)}), u"ab", 1, 1, 1, 2},
        {"Del takes the selection", 60, u"hello", Seq({K(kbHome), S(kbRight), S(kbRight), K(kbDel)}), u"llo", 0, 0,
         0, 1},
        {"WordStar keys move and delete", 60, u"abc", Seq({K(kbEnd), K(kbCtrlS), K(kbCtrlS), K(kbCtrlG)}), u"ac", 1,
         1, 1, 2},
        {"a typed pair is one character", 60, std::nullopt, T(u"x" + emoji), u"x" + emoji, 3, 3, 3, 4},
        {"Left steps over a pair", 60, std::nullopt, Seq({T(u"x" + emoji), K(kbLeft)}), u"x" + emoji, 1, 1, 1, 2},
        {"Backspace removes a pair whole", 60, std::nullopt, Seq({T(u"x" + emoji), K(kbBack)}), u"x", 1, 1, 1, 2},
        {"a pair without room is refused whole", 3, std::nullopt, T(u"ab" + emoji + u"c"), u"abc", 3, 3, 3, 4},
        {"a lone second half is dropped", 60, std::nullopt, T(u"a\xDE00" u"b"), u"ab", 2, 2, 2, 3},
        {"a first half not followed by its second is dropped", 60, std::nullopt, Seq({T(u"a\xD83D"), T(u"b")}), u"ab",
         2, 2, 2, 3},
        {"overwrite keeps a typed mark with its letter", 60, u"ab", Seq({K(kbHome), K(kbIns), T(u"e\u0301")}),
         u"e\u0301b", 2, 2, 2, 2},
        {"wide characters take two columns", 60, std::nullopt, T(u"文字"), u"文字", 2, 2, 2, 5},
        {"Shift+Home selects back to the start", 60, std::nullopt, Seq({T(u"文字"), S(kbHome)}), u"文字", 0, 0, 2, 1},
        {"typing replaces the selection", 60, u"hello", Seq({K(kbHome), S(kbRight), S(kbRight), T(u"J")}), u"Jllo",
         1, 1, 1, 2},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        TInputLine* l = Line(20, c.maxLen);
        if (c.initial)
            Set(l, *c.initial);
        Press(c.keys);
        EXPECT_EQ(l->Data, c.text);
        EXPECT_EQ(l->CurPos, c.cur);
        EXPECT_EQ(l->SelStart, c.selStart);
        EXPECT_EQ(l->SelEnd, c.selEnd);
        EXPECT_EQ(l->Cursor.X, c.cursorColumn);
        EXPECT_EQ(scene.screen.CursorPos().X, c.cursorColumn);
        TObject::Free(l);
    }
}

TEST_F(InputLines, InsKeyTogglesOverwriteAndTheBlockCursor)
{
    TInputLine* l = Line(20, 60);
    EXPECT_EQ(scene.screen.CursorType(), crUnderline);
    Press(K(kbIns));
    EXPECT_TRUE(l->GetState(sfCursorIns));
    EXPECT_EQ(scene.screen.CursorType(), crBlock);
    Press(K(kbIns));
    EXPECT_FALSE(l->GetState(sfCursorIns));
}

TEST_F(InputLines, KeysThatTypeNothingAreLeftForTheDialog)
{
    TInputLine* l = Line(20, 60);
    Set(l, u"abc");
    const uint16_t keys[] = {kbTab, kbEnter, kbEsc, kbF1, kbCtrlLeft, kbUp, kbAltX};
    for (uint16_t k : keys) {
        TEvent e = KeyDown(k);
        scene.root->HandleEvent(e);
        EXPECT_EQ(e.What, evKeyDown) << std::hex << k;
    }
    // Alt with a Cyrillic letter keeps the letter for hot keys; it types
    // nothing.
    TEvent altN = KeyDown(0x3500, kbAltShift);
    altN.UnicodeChar = u'н';
    scene.root->HandleEvent(altN);
    EXPECT_EQ(altN.What, evKeyDown);
    EXPECT_EQ(l->Data, u"abc");
    EXPECT_EQ(l->SelEnd, 3); // nothing touched the selection either
}

TEST_F(InputLines, LongTextScrollsAndShowsTheArrows)
{
    // Twenty wide characters in a ten-column line, caret at the end.
    TInputLine* l = Line(10, 60);
    std::u16string text;
    for (int i = 0; i < 20; ++i)
        text += char16_t(u'一' + i);
    Press(T(text));
    EXPECT_EQ(l->FirstPos, 17);
    EXPECT_EQ(Row(0, 0, 10), u"<" + text.substr(17) + u"   ");
    EXPECT_EQ(l->Cursor.X, 7);
    // Home shows the start, the right arrow and no left one.
    Press(K(kbHome));
    EXPECT_EQ(l->FirstPos, 0);
    EXPECT_EQ(Row(0, 0, 10), u" " + text.substr(0, 4) + u">");
    EXPECT_EQ(l->Cursor.X, 1);

    TInputLine* ascii = Line(10, 60, 12, 1);
    Set(ascii, u"abcdefghijklmno");
    Press(K(kbEnd));
    EXPECT_EQ(ascii->FirstPos, 8);
    EXPECT_EQ(Row(1, 12, 10), u"<ijklmno  ");
    EXPECT_EQ(ascii->Cursor.X, 8);
    l->Select(); // leaving scrolls back to the start
    EXPECT_EQ(Row(1, 12, 10), u" abcdefgh>");
    // A line that is not focused shows no left arrow.
    ascii->FirstPos = 8;
    ascii->DrawView();
    EXPECT_EQ(Row(1, 12, 10), u" ijklmno  ");
}

TEST_F(InputLines, ColoursOfTextSelectionArrowsAndAnUnselectableLine)
{
    // No palettes above the line: its entries 19, 20, 21, 14 are the attributes.
    const std::map<char, uint8_t> legend = {{'t', 0x13}, {'s', 0x14}, {'a', 0x15}, {'u', 0x0E}};
    TInputLine* l = Line(8, 60);
    Set(l, u"abcdefghij");
    Press(Seq({K(kbEnd), S(kbLeft), S(kbLeft)}));
    EXPECT_EQ(Row(0, 0, 8), u"<fghij  ");
    EXPECT_EQ(scene.screen.Attrs(0, legend).substr(0, 8), "atttsstt");
    l->Options &= uint16_t(~ofSelectable);
    l->DrawView();
    EXPECT_EQ(scene.screen.Attrs(0, legend).substr(0, 8), "uuuuuuuu");
}

TEST_F(InputLines, DisplayKeepsLoneSurrogatesAndUnassignedCodePointsInCells)
{
    TInputLine* l = Line(20, 60);
    // A lone first half, an unassigned code point (narrow), one in a wide
    // block (two cells) and a pair.
    Set(l, u"a\xD800" u"b\u0378c\U0002FFFD\U0001F600");
    const std::u16string cells[] = {u" ", u"a", u"\xD800", u"b", u"\u0378", u"c", u"\U0002FFFD"};
    for (int x = 0; x < 7; ++x)
        EXPECT_EQ(scene.screen.Cell(x, 0).TextView(), cells[x]) << x;
    EXPECT_EQ(scene.screen.Cell(8, 0).TextView(), u"\U0001F600");
    // The caret steps over every cluster and never into a pair.
    const int32_t stops[] = {1, 2, 3, 4, 5, 7, 9};
    for (int32_t stop : stops) {
        Press(K(kbRight));
        EXPECT_EQ(l->CurPos, stop);
    }
    Press(K(kbBack));
    Press(K(kbBack));
    EXPECT_EQ(l->Data, u"a\xD800" u"b\u0378c");
}

TEST_F(InputLines, PastingAMegabyteKeepsMaxLenAndNeverSplitsAPair)
{
    TInputLine* l = Line(20, 60);
    // 59 letters, then a pair that no longer fits, then more text.
    std::u16string paste(59, u'x');
    paste += u"\U0001F600";
    while (paste.size() < 1000000)
        paste += u"ab文\U0001F600e\u0301";
    for (char16_t c : paste) {
        TEvent e = PastedKey(c);
        l->HandleEvent(e);
    }
    EXPECT_EQ(l->Data.size(), 60u);
    EXPECT_EQ(l->Data, std::u16string(59, u'x') + u"a");
    EXPECT_EQ(l->CurPos, 60);
}

TEST_F(InputLines, MouseClicksDragsAndDoubleClicks)
{
    TInputLine* l = Line(12, 60, 2, 1);
    Set(l, u"ab文cd");
    // Column c of the line puts the caret before the cluster drawn there.
    const struct { int column; int32_t pos; } clicks[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {9, 5}};
    for (auto& c : clicks) {
        scene.root->Script({Mouse(evMouseUp, 2 + c.column, 1)});
        Press({Mouse(evMouseDown, 2 + c.column, 1)});
        EXPECT_EQ(l->CurPos, c.pos) << c.column;
        EXPECT_EQ(l->SelStart, c.pos);
        EXPECT_EQ(l->SelEnd, c.pos);
    }
    // Dragging from before "b" to before "c" selects "b文"; a wheel step
    // on the way neither ends the drag nor moves the caret.
    TEvent wheelUp = Mouse(evMouseUp, 2, 1);
    wheelUp.Buttons = mbScrollWheelUp;
    scene.root->Script({Mouse(evMouseMove, 6, 1), Mouse(evMouseMove, 7, 1), wheelUp, Mouse(evMouseUp, 7, 1)});
    Press({Mouse(evMouseDown, 4, 1)});
    EXPECT_EQ(l->SelStart, 1);
    EXPECT_EQ(l->SelEnd, 3);
    EXPECT_EQ(l->CurPos, 3);
    // A double click selects everything.
    Press({Mouse(evMouseDown, 4, 1, mbLeftButton, true)});
    EXPECT_EQ(l->SelStart, 0);
    EXPECT_EQ(l->SelEnd, 5);
    // A wheel step changes nothing.
    Press({Mouse(evMouseDown, 5, 1, mbScrollWheelUp)});
    EXPECT_EQ(l->SelEnd, 5);
    EXPECT_EQ(scene.root->Remaining(), 0u);
}

TEST_F(InputLines, HoldingTheRightArrowScrollsUntilTheEndIsVisible)
{
    TInputLine* l = Line(10, 60);
    Set(l, u"abcdefghijklmno"); // 15 letters, 8 shown
    for (int i = 0; i < 9; ++i)
        scene.root->Script(Mouse(evMouseAuto, 9, 0));
    scene.root->Script({Mouse(evMouseMove, 3, 0), Mouse(evMouseUp, 9, 0)});
    Press({Mouse(evMouseDown, 9, 0)});
    EXPECT_EQ(l->FirstPos, 7);
    EXPECT_EQ(Row(0, 0, 10), u"<hijklmno ");
    EXPECT_EQ(l->CurPos, 0); // scrolling leaves the caret
    EXPECT_EQ(scene.root->Remaining(), 0u);

    // The left arrow scrolls back while held.
    scene.root->Script({Mouse(evMouseAuto, 0, 0), Mouse(evMouseAuto, 0, 0), Mouse(evMouseUp, 0, 0)});
    Press({Mouse(evMouseDown, 0, 0)});
    EXPECT_EQ(l->FirstPos, 4);
}

TEST_F(InputLines, EnteringSelectsAllAndLeavingClearsTheSelection)
{
    TInputLine* a = Line(10, 60);
    TInputLine* b = Line(10, 60, 12, 0);
    Set(a, u"first");
    Set(b, u"second");
    a->Select();
    EXPECT_EQ(a->SelEnd, 5);
    EXPECT_EQ(b->SelStart, 0);
    EXPECT_EQ(b->SelEnd, 0);
    b->Select();
    EXPECT_EQ(a->SelEnd, 0);
    EXPECT_EQ(b->SelEnd, 6);
    EXPECT_EQ(b->CurPos, 0);
}

// Pasted text is typed into the focused line, letters that are hot letters
// of the controls beside it included, and no control is pressed; a full line
// still takes the keys.
TEST(InputLinePaste, PastedTextIsTypedIntoTheLine)
{
    const struct {
        const char* name;
        int32_t maxLen;
        std::u16string paste;
        std::u16string text;
    } cases[] = {
        {"letters, digits and blanks", 40, u"Go ok 42", u"Go ok 42"},
        {"beyond ASCII and a pair", 40, u"Жёлтый 打 \U0001F600", u"Жёлтый 打 \U0001F600"},
        {"more than fits", 3, u"ok Go", u"ok "},
    };
    for (const auto& c : cases) {
        CommandStateGuard guard;
        ViewScene scene(40, 8);
        TDialog* dialog = scene.Add(new TDialog(TRect(0, 0, 40, 8), u""));
        dialog->Insert(new TButton(TRect(2, 4, 12, 6), u"~O~k", 300, bfNormal));
        TCheckBoxes* boxes = new TCheckBoxes(TRect(14, 4, 30, 5), NewSItem(u"~G~o", nullptr));
        dialog->Insert(boxes);
        TInputLine* line = new TInputLine(TRect(2, 2, 30, 3), c.maxLen);
        dialog->Insert(line);
        line->Select();
        for (char16_t ch : c.paste) {
            TEvent e = PastedKey(ch);
            scene.root->HandleEvent(e);
            EXPECT_EQ(e.What, evNothing) << c.name;
        }
        EXPECT_EQ(line->Data, c.text) << c.name;
        EXPECT_EQ(scene.root->TakePending().What, evNothing) << c.name;
        EXPECT_EQ(boxes->Value, 0u) << c.name;
    }
}

TEST_F(InputLines, DataIsTheTextInAnAlignedRecordArea)
{
    TInputLine* l = Line(10, 60);
    // The value is one std::u16string, whatever MaxLen.
    EXPECT_EQ(l->DataSize(), sizeof(std::u16string));
    EXPECT_EQ(l->DataAlign(), alignof(std::u16string));
    TInputLine* tiny = Line(10, 3, 12, 0);
    EXPECT_EQ(tiny->DataSize(), sizeof(std::u16string));

    // Setting a fresh line shows the text all selected.
    Set(l, u"Зебра");
    EXPECT_EQ(Row(0, 1, 5), u"Зебра");
    EXPECT_EQ(l->SelStart, 0);
    EXPECT_EQ(l->SelEnd, 5);
    l->Select();
    Press(T(u"X"));
    std::u16string out = u"stale";
    l->GetData(&out);
    EXPECT_EQ(out, u"X");

    // Text beyond MaxLen is cut, never inside a pair.
    Set(tiny, u"ab\U0001F600");
    EXPECT_EQ(tiny->Data, u"ab");
    Set(tiny, u"abcdef");
    EXPECT_EQ(tiny->Data, u"abc");
}

// ---- Validator hooks ------------------------------------------------------------

// Accepts digits only; counts its errors and notes its destruction.
class TDigits : public TValidator {
public:
    explicit TDigits(bool* gone = nullptr) : gone_(gone) {}
    ~TDigits() override
    {
        if (gone_)
            *gone_ = true;
    }
    int errors = 0;
    bool IsValid(const std::u16string& text) override { return IsValidInput(const_cast<std::u16string&>(text), true); }
    bool IsValidInput(std::u16string& text, bool) override
    {
        for (char16_t c : text)
            if (c < u'0' || c > u'9')
                return false;
        return true;
    }
    void Error() override { ++errors; }

private:
    bool* gone_;
};

// Checks appended text only and completes "ddd" with a dash.
class TDashAfterThree : public TValidator {
public:
    TDashAfterThree() { Options = voOnAppend | voFill; }
    int errors = 0;
    bool IsValidInput(std::u16string& text, bool suppressFill) override
    {
        for (size_t i = 0; i < text.size(); ++i)
            if (!(i == 3 ? text[i] == u'-' : (text[i] >= u'0' && text[i] <= u'9')))
                return false;
        if (!suppressFill && text.size() == 3)
            text += u'-';
        return text.size() <= 8;
    }
    bool IsValid(const std::u16string& text) override { return text.size() == 8; }
    void Error() override { ++errors; }
};

// Keeps the text as a 4-byte number in the data record.
class TNumber : public TValidator {
public:
    TNumber() { Options = voTransfer; }
    uint16_t Transfer(std::u16string& text, void* buffer, TVTransfer request) override
    {
        if (request == vtGetData) {
            const int32_t v = int32_t(std::stol(std::string(text.begin(), text.end())));
            std::memcpy(buffer, &v, 4);
        } else if (request == vtSetData) {
            int32_t v;
            std::memcpy(&v, buffer, 4);
            const std::string s = std::to_string(v);
            text.assign(s.begin(), s.end());
        }
        return 4;
    }
};

TEST_F(InputLines, RefusedKeyIsUndoneWhole)
{
    TInputLine* l = Line(10, 60);
    TDigits* v = new TDigits;
    l->SetValidator(v);
    Press(T(u"1234567890123"));
    Press(Seq({S(kbLeft), S(kbLeft)}));
    const int32_t first = l->FirstPos;
    ASSERT_GT(first, 0);
    Press(T(u"x"));
    EXPECT_EQ(l->Data, u"1234567890123");
    EXPECT_EQ(l->CurPos, 11);
    EXPECT_EQ(l->FirstPos, first);
    EXPECT_EQ(l->SelStart, 11);
    EXPECT_EQ(l->SelEnd, 13);
    EXPECT_EQ(v->errors, 0); // refused typing is silent
    Press(T(u"7"));
    EXPECT_EQ(l->Data, u"123456789017");
}

TEST_F(InputLines, AppendValidatorCompletesTheTextAndLeavesInsertsAlone)
{
    TInputLine* l = Line(20, 60);
    TDashAfterThree* v = new TDashAfterThree;
    l->SetValidator(v);
    Press(T(u"1234567"));
    EXPECT_EQ(l->Data, u"123-4567");
    EXPECT_EQ(l->CurPos, 8);
    Press(T(u"8")); // too long: refused
    EXPECT_EQ(l->Data, u"123-4567");
    // Typing inside the text is not checked while typing ...
    Press(Seq({K(kbHome), T(u"x")}));
    EXPECT_EQ(l->Data, u"x123-4567");
    EXPECT_EQ(v->errors, 0);
    // ... but End puts the caret at the end, where the text is checked.
    Press(K(kbEnd));
    EXPECT_EQ(v->errors, 1);
}

TEST_F(InputLines, ValidChecksOnlyANonEmptyTextOfAnEnabledLine)
{
    TView* other = scene.Add(new TView(TRect(0, 3, 1, 4)));
    other->Options |= ofSelectable;
    TInputLine* l = Line(20, 60);
    TDashAfterThree* v = new TDashAfterThree;
    l->SetValidator(v);
    for (uint16_t cmd : {cmValid, cmOK, cmCancel, cmReleasedFocus})
        EXPECT_TRUE(l->Valid(cmd)) << "empty text, command " << cmd;
    Press(T(u"12"));
    other->Select();
    EXPECT_TRUE(l->Valid(cmValid));
    EXPECT_TRUE(l->Valid(cmCancel));
    EXPECT_FALSE(l->Valid(cmOK));
    EXPECT_EQ(v->errors, 1);
    EXPECT_TRUE(l->GetState(sfSelected)) << "the refused line takes the user back";

    // Caret inside the text of an append validator: the typing check runs too.
    other->Select();
    l->Data = u"1x";
    l->CurPos = 0;
    EXPECT_FALSE(l->Valid(cmReleasedFocus));
    EXPECT_EQ(v->errors, 2);

    // A malformed validator fails the construction check only.
    v->Status = vsSyntax;
    l->Data = u"123-4567";
    EXPECT_FALSE(l->Valid(cmValid));
    EXPECT_TRUE(l->Valid(cmOK));
    // A disabled line is never refused.
    l->Data = u"1";
    l->SetState(sfDisabled, true);
    EXPECT_TRUE(l->Valid(cmOK));
}

TEST_F(InputLines, TransferringValidatorOwnsTheDataRecord)
{
    TInputLine* l = Line(20, 60);
    bool gone = false;
    l->SetValidator(new TDigits(&gone));
    l->SetValidator(new TNumber);
    EXPECT_TRUE(gone) << "the old validator is freed";
    EXPECT_EQ(l->DataSize(), 4u);
    int32_t n = -42;
    l->SetData(&n);
    EXPECT_EQ(l->Data, u"-42");
    EXPECT_EQ(l->SelEnd, 3);
    Press(T(u"17"));
    int32_t out = 0;
    l->GetData(&out);
    EXPECT_EQ(out, 17);
}

} // namespace

// The clipboard keys and commands: a cut goes into the editor-wide
// clipboard, a paste takes its first line and as much as fits; Cut and Copy
// are enabled only while a focused line has a selection.
TEST_F(InputLines, ClipboardKeysAndCommands)
{
    CommandStateGuard commands;
    ClearClipboard();
    TInputLine* l = Line(20, 8);
    l->Select();
    Set(l, u"abc");
    EXPECT_TRUE(CommandEnabled(cmCut) && CommandEnabled(cmCopy)); // all selected on entry
    Press(K(kbShiftDel));
    EXPECT_EQ(l->Data, u"");
    EXPECT_EQ(ClipboardText(), "abc");
    EXPECT_FALSE(CommandEnabled(cmCut) || CommandEnabled(cmCopy));
    EXPECT_TRUE(CommandEnabled(cmPaste));
    Press(Seq({K(kbShiftIns), K(kbShiftIns), K(kbShiftIns)}));
    EXPECT_EQ(l->Data, u"abcabcab"); // cut to MaxLen
    Press(Seq({K(kbHome), S(kbRight), K(kbCtrlIns)}));
    EXPECT_EQ(ClipboardText(), "a");
    EXPECT_EQ(l->SelEnd, 1); // a copy keeps the selection
    SetClipboardText(std::string_view("x\xff\r\nsecond"));
    Press(S(kbEnd));
    TEvent paste = CommandEvent(cmPaste);
    scene.root->HandleEvent(paste);
    EXPECT_EQ(paste.What, evNothing);
    EXPECT_EQ(l->Data, u"x\uFFFD"); // the first line, invalid bytes as U+FFFD
    ClearClipboard();
}
