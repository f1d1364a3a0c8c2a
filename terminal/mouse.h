#pragma once
// Mouse input from the terminal.
//
// What the event layer uses:
//   DetectMouse()   button count: 2 when the terminal's profile (TERM,
//                   COLORTERM; profile.h) has mouse tracking, 0 for no
//                   mouse. Call before InitMouse.
//   InitMouse() / DoneMouse()
//                   switch tracking on ("\e[?1000h" or "\e[?1003h", plus
//                   "\e[?1006h" for SGR reports unless
//                   KORVANE_DISABLE_SGR_MOUSE or the older name
//                   ZEM_DISABLE_SGR_EXT_MODE_MOUSE is "1") and off again. While
//                   it is on, the bytes that switch it off are registered for
//                   emergency restore.
//   PollTerminalMouseEvent(e)
//                   true and a copy of the oldest queued event when one waits.
//   GetTerminalMouseEvent(e)
//                   takes the oldest queued event; its Action is recomputed
//                   against the previous event taken (move / press /
//                   release). Call it only after the poll said true.
//   Reports arrive on the keyboard's byte stream: they reach the queue only
//   while the keyboard is read, so poll the keyboard before the mouse. A
//   report yields NilEnhancedKeyEvent from the keyboard; while the mouse is
//   not started it is read and dropped.
//   WaitForInput (keyboard.h) also returns when mouse events are queued.
#include <cstdint>

namespace korvane {

enum : uint16_t { mbLeft = 1, mbRight = 2, mbMiddle = 4, mbWheelUp = 8, mbWheelDown = 16 };
enum : uint16_t { maPress = 1, maRelease = 2, maMove = 4 };

struct TMouseEvent {
    uint16_t Buttons = 0;
    uint16_t X = 0;
    uint16_t Y = 0;
    uint16_t Action = 0; // 0 = no event

    friend bool operator==(const TMouseEvent&, const TMouseEvent&) = default;
};

// UseDefaultQueue and twelve slots; an empty slot is nullptr.
struct TMouseDriver {
    bool UseDefaultQueue = false;
    void (*InitDriver)() = nullptr;
    void (*DoneDriver)() = nullptr;
    uint8_t (*DetectMouse)() = nullptr;
    void (*ShowMouse)() = nullptr;
    void (*HideMouse)() = nullptr;
    uint16_t (*GetMouseX)() = nullptr;
    uint16_t (*GetMouseY)() = nullptr;
    uint16_t (*GetMouseButtons)() = nullptr;
    void (*SetMouseXY)(uint16_t x, uint16_t y) = nullptr;
    void (*GetTerminalMouseEvent)(TMouseEvent& MouseEvent) = nullptr;
    bool (*PollTerminalMouseEvent)(TMouseEvent& MouseEvent) = nullptr;
    void (*PutTerminalMouseEvent)(const TMouseEvent& MouseEvent) = nullptr;
};

// Install (ignored while started) / copy out.
void SetMouseDriver(const TMouseDriver& Driver);
void GetMouseDriver(TMouseDriver& Driver);
const TMouseDriver& TerminalMouseDriver();

// InitMouse begins the queue and the driver's state anew (a second start
// is like the first: no pointer shown until ShowMouse); the installed
// driver stays.
void InitMouse();
void DoneMouse();
bool MouseStarted();
// Puts the mouse back as at program start (stopping it first): the queue,
// the driver's state, the installed driver and the gpm side (gpmmouse.h).
// For tests.
void ResetMouseState();
uint8_t DetectMouse();
void ShowMouse();
void HideMouse();
uint16_t GetMouseX();
uint16_t GetMouseY();
uint16_t GetMouseButtons();
void SetMouseXY(uint16_t x, uint16_t y);
void GetTerminalMouseEvent(TMouseEvent& MouseEvent);
bool PollTerminalMouseEvent(TMouseEvent& MouseEvent);
void PutTerminalMouseEvent(const TMouseEvent& MouseEvent);

// Events waiting in the default queue (at most MouseQueueSize; a full queue
// drops the new event).
constexpr int MouseQueueSize = 16;
int MouseQueuedEvents();

// How the mouse is read.
enum TMouseMode { mmNone = 0, mmXtermNormal = 1, mmXtermAnyMotion = 2, mmGpm = 3 };
// The tracking kind the terminal's profile calls for (mmNone, mmXtermNormal or
// mmXtermAnyMotion).
TMouseMode SelectMouseMode();
// The mode in force (mmNone before InitMouse).
TMouseMode CurrentMouseMode();

// Report decoders, called by the key reader after it has read "\e[M"
// (normal report) or "\e[<" (SGR report); they read the rest of the report
// from the keyboard's input and queue the events.
void DecodeNormalMouseReport();
void DecodeSgrMouseReport();

} // namespace korvane
