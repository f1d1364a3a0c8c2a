#pragma once
// Yardsticks for the bytes of a terminal update: a model of the screen's
// cells (text, 16-colour look, bold, the right halves of wide clusters);
// LowerBoundBytes, a true lower bound for any writer that uses the
// encodings a screen driver may use; and ChangedCellBytes, what a careful
// writer of the changed cells sends, which is a reference to compare with
// and no bound (a writer that scrolls or encodes more cleverly sends less).
#include <algorithm>
#include <cstdint>
#include <utility>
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
inline size_t ChangedCellBytes(const Screen& old, const Screen& now, int W, int H, Cell& look, int endX = 0, int endY = 0)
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

// A lower bound on the bytes of any update that turns a UTF-8 xterm-family
// terminal showing old into one showing now, whatever rendition and cursor
// it is in, by these encodings: text, cursor moves of every kind, SGR,
// erasing (ECH, EL, ED), shifting any band any way (SU/SD, IL/DL, scroll
// regions, left and right margins) and REP. A shift keeps a cell in its
// column, and erasing and shifting leave only blanks, so a cell of now
// that is not a blank (nor the right half of a wide cluster) and that no
// cell of old in the same column holds must be printed. Printing costs a
// cluster's UTF-8 bytes, or a REP (at least "\e[b", 3 bytes) for cells
// after the first printing of that cluster: a run of k equal clusters in
// a row costs at least the smaller of k prints and 3, and for each cluster
// one of its runs (the first printed) at least the smaller of k prints and
// one print and 3. Each look that printed cells are in needs the rendition
// set to it (at least "\e[" digit "m", 4 bytes) but one, which may be in
// force already. Cursor moves and shifts are left out (they may cost
// nothing more), and an update that changes anything sends at least a byte.
inline size_t LowerBoundBytes(const Screen& old, const Screen& now, int W, int H)
{
    if (old == now)
        return 0;
    struct Runs {
        size_t len = 0;      // bytes of one print
        size_t sum = 0;      // of the runs' least costs after a first print
        size_t firstExtra = SIZE_MAX; // least extra of the run printed first
    };
    std::vector<std::pair<std::u16string, Runs>> clusters;
    std::vector<Cell> looks;
    auto printed = [&](int x, int y) {
        const Cell& c = now[size_t(y) * W + x];
        if (c.filler || c.text == u" ")
            return false;
        for (int oy = 0; oy < H; ++oy)
            if (old[size_t(oy) * W + x] == c)
                return false; // a shift can bring it
        return true;
    };
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W;) {
            if (!printed(x, y)) {
                ++x;
                continue;
            }
            const Cell& c = now[size_t(y) * W + x];
            const int step = ExtendedGraphemeClusterDisplayWidth(c.text) == 2 ? 2 : 1;
            int k = 1;
            while (x + k * step < W && printed(x + k * step, y) && now[size_t(y) * W + x + k * step].text == c.text)
                ++k;
            auto it = std::find_if(clusters.begin(), clusters.end(), [&](const auto& e) { return e.first == c.text; });
            if (it == clusters.end()) {
                clusters.push_back({c.text, Runs{Utf8Length(c.text)}});
                it = clusters.end() - 1;
            }
            Runs& r = it->second;
            const size_t prints = size_t(k) * r.len, later = std::min<size_t>(prints, 3);
            r.sum += later;
            r.firstExtra = std::min(r.firstExtra, std::min(prints, r.len + 3) - later);
            for (int i = 0; i < k; ++i) {
                const Cell& p = now[size_t(y) * W + x + i * step];
                Cell look{u"", p.fg, p.bg, p.bold, false};
                if (std::find(looks.begin(), looks.end(), look) == looks.end())
                    looks.push_back(look);
            }
            x += k * step;
        }
    size_t bytes = looks.empty() ? 0 : 4 * (looks.size() - 1);
    for (const auto& e : clusters)
        bytes += e.second.sum + e.second.firstExtra;
    return std::max<size_t>(bytes, 1);
}

} // namespace korvane::bench
