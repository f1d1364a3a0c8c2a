#pragma once
// The frame sets of the comparison benchmark, shared with the test that
// holds the screen driver to the lower bound of least_bytes.h: screens of
// W x H model cells (the size is set before the sets are made), each set a
// run of frames as an application draws them, with the bands the
// generator moved recorded.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bench/least_bytes.h"
#include "terminal/unicode.h"
#include "terminal/video.h"

namespace korvane::bench {

inline int W = 240, H = 60;

// Rows [top, bottom) and columns [left, right) now show what shift rows
// further down showed (shift < 0: further up).
struct Move {
    int top, bottom, left, right, shift;
};

struct Frame {
    Screen screen;
    std::vector<Move> moves;  // what moved, as the screen was made
    std::vector<Move> narrow; // the same moves kept to the windows they are in
    bool measured = true; // false: the set's first drawing, not counted
};

inline Cell& At(Screen& s, int x, int y) { return s[size_t(y) * size_t(W) + size_t(x)]; }

// Moves the band; the rows it leaves become vacated, or keep what they
// held when vacated is null (an application then draws them again).
inline void ApplyMove(Screen& s, const Move& m, const Cell* vacated)
{
    auto copyRow = [&](int r) {
        for (int x = m.left; x < m.right; ++x)
            At(s, x, r) = At(s, x, r + m.shift);
    };
    if (m.shift > 0)
        for (int r = m.top; r < m.bottom; ++r)
            copyRow(r);
    else
        for (int r = m.bottom - 1; r >= m.top; --r)
            copyRow(r);
    if (!vacated)
        return;
    int v0 = m.shift > 0 ? m.bottom : m.top + m.shift, v1 = m.shift > 0 ? m.bottom + m.shift : m.top;
    for (int r = v0; r < v1; ++r)
        for (int x = m.left; x < m.right; ++x)
            At(s, x, r) = *vacated;
}

// ---- frame sets ----

const char16_t* const kNarrow[] = {u"a", u"e", u"T", u"4", u".", u"ж", u"Я", u"а\u0301", u"─", u"│", u"░", u" ", u" "};
const char16_t* const kWide[] = {u"打", u"中", u"한"};
const char16_t* const kWords[] = {u"file", u"Datei", u"файл", u"soubor", u"αρχείο", u"打开", u"파일", u"за́ек",
                                  u"open", u"save", u"window", u"okno", u"menu", u"list", u"42", u"—"};

struct Generator {
    std::mt19937 rng{11};
    unsigned Pick(unsigned n) { return unsigned(rng() % n); }
    Cell Narrow()
    {
        Cell c;
        c.text = kNarrow[Pick(std::size(kNarrow))];
        c.fg = uint8_t(Pick(16));
        c.bg = uint8_t(Pick(8));
        c.bold = Pick(8) == 0;
        return c;
    }
    // Mixed text with runs of one look over columns [x0, x1) of row y.
    void Row(Screen& s, int y, int x0 = 0, int x1 = W)
    {
        Cell look = Narrow();
        for (int x = x0; x < x1; ++x) {
            if (Pick(10) == 0)
                look = Narrow();
            Cell c = look;
            if (Pick(12) == 0 && x + 1 < x1) {
                c.text = kWide[Pick(std::size(kWide))];
                At(s, x, y) = c;
                Cell f = c;
                f.text = u" ";
                f.filler = true;
                At(s, ++x, y) = f;
                continue;
            }
            c.text = kNarrow[Pick(std::size(kNarrow))];
            At(s, x, y) = c;
        }
    }
    // A line of words in one look, as a list or a text view shows it.
    void Line(Screen& s, int y, int x0, int x1, uint8_t fg, uint8_t bg, unsigned seed)
    {
        std::mt19937 words(seed);
        int x = x0;
        auto put = [&](std::u16string_view text) {
            ForEachCluster(text, [&](std::u16string_view cluster) {
                int w = ExtendedGraphemeClusterDisplayWidth(cluster);
                if (x + w > x1)
                    return;
                Cell c{std::u16string(cluster), fg, bg, false, false};
                At(s, x, y) = c;
                if (w == 2) {
                    c.text = u" ";
                    c.filler = true;
                    At(s, x + 1, y) = c;
                }
                x += w;
            });
        };
        int length = int(words() % unsigned(x1 - x0));
        while (x < x0 + length) {
            put(kWords[words() % std::size(kWords)]);
            put(u" ");
        }
        for (; x < x1; ++x)
            At(s, x, y) = Cell{u" ", fg, bg, false, false};
    }
    void Full(Screen& s)
    {
        for (int y = 0; y < H; ++y)
            Row(s, y);
    }
    bool Plain(const Screen& s, size_t i) { return !s[i].filler && ExtendedGraphemeClusterDisplayWidth(s[i].text) == 1; }
    void Scatter(Screen& s, size_t count)
    {
        for (size_t k = 0; k < count; ++k) {
            size_t i = Pick(W * H);
            if (Plain(s, i))
                s[i] = Narrow();
        }
    }
};

// A double-line frame around columns [x0, x1) and rows [y0, y1).
inline void DrawFrame(Screen& s, int x0, int y0, int x1, int y1, uint8_t fg, uint8_t bg)
{
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            bool top = y == y0, bottom = y == y1 - 1, left = x == x0, right = x == x1 - 1;
            if (!(top || bottom || left || right))
                continue;
            const char16_t* t = top && left ? u"╔" : top && right ? u"╗" : bottom && left ? u"╚"
                              : bottom && right ? u"╝" : (top || bottom) ? u"═" : u"║";
            At(s, x, y) = Cell{t, fg, bg, false, false};
        }
}

inline void Desktop(Screen& s)
{
    for (int y = 1; y < H - 1; ++y)
        for (int x = 0; x < W; ++x)
            At(s, x, y) = Cell{u"░", 7, 1, false, false};
    for (int x = 0; x < W; ++x) {
        At(s, x, 0) = Cell{x < 40 ? std::u16string(1, char16_t(u"  File  Edit  Window  Help"[x % 26])) : u" ", 0, 7,
                           false, false};
        At(s, x, H - 1) = Cell{u" ", 0, 7, false, false};
    }
}

struct FrameSet {
    const char* name;
    bool fullWidth; // every move of the set spans the whole width
    std::vector<Frame> frames;
};

inline std::vector<FrameSet> MakeFrameSets(const Screen& start)
{
    Generator g;
    std::vector<FrameSet> sets;
    const int n = 40;
    Screen s = start; // each set goes on from where the last one ended
    std::vector<Move> moves, narrow;
    // With setUp, step 0 draws the set's first screen, which is sent but
    // not counted, and n measured steps follow.
    auto make = [&](const char* name, bool fullWidth, auto step, bool setUp = false) {
        FrameSet set{name, fullWidth, {}};
        for (int i = setUp ? 0 : 1; i <= n; ++i) {
            moves.clear();
            narrow.clear();
            step(s, i);
            set.frames.push_back(Frame{s, moves, narrow, !(setUp && i == 0)});
        }
        sets.push_back(std::move(set));
    };
    auto shiftBand = [&](Screen& s, const Move& m) {
        ApplyMove(s, m, nullptr);
        moves.push_back(m);
    };
    make("full redraw", false, [&](Screen& s, int) { g.Full(s); });
    make("scattered 5%", false, [&](Screen& s, int) { g.Scatter(s, W * H / 20); });
    make("one cell", false, [&](Screen& s, int i) {
        // A narrow cell, whatever the sets before left there.
        Cell& c = At(s, 100, 30);
        if (c.filler)
            At(s, 99, 30).text = u" ";
        if (ExtendedGraphemeClusterDisplayWidth(c.text) == 2)
            At(s, 101, 30).filler = false;
        c.filler = false;
        c.text = std::u16string(1, char16_t(u'a' + i % 26));
    });
    make("unchanged", false, [&](Screen&, int) {});
    Screen background = s;
    make("moving window", false, [&](Screen& s, int i) {
        s = background;
        int x0 = 10 + i * 2, y0 = 10 + i / 4;
        for (int y = y0; y < y0 + 16; ++y) {
            // No wide cluster may lose its right half to the window edges.
            Cell& before = At(s, x0 - 1, y);
            if (ExtendedGraphemeClusterDisplayWidth(before.text) == 2)
                before.text = u" ";
            Cell& after = At(s, x0 + 60, y);
            if (after.filler)
                after.filler = false;
        }
        for (int y = y0; y < y0 + 16; ++y)
            for (int x = x0; x < x0 + 60; ++x) {
                Cell& c = At(s, x, y);
                c = Cell{};
                c.fg = 15;
                c.bg = 1;
                bool edge = y == y0 || y == y0 + 15 || x == x0 || x == x0 + 59;
                c.text = edge ? u"═" : ((x + y) % 7 ? u" " : u"ж");
            }
    });
    make("text scrolling", true, [&](Screen& s, int) {
        shiftBand(s, Move{1, H - 2, 0, W, 1});
        g.Row(s, H - 2);
    });

    // A zoomed list with a scroll bar: one line down at a time with the
    // focus on the last line, now and then half a page.
    const int listTop = 2, listBottom = H - 2, barX = W - 2, items = 5000;
    int first = 0;
    auto drawList = [&](Screen& s) {
        for (int y = listTop; y < listBottom; ++y) {
            bool focused = y == listBottom - 1;
            g.Line(s, y, 1, barX, focused ? 15 : 0, focused ? 2 : 3, unsigned(first + y));
        }
        int track = listBottom - listTop - 2;
        int thumb = listTop + 1 + first * (track - 1) / items;
        for (int y = listTop; y < listBottom; ++y) {
            const char16_t* t = y == listTop ? u"▲" : y == listBottom - 1 ? u"▼" : y == thumb ? u"■" : u"▒";
            At(s, barX, y) = Cell{t, 1, 3, false, false};
        }
    };
    make("zoomed list", true, [&](Screen& s, int i) {
        if (i == 0) {
            Desktop(s);
            DrawFrame(s, 0, 1, W, H - 1, 15, 3);
            drawList(s);
            return;
        }
        int step = i % 10 == 9 ? (listBottom - listTop) / 2 : 1;
        first += step;
        // The lines move up; the focus bar and the thumb stay to be redrawn.
        shiftBand(s, Move{listTop, listBottom - step, 0, W, step});
        narrow.push_back(Move{listTop, listBottom - step, 1, barX, step});
        drawList(s);
    }, true);

    // A window 60% of the width over the desktop, its text scrolling.
    const int wx0 = 48, wx1 = 48 + 144, wy0 = 4, wy1 = H - 6;
    int line = 0;
    make("60% window", true, [&](Screen& s, int i) {
        if (i == 0) {
            Desktop(s);
            DrawFrame(s, wx0, wy0, wx1, wy1, 15, 1);
            for (int y = wy0 + 1; y < wy1 - 1; ++y)
                g.Line(s, y, wx0 + 1, wx1 - 1, 14, 1, unsigned(100 + y));
            return;
        }
        ++line;
        shiftBand(s, Move{wy0 + 1, wy1 - 2, 0, W, 1});
        narrow.push_back(Move{wy0 + 1, wy1 - 2, wx0 + 1, wx1 - 1, 1});
        g.Line(s, wy1 - 2, wx0 + 1, wx1 - 1, 14, 1, unsigned(100 + wy1 + line));
    }, true);

    // Two windows side by side, the left one scrolling a line a frame and
    // the right one two.
    const int mid = W / 2;
    int leftLine = 0, rightLine = 0;
    make("tiled windows", false, [&](Screen& s, int i) {
        if (i == 0) {
            Desktop(s);
            DrawFrame(s, 0, 1, mid, H - 1, 15, 1);
            DrawFrame(s, mid, 1, W, H - 1, 15, 5);
            for (int y = 2; y < H - 2; ++y) {
                g.Line(s, y, 1, mid - 1, 14, 1, unsigned(1000 + y));
                g.Line(s, y, mid + 1, W - 1, 11, 5, unsigned(5000 + y));
            }
            return;
        }
        shiftBand(s, Move{2, H - 3, 1, mid - 1, 1});
        g.Line(s, H - 3, 1, mid - 1, 14, 1, unsigned(1000 + H + ++leftLine));
        shiftBand(s, Move{2, H - 4, mid + 1, W - 1, 2});
        for (int y = H - 4; y < H - 2; ++y)
            g.Line(s, y, mid + 1, W - 1, 11, 5, unsigned(5000 + H + ++rightLine));
    }, true);

    // Adversarial sets for the bound: a row that moves down a row every
    // frame over a still background, a band scrolling up and down by
    // turns, and one changed cell in every row.
    Screen still = s;
    make("moving row", false, [&](Screen& s, int i) {
        if (i == 0) {
            Desktop(s);
            still = s;
            g.Line(s, 1, 0, W, 15, 4, 77);
            return;
        }
        const int from = 1 + (i - 1) % (H - 3);
        for (int x = 0; x < W; ++x) {
            At(s, x, from + 1) = At(s, x, from);
            At(s, x, from) = At(still, x, from);
        }
        moves.push_back(Move{from + 1, from + 2, 0, W, -1});
    }, true);
    make("alternating scroll", true, [&](Screen& s, int i) {
        if (i == 0) {
            for (int y = 0; y < H; ++y)
                g.Line(s, y, 0, W, 7, 0, unsigned(300 + y));
            return;
        }
        const bool up = i % 2 == 1;
        shiftBand(s, Move{up ? 2 : 3, up ? H - 3 : H - 2, 0, W, up ? 1 : -1});
        g.Line(s, up ? H - 3 : 2, 0, W, 7, 0, unsigned(900 + i));
    }, true);
    make("one cell a row", false, [&](Screen& s, int) {
        for (int y = 0; y < H; ++y) {
            const int x = int(g.Pick(unsigned(W)));
            Cell& c = At(s, x, y);
            if (!c.filler && ExtendedGraphemeClusterDisplayWidth(c.text) == 1)
                c = g.Narrow();
        }
    });
    return sets;
}

// ---- what a careful writer sends (an estimate, not a bound) ----

// Shortest bytes that shift a band: SU/SD alone for the whole screen, else
// a scroll region, and left and right margins for a band narrower than it.
inline size_t ScrollBytes(const Move& m)
{
    int n = std::abs(m.shift);
    size_t bytes = 3 + (n > 1 ? Digits(n) : 0);
    int top = m.shift > 0 ? m.top : m.top + m.shift, bottom = m.shift > 0 ? m.bottom + m.shift : m.bottom;
    if (top > 0 || bottom < H)
        bytes += 4 + Digits(top + 1) + Digits(bottom) + 3;
    if (m.left > 0 || m.right < W)
        bytes += 4 + Digits(m.left + 1) + Digits(m.right) + 3;
    return bytes;
}

// The reference bytes of one frame: the cheapest of sending the changes, or
// of shifting the bands the generator moved first (as wide as they were
// made, or kept to their windows); look is carried from frame to frame. A
// writer that finds other moves, or encodes more cleverly, sends less.
inline size_t ReferenceBytes(const Screen& old, const Frame& frame, Cell& look)
{
    Cell bestLook = look;
    size_t best = ChangedCellBytes(old, frame.screen, W, H, bestLook);
    const Cell blank;
    for (const std::vector<Move>* moves : {&frame.moves, &frame.narrow}) {
        if (moves->empty())
            continue;
        Screen shifted = old;
        size_t bytes = 0;
        for (const Move& m : *moves) {
            ApplyMove(shifted, m, &blank);
            bytes += ScrollBytes(m);
        }
        Cell shiftedLook = look;
        bytes += ChangedCellBytes(shifted, frame.screen, W, H, shiftedLook);
        if (bytes < best) {
            best = bytes;
            bestLook = shiftedLook;
        }
    }
    look = bestLook;
    return best;
}

// The screen driver is given only the cells that differ from the previous
// frame, as an application redraws only what changed.
inline void DrawKorvane(const Screen& old, const Screen& s)
{
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == old[i])
            continue;
        TEnhancedVideoCell& c = EnhancedVideoBuf[i];
        c.SetText(s[i].text);
        c.SetForegroundColor(s[i].fg);
        c.SetBackgroundColor(s[i].bg);
        c.SetAttributes(s[i].bold ? evaBold : 0);
    }
}

} // namespace korvane::bench
