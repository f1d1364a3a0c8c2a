#pragma once
// The escape-sequence screen driver: terminal families and their
// capability tables, start-up and shut-down, and the screen update that
// sends only what changed.
#include <cstdint>
#include <string>
#include <string_view>

#include "terminal/profile.h"
#include "terminal/video.h"

namespace korvane {

enum TTerminalKind { tmOrdinary = 0, tmConsoleDevice = 1, tmCons = 2 };

// The table TERM selects (vt100 when unset or unknown), from its profile.
TTerminalTable TerminalTableFor(const char* term);

// Driver state, readable for tests and the console code.
extern uint16_t& OutputCodePage;
extern TTerminalKind& TerminalKind;
extern TTerminalTable& TerminalTable;
extern bool& BrightViaBold;
extern bool& BrightViaHighCodes;
// How RGB colours are written: as they are on direct-colour terminals,
// else as the nearest of the 256 or of the sixteen.
extern TColourDepth& OutputColourDepth;

// Sends text (UTF-8) to the terminal's clipboard as "\e]52;c;" base64 BEL,
// where the profile allows it and the driver runs on an ordinary terminal
// (not the console device). Texts over kMaxTerminalClipboard bytes are not
// sent: terminals cut or refuse such long strings. True when sent.
constexpr size_t kMaxTerminalClipboard = 100000;
bool SendTerminalClipboard(std::string_view utf8);
// The base64 form of bytes (RFC 4648, with padding).
std::string Base64(std::string_view bytes);

// DEC special-graphics letter for a character, 0 when there is none.
char LineDrawingChar(char16_t c);

// The most of a terminal the screen uses: a larger terminal shows the
// screen in its top-left corner. The limits keep the cell buffers (16
// bytes a cell, two of them) and an update's work bounded whatever size a
// terminal reports.
constexpr int kMaxScreenColumns = 240;
constexpr int kMaxScreenRows = 1000;

// The driver's slot table, installed at program start.
TVideoDriver TerminalVideoDriver();
void InstallTerminalDriver();

// Something else has written to the terminal (a suspended program's shell,
// a resize): forgets the rendition, cursor position and wrap mode the
// driver knows the terminal to be in, and what it shows, so that the next
// update sets them again and writes every cell.
void InvalidateTerminalState();

// Answers to the mode requests (DECRQM) the driver sends at start-up on the
// xterm family. The key reader calls DecodeTerminalAnswer after reading
// "\e[?"; it reads the rest of the control sequence and passes a mode
// report ("\e[?" mode ";" state "$y") to TerminalModeAnswer. Anything else
// there is a terminal answer nobody asked for and is dropped.
void DecodeTerminalAnswer();
void TerminalModeAnswer(unsigned mode, unsigned state);
// Milliseconds to wait for each further byte of an answer.
constexpr int kTerminalAnswerWaitMs = 100;
// The terminal confirmed synchronized output: every update is one frame
// between "\e[?2026h" and "\e[?2026l".
bool SynchronizedOutput();
// The terminal confirmed left and right margins (mode 69): bands narrower
// than the screen are scrolled too.
bool LeftRightMarginsUsable();

// Hook for the console-device mode: when set and the driver runs on a
// console device, these replace the terminal update and cursor moves.
struct TConsoleDeviceHooks {
    bool (*Open)() = nullptr;   // try the device; true on success
    void (*Close)() = nullptr;
    void (*Update)(bool Force) = nullptr;
    void (*SetCursor)(uint16_t x, uint16_t y) = nullptr;
};
extern TConsoleDeviceHooks& ConsoleDeviceHooks;

// The driver's state as at program start: what its start works out and
// what it carries between updates forgotten, and the console-device hooks
// back to the real ones. It sends nothing. ResetVideoState calls it; the
// driver's own start puts back all but the hooks.
void ResetTerminalDriverState();

} // namespace korvane
