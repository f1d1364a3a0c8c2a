// Static text layout (wrapping at blanks, alignment, line ends), parameter
// texts and labels, on the in-memory screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/statictext.h"
#include "support/screen_fixture.h"

using namespace korvane;
using test::ViewScene;

namespace {

// The rows of a static text of the given size at (0, 0) over a '.' background.
std::vector<std::u16string> Layout(int w, int h, std::u16string text)
{
    // Two columns and one row larger than the text, so the view does not fill the screen.
    ViewScene scene(w + 2, h + 1);
    // Added before the text so that it lies underneath. A cell the text fails to draw shows '.'
    // where the expected rows have a blank.
    scene.AddBackground();
    scene.Add(new TStaticText(TRect(0, 0, w, h), std::move(text)));
    std::vector<std::u16string> rows;
    // Rows are cut by screen columns, not characters: "打e  " is four characters but fills five
    // columns.
    for (int y = 0; y < h; ++y)
        rows.push_back(test::Columns(scene.screen, 0, y, w));
    return rows;
}

struct LayoutCase {
    // Becomes part of the test's name, so it must be unique and use only letters and digits.
    const char* name;
    int w, h;
    std::u16string text;
    std::vector<std::u16string> rows;
};

class StaticTextLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(StaticTextLayout, Rows)
{
    const LayoutCase& c = GetParam();
    EXPECT_EQ(Layout(c.w, c.h, c.text), c.rows);
}

// A leading \x03 centres a line and \x02 aligns it right, up to the next line end or wrap: "abc"
// in 20 columns gets (20 - 3) / 2 = 8 blanks before it. The literals are split after the escape
// because a, b, c, d, e and f are hex digits and would be read as part of it. A blank at which a
// line wraps starts the next row.
INSTANTIATE_TEST_SUITE_P(
    Cases, StaticTextLayout,
    ::testing::Values(
        LayoutCase{"BreakAtTheBlankThatFillsTheLastColumn", 10, 2, u"aaaa bbbb cccc", {u"aaaa bbbb ", u" cccc     "}},
        LayoutCase{"LongWordCutAtTheWidth", 5, 3, u"abcdefghijk", {u"abcde", u"fghij", u"k    "}},
        LayoutCase{"Centred", 20, 1, u"\x03" u"abc", {u"        abc         "}},
        LayoutCase{"RightAligned", 20, 1, u"\x02" u"abc", {u"                 abc"}},
        LayoutCase{"AlignmentPerLine", 9, 3, u"\x03" u"ab\rcd\r\x02" u"ef", {u"   ab    ", u"cd       ", u"       ef"}},
        LayoutCase{"WrappedLineStartsLeftAgain", 6, 2, u"\x03" u"ab cd ef", {u"ab cd ", u" ef   "}},
        LayoutCase{"CrBreaksLfIsDropped", 6, 3, u"ab\rc\nd", {u"ab    ", u"cd    ", u"      "}},
        LayoutCase{"CrLfIsOneLineEnd", 6, 2, u"ab\r\ncd", {u"ab    ", u"cd    "}},
        LayoutCase{"MoreLinesThanRows", 4, 2, u"a\rb\rc\rd", {u"a   ", u"b   "}},
        LayoutCase{"WideCharacterMovedWholeToTheNextRow", 5, 2, u"abcd打e", {u"abcd ", u"打e  "}},
        LayoutCase{"CentredWideLine", 35, 2,
                   u"\x03Мога да ям стъкло, то не ми вреди.\r\x03我能吞下玻璃而不伤身体。",
                   {u"Мога да ям стъкло, то не ми вреди. ", u"     我能吞下玻璃而不伤身体。      "}},
        LayoutCase{"RowsBelowTheTextAreBlank", 3, 3, u"x", {u"x  ", u"   ", u"   "}}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

} // namespace

namespace {

TEST(StaticText, DrawsInTheDialogsStaticTextColour)
{
    ViewScene scene(12, 2);
    scene.Add(new TStaticText(TRect(0, 0, 12, 2), u"ab"));
    // Entry 1 of the static text is entry 6 of its owner.
    EXPECT_EQ(scene.screen.Attrs(0, {{'t', 6}}), std::string(12, 't'));
    // The second row holds no text, yet it must be filled in the same colour.
    EXPECT_EQ(scene.screen.Attrs(1, {{'t', 6}}), std::string(12, 't'));
}

// DataSize is 16 because the two parameters take a slot of 8 bytes each.
TEST(ParamText, FormatsItsParametersOnceTheDataIsSet)
{
    ViewScene scene(20, 1);
    TParamText* p = scene.Add(new TParamText(TRect(0, 0, 20, 1), u"%d files, %d dirs", 2));
    EXPECT_EQ(p->DataSize(), 16u);
    // No data yet: the slots read as 0.
    EXPECT_EQ(scene.screen.Text(0), u"0 files, 0 dirs     ");
    TFormatSlot params[2] = {5, 12};
    p->SetData(params);
    // SetData keeps the pointer and does not copy the slots, so the array must live as long as the
    // view may still draw from it.
    EXPECT_EQ(p->ParamList, params);
    EXPECT_EQ(scene.screen.Text(0), u"5 files, 12 dirs    ");
    // GetData leaves the record alone.
    TFormatSlot out[2] = {7, 8};
    p->GetData(out);
    EXPECT_EQ(out[0], 7);
    std::u16string s = u"x";
    TParamText empty(TRect(0, 0, 5, 1), u"", 1);
    // GetText must replace what the string held; the "x" put in beforehand would show if it did
    // not.
    empty.GetText(s);
    EXPECT_EQ(s, u"");
    // A negative count holds nothing.
    TParamText none(TRect(0, 0, 5, 1), u"%d", -3);
    EXPECT_EQ(none.DataSize(), 0u);
    // These two were never inserted into the scene, so the test calls Done on them itself.
    empty.Done();
    none.Done();
}

} // namespace
