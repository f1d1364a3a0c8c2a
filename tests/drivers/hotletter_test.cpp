#include "drivers/hotletter.h"

#include <gtest/gtest.h>

#include <string>

using namespace korvane;

TEST(HotLetters, TheUpperCasedCharacterAfterTheFirstTilde)
{
    const struct {
        std::u16string_view text;
        char16_t hot;
    } cases[] = {
        {u"~O~pen", u'O'}, {u"E~x~it", u'X'}, {u"~я~блоко", u'Я'}, {u"plain", 0},
        {u"end~", 0},      {u"~~x", 0},       {u"", 0},              {u"a~b~c~d~", u'B'},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HotKeyChar(c.text), c.hot) << std::string(c.text.begin(), c.text.end());
}

TEST(HotLetters, UpperCaseKeepsOneCodeUnit)
{
    const struct {
        char16_t in, out;
    } cases[] = {
        {u'a', u'A'}, {u'Z', u'Z'}, {u'1', u'1'}, {u'я', u'Я'}, {u'é', u'É'},
        {u'ß', u'ß'}, // its upper case is two letters: left alone
        {0xD83D, 0xD83D}, {u'文', u'文'},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UpCaseChar(c.in), c.out) << int(c.in);
}

TEST(HotLetters, AltCodesOnlyForLettersThatHaveOne)
{
    EXPECT_TRUE(IsAltHotKey(kbAltX, u'X'));
    EXPECT_FALSE(IsAltHotKey(kbAltX, u'Y'));
    EXPECT_FALSE(IsAltHotKey(0, u'Я')); // no Alt code: never a match, not even for code 0
    EXPECT_FALSE(IsAltHotKey(0, 0));
}

TEST(HotLetters, AltWithALetterBeyondAsciiMatchesItsHotLetter)
{
    // Alt with a Cyrillic letter keeps the letter: the "?" scan code and the
    // character, as the keyboard delivers it.
    TEvent altYa;
    altYa.What = evKeyDown;
    altYa.KeyCode = 0x3500;
    altYa.UnicodeChar = u'я';
    altYa.KeyShift = kbAltShift;
    EXPECT_TRUE(IsAltHotKey(altYa, u'Я'));
    EXPECT_FALSE(IsAltHotKey(altYa, u'Б'));
    TEvent plainYa = altYa;
    plainYa.KeyShift = 0; // the bare letter is no Alt key
    EXPECT_FALSE(IsAltHotKey(plainYa, u'Я'));
    TEvent altX;
    altX.What = evKeyDown;
    altX.KeyCode = kbAltX;
    altX.KeyShift = kbAltShift;
    EXPECT_TRUE(IsAltHotKey(altX, u'X'));
}
