// The validator base, the character filter, the integer range and the
// lookups, alone and attached to an input line.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "dialogs/filtervalidator.h"
#include "dialogs/inputline.h"
#include "dialogs/lookupvalidator.h"
#include "dialogs/validator.h"
#include "support/screen_fixture.h"

using namespace korvane;
using namespace korvane::test;

namespace {

// Collects what the error box would show.
class Validators : public ::testing::Test {
protected:
    // The hook is a plain function without a fixture object, so the texts sit in a static list.
    // That list lasts from test to test, which is why SetUp empties it.
    static std::vector<std::u16string>& Shown()
    {
        static std::vector<std::u16string> shown;
        return shown;
    }
    static void Record(const std::u16string& text) { Shown().push_back(text); }
    void SetUp() override
    {
        Shown().clear();
        ErrorBoxHook = Record;
    }
    // The hook is global and would outlast the fixture, so it is taken off for the tests that
    // follow.
    void TearDown() override { ErrorBoxHook = nullptr; }
};

TEST_F(Validators, BaseAcceptsEverythingTransfersNothingAndShowsNothing)
{
    TValidator v;
    std::u16string text = u"any text at all";
    EXPECT_TRUE(v.IsValidInput(text, false));
    EXPECT_TRUE(v.IsValid(text));
    EXPECT_TRUE(v.Validate(text));
    int32_t buffer = 7;
    for (TVTransfer r : {vtDataSize, vtSetData, vtGetData})
        EXPECT_EQ(v.Transfer(text, &buffer, r), 0);
    EXPECT_EQ(text, u"any text at all");
    EXPECT_EQ(buffer, 7);
    v.Error();
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(v.Status, vsOk);
    EXPECT_EQ(v.Options, 0);
}

TEST_F(Validators, ValidateReportsARefusedTextOnce)
{
    class TRefuse : public TValidator {
    public:
        int errors = 0;
        bool IsValid(const std::u16string&) override { return false; }
        void Error() override { ++errors; }
    } v;
    // Validate asks IsValid and calls Error on a refusal; the override counts the calls in place
    // of showing a box.
    EXPECT_FALSE(v.Validate(u"x"));
    EXPECT_EQ(v.errors, 1);
}

TEST_F(Validators, FilterAcceptsOnlyItsCharacters)
{
    TFilterValidator v(CharSetOf(u"abcé"));
    const struct {
        std::u16string text;
        // U+0161 has the low byte 0x61, the letter a, and U+0163 has 0x63, the letter c, so a
        // filter that cut characters to eight bits would accept both. The é, U+00E9, still fits
        // into the set.
        bool ok;
    } cases[] = {
        {u"", true},   {u"abc", true}, {u"cabé", true}, {u"abd", false}, {u"A", false},
        // Beyond U+00FF nothing is in an 8-bit set, whatever its low byte.
        {u"\u0161", false}, {u"\u0163", false},
    };
    for (const auto& c : cases) {
        std::u16string t = c.text;
        EXPECT_EQ(v.IsValidInput(t, false), c.ok);
        EXPECT_EQ(v.IsValid(t), c.ok);
    }
    EXPECT_FALSE(v.Validate(u"xyz"));
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0], u"Invalid character in input");
}

TEST_F(Validators, RangeAcceptsIntegersBetweenItsBounds)
{
    const struct {
        int32_t min, max;
        std::u16string text;
        // typing is the answer for text being entered, which looks at the characters; valid is the
        // one for the finished number. "5+" has allowed characters but is no number. "-5" is
        // refused even while typing for 1 to 100, whereas the minus sign is accepted for -10 to
        // 10.
        bool typing, valid;
    } cases[] = {
        {1, 100, u"1", true, true},        {1, 100, u"100", true, true},   {1, 100, u"+5", true, true},
        {1, 100, u"0", true, false},       {1, 100, u"101", true, false},  {1, 100, u"-5", false, false},
        {1, 100, u"", true, false},        {1, 100, u"5+", true, false},   {1, 100, u"+", true, false},
        {-10, 10, u"-10", true, true},     {-10, 10, u"-11", true, false}, {-10, 10, u"--1", true, false},
        {-10, 10, u"1-", true, false},     {INT32_MIN, INT32_MAX, u"-2147483648", true, true},
        {INT32_MIN, INT32_MAX, u"2147483647", true, true},
        // Past 32 bits: refused, never wrapped.
        {INT32_MIN, INT32_MAX, u"2147483648", true, false},
        {INT32_MIN, INT32_MAX, u"-2147483649", true, false},
        {0, 5, u"99999999999999999999", true, false},
    };
    for (const auto& c : cases) {
        TRangeValidator v(c.min, c.max);
        std::u16string t = c.text;
        EXPECT_EQ(v.IsValidInput(t, false), c.typing) << c.min << ".." << c.max << " " << std::string(t.begin(), t.end());
        EXPECT_EQ(v.IsValid(t), c.valid) << c.min << ".." << c.max << " " << std::string(t.begin(), t.end());
    }
    TRangeValidator v(1, 100);
    EXPECT_FALSE(v.Validate(u"101"));
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0], u"Value not in the range 1 to 100");
}

TEST_F(Validators, RangeTransfersTheNumberOnlyWhenAsked)
{
    TRangeValidator v(-100, 100);
    std::u16string text = u"42";
    int32_t n = 0;
    // Without voTransfer the result is 0, which tells the caller that the validator has moved no
    // data and that the text's own record applies.
    EXPECT_EQ(v.Transfer(text, &n, vtGetData), 0);
    v.Options |= voTransfer;
    EXPECT_EQ(v.Transfer(text, nullptr, vtDataSize), 4);
    EXPECT_EQ(v.Transfer(text, &n, vtGetData), 4);
    EXPECT_EQ(n, 42);
    n = -7;
    EXPECT_EQ(v.Transfer(text, &n, vtSetData), 4);
    EXPECT_EQ(text, u"-7");
}

TEST_F(Validators, RangeOnAnInputLine)
{
    ViewScene scene(30, 2);
    TInputLine* line = scene.Add(new TInputLine(TRect(0, 0, 20, 1), 10));
    auto* v = new TRangeValidator(1, 100);
    line->SetValidator(v);
    for (char16_t c : std::u16string(u"-101")) {
        TEvent e = KeyDown(c);
        scene.root->HandleEvent(e);
    }
    EXPECT_EQ(line->Data, u"101"); // the minus sign is not in the filter
    EXPECT_FALSE(line->Valid(cmOK));
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0], u"Value not in the range 1 to 100");
    // The text is still 101 and out of range, but cancelling is not held up by the check.
    EXPECT_TRUE(line->Valid(cmCancel));

    EXPECT_EQ(line->DataSize(), sizeof(std::u16string)); // the text's record area
    v->Options |= voTransfer;
    // The record changes its shape as soon as the option is set on the attached validator: four
    // bytes for an int32_t in place of a string. SetData below therefore has to be given a number.
    EXPECT_EQ(line->DataSize(), 4u);
    int32_t n = 55;
    line->SetData(&n);
    EXPECT_EQ(line->Data, u"55");
    EXPECT_TRUE(line->Valid(cmOK));
}

// The sorted wide-string collection a lookup searches; notes when it is
// freed.
class TStrings : public TUnicodeStringCollection {
public:
    // The flag belongs to the test and must outlive the list, whose destructor writes to it.
    TStrings(std::initializer_list<std::u16string_view> items, bool* freed) : TUnicodeStringCollection(4, 4), freed_(freed)
    {
        for (std::u16string_view s : items)
            Insert(s);
    }
    ~TStrings() override { *freed_ = true; }

private:
    bool* freed_;
};

TEST_F(Validators, LookupsFindTheirTexts)
{
    TLookupValidator any;
    EXPECT_TRUE(any.Validate(u"whatever"));

    TStringLookupValidator none(nullptr);
    EXPECT_FALSE(none.IsValid(u"x"));

    bool firstFreed = false, secondFreed = false;
    // The texts are given out of order; inserting them sorts them, as the search needs.
    auto* v = new TStringLookupValidator(new TStrings({u"Zebra", u"apple", u"Ёж"}, &firstFreed));
    EXPECT_TRUE(v->IsValid(u"apple"));
    EXPECT_TRUE(v->IsValid(u"Ёж"));
    EXPECT_FALSE(v->IsValid(u"Apple"));
    EXPECT_FALSE(v->Validate(u"pear"));
    // One message, although "Apple" was refused as well: that text went through IsValid, which
    // answers without showing anything.
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0], u"Input not in valid-list");

    // The validator owns its list: a new one frees the old at once, and freeing the validator
    // frees the one it holds then.
    v->NewStringList(new TStrings({u"pear"}, &secondFreed));
    EXPECT_TRUE(firstFreed);
    EXPECT_TRUE(v->IsValid(u"pear"));
    EXPECT_FALSE(v->IsValid(u"apple"));
    TObject::Free(v);
    EXPECT_TRUE(secondFreed);
}

TEST_F(Validators, LookupWithoutAListRefusesEveryNonEmptyTextOfALine)
{
    ViewScene scene(30, 2);
    TInputLine* line = scene.Add(new TInputLine(TRect(0, 0, 20, 1), 10));
    line->SetValidator(new TStringLookupValidator(nullptr));
    EXPECT_TRUE(line->Valid(cmOK)); // an empty text is never checked
    TEvent e = KeyDown(u'a');
    scene.root->HandleEvent(e);
    EXPECT_EQ(line->Data, u"a"); // typing is not checked
    EXPECT_FALSE(line->Valid(cmOK));
    // The empty line passed without the list being asked, so the one message comes from the
    // refused "a".
    ASSERT_EQ(Shown().size(), 1u);
}

} // namespace
