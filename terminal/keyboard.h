#pragma once
// Keyboard input from the terminal.
//
// What the event layer uses:
//   InitKeyboard() / DoneKeyboard()
//       Start once: raw mode on TerminalInputFd (the settings found are kept,
//       registered for emergency restore and put back byte for byte by
//       DoneKeyboard), prefix characters, xterm meta mode, sequence tree.
//   PollEnhancedKeyEvent()
//       Never waits for a first byte: NilEnhancedKeyEvent when no key is
//       waiting. The key it returns stays "peeked"; the next
//       GetEnhancedKeyEvent() returns the same key and forgets it. A mouse
//       report or a swallowed terminal answer also gives NilEnhancedKeyEvent
//       (the mouse event then waits in the mouse queue, see mouse.h).
//       After an ESC or a prefix character that nothing follows yet the
//       prefix stays pending (ESC alone acts as the Alt prefix) and the poll
//       answers NilEnhancedKeyEvent, so the caller's loop goes on; the key
//       that comes later, even much later, completes it. With EscDelayMs
//       set, a lone ESC still pending after that time is Esc itself.
//   GetEnhancedKeyEvent()
//       Returns the peeked key, or reads (waiting) and decodes the next one.
//       Returns NilEnhancedKeyEvent for reports and answers, and at once
//       when the input is closed.
//   Bracketed paste: text between "\e[200~" and "\e[201~" is pasted text.
//       Each character comes as a key of its own with Flags kfPasted and
//       no scan code (VirtualScanCode is the character byte, '?' above
//       127), never as a sequence, prefix or Alt key. Control characters
//       other than TAB are dropped; each line break (CR LF, LF or a CR
//       alone) comes as one pasted LF, and when the paste had any, one
//       Enter (kbEnter, also with Flags kfPasted) follows its end (views of
//       one line drop the LF keys and take the Enter). A paste whose end
//       marker never comes ends after PasteTimeoutMs without input
//       (paste.h).
//   KeyboardInputClosed()
//       True once standard input has reached its end or failed for good (the
//       terminal is gone). Nothing more is read and no key is reported; the
//       event layer should end the program in an orderly way.
//   WaitForInput(ms)
//       The idle wait: blocks in poll() on the input for at most ms
//       milliseconds (no busy loop) and returns true as soon as a key or
//       mouse event or an input byte is waiting. When the input is closed it
//       just sleeps ms and returns false.
//   GetKeyboardShiftState(), LegacyShiftState(), ConvertToLegacyKeyEvent(),
//   KeyEventToString() and the other legacy helpers below.
//
// Testing: SetKeyboardInputSource() (bytesource.h) replaces the byte source
// (read and wait-with-time-out); terminal/inputscript.h has a scripted
// source with arrival times and its own clock, so decoding can be tested
// without a terminal and without real pauses.
//
// The decoder's parts: the byte source (bytesource.h), the sequence tree
// (sequencetree.h) and the tree for a terminal (keytree.h), the key queue
// (keyqueue.h), bracketed paste (paste.h), control sequences and strings
// (controlsequence.h) and the key codes' post-processing (keycodes.h).
#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>

namespace korvane {

// ---- Shift state -----------------------------------------------------------

enum TEnhancedShiftStateElement : uint32_t {
    essShift = 0,
    essLeftShift = 1,
    essRightShift = 2,
    essCtrl = 3,
    essLeftCtrl = 4,
    essRightCtrl = 5,
    essAlt = 6,
    essLeftAlt = 7,
    essRightAlt = 8,
    essAltGr = 9,
    essCapsLockPressed = 10,
    essCapsLockOn = 11,
    essNumLockPressed = 12,
    essNumLockOn = 13,
    essScrollLockPressed = 14,
    essScrollLockOn = 15,
};

// A set of TEnhancedShiftStateElement: bit e is element e.
using TEnhancedShiftState = uint32_t;
constexpr TEnhancedShiftState ShiftBit(TEnhancedShiftStateElement e) { return TEnhancedShiftState(1) << e; }
constexpr bool HasShift(TEnhancedShiftState s, TEnhancedShiftStateElement e) { return (s & ShiftBit(e)) != 0; }

// ---- Key events ------------------------------------------------------------

struct TEnhancedKeyEvent {
    uint16_t VirtualKeyCode = 0;  // always 0 from the terminal driver
    uint16_t VirtualScanCode = 0; // scan code in the high byte, character in the low byte
    char16_t UnicodeChar = 0;     // the character typed, 0 when none
    uint8_t AsciiChar = 0;        // the character as a byte, '?' above 127
    TEnhancedShiftState ShiftState = 0;
    uint8_t Flags = 0;            // kfPasted for pasted text, else 0

    friend bool operator==(const TEnhancedKeyEvent&, const TEnhancedKeyEvent&) = default;
};

inline constexpr TEnhancedKeyEvent NilEnhancedKeyEvent{};

// TEnhancedKeyEvent Flags: the character was pasted (bracketed paste).
enum : uint8_t { kfPasted = 0x01 };

// Legacy 32-bit key event: key code in bits 0-15, shift byte in bits 16-23,
// flags in bits 24-31 (bits 24-25: the kind).
using TKeyEvent = uint32_t;
enum : uint8_t { ktAscii = 0, ktUnicode = 1, ktFunctionKey = 2, ktPhysical = 3 };
// Legacy shift byte bits.
enum : uint8_t { kbLeftShift = 1, kbRightShift = 2, kbCtrl = 4, kbAlt = 8 };

constexpr TKeyEvent MakeKeyEvent(uint16_t code, uint8_t shift, uint8_t flags)
{
    return TKeyEvent(code) | (TKeyEvent(shift) << 16) | (TKeyEvent(flags) << 24);
}
constexpr uint16_t GetKeyEventCode(TKeyEvent k) { return uint16_t(k & 0xFFFF); }
constexpr uint8_t GetKeyEventShiftState(TKeyEvent k) { return uint8_t((k >> 16) & 0xFF); }
constexpr uint8_t GetKeyEventFlags(TKeyEvent k) { return uint8_t((k >> 24) & 0xFF); }
constexpr uint8_t GetKeyEventKind(TKeyEvent k) { return uint8_t((k >> 24) & 3); }
// The character of a ktAscii event (else 0).
constexpr uint8_t GetKeyEventChar(TKeyEvent k) { return GetKeyEventKind(k) == ktAscii ? uint8_t(k & 0xFF) : 0; }
// The character of a ktUnicode event (else 0).
constexpr char16_t GetKeyEventUniCode(TKeyEvent k) { return GetKeyEventKind(k) == ktUnicode ? char16_t(k & 0xFFFF) : 0; }
constexpr bool IsFunctionKey(TKeyEvent k) { return GetKeyEventKind(k) == ktFunctionKey; }

// ---- The installable driver --------------------------------------------------

// Nine slots; an empty slot is nullptr.
struct TKeyboardDriver {
    void (*InitDriver)() = nullptr;
    void (*DoneDriver)() = nullptr;
    TKeyEvent (*GetLegacyKeyEvent)() = nullptr;
    TKeyEvent (*PollLegacyKeyEvent)() = nullptr;
    uint8_t (*GetKeyboardShiftState)() = nullptr;
    TKeyEvent (*TranslateKeyEvent)(TKeyEvent KeyEvent) = nullptr;
    TKeyEvent (*TranslateKeyEventUniCode)(TKeyEvent KeyEvent) = nullptr;
    TEnhancedKeyEvent (*GetEnhancedKeyEvent)() = nullptr;
    TEnhancedKeyEvent (*PollEnhancedKeyEvent)() = nullptr;
};

// Install (refused while the keyboard is started) / copy out.
bool SetKeyboardDriver(const TKeyboardDriver& Driver);
void GetKeyboardDriver(TKeyboardDriver& Driver);
// The terminal driver's slots (installed at program start).
const TKeyboardDriver& TerminalKeyboardDriver();

// ---- Front end ----------------------------------------------------------------

void InitKeyboard();
void DoneKeyboard();
bool KeyboardStarted();
// Puts the keyboard back as it was at program start (stopping it first):
// the settings, the installed driver, the input source, every byte and key
// read, the console keyboard's saved state and a wake-up not yet taken.
// For tests, which run one after another in one process. InitKeyboard
// itself begins only the run-time state anew (the decoder, the modes and
// terminal settings found, KeyboardCodePage, KeyboardErrorCode), not the
// settings a program makes before it (prefixes, EscDelayMs, the driver).
void ResetKeyboardState();
// Hands the terminal back for a while (job control): the xterm meta mode and
// the terminal settings found at start-up are restored, while the decoder
// keeps its state and the input it has read. ResumeKeyboard takes the
// terminal again (raw mode from the settings then in force).
void SuspendKeyboard();
void ResumeKeyboard();

TEnhancedKeyEvent GetEnhancedKeyEvent();
TEnhancedKeyEvent PollEnhancedKeyEvent();
TKeyEvent GetLegacyKeyEvent();
TKeyEvent PollLegacyKeyEvent();
// The driver's shift byte in bits 16-23.
uint32_t GetKeyboardShiftState();
TKeyEvent TranslateKeyEvent(TKeyEvent KeyEvent);
TKeyEvent TranslateKeyEventUniCode(TKeyEvent KeyEvent);

uint8_t LegacyShiftState(TEnhancedShiftState S);
TKeyEvent ConvertToLegacyKeyEvent(const TEnhancedKeyEvent& E);
TEnhancedKeyEvent ConvertToEnhancedKeyEvent(TKeyEvent K);
std::string KeyEventToString(TKeyEvent K);

// PC/AT scan code of the US-layout key for a character.
uint8_t CharToScan(uint8_t c);

// Code page of legacy character bytes above 127 (set to 437 by InitKeyboard).
extern uint16_t& KeyboardCodePage;
// Set to 1011 when TranslateKeyEventUniCode has no driver slot (0 again at
// InitKeyboard).
extern int32_t& KeyboardErrorCode;

// Prefix characters (0 = none). On ordinary terminals InitKeyboard sets each
// still-zero one: Shift Ctrl+A (0x01), Alt Ctrl+Z (0x1A), Ctrl Ctrl+W (0x17).
extern uint8_t& AltPrefix;
extern uint8_t& CtrlPrefix;
extern uint8_t& ShiftPrefix;

// ---- Input condition and waiting ----------------------------------------------

// True once the input has ended or failed for good.
bool KeyboardInputClosed();
// True when a key is peeked or queued, an input byte is waiting, or a lone
// Esc or the end of a paste is due by time (does not block).
bool KeyboardInputPending();
// Waits at most ms milliseconds (ms < 0: without limit) for keyboard or mouse
// input; true when some is waiting. Blocks in the byte source's wait (poll),
// never spins; returns early when a lone Esc or the end of a paste falls due,
// and (false) on a wake-up or a signal while it reads the terminal.
bool WaitForInput(int ms);
// Milliseconds the decoder waits for the byte after an ESC.
constexpr int EscapeWaitMs = 10;
// Milliseconds it waits for each further byte once "\e[" or "\eO" has been
// read (a terminal's sequence split by a slow link, a mouse report).
constexpr int SequenceWaitMs = 100;
// Milliseconds it waits for the continuation bytes of a UTF-8 character.
constexpr int Utf8WaitMs = 50;
// Milliseconds after which a lone ESC that no key has followed is delivered
// as Esc; 0 (the default) keeps it waiting as the Alt prefix. InitKeyboard
// takes KORVANE_ESC_DELAY when it holds a decimal number from 0 to 60000
// (anything else leaves the variable as it is); an application may set the
// variable itself, after starting the keyboard when it wants to overrule the
// environment.
extern int& EscDelayMs;
constexpr int MaxEscDelayMs = 60000;
// Milliseconds without input after which a paste whose end marker has not
// come is taken as ended.
constexpr int PasteTimeoutMs = 500;
// Milliseconds the decoder waits for each byte of the paste's end marker.
constexpr int PasteMarkerWaitMs = 50;
// True while pasted text is being read.
bool KeyboardPasting();

} // namespace korvane
