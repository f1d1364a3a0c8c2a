// The screen driver against a real terminal emulator: random frames are
// drawn into the cell buffer, sent through UpdateScreen to a pseudo-terminal,
// and what libvterm then shows must equal the cell buffer, cell by cell.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "output_fixture.h"
#include "support/param_name.h"
#include "support/pty_terminal.h"
#include "support/vterm_terminal.h"
#include "support/xtermjs_screen.h"
#include "terminal/keyboard.h"
#include "terminal/colour.h"
#include "terminal/termdriver.h"
#include "terminal/termio.h"
#include "terminal/unicode.h"
#include "terminal/video.h"

namespace korvane {
namespace {

using test::DrainedPty;
using test::kDefaultColour;
using test::ScopedEnv;
using test::VtermCell;
using test::VtermScreen;
using test::XtermJsScreen;

std::string Utf8(std::u16string_view s)
{
    std::string out;
    AppendUtf8(out, s);
    return out;
}

// Bytes with control characters made visible, for failure messages.
std::string Escaped(std::string_view bytes, size_t limit = 600)
{
    std::string out;
    for (size_t i = 0; i < bytes.size() && out.size() < limit; ++i) {
        unsigned char c = (unsigned char)bytes[i];
        if (c == 0x1B)
            out += "\\e";
        else if (c < 0x20) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else
            out += char(c);
    }
    return out;
}

// Cell colours 0..15 count bit 0 as blue and bit 2 as red; the terminal's
// palette has them the other way round. 16..255 are the same in both.
int PaletteIndex(int c)
{
    static const int base[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return c < 16 ? base[c & 7] + (c & 8) : c;
}

struct Family {
    const char* term;
    const char* lang;
    bool brightViaBold; // linux: bright foreground shown as bold + base colour
    bool utf8;
    const char* colorTerm = nullptr; // COLORTERM; "truecolor" for direct colour
};

// An RGB colour as the terminal must hold it: itself where the driver
// writes direct colour, else the nearest of the 256.
int ShownRgb(const Family& family, TColour c)
{
    return family.colorTerm ? test::RgbCellColour(c.RgbValue()) : Nearest256(c.RgbValue());
}

// Clusters a single-byte terminal cannot show as they are, and what it
// shows for them: the base letter, a placeholder or an ASCII stand-in. (The
// emulator has no Latin-1 right half, so only stand-ins in ASCII are used.)
const std::pair<std::u16string_view, std::u16string_view> kLatin1Stand_ins[] = {
    {u"x\u0302", u"x"},      {u"q\u0323\u0307", u"q"}, {u"\u0436", u"?"}, {u"\u044A\u0301", u"?"},
    {u"\u6253", u"?"},        {u"\u4E2D", u"?"},          {u"\U0001F600", u"?"}, {u"\u2192", u">"},
    {u"\u25B2", u"^"},
};

// Clusters the emulator draws wider than their cells, as some terminals do,
// and the columns it takes beyond them: a flag two cells of one, a thumb
// with a skin tone and a family two and four wide glyphs more, Thai with
// SARA AM two cells of one. The cell shows the start of the cluster; the
// driver writes the cells it covers again.
const std::pair<std::u16string_view, int> kWiderClusters[] = {
    {u"\U0001F1E8\U0001F1FF", 1},
    {u"\U0001F44D\U0001F3FD", 2},
    {u"\U0001F468\u200D\U0001F469\u200D\U0001F467", 4},
    {u"\u0E01\u0E33", 1},
};

bool IsOddCluster(std::u16string_view text)
{
    for (const auto& [cluster, extra] : kWiderClusters)
        if (cluster == text)
            return true;
    return false;
}

std::u16string_view Latin1Shown(std::u16string_view text)
{
    for (const auto& [cluster, shown] : kLatin1Stand_ins)
        if (cluster == text)
            return shown;
    return text;
}

// What the terminal must show for one cell of the buffer.
//  - Colours 0..15 with both colours below 16 go through the 16-colour
//    codes: a bright background (bit 3) is shown as blink + base colour; on
//    linux a bright foreground is shown as bold + base colour. So the check
//    on linux is: terminal colour = base colour and terminal bold = (bold
//    attribute or foreground bit 3); on the xterm family the bright colour
//    itself (palette 8..15) and bold = the bold attribute.
//  - Otherwise both are palette indices (256 colours) or RGB colours,
//    compared exactly (RGB as the nearest of the 256 where the terminal
//    has no direct colour).
//  - A blank without underline, inverse or crossing-out never shows its
//    foreground (the driver may leave the terminal's), so neither its
//    foreground nor a bold that only stands for brightness is compared.
//  - Cells never written since the screen was cleared show the terminal's
//    default colours; those count as the cleared colours 7 on 0.
std::string Mismatch(const Family& family, const TEnhancedVideoCell& cell, const VtermCell& vt, int width,
                     bool lastColumn)
{
    std::string why;
    auto add = [&](const std::string& s) { why += (why.empty() ? "" : ", ") + s; };
    std::u16string_view text = cell.TextView();
    const bool wideInLastColumn = lastColumn && width == 2;
    std::u16string shown = family.utf8 ? test::ShownCellText(text, width, lastColumn)
                                       : std::u16string(Latin1Shown(text));
    const bool odd = family.utf8 && IsOddCluster(text);
    if (odd ? !(vt.text.size() > 0 && shown.compare(0, vt.text.size(), vt.text) == 0) : vt.text != shown)
        add("text \"" + Utf8(vt.text) + "\" instead of \"" + Utf8(shown) + "\"");
    if (wideInLastColumn)
        text = u" "; // shown as a blank
    // A single-byte terminal shows a wide cluster as one placeholder column
    // and a blank.
    const int shownWidth = family.utf8 ? width : 1;
    if (vt.width != shownWidth)
        add("width " + std::to_string(vt.width) + " instead of " + std::to_string(shownWidth));

    const TColour fc = cell.Foreground(), bc = cell.Background();
    const int f = cell.ForegroundColor(), b = cell.BackgroundColor();
    const uint16_t a = cell.Attributes();
    const bool path16 = fc.Code < 16 && bc.Code < 16;
    const bool blank = text == u" " && !(a & (evaUnderlined | evaDoublyUnderlined | evaInverse | evaCrossedOut));
    int wantFg = fc.IsRgb() ? ShownRgb(family, fc) : PaletteIndex(path16 && family.brightViaBold ? (f & 7) : f);
    int wantBg = bc.IsRgb() ? ShownRgb(family, bc) : PaletteIndex(path16 ? (b & 7) : b);
    bool brightBold = path16 && family.brightViaBold && (f & 8);
    bool wantBold = (a & evaBold) || brightBold;
    bool wantBlink = (a & (evaBlinkSlow | evaBlinkFast)) || (path16 && (b & 8));
    int gotFg = vt.fg == kDefaultColour ? 7 : vt.fg;
    int gotBg = vt.bg == kDefaultColour ? 0 : vt.bg;
    if (!blank && gotFg != wantFg)
        add("foreground " + std::to_string(vt.fg) + " instead of " + std::to_string(wantFg));
    if (gotBg != wantBg)
        add("background " + std::to_string(vt.bg) + " instead of " + std::to_string(wantBg));
    if (blank && !(a & evaBold) && family.brightViaBold) {
        // bold may stand for the brightness of a foreground nobody sees
    } else if (vt.bold != wantBold) {
        add(std::string("bold ") + (vt.bold ? "on" : "off"));
    }
    const int wantUnderline = (a & evaDoublyUnderlined) ? 2 : (a & evaUnderlined) ? 1 : 0;
    if (vt.underline != wantUnderline)
        add("underline " + std::to_string(vt.underline) + " instead of " + std::to_string(wantUnderline));
    if (vt.reverse != bool(a & evaInverse))
        add(std::string("inverse ") + (vt.reverse ? "on" : "off"));
    if (vt.blink != wantBlink)
        add(std::string("blink ") + (vt.blink ? "on" : "off"));
    if (vt.italic || vt.strike)
        add("italic or crossed out");
    return why;
}

// Random screen changes, drawn straight into EnhancedVideoBuf.
// What a run draws besides ordinary text.
enum : unsigned {
    kSpecialTexts = 1, // controls, CR LF, lone marks, wide clusters in the last column
    kOddClusters = 2,  // clusters the emulator draws wider than their cells
    kAnswers = 4,      // the emulator's answers go back to the driver, which then
                       // also hears that synchronized output is known
    kRgb = 8,          // RGB colours among the others
};

class Painter {
public:
    Painter(unsigned seed, bool utf8, unsigned kinds) : rng_(seed), utf8_(utf8), kinds_(kinds) {}

    void Frame()
    {
        unsigned pick = Pick(24);
        switch (pick) {
        case 20: case 21:
            ScrollRows();
            return;
        case 22: case 23:
            ScrollWindow();
            return;
        default:
            break;
        }
        switch (pick) {
        case 0: case 1: case 2: case 3: case 4: case 5:
            Scattered(1 + Pick(40));
            break;
        case 6: case 7: case 8: case 9:
            Window();
            break;
        case 10: case 11: case 12:
            TextRow(Pick(ScreenHeight), Pick(ScreenWidth), 1 + Pick(ScreenWidth));
            break;
        case 13: case 14:
            Scroll();
            break;
        case 15:
            if (Pick(4) == 0)
                Full();
            else
                Scattered(200);
            break;
        case 16:
            break; // nothing changes
        default:
            Scattered(1 + Pick(5));
            break;
        }
        if (Pick(5) == 0)
            SetCursorPos(uint16_t(Pick(ScreenWidth)), uint16_t(Pick(ScreenHeight)));
    }

private:
    struct Look {
        TColour fg, bg;
        uint16_t attrs;
    };

    TColour RandomRgb()
    {
        // Now and then one whose low byte is a small palette index.
        if (Pick(6) == 0)
            return TColour::Rgb(uint8_t(Pick(2) * 255), 0, uint8_t(Pick(16)));
        return TColour::Rgb(uint32_t(rng_()) & 0xFFFFFF);
    }

    unsigned Pick(unsigned n) { return n ? unsigned(rng_() % n) : 0; }

    std::u16string Cluster()
    {
        static const char16_t* ascii = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!?.,:;-+*/=()[]{}<>#@$%&^_|~'\"`\\";
        static const char16_t* cyrillic[] = {u"а", u"б", u"в", u"Ж", u"я", u"Ё", u"й", u"а\u0301", u"е\u0302",
                                             u"и\u0306", u"о\u0300", u"у\u0301\u0308", u"Щ"};
        static const char16_t* cjk[] = {u"打", u"开", u"中", u"文", u"字", u"한", u"글", u"あ", u"ア", u"\uFF26"};
        static const char16_t* emoji[] = {u"\U0001F600", u"\U0001F389", u"\U0001F680", u"\U0001F916", u"\U0001F44D",
                                          u"\u231A"};
        static const char16_t* box[] = {u"─", u"│", u"┌", u"┐", u"└", u"┘", u"├", u"┤", u"┬", u"┴", u"┼",
                                        u"═", u"║", u"╔", u"╗", u"╚", u"╝", u"░", u"▒", u"▓", u"█"};
        // Single-byte output: the line-drawing set (which the terminal
        // shows as these same characters) and ASCII.
        static const char16_t* lineDrawing[] = {u"─", u"│", u"┌", u"┐", u"└", u"┘", u"├",
                                                u"┤", u"┬", u"┴", u"┼", u"▒", u"◆", u"°"};
        unsigned kind = Pick(20);
        if (utf8_ && (kinds_ & kOddClusters) && Pick(15) == 0)
            return std::u16string(kWiderClusters[Pick(std::size(kWiderClusters))].first);
        if (utf8_ && (kinds_ & kSpecialTexts) && Pick(12) == 0) {
            static const char16_t* special[] = {u"\r\n", u"\x1b", u"\x07", u"\x7f", u"\u0085", u"\u0301",
                                                u"\u0301\u0302", u"\u200B", u"\u200D", u"\uFE0F", u"a\x07",
                                                u"\u1161", u"e\u0301", u"\u2764\uFE0F"};
            return special[Pick(std::size(special))];
        }
        if (!utf8_) {
            if (kind < 6)
                return lineDrawing[Pick(std::size(lineDrawing))];
            if (kind < 8)
                return std::u16string(kLatin1Stand_ins[Pick(std::size(kLatin1Stand_ins))].first);
            if (kind < 10)
                return u" ";
            return std::u16string(1, ascii[Pick(std::char_traits<char16_t>::length(ascii))]);
        }
        if (kind < 6)
            return std::u16string(1, ascii[Pick(std::char_traits<char16_t>::length(ascii))]);
        if (kind < 9)
            return cyrillic[Pick(std::size(cyrillic))];
        if (kind < 12)
            return cjk[Pick(std::size(cjk))];
        if (kind < 13)
            return emoji[Pick(std::size(emoji))];
        if (kind < 16)
            return box[Pick(std::size(box))];
        return u" ";
    }

    Look RandomLook()
    {
        Look l{};
        auto index = [](unsigned i) { return TColour::Index(uint8_t(i)); };
        switch (Pick((kinds_ & kRgb) ? 5 : 3)) {
        case 0: // 16 colours, now and then a bright background
            l.fg = index(Pick(16));
            l.bg = index(Pick(10) == 0 ? Pick(16) : Pick(8));
            break;
        case 1: // 256 colours
            l.fg = index(Pick(256));
            l.bg = index(Pick(256));
            break;
        case 2: // one of each kind
            l.fg = index(Pick(2) ? Pick(16) : 16 + Pick(240));
            l.bg = index(Pick(2) ? Pick(8) : 16 + Pick(240));
            break;
        case 3: // RGB
            l.fg = RandomRgb();
            l.bg = RandomRgb();
            break;
        default: // RGB with an index
            l.fg = Pick(2) ? RandomRgb() : index(Pick(256));
            l.bg = Pick(2) ? index(Pick(16)) : RandomRgb();
            break;
        }
        if (Pick(5) == 0) l.attrs |= evaBold;
        if (Pick(10) == 0) l.attrs |= evaUnderlined;
        if (Pick(10) == 0) l.attrs |= evaInverse;
        if (Pick(30) == 0) l.attrs |= evaBlinkSlow;
        return l;
    }

    // Puts a cluster at (x, y); a wide one leaves the next cell as a filler
    // (whatever it held). A wide one goes into the last column only in runs
    // with special texts, where it shows as a blank.
    int Put(int x, int y, std::u16string text, const Look& l)
    {
        int w = ExtendedGraphemeClusterDisplayWidth(text);
        if (w == 2 && x >= ScreenWidth - 1) {
            if (!(kinds_ & kSpecialTexts))
                text.assign(1, u'x');
            w = 1;
        }
        // A cluster drawn wider than its cells needs room for the rest.
        for (const auto& [odd, extra] : kWiderClusters)
            if (text == odd && x + w + extra > ScreenWidth)
                text = u"o", w = 1;
        // What the emulator would not join there is not put in the last
        // column.
        if (x == ScreenWidth - 1 && utf8_ && test::LostInLastColumn(text))
            text = u"l";
        TEnhancedVideoCell& c = EnhancedVideoBuf[CellIndex(unsigned(x), unsigned(y))];
        c.SetText(text);
        c.SetForeground(l.fg);
        c.SetBackground(l.bg);
        c.SetAttributes(l.attrs);
        if (w == 2 && x + 1 == ScreenWidth - 1) {
            // A wide filler in the last column could show up as a wide
            // cluster there once the cell before it changes.
            TEnhancedVideoCell& next = EnhancedVideoBuf[CellIndex(unsigned(x + 1), unsigned(y))];
            if (ExtendedGraphemeClusterDisplayWidth(next.TextView()) == 2)
                next.SetText(u" ");
        }
        return w;
    }

    void Scattered(int count)
    {
        for (int i = 0; i < count; ++i)
            Put(int(Pick(ScreenWidth)), int(Pick(ScreenHeight)), Cluster(), RandomLook());
    }

    void TextRow(int y, int x, int length)
    {
        Look l = RandomLook();
        for (int end = std::min<int>(x + length, ScreenWidth); x < end;) {
            if (Pick(8) == 0)
                l = RandomLook();
            x += Put(x, y, Cluster(), l);
        }
    }

    void Full()
    {
        for (int y = 0; y < ScreenHeight; ++y)
            TextRow(y, 0, ScreenWidth);
    }

    void Window()
    {
        int w = 3 + int(Pick(std::max(1, ScreenWidth - 3)));
        int h = 3 + int(Pick(std::max(1, ScreenHeight - 3)));
        int x0 = int(Pick(ScreenWidth - std::min<int>(w, ScreenWidth) + 1));
        int y0 = int(Pick(ScreenHeight - std::min<int>(h, ScreenHeight) + 1));
        int x1 = std::min<int>(x0 + w, ScreenWidth), y1 = std::min<int>(y0 + h, ScreenHeight);
        Look body = RandomLook();
        Look frame = body;
        frame.attrs = 0;
        const bool utf8 = utf8_;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                bool top = y == y0, bottom = y == y1 - 1, left = x == x0, right = x == x1 - 1;
                const char16_t* t = u" ";
                if (top && left) t = utf8 ? u"╔" : u"┌";
                else if (top && right) t = utf8 ? u"╗" : u"┐";
                else if (bottom && left) t = utf8 ? u"╚" : u"└";
                else if (bottom && right) t = utf8 ? u"╝" : u"┘";
                else if (top || bottom) t = utf8 ? u"═" : u"─";
                else if (left || right) t = u"│";
                Put(x, y, t, (top || bottom || left || right) ? frame : body);
            }
        if (x1 - x0 > 4 && y1 - y0 > 2)
            for (int y = y0 + 1; y < y1 - 1 && y < y0 + 4; ++y)
                TextRow(y, x0 + 1, x1 - x0 - 3);
    }

    // Rows [y0, y1) move up or down by one to three, as an application
    // scrolls its text; the rows they leave are drawn again.
    void ScrollRows() { ScrollRect(0, ScreenWidth); }

    // The same inside a window narrower than the screen.
    void ScrollWindow()
    {
        if (ScreenWidth < 24)
            return ScrollRows();
        int x0 = int(Pick(unsigned(ScreenWidth / 2))), x1 = x0 + 12 + int(Pick(unsigned(ScreenWidth - x0 - 11)));
        ScrollRect(x0, std::min<int>(x1, ScreenWidth));
    }

    void ScrollRect(int x0, int x1)
    {
        if (ScreenHeight < 4)
            return;
        int y0 = int(Pick(unsigned(ScreenHeight / 2))), y1 = y0 + 3 + int(Pick(unsigned(ScreenHeight - y0 - 2)));
        y1 = std::min<int>(y1, ScreenHeight);
        int n = 1 + int(Pick(3));
        if (n >= y1 - y0)
            n = 1;
        bool up = Pick(2) == 0;
        test::ShiftScreenRows(x0, x1, y0, y1, n, up);
        for (int k = 0; k < n; ++k)
            TextRow(up ? y1 - 1 - k : y0 + k, x0, x1 - x0);
    }

    void Scroll()
    {
        int y0 = int(Pick(ScreenHeight)), y1 = y0 + 1 + int(Pick(ScreenHeight - y0));
        for (int y = y0; y + 1 < y1; ++y)
            for (int x = 0; x < ScreenWidth; ++x)
                EnhancedVideoBuf[CellIndex(unsigned(x), unsigned(y))] =
                    EnhancedVideoBuf[CellIndex(unsigned(x), unsigned(y + 1))];
        TextRow(y1 - 1, 0, ScreenWidth);
    }

    std::mt19937 rng_;
    bool utf8_;
    unsigned kinds_;
};

struct RoundTripCase {
    Family family;
    int columns, rows, frames;
    unsigned seed;
    unsigned kinds = 0;
};

std::string Describe(const RoundTripCase& c)
{
    std::string n = std::string(c.family.term) + " " + (c.family.utf8 ? "utf8" : "latin1") + " " +
                    std::to_string(c.columns) + "x" + std::to_string(c.rows);
    if (c.kinds & kSpecialTexts)
        n += " special texts";
    if (c.kinds & kOddClusters)
        n += " odd clusters";
    if (c.kinds & kAnswers)
        n += " margins and sync";
    if (c.kinds & kRgb)
        n += std::string(" rgb ") + (c.family.colorTerm ? c.family.colorTerm : "nearest");
    return n;
}

std::string CaseName(const testing::TestParamInfo<RoundTripCase>& info) { return test::ParamName(Describe(info.param)); }

void PrintTo(const RoundTripCase& c, std::ostream* os)
{
    *os << Describe(c) << ", " << c.frames << " frames, seed " << c.seed;
}

class VtermRoundTrip : public testing::TestWithParam<RoundTripCase> {};

// Compares the whole screen of an emulator (VtermScreen, XtermJsScreen);
// returns the first differences found.
template <class Emulator>
std::string CompareScreen(const Family& family, const Emulator& vt)
{
    std::string out;
    int reported = 0;
    for (int y = 0; y < ScreenHeight && reported < 5; ++y) {
        bool skip = false;
        for (int x = 0; x < ScreenWidth && reported < 5; ++x) {
            if (skip) {
                skip = false;
                continue;
            }
            const TEnhancedVideoCell& cell = EnhancedVideoBuf[CellIndex(unsigned(x), unsigned(y))];
            int width = ExtendedGraphemeClusterDisplayWidth(cell.TextView());
            skip = width == 2;
            std::string why = Mismatch(family, cell, vt.Cell(x, y), width, x == ScreenWidth - 1);
            if (!why.empty()) {
                out += "  at column " + std::to_string(x) + ", row " + std::to_string(y) + " (fg " +
                       std::to_string(cell.Foreground().Code) + ", bg " + std::to_string(cell.Background().Code) +
                       ", attrs " + std::to_string(cell.Attributes()) + "): " + why + "\n";
                ++reported;
            }
        }
    }
    if (vt.CursorColumn() != CursorX || vt.CursorRow() != CursorY)
        out += "  cursor at " + std::to_string(vt.CursorColumn()) + ", " + std::to_string(vt.CursorRow()) +
               " instead of " + std::to_string(CursorX) + ", " + std::to_string(CursorY) + "\n";
    return out;
}

TEST_P(VtermRoundTrip, TerminalShowsTheCellBuffer)
{
    const RoundTripCase& k = GetParam();
    ScopedEnv term("TERM", k.family.term);
    ScopedEnv lang("LANG", k.family.lang);
    ScopedEnv lcAll("LC_ALL", nullptr);
    ScopedEnv colorTerm("COLORTERM", k.family.colorTerm);
    korvane::test::OutputStateGuard output;
    DrainedPty pty(k.columns, k.rows);
    VtermScreen vt(k.columns, k.rows, k.family.utf8);

    InstallTerminalDriver();
    ErrorCode = 0;
    if (k.kinds & kAnswers)
        InitKeyboard(); // raw input, so the driver asks and hears the answers
    InitEnhancedVideo();
    ASSERT_EQ(ErrorCode, 0);
    ASSERT_EQ(ScreenWidth, k.columns);
    ASSERT_EQ(ScreenHeight, k.rows);
    vt.Feed(pty.Collect());
    if (k.kinds & kAnswers) {
        // The emulator knows left and right margins, not synchronized
        // output; it ignores the frames' marks, so say yes to those too.
        pty.Type(vt.TakeAnswers() + "\e[?2026;2$y");
        while (WaitForInput(100) && KeyboardInputPending())
            GetEnhancedKeyEvent();
        EXPECT_TRUE(LeftRightMarginsUsable());
        EXPECT_TRUE(SynchronizedOutput());
    }
    const bool altScreen = TerminalTable == ttXterm;
    EXPECT_EQ(vt.AltScreen(), altScreen);

    Painter painter(k.seed, k.family.utf8, k.kinds);
    int scrolled = 0, margins = 0;
    for (int frame = 0; frame < k.frames; ++frame) {
        painter.Frame();
        bool force = frame % 37 == 36;
        unsigned long writesBefore = TermWriteCalls;
        UpdateScreen(force);
        unsigned long writes = TermWriteCalls - writesBefore;
        std::string bytes = pty.Collect();
        vt.Feed(bytes);
        scrolled += bytes.find("\e[r") != std::string::npos || bytes.find("M\e[") != std::string::npos;
        margins += bytes.find("\e[?69h") != std::string::npos;
        std::string diff = CompareScreen(k.family, vt);
        if (!diff.empty()) {
            ADD_FAILURE() << "frame " << frame << (force ? " (forced)" : "") << ", " << bytes.size()
                          << " bytes in " << writes << " writes:\n"
                          << diff << "bytes: " << Escaped(bytes);
            break;
        }
    }

    // The runs with scrolling frames do scroll, and the margins are used.
    if (!(k.kinds & kOddClusters) && k.family.utf8) {
        EXPECT_GT(scrolled, 0);
    }
    if (k.kinds & kAnswers) {
        EXPECT_GT(margins, 0);
    }
    DoneEnhancedVideo();
    if (k.kinds & kAnswers)
        DoneKeyboard();
    vt.Feed(pty.Collect());
    EXPECT_FALSE(vt.AltScreen());
    EXPECT_TRUE(vt.CursorVisible());
    if (altScreen) { // back on the normal screen, which was never written
        for (int y = 0; y < k.rows; ++y)
            for (int x = 0; x < k.columns; ++x)
                ASSERT_EQ(Utf8(vt.Cell(x, y).text), " ") << x << ", " << y;
    }
}


// The same frames through the headless xterm.js terminal. It answers the
// synchronized-output request (so the updates go out bracketed) but not the
// margins request, so the margins stay unused.
class XtermJsRoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(XtermJsRoundTrip, TerminalShowsTheCellBuffer)
{
    const RoundTripCase& k = GetParam();
    ScopedEnv term("TERM", k.family.term);
    ScopedEnv lang("LANG", k.family.lang);
    ScopedEnv lcAll("LC_ALL", nullptr);
    ScopedEnv colorTerm("COLORTERM", k.family.colorTerm);
    korvane::test::OutputStateGuard output;
    DrainedPty pty(k.columns, k.rows);
    XtermJsScreen xt(k.columns, k.rows);

    InstallTerminalDriver();
    ErrorCode = 0;
    InitKeyboard(); // raw input, so the driver asks and hears the answers
    InitEnhancedVideo();
    ASSERT_EQ(ErrorCode, 0);
    xt.Feed(pty.Collect());
    pty.Type(xt.TakeAnswers());
    while (WaitForInput(100) && KeyboardInputPending())
        GetEnhancedKeyEvent();
    EXPECT_TRUE(SynchronizedOutput());
    EXPECT_FALSE(LeftRightMarginsUsable());
    xt.Read();
    EXPECT_TRUE(xt.AltScreen());

    Painter painter(k.seed, k.family.utf8, k.kinds);
    int synchronized = 0;
    for (int frame = 0; frame < k.frames; ++frame) {
        painter.Frame();
        const bool force = frame % 37 == 36;
        UpdateScreen(force);
        const std::string bytes = pty.Collect();
        synchronized += bytes.find("\e[?2026h") != std::string::npos;
        xt.Feed(bytes);
        xt.Read();
        const std::string diff = CompareScreen(k.family, xt);
        if (!diff.empty()) {
            ADD_FAILURE() << "frame " << frame << (force ? " (forced)" : "") << ", " << bytes.size() << " bytes:\n"
                          << diff << "bytes: " << Escaped(bytes);
            break;
        }
    }
    EXPECT_GT(synchronized, 0);
    DoneEnhancedVideo();
    DoneKeyboard();
    xt.Feed(pty.Collect());
    xt.Read();
    EXPECT_FALSE(xt.AltScreen());
    EXPECT_TRUE(xt.CursorVisible());
}

const Family xterm256{"xterm-256color", "C.UTF-8", false, true};
const Family linuxUtf8{"linux", "en_US.UTF-8", true, true};
const Family xtermLatin1{"xterm", "C", false, false};
const Family xtermDirect{"xterm-256color", "C.UTF-8", false, true, "truecolor"};

INSTANTIATE_TEST_SUITE_P(Families, VtermRoundTrip,
                         testing::Values(RoundTripCase{xterm256, 80, 25, 500, 1},
                                         RoundTripCase{xterm256, 240, 60, 250, 2},
                                         RoundTripCase{linuxUtf8, 80, 25, 500, 3},
                                         RoundTripCase{linuxUtf8, 240, 60, 200, 4},
                                         RoundTripCase{xtermLatin1, 80, 25, 300, 5},
                                         RoundTripCase{xterm256, 80, 25, 500, 6, kSpecialTexts},
                                         RoundTripCase{linuxUtf8, 80, 25, 300, 7, kSpecialTexts},
                                         RoundTripCase{xterm256, 80, 25, 400, 8, kOddClusters},
                                         RoundTripCase{xterm256, 120, 40, 400, 9, kAnswers | kSpecialTexts},
                                         RoundTripCase{xterm256, 240, 60, 150, 10, kAnswers},
                                         RoundTripCase{xtermDirect, 80, 25, 400, 14, kRgb},
                                         RoundTripCase{xtermDirect, 120, 40, 200, 15, kRgb | kAnswers | kSpecialTexts},
                                         RoundTripCase{xterm256, 80, 25, 300, 16, kRgb}),
                         CaseName);

INSTANTIATE_TEST_SUITE_P(XtermFamily, XtermJsRoundTrip,
                         testing::Values(RoundTripCase{xterm256, 80, 25, 300, 11},
                                         RoundTripCase{xterm256, 240, 60, 120, 12},
                                         RoundTripCase{xterm256, 120, 40, 200, 13, kSpecialTexts},
                                         RoundTripCase{xtermDirect, 80, 25, 300, 17, kRgb}),
                         CaseName);

} // namespace
} // namespace korvane
