#include "drivers/screen.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "drivers/event.h"
#include "terminal/keyboard.h"
#include "terminal/mouse.h"
#include "terminal/termio.h"

namespace korvane {

namespace {

// The screen driver's state. FailSysErrors is a setting: a program sets it
// when it likes, and no start-up changes it. The rest is run-time state:
// the screen's size and modes and the started flags, which InitScreenDriver
// and InitSysError take afresh from the terminal at every start.
// ResetScreenState puts both back as at program start, without touching the
// terminal. The terminate handler's chain below is process state apart.
struct TScreenState {
    bool FailSysErrors = false;

    uint16_t DriverScreenWidth = 0;
    uint16_t DriverScreenHeight = 0;
    TVideoMode ScreenMode;
    TVideoMode StartupMode;
    bool SysErrActive = false;
    bool screenStarted = false;
};
TScreenState Sd;

bool& screenStarted = Sd.screenStarted;

} // namespace

uint16_t& DriverScreenWidth = Sd.DriverScreenWidth;
uint16_t& DriverScreenHeight = Sd.DriverScreenHeight;
TVideoMode& ScreenMode = Sd.ScreenMode;
TVideoMode& StartupMode = Sd.StartupMode;
bool& SysErrActive = Sd.SysErrActive;
bool& FailSysErrors = Sd.FailSysErrors;

void ResetScreenState() { Sd = TScreenState{}; }

namespace {

bool SameMode(const TVideoMode& a, const TVideoMode& b)
{
    return a.Col == b.Col && a.Row == b.Row && a.Color == b.Color;
}

} // namespace

bool InitScreenDriver()
{
    InitDrivers();
    bool restart = screenStarted;
    TVideoMode remembered = ScreenMode;
    if (restart)
        DoneScreenDriver();

    InitEnhancedVideo();
    if (ErrorCode != 0 || !EnhancedVideoStarted())
        return false;

    GetVideoMode(StartupMode);
    ScreenMode = StartupMode;
    if (restart && !SameMode(remembered, ScreenMode)) {
        SetVideoMode(remembered);
        GetVideoMode(ScreenMode);
    }
    DriverScreenWidth = ScreenWidth;
    DriverScreenHeight = ScreenHeight;
    screenStarted = true;
    return true;
}

void DoneScreenDriver()
{
    if (!screenStarted)
        return;
    TVideoMode current;
    GetVideoMode(current);
    if (!SameMode(current, StartupMode))
        SetVideoMode(StartupMode);
    ClearScreen();
    SetCursorPos(0, 0);
    DoneEnhancedVideo();
    screenStarted = false;
}

bool ScreenDriverStarted() { return screenStarted; }

void DriverUpdateScreen(bool Force)
{
    if (GetLockScreenCount() == 0)
        UpdateScreen(Force);
}

void ShowMousePointer() { ShowMouse(); }
void HideMousePointer() { HideMouse(); }

void InitSysError() { SysErrActive = true; }
void DoneSysError() { SysErrActive = false; }

int SystemError(int errorCode, uint8_t drive)
{
    return FailSysErrors ? 1 : 0;
}

void PrintStr(std::string_view s)
{
    std::fwrite(s.data(), 1, s.size(), stdout);
    std::fflush(stdout);
}

void DriversExitHandler()
{
    DoneSysError();
    DoneEvents();
    DoneScreenDriver();
    // The screen's shut-down puts the output side back; the keyboard holds
    // the settings found before raw mode, so stop it too when the program
    // ends without its orderly shut-down.
    if (KeyboardStarted())
        DoneKeyboard();
}

namespace {

// Process state, never reset: the terminate handler stays installed for the
// life of the process, and it must always find the handler it replaced.
struct TTerminateChain {
    std::terminate_handler previous = nullptr;
    bool installed = false;
};
TTerminateChain terminateChain;
std::terminate_handler& previousTerminate = terminateChain.previous;

[[noreturn]] void RestoreThenTerminate()
{
    TermEmergencyRestore();
    // Done once: the abort that follows must not write the bytes again
    // after the message.
    for (int slot = 0; slot < rsCount; ++slot)
        TermClearRestore(TRestoreSlot(slot));
    if (previousTerminate)
        previousTerminate();
    std::abort();
}

} // namespace

void InstallTerminateHandler()
{
    if (terminateChain.installed)
        return;
    terminateChain.installed = true;
    previousTerminate = std::set_terminate(RestoreThenTerminate);
}

} // namespace korvane
