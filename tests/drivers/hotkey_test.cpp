/*
 * Checks, by table, how the marked letter is picked out of a label and how single UTF-16 units are
 * upper-cased.
 */
#include "drivers/hotkey.h"

#include <gtest/gtest.h>

using namespace korvane;

// The letter keeps its case, as the x of "E~x~it" shows. The result is 0 when nothing follows the
// tilde or when a second tilde does.
TEST(HotKeys, HotLetterIsTheCharacterAfterTheFirstTilde)
{
    const struct {
        std::u16string_view text;
        char16_t hot;
    } cases[] = {
        {u"~O~pen", u'O'}, {u"E~x~it", u'x'}, {u"~Я~блоко", u'Я'}, {u"plain", 0},
        {u"end~", 0},      {u"~~x", 0},       {u"", 0},              {u"a~b~c~d~", u'b'},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HotLetter(c.text), c.hot) << std::string(c.text.begin(), c.text.end());
}

TEST(HotKeys, UpCaseKeepsOneCodeUnit)
{
    const struct {
        char16_t in, out;
    } cases[] = {
        {u'a', u'A'}, {u'Z', u'Z'}, {u'1', u'1'}, {u'я', u'Я'}, {u'é', u'É'},
        {u'ß', u'ß'}, // upper-cases to two letters: left alone
        {0xD83D, 0xD83D}, {u'文', u'文'},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UpCase(c.in), c.out) << int(c.in);
}
