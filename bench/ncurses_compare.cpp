// The same frames drawn through ncursesw and through UpdateScreen, each to
// a drained pseudo-terminal (240 x 60 unless --size=WxH) with
// TERM=xterm-256color: bytes and processor time of the update call per
// frame set, bytes against a reference and a lower bound, and write calls
// per frame. ncurses runs twice, as it comes (plain) and as its users tune
// it for speed (typeahead(-1): no look for pending input on every
// refresh). Every output is fed to a terminal emulator, which must show
// every frame's cells and colours.
//
// The terminal korvane writes to is libvterm, which answers the driver's
// mode requests: it has left and right margins (mode 69) and no
// synchronized output. The answers reach the driver through the key reader,
// as they would from a real terminal.
//
// "ref" is what a careful writer sends that knows the moves the frame
// generator made (ReferenceBytes): an estimate to compare with, which a
// writer that finds other moves beats. "bound" is a true lower bound for
// every writer using the driver's encodings (LowerBoundBytes); a frame for
// which korvane sends less than it is a fault of the bound and fails the
// run.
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

#include "bench/frame_sets.h"
#include "support/vterm_terminal.h"
#include "terminal/keyboard.h"
#include "terminal/termdriver.h"
#include "terminal/termio.h"
#include "terminal/unicode.h"
#include "terminal/video.h"

using namespace korvane;

namespace {

using bench::Cell;
using bench::Frame;
using bench::FrameSet;
using bench::H; // --size=WxH
using bench::LowerBoundBytes;
using bench::MakeFrameSets;
using bench::ReferenceBytes;
using bench::Screen;
using bench::W;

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

// Both writers are given only the cells that differ from the previous
// frame, as an application redraws only what changed (DrawKorvane in
// frame_sets.h).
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
            const Cell& want = s[size_t(y) * size_t(W) + size_t(x)];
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
    std::printf("bytes per frame: ncurses (plain and tuned send the same), korvane, the reference and the "
                "lower bound; processor time of the update in us per frame\n");

    std::printf("%-17s %6s | %9s %9s %5s | %9s %9s %9s %5s %6s | %8s %6s %8s %6s | %6s %8s %7s\n", "frame set",
                "frames", "nc B/fr", "kv B/fr", "kv/nc", "nc us", "nct us", "kv us", "kv/nc", "kv/nct", "ref B",
                "kv/ref", "bound B", "kv/bnd", "writes", "scrolled", "margins");
    Screen previous = blank;
    Cell boundLook;
    boundLook.fg = boundLook.bg = 255; // not known at the start
    bool same = true;
    for (const FrameSet& set : sets) {
        Totals nc, nct, kv, setUp;
        size_t reference = 0, bound = 0;
        size_t measured = 0;
        int belowBound = 0;
        for (const Frame& frame : set.frames) {
            // The set's first drawing is sent but not counted.
            const size_t frameReference = ReferenceBytes(previous, frame, boundLook);
            const size_t frameBound = LowerBoundBytes(previous, frame.screen, W, H);
            if (frame.measured) {
                reference += frameReference;
                bound += frameBound;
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
            belowBound += kvBytes.size() < frameBound;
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
        if (belowBound) {
            same = false;
            std::printf("!! in \"%s\" korvane sends less than the lower bound in %d frames\n", set.name, belowBound);
        }
        if (nc.wrong || nct.wrong)
            std::printf("   (in \"%s\" ncurses's terminal does not show %d and %d frames as drawn)\n", set.name,
                        nc.wrong, nct.wrong);
        double n = double(measured);
        std::printf("%-17s %6zu | %9.0f %9.0f %5.2f | %9.1f %9.1f %9.1f %5.2f %6.2f | %8.0f %6.2f %8.0f %6.2f | %6.2f "
                    "%8d %7d%s\n",
                    set.name, measured, nc.bytes / n, kv.bytes / n, nc.bytes ? double(kv.bytes) / nc.bytes : 0.0,
                    nc.cpu / n * 1e6, nct.cpu / n * 1e6, kv.cpu / n * 1e6, nc.cpu > 0 ? kv.cpu / nc.cpu : 0.0,
                    nct.cpu > 0 ? kv.cpu / nct.cpu : 0.0, reference / n, reference ? double(kv.bytes) / reference : 0.0,
                    bound / n, bound ? double(kv.bytes) / bound : 0.0, kv.writes / n, kv.scrolled, kv.margins,
                    set.fullWidth ? "  (full-width moves)" : "");
        if (nct.bytes != nc.bytes)
            std::printf("   (tuned ncurses sent %.0f B/fr)\n", nct.bytes / n);
    }

    DoneEnhancedVideo();
    DoneKeyboard();
    ourPty.CollectCount();
    return same ? 0 : 2;
}
