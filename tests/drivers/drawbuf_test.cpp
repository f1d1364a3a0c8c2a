#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drivers/drawbuf.h"
#include "drivers/formatstr.h"
#include "support/pty_terminal.h"
#include "terminal/unicode.h"

namespace korvane {
namespace {

std::string Utf8(std::u16string_view s)
{
    std::string out;
    AppendUtf8(out, s);
    return out;
}

// A buffer whose cells all hold "x" in colour 0x07, so untouched cells show.
TDrawBuffer Marked()
{
    TDrawBuffer b;
    for (auto& c : b.Cells) {
        c.SetUnit(u'x');
        c.SetLegacyAttribute(0x07);
    }
    return b;
}

// The texts of cells [from, to) joined with "|".
std::string Texts(const TDrawBuffer& b, int from, int to)
{
    std::string out;
    for (int i = from; i < to; ++i) {
        if (i > from)
            out += '|';
        out += Utf8(b[i].TextView());
    }
    return out;
}

uint8_t Attr(const TEnhancedVideoCell& c) { return c.LegacyAttribute(true); }

TEST(DisplayWidthTest, WidthsOfClustersAndDisplayStrings)
{
    struct Case {
        std::u16string text;
        int strWidth, cStrLen;
    } cases[] = {
        {u"~O~pen", 6, 4},
        {u"打开", 4, 4},
        {u"пъ\u0301тя", 4, 4},       // the accent stays with its letter
        {u"", 0, 0},
        {u"~~", 2, 0},
        {u"~打~x", 5, 3},
        {u"\U0001F600!", 3, 3},        // emoji: a surrogate pair, wide
        {u"~\u0301a", 2, 2},           // tilde with a mark is text, not a switch
        {u"e\u0301\u0302\u0303", 1, 1}, // any number of marks
        {u"한글", 4, 4},
        {u"\uFF21", 2, 2},             // fullwidth Latin
        {u"\u00E9\u00A7", 2, 2},       // ambiguous counts as narrow
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StrWidth(c.text), c.strWidth) << Utf8(c.text);
        EXPECT_EQ(CStrLen(c.text), c.cStrLen) << Utf8(c.text);
    }
    EXPECT_EQ(ClusterWidth(u""), 0);
    EXPECT_EQ(ClusterWidth(u"a\u0301"), 1);
    EXPECT_EQ(ClusterWidth(u"打"), 2);
    EXPECT_EQ(ClusterWidth(u"\U0001F680"), 2);
}

TEST(MoveStrTest, WideClusterSkipsTheNextCell)
{
    TDrawBuffer b = Marked();
    MoveStr(b, 0, u"A打B", 0x1E);
    EXPECT_EQ(Texts(b, 0, 5), "A|打|x|B|x");
    EXPECT_EQ(Attr(b[0]), 0x1E);
    EXPECT_EQ(Attr(b[1]), 0x1E);
    EXPECT_EQ(Attr(b[2]), 0x07); // the skipped cell keeps colour and text
    EXPECT_EQ(Attr(b[3]), 0x1E);
    EXPECT_EQ(Attr(b[4]), 0x07);
}

TEST(MoveStrTest, CombiningMarksShareTheirBaseCell)
{
    TDrawBuffer b = Marked();
    MoveStr(b, 2, u"пъ\u0301тя", 0x70);
    EXPECT_EQ(Texts(b, 1, 7), "x|п|ъ\u0301|т|я|x");
    EXPECT_FALSE(b[2].HoldsString()); // one code unit: stored in the cell
    EXPECT_TRUE(b[3].HoldsString());
}

TEST(MoveStrTest, ColourZeroKeepsTheColours)
{
    TDrawBuffer b = Marked();
    b[1].SetLegacyAttribute(0x4F);
    MoveStr(b, 0, u"ab", 0);
    EXPECT_EQ(Texts(b, 0, 2), "a|b");
    EXPECT_EQ(Attr(b[0]), 0x07);
    EXPECT_EQ(Attr(b[1]), 0x4F);
}

// The ASCII / Latin fast path must agree with the full cluster rules. A
// wide suffix forces the same text through the segmentation.
TEST(MoveStrTest, FastPathMatchesClusterRules)
{
    std::u16string simple;
    for (char16_t c = 0x20; c <= 0x7E; ++c)
        simple += c;
    for (char16_t c = 0xA0; c < 0x300; ++c)
        simple += c;
    ASSERT_TRUE(IsSimpleText(simple));
    for (size_t start = 0; start < simple.size(); start += 200) {
        std::u16string part = simple.substr(start, 200);
        std::u16string mixed = part + u"打";
        ASSERT_FALSE(IsSimpleText(mixed));
        EXPECT_EQ(StrWidth(mixed), StrWidth(part) + 2);
        EXPECT_EQ(CStrLen(mixed), CStrLen(part) + 2);
        TDrawBuffer fast, full;
        MoveStr(fast, 0, part, 0x17);
        MoveStr(full, 0, mixed, 0x17);
        ASSERT_EQ(StrWidth(part), int(part.size()));
        for (int i = 0; i < int(part.size()); ++i) {
            EXPECT_EQ(fast[i], full[i]) << "cell " << i << " U+" << std::hex << int(part[i]);
            EXPECT_FALSE(fast[i].HoldsString());
        }
        EXPECT_EQ(Utf8(full[int(part.size())].TextView()), "打");
        // Display strings take the same two ways.
        TDrawBuffer cfast, cfull;
        std::u16string display = u"~" + part.substr(0, 20) + u"~" + part.substr(20);
        MoveCStr(cfast, 0, display, 0x3471);
        MoveCStr(cfull, 0, display + u"打", 0x3471);
        for (int i = 0; i < CStrLen(display); ++i)
            EXPECT_EQ(cfast[i], cfull[i]) << "cell " << i;
    }
}

TEST(MoveCStrTest, TildesSwitchColours)
{
    struct Case {
        std::u16string text;
        std::string texts;             // cells 0..5
        std::vector<uint8_t> colours;  // cells 0..5
    } cases[] = {
        {u"~F1~ Help", "F|1| |H|e|l", {0x34, 0x34, 0x30, 0x30, 0x30, 0x30}},
        {u"a~b", "a|b|x|x|x|x", {0x30, 0x34, 0x07, 0x07, 0x07, 0x07}}, // odd count: highlight to the end
        {u"~打~c", "打|x|c|x|x|x", {0x34, 0x07, 0x30, 0x07, 0x07, 0x07}},
        {u"~\u0301b", "~\u0301|b|x|x|x|x", {0x30, 0x30, 0x07, 0x07, 0x07, 0x07}},
        {u"~~~~", "x|x|x|x|x|x", {0x07, 0x07, 0x07, 0x07, 0x07, 0x07}},
    };
    for (const Case& c : cases) {
        TDrawBuffer b = Marked();
        MoveCStr(b, 0, c.text, 0x3430);
        EXPECT_EQ(Texts(b, 0, 6), c.texts) << Utf8(c.text);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(Attr(b[i]), c.colours[size_t(i)]) << Utf8(c.text) << " cell " << i;
    }
    // A zero highlight byte leaves the highlighted cells' colours alone.
    TDrawBuffer b = Marked();
    MoveCStr(b, 0, u"a~b~c", 0x0030);
    EXPECT_EQ(Attr(b[0]), 0x30);
    EXPECT_EQ(Attr(b[1]), 0x07);
    EXPECT_EQ(Attr(b[2]), 0x30);
}

TEST(MoveBufTest, StopsAtTheWidthAndNeverHalvesAWideCluster)
{
    struct Case {
        std::u16string text;
        int maxWidth, count;
        std::string texts; // cells 0..4
    } cases[] = {
        {u"ab打", 3, 3, "a|b| |x|x"},
        {u"ab打", 4, 3, "a|b|打|x|x"},
        {u"ab打", 2, 3, "a|b|x|x|x"},
        {u"abcdef", 3, 6, "a|b|c|x|x"},
        {u"abcdef", 9, 2, "a|b|x|x|x"},        // count of code units limits too
        {u"a\u0301bc", 5, 2, "a\u0301|x|x|x|x"}, // count cuts inside the text
        {u"打打", 1, 2, " |x|x|x|x"},
        {u"abc", 0, 3, "x|x|x|x|x"},
        {u"abc", -4, 3, "x|x|x|x|x"},
    };
    for (const Case& c : cases) {
        TDrawBuffer b = Marked();
        MoveBuf(b, 0, c.text.data(), 0x2F, c.maxWidth, c.count);
        EXPECT_EQ(Texts(b, 0, 5), c.texts) << Utf8(c.text) << " width " << c.maxWidth;
    }
    TDrawBuffer b = Marked();
    MoveBuf(b, 0, u"ab打", 0x2F, 3, 3);
    EXPECT_EQ(Attr(b[2]), 0x2F); // the stand-in space gets the colour
}

TEST(MoveCharTest, FillsTextAndColourIndependently)
{
    TDrawBuffer b = Marked();
    MoveChar(b, 1, u"░", 0x13, 3);
    EXPECT_EQ(Texts(b, 0, 5), "x|░|░|░|x");
    EXPECT_EQ(Attr(b[3]), 0x13);
    EXPECT_EQ(Attr(b[4]), 0x07);

    MoveChar(b, 0, u"-", 0, 2); // colour 0: text only
    EXPECT_EQ(Texts(b, 0, 3), "-|-|░");
    EXPECT_EQ(Attr(b[0]), 0x07);
    EXPECT_EQ(Attr(b[1]), 0x13);

    for (std::u16string_view none : {std::u16string_view(), std::u16string_view(u"\0", 1)}) {
        TDrawBuffer c = Marked();
        MoveChar(c, 0, none, 0x5A, 2); // no text: colour only
        EXPECT_EQ(Texts(c, 0, 3), "x|x|x");
        EXPECT_EQ(Attr(c[1]), 0x5A);
        EXPECT_EQ(Attr(c[2]), 0x07);
    }

    TDrawBuffer d = Marked();
    MoveChar(d, 0, u"z", 0x11, 0);
    EXPECT_EQ(Texts(d, 0, 1), "x");
    EXPECT_EQ(Attr(d[0]), 0x07);
}

TEST(MoveCharTest, LongClustersGoIntoEveryCellSharingOneString)
{
    TDrawBuffer b = Marked();
    MoveChar(b, 0, u"打", 0x07, 2); // wide, yet into every cell
    EXPECT_EQ(Texts(b, 0, 3), "打|打|x");
    MoveChar(b, 0, u"\U0001F600", 0x07, 3);
    EXPECT_EQ(Texts(b, 0, 4), "\U0001F600|\U0001F600|\U0001F600|x");
    EXPECT_EQ(b[0].TextView().data(), b[2].TextView().data());
}

TEST(DrawBufferTest, WritesOutsideTheRowAreClipped)
{
    TDrawBuffer b = Marked();
    MoveStr(b, 252, u"abcdef", 0x1F);
    EXPECT_EQ(Texts(b, 251, 255), "x|a|b|c");
    MoveStr(b, -2, u"abcd", 0x1F);
    EXPECT_EQ(Texts(b, 0, 3), "c|d|x");
    MoveStr(b, -1, u"打z", 0x1F); // the wide cluster starts outside: not written, advances 2
    EXPECT_EQ(Texts(b, 0, 3), "c|z|x");
    MoveCStr(b, 250, u"~12345~6789", 0x1F2F);
    EXPECT_EQ(Texts(b, 249, 255), "x|1|2|3|4|5");
    MoveChar(b, 250, u"#", 0x1F, 65535);
    EXPECT_EQ(Texts(b, 249, 255), "x|#|#|#|#|#");
    MoveChar(b, -3, u"\U0001F600", 0x1F, 4);
    EXPECT_EQ(Texts(b, 0, 2), "\U0001F600|z");
    std::u16string longText(300, u'w');
    MoveBuf(b, 0, longText.data(), 0x1F, 1000, int(longText.size()));
    EXPECT_EQ(Texts(b, 253, 255), "w|w");
    std::u16string wide(200, u'打');
    MoveStr(b, 0, wide, 0x1F);
    EXPECT_EQ(Texts(b, 252, 255), "打|w|打"); // the last one's right half falls outside
}

// ---- FormatStr ----

std::u16string Format(std::u16string_view format, std::vector<TFormatSlot> params)
{
    std::u16string out = u"junk";
    FormatStr(out, format, params);
    return out;
}

TEST(FormatStrTest, Directives)
{
    static const unsigned char name[] = "\x05" "hello";
    static const unsigned char empty[] = "\x00";
    struct Case {
        std::u16string format;
        std::vector<TFormatSlot> params;
        std::u16string expected;
    } cases[] = {
        {u"%d files", {3}, u"3 files"},
        {u"%-5d|", {42}, u"42   |"},
        {u"%05d", {42}, u"00042"},
        {u"%3d", {12345}, u"123"},
        {u"%-3d", {12345}, u"345"},
        {u"%x", {255}, u"FF"},
        {u"100%%", {}, u"100%"},
        {u"%5%|", {7}, u"%|"},                 // width ignored, no slot used
        {u"%d-%d", {-7, 8}, u"-7-8"},
        {u"%x", {-255}, u"-FF"},
        {u"%d", {INT32_MIN}, u"-2147483648"},
        {u"%x", {INT32_MIN}, u"-80000000"},
        {u"%d", {0x100000005LL}, u"5"},        // the low 32 bits only
        {u"%08x", {0xBEEF}, u"0000BEEF"},
        {u"%c%c", {'O', 0x14B}, u"OK"},        // low 8 bits of the slot
        {u"[%s]", {FormatPtr(name)}, u"[hello]"},
        {u"[%-8s]", {FormatPtr(name)}, u"[hello   ]"},
        {u"[%3s]", {FormatPtr(name)}, u"[hel]"},
        {u"[%s]", {FormatPtr(empty)}, u"[]"},
        {u"%1#%d %d", {10, 20, 30}, u"20 30"},   // "N#" picks the slot
        {u"%d %0#%d", {10, 20}, u"10 10"},
        {u"%q%d", {1, 2}, u"2"},               // unknown conversion still uses a slot
        {u"end %", {}, u"end "},               // a final "%" gives nothing
        {u"%d %d", {1}, u"1 0"},               // a missing slot reads 0
        {u"%s!", {}, u"!"},
        {u"plain", {}, u"plain"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8(Format(c.format, c.params)), Utf8(c.expected)) << Utf8(c.format);
}

TEST(FormatStrTest, EightBitTextUsesTheSystemCodePage)
{
    test::ScopedEnv lang("LANG", "C");
    static const unsigned char text[] = "\x04" "caf\xE9";
    EXPECT_EQ(Utf8(Format(u"%s %c", {FormatPtr(text), 0xE9})), "caf\u00E9 \u00E9");
}

} // namespace
} // namespace korvane
