// The same frames drawn through ncursesw and through UpdateScreen, both to a
// drained pseudo-terminal at 240 x 60 with TERM=xterm-256color: bytes and
// processor time of the update call per frame set, bytes against the least
// that the changed cells need, and write calls per frame. Both outputs are
// also fed to a terminal emulator and must show the same text.
#define _XOPEN_SOURCE_EXTENDED 1
#include <ncursesw/curses.h>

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
#include "terminal/termdriver.h"
#include "terminal/termio.h"
#include "terminal/unicode.h"
#include "terminal/video.h"

using namespace korvane;

namespace {

constexpr int W = 240, H = 60;

using bench::Cell;
using bench::Screen;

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

// ---- frame sets ----

const char16_t* const kNarrow[] = {u"a", u"e", u"T", u"4", u".", u"ж", u"Я", u"а\u0301", u"─", u"│", u"░", u" ", u" "};
const char16_t* const kWide[] = {u"打", u"中", u"한"};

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
    // A row of mixed text with runs of one look.
    void Row(Screen& s, int y)
    {
        Cell look = Narrow();
        for (int x = 0; x < W; ++x) {
            if (Pick(10) == 0)
                look = Narrow();
            Cell c = look;
            if (Pick(12) == 0 && x + 1 < W) {
                c.text = kWide[Pick(std::size(kWide))];
                s[size_t(y) * W + x] = c;
                Cell f = c;
                f.text = u" ";
                f.filler = true;
                s[size_t(y) * W + ++x] = f;
                continue;
            }
            c.text = kNarrow[Pick(std::size(kNarrow))];
            s[size_t(y) * W + x] = c;
        }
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

struct FrameSet {
    const char* name;
    std::vector<Screen> frames;
};

std::vector<FrameSet> MakeFrameSets(const Screen& start)
{
    Generator g;
    std::vector<FrameSet> sets;
    const int n = 40;
    Screen s = start; // each set goes on from where the last one ended
    auto make = [&](const char* name, auto step) {
        FrameSet set{name, {}};
        for (int i = 0; i < n; ++i) {
            step(s, i);
            set.frames.push_back(s);
        }
        sets.push_back(std::move(set));
    };
    make("full redraw", [&](Screen& s, int) { g.Full(s); });
    make("scattered 5%", [&](Screen& s, int) { g.Scatter(s, W * H / 20); });
    make("one cell", [&](Screen& s, int i) { s[size_t(30) * W + 100].text = std::u16string(1, char16_t(u'a' + i % 26)); });
    make("unchanged", [&](Screen&, int) {});
    Screen background = s;
    make("moving window", [&](Screen& s, int i) {
        s = background;
        int x0 = 10 + i * 2, y0 = 10 + i / 4;
        for (int y = y0; y < y0 + 16; ++y) {
            // No wide cluster may lose its right half to the window edges.
            Cell& before = s[size_t(y) * W + x0 - 1];
            if (ExtendedGraphemeClusterDisplayWidth(before.text) == 2)
                before.text = u" ";
            Cell& after = s[size_t(y) * W + x0 + 60];
            if (after.filler)
                after.filler = false;
        }
        for (int y = y0; y < y0 + 16; ++y)
            for (int x = x0; x < x0 + 60; ++x) {
                Cell& c = s[size_t(y) * W + x];
                c = Cell{};
                c.fg = 15;
                c.bg = 1;
                bool edge = y == y0 || y == y0 + 15 || x == x0 || x == x0 + 59;
                c.text = edge ? u"═" : ((x + y) % 7 ? u" " : u"ж");
            }
    });
    make("text scrolling", [&](Screen& s, int) {
        for (int y = 1; y < H - 2; ++y)
            for (int x = 0; x < W; ++x)
                s[size_t(y) * W + x] = s[size_t(y + 1) * W + x];
        g.Row(s, H - 2);
    });
    return sets;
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
};

std::string ScreenText(const test::VtermScreen& vt)
{
    std::string out;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            test::VtermCell c = vt.Cell(x, y);
            if (c.width)
                AppendUtf8(out, c.text);
        }
    return out;
}

} // namespace

int main()
{
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    std::setlocale(LC_ALL, "C.UTF-8");

    Screen blank(size_t(W) * H);
    std::vector<FrameSet> sets = MakeFrameSets(blank);

    // ncurses on its own pty.
    test::DrainedPty cursesPty(W, H);
    test::VtermScreen cursesView(W, H);
    FILE* out = fdopen(dup(cursesPty.Slave()), "w");
    FILE* in = fdopen(dup(cursesPty.Slave()), "r");
    static char outBuffer[1 << 20];
    setvbuf(out, outBuffer, _IOFBF, sizeof outBuffer);
    SCREEN* scr = newterm("xterm-256color", out, in);
    set_term(scr);
    start_color();
    for (int f = 0; f < 16; ++f)
        for (int b = 0; b < 8; ++b)
            init_pair(short(1 + f * 8 + b), short(PaletteIndex(f)), short(PaletteIndex(b)));
    bkgdset(COLOR_PAIR(1 + 7 * 8 + 0));
    clear();
    refresh();
    cursesView.Feed(cursesPty.Collect());

    // Korvane on another.
    test::DrainedPty ourPty(W, H);
    test::VtermScreen ourView(W, H);
    InstallTerminalDriver();
    InitEnhancedVideo();
    if (ErrorCode != 0 || ScreenWidth != W || ScreenHeight != H) {
        std::fprintf(stderr, "screen did not start\n");
        return 1;
    }
    ourView.Feed(ourPty.Collect());

    std::printf("%-15s %6s | %12s %12s %6s | %10s %10s %6s | %12s %6s | %s\n", "frame set", "frames", "ncurses B/fr",
                "korvane B/fr", "ratio", "nc us/fr", "kv us/fr", "ratio", "least B/fr", "kv/lst", "kv writes/fr");
    Screen previous = blank;
    bool same = true;
    for (const FrameSet& set : sets) {
        Totals nc, kv;
        size_t least = 0;
        for (const Screen& frame : set.frames) {
            least += bench::LeastBytes(previous, frame, W, H);

            DrawCurses(previous, frame);
            double t0 = ThreadCpuSeconds();
            refresh();
            fflush(out);
            nc.cpu += ThreadCpuSeconds() - t0;
            std::string ncBytes = cursesPty.Collect();
            nc.bytes += ncBytes.size();

            DrawKorvane(previous, frame);
            unsigned long w0 = TermWriteCalls;
            t0 = ThreadCpuSeconds();
            UpdateScreen(false);
            kv.cpu += ThreadCpuSeconds() - t0;
            kv.writes += TermWriteCalls - w0;
            std::string kvBytes = ourPty.Collect();
            kv.bytes += kvBytes.size();

            cursesView.Feed(ncBytes);
            ourView.Feed(kvBytes);
            previous = frame;
        }
        std::string model;
        for (const Cell& c : previous)
            if (!c.filler)
                AppendUtf8(model, c.text);
        bool ncOk = ScreenText(cursesView) == model, kvOk = ScreenText(ourView) == model;
        if (!ncOk || !kvOk) {
            same = false;
            std::printf("!! after \"%s\" the terminal does not show the frame: %s\n", set.name,
                        !ncOk && !kvOk ? "both" : !ncOk ? "ncurses" : "korvane");
        }
        double n = double(set.frames.size());
        std::printf("%-15s %6zu | %12.0f %12.0f %6.2f | %10.1f %10.1f %6.2f | %12.0f %6.2f | %.2f\n", set.name,
                    set.frames.size(), nc.bytes / n, kv.bytes / n, nc.bytes ? double(kv.bytes) / nc.bytes : 0.0,
                    nc.cpu / n * 1e6, kv.cpu / n * 1e6, nc.cpu > 0 ? kv.cpu / nc.cpu : 0.0, least / n,
                    least ? double(kv.bytes) / least : 0.0, kv.writes / n);
    }

    endwin();
    delscreen(scr);
    DoneEnhancedVideo();
    ourPty.CollectCount();
    return same ? 0 : 2;
}
