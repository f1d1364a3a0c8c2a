// The same frames drawn through ncursesw and through UpdateScreen, both to a
// drained pseudo-terminal (240 x 60 unless --size=WxH) with TERM=xterm-256color: bytes and
// processor time of the update call per frame set, bytes against the least
// that the changes need, and write calls per frame. ncurses runs twice, as
// it comes (plain) and as its users tune it for speed (typeahead(-1): no
// look for pending input on every refresh). Every output is fed to a
// terminal emulator, which must show every frame's cells and colours.
//
// The terminal korvane writes to is libvterm, which answers the driver's
// mode requests: it has left and right margins (mode 69) and no
// synchronized output. The answers reach the driver through the key reader,
// as they would from a real terminal.
//
// The least bytes are a lower bound for any writer that knows the terminal's
// rendition and cursor from the frame before: the cheaper of sending the
// changed cells, or of moving the bands the frame set moved with the
// shortest scroll sequences and sending the cells that still differ (rows a
// move leaves are taken to be blank in the default look, as the best case).
#define _XOPEN_SOURCE_EXTENDED 1
#include <ncursesw/curses.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/least_bytes.h"
#include "support/vterm_terminal.h"
#include "terminal/keyboard.h"
#include "terminal/termdriver.h"
#include "terminal/termio.h"
#include "terminal/unicode.h"
#include "terminal/video.h"

using namespace korvane;

namespace {

int W = 240, H = 60; // --size=WxH

using bench::Cell;
using bench::DiffBytes;
using bench::Digits;
using bench::LookCost;
using bench::MoveCost;
using bench::Screen;
using bench::Utf8Length;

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

int PaletteIndex(int c)
{
    static const int base[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return base[c & 7] + (c & 8);
}

double ThreadCpuSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

Cell& At(Screen& s, int x, int y) { return s[size_t(y) * W + x]; }

// Moves the band; the rows it leaves become vacated, or keep what they
// held when vacated is null (an application then draws them again).
void ApplyMove(Screen& s, const Move& m, const Cell* vacated)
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
void DrawFrame(Screen& s, int x0, int y0, int x1, int y1, uint8_t fg, uint8_t bg)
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

void Desktop(Screen& s)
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

std::vector<FrameSet> MakeFrameSets(const Screen& start)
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
    return sets;
}

// ---- the least bytes the changes need ----

// Shortest bytes that shift a band: SU/SD alone for the whole screen, else
// a scroll region, and left and right margins for a band narrower than it.
size_t ScrollBytes(const Move& m)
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

// The least bytes of one frame, the cheapest of sending the changes, or of
// shifting the moved bands first (as wide as they were made, or kept to
// their windows); look is carried from frame to frame.
size_t LeastBytes(const Screen& old, const Frame& frame, Cell& look)
{
    Cell bestLook = look;
    size_t best = DiffBytes(old, frame.screen, W, H, bestLook);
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
        bytes += DiffBytes(shifted, frame.screen, W, H, shiftedLook);
        if (bytes < best) {
            best = bytes;
            bestLook = shiftedLook;
        }
    }
    look = bestLook;
    return best;
}

// ---- the two writers ----

// Both writers are given only the cells that differ from the previous
// frame, as an application redraws only what changed.
void DrawKorvane(const Screen& old, const Screen& s)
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

void DrawCurses(const Screen& old, const Screen& s)
{
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            size_t i = size_t(y) * W + x;
            if (s[i].filler || (s[i] == old[i] && !(x + 1 < W && s[i + 1].filler != old[i + 1].filler) &&
                                !(x > 0 && old[i].filler && !s[i].filler)))
                continue;
            wchar_t text[8] = {};
            std::u16string_view t = s[i].text;
            size_t n = 0;
            for (size_t k = 0; k < t.size() && n < 6; ++k) {
                char32_t cp = t[k];
                if (cp >= 0xD800 && cp < 0xDC00 && k + 1 < t.size())
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (t[++k] - 0xDC00);
                text[n++] = wchar_t(cp);
            }
            cchar_t cc;
            short pair = short(1 + s[i].fg * 8 + s[i].bg);
            setcchar(&cc, text, s[i].bold ? A_BOLD : A_NORMAL, pair, nullptr);
            mvadd_wch(y, x, &cc);
        }
    move(0, 0);
}

struct Totals {
    size_t bytes = 0;
    double cpu = 0;
    unsigned long writes = 0;
    int scrolled = 0; // frames whose output shifts a band
    int margins = 0;  // of those, frames with left and right margins
    int wrong = 0;    // frames the terminal does not show as drawn
};

// Whether the bytes scroll (SU, SD, index in a region) and use margins.
void CountScrolls(const std::string& bytes, Totals& t)
{
    bool scroll = bytes.find("\x1b[r") != std::string::npos;
    // SU, SD, or deleted and inserted lines.
    for (size_t i = bytes.find("\x1b["); !scroll && i != std::string::npos; i = bytes.find("\x1b[", i + 2)) {
        size_t k = i + 2;
        while (k < bytes.size() && bytes[k] >= '0' && bytes[k] <= '9')
            ++k;
        scroll = k < bytes.size() && (bytes[k] == 'S' || bytes[k] == 'T' || bytes[k] == 'L' || bytes[k] == 'M');
    }
    t.scrolled += scroll;
    t.margins += bytes.find("\x1b[?69h") != std::string::npos;
}

// Whether the terminal shows the frame: every cell's text, background and
// bold, and the foreground of every cell but a blank (which does not show
// it). The terminal's default colours count as the usual light grey on
// black.
bool ShowsFrame(const test::VtermScreen& vt, const Screen& s)
{
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const Cell& want = At(const_cast<Screen&>(s), x, y);
            test::VtermCell c = vt.Cell(x, y);
            if (want.filler) {
                if (c.width != 0)
                    return false;
                continue;
            }
            const int fg = c.fg == test::kDefaultColour ? 7 : c.fg;
            const int bg = c.bg == test::kDefaultColour ? 0 : c.bg;
            if (c.text != want.text || bg != PaletteIndex(want.bg) || c.bold != want.bold)
                return false;
            if (want.text != u" " && fg != PaletteIndex(want.fg))
                return false;
        }
    return true;
}

// One ncurses screen on its own pty, fed to its own emulator.
struct Curses {
    test::DrainedPty pty{W, H};
    test::VtermScreen view{W, H};
    FILE* out = nullptr;
    FILE* in = nullptr;
    std::vector<char> buffer = std::vector<char>(1 << 20);
    SCREEN* screen = nullptr;

    explicit Curses(bool tuned)
    {
        out = fdopen(dup(pty.Slave()), "w");
        in = fdopen(dup(pty.Slave()), "r");
        setvbuf(out, buffer.data(), _IOFBF, buffer.size());
        screen = newterm("xterm-256color", out, in);
        set_term(screen);
        if (tuned)
            typeahead(-1);
        start_color();
        for (int f = 0; f < 16; ++f)
            for (int b = 0; b < 8; ++b)
                init_pair(short(1 + f * 8 + b), short(PaletteIndex(f)), short(PaletteIndex(b)));
        bkgdset(COLOR_PAIR(1 + 7 * 8 + 0));
        clear();
        refresh();
        fflush(out);
        view.Feed(pty.Collect());
    }
    ~Curses()
    {
        set_term(screen);
        endwin();
        delscreen(screen);
        fclose(out);
        fclose(in);
    }
    // Draws the frame's changes and refreshes, timing the refresh.
    void Frame(const Screen& previous, const Screen& now, Totals& to)
    {
        set_term(screen);
        DrawCurses(previous, now);
        double t0 = ThreadCpuSeconds();
        refresh();
        fflush(out);
        to.cpu += ThreadCpuSeconds() - t0;
        std::string bytes = pty.Collect();
        to.bytes += bytes.size();
        view.Feed(bytes);
        to.wrong += !ShowsFrame(view, now);
    }
};

// Parses "--size=WxH".
bool ParseSize(const std::string& arg)
{
    int w = 0, h = 0;
    if (std::sscanf(arg.c_str(), "--size=%dx%d", &w, &h) != 2 || w < 20 || h < 10 || w > 240)
        return false;
    W = w;
    H = h;
    return true;
}

} // namespace

// With --no-margins the terminal's answers are not passed on, as with a
// terminal that does not answer (tmux): bands narrower than the screen are
// then written again instead of scrolled. --size=WxH sets the screen size
// (at most 240 columns, the driver's limit).
int main(int argc, char** argv)
{
    bool answers = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--no-margins") {
            answers = false;
        } else if (!ParseSize(arg)) {
            std::fprintf(stderr, "usage: %s [--no-margins] [--size=WxH]\n", argv[0]);
            return 1;
        }
    }
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    std::setlocale(LC_ALL, "C.UTF-8");

    Screen blank(size_t(W) * H);
    std::vector<FrameSet> sets = MakeFrameSets(blank);

    // ncurses twice, each on its own pty.
    Curses plain(false), tuned(true);

    // Korvane on another, its terminal's answers typed back to the key
    // reader.
    test::DrainedPty ourPty(W, H);
    test::VtermScreen ourView(W, H);
    InstallTerminalDriver();
    InitKeyboard();
    InitEnhancedVideo();
    if (ErrorCode != 0 || ScreenWidth != W || ScreenHeight != H) {
        std::fprintf(stderr, "screen did not start\n");
        return 1;
    }
    ourView.Feed(ourPty.Collect());
    std::string replies = ourView.TakeAnswers();
    if (answers)
        ourPty.Type(replies);
    while (WaitForInput(100) && KeyboardInputPending())
        GetEnhancedKeyEvent();
    ourView.Feed(ourPty.Collect());
    std::printf("%d x %d; korvane's terminal %s left and right margins\n", W, H,
                answers ? "confirms" : "does not answer for");
    std::printf("bytes per frame: ncurses (plain and tuned send the same), korvane, the least bound; "
                "processor time of the update in us per frame\n");

    std::printf("%-15s %6s | %9s %9s %5s | %9s %9s %9s %5s %5s | %9s %6s | %6s %8s %7s\n", "frame set", "frames",
                "nc B/fr", "kv B/fr", "kv/nc", "nc us", "nct us", "kv us", "kv/nc", "kv/nct", "least B", "kv/lst",
                "writes", "scrolled", "margins");
    Screen previous = blank;
    Cell boundLook;
    boundLook.fg = boundLook.bg = 255; // not known at the start
    bool same = true;
    for (const FrameSet& set : sets) {
        Totals nc, nct, kv, setUp;
        size_t least = 0;
        size_t measured = 0;
        for (const Frame& frame : set.frames) {
            // The set's first drawing is sent but not counted.
            size_t frameLeast = LeastBytes(previous, frame, boundLook);
            if (frame.measured) {
                least += frameLeast;
                ++measured;
            }
            plain.Frame(previous, frame.screen, frame.measured ? nc : setUp);
            tuned.Frame(previous, frame.screen, frame.measured ? nct : setUp);

            Totals& kvTo = frame.measured ? kv : setUp;
            DrawKorvane(previous, frame.screen);
            unsigned long w0 = TermWriteCalls;
            double t0 = ThreadCpuSeconds();
            UpdateScreen(false);
            kvTo.cpu += ThreadCpuSeconds() - t0;
            kvTo.writes += TermWriteCalls - w0;
            std::string kvBytes = ourPty.Collect();
            kvTo.bytes += kvBytes.size();
            CountScrolls(kvBytes, kvTo);
            ourView.Feed(kvBytes);
            kvTo.wrong += !ShowsFrame(ourView, frame.screen);
            previous = frame.screen;
        }
        if (kv.wrong || setUp.wrong) {
            same = false;
            std::printf("!! in \"%s\" korvane's terminal does not show %d frames as drawn\n", set.name,
                        kv.wrong + setUp.wrong);
        }
        if (nc.wrong || nct.wrong)
            std::printf("   (in \"%s\" ncurses's terminal does not show %d and %d frames as drawn)\n", set.name,
                        nc.wrong, nct.wrong);
        double n = double(measured);
        std::printf("%-15s %6zu | %9.0f %9.0f %5.2f | %9.1f %9.1f %9.1f %5.2f %5.2f | %9.0f %6.2f | %6.2f %8d %7d%s\n",
                    set.name, measured, nc.bytes / n, kv.bytes / n, nc.bytes ? double(kv.bytes) / nc.bytes : 0.0,
                    nc.cpu / n * 1e6, nct.cpu / n * 1e6, kv.cpu / n * 1e6, nc.cpu > 0 ? kv.cpu / nc.cpu : 0.0,
                    nct.cpu > 0 ? kv.cpu / nct.cpu : 0.0, least / n, least ? double(kv.bytes) / least : 0.0,
                    kv.writes / n, kv.scrolled, kv.margins, set.fullWidth ? "  (full-width moves)" : "");
        if (nct.bytes != nc.bytes)
            std::printf("   (tuned ncurses sent %.0f B/fr)\n", nct.bytes / n);
    }

    DoneEnhancedVideo();
    DoneKeyboard();
    ourPty.CollectCount();
    return same ? 0 : 2;
}
