#include "drivers/event.h"

#include <cstdlib>
#include <ctime>
#include <sys/time.h>

#include "drivers/eventwait.h"
#include "drivers/postevent.h"
#include "drivers/screen.h"
#include "drivers/signals.h"
#include "drivers/suspend.h"
#include "terminal/keyboard.h"
#include "terminal/mouse.h"
#include "terminal/video.h"
#include "terminal/wakeup.h"

namespace korvane {

namespace {

void SystemWallClock(int64_t& seconds, int64_t& microseconds)
{
    timeval tv{};
    gettimeofday(&tv, nullptr);
    seconds = tv.tv_sec;
    microseconds = tv.tv_usec;
}

// Mouse state between events.
struct TMouseState {
    uint8_t lastButtons = 0;
    TPoint lastWhere;
    uint8_t downButtons = 0;
    TPoint downWhere;
    uint32_t downTicks = 0;
    uint32_t autoTicks = 0; // 0: no button held
    uint32_t autoDelay = 0;
    uint8_t wheelDown = 0;  // wheel bits of a step whose release has not come yet
};

// The event layer's state in one object, in two parts.
//
// Settings: what a program may set before the start-up and the start-up
// keeps (the mouse timings and button swap, the message handler the view
// layer installs, and the wall clock, a test seam). Run-time: what the
// start-up and running produce (the mouse found and its state between
// events, the queue, the started flag). InitEvents starts the mouse state
// afresh; the queue keeps what a program put in it before the start and is
// emptied by ClearEventQueue at the program's end. ResetDrivers puts both
// parts back as at program start.
struct TEventState {
    struct TSettings {
        uint32_t DoubleDelay = 8;
        uint32_t RepeatDelay = 8;
        bool MouseReverse = false;
        TMessageHandler MessageHandler = nullptr;
        TWallClock wallClock = SystemWallClock;
    } settings;
    struct TRunTime {
        TPoint MouseWhere;
        uint8_t ButtonCount = 0;
        bool MouseEvents = false;
        TMouseState mouse;
        TEvent queue[EventQueueSize];
        int queueCount = 0;
        int queuePut = 0;
        int queueTake = 0;
        bool driversStarted = false;
    } run;
};
TEventState Ev;

// Process-wide, outside the state: the exit handler and the signal
// handlers are registered once and stay for the life of the process (an
// atexit registration cannot be taken back), so no reset clears this.
bool handlersInstalled = false;

} // namespace

uint32_t& DoubleDelay = Ev.settings.DoubleDelay;
uint32_t& RepeatDelay = Ev.settings.RepeatDelay;
bool& MouseReverse = Ev.settings.MouseReverse;
TMessageHandler& MessageHandler = Ev.settings.MessageHandler;
TPoint& MouseWhere = Ev.run.MouseWhere;
uint8_t& ButtonCount = Ev.run.ButtonCount;
bool& MouseEvents = Ev.run.MouseEvents;

namespace {

TWallClock& wallClock = Ev.settings.wallClock;
TMouseState& mouse = Ev.run.mouse;
uint8_t& lastButtons = mouse.lastButtons;
TPoint& lastWhere = mouse.lastWhere;
uint8_t& downButtons = mouse.downButtons;
TPoint& downWhere = mouse.downWhere;
uint32_t& downTicks = mouse.downTicks;
uint32_t& autoTicks = mouse.autoTicks;
uint32_t& autoDelay = mouse.autoDelay;
uint8_t& wheelDown = mouse.wheelDown;

constexpr uint8_t RealButtons = mbLeftButton | mbRightButton | mbMiddleButton;
constexpr uint8_t WheelBits = mbScrollWheelUp | mbScrollWheelDown;

// The event queue.
TEvent (&queue)[EventQueueSize] = Ev.run.queue;
int& queueCount = Ev.run.queueCount;
int& queuePut = Ev.run.queuePut;
int& queueTake = Ev.run.queueTake;

bool& driversStarted = Ev.run.driversStarted;

} // namespace

// ---- Tick clock --------------------------------------------------------------

uint32_t TicksFromTime(int64_t seconds, int64_t microseconds)
{
    int64_t day = seconds % 86400;
    if (day < 0)
        day += 86400;
    int64_t minutes = day / 60;
    int64_t inMinute = (day % 60) * 1000000 + microseconds;
    return uint32_t(minutes * 1092 + inMinute / 54945);
}

uint32_t GetDosTicks()
{
    int64_t s = 0, us = 0;
    wallClock(s, us);
    return TicksFromTime(s, us);
}

void SetWallClock(TWallClock clock) { wallClock = clock ? clock : SystemWallClock; }

// ---- Start-up ----------------------------------------------------------------

void InitDrivers()
{
    if (driversStarted)
        return;
    driversStarted = true;
    ButtonCount = DetectMouse();
    GetVideoMode(ScreenMode);
    InitSystemMsg();
    if (handlersInstalled)
        return;
    handlersInstalled = true;
    std::atexit(DriversExitHandler);
    InstallTerminalSignalHandlers();
    InstallSuspendHandlers();
    InstallWakeupSignals();
    InstallTerminateHandler();
}

void ResetDrivers()
{
    Ev = TEventState{};
    ResetScreenState();
    ResetSuspendState();
    ClearPostedEvents();
    IdleWaitMs = DefaultIdleWaitMs;
}

void InitEvents()
{
    InitDrivers();
    if (ButtonCount != 0) {
        if (!MouseStarted())
            InitMouse();
        ShowMouse();
        mouse = TMouseState{};
        MouseWhere.X = GetMouseX();
        MouseWhere.Y = GetMouseY();
        lastWhere = MouseWhere;
        downWhere = MouseWhere;
        MouseEvents = true;
    }
    InitSystemMsg();
}

void DoneEvents()
{
    DoneSystemMsg();
    if (MouseStarted())
        DoneMouse();
    MouseEvents = false;
}

// ---- Keyboard ----------------------------------------------------------------

// The terminal layer's legacy shift byte has the same bits and rules.
uint8_t KeyShiftFromState(uint32_t s) { return LegacyShiftState(s); }

uint16_t NormalizeKeyCode(uint16_t code, uint32_t s)
{
    if ((code & 0xFF) == 0xE0) {
        switch (code >> 8) {
        case 0x1C: case 0x1D: case 0x2A: case 0x35: case 0x36: case 0x37:
        case 0x38: case 0x46: case 0x47: case 0x48: case 0x49: case 0x4B:
        case 0x4D: case 0x4F: case 0x50: case 0x51: case 0x52: case 0x53:
            code &= 0xFF00;
            break;
        default:
            break;
        }
    }
    // Ctrl+Ins and Ctrl+Del as the enhanced keyboard reports them, and
    // Backspace without its character.
    constexpr uint16_t kbCtrlInsEnhanced = 0x9200, kbCtrlDelEnhanced = 0x9300, kbBackScan = 0x0E00;
    if (HasShift(s, essShift)) {
        switch (code) {
        case kbIns: return kbShiftIns;
        case kbDel: return kbShiftDel;
        case kbF11: return kbShiftF1;
        case kbF12: return kbShiftF2;
        default: return code;
        }
    }
    if (HasShift(s, essCtrl)) {
        switch (code) {
        case kbIns: case kbCtrlInsEnhanced: return kbCtrlIns;
        case kbDel: case kbCtrlDelEnhanced: return kbCtrlDel;
        default: return code;
        }
    }
    if (HasShift(s, essAlt)) {
        if (code == kbBackScan || code == kbBack)
            return kbAltBack;
        return code;
    }
    if (code == 0xE00D)
        return kbEnter;
    return code;
}

void GetKeyEvent(TEvent& event)
{
    InitDrivers();
    TEnhancedKeyEvent k = PollEnhancedKeyEvent();
    if (k == NilEnhancedKeyEvent) {
        event.What = evNothing;
        return;
    }
    k = GetEnhancedKeyEvent();
    event.What = evKeyDown;
    event.KeyCode = NormalizeKeyCode(k.VirtualScanCode, k.ShiftState);
    event.UnicodeChar = k.UnicodeChar;
    event.KeyShift = KeyShiftFromState(k.ShiftState);
    event.KeyFlags = k.Flags;
}

// ---- Mouse -------------------------------------------------------------------

void GetMouseEvent(TEvent& event)
{
    InitDrivers();
    TMouseEvent m;
    if (MouseEvents && PollTerminalMouseEvent(m)) {
        GetTerminalMouseEvent(m);
        uint32_t now = GetDosTicks();
        MouseWhere.X = m.X;
        MouseWhere.Y = m.Y;
        event.Double = false;
        uint8_t buttons = uint8_t(m.Buttons);
        uint8_t held = buttons; // the buttons that stay down after this event
        switch (m.Action) {
        case maPress:
            if (const uint8_t wheel = buttons & WheelBits) {
                // A wheel step scrolls, it is no click: it carries only its
                // wheel bit, so every view sees it as wheel-only, and leaves
                // the press, double-click and auto-repeat state alone.
                event.What = evMouseDown;
                buttons = wheel;
                held = uint8_t(held & ~WheelBits);
                wheelDown = wheel;
                break;
            }
            if (!(buttons & RealButtons)) {
                // A press that brings no button is no press.
                event.What = evMouseMove;
                break;
            }
            event.What = evMouseDown;
            // Both presses at one cell: compared with the first press, since
            // with motion reporting the last event is usually a move that
            // already sits at the new cell.
            if (buttons == downButtons && downWhere == MouseWhere &&
                lastWhere == MouseWhere &&
                int32_t(now - downTicks) <= int32_t(DoubleDelay))
                event.Double = true;
            downButtons = buttons;
            downWhere = MouseWhere;
            downTicks = now;
            autoTicks = now != 0 ? now : 1;
            autoDelay = RepeatDelay;
            break;
        case maRelease:
            event.What = evMouseUp;
            if (wheelDown && !(buttons & wheelDown) && (buttons & RealButtons) == (lastButtons & RealButtons)) {
                // The end of a wheel step: wheel-only too, and a button held
                // meanwhile goes on repeating.
                buttons = wheelDown;
            } else {
                autoTicks = 0;
            }
            wheelDown = 0;
            break;
        case maMove:
            event.What = evMouseMove;
            break;
        default:
            break;
        }
        event.Buttons = buttons;
        event.Where = MouseWhere;
        lastButtons = held;
        lastWhere = event.Where;
    } else {
        uint32_t now = MouseEvents && autoTicks != 0 ? GetDosTicks() : 0;
        if (MouseEvents && autoTicks != 0 && now >= autoTicks + autoDelay) {
            event.What = evMouseAuto;
            event.Buttons = lastButtons;
            event.Where = lastWhere;
            event.Double = false;
            autoTicks = now != 0 ? now : 1;
            autoDelay = 1;
        } else {
            event = TEvent{};
        }
    }
    if (MouseReverse && ((event.Buttons & 3) == 1 || (event.Buttons & 3) == 2))
        event.Buttons ^= 3;
}

// ---- System events -----------------------------------------------------------

void GetSystemEvent(TEvent& event)
{
    InitDrivers();
    TSystemEvent s;
    GetSystemMsg(s);
    switch (s.Msg) {
    case SysSetFocus:
        event.What = evBroadcast;
        event.Command = cmReceivedFocus;
        event.InfoPtr = nullptr;
        break;
    case SysReleaseFocus:
        event.What = evBroadcast;
        event.Command = cmReleasedFocus;
        event.InfoPtr = nullptr;
        break;
    case SysClose:
        event.What = evCommand;
        event.Command = cmSystemClose;
        event.InfoPtr = nullptr;
        break;
    case SysResize:
        event.What = evCommand;
        event.Command = cmScreenResized;
        event.Id = uint32_t(s.NewWidth);
        SetInfoNumber(event, uint16_t(s.NewHeight));
        break;
    default:
        event.What = evNothing;
        break;
    }
}

bool MouseButtonHeld() { return MouseEvents && autoTicks != 0; }

// ---- Event queue -------------------------------------------------------------

bool PutEventInQueue(const TEvent& event)
{
    if (queueCount == EventQueueSize)
        return false;
    queue[queuePut] = event;
    queuePut = (queuePut + 1) % EventQueueSize;
    ++queueCount;
    return true;
}

void GetEventFromQueue(TEvent& event)
{
    if (queueCount == 0) {
        event.What = evNothing;
        return;
    }
    event = queue[queueTake];
    queueTake = (queueTake + 1) % EventQueueSize;
    --queueCount;
}

int EventsInQueue() { return queueCount; }

void ClearEventQueue() { queueCount = queuePut = queueTake = 0; }

// ---- Idle --------------------------------------------------------------------

void GiveUpTimeSlice()
{
    if (KeyboardStarted()) {
        if (KeyboardInputClosed())
            std::exit(TerminalGoneExitCode);
        WaitForInput(10);
        if (KeyboardInputClosed())
            std::exit(TerminalGoneExitCode);
        return;
    }
    timespec ts{0, 10 * 1000 * 1000};
    while (nanosleep(&ts, &ts) != 0) {
    }
}

// ---- Key-code operations -----------------------------------------------------

namespace {

// Scan codes of Alt+character for the characters below 0x80 that have one;
// a letter has the scan code of its key.
uint8_t AltScan(char16_t c)
{
    if (c >= u'A' && c <= u'Z')
        return CharToScan(uint8_t(c));
    if (c >= u'1' && c <= u'9')
        return uint8_t(0x78 + (c - u'1'));
    switch (c) {
    case u'0': return 0x81;
    case u'-': return 0x82;
    case u'=': return 0x83;
    default: return 0;
    }
}

} // namespace

uint16_t GetAltCode(char16_t ch)
{
    if (ch >= u'a' && ch <= u'z')
        ch = char16_t(ch - 0x20);
    if (ch < 0x80)
        return uint16_t(AltScan(ch) << 8);
    if (ch == 0xF0)
        return kbAltSpace;
    return 0;
}

char16_t GetAltChar(uint16_t keyCode)
{
    if ((keyCode & 0xFF) != 0)
        return 0;
    unsigned scan = keyCode >> 8;
    if (scan == 2)
        return 0xF0;
    if (scan > 0x83)
        return 0;
    for (char16_t c = 1; c < 0x80; ++c)
        if (AltScan(c) == scan)
            return c;
    return 0;
}

char16_t GetAltChar(const TEvent& event)
{
    if (char16_t c = GetAltChar(event.KeyCode))
        return c;
    if ((event.KeyShift & kbAltShift) && event.CharCode == 0 && event.UnicodeChar >= 0x80)
        return char16_t(event.UnicodeChar);
    return 0;
}

char16_t GetCtrlChar(uint16_t keyCode)
{
    unsigned low = keyCode & 0xFF;
    if (low >= 1 && low <= 26)
        return char16_t(low + 0x40);
    return 0;
}

uint16_t GetCtrlCode(char16_t ch) { return uint16_t(GetAltCode(ch) | uint16_t(ch - 0x40)); }

uint16_t CtrlToArrow(uint16_t keyCode)
{
    static const struct {
        uint8_t ctrl;
        uint16_t key;
    } table[] = {
        {0x13, kbLeft}, {0x04, kbRight}, {0x05, kbUp}, {0x18, kbDown},
        {0x01, kbHome}, {0x06, kbEnd}, {0x07, kbDel}, {0x16, kbIns},
        {0x12, kbPgUp}, {0x03, kbPgDn}, {0x08, kbBack},
    };
    uint8_t low = uint8_t(keyCode & 0xFF);
    for (const auto& e : table)
        if (e.ctrl == low)
            return e.key;
    return keyCode;
}

// ---- Messages ----------------------------------------------------------------

void* MessageId(TView* receiver, uint16_t what, uint16_t command, uint32_t id, double data, void* infoPtr)
{
    if (!receiver || !MessageHandler)
        return nullptr;
    TEvent event;
    event.What = what;
    event.Command = command;
    event.Id = id;
    event.Data = data;
    event.InfoPtr = infoPtr;
    MessageHandler(receiver, event);
    return event.What == evNothing ? event.InfoPtr : nullptr;
}

void* Message(TView* receiver, uint16_t what, uint16_t command, void* infoPtr)
{
    return MessageId(receiver, what, command, 0, 0.0, infoPtr);
}

} // namespace korvane
