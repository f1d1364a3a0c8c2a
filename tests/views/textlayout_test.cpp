/*
 * Checks how a line of UTF-8 bytes is divided into screen cells, and how byte offsets and columns
 * map onto each other. A helper runs the cell iterator to its end and flattens the cells into one
 * string, so a table row compares text, column, width and byte range at once. The lookups then run
 * on one mixed line, and a long line is measured whole and entered midway.
 */
#include <gtest/gtest.h>

#include "views/textlayout.h"

using namespace korvane;

namespace {

// Each cell as "text@column+width[begin,end)".
std::string Cells(std::string_view line, int tab = 8)
{
    std::string out;
    TLineCells cells(line, 0, 0, tab);
    TLayoutCell c;
    while (cells.Next(c)) {
        std::string t;
        // Goes by UTF-16 unit and prints in decimal, so an astral character shows two numbers
        // within one cell.
        for (char16_t u : c.Text)
            t += u < 0x80 ? std::string(1, char(u)) : "U+" + std::to_string(int(u));
        // A tab's text is a space, which after the separator gives the two spaces in the expected
        // strings.
        out += (out.empty() ? "" : " ") + t + "@" + std::to_string(c.Column) + "+" + std::to_string(c.Width) + "[" +
               std::to_string(c.Begin) + "," + std::to_string(c.End) + ")";
    }
    return out;
}

} // namespace

TEST(TextLayout, CellsOfALine)
{
    const struct {
        const char* name;
        // Held as std::string so that the nul row keeps its full length.
        std::string line;
        int tab;
        std::string cells;
    } cases[] = {
        {"ascii", "ab", 8, "a@0+1[0,1) b@1+1[1,2)"},
        {"tab to the next stop", "a\tb", 8, "a@0+1[0,1)  @1+7[1,2) b@8+1[2,3)"},
        {"tab size 4", "ab\t\t", 4, "a@0+1[0,1) b@1+1[1,2)  @2+2[2,3)  @4+4[3,4)"},
        {"wide", "\xe6\x89\x93x", 8, "U+25171@0+2[0,3) x@2+1[3,4)"},
        {"combining mark in one cell", "e\xcc\x81x", 8, "eU+769@0+1[0,3) x@1+1[3,4)"},
        {"invalid bytes one cell each", "\xff\xe6\x89", 8, "U+65533@0+1[0,1) U+65533@1+1[1,2) U+65533@2+1[2,3)"},
        {"invalid byte does not take a following mark", "\xff\xcc\x81", 8, "U+65533@0+1[0,1) U+769@1+1[1,3)"},
        {"nul as its picture", std::string("\0a", 2), 8, "U+9216@0+1[0,1) a@1+1[1,2)"},
        {"overlong and surrogate forms are invalid", "\xc0\xaf\xed\xa0\x80", 8,
         "U+65533@0+1[0,1) U+65533@1+1[1,2) U+65533@2+1[2,3) U+65533@3+1[3,4) U+65533@4+1[4,5)"},
        {"astral", "\xf0\x9f\x98\x80", 8, "U+55357U+56832@0+2[0,4)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Cells(c.line, c.tab), c.cells);
    }
}

TEST(TextLayout, ColumnsAndBytes)
{
    // The literal is split because \x93 would otherwise take the following e as a hex digit.
    // Columns: a 0, tab 1 to 7, wide 8 and 9, marked e 10.
    const std::string line = "a\t\xe6\x89\x93" "e\xcc\x81";
    EXPECT_EQ(LineWidth(line, 8), 11);
    EXPECT_EQ(ColumnOfByte(line, 2, 8), 8);
    size_t boundary = 0;
    EXPECT_EQ(ColumnOfByte(line, 4, 8, &boundary), 8); // inside the wide character
    EXPECT_EQ(boundary, 2u);
    int cellColumn = -1;
    EXPECT_EQ(ByteAtColumn(line, 9, 8, &cellColumn), 2u); // the second half of the wide one
    EXPECT_EQ(cellColumn, 8);
    EXPECT_EQ(ByteAtColumn(line, 5, 8, &cellColumn), 1u); // inside the tab
    EXPECT_EQ(cellColumn, 1);
    // Past the end, both results stop at the line's end.
    EXPECT_EQ(ByteAtColumn(line, 40, 8, &cellColumn), line.size());
    EXPECT_EQ(cellColumn, 11);
}

// A line much longer than one chunk is laid out as if in one piece, from
// the start or from a cell boundary in the middle.
TEST(TextLayout, LongLinesAcrossChunks)
{
    std::string line;
    for (int i = 0; i < 3000; ++i)
        line += "e\xcc\x81\xe6\x89\x93\t";
    // Each repetition fills one tab stop: 1 + 2 columns, then a tab of 5.
    EXPECT_EQ(LineWidth(line, 8), 3000 * 8);
    TLineCells from(line, 6 * 1500, 8 * 1500, 8);
    TLayoutCell c;
    ASSERT_TRUE(from.Next(c));
    EXPECT_EQ(c.Begin, 6u * 1500);
    EXPECT_EQ(c.Column, 8 * 1500);
    EXPECT_EQ(c.Width, 1);
    EXPECT_EQ(DecodeBytes("a\xff\xe6\x89\x93"), u"a\uFFFD打");
}
