#pragma once
// The fewest bytes an xterm-family terminal needs to go from one screen to
// another, the measure the screen driver's output is held against. Screens
// are cells in rows; colours are the 16-colour path's indices.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/cell.h"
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

inline size_t Utf8Length(std::u16string_view t)
{
    std::string out;
    AppendUtf8(out, t);
    return out.size();
}

inline size_t Digits(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }

// Shortest cursor movement from (ox, oy) to (x, y), 0-based.
inline size_t MoveCost(int ox, int oy, int x, int y)
{
    if (ox == x && oy == y)
        return 0;
    size_t best = 4 + Digits(y + 1) + Digits(x + 1); // ESC [ r ; c H
    if (y == oy + 1 && x == 0)
        best = std::min<size_t>(best, 2); // CR LF
    if (y == oy) {
        if (x == 0)
            best = std::min<size_t>(best, 1);
        best = std::min(best, 3 + Digits(std::abs(x - ox)));
    }
    if (x == ox)
        best = std::min(best, 3 + Digits(std::abs(y - oy)));
    if (x == 0 && y == 0)
        best = std::min<size_t>(best, 3); // ESC [ H
    return best;
}

// Least SGR bytes to go from look a to look b (16-colour path, bright
// foreground as 90..97): ESC [ params m, every changed item one parameter.
inline size_t LookCost(const Cell& a, const Cell& b)
{
    size_t params = 0, length = 0;
    auto add = [&](size_t n) {
        ++params;
        length += n;
    };
    if (a.bold != b.bold)
        add(b.bold ? 1 : 2);
    if (a.fg != b.fg)
        add(2);
    if (a.bg != b.bg)
        add(2);
    return params ? 2 + length + (params - 1) + 1 : 0;
}

// Cells written in row order: every changed cell's UTF-8 bytes; between
// changed cells the cheaper of a cursor movement and re-sending the cells
// in between (their text only); a look change where consecutive written
// cells differ in look (at its cheapest); the cursor back to (0, 0).
inline size_t LeastBytes(const Screen& old, const Screen& now, int w, int h)
{
    size_t bytes = 0;
    int cx = 0, cy = 0;
    Cell look = Cell{};
    bool first = true;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            size_t i = size_t(y) * w + x;
            const Cell& c = now[i];
            if (c.filler)
                continue;
            bool changed = !(c == old[i]) || (x + 1 < w && now[i + 1].filler != old[i + 1].filler);
            if (!changed)
                continue;
            size_t move = MoveCost(cx, cy, x, y);
            if (move && cy == y && x > cx) {
                size_t between = 0;
                for (int k = cx; k < x; ++k)
                    between += now[size_t(y) * w + k].filler ? 0 : Utf8Length(now[size_t(y) * w + k].text);
                move = std::min(move, between);
            }
            bytes += move;
            // A blank shows no foreground, so only its background and bold count.
            Cell want = c;
            if (c.text == u" ") {
                want.fg = look.fg;
            }
            if (first || !(want.fg == look.fg && want.bg == look.bg && want.bold == look.bold))
                bytes += LookCost(look, want);
            look = want;
            first = false;
            bytes += Utf8Length(c.text);
            int cw = ExtendedGraphemeClusterDisplayWidth(c.text);
            cx = x + cw;
            cy = y;
        }
    bytes += MoveCost(cx, cy, 0, 0);
    return bytes;
}

} // namespace korvane::bench
