#pragma once
// Control sequences and strings that arrive on the key reader's input.
//
// Modified cursor, editing and function keys come as "\e[1;<m>X" and
// "\e[<n>;<m>~" (m = 1 + Shift 1 + Alt 2 + Ctrl 4 + Meta 8), and from rxvt
// as "\e[<n>^", "\e[<n>$" and "\e[<n>@" (Ctrl, Shift, Ctrl+Shift). The
// sequence table holds only some of them; the others are decoded here as
// the plain key with the modifiers in the shift state, which the
// post-processing (keycodes.h) turns into the modified key code. Any other
// complete control sequence is dropped whole.
//
// A terminal's answers to queries of colours (OSC 10, 11), the clipboard
// (OSC 52), its version (DCS > |), graphics (APC) and the like are strings:
// an introducer, any text, and BEL or ST ("\e\\") at the end. They are
// read to the end, waiting up to SequenceWaitMs for each further byte, and
// dropped. An ESC that does not begin ST ends the string and begins the next
// sequence. A string longer than MaxTerminalString bytes, or cut off by a
// pause, ends there.
//
// Focus reports (mode 1004) are the terminal window's focus changes: system
// events, never keys.
#include <cstddef>
#include <cstdint>

#include "terminal/keyboard.h"

namespace korvane {

// Longest control sequence taken as one: a longer one is no sequence a
// terminal sends, and its bytes are given back as characters.
constexpr size_t MaxControlSequence = 256;
// Longest string dropped as one.
constexpr size_t MaxTerminalString = 65536;

// True once the bytes read hold "\e[" or "\eO": the rest of a sequence a
// terminal sends, not keys a person types.
bool InSequence(const uint8_t* buf, size_t len);
// "\e[" followed by parameter bytes and then intermediate bytes only: a
// control sequence that has not reached its final byte.
bool IsOpenCsi(const uint8_t* buf, size_t len);
// The key of a complete control sequence "\e[" params final, as a scan
// code and the modifiers; false when it is not one of the key forms.
bool DecodeCsiKey(const uint8_t* params, size_t n, uint8_t final, uint8_t& scan, TEnhancedShiftState& shift);
// Completes a control sequence whose first len bytes are in buf and whose
// next byte is next. A key form queues its key (e giving the rest of the
// fields); any other complete sequence is dropped whole. A byte that cannot
// continue a sequence (or no byte within the wait) leaves what was read as
// characters, the byte read again next.
void ReadRestOfCsi(TEnhancedKeyEvent e, const uint8_t* buf, size_t len, uint8_t next);

// Sequence-tree handlers for the string introducers: OSC, APC and PM (no
// key begins with them); DCS and SOS, which share "\eP" and "\eX" with
// Alt+P and Alt+X and are strings only when a parameter byte (DCS) or text
// (SOS) follows at once.
bool SkipTerminalString();
bool SkipDeviceControlString();
bool SkipStartOfString();

// Sequence-tree handlers for the focus reports "\e[I" and "\e[O": the
// focus-in and focus-out system events.
bool FocusInReport();
bool FocusOutReport();

} // namespace korvane
