#pragma once
// The cell layout of one line of text held as bytes: UTF-8 decoded into
// extended grapheme clusters, one cluster per cell (two for wide ones), tabs
// to the next multiple of the tab size, and every byte that is not part of
// valid UTF-8 (or a control character) in a cell of its own, shown as U+FFFD
// (control characters as their control pictures, U+2400 + code). The bytes
// themselves are never changed: each cell says which bytes it stands for.
//
// Used by the editor and by text viewers; the line must not contain a line
// break (the caller splits lines).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/cell.h"

namespace korvane {

constexpr int DefaultTabSize = 8;

// One cell (or two, or a tab's run) of a line.
struct TLayoutCell {
    size_t Begin = 0;          // first byte of the line it stands for
    size_t End = 0;            // one past its last byte
    int Column = 0;            // first column it takes
    int Width = 0;             // columns it takes (a tab: up to the next stop)
    bool Tab = false;          // a tab: drawn as Width blanks
    bool Invalid = false;      // a byte that is not valid UTF-8: one cell, U+FFFD
    std::u16string_view Text;  // what the cell shows (valid until the next Next)
};

// Length of the valid UTF-8 sequence starting at s[i] (1 to 4), or 0 when the
// byte there does not start one (overlong forms, surrogates and code points
// above U+10FFFF are not valid). The code point goes to cp.
int Utf8SequenceAt(std::string_view s, size_t i, char32_t& cp);

// Walks the cells of line from byte `from` (which must be a cell boundary),
// the first one at column `column`.
class TLineCells {
public:
    TLineCells(std::string_view line, size_t from = 0, int column = 0, int tabSize = DefaultTabSize);
    // The next cell, or false at the end of the line.
    bool Next(TLayoutCell& cell);

private:
    void Fill();
    std::string_view line_;
    size_t pos_;        // first byte not yet taken into the chunk
    int column_;
    int tabSize_;
    // One chunk of cells: the text of all of them in chunkText_.
    struct Cell {
        size_t begin, end;
        uint32_t textAt, textLen;
        int width;
        bool tab, invalid;
    };
    std::vector<Cell> chunk_;
    std::u16string chunkText_;
    size_t next_ = 0;
};

// The column of the cell boundary at or before byte `at` of line, and that
// boundary in boundary.
int ColumnOfByte(std::string_view line, size_t at, int tabSize, size_t* boundary = nullptr);
// The first byte of the cell that covers `column` (the line's length past
// its end); the cell's first column goes to cellColumn.
size_t ByteAtColumn(std::string_view line, int column, int tabSize, int* cellColumn = nullptr);
// Width of the whole line in columns.
int LineWidth(std::string_view line, int tabSize);

// Lays the cells of a line into a row of `width` cells that shows columns
// [left, left + width): each cell takes the attribute colourOf(its first
// byte) and its text; a tab shows as blanks, and so does a wide cell cut by
// either edge. Returns the column after the last cell walked (the line's
// width as far as it was laid out).
template <class ColourOf>
int PaintLineCells(TLineCells& cells, TEnhancedVideoCell* row, int width, int left, ColourOf colourOf)
{
    const int right = left + width;
    TLayoutCell c;
    int end = 0;
    while (cells.Next(c)) {
        end = c.Column + c.Width;
        if (end <= left)
            continue;
        if (c.Column >= right)
            break;
        const uint8_t colour = colourOf(c.Begin);
        for (int x = std::max(c.Column, left); x < std::min(end, right); ++x)
            row[x - left].SetLegacyAttribute(colour);
        if (!c.Tab && c.Column >= left && end <= right)
            row[c.Column - left].SetText(c.Text);
    }
    return end;
}

// The bytes as UTF-16 text, every invalid byte U+FFFD.
std::u16string DecodeBytes(std::string_view bytes);

} // namespace korvane
