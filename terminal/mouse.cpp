#include "terminal/mouse.h"

#include <cstdlib>
#include <cstring>

#include "terminal/bytesource.h"
#include "terminal/console.h"
#include "terminal/gpmmouse.h"
#include "terminal/keyboard.h"
#include "terminal/profile.h"
#include "terminal/termio.h"
#include "terminal/vcsa.h"

namespace korvane {

namespace {

void DriverInit();
void DriverDone();
uint8_t DriverDetectMouse();
void DriverShowMouse();
void DriverHideMouse();
uint16_t DriverGetMouseX();
uint16_t DriverGetMouseY();
uint16_t DriverGetMouseButtons();
void DriverGetTerminalMouseEvent(TMouseEvent& e);
bool DriverPollTerminalMouseEvent(TMouseEvent& e);

constexpr TMouseDriver TerminalDriver{
    .UseDefaultQueue = true,
    .InitDriver = DriverInit,
    .DoneDriver = DriverDone,
    .DetectMouse = DriverDetectMouse,
    .ShowMouse = DriverShowMouse,
    .HideMouse = DriverHideMouse,
    .GetMouseX = DriverGetMouseX,
    .GetMouseY = DriverGetMouseY,
    .GetMouseButtons = DriverGetMouseButtons,
    .GetTerminalMouseEvent = DriverGetTerminalMouseEvent,
    .PollTerminalMouseEvent = DriverPollTerminalMouseEvent,
};

// The mouse's state in one object, in two parts. Settings: the installed
// driver, which a program sets before InitMouse and which stays across
// starts. Run-time state: the default queue and what the terminal driver
// found and did (the mode, the buttons of the last report, the pointer
// shown or hidden); InitMouse begins it anew, so that a second start is
// like the first. ResetMouseState puts both back as at program start.
struct TMouseRun {
    bool Started = false;
    // Default queue.
    TMouseEvent Queue[MouseQueueSize];
    int QueueRead = 0;
    int QueueWrite = 0;
    int QueueCount = 0;
    TMouseEvent LastTaken{};
    // Driver.
    TMouseMode Mode = mmNone;
    bool SgrDisabled = false;
    TMouseEvent LastReport{}; // its Buttons are the buttons held for the next report
    bool PointerVisible = false;
    bool PointerHidden = false;
};
struct TMouseState {
    TMouseDriver Driver = TerminalDriver;
    TMouseRun Run;

    void ClearQueue()
    {
        Run.QueueRead = Run.QueueWrite = Run.QueueCount = 0;
        Run.LastTaken = TMouseEvent{};
    }
    void ResetRun() { Run = TMouseRun{}; }
    void Reset() { *this = TMouseState{}; }
};
TMouseState Ms;

// ---- Default queue -------------------------------------------------------------

TMouseEvent (&Queue)[MouseQueueSize] = Ms.Run.Queue;
int& QueueRead = Ms.Run.QueueRead;
int& QueueWrite = Ms.Run.QueueWrite;
int& QueueCount = Ms.Run.QueueCount;

void ClearQueue() { Ms.ClearQueue(); }

// ---- Driver state ----------------------------------------------------------------

TMouseMode& Mode = Ms.Run.Mode;
bool& SgrDisabled = Ms.Run.SgrDisabled;
TMouseEvent& LastReport = Ms.Run.LastReport;
bool& PointerVisible = Ms.Run.PointerVisible;
bool& PointerHidden = Ms.Run.PointerHidden;

constexpr uint16_t WheelButtons = mbWheelUp | mbWheelDown;

// ---- gpm ---------------------------------------------------------------------------
// The console mouse daemon (gpmmouse.h) is used only when no terminal
// tracking is available and ConsoleNumber is known. On the console device
// the pointer is drawn into the screen (vcsa.h).

void GpmDrawPointer()
{
    if (Mode == mmGpm)
        ConsoleDeviceShowPointer(PointerVisible, GpmLastState().X, GpmLastState().Y);
}

// A converted daemon event shows the pointer again where it went.
void GpmEventTaken()
{
    PointerHidden = false;
    GpmDrawPointer();
}

// Position and buttons: from a waiting event, taken, else the last state.
TMouseEvent GpmWhere()
{
    TMouseEvent e{};
    if (PollTerminalMouseEvent(e)) {
        GetTerminalMouseEvent(e);
        return e;
    }
    return GpmLastState();
}

// ---- Terminal tracking ---------------------------------------------------------------

const char* TrackingOn(TMouseMode m)
{
    if (m == mmXtermAnyMotion)
        return SgrDisabled ? "\033[?1003h" : "\033[?1003h\033[?1006h";
    return SgrDisabled ? "\033[?1000h" : "\033[?1000h\033[?1006h";
}

const char* TrackingOff(TMouseMode m)
{
    if (m == mmXtermAnyMotion)
        return SgrDisabled ? "\033[?1003l" : "\033[?1003l\033[?1006l";
    return SgrDisabled ? "\033[?1000l" : "\033[?1000l\033[?1006l";
}

// SGR reports are off when KORVANE_DISABLE_SGR_MOUSE, or the older
// ZEM_DISABLE_SGR_EXT_MODE_MOUSE, is "1".
bool SgrReportsDisabled()
{
    for (const char* name : {"KORVANE_DISABLE_SGR_MOUSE", "ZEM_DISABLE_SGR_EXT_MODE_MOUSE"}) {
        const char* v = std::getenv(name);
        if (v && std::strcmp(v, "1") == 0)
            return true;
    }
    return false;
}

void DriverHideMouse()
{
    PointerVisible = false;
    PointerHidden = true;
    GpmDrawPointer();
}

void DriverShowMouse()
{
    PointerVisible = true;
    GpmDrawPointer();
}

void DriverInit()
{
    SgrDisabled = SgrReportsDisabled();
    LastReport = TMouseEvent{};
    Mode = SelectMouseMode();
    if (Mode == mmXtermNormal || Mode == mmXtermAnyMotion) {
        TermSetRestoreBytes(rsMouse, TrackingOff(Mode));
        TermWrite(TrackingOn(Mode));
    } else if (ConsoleNumber >= 0 && GpmOpen()) {
        Mode = mmGpm;
        GpmReadSnapshot();
    }
}

void DriverDone()
{
    if (Mode == mmXtermNormal || Mode == mmXtermAnyMotion) {
        TermWrite(TrackingOff(Mode));
        TermClearRestore(rsMouse);
    } else if (Mode == mmGpm) {
        ConsoleDeviceShowPointer(false, 0, 0);
        GpmClose();
    } else {
        DriverHideMouse();
    }
    Mode = mmNone;
}

uint8_t DriverDetectMouse()
{
    if (SelectMouseMode() != mmNone)
        return 2;
    // Opens the connection when needed; 15 for a daemon that reports no
    // button count, 0 without a daemon.
    if (ConsoleNumber >= 0)
        return GpmButtonCount();
    return 0;
}

uint16_t DriverGetMouseX() { return Mode == mmGpm ? GpmWhere().X : 0; }
uint16_t DriverGetMouseY() { return Mode == mmGpm ? GpmWhere().Y : 0; }
uint16_t DriverGetMouseButtons() { return Mode == mmGpm ? GpmWhere().Buttons : 0; }

void DriverGetTerminalMouseEvent(TMouseEvent& e)
{
    TMouseEvent g{};
    if (Mode == mmGpm && GpmRead(g)) {
        e = g;
        GpmEventTaken();
    } else {
        e = TMouseEvent{};
    }
}

bool DriverPollTerminalMouseEvent(TMouseEvent& e)
{
    TMouseEvent g{};
    if (Mode != mmGpm || !GpmPoll(g))
        return false;
    GpmEventTaken();
    if (g.Action == 0)
        return false;
    PutTerminalMouseEvent(g);
    e = g;
    return true;
}

TMouseDriver& CurrentDriver = Ms.Driver;
bool& Started = Ms.Run.Started;

// Button of a report's button code without its modifier bits (Shift 4,
// Meta 8, Ctrl 16) and motion bit (32): mbLeft, mbMiddle, mbRight, a wheel
// step, 0 for "no button" (3 in the normal form), or OtherButton for what
// has no button of its own here: the horizontal wheel (66, 67) and the extra
// buttons 8 to 11 (128 and up; rxvt's normal form sends them as 68 and up).
constexpr uint16_t OtherButton = 0xFFFF;

uint16_t MapButton(unsigned code)
{
    switch (code) {
    case 0: return mbLeft;
    case 1: return mbMiddle;
    case 2: return mbRight;
    case 3: return 0;
    case 64: return mbWheelUp;
    case 65: return mbWheelDown;
    default: return OtherButton;
    }
}

// Queues a decoded report (and the release that ends a wheel step) and
// remembers it as the previous report. While the mouse is off the report is
// dropped: nothing would take it from the queue (InitMouse empties it), and
// a waiting event would keep WaitForInput from ever waiting.
void QueueReport(TMouseEvent e, uint16_t wheel, uint16_t releaseButtons)
{
    if (!Started)
        return;
    PutTerminalMouseEvent(e);
    if (wheel)
        PutTerminalMouseEvent(TMouseEvent{releaseButtons, e.X, e.Y, maRelease});
    // A wheel step is over once its release is queued: it is not held for
    // the next report.
    e.Buttons &= uint16_t(~WheelButtons);
    LastReport = e;
}

// Decimal number of an SGR report: false at the first unexpected byte (which
// is put back) or when the input runs dry. stop gets the byte that ended it.
bool ReadSgrNumber(uint32_t& value, uint8_t& stop)
{
    value = 0;
    bool digits = false;
    for (;;) {
        uint8_t c;
        if (!KeyboardReadByte(c, SequenceWaitMs))
            return false;
        if (c >= '0' && c <= '9') {
            if (value < 10000000)
                value = value * 10 + (c - '0');
            digits = true;
            continue;
        }
        if (!digits || (c != ';' && c != 'M' && c != 'm')) {
            KeyboardPutBackByte(c);
            return false;
        }
        stop = c;
        return true;
    }
}

} // namespace

// ---- Report decoders ---------------------------------------------------------------

void DecodeNormalMouseReport()
{
    uint8_t r[3];
    for (uint8_t& c : r)
        if (!KeyboardReadByte(c, SequenceWaitMs))
            return; // cut short: dropped
    if (r[0] < 32 || r[1] < 33 || r[2] < 33)
        return; // out of range: dropped
    const unsigned code = r[0] - 32u;
    // Below 64 the low two bits are the button; from 64 only the two wheel
    // codes count: Shift, Meta or Ctrl on a wheel step read the same as
    // rxvt's extra buttons and are left out with them.
    const uint16_t button = MapButton(code < 64 ? code & 3 : code);
    if (button == OtherButton)
        return;
    TMouseEvent e;
    e.X = uint16_t(r[1] - 33);
    e.Y = uint16_t(r[2] - 33);
    if (button & WheelButtons) {
        // A wheel step keeps the buttons held, so it never reads as their
        // release.
        e.Buttons = LastReport.Buttons | button;
        e.Action = maPress;
        QueueReport(e, button, LastReport.Buttons);
        return;
    }
    e.Buttons = button;
    e.Action = maMove;
    if (!LastReport.Buttons && e.Buttons)
        e.Action = maPress;
    else if (LastReport.Buttons && !e.Buttons)
        e.Action = maRelease;
    QueueReport(e, 0, 0);
}

void DecodeSgrMouseReport()
{
    uint32_t b, x, y;
    uint8_t stop = 0;
    if (!ReadSgrNumber(b, stop) || stop != ';')
        return;
    if (!ReadSgrNumber(x, stop) || stop != ';')
        return;
    if (!ReadSgrNumber(y, stop) || (stop != 'M' && stop != 'm'))
        return;
    if (x < 1 || x > 65536 || y < 1 || y > 65536)
        return;
    TMouseEvent e;
    e.X = uint16_t(x - 1);
    e.Y = uint16_t(y - 1);
    uint16_t wheel = 0;
    if (b & 0x20) {
        e.Action = maMove;
        e.Buttons = LastReport.Buttons;
    } else {
        const uint16_t m = MapButton(b & ~0x1Cu);
        // No button of its own (or none at all) is no press; a wheel step
        // gets its release here, so one the terminal sends is not another.
        if (m == OtherButton || m == 0 || ((m & WheelButtons) && stop == 'm'))
            return;
        wheel = m & WheelButtons;
        if (stop == 'M') {
            e.Action = maPress;
            e.Buttons = LastReport.Buttons | m;
        } else {
            e.Action = maRelease;
            e.Buttons = LastReport.Buttons & uint16_t(~m);
        }
    }
    QueueReport(e, wheel, uint16_t(LastReport.Buttons & ~WheelButtons));
}

// ---- Front end -----------------------------------------------------------------------

TMouseMode SelectMouseMode()
{
    switch (ResolveTerminalProfile().Mouse) {
    case mtAnyMotion: return mmXtermAnyMotion;
    case mtNormal: return mmXtermNormal;
    default: return mmNone;
    }
}

TMouseMode CurrentMouseMode() { return Mode; }

const TMouseDriver& TerminalMouseDriver() { return TerminalDriver; }

void SetMouseDriver(const TMouseDriver& Driver)
{
    if (!Started)
        CurrentDriver = Driver;
}

void GetMouseDriver(TMouseDriver& Driver) { Driver = CurrentDriver; }

void InitMouse()
{
    if (Started)
        return;
    Ms.ResetRun();
    if (CurrentDriver.InitDriver)
        CurrentDriver.InitDriver();
    ClearQueue();
    Started = true;
}

void DoneMouse()
{
    if (!Started)
        return;
    if (CurrentDriver.DoneDriver)
        CurrentDriver.DoneDriver();
    ClearQueue();
    Started = false;
}

bool MouseStarted() { return Started; }

void ResetMouseState()
{
    if (Started)
        DoneMouse();
    Ms.Reset();
    ResetGpmState();
}

uint8_t DetectMouse() { return CurrentDriver.DetectMouse ? CurrentDriver.DetectMouse() : 0; }

void ShowMouse()
{
    if (CurrentDriver.ShowMouse)
        CurrentDriver.ShowMouse();
}

void HideMouse()
{
    if (CurrentDriver.HideMouse)
        CurrentDriver.HideMouse();
}

uint16_t GetMouseX() { return CurrentDriver.GetMouseX ? CurrentDriver.GetMouseX() : 0; }
uint16_t GetMouseY() { return CurrentDriver.GetMouseY ? CurrentDriver.GetMouseY() : 0; }
uint16_t GetMouseButtons() { return CurrentDriver.GetMouseButtons ? CurrentDriver.GetMouseButtons() : 0; }

void SetMouseXY(uint16_t x, uint16_t y)
{
    if (CurrentDriver.SetMouseXY)
        CurrentDriver.SetMouseXY(x, y);
}

void GetTerminalMouseEvent(TMouseEvent& MouseEvent)
{
    if (CurrentDriver.UseDefaultQueue && QueueCount > 0) {
        TMouseEvent e = Queue[QueueRead];
        QueueRead = (QueueRead + 1) % MouseQueueSize;
        --QueueCount;
        if (e.X != Ms.Run.LastTaken.X || e.Y != Ms.Run.LastTaken.Y)
            e.Action = maMove;
        if (e.Buttons != Ms.Run.LastTaken.Buttons)
            e.Action = (e.Buttons & ~Ms.Run.LastTaken.Buttons) ? maPress : maRelease;
        Ms.Run.LastTaken = e;
        MouseEvent = e;
        return;
    }
    if (CurrentDriver.GetTerminalMouseEvent)
        CurrentDriver.GetTerminalMouseEvent(MouseEvent);
    else
        MouseEvent = TMouseEvent{};
}

bool PollTerminalMouseEvent(TMouseEvent& MouseEvent)
{
    if (CurrentDriver.UseDefaultQueue && QueueCount > 0) {
        MouseEvent = Queue[QueueRead];
        return true;
    }
    return CurrentDriver.PollTerminalMouseEvent ? CurrentDriver.PollTerminalMouseEvent(MouseEvent) : false;
}

void PutTerminalMouseEvent(const TMouseEvent& MouseEvent)
{
    if (CurrentDriver.UseDefaultQueue) {
        if (QueueCount == MouseQueueSize)
            return; // full: the new event is dropped
        Queue[QueueWrite] = MouseEvent;
        QueueWrite = (QueueWrite + 1) % MouseQueueSize;
        ++QueueCount;
    } else if (CurrentDriver.PutTerminalMouseEvent) {
        CurrentDriver.PutTerminalMouseEvent(MouseEvent);
    }
}

int MouseQueuedEvents() { return QueueCount; }

} // namespace korvane
