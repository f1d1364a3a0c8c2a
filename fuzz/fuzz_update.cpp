// Sends random cells through UpdateScreen to a pseudo-terminal read by
// libvterm, and after every update compares every cell the emulator shows,
// and its cursor, with the cell buffer. Rows and windows scroll as
// applications scroll them, so the scroll detection runs too.
//
// Input layout: a configuration byte (bits 0-1: xterm-256color, linux,
// vt220 or xterm; bit 2: the terminal confirms left and right margins; bit
// 3: synchronized output), the width (10 + byte % 71) and the height
// (2 + byte % 23), then operations, each an operation byte followed by its
// arguments (see Run). Among them: the terminal window resized (the
// program changes the mode and updates), and other output that disturbed
// the terminal, after which the driver forgets what it knew and updates
// with Force.
//
// Left out because libvterm itself cannot hold them, not because the driver
// would get them wrong: clusters libvterm draws at another width than their
// cells (flags, emoji with skin tones or joiners, Thai with SARA AM), more
// than five marks on one letter (libvterm keeps six code points a cell),
// faint and fast blink (it has no such attributes), and text written as
// more than one code point in the last column where the driver has made G1
// the line-drawing set (all but linux here): libvterm then no longer joins
// a mark to the letter before it there.
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "support/vterm_terminal.h"
#include "terminal/termdriver.h"
#include "terminal/termio.h"
#include "terminal/unicode.h"
#include "terminal/video.h"

using namespace korvane;

namespace {

const char16_t* const kClusters[] = {
    u"a", u"Z", u"7", u" ", u" ", u"~", u"ж", u"Я", u"é", u"ß", u"─", u"║", u"░", u"█", u"→",
    u"打", u"中", u"한", u"あ", u"\uFF26", u"\U0001F600", u"\U0001F680", u"\u231A",
    u"а\u0301", u"e\u0302\u0323", u"у\u0301\u0308", u"o\u0300\u0301\u0302\u0303\u0304", u"\u2764\uFE0F",
    u"\u0301", u"\u0301\u0302", u"\u200B", u"\u200D", u"\uFE0F", u"\u1161", u"\u00A0",
    u"\r\n", u"\x1b", u"\x07", u"\x7f", u"\u0085", u"a\x07", u"\x01",
    u"\xD800", u"\xDC00", u"", u"\u0430\u0301\u0301",
};

struct Input {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool More() const { return at < size; }
    unsigned Byte() { return at < size ? data[at++] : 0; }
};

// Once the screen is started on the pseudo-terminal, its output goes into a
// pipe read after every update: the same bytes, without waiting for a
// reader thread.
class Output {
public:
    Output()
    {
        int fds[2];
        if (pipe2(fds, O_NONBLOCK) != 0)
            __builtin_trap();
        fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);
        read_ = fds[0];
        write_ = fds[1];
    }
    int WriteEnd() const { return write_; }
    std::string Take()
    {
        std::string out;
        char buf[65536];
        ssize_t n;
        while ((n = read(read_, buf, sizeof buf)) > 0)
            out.append(buf, size_t(n));
        return out;
    }

private:
    int read_ = -1, write_ = -1;
};

class Run {
public:
    Run(Input& in, Output& out, test::DrainedPty& pty, std::string_view startup, bool designatesG1, bool brightViaBold)
        : in_(in), out_(out), pty_(pty), vt_(ScreenWidth, ScreenHeight, true), designatesG1_(designatesG1),
          brightViaBold_(brightViaBold)
    {
        vt_.Feed(startup);
    }

    void Go()
    {
        while (in_.More()) {
            unsigned op = in_.Byte();
            switch (op % 8) {
            case 0: Put(int(in_.Byte() % ScreenWidth), int(in_.Byte() % ScreenHeight)); break;
            case 1: Row(); break;
            case 2: Scroll(0, ScreenWidth); break;
            case 3: Window(); break;
            case 4: Update((op & 8) != 0); break;
            case 5:
                SetCursorPos(uint16_t(in_.Byte() % ScreenWidth), uint16_t(in_.Byte() % ScreenHeight));
                vt_.Feed(out_.Take());
                break;
            case 6: Fill(); break;
            default:
                if ((op & 0x30) == 0x10) {
                    Resize();
                    break;
                }
                if ((op & 0x30) == 0x20) {
                    Disturb();
                    break;
                }
                if (op & 8)
                    InvalidateTerminalState();
                Update(false);
                break;
            }
        }
        Update(false);
    }

private:
    // Colours from 0-15 (both nibbles of a byte) or 0-255, attributes from
    // the bits of another byte.
    void Look(TEnhancedVideoCell& c)
    {
        static const uint16_t attrs[] = {evaBold, evaItalicized, evaUnderlined, evaDoublyUnderlined,
                                         evaBlinkSlow, evaInverse, evaCrossedOut};
        unsigned colours = in_.Byte(), how = in_.Byte();
        c.SetForegroundColor(uint8_t(how & 1 ? in_.Byte() : (colours & 15)));
        c.SetBackgroundColor(uint8_t(how & 2 ? in_.Byte() : (colours >> 4)));
        uint16_t set = 0;
        if (how & 4) {
            unsigned bits = in_.Byte();
            for (unsigned i = 0; i < 7; ++i)
                if ((bits >> i) & 1)
                    set |= attrs[i];
        }
        c.SetAttributes(set);
        // RGB colours where the terminal has direct colour.
        if (OutputColourDepth == cdDirect && (how & 8))
            c.SetForeground(Rgb());
        if (OutputColourDepth == cdDirect && (how & 16))
            c.SetBackground(Rgb());
    }

    TColour Rgb()
    {
        const uint8_t r = uint8_t(in_.Byte()), g = uint8_t(in_.Byte());
        return TColour::Rgb(r, g, uint8_t(in_.Byte()));
    }

    // What the terminal holds for a cell colour that is RGB.
    static int ShownRgb(TColour c) { return test::RgbCellColour(c.RgbValue()); }

    std::u16string_view Text(int x)
    {
        std::u16string_view t = kClusters[in_.Byte() % std::size(kClusters)];
        if (x == ScreenWidth - 1 && designatesG1_ && test::LostInLastColumn(t))
            t = u"l";
        return t;
    }

    void Put(int x, int y)
    {
        TEnhancedVideoCell& c = EnhancedVideoBuf[CellIndex(unsigned(x), unsigned(y))];
        c.SetText(Text(x));
        Look(c);
    }

    void Row()
    {
        int y = int(in_.Byte() % ScreenHeight), x = int(in_.Byte() % ScreenWidth), n = int(in_.Byte() % 64);
        for (; n > 0 && x < ScreenWidth; --n, ++x)
            Put(x, y);
    }

    void Fill()
    {
        int x0 = int(in_.Byte() % ScreenWidth), y0 = int(in_.Byte() % ScreenHeight);
        int x1 = std::min<int>(ScreenWidth, x0 + 1 + int(in_.Byte() % ScreenWidth));
        int y1 = std::min<int>(ScreenHeight, y0 + 1 + int(in_.Byte() % ScreenHeight));
        TEnhancedVideoCell cell;
        cell.SetText(Text(x1 - 1));
        Look(cell);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                EnhancedVideoBuf[CellIndex(unsigned(x), unsigned(y))] = cell;
    }

    void Window()
    {
        int x0 = int(in_.Byte() % ScreenWidth);
        int x1 = std::min<int>(ScreenWidth, x0 + 1 + int(in_.Byte() % ScreenWidth));
        Scroll(x0, x1);
    }

    // Moves rows [y0, y1) of columns [x0, x1) by n up or down; the rows
    // left are drawn again.
    void Scroll(int x0, int x1)
    {
        int y0 = int(in_.Byte() % ScreenHeight);
        int y1 = std::min<int>(ScreenHeight, y0 + 2 + int(in_.Byte() % ScreenHeight));
        unsigned m = in_.Byte();
        int n = 1 + int(m % 4);
        if (n >= y1 - y0)
            n = 1;
        const bool up = m & 8;
        test::ShiftScreenRows(x0, x1, y0, y1, n, up);
        for (int k = 0; k < n; ++k)
            for (int x = x0; x < x1; ++x)
                Put(x, up ? y1 - 1 - k : y0 + k);
    }

    // The terminal window changes size; the driver learns it through the
    // mode change the program makes then, and the next update must show
    // the buffer as it now is.
    void Resize()
    {
        const int width = 10 + int(in_.Byte() % 71), height = 2 + int(in_.Byte() % 23);
        pty_.Resize(width, height);
        vt_.Resize(width, height);
        TVideoMode mode{uint16_t(width), uint16_t(height), true};
        if (!SetVideoMode(mode) || ScreenWidth != width || ScreenHeight != height)
            __builtin_trap();
        // What now stands in the last column keeps to what libvterm can show there.
        for (int y = 0; y < ScreenHeight; ++y) {
            TEnhancedVideoCell& c = EnhancedVideoBuf[CellIndex(unsigned(ScreenWidth - 1), unsigned(y))];
            if (designatesG1_ && test::LostInLastColumn(c.TextView()))
                c.SetText(u"l");
        }
        if (CursorX >= ScreenWidth || CursorY >= ScreenHeight)
            SetCursorPos(0, 0);
        Update(in_.Byte() & 1);
    }

    // Something else wrote to the terminal (text, cursor moves, colours)
    // and the driver is told to forget what it knew: the forced update
    // that follows must put every cell right again.
    void Disturb()
    {
        static const char* const kOthers[] = {
            "\e[0mhello", "\e[1;31;44mred on blue\e[5;3H", "\e[2J\e[H$ ", "\e[7mX\e[27m\e[999;999H", "\r\nline\r\n",
            "\e[38;5;200m\e[48;5;17mtext\e[4m\e[3m", "\e[K\e[1K\e[J",
        };
        const unsigned n = 1 + in_.Byte() % 3;
        for (unsigned i = 0; i < n; ++i)
            vt_.Feed(kOthers[in_.Byte() % std::size(kOthers)]);
        InvalidateTerminalState();
        Update(true);
    }

    void Update(bool force)
    {
        UpdateScreen(force);
        vt_.Feed(out_.Take());
        Compare();
    }

    static int Palette(int c)
    {
        static const int base[8] = {0, 4, 2, 6, 1, 5, 3, 7};
        return c < 16 ? base[c & 7] + (c & 8) : c;
    }

    // Every cell as the emulator shows it against the buffer.
    void Compare()
    {
        for (int y = 0; y < ScreenHeight; ++y) {
            for (int x = 0; x < ScreenWidth; ++x) {
                const TEnhancedVideoCell& cell = EnhancedVideoBuf[CellIndex(unsigned(x), unsigned(y))];
                int width = ExtendedGraphemeClusterDisplayWidth(cell.TextView());
                const bool last = x == ScreenWidth - 1;
                std::u16string shown = test::ShownCellText(cell.TextView(), width, last);
                test::VtermCell vt = vt_.Cell(x, y);
                if (vt.text != shown || vt.width != width)
                    __builtin_trap();
                const TColour fc = cell.Foreground(), bc = cell.Background();
                const int f = cell.ForegroundColor(), b = cell.BackgroundColor();
                const uint16_t a = cell.Attributes();
                const bool path16 = fc.Code < 16 && bc.Code < 16;
                const bool blank = shown == u" " &&
                                   !(a & (evaUnderlined | evaDoublyUnderlined | evaInverse | evaCrossedOut));
                const int wantFg = fc.IsRgb() ? ShownRgb(fc) : Palette(path16 && brightViaBold_ ? (f & 7) : f);
                const int wantBg = bc.IsRgb() ? ShownRgb(bc) : Palette(path16 ? (b & 7) : b);
                const int gotFg = vt.fg == test::kDefaultColour ? 7 : vt.fg;
                const int gotBg = vt.bg == test::kDefaultColour ? 0 : vt.bg;
                if ((!blank && gotFg != wantFg) || gotBg != wantBg)
                    __builtin_trap();
                const bool wantBold = (a & evaBold) || (path16 && brightViaBold_ && (f & 8));
                if (!blank && vt.bold != wantBold)
                    __builtin_trap();
                const int underline = (a & evaDoublyUnderlined) ? 2 : (a & evaUnderlined) ? 1 : 0;
                if (vt.underline != underline || vt.reverse != bool(a & evaInverse) ||
                    vt.strike != bool(a & evaCrossedOut) || vt.italic != bool(a & evaItalicized))
                    __builtin_trap();
                if (vt.blink != ((a & evaBlinkSlow) || (path16 && (b & 8))))
                    __builtin_trap();
                if (width == 2)
                    ++x;
            }
        }
        if (vt_.CursorColumn() != CursorX || vt_.CursorRow() != CursorY)
            __builtin_trap();
    }

    Input& in_;
    Output& out_;
    test::DrainedPty& pty_;
    test::VtermScreen vt_;
    bool designatesG1_;
    bool brightViaBold_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    static test::DrainedPty* pty = new test::DrainedPty(80, 25);
    Input in{data, size};
    const unsigned config = in.Byte();
    const int width = 10 + int(in.Byte() % 71), height = 2 + int(in.Byte() % 23);
    static const char* const terms[] = {"xterm-256color", "linux", "vt220", "xterm"};
    const char* term = terms[config & 3];
    setenv("TERM", term, 1);
    setenv("LANG", "C.UTF-8", 1);
    unsetenv("LC_ALL");
    if (config & 16) // direct colour: RGB cells too
        setenv("COLORTERM", "truecolor", 1);
    else
        unsetenv("COLORTERM");
    pty->Resize(width, height);
    pty->CollectCount();

    InstallTerminalDriver();
    InitEnhancedVideo();
    if (ErrorCode != 0 || ScreenWidth != width || ScreenHeight != height)
        __builtin_trap();
    if (config & 4)
        TerminalModeAnswer(69, 2);
    if (config & 8)
        TerminalModeAnswer(2026, 2);
    {
        static Output* output = new Output();
        std::string startup = pty->Collect();
        const int terminal = TerminalOutputFd;
        TerminalOutputFd = output->WriteEnd();
        Run run(in, *output, *pty, startup, TerminalTable != ttLinux, BrightViaBold);
        run.Go();
        TerminalOutputFd = terminal;
    }
    DoneEnhancedVideo();
    pty->CollectCount();
    return 0;
}
