#include "terminal/termstartup.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <termios.h>

#include "terminal/clusterout.h"
#include "terminal/console.h"
#include "terminal/rowdiff.h"
#include "terminal/termanswers.h"
#include "terminal/termdriver.h"
#include "terminal/termio.h"
#include "terminal/unicode.h"
#include "terminal/video.h"

namespace korvane::output {

namespace {

// What the start-up found and sent: all run-time state, put back by
// ResetStartupState when the driver starts.
struct TStartupState {
    uint16_t CursorType = 255;
    termios StartupSettings{}; // the terminal's settings before the start
    termios RunningSettings{};
    bool HaveSettings = false;
    bool StartupWasRaw = false;
};
TStartupState St;

} // namespace

uint16_t& cursorType = St.CursorType;

void ResetStartupState() { St = TStartupState{}; }

// A terminal known from its terminfo entry has the entry's strings.
std::string_view Cap(TTerminalCapability c)
{
    const TTerminalProfile& p = TerminalProfile();
    return p.FromTerminfo ? std::string_view(p.TerminfoCaps[c]) : std::string_view(TerminalTables[TerminalTable].Entries[c]);
}

void SendCap(TTerminalCapability c)
{
    if (!Cap(c).empty())
        TermWrite(Cap(c));
}

namespace {

termios& startupSettings = St.StartupSettings;
termios& runningSettings = St.RunningSettings;
bool& haveSettings = St.HaveSettings;
bool& startupWasRaw = St.StartupWasRaw;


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
    if (TerminalProfile().PlainCursorShow) {
        bytes += "\e[?25h";
    } else {
        bytes += Cap(capCursorNormal);
        bytes += Cap(capCursorReset);
    }
    bytes += kWrapOn;
    if (BracketsPaste())
        bytes += kPasteOff;
    bytes += UnlearnBytes();
    bytes += Cap(capExitAltScreen);
    TermSetRestoreBytes(rsScreen, bytes);
    if (haveSettings)
        TermSetRestoreSettings(rsScreen, TerminalOutputFd, &startupSettings);
}

} // namespace

void DriverInit()
{
    // The width tables are built once, here rather than in an update.
    ExtendedGraphemeClusterDisplayWidth(u"\u6253");
    IsZeroWidthCodePoint(0x301);
    // What an earlier run left goes (not while the driver runs: the legacy
    // and the cell start can both be taken).
    if (!DriverRunning())
        ResetDriverRun();
    InvalidateTerminalState();
    const TTerminalProfile& profile = ResolveTerminalProfile();
    ForgetTerminalAnswers();
    ForgetLearnedModes();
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
    OutputColourDepth = profile.ColourDepth;
    if (profile.ScoConsole)
        TerminalKind = tmCons;
    if (TerminalKind != tmConsoleDevice && OutputCodePage != cpUtf8) {
        if (profile.Cp437Font) {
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
    if (LearnTerminalFeatures())
        RegisterEmergencyRestore();
}

bool DriverRunning() { return haveSettings; }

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
        out += UnlearnBytes();
        out += Cap(capExitAltScreen);
        if (TerminalProfile().Cp437Font && OutputCodePage != cpUtf8)
            out += "\e(K";
        TermWrite(out);
    }
    LineDrawOn.clear();
    LineDrawOff.clear();
    ForgetLearnedModes();
    if (haveSettings) {
        termios current{}, restore = startupSettings;
        if (tcgetattr(TerminalOutputFd, &current) == 0 && IsRaw(current))
            MakeRaw(restore);
        tcsetattr(TerminalOutputFd, TCSANOW, &restore);
        haveSettings = false;
    }
    TermClearRestore(rsScreen);
}

} // namespace korvane::output
