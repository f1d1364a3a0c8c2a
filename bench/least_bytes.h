#pragma once
// The least bytes a terminal update needs, as a yardstick for the screen
// driver: a model of the screen's cells (text, 16-colour look, bold, the
// right halves of wide clusters) and the cheapest byte count that turns one
// such screen into another on an xterm-family terminal.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/cellbuffer.h"
#include "terminal/unicode.h"

namespace korvane::bench {

struct Cell {
    std::u16string text = u" ";
    uint8_t fg = 7, bg = 0; // cell colour indices, 16-colour path
    bool bold = false;
    bool filler = false; // right half of a wide cluster
    bool operator==(const Cell&) const = default;
};
using Screen = std::vector<Cell>;

// The model of a cell buffer of w x h cells drawn with legacy attributes.
inline Screen ScreenFromCells(const TEnhancedVideoBuf& cells, int w, int h)
{
    Screen s(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            const TEnhancedVideoCell& c = cells[i];
            Cell& m = s[i];
            m.filler = x > 0 && !s[i - 1].filler && ExtendedGraphemeClusterDisplayWidth(s[i - 1].text) == 2;
            if (!m.filler)
                m.text.assign(c.TextView());
            m.fg = uint8_t(c.ForegroundColor());
            m.bg = uint8_t(c.BackgroundColor());
            m.bold = (c.Attributes() & evaBold) != 0;
        }
    return s;
}

inline size_t Utf8Length(std::u16string_view t)
{
    std::string out;
    AppendUtf8(out, t);
    return out.size();
}

inline size_t Digits(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }

// Shortest cursor movement from (ox, oy) to (x, y), 0-based: an absolute
// position (CUP, the row alone for the first column, home), CR LF, or a
// vertical part (LF, CUD/CUU, VPA) and a horizontal one (CR, BS, CUF/CUB,
// CHA), counts of 1 left out.
inline size_t MoveCost(int ox, int oy, int x, int y)
{
    if (ox == x && oy == y)
        return 0;
    auto count = [](int n) { return n == 1 ? size_t(0) : Digits(n); };
    size_t best = x == 0 ? (y == 0 ? 3 : 3 + Digits(y + 1)) : 4 + Digits(y + 1) + Digits(x + 1);
    if (y == oy + 1 && x == 0)
        best = std::min<size_t>(best, 2); // CR LF
    size_t vertical = 0;
    if (y != oy)
        vertical = y == oy + 1 && x == ox ? 1 : std::min(3 + count(std::abs(y - oy)), 3 + count(y + 1));
    size_t horizontal = 0;
    if (x != ox)
        horizontal = x == 0 || x == ox - 1 ? 1 : std::min(3 + count(std::abs(x - ox)), 3 + count(x + 1));
    return std::min(best, vertical + horizontal);
}

// Least SGR bytes to go from look a to look b (16-colour path, bright
// foreground as 90..97): ESC [ params m, every changed item one parameter.
inline size_t LookCost(const Cell& a, const Cell& b)
{
    size_t params = 0, length = 0;
    auto add = [&](size_t n) { ++params; length += n; };
    if (a.bold != b.bold)
        add(b.bold ? 1 : 2);
    if (a.fg != b.fg)
        add(2);
    if (a.bg != b.bg)
        add(2);
    return params ? 2 + length + (params - 1) + 1 : 0;
}

// Cells written in row order from the cursor at (0, 0) and the rendition
// left by the frame before: every changed cell's UTF-8 bytes; between
// changed cells the cheaper of a cursor movement and re-sending the cells in
// between (their text only); a look change where consecutive written cells
// differ in look (at its cheapest; blanks show only their background, and
// take the foreground of the cell after them); a run of changed blanks of
// one background at most 3 bytes (erased); the cursor to (endX, endY),
// where the terminal's cursor is left. look is the rendition the terminal
// is in before and after.
inline size_t DiffBytes(const Screen& old, const Screen& now, int W, int H, Cell& look, int endX = 0, int endY = 0)
{
    size_t bytes = 0;
    int cx = 0, cy = 0;
    auto changedAt = [&](int x, int y) {
        size_t i = size_t(y) * W + x;
        return !(now[i] == old[i]) || (x + 1 < W && now[i + 1].filler != old[i + 1].filler);
    };
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const Cell& c = now[size_t(y) * W + x];
            if (c.filler || !changedAt(x, y))
                continue;
            size_t move = MoveCost(cx, cy, x, y);
            if (move && cy == y && x > cx) {
                size_t between = 0;
                for (int k = cx; k < x; ++k)
                    between += now[size_t(y) * W + k].filler ? 0 : Utf8Length(now[size_t(y) * W + k].text);
                move = std::min(move, between);
            }
            bytes += move;
            Cell want = c;
            size_t text = Utf8Length(c.text);
            int end = x + ExtendedGraphemeClusterDisplayWidth(c.text);
            if (c.text == u" ") {
                end = x + 1;
                while (end < W && changedAt(end, y) && now[size_t(y) * W + end].text == u" " &&
                       !now[size_t(y) * W + end].filler && now[size_t(y) * W + end].bg == c.bg)
                    ++end;
                text = std::min<size_t>(size_t(end - x), 3);
                want.fg = look.fg;
                want.bold = look.bold;
                const Cell* next = end < W && changedAt(end, y) ? &now[size_t(y) * W + end] : nullptr;
                if (c.bg != look.bg && next && next->bg == c.bg && !next->filler) {
                    want.fg = next->fg;
                    want.bold = next->bold;
                }
                x = end - 1;
            }
            if (!(want.fg == look.fg && want.bg == look.bg && want.bold == look.bold))
                bytes += LookCost(look, want);
            look.fg = want.fg;
            look.bg = want.bg;
            look.bold = want.bold;
            bytes += text;
            cx = end;
            cy = y;
        }
    return bytes + MoveCost(cx, cy, endX, endY);
}

} // namespace korvane::bench
