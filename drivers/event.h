#pragma once
// Events: the one event record, the event kinds, key codes, shift and mouse
// button bits, and the operations that turn the terminal layer's keyboard,
// mouse and system input into events (key normalisation, double clicks,
// mouse auto-repeat, the event queue and the tick clock that times them).
//
// Views receive events through Message/MessageId. The drivers do not know the
// view types: the view layer installs MessageHandler, a function that hands
// an event to a view's HandleEvent.
#include <cstdint>

#include "drivers/commands.h"
#include "objects/rect.h"
#include "terminal/keyboard.h"

namespace korvane {

class TView;

// ---- Event kinds (What) ----------------------------------------------------

enum : uint32_t {
    evNothing = 0x0000,
    evMouseDown = 0x0001,
    evMouseUp = 0x0002,
    evMouseMove = 0x0004,
    evMouseAuto = 0x0008,
    evKeyDown = 0x0010,
    evCommand = 0x0100,
    evBroadcast = 0x0200,

    evMouse = 0x000F,    // all four mouse kinds
    evKeyboard = 0x0010, // key presses
    evMessage = 0xFF00,  // commands and broadcasts

    // Kinds a group routes by mouse position and along the focus chain.
    positionalEvents = evMouse,
    focusedEvents = evKeyboard | evCommand,
};

// ---- Mouse buttons (Buttons) -------------------------------------------------

enum : uint8_t {
    mbLeftButton = 0x01,
    mbRightButton = 0x02,
    mbMiddleButton = 0x04,
    mbScrollWheelUp = 0x08,
    mbScrollWheelDown = 0x10,
};

// ---- Shift bits (KeyShift) ---------------------------------------------------

// The terminal layer's legacy shift byte uses the same bits: kbLeftShift
// (0x01), kbRightShift (0x02), kbCtrl (0x04), kbAlt (0x08), terminal/keyboard.h.
enum : uint8_t {
    kbCtrlShift = kbCtrl,
    kbAltShift = kbAlt,
};

// ---- Key codes: scan code in the high byte, character in the low byte -------

enum : uint16_t {
    kbNoKey = 0x0000,
    kbEsc = 0x011B,
    kbAltSpace = 0x0200,
    kbCtrlIns = 0x0400,
    kbShiftIns = 0x0500,
    kbCtrlDel = 0x0600,
    kbShiftDel = 0x0700,
    kbAltBack = 0x0800,
    kbBack = 0x0E08,
    kbShiftTab = 0x0F00,
    kbTab = 0x0F09,
    kbAltE = 0x1200,
    kbEnter = 0x1C0D,
    kbAltX = 0x2D00,
    kbF1 = 0x3B00,
    kbF2 = 0x3C00,
    kbF3 = 0x3D00,
    kbF4 = 0x3E00,
    kbF5 = 0x3F00,
    kbF6 = 0x4000,
    kbF7 = 0x4100,
    kbF8 = 0x4200,
    kbF9 = 0x4300,
    kbF10 = 0x4400,
    kbHome = 0x4700,
    kbUp = 0x4800,
    kbPgUp = 0x4900,
    kbLeft = 0x4B00,
    kbRight = 0x4D00,
    kbEnd = 0x4F00,
    kbDown = 0x5000,
    kbPgDn = 0x5100,
    kbIns = 0x5200,
    kbDel = 0x5300,
    kbShiftF1 = 0x5400,
    kbShiftF2 = 0x5500,
    kbShiftF6 = 0x5900,
    kbCtrlF4 = 0x6100,
    kbCtrlF5 = 0x6200,
    kbAltF3 = 0x6A00,
    kbCtrlLeft = 0x7300,
    kbCtrlEnd = 0x7500,
    kbCtrlRight = 0x7400,
    kbCtrlPgDn = 0x7600,
    kbCtrlHome = 0x7700,
    kbCtrlPgUp = 0x8400,
    kbF11 = 0x8500,
    kbF12 = 0x8600,
    kbAltF12 = 0x8C00,
};

// ---- The event record ----------------------------------------------------------

// What says which variant the rest holds: mouse (Buttons, Double, Where),
// key (KeyCode with its two bytes CharCode and ScanCode, UnicodeChar,
// KeyShift) or message (Command, Id, Data, InfoPtr). The variants do not
// share storage, so writing one never disturbs another: a handled event keeps
// all its fields except What and InfoPtr (see ClearEvent).
struct TEvent {
    uint32_t What = evNothing;

    // evMouse
    uint8_t Buttons = 0;
    bool Double = false;
    TPoint Where;

    // evKeyDown
    union {
        uint16_t KeyCode = 0;
        struct {
            uint8_t CharCode; // low byte: the 8-bit character or 0
            uint8_t ScanCode; // high byte
        };
    };
    uint16_t UnicodeChar = 0;
    uint8_t KeyShift = 0;
    uint8_t KeyFlags = 0; // kfPasted: the key came from pasted text

    // evCommand, evBroadcast
    uint32_t Command = 0;
    uint32_t Id = 0;
    double Data = 0.0;
    union {
        void* InfoPtr = nullptr;
        uint16_t InfoWord; // low 16 bits of InfoPtr read as a number
        uint8_t InfoByte;
        int32_t InfoInt;
        uint32_t InfoLong;
    };
};

// True for a mouse event that carries wheel steps and no real button: a
// scroll, never a press. Views that react to clicks skip such events; only
// views that scroll act on them.
inline bool IsWheelOnly(const TEvent& event)
{
    return (event.What & evMouse) != 0 && (event.Buttons & (mbScrollWheelUp | mbScrollWheelDown)) != 0 &&
           (event.Buttons & (mbLeftButton | mbRightButton | mbMiddleButton)) == 0;
}

// True for a key of pasted text (bracketed paste). It has no scan code, so
// it never equals a key code that a menu, status line or dialog binds;
// views that take hot letters leave it alone, views that edit text insert
// its UnicodeChar.
inline bool IsPastedKey(const TEvent& event)
{
    return event.What == evKeyDown && event.ScanCode == 0 && event.CharCode != 0;
}

// True for any key a paste produced: its characters and the Enter that
// follows a paste with line breaks. Menus take none of them.
inline bool IsFromPaste(const TEvent& event)
{
    return event.What == evKeyDown && (event.KeyFlags & kfPasted) != 0;
}

// Stores a small number in InfoPtr, all bits, so InfoWord reads it back.
inline void SetInfoNumber(TEvent& event, uintptr_t n) { event.InfoPtr = reinterpret_cast<void*>(n); }

// Marks an event handled by `handler`: What becomes evNothing and InfoPtr
// the handling view. TView::ClearEvent calls this with itself.
inline void ClearEvent(TEvent& event, void* handler)
{
    event.What = evNothing;
    event.InfoPtr = handler;
}

// ---- Driver state ------------------------------------------------------------------

extern uint32_t& DoubleDelay; // ticks within which a second press is a double click (8)
extern uint32_t& RepeatDelay; // ticks from a press to the first evMouseAuto (8)
extern bool& MouseReverse;    // swap the left and right buttons
extern TPoint& MouseWhere;   // position of the last mouse event read
extern uint8_t& ButtonCount; // mouse buttons found at start-up; 0 = no mouse
extern bool& MouseEvents;    // mouse events on (InitEvents .. DoneEvents)

constexpr int EventQueueSize = 64;

// ---- Tick clock ------------------------------------------------------------------

// A tick is 54.945 ms; 1092 ticks make a minute; the count restarts at 0 at
// midnight (UTC).
uint32_t GetDosTicks();
// Ticks for a wall-clock time in seconds and microseconds since the epoch.
uint32_t TicksFromTime(int64_t seconds, int64_t microseconds);

// The wall clock the tick clock reads: seconds and microseconds since the
// epoch. Replaceable for tests; nullptr restores the system clock.
using TWallClock = void (*)(int64_t& seconds, int64_t& microseconds);
void SetWallClock(TWallClock clock);

// ---- Input ---------------------------------------------------------------------------

// A key from the terminal layer, normalised, or What = evNothing (with the
// rest of the record untouched) when none is waiting.
void GetKeyEvent(TEvent& event);
// A mouse event, an auto-repeat event, or the whole record zeroed. A wheel
// step is an evMouseDown and an evMouseUp that carry only its wheel bit
// (IsWheelOnly); it leaves double clicks and a held button's auto-repeat
// alone. A press that brings no button arrives as evMouseMove.
void GetMouseEvent(TEvent& event);
// True while a mouse button is held (evMouseAuto events are due).
bool MouseButtonHeld();
// A command or broadcast from the terminal's system events (size change,
// focus in and out, close request), or evNothing.
void GetSystemEvent(TEvent& event);

// The 64-slot first-in first-out queue. Put refuses (false, the event is
// dropped) when the queue is full; Get sets What = evNothing when it is empty.
bool PutEventInQueue(const TEvent& event);
void GetEventFromQueue(TEvent& event);
// Number of queued events.
int EventsInQueue();
// Empties the queue; the program's end does, so that nothing queued in one
// run reaches the next.
void ClearEventQueue();

// Normalisation of a terminal-layer key code with its TEnhancedShiftState.
uint16_t NormalizeKeyCode(uint16_t code, uint32_t shiftState);
// KeyShift bits from a TEnhancedShiftState.
uint8_t KeyShiftFromState(uint32_t shiftState);

// ---- Start-up and shut-down ---------------------------------------------------------

// The drivers' process-wide start-up: detects the mouse, notes the screen
// mode in force, starts the terminal's system-event source, registers the
// exit handler, the fatal-signal handlers, the job-control handlers
// (drivers/suspend.h) and the terminate handler (drivers/screen.h). Runs
// once; every entry point that needs it calls it, so calling it directly is
// optional.
void InitDrivers();
// Puts the drivers layer back as before its start-up: no button held, no
// click remembered, an empty queue, no posted events, the screen driver's
// and the suspension's state forgotten (nothing is shut down or written),
// and the drivers not started, so the next InitDrivers detects the terminal
// and the mouse again (the handlers stay registered: they are process-wide).
// For a process that runs a new program after fork, and for test fixtures.
// The settings get their defaults back too: DoubleDelay, RepeatDelay,
// MouseReverse, FailSysErrors, IdleWaitMs, the wall clock and
// MessageHandler (nil until the next view is made).
void ResetDrivers();
// Starts mouse events (when a mouse is present) and the system-event source.
void InitEvents();
// Stops the system-event source and the terminal mouse.
void DoneEvents();

// A pause of up to 10 ms that returns as soon as terminal input arrives (the
// program's idle step waits through WaitForEvents, drivers/eventwait.h). When the terminal has gone away for good (its input
// ended or failed) while the keyboard runs, the program ends through the
// normal exit path with status TerminalGoneExitCode, so the exit handlers
// restore what can be restored.
void GiveUpTimeSlice();
constexpr int TerminalGoneExitCode = 1;

// ---- Key-code operations ---------------------------------------------------------------

uint16_t GetAltCode(char16_t ch);
char16_t GetAltChar(uint16_t keyCode);
// The letter an Alt key event stands for: GetAltChar of its key code, or
// else a character beyond ASCII typed with Alt (which has no key code of its
// own, so Alt+Cyrillic or Greek letters match hot letters too). 0 for none.
char16_t GetAltChar(const TEvent& event);
char16_t GetCtrlChar(uint16_t keyCode);
uint16_t GetCtrlCode(char16_t ch);
uint16_t CtrlToArrow(uint16_t keyCode);

// ---- Messages ----------------------------------------------------------------------------

// Hands an event to a view's HandleEvent; installed by the view layer.
using TMessageHandler = void (*)(TView* receiver, TEvent& event);
extern TMessageHandler& MessageHandler;

// Sends an event of the given kind and command (with Id 0, Data 0 and
// infoPtr) to receiver; returns the event's InfoPtr when it came back
// handled (the view that cleared it), else nullptr. nullptr at once for a nil
// receiver, or when no handler is installed.
void* Message(TView* receiver, uint16_t what, uint16_t command, void* infoPtr);
// The same with Id and Data filled in.
void* MessageId(TView* receiver, uint16_t what, uint16_t command, uint32_t id, double data, void* infoPtr);

} // namespace korvane
