#include "terminal/termdriver.h"

#include <algorithm>

#include "terminal/clusterout.h"
#include "terminal/console.h"
#include "terminal/cursormoves.h"
#include "terminal/profile.h"
#include "terminal/rowdiff.h"
#include "terminal/termanswers.h"
#include "terminal/termstartup.h"
#include "terminal/termio.h"
#include "terminal/vcsa.h"

namespace korvane {

namespace {

// What the driver's start works out from the terminal and its profile.
struct TDriverRun {
    uint16_t OutputCodePage = cpLatin1;
    TTerminalKind TerminalKind = tmOrdinary;
    TTerminalTable TerminalTable = ttVt100;
    bool BrightViaBold = true;
    bool BrightViaHighCodes = false;
    TColourDepth OutputColourDepth = cd16;
};

// The driver's public state. The console-device hooks are a setting (set
// before the start, kept by it); Run is run-time state, put back at each
// start (output::ResetDriverRun) with the rest of the driver's (the start-up,
// the update, the learnt modes, the line-drawing strings).
// ResetTerminalDriverState puts back both.
struct TDriverState {
    // Settings.
    TConsoleDeviceHooks ConsoleDeviceHooks{ConsoleDeviceOpen, ConsoleDeviceClose, ConsoleDeviceUpdate,
                                           ConsoleDeviceSetCursor};
    // Run-time.
    TDriverRun Run;
};
TDriverState Ds;

} // namespace

uint16_t& OutputCodePage = Ds.Run.OutputCodePage;
TTerminalKind& TerminalKind = Ds.Run.TerminalKind;
TTerminalTable& TerminalTable = Ds.Run.TerminalTable;
bool& BrightViaBold = Ds.Run.BrightViaBold;
bool& BrightViaHighCodes = Ds.Run.BrightViaHighCodes;
TColourDepth& OutputColourDepth = Ds.Run.OutputColourDepth;
TConsoleDeviceHooks& ConsoleDeviceHooks = Ds.ConsoleDeviceHooks;

namespace output {

void ResetDriverRun()
{
    Ds.Run = TDriverRun{};
    ResetStartupState();
    ResetUpdateState();
    ForgetLearnedModes();
    LineDrawOn.clear();
    LineDrawOff.clear();
}

} // namespace output

void ResetTerminalDriverState()
{
    Ds = TDriverState{};
    output::ResetDriverRun();
}

using namespace output;

std::string Base64(std::string_view bytes)
{
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const uint32_t v = uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8 | uint8_t(bytes[i + 2]);
        out += digits[v >> 18];
        out += digits[v >> 12 & 63];
        out += digits[v >> 6 & 63];
        out += digits[v & 63];
    }
    if (i < bytes.size()) {
        const bool two = i + 1 < bytes.size();
        const uint32_t v = uint32_t(uint8_t(bytes[i])) << 16 | (two ? uint32_t(uint8_t(bytes[i + 1])) << 8 : 0);
        out += digits[v >> 18];
        out += digits[v >> 12 & 63];
        out += two ? digits[v >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}

bool SendTerminalClipboard(std::string_view utf8)
{
    if (!DriverRunning() || TerminalKind != tmOrdinary || !TerminalProfile().ClipboardWrites ||
        utf8.size() > kMaxTerminalClipboard)
        return false;
    TermWrite("\e]52;c;" + Base64(utf8) + "\a");
    return true;
}

// The slots of the driver table; start-up and shut-down are in
// termstartup.cpp, the update in rowdiff.cpp.
namespace {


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
uint16_t DriverGetCapabilities() { return cpUnderLine | cpBlink | cpColor; }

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

} // namespace korvane
