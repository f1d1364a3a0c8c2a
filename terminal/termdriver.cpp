#include "terminal/termdriver.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>
#include <termios.h>
#include <unistd.h>
#include <unicode/utf16.h>

#include "terminal/clusterout.h"
#include "terminal/console.h"
#include "terminal/cursormoves.h"
#include "terminal/keyboard.h"
#include "terminal/profile.h"
#include "terminal/rowdiff.h"
#include "terminal/scrollbands.h"
#include "terminal/termio.h"
#include "terminal/unicode.h"
#include "terminal/vcsa.h"

namespace korvane {

uint16_t OutputCodePage = cpLatin1;
TTerminalKind TerminalKind = tmOrdinary;
TTerminalTable TerminalTable = ttVt100;
bool BrightViaBold = true;
bool BrightViaHighCodes = false;
TConsoleDeviceHooks ConsoleDeviceHooks{ConsoleDeviceOpen, ConsoleDeviceClose, ConsoleDeviceUpdate, ConsoleDeviceSetCursor};

using namespace output;

namespace {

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

// ---- slots ----

void DriverUpdateScreen(bool force)
{
    if (TerminalKind == tmConsoleDevice && ConsoleDeviceHooks.Update) {
        ConsoleDeviceHooks.Update(force);
        OldEnhancedVideoBuf = EnhancedVideoBuf;
        EnhancedVideoBuf.ClearMarks();
        OldEnhancedVideoBuf.ClearMarks();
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
        // From where the terminal's cursor is known to be; absolute when
        // that is not known.
        TOut out;
        AppendMove(out, known.x, known.y, x + 1, y + 1);
        TermWrite(out);
        known.x = x + 1;
        known.y = y + 1;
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
    // The terminal's own colours (not a look of the cells), the cursor at
    // home and every cell blank, as both buffers will be.
    known.lookKnown = false;
    known.x = known.y = 1;
    known.cellsKnown = true;
}

bool DriverSetVideoMode(const TVideoMode& mode)
{
    int cols = 0, rows = 0;
    if (!TermGetSize(cols, rows))
        return false;
    // The size asked for is the terminal's (as far as 16 bits hold it) or
    // the part of it the screen uses.
    const int usable = std::min(cols, kMaxScreenColumns), usableRows = std::min(rows, kMaxScreenRows);
    const auto fits = [](int asked, int size, int used) { return asked == used || asked == std::min(size, 0xFFFF); };
    if (!fits(mode.Row, rows, usableRows) || !fits(mode.Col, cols, usable))
        return false;
    ScreenWidth = uint16_t(usable);
    ScreenHeight = uint16_t(usableRows);
    ScreenColor = true;
    // Terminals move the cursor and rearrange what they show when resized.
    InvalidateTerminalState();
    return true;
}

// What an update may leave switched on if it is cut off half-way: the end
// of a synchronized frame, a scroll region, left and right margins.
std::string_view UpdateRestoreBytes()
{
    if (TerminalKind != tmOrdinary)
        return "";
    if (TerminalProfile().ModeRequests)
        return "\e[?2026l\e[r\e[?69l";
    return ScrollRegionsUsable() ? "\e[r" : "";
}

// What the update relies on beyond the family's table: whether erasing
// fills with the current background (the profile knows), and whether the
// terminal knows synchronized output (mode 2026) and left and right margins
// (mode 69), which it is asked; the key reader hands the answers to
// TerminalModeAnswer. Only where the profile says the terminal answers
// mode requests, and only while the input does not echo, so that an answer
// never shows up on the screen.
void LearnTerminalFeatures()
{
    const TTerminalProfile& profile = TerminalProfile();
    backColourErase = TerminalKind == tmOrdinary && profile.BackColourErase;
    if (!profile.ModeRequests || TerminalKind != tmOrdinary)
        return;
    termios t{};
    if (tcgetattr(TerminalInputFd, &t) != 0 || (t.c_lflag & ECHO))
        return;
    TermWrite("\e[?2026$p\e[?69$p");
}

// Every update switches automatic wrap off; the shell behind the program
// expects it on again.
constexpr std::string_view kWrapOn = "\e[?7h";
// Bracketed paste where the profile has it: the terminal marks pasted
// text, so the keyboard takes it as text and never as keys.
constexpr std::string_view kPasteOn = "\e[?2004h";
constexpr std::string_view kPasteOff = "\e[?2004l";

bool BracketsPaste() { return TerminalProfile().BracketedPaste && TerminalKind != tmConsoleDevice; }

// What puts the terminal back if the process dies without shutting down.
void RegisterEmergencyRestore()
{
    std::string bytes(UpdateRestoreBytes());
    bytes += "\e[0m";
    bytes += Cap(capExitLineDrawing);
    bytes += Cap(capCursorHome);
    // Shown, its blinking left as the user's settings have it.
    if (TerminalTable == ttXterm) {
        bytes += "\e[?25h";
    } else {
        bytes += Cap(capCursorNormal);
        bytes += Cap(capCursorReset);
    }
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
    // The width tables are built once, here rather than in an update.
    ExtendedGraphemeClusterDisplayWidth(u"\u6253");
    IsZeroWidthCodePoint(0x301);
    InvalidateTerminalState();
    const TTerminalProfile& profile = ResolveTerminalProfile();
    ForgetTerminalAnswers();
    backColourErase = false;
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
    OutputCodePage = profile.Utf8 ? uint16_t(cpUtf8) : uint16_t(cpLatin1);
    if (ConsoleNumber >= 0 && OutputCodePage != cpUtf8 && ConsoleDeviceHooks.Open && ConsoleDeviceHooks.Open()) {
        TerminalKind = tmConsoleDevice;
        OutputCodePage = 437;
    }
    TerminalTable = profile.Table;
    BrightViaHighCodes = profile.Bright == bcHighCodes;
    BrightViaBold = profile.Bright == bcBold;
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
    ScreenWidth = uint16_t(std::min(cols, kMaxScreenColumns));
    ScreenHeight = uint16_t(std::min(rows, kMaxScreenRows));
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
    LineDrawOn = Cap(capEnterLineDrawing);
    LineDrawOff = Cap(capExitLineDrawing);
    if (!LineDrawOn.empty() && !LineDrawOff.empty())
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
    LearnTerminalFeatures();
}

void DriverDone()
{
    InvalidateTerminalState();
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
    LineDrawOn.clear();
    LineDrawOff.clear();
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

TTerminalTable TerminalTableFor(const char* term) { return TerminalProfileFor(term).Table; }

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

void InvalidateTerminalState()
{
    known = TKnownState{};
}

void TerminalModeAnswer(unsigned mode, unsigned state) { TerminalProfileModeAnswer(mode, state); }

bool SynchronizedOutput() { return TerminalProfile().SynchronizedOutput; }
bool LeftRightMarginsUsable() { return TerminalProfile().LeftRightMargins != 0 && TerminalTable == ttXterm; }

void DecodeTerminalAnswer()
{
    // After "\e[?": parameter bytes, intermediate bytes, one final byte.
    unsigned params[2] = {0, 0};
    int index = 0;
    bool dollar = false;
    for (int length = 0; length < 64; ++length) {
        uint8_t c;
        if (!KeyboardReadByte(c, kTerminalAnswerWaitMs))
            return; // cut off: dropped
        if (c >= '0' && c <= '9') {
            if (index < 2 && params[index] < 100000)
                params[index] = params[index] * 10 + unsigned(c - '0');
        } else if (c == ';') {
            ++index;
        } else if (c >= 0x3C && c <= 0x3F) {
            // other parameter bytes: not part of an answer we asked for
            index = 2;
        } else if (c >= 0x20 && c <= 0x2F) {
            dollar = c == '$';
        } else if (c >= 0x40 && c <= 0x7E) {
            if (c == 'y' && dollar && index == 1)
                TerminalModeAnswer(params[0], params[1]);
            return;
        } else {
            KeyboardPutBackByte(c); // not part of a control sequence
            return;
        }
    }
}

} // namespace korvane
