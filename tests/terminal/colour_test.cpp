/*
 * Checks how colours are reduced to the 256-entry and 16-entry palettes, and how screen cells
 * store, compare and hash them. The first tests fix the expected index for chosen RGB values and
 * the way back from index to RGB. The cell tests set colours and text, then read them back
 * directly or through the one-byte attribute. The theme tests install a table that changes what
 * such a byte means; it lives outside the cells, so the fixture removes it after each test.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "terminal/cell.h"
#include "terminal/colour.h"

namespace korvane {
namespace {

std::string Hex(uint32_t rgb)
{
    // Six digits and the terminator take seven bytes, so a 24-bit value fits.
    char b[8];
    std::snprintf(b, sizeof b, "%06X", unsigned(rgb));
    return b;
}

TEST(ColourTest, DownConversionTo256)
{
    // A cube index is 16 + 36r + 6g + b, each channel a step from 0 to 5 through the levels 00,
    // 5F, 87, AF, D7, FF. So 0x5F87AF has steps 1, 2, 3 and gives 16 + 36 + 12 + 3 = 67. The ramp
    // from 232 holds the greys 8 + 10i: 0x80 is 128, so i = 12 and the index is 244.
    struct Case { uint32_t rgb; uint8_t index; } cases[] = {
        // The cube's corners.
        {0x000000, 16}, {0x0000FF, 21}, {0x00FF00, 46}, {0x00FFFF, 51},
        {0xFF0000, 196}, {0xFF00FF, 201}, {0xFFFF00, 226}, {0xFFFFFF, 231},
        // Points of the cube, and near them.
        {0x5F87AF, 67}, {0x5E88B0, 67}, {0xD7AF87, 180},
        // Channels on either side of the midpoint between two cube levels.
        {0x2FFF00, 46}, {0x30FF00, 82},
        // Greys go to the ramp where it is nearer than the cube.
        {0x808080, 244}, {0x121212, 233}, {0x080808, 232}, {0xEEEEEE, 255}, {0x7F7F80, 244},
        // A grey that is a cube point stays in the cube.
        {0x878787, 102},
    };
    for (const Case& c : cases)
        EXPECT_EQ(unsigned(Nearest256(c.rgb)), unsigned(c.index)) << Hex(c.rgb);
}

TEST(ColourTest, DownConversionTo16)
{
    // The dark result is not the full one with the bright bit dropped: 0x808080 gives 8 among
    // sixteen colours, but 7 among the first eight, where masking would give 0.
    struct Case { uint32_t rgb; uint8_t all, dark; } cases[] = {
        // PC order: bit 0 blue, 1 green, 2 red, 3 bright.
        {0x000000, 0, 0}, {0xFFFFFF, 15, 7}, {0xC0C0C0, 7, 7}, {0x808080, 8, 7},
        {0xFF0000, 12, 4}, {0x800000, 4, 4}, {0x00FF00, 10, 2}, {0x0000FF, 9, 1},
        {0xFFFF00, 14, 6}, {0xFF00FF, 13, 5}, {0x00FFFF, 11, 3}, {0xFFA500, 14, 6},
        {0x101010, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(unsigned(Nearest16(c.rgb)), unsigned(c.all)) << Hex(c.rgb);
        EXPECT_EQ(unsigned(Nearest16(c.rgb, false)), unsigned(c.dark)) << Hex(c.rgb);
    }
}

TEST(ColourTest, PaletteValues)
{
    EXPECT_EQ(PaletteRgb(1), 0x000080u); // PC blue
    EXPECT_EQ(PaletteRgb(12), 0xFF0000u);
    EXPECT_EQ(PaletteRgb(16), 0x000000u);
    EXPECT_EQ(PaletteRgb(67), 0x5F87AFu);
    EXPECT_EQ(PaletteRgb(231), 0xFFFFFFu);
    EXPECT_EQ(PaletteRgb(232), 0x080808u);
    EXPECT_EQ(PaletteRgb(255), 0xEEEEEEu);
    // Every palette entry of the cube and ramp converts back to itself.
    for (unsigned i = 16; i < 256; ++i)
        EXPECT_EQ(unsigned(Nearest256(PaletteRgb(uint8_t(i)))), i);
    // A default colour has no value of its own, so the flag decides: 7 as foreground, 0 as
    // background.
    EXPECT_EQ(Colour16(TColour::Default(), true), 7);
    EXPECT_EQ(Colour16(TColour::Default(), false), 0);
    EXPECT_EQ(Colour16(TColour::Rgb(0xFF0000), true), 12);
}

TEST(ColourTest, KindsAreDistinct)
{
    EXPECT_NE(TColour::Rgb(0, 0, 5), TColour::Index(5));
    EXPECT_NE(TColour::Rgb(0, 0, 0), TColour::Default());
    EXPECT_TRUE(TColour::Index(200).IsIndex());
    EXPECT_FALSE(TColour::Rgb(0, 0, 5).IsIndex());
    const TColour c = TColour::Rgb(0x12, 0x34, 0x56);
    EXPECT_EQ(c.RgbValue(), 0x123456u);
    EXPECT_EQ(c.Red(), 0x12);
    EXPECT_EQ(c.Green(), 0x34);
    EXPECT_EQ(c.Blue(), 0x56);
}

TEST(CellColourTest, RgbColoursSurviveTextChanges)
{
    const TColour fg = TColour::Rgb(0xFE, 0xDC, 0xBA), bg = TColour::Rgb(0x01, 0x02, 0x03);
    TEnhancedVideoCell c;
    c.SetForeground(fg);
    c.SetBackground(bg);
    c.SetAttributes(evaBold);
    // The texts go from one unit to two and back to one, so the cell changes the length of its
    // text while colours and attributes must stay.
    for (std::u16string_view text : {u"a", u"e\u0301", u"\U0001F600", u"b"}) {
        c.SetText(text);
        EXPECT_EQ(c.Foreground(), fg);
        EXPECT_EQ(c.Background(), bg);
        EXPECT_EQ(c.Attributes(), evaBold);
        EXPECT_EQ(c.TextView(), text);
        // IsUnit must fail for a two-unit text even though its first unit matches.
        EXPECT_TRUE(c.IsUnit(text[0]) == (text.size() == 1));
    }
    TEnhancedVideoCell d;
    d.SetText(u"x");
    c.SetText(u"x\u0308");
    d.SetTextFrom(c);
    EXPECT_EQ(d.Foreground(), TColour::Index(0)); // only the text is taken
    EXPECT_EQ(d.TextView(), u"x\u0308");
    TEnhancedVideoCell copy = c, moved = TEnhancedVideoCell(c);
    EXPECT_TRUE(copy == c);
    EXPECT_TRUE(moved.SameBytes(c));
    EXPECT_EQ(copy.HashKey(), c.HashKey());
}

TEST(CellColourTest, LookComparesKindAndValue)
{
    auto cell = [](TColour fg, TColour bg) {
        TEnhancedVideoCell c;
        c.SetText(u"q");
        c.SetForeground(fg);
        c.SetBackground(bg);
        return c;
    };
    const TEnhancedVideoCell index = cell(TColour::Index(5), TColour::Index(0));
    const TEnhancedVideoCell cases[] = {
        cell(TColour::Rgb(0, 0, 5), TColour::Index(0)),     // same low byte
        cell(TColour::Index(5), TColour::Rgb(0, 0, 0)),
        cell(TColour::Index(5), TColour::Default()),
        cell(TColour::Rgb(1, 0, 5), TColour::Index(0)),
    };
    for (const TEnhancedVideoCell& c : cases) {
        EXPECT_FALSE(c == index);
        EXPECT_FALSE(c.SameLook(index));
        EXPECT_NE(c.HashKey(), index.HashKey());
    }
    EXPECT_TRUE(cell(TColour::Rgb(1, 2, 3), TColour::Default()) == cell(TColour::Rgb(1, 2, 3), TColour::Default()));
    // The attribute byte sets index colours again.
    TEnhancedVideoCell c = cases[0];
    // High half 1 is the background and low half 5 the foreground; the RGB foreground copied from
    // the case must be gone.
    c.SetLegacyAttribute(0x15);
    EXPECT_TRUE(c.SameBytes(cell(TColour::Index(5), TColour::Index(1))));
}

TEST(CellColourTest, LegacyAttributeTakesTheNearestOfSixteen)
{
    TEnhancedVideoCell c;
    c.SetForeground(TColour::Rgb(0xFF, 0xFF, 0x00));
    c.SetBackground(TColour::Rgb(0x00, 0x00, 0x90));
    // Yellow is 14 (E) and 0x000090 is nearest to 1, the blue 0x000080, so the byte is 1E.
    EXPECT_EQ(c.LegacyAttribute(true), 0x1E);
    c.SetForeground(TColour::Default());
    c.SetBackground(TColour::Default());
    EXPECT_EQ(c.LegacyAttribute(true), 0x07);
}

class ColourThemeTest : public ::testing::Test {
protected:
    // The theme is a member and dies with the fixture, so it is uninstalled before that.
    void TearDown() override { SetColourTheme(nullptr); }
    TColourTheme theme;
};

TEST_F(ColourThemeTest, ThemedBytesTakeTheirColours)
{
    theme.Set(0x1E, TColour::Rgb(0xFF, 0xD7, 0x00), TColour::Rgb(0x10, 0x20, 0x40));
    theme.Set(0x70, TColour::Default(), TColour::Index(236));
    SetColourTheme(&theme);
    // 0x9E is 0x1E with the blink bit 0x80 set. It counts as a byte of its own, so the theme's
    // entry for 0x1E does not apply to it.
    struct Case { uint8_t attr; TColour fg, bg; uint16_t attrs; } cases[] = {
        {0x1E, TColour::Rgb(0xFF, 0xD7, 0x00), TColour::Rgb(0x10, 0x20, 0x40), 0},
        {0x70, TColour::Default(), TColour::Index(236), 0},
        {0x1F, TColour::Index(15), TColour::Index(1), 0}, // not in the theme
        {0x9E, TColour::Index(14), TColour::Index(1), evaBlinkSlow},
    };
    for (const Case& k : cases) {
        TEnhancedVideoCell c;
        c.SetText(u"z");
        c.SetLegacyAttribute(k.attr);
        EXPECT_EQ(c.Foreground(), k.fg) << int(k.attr);
        EXPECT_EQ(c.Background(), k.bg) << int(k.attr);
        EXPECT_EQ(c.Attributes(), k.attrs) << int(k.attr);
        EXPECT_TRUE(c.IsUnit(u'z'));
    }
    // The change must show without a second SetColourTheme call: the next byte set finds no entry
    // and falls back to the index colours.
    theme.Clear(0x1E);
    TEnhancedVideoCell c;
    c.SetLegacyAttribute(0x1E);
    EXPECT_EQ(c.Foreground(), TColour::Index(14));
    SetColourTheme(nullptr);
    theme.Set(0x1E, TColour::Rgb(1, 2, 3), TColour::Rgb(4, 5, 6));
    c.SetLegacyAttribute(0x1E);
    EXPECT_EQ(c.Foreground(), TColour::Index(14));
}

} // namespace
} // namespace korvane
