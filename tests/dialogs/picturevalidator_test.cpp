/*
 * Tests picture validation at three levels: keys typed one at a time into an input line, whole
 * texts matched directly for a result code, and the syntax check a picture gets when its validator
 * is constructed. Most tests are tables in which each row builds a fresh validator, so rows do not
 * affect each other. Matching can rewrite the text it is given, by upper-casing or filling in
 * literals, so the tables also hold the text expected afterwards. The error message test diverts
 * the message box through a global hook and must put it back.
 */
#include "dialogs/picturevalidator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/inputline.h"
#include "support/screen_fixture.h"

namespace korvane {
// It has to be in the enum's own namespace, because GoogleTest finds PrintTo by argument-dependent
// lookup. Failures then show names instead of numbers.
void PrintTo(TPicResult r, std::ostream* os)
{
    // The result is used as the index, so the names must stay in the order of the enum's values;
    // anything above prIncompNoFill prints as "?".
    static const char* const names[] = {"prComplete", "prIncomplete", "prEmpty", "prError",
                                        "prSyntax", "prAmbiguous", "prIncompNoFill"};
    *os << (r <= prIncompNoFill ? names[r] : "?");
}
} // namespace korvane

using namespace korvane;
using namespace korvane::test;

namespace {

struct TypingCase {
    const char* name;
    std::u16string pic;
    bool fill;
    // Must be as long as text, because the two are walked together; the test asserts it.
    std::u16string typed;             // one key per character
    std::vector<std::u16string> text; // the line's text after each key
    bool valid;                       // IsValid of the final text
};

// For failure messages only. Code units from 0x80 up become '#', so in a message a '#' may be a
// picture's digit sign or a replaced character.
std::string Narrow(const std::u16string& s)
{
    std::string out;
    for (char16_t c : s)
        out += c < 0x80 ? char(c) : '#';
    return out;
}

// Typing into an input line that owns the validator: each key goes through
// the line's checks, so refused keys leave the text and auto-fill extends it.
TEST(PictureValidator, TypingOneCharacterAtATime)
{
    // Fill adds a literal only when nothing else could come next. With "#[#]/#[#]/####", "1" stays
    // as it is because a second digit may follow, while "12" becomes "12/" at once. A refused key
    // repeats the previous text, and an empty line counts as valid.
    const TypingCase cases[] = {
        {"digits, literal, digits: the dash is filled in", u"###-####", true, u"1234567",
         {u"1", u"12", u"123-", u"123-4", u"123-45", u"123-456", u"123-4567"}, true},
        {"a letter in a digit place is refused", u"###-####", true, u"12a", {u"1", u"12", u"12"}, false},
        {"without fill the dash must be typed", u"###-####", false, u"1234-5678",
         {u"1", u"12", u"123", u"123", u"123-", u"123-5", u"123-56", u"123-567", u"123-5678"}, true},
        {"ampersands upper-case letters", u"&&", true, u"ab", {u"A", u"AB"}, true},
        {"an ampersand refuses a digit", u"&&", true, u"a1", {u"A", u"A"}, false},
        {"exclamation marks keep accented letters", u"!!!", true, u"aé!", {u"A", u"Aé", u"Aé!"}, true},
        {"commercial at takes anything", u"@@", true, u"%文", {u"%", u"%文"}, true},
        {"an optional group begun is incomplete", u"[###]", true, u"12", {u"1", u"12"}, false},
        {"an optional group completed", u"[###]", true, u"1234", {u"1", u"12", u"123", u"123"}, true},
        {"any number of digits", u"*#", true, u"12a3", {u"1", u"12", u"12", u"123"}, true},
        {"exactly three digits", u"*3#", true, u"1234", {u"1", u"12", u"123", u"123"}, true},
        {"three digits are required", u"*3#", true, u"12", {u"1", u"12"}, false},
        {"an alternative is completed by fill", u"{Yes,No}", true, u"Yx", {u"Yes", u"Yes"}, true},
        {"the second alternative", u"{Yes,No}", true, u"No", {u"No", u"No"}, true},
        {"no alternative matches", u"{Yes,No}", true, u"x", {u""}, true},
        {"phone number", u"(###) ###-####", true, u"(5555551234",
         {u"(", u"(5", u"(55", u"(555) ", u"(555) 5", u"(555) 55", u"(555) 555-", u"(555) 555-1", u"(555) 555-12",
          u"(555) 555-123", u"(555) 555-1234"},
         true},
        {"a blank stands for a literal", u"(###) ###-####", true, u" 555", {u"(", u"(5", u"(55", u"(555) "}, false},
        {"date with optional second digits", u"#[#]/#[#]/####", true, u"12312024",
         {u"1", u"12/", u"12/3", u"12/31/", u"12/31/2", u"12/31/20", u"12/31/202", u"12/31/2024"}, true},
        {"date with single digits", u"#[#]/#[#]/####", true, u"1/2/2024",
         {u"1", u"1/", u"1/2", u"1/2/", u"1/2/2", u"1/2/20", u"1/2/202", u"1/2/2024"}, true},
        {"digit groups with optional dashes", u"{#[#]}*{[;-]#}", true, u"12-3--4a5",
         {u"1", u"12", u"12-", u"12-3", u"12-3-", u"12-3-", u"12-3-4", u"12-3-4", u"12-3-45"}, true},
        {"nested group of alternatives, then alternatives of lengths", u"{Jan,Feb,Mar}-{##,#}", true, u"F-123",
         {u"Feb", u"Feb-", u"Feb-1", u"Feb-12", u"Feb-12"}, true},
        {"the third month, its number still missing", u"{Jan,Feb,Mar}-{##,#}", true, u"Ma", {u"Mar", u"Mar"},
         false},
        {"escaped literals, filled in too", u";{#;}", true, u" 5", {u"{", u"{5}"}, true},
        {"a counted repetition of a group", u"*2{#-}#", true, u"1234", {u"1-", u"1-2-", u"1-2-3", u"1-2-3"}, true},
        {"a malformed picture accepts all typing", u"[##", true, u"xyz", {u"x", u"xy", u"xyz"}, false},
    };
    for (const TypingCase& c : cases) {
        SCOPED_TRACE(c.name);
        ViewScene scene(40, 3);
        TInputLine* line = scene.Add(new TInputLine(TRect(0, 0, 30, 1), 60));
        // Not deleted here, since the line owns its validator.
        auto* v = new TPXPictureValidator(c.pic, c.fill);
        line->SetValidator(v);
        ASSERT_EQ(c.typed.size(), c.text.size());
        for (size_t k = 0; k < c.typed.size(); ++k) {
            // A character outside ASCII gets '?' as its key code and travels in UnicodeChar alone,
            // so these cases fail if the line reads the key code instead.
            TEvent e = KeyDown(c.typed[k] < 0x80 ? c.typed[k] : u'?');
            e.UnicodeChar = c.typed[k];
            scene.root->HandleEvent(e);
            // Checked after every key, because a wrong fill or refusal in the middle could be
            // hidden by later keys.
            EXPECT_EQ(line->Data, c.text[k]) << "after key " << k << ": " << Narrow(line->Data);
        }
        // Stricter than typing: "12" may be typed for "*3#" because a third digit can follow, but
        // it is not valid as a final text.
        EXPECT_EQ(v->IsValid(line->Data), c.valid);
    }
}

TEST(PictureValidator, MatchResults)
{
    // The after column shows what matching did to the text. With "&?!", "abc" becomes "AbC": the
    // outer signs upper-case and the middle one keeps the letter. With "ABC", "a c" becomes "ABC",
    // since a blank stands for the literal and letters match in either case.
    const struct {
        std::u16string pic, input;
        bool fill;
        TPicResult result;
        std::u16string after;
    } cases[] = {
        {u"[###]", u"", false, prEmpty, u""},
        {u"[###]", u"12", false, prIncomplete, u"12"},
        {u"[###]", u"123", false, prComplete, u"123"},
        {u"[###]", u"12a", false, prError, u"12a"},
        {u"*#", u"", false, prEmpty, u""},
        {u"*#", u"0123456789", false, prComplete, u"0123456789"},
        {u"*3#", u"1234", false, prError, u"1234"},
        {u"{Yes,No}", u"Y", false, prIncomplete, u"Y"},
        {u"{Yes,No}", u"Y", true, prComplete, u"Yes"},
        {u"{Yes,No}", u"Nope", false, prError, u"Nope"},
        {u"&?!", u"abc", false, prComplete, u"AbC"},
        {u"ABC", u"a c", false, prComplete, u"ABC"},
        {u"Ä#", u"ä1", false, prComplete, u"Ä1"},
        // A count running into the end of the picture.
        {u"#*3", u"12", false, prSyntax, u"12"},
        {u"[##", u"1", false, prSyntax, u"1"},
        // A count running into the end after characters were normalised:
        // a malformed picture leaves the text as it was.
        {u"!*2", u"ab", false, prSyntax, u"ab"},
        // An unbounded repetition of something that can match nothing stops.
        {u"*[#]x", u"x", false, prComplete, u"x"},
        {u"**[#]", u"12a", false, prError, u"12a"},
    };
    for (const auto& c : cases) {
        TPXPictureValidator v(c.pic, c.fill);
        // A copy, because Picture rewrites its argument while the table row is const and is
        // printed on failure.
        std::u16string text = c.input;
        EXPECT_EQ(v.Picture(text, c.fill), c.result) << Narrow(c.pic) << " / " << Narrow(c.input);
        EXPECT_EQ(text, c.after) << Narrow(c.pic) << " / " << Narrow(c.input);
    }
}

TEST(PictureValidator, MalformedPicturesSetTheSyntaxStatus)
{
    // A semicolon makes the next character a literal, so "#;*" and ";[#" are well formed, while
    // "##;" has nothing left to escape. The last two rows fix the length limit: 254 characters
    // pass and 255 do not.
    const struct {
        std::u16string pic;
        bool wellFormed;
    } cases[] = {
        {u"", false},       {u"#", true},     {u"##;", false},    {u"#;;", false},
        {u"#;*", true},     {u"#*", false},   {u"[##", false},    {u"##]", false},
        {u"{#}", true},     {u"{[#]}", true}, {u";[#", true},     {u"{#]", false},
        {u"{a,b", false},   {u"*3#", true},   {std::u16string(254, u'#'), true},
        {std::u16string(255, u'#'), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PictureWellFormed(c.pic), c.wellFormed) << Narrow(c.pic);
        TPXPictureValidator v(c.pic, false);
        EXPECT_EQ(v.Status, c.wellFormed ? vsOk : vsSyntax) << Narrow(c.pic);
        std::u16string text = u"anything";
        // A malformed picture must accept any input, and the || then skips the match. A
        // well-formed one accepts the text unless matching gives prError, as "#" does for
        // "anything".
        EXPECT_EQ(v.IsValidInput(text, false), !c.wellFormed || v.Picture(text, false) != prError)
            << Narrow(c.pic);
    }
    TPXPictureValidator fill(u"#", true);
    EXPECT_EQ(fill.Options, voOnAppend | voFill);
    TPXPictureValidator plain(u"#", false);
    EXPECT_EQ(plain.Options, voOnAppend);
}

// Kept outside the test because Record, installed as the hook, is a plain function with no object
// to write to.
std::vector<std::u16string> shown;
void Record(const std::u16string& text) { shown.push_back(text); }

TEST(PictureValidator, ErrorNamesThePicture)
{
    shown.clear();
    // From here until the reset, error messages go to Record instead of a message box.
    ErrorBoxHook = Record;
    TPXPictureValidator v(u"###-####", true);
    EXPECT_FALSE(v.Validate(u"12"));
    TPXPictureValidator empty(u"", false);
    EXPECT_TRUE(empty.Validate(u"whatever"));
    // Validate accepted the text and showed nothing, so Error is called directly to get the
    // message for an empty picture.
    empty.Error();
    // Reset before the assertion below, which leaves the test when it fails and would otherwise
    // leave the hook set for later tests.
    ErrorBoxHook = nullptr;
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], u"Input does not conform to picture:\r ###-####");
    EXPECT_EQ(shown[1], u"No name");
}

TEST(PictureValidator, DeepNestingAndRepeatsEnd)
{
    // Nested unbounded repetitions of optional groups, and deeply nested
    // alternatives: matching must end, and quickly enough to type into.
    auto wrap = [](std::u16string open, std::u16string inner, std::u16string close, int times) {
        // Wraps from the inside out: "#" wrapped twice in "*[" and "]" gives "*[*[#]]".
        for (int i = 0; i < times; ++i)
            inner = open + inner + close;
        return inner;
    };
    const std::u16string nested = wrap(u"*[", u"#", u"]", 40);
    const std::u16string alternatives = wrap(u"{#,", u"x", u"}", 60);
    // Thirty levels of 255 passes would be 255 to the 30th power if each were walked, so the
    // matcher has to cut the repetition short.
    const std::u16string counted = wrap(u"*255{", u"[#]", u"}", 30);
    const std::u16string digits(200, u'7');
    const struct {
        // A reference to one of the strings above, which therefore have to be declared before the
        // table.
        const std::u16string& pic;
        std::u16string text;
        TPicResult result;
    } cases[] = {
        {nested, digits, prComplete},
        {nested, digits + u"x", prError},
        {alternatives, u"x", prComplete},
        {alternatives, u"77", prError},
        // Every counted pass is required, and the text runs out first.
        {counted, digits, prIncomplete},
        {counted, digits + u"x", prError},
    };
    for (const auto& c : cases) {
        // The longest picture, alternatives, has 60 * 4 + 1 = 241 characters, below the limit of
        // 254. Deeper nesting could pass that limit and test only the syntax error.
        ASSERT_TRUE(PictureWellFormed(c.pic));
        TPXPictureValidator v(c.pic, true);
        std::u16string text = c.text;
        // Only the start of the picture and the length of the text are printed, as both run to
        // hundreds of characters.
        EXPECT_EQ(v.Picture(text, true), c.result) << Narrow(c.pic.substr(0, 12)) << " / " << c.text.size();
    }
}

} // namespace
