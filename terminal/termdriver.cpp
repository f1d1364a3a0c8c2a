#include "terminal/termdriver.h"

#include <cstdlib>
#include <cstring>
#include <vector>
#include <termios.h>
#include <unistd.h>
#include <unicode/utf16.h>

#include "terminal/console.h"
#include "terminal/termio.h"
#include "terminal/unicode.h"
#include "terminal/vcsa.h"

namespace korvane {

#define SO "\x0E"
#define SI "\x0F"

const TTerminalCapabilities TerminalTables[ttCount] = {
    {"ansi", {"\e[11m", "\e[10m", "\e[H\e[J", "\e[H", "", "", "", "", "", "", "", ""}},
    {"cons", {"", "", "\e[H\e[J", "\e[H", "\e[=0C", "\e[=1C", "\e[=1C", "", "", "", "", ""}},
    {"linux", {"\e[11m", "\e[10m", "\e[H\e[J", "\e[H", "\e[?25h\e[?0c", "\e[?0c", "\e[?6c", "\e[?1c", "", "", "", ""}},
    {"vt100", {SO, SI, "\e[H\e[J", "\e[H", "", "", "", "", "", "", "\e[?7l", "\e(B\e)0"}},
    {"vt220", {"\e(0", "\e(B", "\e[H\e[J", "\e[H", "", "", "", "", "", "", "\e[?7l", "\e)0"}},
    {"xterm",
     {SO, SI, "\e[H\e[2J", "\e[H", "\e[?12l\e[?25h", "\e[?12;25h", "\e[?12;25h", "\e[?25l", "\e[?1049h",
      "\e[?1049l", "\e[?7l", "\e(B\e)0"}},
    {"beterm", {"", "", "\e[H\e[J", "\e[H", "\e[?25h", "", "", "\e[?25l", "", "", "", ""}},
};

uint16_t OutputCodePage = cpLatin1;
TTerminalKind TerminalKind = tmOrdinary;
TTerminalTable TerminalTable = ttVt100;
bool BrightViaBold = true;
bool BrightViaHighCodes = false;
TConsoleDeviceHooks ConsoleDeviceHooks{ConsoleDeviceOpen, ConsoleDeviceClose, ConsoleDeviceUpdate, ConsoleDeviceSetCursor};

namespace {

struct TFamilyName {
    const char* name;
    TTerminalTable table;
};
const TFamilyName familyNames[] = {
    {"ansi", ttAnsi},     {"cons", ttCons},   {"eterm", ttXterm},  {"gnome", ttXterm},
    {"konsole", ttXterm}, {"rxvt", ttXterm},  {"screen", ttXterm}, {"xterm", ttXterm},
    {"linux", ttLinux},   {"vt100", ttVt100}, {"vt220", ttVt220},  {"beterm", ttBeterm},
    // Terminals of today that speak xterm's sequences under names of their
    // own ("st" alone is matched whole, below).
    {"tmux", ttXterm},    {"alacritty", ttXterm}, {"foot", ttXterm}, {"st-", ttXterm},
    {"wezterm", ttXterm}, {"contour", ttXterm},
};

std::string lineDrawOn, lineDrawOff;
uint16_t cursorType = 255;
termios startupSettings{}, runningSettings{};
bool haveSettings = false;
bool startupWasRaw = false;

const TTerminalCapabilities& Caps() { return TerminalTables[TerminalTable]; }
std::string_view Cap(TTerminalCapability c) { return Caps().Entries[c]; }
void SendCap(TTerminalCapability c)
{
    if (!Cap(c).empty())
        TermWrite(Cap(c));
}

bool IsRaw(const termios& t)
{
    return !(t.c_iflag & (IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON)) &&
           !(t.c_lflag & (ISIG | ICANON | ECHO | ECHONL | IEXTEN));
}

void MakeRaw(termios& t)
{
    t.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    t.c_lflag &= ~tcflag_t(ISIG | ICANON | ECHO | ECHONL | IEXTEN);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
}

void AppendNumber(std::string& out, unsigned n)
{
    char digits[12];
    int len = 0;
    do {
        digits[len++] = char('0' + n % 10);
        n /= 10;
    } while (n);
    while (len)
        out.push_back(digits[--len]);
}

// Cursor movement between 1-based positions. An unknown row is -1; the
// column alone can be unknown (-1) after a wide cluster that ended at the
// right margin, where terminals disagree on where the cursor stops.
void AppendMove(std::string& out, int ox, int oy, int x, int y)
{
    if (oy == y && ox > ScreenWidth)
        ox = ScreenWidth; // with wrap off the cursor stops in the last column
    if (x == 1 && y == oy + 1 && oy > 0 && TerminalKind != tmCons) {
        out += "\r\n";
    } else if (y == oy && oy > 0 && (ox > 0 || x == 1)) {
        if (x == ox)
            return;
        if (x == 1) {
            out += '\r';
        } else {
            out += "\e[";
            AppendNumber(out, unsigned(x > ox ? x - ox : ox - x));
            out += x > ox ? 'C' : 'D';
        }
    } else if (x == ox && oy > 0) {
        out += "\e[";
        AppendNumber(out, unsigned(y > oy ? y - oy : oy - y));
        out += y > oy ? 'B' : 'A';
    } else {
        out += "\e[";
        AppendNumber(out, unsigned(y));
        out += ';';
        AppendNumber(out, unsigned(x));
        out += 'H';
    }
}

// ---- attributes ----

const char colourDigit[] = "04261537";

// PC colour index (bit 0 blue, 1 green, 2 red, 3 bright) as the terminal's
// palette index; 16..255 are the same in both.
unsigned AnsiIndex(unsigned c)
{
    return c < 16 ? unsigned(colourDigit[c & 7] - '0') + (c & 8) : c;
}

// Both colours below 16 go through the 16-colour codes, where a bright
// background is shown as blink.
inline bool Path16(unsigned f, unsigned b) { return f <= 15 && b <= 15; }

// What the terminal's rendition is set to for a cell look.
struct TRendition {
    bool bold, faint, italic, blinkSlow, blinkFast, inverse, invisible, crossed;
    uint8_t underline; // 0 none, 1 single, 2 double
    unsigned fg, bg;   // palette indices as the terminal shows them
    bool fg16, bg16;   // sent through the 16-colour codes
};

TRendition RenditionOf(unsigned f, unsigned b, uint16_t a)
{
    TRendition r{};
    bool path16 = Path16(f, b);
    r.bold = (a & evaBold) || (BrightViaBold && path16 && (f & 8));
    r.faint = a & evaFaint;
    r.italic = a & evaItalicized;
    r.underline = (a & evaDoublyUnderlined) ? 2 : (a & evaUnderlined) ? 1 : 0;
    r.blinkSlow = (a & evaBlinkSlow) || (path16 && (b & 8));
    r.blinkFast = a & evaBlinkFast;
    r.inverse = a & evaInverse;
    r.invisible = a & evaInvisible;
    r.crossed = a & evaCrossedOut;
    if (path16) {
        r.fg = BrightViaHighCodes ? AnsiIndex(f) : AnsiIndex(f & 7);
        r.bg = AnsiIndex(b & 7);
    } else {
        r.fg = AnsiIndex(f);
        r.bg = AnsiIndex(b);
    }
    r.fg16 = r.fg < 8 || (path16 && r.fg < 16);
    r.bg16 = r.bg < 8;
    return r;
}

struct TLook {
    uint8_t fg = 7, bg = 0;
    uint16_t attrs = 0;
    bool operator==(const TLook&) const = default;
};

// Appends the SGR sequence that turns the rendition of `from` into that of
// `to`; nothing when they render the same.
void AppendAttributes(std::string& out, const TLook& from, const TLook& to)
{
    TRendition o = RenditionOf(from.fg, from.bg, from.attrs);
    TRendition n = RenditionOf(to.fg, to.bg, to.attrs);
    size_t start = out.size();
    out += "\e[";
    size_t params = out.size();

    // Switch off first, in attribute order; a shared "off" code clears its
    // partner too, which is then switched on again below.
    if ((o.bold && !n.bold) || (o.faint && !n.faint)) {
        out += "22;";
        o.bold = o.faint = false;
    }
    if (o.italic && !n.italic) { out += "23;"; o.italic = false; }
    if (o.underline && !n.underline) { out += "24;"; o.underline = 0; }
    if ((o.blinkSlow && !n.blinkSlow) || (o.blinkFast && !n.blinkFast)) {
        out += "25;";
        o.blinkSlow = o.blinkFast = false;
    }
    if (o.inverse && !n.inverse) { out += "27;"; o.inverse = false; }
    if (o.invisible && !n.invisible) { out += "28;"; o.invisible = false; }
    if (o.crossed && !n.crossed) { out += "29;"; o.crossed = false; }

    if (n.bold && !o.bold) out += "1;";
    if (n.faint && !o.faint) out += "2;";
    if (n.italic && !o.italic) out += "3;";
    if (n.underline != o.underline) out += n.underline == 2 ? "21;" : "4;";
    if (n.blinkSlow && !o.blinkSlow) out += "5;";
    if (n.blinkFast && !o.blinkFast) out += "6;";
    if (n.inverse && !o.inverse) out += "7;";
    if (n.invisible && !o.invisible) out += "8;";
    if (n.crossed && !o.crossed) out += "9;";

    if (n.fg != o.fg) {
        if (n.fg16) {
            out += n.fg < 8 ? '3' : '9';
            out += char('0' + (n.fg & 7));
            out += ';';
        } else {
            out += "38;5;";
            AppendNumber(out, n.fg);
            out += ';';
        }
    }
    if (n.bg != o.bg) {
        if (n.bg16) {
            out += '4';
            out += char('0' + n.bg);
            out += ';';
        } else {
            out += "48;5;";
            AppendNumber(out, n.bg);
            out += ';';
        }
    }
    if (out.size() == params)
        out.resize(start);
    else
        out.back() = 'm';
}

// Spaces show their foreground only through these attributes.
constexpr uint16_t kForegroundVisibleInBlank = evaUnderlined | evaDoublyUnderlined | evaCrossedOut | evaInverse;

// ---- cluster output ----

bool IsControl(char16_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

// Control characters never reach the terminal as such: C0 and DEL become
// their glyphs, C1 a replacement character.
char16_t ControlGlyph(char16_t c)
{
    if (c < 0x20)
        return ControlCodeGlyphs[c];
    return c == 0x7F ? GlyphDel : char16_t(0xFFFD);
}

char AsciiReplacement(char16_t c)
{
    switch (c) {
    case 0x2190: case 0x25C4: return '<';
    case 0x2191: case 0x25B2: return '^';
    case 0x2192: case 0x25BA: return '>';
    case 0x2193: case 0x25BC: return 'v';
    case 0x2195: return '|';
    case 0x25A0: return '*';
    default: return 0;
    }
}

void AppendCluster(std::string& out, std::u16string_view text)
{
    char16_t buf[16];
    std::u16string safe;
    for (size_t i = 0; i < text.size(); ++i) {
        if (IsControl(text[i])) {
            // Rare: copy once and replace every control in it.
            if (text.size() <= 16) {
                std::memcpy(buf, text.data(), text.size() * sizeof(char16_t));
                for (size_t j = 0; j < text.size(); ++j)
                    if (IsControl(buf[j]))
                        buf[j] = ControlGlyph(buf[j]);
                text = std::u16string_view(buf, text.size());
            } else {
                safe.assign(text);
                for (char16_t& ch : safe)
                    if (IsControl(ch))
                        ch = ControlGlyph(ch);
                text = safe;
            }
            break;
        }
    }
    if (OutputCodePage == cpUtf8) {
        if (text.size() == 1 && text[0] < 0x80)
            out += char(text[0]);
        else
            AppendUtf8(out, text);
        return;
    }
    if (text.size() == 1) {
        char16_t c = text[0];
        if (c < 0x80) {
            out += char(c);
            return;
        }
        if (!lineDrawOn.empty() && !lineDrawOff.empty()) {
            if (char letter = LineDrawingChar(c)) {
                out += lineDrawOn;
                out += letter;
                out += lineDrawOff;
                return;
            }
        }
    }
    // A single-byte terminal shows one byte per column, so a cluster gets
    // exactly its width in bytes: its composed form when that is one
    // character (e + U+0301 is é), else its base character alone, and a
    // wide one a blank after it.
    std::u16string composed;
    std::u16string_view shown = text;
    if (text.size() > 1) {
        composed = ComposeCanonical(text);
        shown = composed;
    }
    size_t baseLength = (shown.size() > 1 && U16_IS_LEAD(shown[0]) && U16_IS_TRAIL(shown[1])) ? 2 : 1;
    size_t before = out.size();
    AppendInCodePage(out, shown.substr(0, baseLength), OutputCodePage);
    if (text.size() == 1 && out.size() == before + 1 && out.back() == '?' && text[0] != u'?')
        if (char r = AsciiReplacement(text[0]))
            out.back() = r;
    if (ExtendedGraphemeClusterDisplayWidth(text) == 2)
        out += ' ';
}

// ---- the update ----

struct TUpdate {
    std::string out;
    int knownX = -1, knownY = -1;
    bool mustSetPosition = true;
    TLook known;
    int pendingBreaks = 0;
    // Pending run of blanks.
    int runLength = 0;
    TLook runLook;

    void BeginItem()
    {
        for (; pendingBreaks > 0; --pendingBreaks)
            out += "\r\n";
    }
    void SetLook(const TLook& look)
    {
        if (look == known)
            return;
        BeginItem();
        AppendAttributes(out, known, look);
        known = look;
    }
    void FlushRun(int c, int r)
    {
        if (runLength <= 0)
            return;
        TLook look = runLook;
        // The foreground of a blank is not seen, so the known one can stay,
        // unless that would move the background to the other colour path.
        if (!(look.attrs & kForegroundVisibleInBlank) && Path16(known.fg, look.bg) == Path16(look.fg, look.bg))
            look.fg = known.fg;
        SetLook(look);
        BeginItem();
        out.append(size_t(runLength), ' ');
        knownX = c;
        knownY = r;
        runLength = 0;
    }
    void MoveTo(int x, int y)
    {
        BeginItem();
        AppendMove(out, knownX, knownY, x, y);
        knownX = x;
        knownY = y;
    }
};

TUpdate update; // reused so its buffer keeps its capacity

TLook LookOf(const TEnhancedVideoCell& c)
{
    return TLook{c.ForegroundColor(), c.BackgroundColor(), c.Attributes()};
}

bool BlankJoins(const TLook& run, const TLook& cell)
{
    if (run.bg != cell.bg || run.attrs != cell.attrs || Path16(run.fg, run.bg) != Path16(cell.fg, cell.bg))
        return false;
    return !(cell.attrs & kForegroundVisibleInBlank) || run.fg == cell.fg;
}

inline int CellWidth(const TEnhancedVideoCell& c)
{
    std::u16string_view t = c.TextView();
    if (t.size() == 1 && t[0] < 0x1100)
        return 1;
    return ExtendedGraphemeClusterDisplayWidth(t);
}

// Writes one non-blank cell at the current position.
void WriteCell(TUpdate& u, const TEnhancedVideoCell& cell)
{
    u.SetLook(LookOf(cell));
    u.BeginItem();
    AppendCluster(u.out, cell.TextView());
}

// Which cells of OldEnhancedVideoBuf start a wide cluster: the terminal's
// layout. Kept from one update to the next; rebuilt when the size changes.
std::vector<uint8_t> oldLayout;

void RebuildOldLayout(size_t cells)
{
    oldLayout.assign(cells, 0);
    const int width = ScreenWidth;
    for (size_t row = 0; width > 0 && row * width < cells; ++row) {
        for (int c = 0; c < width; ++c) {
            size_t i = row * width + c;
            if (CellWidth(OldEnhancedVideoBuf[i]) == 2) {
                oldLayout[i] = 1;
                ++c;
            }
        }
    }
}

void TerminalUpdate(bool force)
{
    TUpdate& u = update;
    u.out.clear();
    u.knownX = u.knownY = -1;
    u.mustSetPosition = true;
    u.known = TLook{};
    u.pendingBreaks = 0;
    u.runLength = 0;

    u.out += "\e[0;40;37m\e[?7l";
    const int width = ScreenWidth, height = ScreenHeight;
    const size_t cells = size_t(width) * height;
    if (EnhancedVideoBuf.size() < cells || OldEnhancedVideoBuf.size() < cells)
        return;
    if (oldLayout.size() != cells)
        RebuildOldLayout(cells);
    const TEnhancedVideoCell* nb = EnhancedVideoBuf.data();
    TEnhancedVideoCell* ob = OldEnhancedVideoBuf.data();
    const bool consTail = TerminalKind == tmCons && width >= 2 && height >= 1 && !(nb[cells - 2] == ob[cells - 2]);

    for (int r = 1; r <= height; ++r) {
        const int count = (TerminalKind == tmCons && r == height) ? width - 2 : width;
        const TEnhancedVideoCell* nrow = nb + size_t(r - 1) * width;
        TEnhancedVideoCell* orow = ob + size_t(r - 1) * width;
        uint8_t* layout = oldLayout.data() + size_t(r - 1) * width;
        u.runLength = 0;
        // Cells have no undefined bytes: a row with the same bytes is
        // unchanged, and so is its layout.
        if (!force && std::memcmp(static_cast<const void*>(nrow), static_cast<const void*>(orow),
                                  size_t(width) * sizeof(TEnhancedVideoCell)) == 0) {
            u.mustSetPosition = true;
            continue;
        }
        bool skipNext = false;
        // A cell written over the left half of an old wide cluster makes the
        // terminal blank its right half, which must then be written again
        // even when unchanged.
        int forceColumn = 0;
        for (int c = 1; c <= count; ++c) {
            const TEnhancedVideoCell& n = nrow[c - 1];
            const TEnhancedVideoCell& o = orow[c - 1];
            const bool oldWideHere = layout[c - 1];
            if (skipNext) {
                skipNext = false;
                layout[c - 1] = 0;
                continue;
            }
            const int w = CellWidth(n);
            layout[c - 1] = w == 2;
            if (!force && c != forceColumn) {
                bool unchanged = n == o;
                if (unchanged && w >= 2 && c < width)
                    unchanged = nrow[c] == orow[c];
                if (unchanged) {
                    u.FlushRun(c, r);
                    u.mustSetPosition = true;
                    if (w == 2)
                        skipNext = true;
                    continue;
                }
            }
            if (u.mustSetPosition) {
                u.MoveTo(c, r);
                u.mustSetPosition = false;
            }
            // The last column this cell covers; if an old wide cluster starts
            // there, the column after it needs writing.
            if (w == 2) {
                if (c < width && layout[c])
                    forceColumn = c + 2;
            } else if (oldWideHere) {
                forceColumn = c + 1;
            }
            if (n.IsUnit(u' ')) {
                TLook look = LookOf(n);
                if (u.runLength > 0 && !BlankJoins(u.runLook, look))
                    u.FlushRun(c, r);
                if (u.runLength == 0)
                    u.runLook = look;
                ++u.runLength;
                continue;
            }
            u.FlushRun(c, r);
            WriteCell(u, n);
            if (w == 2) {
                u.knownX = c + 2 > width ? -1 : c + 2;
                skipNext = true;
            } else {
                u.knownX = c + 1;
            }
            u.knownY = r;
        }
        u.FlushRun(count + 1, r);
        if (force)
            ++u.pendingBreaks;
        else
            u.mustSetPosition = true;
        // The terminal now shows this row.
        for (int c = 0; c < width; ++c)
            if (!(orow[c] == nrow[c]))
                orow[c] = nrow[c];
    }
    u.pendingBreaks = 0;

    if (consTail) {
        size_t last = cells - 1, before = cells - 2;
        u.MoveTo(width, height);
        u.out += '\b';
        WriteCell(u, nb[last]);
        u.out += "\b\e[1@";
        WriteCell(u, nb[before]);
        u.knownX = u.knownY = -1;
    }
    u.MoveTo(CursorX + 1, CursorY + 1);
    TermWrite(u.out);
}

// ---- slots ----

void DriverUpdateScreen(bool force)
{
    if (TerminalKind == tmConsoleDevice && ConsoleDeviceHooks.Update) {
        ConsoleDeviceHooks.Update(force);
        OldEnhancedVideoBuf = EnhancedVideoBuf;
        oldLayout.clear();
    } else {
        TerminalUpdate(force); // brings OldEnhancedVideoBuf along row by row
    }
}

void DriverSetCursorType(uint16_t type)
{
    if (type == cursorType)
        return;
    cursorType = type;
    if (type == crHidden)
        SendCap(capCursorHidden);
    else if (type == crBlock)
        SendCap(capCursorBlock);
    else
        SendCap(capCursorNormal);
}

uint16_t DriverGetCursorType() { return cursorType; }
uint16_t DriverGetCapabilities() { return 7; }

void DriverSetCursorPos(uint16_t x, uint16_t y)
{
    if (x == CursorX && y == CursorY)
        return;
    if (TerminalKind == tmConsoleDevice && ConsoleDeviceHooks.SetCursor) {
        ConsoleDeviceHooks.SetCursor(x, y);
    } else {
        std::string out;
        AppendMove(out, CursorX + 1, CursorY + 1, x + 1, y + 1);
        TermWrite(out);
    }
    CursorX = x;
    CursorY = y;
}

void DriverClearScreen()
{
    oldLayout.clear(); // both buffers become blanks
    if (TerminalKind == tmConsoleDevice) {
        DriverUpdateScreen(true);
        return;
    }
    std::string out = "\e[0m";
    out += Cap(capClearScreen);
    TermWrite(out);
}

bool DriverSetVideoMode(const TVideoMode& mode)
{
    int cols = 0, rows = 0;
    if (!TermGetSize(cols, rows))
        return false;
    int usable = cols > 240 ? 240 : cols;
    if (mode.Row != rows || (mode.Col != cols && mode.Col != usable))
        return false;
    ScreenWidth = uint16_t(usable);
    ScreenHeight = mode.Row;
    ScreenColor = true;
    return true;
}

// Every update switches automatic wrap off; the shell behind the program
// expects it on again.
constexpr std::string_view kWrapOn = "\e[?7h";
// Bracketed paste on the xterm family: the terminal marks pasted text, so
// the keyboard takes it as text and never as keys.
constexpr std::string_view kPasteOn = "\e[?2004h";
constexpr std::string_view kPasteOff = "\e[?2004l";

bool BracketsPaste() { return TerminalTable == ttXterm && TerminalKind != tmConsoleDevice; }

// What puts the terminal back if the process dies without shutting down.
void RegisterEmergencyRestore()
{
    std::string bytes = "\e[0m";
    bytes += Cap(capExitLineDrawing);
    bytes += Cap(capCursorHome);
    bytes += Cap(capCursorNormal);
    bytes += Cap(capCursorReset);
    bytes += kWrapOn;
    if (BracketsPaste())
        bytes += kPasteOff;
    bytes += Cap(capExitAltScreen);
    TermSetRestoreBytes(rsScreen, bytes);
    if (haveSettings)
        TermSetRestoreSettings(rsScreen, TerminalOutputFd, &startupSettings);
}

void DriverInit()
{
    termios t{};
    if (tcgetattr(TerminalInputFd, &t) != 0) {
        ErrorCode = errVioNotTerminal;
        return;
    }
    if (tcgetattr(TerminalOutputFd, &startupSettings) != 0) {
        // Escape sequences must not go into a file or a pipe.
        ErrorCode = errVioOutputNotTerminal;
        return;
    }
    haveSettings = true;
    startupWasRaw = IsRaw(startupSettings);

    TerminalKind = tmOrdinary;
    TerminalTable = ttVt100;
    OutputCodePage = LangIsUtf8() ? uint16_t(cpUtf8) : uint16_t(cpLatin1);
    if (ConsoleNumber >= 0 && OutputCodePage != cpUtf8 && ConsoleDeviceHooks.Open && ConsoleDeviceHooks.Open()) {
        TerminalKind = tmConsoleDevice;
        OutputCodePage = 437;
    }
    TerminalTable = TerminalTableFor(std::getenv("TERM"));
    if (TerminalTable == ttXterm) {
        BrightViaHighCodes = true;
        BrightViaBold = false;
    } else {
        BrightViaHighCodes = false;
        BrightViaBold = TerminalTable != ttBeterm;
    }
    if (TerminalTable == ttCons)
        TerminalKind = tmCons;
    if (TerminalKind != tmConsoleDevice && OutputCodePage != cpUtf8) {
        if (TerminalTable == ttLinux) {
            TermWrite("\e%@\e(U\e[3h");
            OutputCodePage = 437;
        } else {
            TermWrite("\e%@\e(B");
        }
    }

    int cols = 0, rows = 0;
    TermGetSize(cols, rows);
    if (cols == 0) cols = 80;
    if (rows == 0) rows = 25;
    ScreenWidth = uint16_t(cols > 240 ? 240 : cols);
    ScreenHeight = uint16_t(rows > 0xFFFF ? 0xFFFF : rows);
    CursorX = CursorY = 0;
    cursorType = 255;
    ScreenColor = true;

    if (TerminalKind != tmConsoleDevice) {
        SendCap(capEnterAltScreen);
        if (BracketsPaste())
            TermWrite(kPasteOn);
        SendCap(capCursorHome);
        SendCap(capCursorNormal);
        SendCap(capCursorReset);
        SetCursorType(crUnderline);
        if (TerminalKind == tmCons)
            SendCap(capWrapOff);
    }
    lineDrawOn = Cap(capEnterLineDrawing);
    lineDrawOff = Cap(capExitLineDrawing);
    if (!lineDrawOn.empty() && !lineDrawOff.empty())
        SendCap(capCharsetSetup);

    tcgetattr(TerminalOutputFd, &runningSettings);
    if (startupWasRaw)
        MakeRaw(runningSettings);
    tcsetattr(TerminalOutputFd, TCSANOW, &runningSettings);

    if (OutputCodePage == 437 || OutputCodePage == 850 || OutputCodePage == 852 || OutputCodePage == 866) {
        if (const char* font = std::getenv("CONSOLEFONT_CP")) {
            std::string up(font);
            for (char& ch : up)
                if (ch >= 'a' && ch <= 'z')
                    ch = char(ch - 'a' + 'A');
            if (up == "CP437")
                OutputCodePage = 437;
            else if (up == "CP850")
                OutputCodePage = 850;
        }
    }
    switch (OutputCodePage) {
    case 28591: ActiveCodePage = 850; break;
    case 28592: ActiveCodePage = 852; break;
    case 28595: ActiveCodePage = 866; break;
    case 437: case 850: case 852: case 866: ActiveCodePage = OutputCodePage; break;
    default: ActiveCodePage = 437; break;
    }
    RegisterEmergencyRestore();
}

void DriverDone()
{
    if (haveSettings)
        tcsetattr(TerminalOutputFd, TCSANOW, &runningSettings);
    SetCursorType(crUnderline);
    if (TerminalKind == tmConsoleDevice) {
        SetCursorPos(0, 0);
        if (ConsoleDeviceHooks.Close)
            ConsoleDeviceHooks.Close();
    } else {
        std::string out;
        out += Cap(capCursorHome);
        out += Cap(capCursorNormal);
        out += Cap(capCursorReset);
        out += "\e[H";
        out += kWrapOn;
        if (BracketsPaste())
            out += kPasteOff;
        out += Cap(capExitAltScreen);
        if (TerminalTable == ttLinux && OutputCodePage != cpUtf8)
            out += "\e(K";
        TermWrite(out);
    }
    lineDrawOn.clear();
    lineDrawOff.clear();
    if (haveSettings) {
        termios current{}, restore = startupSettings;
        if (tcgetattr(TerminalOutputFd, &current) == 0 && IsRaw(current))
            MakeRaw(restore);
        tcsetattr(TerminalOutputFd, TCSANOW, &restore);
        haveSettings = false;
    }
    TermClearRestore(rsScreen);
}

} // namespace

TTerminalTable TerminalTableFor(const char* term)
{
    TTerminalTable table = ttVt100;
    if (!term)
        return table;
    for (const TFamilyName& f : familyNames)
        if (std::strncmp(term, f.name, std::strlen(f.name)) == 0)
            table = f.table;
    if (std::strcmp(term, "st") == 0)
        table = ttXterm;
    return table;
}

char LineDrawingChar(char16_t c)
{
    switch (c) {
    case 0x00A3: return '}';
    case 0x00B0: return 'f';
    case 0x00B1: return 'g';
    case 0x00B7: return '~';
    case 0x03A0: return '{';
    case 0x2260: return '|';
    case 0x2264: return 'y';
    case 0x2265: return 'z';
    case 0x23BA: return 'o';
    case 0x23BB: return 'p';
    case 0x23BC: return 'r';
    case 0x23BD: return 's';
    case 0x2409: return 'b';
    case 0x240A: return 'e';
    case 0x240B: return 'i';
    case 0x240C: return 'c';
    case 0x240D: return 'd';
    case 0x2424: return 'h';
    case 0x2500: case 0x2550: return 'q';
    case 0x2502: case 0x2551: return 'x';
    case 0x250C: return 'l';
    case 0x2510: return 'k';
    case 0x2514: return 'm';
    case 0x2518: return 'j';
    case 0x251C: return 't';
    case 0x2524: return 'u';
    case 0x252C: return 'w';
    case 0x2534: return 'v';
    case 0x253C: return 'n';
    case 0x2580: case 0x2584: return 'a';
    case 0x25C6: return '`';
    default: break;
    }
    if (c >= 0x2552 && c <= 0x256C) {
        static const char letters[] = "lllkkkmmmjjjtttuuuwwwvvvnnn";
        return letters[c - 0x2552];
    }
    if (c >= 0x2591 && c <= 0x2593)
        return 'a';
    return 0;
}

TVideoDriver TerminalVideoDriver()
{
    TVideoDriver d;
    d.InitEnhancedDriver = DriverInit;
    d.DoneDriver = DriverDone;
    d.UpdateScreen = DriverUpdateScreen;
    d.ClearScreen = DriverClearScreen;
    d.SetVideoMode = DriverSetVideoMode;
    d.SetCursorPos = DriverSetCursorPos;
    d.GetCursorType = DriverGetCursorType;
    d.SetCursorType = DriverSetCursorType;
    d.GetCapabilities = DriverGetCapabilities;
    return d;
}

void InstallTerminalDriver()
{
    SetVideoDriver(TerminalVideoDriver());
}

} // namespace korvane
