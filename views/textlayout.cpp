/*
 * Turns the bytes of a line into display cells and converts between byte offsets and columns.
 * TLineCells decodes a chunk at a time in Fill, and Next hands out its cells while adding up the
 * columns. The column and width functions walk a line from its start with it, so their cost grows
 * with the distance walked. DecodeBytes shares only the UTF-8 decoder.
 */
#include "views/textlayout.h"

#include "terminal/unicode.h"

namespace korvane {

namespace {

// Bytes laid out at a time. A chunk ends between two ASCII bytes (always a
// cluster boundary inside a line); a line without one for a long stretch
// ends its chunk at the start of a character.
constexpr size_t ChunkBytes = 2048;
// How far past ChunkBytes Fill looks for an ASCII pair before it settles for the start of a
// character.
constexpr size_t ChunkSearch = 64 * 1024;

} // namespace

// The index must lie inside s. For E2 82 AC the lead byte gives 2, and the two following bytes add
// six bits each, making U+20AC. On a return of 0, cp may be unset or partly built.
int Utf8SequenceAt(std::string_view s, size_t i, char32_t& cp)
{
    const auto b = [&](size_t k) { return uint8_t(s[k]); };
    const uint8_t c = b(i);
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    int n;
    char32_t min;
    if ((c & 0xE0) == 0xC0) {
        n = 2, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4, cp = c & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // Checked before the following bytes are read, so a sequence cut off by the end of the text
    // counts as invalid.
    if (i + size_t(n) > s.size())
        return 0;
    for (int k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    // The minimum rejects overlong forms: C0 80 decodes to 0, which is below 0x80.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

// Only a view of the line is kept, so its bytes must outlive this object. A tab size of 0 or less
// becomes the default, since Next divides by it.
TLineCells::TLineCells(std::string_view line, size_t from, int column, int tabSize)
    : line_(line), pos_(from), column_(column), tabSize_(tabSize > 0 ? tabSize : DefaultTabSize)
{
}

// Replaces the chunk with the cells of the bytes from pos_ on. Columns are left to Next, because a
// tab's width depends on where it starts.
void TLineCells::Fill()
{
    chunk_.clear();
    chunkText_.clear();
    next_ = 0;
    const size_t len = line_.size();
    size_t end = pos_ + ChunkBytes < len ? pos_ + ChunkBytes : len;
    if (end < len) {
        size_t e = end;
        const size_t limit = end + ChunkSearch < len ? end + ChunkSearch : len;
        while (e < limit && !(uint8_t(line_[e - 1]) < 0x80 && uint8_t(line_[e]) < 0x80))
            ++e;
        // No ASCII pair was found, so the chunk ends near its planned size, moved past
        // continuation bytes to avoid splitting a character.
        if (e == limit && e < len) {
            e = end;
            while (e < len && (uint8_t(line_[e]) & 0xC0) == 0x80)
                ++e;
        }
        end = e;
    }
    // A run of valid text, clustered as one: its UTF-16 units and the byte
    // each unit starts at.
    std::u16string run;
    // One entry per UTF-16 unit; flush adds the run's end, so that at[unit + c.size()] also exists
    // for the last cluster.
    std::vector<size_t> at;
    auto flush = [&](size_t runEnd) {
        if (run.empty())
            return;
        at.push_back(runEnd);
        size_t unit = 0;
        ForEachCluster(run, [&](std::u16string_view c) {
            const int w = ExtendedGraphemeClusterDisplayWidth(c);
            // A cluster of no width still gets one column, so each cell covers at least one.
            chunk_.push_back({at[unit], at[unit + c.size()], uint32_t(chunkText_.size()), uint32_t(c.size()),
                              w < 1 ? 1 : w, false, false});
            chunkText_.append(c);
            unit += c.size();
        });
        run.clear();
        at.clear();
    };
    auto single = [&](size_t i, size_t n, char16_t shown, bool tab, bool invalid) {
        // The pending run goes out first, which keeps the cells in byte order.
        flush(i);
        chunk_.push_back({i, i + n, uint32_t(chunkText_.size()), 1, 1, tab, invalid});
        chunkText_.push_back(shown);
    };
    for (size_t i = pos_; i < end;) {
        const uint8_t c = uint8_t(line_[i]);
        if (c == '\t') {
            single(i, 1, u' ', true, false);
            ++i;
            continue;
        }
        if (c < 0x20 || c == 0x7F) {
            // Byte 0x1B shows as U+241B. 0x7F lies outside that simple sum and has its own
            // picture.
            single(i, 1, c == 0x7F ? u'\u2421' : char16_t(0x2400 + c), false, false);
            ++i;
            continue;
        }
        char32_t cp;
        const int n = Utf8SequenceAt(line_, i, cp);
        // Only one byte is given up, so decoding can pick up again at the very next one.
        if (n == 0 || i + size_t(n) > end) {
            single(i, 1, u'\uFFFD', false, true);
            ++i;
            continue;
        }
        if (cp >= 0x80 && cp < 0xA0) { // C1 controls show as what they are not
            single(i, size_t(n), u'\uFFFD', false, false);
            i += size_t(n);
            continue;
        }
        if (cp < 0x10000) {
            run.push_back(char16_t(cp));
            at.push_back(i);
        } else {
            // U+1F600 leaves 0xF600 and becomes D83D DE00. Both units record the same first byte.
            run.push_back(char16_t(0xD800 + ((cp - 0x10000) >> 10)));
            run.push_back(char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF)));
            at.push_back(i);
            at.push_back(i);
        }
        i += size_t(n);
    }
    flush(end);
    pos_ = end;
}

bool TLineCells::Next(TLayoutCell& cell)
{
    if (next_ >= chunk_.size()) {
        if (pos_ >= line_.size())
            return false;
        Fill();
        if (chunk_.empty())
            return false;
    }
    const Cell& c = chunk_[next_++];
    cell.Begin = c.begin;
    cell.End = c.end;
    cell.Column = column_;
    cell.Tab = c.tab;
    cell.Invalid = c.invalid;
    // With a tab size of 8, a tab at column 10 takes 6 columns, up to 16; one at column 16 takes
    // all 8.
    cell.Width = c.tab ? tabSize_ - column_ % tabSize_ : c.width;
    cell.Text = std::u16string_view(chunkText_).substr(c.textAt, c.textLen);
    column_ += cell.Width;
    return true;
}

int ColumnOfByte(std::string_view line, size_t at, int tabSize, size_t* boundary)
{
    TLineCells cells(line, 0, 0, tabSize);
    TLayoutCell c;
    int column = 0;
    size_t b = 0;
    // A cell counts only when it ends at or before the offset, so an offset inside a cluster goes
    // back to the cluster's start. In "a", tab, "b" with tab size 8, byte 2 gives column 8.
    while (cells.Next(c) && c.End <= at) {
        column = c.Column + c.Width;
        b = c.End;
    }
    if (boundary)
        *boundary = b;
    return column;
}

size_t ByteAtColumn(std::string_view line, int column, int tabSize, int* cellColumn)
{
    TLineCells cells(line, 0, 0, tabSize);
    TLayoutCell c;
    int end = 0;
    while (cells.Next(c)) {
        // The first cell ending past the column wins, so a column inside a tab gives the tab: in
        // "a", tab, "b" with tab size 8, column 5 returns byte 1 and cell column 1.
        if (column < c.Column + c.Width) {
            if (cellColumn)
                *cellColumn = c.Column;
            return c.Begin;
        }
        end = c.Column + c.Width;
    }
    if (cellColumn)
        *cellColumn = end;
    return line.size();
}

int LineWidth(std::string_view line, int tabSize)
{
    TLineCells cells(line, 0, 0, tabSize);
    TLayoutCell c;
    int end = 0;
    while (cells.Next(c))
        end = c.Column + c.Width;
    return end;
}

std::u16string DecodeBytes(std::string_view bytes)
{
    std::u16string out;
    // Enough for the whole result, as no sequence yields more units than it has bytes. Tabs and
    // control characters pass through unchanged here, unlike in the cells.
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        char32_t cp;
        const int n = Utf8SequenceAt(bytes, i, cp);
        if (n == 0) {
            out.push_back(u'\uFFFD');
            ++i;
            continue;
        }
        if (cp < 0x10000) {
            out.push_back(char16_t(cp));
        } else {
            out.push_back(char16_t(0xD800 + ((cp - 0x10000) >> 10)));
            out.push_back(char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        }
        i += size_t(n);
    }
    return out;
}

} // namespace korvane
