#include "drivers/screen.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "drivers/event.h"
#include "terminal/keyboard.h"
#include "terminal/mouse.h"
#include "terminal/termio.h"

namespace korvane {

uint16_t DriverScreenWidth = 0;
uint16_t DriverScreenHeight = 0;
TVideoMode ScreenMode;
TVideoMode StartupMode;
bool SysErrActive = false;
bool FailSysErrors = false;

namespace {

bool screenStarted = false;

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

std::terminate_handler previousTerminate = nullptr;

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
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    previousTerminate = std::set_terminate(RestoreThenTerminate);
}

} // namespace korvane
