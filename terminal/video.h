#pragma once
// The screen front end: the cell buffers, the installable screen driver and
// the operations the framework calls (start, stop, update, cursor, lock,
// modes, code pages), and the queue of terminal system events.
#include <cstdint>
#include <string>
#include <string_view>

#include "terminal/cell.h"
#include "terminal/cellbuffer.h"
#include "terminal/unicode.h"

namespace korvane {

struct TVideoMode {
    uint16_t Col = 0;
    uint16_t Row = 0;
    bool Color = false;
};
using TVideoModeSelector = bool (*)(TVideoMode& mode, int32_t params);

// Legacy screen: 16-bit cells (low byte character, high byte attribute).
using TVideoCell = uint16_t;
using PVideoCell = TVideoCell*;
using TVideoBuf = TVideoCell[32760];

enum : uint16_t { crHidden = 0, crUnderline = 1, crBlock = 2 };

// What a screen driver reports from GetCapabilities, one bit each.
enum : uint16_t {
    cpUnderLine = 0x0001, // the underline attribute is shown as underlined text
    cpBlink = 0x0002,     // the blink attribute is shown as blinking text
    cpColor = 0x0004,     // colour attributes are shown in colour
};

// The screen driver: seventeen slots; an empty slot is nullptr.
struct TVideoDriver {
    void (*InitDriver)() = nullptr;
    void (*InitEnhancedDriver)() = nullptr;
    void (*DoneDriver)() = nullptr;
    void (*UpdateScreen)(bool Force) = nullptr;
    void (*UpdateScreenArea)(uint16_t X1, uint16_t Y1, uint16_t X2, uint16_t Y2, bool Force) = nullptr;
    void (*ClearScreen)() = nullptr;
    bool (*SetVideoMode)(const TVideoMode& Mode) = nullptr;
    uint16_t (*GetVideoModeCount)() = nullptr;
    bool (*GetVideoModeData)(uint16_t Index, TVideoMode& Data) = nullptr;
    void (*SetCursorPos)(uint16_t NewCursorX, uint16_t NewCursorY) = nullptr;
    uint16_t (*GetCursorType)() = nullptr;
    void (*SetCursorType)(uint16_t NewType) = nullptr;
    uint16_t (*GetCapabilities)() = nullptr;
    uint16_t (*GetActiveCodePage)() = nullptr;
    void (*ActivateCodePage)(uint16_t CodePage) = nullptr;
    int32_t (*GetSupportedCodePageCount)() = nullptr;
    uint16_t (*GetSupportedCodePage)(int32_t Index) = nullptr;
};

enum TErrorHandlerReturnValue { errRetry = 0, errAbort = 1, errContinue = 2 };
using TErrorHandler = TErrorHandlerReturnValue (*)(int32_t Code, void* Info);
TErrorHandlerReturnValue DefaultErrorHandler(int32_t Code, void* Info);

// Start-up error codes.
enum : int32_t {
    errVioNotTerminal = 1001,        // standard input is not a terminal
    errVioOutputNotTerminal = 1002,  // standard output is not a terminal
    errVioNoCursorAddressing = 1003, // TERM names a terminal that cannot place the cursor
};

// Whether the screen can start here, asked before the keyboard or the
// screen send or set anything on the terminal: 0, or the start-up error
// code that keeps it from starting. TERM=dumb and the other types whose
// terminal description has no cursor addressing (dumb-*, unknown, lpr,
// printer, glasstty) are refused.
int32_t CheckTerminalUsable();
// The reason for a start-up error code in words, one line; empty for a
// code that is not one.
std::string StartupErrorText(int32_t code);

// Screen state (one screen per process).
extern uint16_t& ScreenWidth;
extern uint16_t& ScreenHeight;
extern bool& ScreenColor;
extern uint16_t& CursorX;
extern uint16_t& CursorY;
extern TEnhancedVideoBuf& EnhancedVideoBuf;
extern TEnhancedVideoBuf& OldEnhancedVideoBuf;
extern TVideoCell*& VideoBuf;
extern TVideoCell*& OldVideoBuf;
extern int32_t& VideoBufSize;
extern int32_t& ErrorCode;
extern void*& ErrorInfo;
extern TErrorHandler& ErrorHandler;
// Code page of legacy character bytes.
extern uint16_t& ActiveCodePage;

// Control-code glyphs: the characters legacy bytes 0..31 stand for.
extern const char16_t ControlCodeGlyphs[32];
constexpr char16_t GlyphDel = 0x2302; // byte 127

bool SetVideoDriver(const TVideoDriver& Driver);
void GetVideoDriver(TVideoDriver& Driver);
void InitEnhancedVideo();
void DoneEnhancedVideo();
void InitVideo();
void DoneVideo();
void UpdateScreen(bool Force);
void UpdateScreenArea(uint16_t X1, uint16_t Y1, uint16_t X2, uint16_t Y2, bool Force);
void ClearScreen();
void SetCursorPos(uint16_t NewCursorX, uint16_t NewCursorY);
uint16_t GetCursorType();
void SetCursorType(uint16_t NewType);
uint16_t GetCapabilities();
void LockScreenUpdate();
void UnlockScreenUpdate();
int32_t GetLockScreenCount();
void GetVideoMode(TVideoMode& Mode);
bool SetVideoMode(const TVideoMode& Mode);
uint16_t GetVideoModeCount();
bool GetVideoModeData(uint16_t Index, TVideoMode& Data);
uint16_t GetActiveCodePage();
void ActivateCodePage(uint16_t CodePage);
int32_t GetSupportedCodePageCount();
uint16_t GetSupportedCodePage(int32_t Index);
// True while the screen is started through InitEnhancedVideo.
bool EnhancedVideoStarted();
// The screen as at program start: stopped if started (through the
// driver's shut-down), its buffers released, the terminal driver installed
// and its own state forgotten, no video mode pending, the default error
// handler, no colour theme, and the system-event queue stopped and empty.
// For tests; a program starts the screen with InitVideo/InitEnhancedVideo,
// which keep what was set before them.
void ResetVideoState();

// Cell index of (x, y); callers keep inside the screen.
inline size_t CellIndex(unsigned x, unsigned y) { return size_t(y) * ScreenWidth + x; }

// Legacy conversions of one cell.
uint8_t LegacyCharByte(const TEnhancedVideoCell& cell);
std::u16string LegacyByteText(uint8_t byte);

// Terminal system events.
enum TSystemMessage : int32_t {
    SysNothing = 0,
    SysSetFocus = 1,
    SysReleaseFocus = 2,
    SysClose = 3,
    SysResize = 4,
};
struct TSystemEvent {
    TSystemMessage Msg = SysNothing;
    int32_t NewWidth = 0;  // columns, for SysResize
    int32_t NewHeight = 0; // rows, for SysResize
};
void InitSystemMsg();
void DoneSystemMsg();
bool PollSystemMsg(TSystemEvent& Event);
void GetSystemMsg(TSystemEvent& Event);
// Queues an event from another source (focus reports); dropped when full.
void PutSystemMsg(const TSystemEvent& Event);

} // namespace korvane
