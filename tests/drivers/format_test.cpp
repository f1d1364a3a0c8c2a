/*
 * Runs tables of input and expected text through the formatter and the UTF-8 conversions.
 * Formatting results are turned into UTF-8 before they are compared. The conversion tests go from
 * UTF-8 to UTF-16 and back, so broken input is expected to return as the bytes of U+FFFD, not as
 * it came in.
 */
#include "drivers/format.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "terminal/utf8.h"

namespace korvane {
namespace {

// An unscoped enum with a 16-bit base, passed to %d below as it stands: it must format as its
// number, with no cast.
enum : uint16_t { cmSample = 1234 };

// The width is a minimum that counts the sign: -42 under %05d becomes -0042, five characters. %x
// works on the argument's own size, so int8_t(-1) gives FF and int32_t(-1) gives FFFFFFFF.
TEST(Format, ExpandsEachConversionWithItsFlags)
{
    const std::u16string name = u"Zo\u00EB";
    struct Case {
        std::u16string got, want;
    } cases[] = {
        {Format(u"plain text"), u"plain text"},
        {Format(u"100%% sure"), u"100% sure"},
        {Format(u"%s", name), name},
        {Format(u"[%6s]", name), u"[   Zo\u00EB]"},
        {Format(u"[%-6s]", name), u"[Zo\u00EB   ]"},
        {Format(u"[%2s]", name), u"[Zo\u00EB]"}, // never cut
        {Format(u"%s", std::string("Zo\xC3\xAB")), u"Zo\u00EB"},
        {Format(u"%s", "caf\xC3\xA9"), u"caf\u00E9"},
        {Format(u"%s", u8"\u00FC"), u"\u00FC"},
        {Format(u"%s", std::u16string_view(u"view")), u"view"},
        {Format(u"%s|", static_cast<const char16_t*>(nullptr)), u"|"},
        {Format(u"%s|", static_cast<const char*>(nullptr)), u"|"},
        {Format(u"%s", "bad \xFF byte"), u"bad \uFFFD byte"},
        {Format(u"%d", 0), u"0"},
        {Format(u"%d", -42), u"-42"},
        {Format(u"%d", INT64_MIN), u"-9223372036854775808"},
        {Format(u"%d", UINT64_MAX), u"18446744073709551615"},
        {Format(u"[%5d]", -42), u"[  -42]"},
        {Format(u"[%-5d]", 42), u"[42   ]"},
        {Format(u"[%05d]", -42), u"[-0042]"},
        {Format(u"%d", cmSample), u"1234"},
        {Format(u"%x", 255), u"FF"},
        {Format(u"%04x", 0xBEEF), u"BEEF"},
        {Format(u"%06x", 0xBEEF), u"00BEEF"},
        {Format(u"%x", int32_t(-1)), u"FFFFFFFF"},
        {Format(u"%x", int8_t(-1)), u"FF"},
        {Format(u"%c", u'A'), u"A"},
        {Format(u"%c", 0x20AC), u"\u20AC"},
        {Format(u"%c", U'\U0001F600'), u"\U0001F600"},
        {Format(u"%c", 0xD800), u"\uFFFD"},
        {Format(u"%c", 0x110000), u"\uFFFD"},
        {Format(u"[%3c]", u'x'), u"[  x]"},
        {Format(u"%s owes %d (%x), grade %c", name, 12, 12, u'B'), u"Zo\u00EB owes 12 (C), grade B"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToUtf8(c.got), ToUtf8(c.want));
}

// The width 99999999999 does not fit in 32 bits. The bound is on the whole result: 4096 code
// units, the digit included.
TEST(Format, AHugeWidthPadsToABound)
{
    // Rather than asking for gigabytes of padding.
    EXPECT_EQ(Format(u"%99999999999d", 1).size(), 4096u);
}

TEST(Utf8, RoundTripsAndReplacesWhatIsNotUtf8)
{
    struct Case {
        // A std::string, so that a row can give its length: the last one keeps the NUL inside
        // "a\0b", where a bare literal would end at "a".
        std::string in;
        std::u16string want;
    } cases[] = {
        {"", u""},
        {"plain", u"plain"},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", u"\u00E9\u20AC\U0001F600"},
        {"\x80", u"\uFFFD"},                 // stray continuation byte
        {"a\xC3", u"a\uFFFD"},               // cut at the end
        {"\xC3(", u"\uFFFD("},               // cut in the middle
        {"\xC0\xAF", u"\uFFFD\uFFFD"},       // overlong
        {"\xE0\x80\xAF", u"\uFFFD"},         // overlong, three bytes
        {"\xED\xA0\x80", u"\uFFFD"},         // an encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD"},     // past U+10FFFF
        {"\xFF\xFE", u"\uFFFD\uFFFD"},
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToUtf8(FromUtf8(c.in)), ToUtf8(c.want)) << c.in;
        // Counts UTF-16 units: the row of é, € and the emoji needs 1 + 1 + 2 = 4.
        EXPECT_EQ(FromUtf8(c.in).size(), c.want.size()) << c.in;
    }
    EXPECT_EQ(FromUtf8(std::u8string_view(u8"\u00FC")), u"\u00FC");
    EXPECT_EQ(ToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
    EXPECT_EQ(ToUtf8(std::u16string(1, char16_t(0xDC00))), "\xEF\xBF\xBD"); // a lone surrogate
}

} // namespace
} // namespace korvane
