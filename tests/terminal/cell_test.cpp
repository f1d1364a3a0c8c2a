/*
 * Checks how a screen cell stores text, colours and attributes, and the text helpers beside it:
 * display widths, code page conversion and the choice of UTF-8 from the locale. A text of one
 * UTF-16 unit lies in the cell itself and any other is a string that copies share, so much here
 * asks that the kind of storage shows neither in attributes nor in equality. The larger tests run
 * tables of cases through a loop, with the failing input in the message. The copy checks run in a
 * child process and report back by exit code.
 */
#include <gtest/gtest.h>

#include <vector>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "support/pty_terminal.h"
#include "terminal/cell.h"
#include "terminal/cellbuffer.h"
#include "terminal/unicode.h"

namespace korvane {
namespace {

// Turns UTF-16 into bytes for failure messages and for comparison with narrow literals.
std::string Utf8(std::u16string_view s)
{
    std::string out;
    AppendUtf8(out, s);
    return out;
}

// A zeroed cell has one unit of text, U+0000, held inline. That is not the same as empty text,
// which the next test expects to be a string.
TEST(CellTest, FreshCellIsZero)
{
    TEnhancedVideoCell c;
    EXPECT_EQ(c.Attributes(), 0);
    EXPECT_EQ(c.ForegroundColor(), 0);
    EXPECT_EQ(c.BackgroundColor(), 0);
    EXPECT_FALSE(c.HoldsString());
    ASSERT_EQ(c.TextView().size(), 1u);
    EXPECT_EQ(c.TextView()[0], u'\0');
}

TEST(CellTest, OneCodeUnitIsInlineAnythingElseAString)
{
    // The count of UTF-16 units decides, not what the reader sees: a lone U+0301 is one unit and
    // stays inline, U+1F600 is a surrogate pair and needs a string. Empty text needs one too,
    // since an inline unit has a length of one.
    struct Case {
        std::u16string text;
        bool held;
    } cases[] = {
        {u"a", false}, {u"打", false}, {u"\u0301", false},
        {u"", true}, {u"a\u0301", true}, {u"\U0001F600", true}, {u"ab", true},
    };
    // One cell goes through all the cases, so its storage changes from inline to a string and then
    // from string to string, while the attributes set before the loop have to survive.
    TEnhancedVideoCell c;
    c.SetAttributes(evaBold | evaUnderlined);
    for (const Case& k : cases) {
        c.SetText(k.text);
        EXPECT_EQ(c.HoldsString(), k.held) << Utf8(k.text);
        EXPECT_EQ(c.Text(), k.text);
        EXPECT_EQ(c.Attributes(), evaBold | evaUnderlined) << "storage must not touch attributes";
    }
}

// Copying cells that hold strings, the way the cell buffers do. Run in a
// child process so a broken copy shows as this test's failure instead of
// ending the whole program.
void CopyCellsHoldingStrings()
{
    // A failed EXPECT would not change the child's exit code, which is all the parent test looks
    // at, so a failed check ends the child with 1.
    auto check = [](bool ok, const char* what) {
        if (!ok) {
            std::fprintf(stderr, "failed: %s\n", what);
            std::exit(1);
        }
    };
    // On the heap, so that it can be destroyed halfway through while its copies live on.
    auto original = std::make_unique<TEnhancedVideoCell>();
    original->SetText(u"e\u0301\u0302");
    TEnhancedVideoCell copy(*original);
    TEnhancedVideoCell assigned;
    assigned = *original;
    // Equal data pointers prove that the string is shared; comparing the text would also pass for
    // a duplicate.
    check(copy.HoldsString() && copy.TextView().data() == original->TextView().data(), "copy shares the string");
    original->SetText(u"x"); // drops the original's reference only
    check(copy.TextView() == u"e\u0301\u0302", "copy keeps its text");
    original.reset();
    check(assigned.TextView() == u"e\u0301\u0302", "assigned copy outlives the original");

    TEnhancedVideoCell& alias = assigned;
    assigned = alias; // self-assignment keeps the text alive
    check(assigned.TextView() == u"e\u0301\u0302", "self-assignment");

    TEnhancedVideoCell moved(std::move(copy));
    check(moved.TextView() == u"e\u0301\u0302", "move");

    // Three cells with text grow to 50, then the first is erased and the rest move down by one.
    // The text is now at 0 and 1 and fresh cells start at 2, so buf[1] is a moved copy and buf[3]
    // a new cell. The fresh text is compared with an explicit length of 1, because a view made
    // from the bare literal would stop at the NUL and be empty.
    TEnhancedVideoBuf buf(3, moved); // copies into a dynamic array
    buf.resize(50);
    buf.erase(buf.begin());
    check(buf[1].TextView() == u"e\u0301\u0302", "array copies");
    check(buf[3].TextView() == std::u16string_view(u"\0", 1), "fresh array cells");
    TEnhancedVideoBuf second = buf; // copy construction of the whole array
    buf.clear();
    check(second[0].TextView() == u"e\u0301\u0302", "array copy outlives the source");

    TEnhancedVideoCell shared;
    shared.SetTextFrom(moved);
    check(shared.TextView().data() == moved.TextView().data(), "SetTextFrom shares");
    // EXPECT_EXIT needs the statement to end the process; returning would fail the test. The local
    // cells are not destroyed on this way out.
    std::exit(0);
}

TEST(CellTest, CopiesShareTheStringAndOutliveTheOriginal)
{
    // This style starts the test program anew for the child instead of going on from a bare fork,
    // which matters if other threads are running. GoogleTest restores its flags after the test.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(CopyCellsHoldingStrings(), testing::ExitedWithCode(0), "");
}

TEST(CellTest, EqualTextsShareOneStringAndUnusedOnesAreLetGo)
{
    // Set apart, equal texts end up with equal bytes, so rows of them
    // compare equal without looking at the text.
    TEnhancedVideoCell a, b;
    a.SetText(u"а\u0301");
    // Built at run time from two parts, so the match with a has to come from the contents and not
    // from the address of a literal.
    b.SetText(std::u16string(u"а") + u"\u0301");
    EXPECT_TRUE(a.SameBytes(b));
    b.SetText(u"е\u0301");
    EXPECT_FALSE(a.SameBytes(b));
    // Strings nobody holds any more do not pile up.
    const size_t before = TEnhancedVideoCell::ClusterStringsHeld();
    // Four rounds make 20000 different two-unit strings: the second unit runs from U+0300 to
    // U+511F, short of the surrogates. A round's cells die with its vector. The limit of 11024
    // above the start lets some unused strings linger, but keeping them all would exceed it.
    for (int round = 0; round < 4; ++round) {
        std::vector<TEnhancedVideoCell> cells(5000);
        for (size_t i = 0; i < cells.size(); ++i)
            cells[i].SetText(u"x" + std::u16string(1, char16_t(0x300 + round * 5000 + i)));
    }
    EXPECT_LT(TEnhancedVideoCell::ClusterStringsHeld(), before + 2 * 5000 + 1024);
}

TEST(CellTest, EqualityIgnoresStorageAndNothingElse)
{
    TEnhancedVideoCell inlineA;
    inlineA.SetText(u"A");
    // SetText would put a single unit inline, so this is the way to get the same text in the other
    // storage. The two cells differ in their bytes and must still compare equal.
    TEnhancedVideoCell heldA = TEnhancedVideoCell::WithStringStorage(u"A");
    ASSERT_TRUE(heldA.HoldsString());
    ASSERT_FALSE(inlineA.HoldsString());
    EXPECT_TRUE(inlineA == heldA);
    EXPECT_TRUE(heldA == inlineA);

    // Starts from a copy equal to inlineA and makes one change, so an inequality can come from
    // that change alone. Both operand orders are tried.
    auto differs = [&](auto change) {
        TEnhancedVideoCell other;
        other = heldA;
        change(other);
        return !(other == inlineA) && !(inlineA == other);
    };
    EXPECT_TRUE(differs([](TEnhancedVideoCell& c) { c.SetText(u"B"); }));
    EXPECT_TRUE(differs([](TEnhancedVideoCell& c) { c.SetText(u"A\u0301"); }));
    EXPECT_TRUE(differs([](TEnhancedVideoCell& c) { c.SetForegroundColor(1); }));
    EXPECT_TRUE(differs([](TEnhancedVideoCell& c) { c.SetBackgroundColor(200); }));
    EXPECT_TRUE(differs([](TEnhancedVideoCell& c) { c.SetAttributes(evaDoublyUnderlined); }));

    TEnhancedVideoCell a, b;
    a.SetText(u"\U0001F600");
    b.SetText(u"\U0001F600"); // separate strings, same text
    EXPECT_TRUE(a == b);
}

TEST(CellTest, AttributesAreFifteenBitsAndLeaveStorageAlone)
{
    TEnhancedVideoCell c;
    c.SetText(u"q");
    // The top bit is dropped, and must not make the cell take its inline text for a string.
    c.SetAttributes(0xFFFF);
    EXPECT_EQ(c.Attributes(), 0x7FFF);
    EXPECT_FALSE(c.HoldsString());
    EXPECT_EQ(Utf8(c.TextView()), "q");

    c.SetText(u"q\u0308");
    // The reverse: clearing all the attributes must not make the cell forget that it holds a
    // string.
    c.SetAttributes(0);
    EXPECT_TRUE(c.HoldsString());
    EXPECT_EQ(Utf8(c.TextView()), "q\u0308");
}

// The low four bits are the foreground, the next three the background and the top bit slow blink.
// 0xF4 gives foreground 4, background 7 and blink.
TEST(CellTest, SetLegacyAttributeSplitsTheByte)
{
    struct Case {
        uint8_t attr;
        uint8_t fg, bg;
        uint16_t attrs;
    } cases[] = {
        {0x1E, 14, 1, 0}, {0x07, 7, 0, 0}, {0xF4, 4, 7, evaBlinkSlow}, {0x8F, 15, 0, evaBlinkSlow}, {0x00, 0, 0, 0},
    };
    for (const Case& k : cases) {
        TEnhancedVideoCell c;
        c.SetText(u"a\u0301");
        c.SetAttributes(evaBold | evaInverse); // replaced, not merged
        // An index above 15, so that bits left over from the old colour would show.
        c.SetForegroundColor(200);
        c.SetLegacyAttribute(k.attr);
        EXPECT_EQ(c.ForegroundColor(), k.fg) << int(k.attr);
        EXPECT_EQ(c.BackgroundColor(), k.bg) << int(k.attr);
        EXPECT_EQ(c.Attributes(), k.attrs) << int(k.attr);
        EXPECT_EQ(Utf8(c.TextView()), "a\u0301");
        EXPECT_TRUE(c.HoldsString());
    }
}

TEST(CellTest, LegacyAttributeFoldsAttributesIntoColours)
{
    // Without attributes the byte is the background's low three bits above the foreground's low
    // four: 200 is 0xC8 and 20 is 0x14, giving 0x48. In colour, underline replaces the foreground
    // by 3, italic by 2 and faint by 8. Underline comes before the swap for inverse, so 0x13 turns
    // into 0x31. Mono leaves italic and faint out, and shows underline as foreground 1 with the
    // bright bit kept, so 12 becomes 9.
    struct Case {
        uint8_t fg, bg;
        uint16_t attrs;
        uint8_t color, mono;
    } cases[] = {
        {4, 1, 0, 0x14, 0x14},
        {4, 1, evaUnderlined, 0x13, 0x11},
        {12, 1, evaDoublyUnderlined, 0x13, 0x19},
        {4, 1, evaItalicized, 0x12, 0x14},
        {4, 1, evaInverse, 0x41, 0x41},
        {4, 1, evaInverse | evaUnderlined, 0x31, 0x41 | 0x00},
        {4, 1, evaFaint, 0x18, 0x14},
        {4, 1, evaBold, 0x1C, 0x1C},
        {4, 1, evaFaint | evaBold, 0x18, 0x1C},
        {4, 1, evaInvisible, 0x11, 0x00},
        {4, 1, evaBlinkSlow, 0x94, 0x94},
        {4, 1, evaBlinkFast | evaInvisible, 0x91, 0x80},
        {4, 9, 0, 0x14, 0x14},   // bright background loses its bit 3
        {200, 20, 0, 0x48, 0x48}, // 256-colour indices keep their low nibbles
    };
    for (const Case& k : cases) {
        TEnhancedVideoCell c;
        c.SetForegroundColor(k.fg);
        c.SetBackgroundColor(k.bg);
        c.SetAttributes(k.attrs);
        EXPECT_EQ(int(c.LegacyAttribute(true)), int(k.color)) << int(k.fg) << "/" << int(k.bg) << " " << k.attrs;
        EXPECT_EQ(int(c.LegacyAttribute(false)), int(k.mono)) << int(k.fg) << "/" << int(k.bg) << " " << k.attrs;
    }
}

TEST(DisplayWidthTest, ClustersAndStrings)
{
    struct Case {
        std::u16string text;
        int width;
    } cases[] = {
        {u"打", 2},
        {u"a\u0301", 1},
        {u"", 0},
        {u"За\u0301ек", 4},
        {u"\U0001F600", 2},
        {u"\U0001F468\u200D\U0001F469\u200D\U0001F467", 2}, // one ZWJ cluster
        {u"\u1100\u1161", 2},                              // conjoining jamo: one cluster
        {u"Ж\u0308\u0301x", 2},
        {u"中文 text", 9},
    };
    // The width is counted by cluster, so combining marks add nothing: the Chinese and Latin text
    // is 2 + 2 + 1 + 4 = 9.
    for (const Case& k : cases)
        EXPECT_EQ(StringDisplayWidth(k.text), k.width) << Utf8(k.text);
    EXPECT_EQ(ExtendedGraphemeClusterDisplayWidth(u"打"), 2);
    EXPECT_EQ(ExtendedGraphemeClusterDisplayWidth(u"a\u0301"), 1);
    EXPECT_EQ(ExtendedGraphemeClusterDisplayWidth(u""), 0);
    EXPECT_EQ(ExtendedGraphemeClusterDisplayWidth(u"\U0001F600"), 2);
    // Characters of ambiguous East Asian width count as narrow.
    EXPECT_EQ(ExtendedGraphemeClusterDisplayWidth(u"\u00A7"), 1); // ambiguous
    EXPECT_EQ(ExtendedGraphemeClusterDisplayWidth(u"\uFF21"), 2); // fullwidth

    int clusters = 0;
    ForEachCluster(u"За\u0301ек\U0001F600", [&](std::u16string_view) { ++clusters; });
    // Seven UTF-16 units make five clusters: the accent joins its letter and the surrogate pair
    // stays whole.
    EXPECT_EQ(clusters, 5);
}

TEST(CodePageTest, SingleByteConversions)
{
    struct Case {
        uint16_t codePage;
        uint8_t byte;
        char16_t ch;
    } cases[] = {
        {437, 0x82, 0x00E9}, {437, 0xB3, 0x2502}, {437, 0xC4, 0x2500}, {437, 0xDB, 0x2588},
        {437, 0xE1, 0x00DF}, {437, 0x9C, 0x00A3},
        {850, 0x82, 0x00E9}, {850, 0xD5, 0x0131}, {850, 0xB5, 0x00C1}, {850, 0x9B, 0x00F8},
        {852, 0xA5, 0x0105}, {852, 0x9F, 0x010D}, {852, 0xD8, 0x011B}, {852, 0xE7, 0x0161},
        {866, 0x80, 0x0410}, {866, 0xE0, 0x0440}, {866, 0xF0, 0x0401}, {866, 0xF1, 0x0451},
        {cpLatin1, 0xE9, 0x00E9}, {cpLatin1, 0xA3, 0x00A3}, {cpLatin1, 0xFF, 0x00FF},
        {cpLatin1, 'A', u'A'},
    };
    for (const Case& k : cases) {
        ASSERT_TRUE(CodePageAvailable(k.codePage)) << k.codePage;
        EXPECT_EQ(int(FromCodePage(k.byte, k.codePage)), int(k.ch)) << k.codePage << " byte " << int(k.byte);
        // The way back must give the same byte, so a case checks both directions of the table.
        EXPECT_EQ(ToCodePage(std::u16string(1, k.ch), k.codePage), std::string(1, char(k.byte)))
            << k.codePage << " U+" << std::hex << int(k.ch);
    }
    // What a code page lacks becomes one "?" per code point.
    EXPECT_EQ(ToCodePage(u"a打\U0001F600b", 437), "a??b");
    // U+0100 is the first code point past Latin-1; cutting it to its low byte would give 0 instead
    // of a question mark.
    EXPECT_EQ(ToCodePage(u"\u0100\u0410", cpLatin1), "??");
    EXPECT_EQ(ToCodePage(u"Жж", 866), "\x86\xA6");
    EXPECT_EQ(FromCodePage(std::string_view("\x80\xE0", 2), 866), u"Ар");
    // Every Latin-1 byte maps to the code point of the same value and back.
    for (int b = 0xA0; b <= 0xFF; ++b) {
        EXPECT_EQ(int(FromCodePage(uint8_t(b), cpLatin1)), b);
        EXPECT_EQ(ToCodePage(std::u16string(1, char16_t(b)), cpLatin1), std::string(1, char(b)));
    }
    // Sequences of two, three and four bytes in a row; the last one becomes a surrogate pair.
    EXPECT_EQ(Utf8ToUtf16("\xD0\x97\xE6\x89\x93\xF0\x9F\x98\x80"), u"З打\U0001F600");
}

// As POSIX chooses the character-type locale: the first of LC_ALL, LC_CTYPE
// and LANG that is set and not empty, then ".UTF-8" or ".UTF8" in any case.
TEST(LocaleTest, FirstNonEmptyOfLcAllLcCtypeLangDecides)
{
    // Both nullptr and "" have to let the next variable decide, while a non-empty value ends the
    // search even when it is not UTF-8: LC_ALL "C" gives false although LANG says C.UTF-8.
    const struct {
        const char *all, *ctype, *lang;
        bool utf8;
    } cases[] = {
        {nullptr, nullptr, "en_US.UTF-8", true},  {nullptr, nullptr, "C", false},
        {"C.UTF-8", nullptr, nullptr, true},      {"C", nullptr, "C.UTF-8", false},
        {"", "de_DE.utf8", "C", true},            {nullptr, "POSIX", "C.UTF-8", false},
        {"", "", "ru_RU.Utf-8", true},            {"", "", "", false},
        {nullptr, nullptr, nullptr, false},       {"en_US.ISO-8859-1", "C.UTF-8", "C.UTF-8", false},
    };
    for (const auto& c : cases) {
        // All three are given in each round, so the environment the tests are started from cannot
        // decide a case.
        test::ScopedEnv all("LC_ALL", c.all), ctype("LC_CTYPE", c.ctype), lang("LANG", c.lang);
        EXPECT_EQ(LangIsUtf8(), c.utf8) << (c.all ? c.all : "-") << " " << (c.ctype ? c.ctype : "-") << " "
                                          << (c.lang ? c.lang : "-");
        // Without UTF-8 the code page is Latin-1, whether the locale is "C", names another
        // character set or is missing.
        EXPECT_EQ(DefaultSystemCodePage(), c.utf8 ? cpUtf8 : cpLatin1);
    }
}

} // namespace
} // namespace korvane
