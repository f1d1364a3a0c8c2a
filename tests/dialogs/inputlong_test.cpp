// Numeric input lines: reading and writing numbers in decimal and
// hexadecimal (never wrapping past 32 bits), the key filter, the number as
// data, and keeping the focus with an error naming the label while the text
// is not a number within the bounds.
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/dialog.h"
#include "dialogs/inputlong.h"
#include "dialogs/label.h"
#include "support/screen_fixture.h"

using namespace korvane;
using namespace korvane::test;

namespace {

// Filled by RecordError through ErrorBoxHook. It outlives a single scene, so each scene empties it
// on construction, and the counts checked later cover that scene alone.
std::vector<std::u16string> shownErrors;

void RecordError(const std::u16string& text) { shownErrors.push_back(text); }

// A dialog with the line under test (a label linked to it), a second line
// to tab to, and error boxes recorded instead of shown.
struct LongScene {
    // The label is built after the line because it takes a pointer to it. The line is selected
    // last, once the other controls are in the dialog, so each scene starts with the line under
    // test as the current one.
    LongScene(int32_t lo, int32_t hi, uint16_t options, int32_t maxLen = 11)
    {
        // Saved before it is replaced, so that the destructor can put it back and scenes built one
        // after another in a loop do not leave the recorder behind.
        savedHook = ErrorBoxHook;
        ErrorBoxHook = RecordError;
        shownErrors.clear();
        dialog = s.Add(new TDialog(TRect(0, 0, 40, 10), u""));
        line = new TInputLong(TRect(10, 2, 25, 3), maxLen, lo, hi, options);
        dialog->Insert(line);
        label = new TLabel(TRect(2, 2, 9, 3), u"~N~ame", line);
        dialog->Insert(label);
        other = new TInputLine(TRect(10, 4, 25, 5), 10);
        dialog->Insert(other);
        line->Select();
    }
    ~LongScene() { ErrorBoxHook = savedHook; }
    // The event goes in at the root, so it takes the way through the dialog. The handled copy
    // comes back to the caller: What is evNothing when something consumed the key.
    TEvent Key(TEvent e)
    {
        s.root->HandleEvent(e);
        return e;
    }
    // Each character as the keyboard brings it: beyond ASCII as "?" with
    // the Unicode character.
    void Type(const std::u16string& text)
    {
        for (char16_t c : text) {
            // Control characters are below 0x80 too, so \x19 and \x08 arrive as their own key
            // codes and not as "?".
            TEvent e = KeyDown(c < 0x80 ? c : u'?');
            e.UnicodeChar = c;
            Key(e);
        }
    }
    // Writes the text straight into the line, past the key filter and the bounds, so a test can
    // hold texts that typing would refuse. The selection is dropped and the caret put at the end.
    void SetText(const std::u16string& text)
    {
        line->Data = text;
        line->SelectAll(false);
        line->CurPos = int32_t(text.size());
    }
    int32_t Value()
    {
        // A start value that no case expects: a GetData that wrote nothing would otherwise pass
        // wherever 0 is the right answer.
        int32_t v = -12345;
        line->GetData(&v);
        return v;
    }

    TErrorBoxHook savedHook;
    // Declared ahead of s, so it is constructed before the views and destroyed after them.
    CommandStateGuard guard;
    ViewScene s{40, 10};
    TDialog* dialog;
    TInputLong* line;
    TLabel* label;
    TInputLine* other;
};

// The minus may stand before or after the dollar, but not in both places. The limits are those of
// the signed value: $80000000 is 2147483648, one too many, while $-80000000 is exactly INT32_MIN.
TEST(InputLong, ParsesDecimalAndHexadecimalWithinThirtyTwoBits)
{
    const struct {
        const char* text;
        std::optional<int32_t> value;
    } cases[] = {
        {"0", 0},
        {"42", 42},
        {"-10", -10},
        {"007", 7},
        {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"4294967297", std::nullopt}, // 2^32 + 1 is not 1
        {"99999999999999999999999", std::nullopt},
        {"$FF", 255},
        {"$ff", 255},
        {"$0", 0},
        {"$-FF", -255},
        {"-$FF", -255},
        {"$7FFFFFFF", INT32_MAX},
        {"$80000000", std::nullopt},
        {"$FFFFFFFF", std::nullopt}, // not -1
        {"$100000000", std::nullopt},
        {"$-80000000", INT32_MIN},
        {"-$80000001", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"$", std::nullopt},
        {"$-", std::nullopt},
        {"-$-5", std::nullopt},
        {"--5", std::nullopt},
        {"+5", std::nullopt},
        {"1 ", std::nullopt},
        {"12$", std::nullopt},
        {"$G", std::nullopt},
        {"1A", std::nullopt},
        {"1.5", std::nullopt},
    };
    for (const auto& c : cases) {
        // The texts are plain ASCII, so widening them character by character gives the same text
        // in UTF-16.
        const std::string t = c.text;
        // Comparing the optional itself keeps "no number" apart from zero: "$" must give nullopt,
        // "$0" must give 0.
        EXPECT_EQ(ParseLong(std::u16string(t.begin(), t.end())), c.value) << c.text;
    }
}

// The sign goes after the dollar and the digits are upper case. INT32_MIN is the edge: its
// magnitude, 2147483648, does not fit an int32_t, so it cannot simply be negated in 32 bits.
TEST(InputLong, HexadecimalFormReadsBack)
{
    const struct {
        int32_t value;
        std::u16string text;
    } cases[] = {
        {0, u"$0"}, {255, u"$FF"}, {-255, u"$-FF"}, {4096, u"$1000"}, {INT32_MAX, u"$7FFFFFFF"},
        {INT32_MIN, u"$-80000000"}, {-1, u"$-1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HexLong(c.value), c.text) << c.value;
        EXPECT_EQ(ParseLong(c.text), c.value) << c.value;
    }
}

// ilDisplayHex brings ilHex with it, since a line that shows "$FF" must also accept it. The text
// starts empty, or as "0" with ilBlankEqZero. The record is one 32-bit number, hence the size of
// 4.
TEST(InputLong, ConstructionOptionsAndDataSize)
{
    TInputLong a(TRect(0, 0, 10, 1), 11, 0, 10, ilDisplayHex);
    EXPECT_EQ(a.ILOptions, ilDisplayHex | ilHex);
    EXPECT_EQ(a.Data, u"");
    EXPECT_EQ(a.DataSize(), 4u);
    EXPECT_EQ(a.LLim, 0);
    EXPECT_EQ(a.ULim, 10);
    // The lines here are local objects in no group, so Done is called by hand.
    a.Done();
    TInputLong b(TRect(0, 0, 10, 1), 11, -5, 5, ilBlankEqZero);
    EXPECT_EQ(b.ILOptions, ilBlankEqZero);
    EXPECT_EQ(b.Data, u"0");
    b.Done();
}

// The filter judges single keys and not the number: "0123456789" gets through with an upper bound
// of 100. A dollar is also taken after a digit, so "af1$b" loses only its first two letters and
// leaves "1$B".
TEST(InputLong, KeyFilter)
{
    const struct {
        const char* name;
        int32_t lo, hi;
        uint16_t options;
        // In the ctrl y case the literal is split after \x19, because a hex escape takes in every
        // hex digit that follows and would swallow the 3.
        std::u16string typed;
        std::u16string text;
    } cases[] = {
        {"digits", 0, 100, 0, u"0123456789", u"0123456789"},
        {"minus at the start", -10, 10, 0, u"-5", u"-5"},
        {"minus after a digit", -10, 10, 0, u"5-", u"5"},
        {"minus with a non-negative range", 0, 10, 0, u"-5", u"5"},
        {"dollar and hex digits", 0, 255, ilHex, u"$af", u"$AF"},
        {"hex digits need the dollar first", 0, 255, ilHex, u"af1$b", u"1$B"},
        {"no dollar without ilHex", 0, 255, 0, u"$1", u"1"},
        {"display hex implies hex", 0, 255, ilDisplayHex, u"$c", u"$C"},
        {"other letters never", 0, 255, ilHex, u"$gxz", u"$"},
        {"plus, period, slash, blank", -9, 9, 0, u"+1./2 3", u"123"},
        {"beyond ascii", 0, 9, 0, u"1\u00E9\u0661", u"1"},
        {"ctrl y empties", 0, 999, 0, u"12\x19" u"3", u"3"},
        {"backspace", 0, 999, 0, u"12\x08", u"1"},
    };
    for (const auto& c : cases) {
        LongScene l(c.lo, c.hi, c.options, 20);
        l.Type(c.typed);
        EXPECT_EQ(l.line->Data, c.text) << c.name;
    }
    // A key that types nothing goes on to the line: Left moves the caret.
    LongScene l(-10, 10, 0);
    l.Type(u"5");
    l.Key(KeyDown(kbLeft));
    EXPECT_EQ(l.line->CurPos, 0);
    // The same minus was refused in "5-". It is accepted now because the caret stands at the
    // start, not because of what the line holds.
    l.Type(u"-");
    EXPECT_EQ(l.line->Data, u"-5");
    // Esc passes, for the dialog to cancel.
    EXPECT_EQ(l.Key(KeyDown(kbEsc)).What, evNothing);
    // The key itself was consumed; the dialog turned it into a command, which waits at the root.
    EXPECT_EQ(l.s.root->TakePending().Command, cmCancel);
}

TEST(InputLong, SetDataHoldsTheNumberToTheBounds)
{
    const struct {
        const char* name;
        int32_t lo, hi;
        uint16_t options;
        int32_t value;
        std::u16string text;
    } cases[] = {
        {"within", 0, 100, 0, 42, u"42"},
        {"above", 0, 100, 0, 500, u"100"},
        {"below", -5, 100, 0, -500, u"-5"},
        {"hexadecimal", 0, 1000, ilDisplayHex, 255, u"$FF"},
        {"negative hexadecimal", INT32_MIN, 0, ilDisplayHex, -255, u"$-FF"},
        {"hex input shows decimal", 0, 1000, ilHex, 255, u"255"},
        {"lowest", INT32_MIN, INT32_MAX, 0, INT32_MIN, u"-2147483648"},
    };
    for (const auto& c : cases) {
        LongScene l(c.lo, c.hi, c.options);
        int32_t v = c.value;
        l.line->SetData(&v);
        EXPECT_EQ(l.line->Data, c.text) << c.name;
        // The line begins at column 10 and shows its text one column further in.
        EXPECT_EQ(Columns(l.s.screen, 11, 2, int(c.text.size())), c.text) << c.name;
        // And back again.
        EXPECT_EQ(l.Value(), std::max(c.lo, std::min(c.hi, c.value))) << c.name;
    }
    // The caret and selection stay, held to a shorter text.
    LongScene l(0, 100000, 0);
    // With "7" only positions 0 and 1 exist: the caret and the selection end drop from 4 to 1, and
    // the start is already there, which leaves the selection empty.
    l.SetText(u"12345");
    l.line->SelStart = 1;
    l.line->SelEnd = 4;
    l.line->CurPos = 4;
    int32_t v = 7;
    l.line->SetData(&v);
    EXPECT_EQ(l.line->Data, u"7");
    EXPECT_EQ(l.line->CurPos, 1);
    EXPECT_EQ(l.line->SelStart, 1);
    EXPECT_EQ(l.line->SelEnd, 1);
    v = 99999;
    l.line->SetData(&v);
    // A longer text does not bring the old position back; the caret stays where the shorter one
    // left it.
    EXPECT_EQ(l.line->CurPos, 1);
}

// GetData has no way to report a failure: a text that is no number gives 0, just as a blank does.
// 4294967297 is 2^32 + 1 and would read as 1 if it wrapped.
TEST(InputLong, GetDataGivesTheNumber)
{
    const struct {
        const char* name;
        uint16_t options;
        std::u16string text;
        int32_t value;
    } cases[] = {
        {"decimal", 0, u"42", 42},
        {"negative", 0, u"-7", -7},
        {"hexadecimal", ilHex, u"$1F", 31},
        {"negative hexadecimal", ilHex, u"$-1F", -31},
        {"blank as zero", ilBlankEqZero, u"", 0},
        {"no number", 0, u"12$", 0},
        {"past 32 bits is not wrapped", 0, u"4294967297", 0},
    };
    for (const auto& c : cases) {
        LongScene l(INT32_MIN, INT32_MAX, c.options, 20);
        l.SetText(c.text);
        EXPECT_EQ(l.Value(), c.value) << c.name;
    }
}

// With ilBlankEqZero an empty text is replaced by "0" before the bounds are looked at, so it stays
// "0" even when the check then fails. Other texts are left as typed. RangeCheck only answers;
// showing the error is up to Valid.
TEST(InputLong, RangeCheckAndValid)
{
    const struct {
        const char* name;
        int32_t lo, hi;
        uint16_t options;
        std::u16string text;
        bool valid;
        std::u16string after; // the text after the check
    } cases[] = {
        {"inside", 1, 100, 0, u"50", true, u"50"},
        {"lowest", 1, 100, 0, u"1", true, u"1"},
        {"highest", 1, 100, 0, u"100", true, u"100"},
        {"above", 1, 100, 0, u"500", false, u"500"},
        {"below", 1, 100, 0, u"0", false, u"0"},
        {"hexadecimal inside", 0, 255, ilHex, u"$FF", true, u"$FF"},
        {"hexadecimal above", 0, 255, ilHex, u"$100", false, u"$100"},
        {"empty is no number", 0, 100, 0, u"", false, u""},
        {"empty as zero", 0, 100, ilBlankEqZero, u"", true, u"0"},
        {"empty as zero out of bounds", 1, 100, ilBlankEqZero, u"", false, u"0"},
        {"past 32 bits", INT32_MIN, INT32_MAX, 0, u"4294967297", false, u"4294967297"},
        {"bounds the wrong way round", 10, 1, 0, u"5", false, u"5"},
    };
    for (const auto& c : cases) {
        LongScene l(c.lo, c.hi, c.options, 20);
        l.SetText(c.text);
        EXPECT_EQ(l.line->RangeCheck(), c.valid) << c.name;
        EXPECT_EQ(l.line->Data, c.after) << c.name;
        EXPECT_TRUE(shownErrors.empty()) << c.name;
        // Valid for a dialog command: a refusal shows the error once and
        // selects the line with all its text.
        l.SetText(c.text);
        // The focus is moved away first, so that finding the line current again proves that Valid
        // selected it.
        l.other->Select();
        EXPECT_EQ(l.line->Valid(cmOK), c.valid) << c.name;
        EXPECT_EQ(shownErrors.size(), c.valid ? 0u : 1u) << c.name;
        if (!c.valid) {
            EXPECT_EQ(l.dialog->Current, l.line) << c.name;
            EXPECT_EQ(l.line->SelStart, 0) << c.name;
            // Measured on the line's present text, not on c.text: a refused blank has become "0",
            // and the selection then ends at 1.
            EXPECT_EQ(l.line->SelEnd, int32_t(l.line->Data.size())) << c.name;
        }
        // Cancelling and the well-formedness question never check.
        shownErrors.clear();
        EXPECT_TRUE(l.line->Valid(cmCancel)) << c.name;
        EXPECT_TRUE(l.line->Valid(cmValid)) << c.name;
        EXPECT_TRUE(shownErrors.empty()) << c.name;
    }
}

TEST(InputLong, TabKeepsTheFocusAndNamesTheLabel)
{
    // The dialog has one other input line, so both directions lead to it once the text is
    // accepted.
    for (uint16_t key : {kbTab, kbShiftTab}) {
        LongScene l(0, 10, 0);
        l.SetText(u"11");
        // The key counts as handled although the focus did not move.
        EXPECT_EQ(l.Key(KeyDown(key)).What, evNothing);
        EXPECT_EQ(l.dialog->Current, l.line);
        // ASSERT leaves the test here, so the index below never reads an empty vector.
        ASSERT_EQ(shownErrors.size(), 1u);
        EXPECT_EQ(shownErrors[0], u"\"Name\"\r\nValue not within range 0 to 10");
        EXPECT_EQ(l.line->SelStart, 0);
        EXPECT_EQ(l.line->SelEnd, 2);
        // Within the bounds the focus moves on.
        l.SetText(u"10");
        l.Key(KeyDown(key));
        EXPECT_EQ(l.dialog->Current, l.other);
        EXPECT_EQ(shownErrors.size(), 1u);
    }
}

TEST(InputLong, ErrorTextNamesOnlyAPlainLabelOfThisLine)
{
    // Adds nothing to TLabel and differs in type alone, so its row shows that the label is matched
    // by exact type, not by descent.
    class FancyLabel : public TLabel {
    public:
        using TLabel::TLabel;
    };
    const struct {
        const char* name;
        uint16_t options;
        int32_t lo, hi;
        int labelKind; // 0 none, 1 plain, 2 derived type, 3 of another line
        std::u16string text;
    } cases[] = {
        {"plain label", 0, -5, 5, 1, u"\"Count\"\r\nValue not within range -5 to 5"},
        {"hexadecimal bounds", ilHex, 0, 255, 1, u"\"Count\"\r\nValue not within range 0($0) to 255($FF)"},
        {"negative hexadecimal", ilDisplayHex, -16, -1, 1,
         u"\"Count\"\r\nValue not within range -16($-10) to -1($-1)"},
        {"no label", 0, 1, 2, 0, u"\r\nValue not within range 1 to 2"},
        {"a derived label", 0, 1, 2, 2, u"\r\nValue not within range 1 to 2"},
        {"another line's label", 0, 1, 2, 3, u"\r\nValue not within range 1 to 2"},
    };
    for (const auto& c : cases) {
        // Built by hand because LongScene always adds a plain label linked to the line.
        ViewScene s(40, 10);
        TErrorBoxHook saved = ErrorBoxHook;
        ErrorBoxHook = RecordError;
        shownErrors.clear();
        TDialog* d = s.Add(new TDialog(TRect(0, 0, 40, 10), u""));
        auto* line = new TInputLong(TRect(10, 2, 25, 3), 11, c.lo, c.hi, c.options);
        auto* other = new TInputLine(TRect(10, 4, 25, 5), 10);
        d->Insert(line);
        d->Insert(other);
        if (c.labelKind == 1)
            d->Insert(new TLabel(TRect(2, 2, 9, 3), u"~C~ount", line));
        else if (c.labelKind == 2)
            d->Insert(new FancyLabel(TRect(2, 2, 9, 3), u"~C~ount", line));
        else if (c.labelKind == 3)
            d->Insert(new TLabel(TRect(2, 4, 9, 5), u"~C~ount", other));
        // Called directly, with no check beforehand: the message depends on the label, the bounds
        // and the options. Without a matching label the name is left out, but the line break
        // before the message stays.
        line->Error();
        ASSERT_EQ(shownErrors.size(), 1u) << c.name;
        EXPECT_EQ(shownErrors[0], c.text) << c.name;
        ErrorBoxHook = saved;
    }
}

} // namespace
