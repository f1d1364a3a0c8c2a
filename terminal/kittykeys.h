#pragma once
// Keys of the kitty keyboard protocol ("disambiguate escape codes"), which
// the screen driver pushes where the terminal answered its query.
//
// Such a terminal sends Esc, and every key with Ctrl or Alt, as
// "\e[" code [":" alternates] [";" modifiers [":" event]] "u": code is the
// key's Unicode code point (27 Esc, 13 Enter, 9 Tab, 127 Backspace, the
// unshifted character of a text key) or one of the protocol's numbers for
// the keypad (57399 and up); modifiers is 1 + Shift 1 + Alt 2 + Ctrl 4 +
// Super 8 (+ Caps Lock 64, Num Lock 128, ignored). The other keys keep their
// xterm forms ("\e[1;5A", "\e[15;2~"), decoded with the other control
// sequences.
//
// Because nothing is left ambiguous, such a key is finished when it is
// decoded: Esc is Esc at once, Ctrl+I is not Tab, and no prefix applies.
#include <cstddef>
#include <cstdint>

#include "terminal/keyboard.h"

namespace korvane {

// Internal mark of a key that is queued finished: the key reader hands it
// on as it is (without the mark) instead of post-processing it.
constexpr uint8_t kfDecoded = 0x80;

// The key of "\e[" params "u" (params between "\e[" and "u"), finished,
// with e's shift state added; false when params are no key (a release, a
// modifier key alone, a number no key has, or not the protocol's form).
bool DecodeKittyKey(const uint8_t* params, size_t n, TEnhancedKeyEvent& e);

} // namespace korvane
