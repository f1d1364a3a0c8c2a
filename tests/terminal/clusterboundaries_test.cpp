#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "terminal/unicode.h"
#include <unicode/uchar.h>

using namespace korvane;

namespace {

// Every boundary of text, found by walking with Next from 0.
std::vector<size_t> Walk(TClusterBoundaries& b, size_t length)
{
    std::vector<size_t> stops;
    for (size_t p = 0; p < length;) {
        p = b.Next(p);
        stops.push_back(p);
    }
    return stops;
}

TEST(ClusterBoundaries, AgreeWithTheClusterIterator)
{
    const std::u16string texts[] = {
        u"plain ASCII",
        u"e\u0301x\U0001F600\u6587\u0416",
        u"\U0001F468\u200D\U0001F469\u200D\U0001F467 family",
        u"\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7 flags",
        u"a\xD800" u"b\xDC00" u"c",
        u"\r\n\tcontrol",
    };
    for (const std::u16string& t : texts) {
        std::vector<size_t> expected;
        size_t at = 0;
        ForEachCluster(t, [&](std::u16string_view c) { expected.push_back(at += c.size()); });
        TClusterBoundaries b(t);
        EXPECT_EQ(Walk(b, t.size()), expected);
        // Backwards, and the test at every position.
        size_t p = t.size();
        for (auto it = expected.rbegin() + 1; it != expected.rend(); ++it) {
            p = b.Prev(p);
            EXPECT_EQ(p, *it);
        }
        EXPECT_EQ(b.Prev(p), 0u);
        for (size_t q = 0; q <= t.size(); ++q) {
            const bool isStop = q == 0 || std::find(expected.begin(), expected.end(), q) != expected.end();
            EXPECT_EQ(b.IsBoundary(q), isStop) << q;
        }
        EXPECT_EQ(b.Width(0, t.size(), 1000), StringDisplayWidth(t));
    }
}

TEST(ClusterBoundaries, FindersAliveTogetherKeepToTheirOwnText)
{
    const std::u16string one = u"\u0416\u0301\u0416\u0301\u0416\u0301";
    const std::u16string two = u"\U0001F600\U0001F600\U0001F600";
    TClusterBoundaries a(one);
    EXPECT_EQ(a.Next(0), 2u);
    {
        TClusterBoundaries b(two);
        EXPECT_EQ(b.Next(0), 2u);
        EXPECT_EQ(a.Next(2), 4u); // a points the iterator at its text again
        EXPECT_EQ(b.Next(2), 4u);
    }
    EXPECT_EQ(a.Next(4), 6u);
    EXPECT_EQ(a.Prev(6), 4u);
}

TEST(ClusterBoundaries, WidthOfPartsOfClusters)
{
    const std::u16string t = u"ab\U0001F600\u6587e\u0301";
    TClusterBoundaries b(t);
    EXPECT_EQ(b.Width(0, t.size(), 100), 7);
    EXPECT_EQ(b.Width(3, t.size(), 100), 1 + 2 + 1); // a lone second half, then the rest
    EXPECT_EQ(b.Width(0, 3, 100), 3);                // ending inside the pair
    const int capped = b.Width(0, t.size(), 2); // stops counting just above the cap
    EXPECT_GT(capped, 2);
    EXPECT_LT(capped, 7);
}

} // namespace

// The width tables answer what the Unicode library says of East Asian
// Width (F or W: two cells) for every code point beyond the BMP's start.
TEST(ClusterWidths, TablesAgreeWithTheUnicodeLibrary)
{
    for (char32_t cp = 0x1100; cp < 0x40000; ++cp) {
        if (cp >= 0xD800 && cp < 0xE000)
            continue;
        std::u16string text;
        if (cp < 0x10000) {
            text.assign(1, char16_t(cp));
        } else {
            text += char16_t(0xD800 + ((cp - 0x10000) >> 10));
            text += char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
        }
        const int eaw = u_getIntPropertyValue(UChar32(cp), UCHAR_EAST_ASIAN_WIDTH);
        const int want = eaw == U_EA_FULLWIDTH || eaw == U_EA_WIDE ? 2 : 1;
        ASSERT_EQ(want, korvane::ExtendedGraphemeClusterDisplayWidth(text)) << std::hex << uint32_t(cp);
    }
    // Lone surrogates, leading or trailing, alone or before a letter.
    for (std::u16string text : {u"\xD83D", u"\xDE00", u"\xD83Dx", u"\xDE00x"})
        EXPECT_EQ(1, korvane::ExtendedGraphemeClusterDisplayWidth(text));
}
