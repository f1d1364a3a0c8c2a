#pragma once
// Key codes: the PC scan code of a character, the post-processing that
// gives a key its Ctrl, Alt and Shift code, and the legacy conversions
// (declared in keyboard.h: CharToScan, LegacyShiftState,
// ConvertToLegacyKeyEvent, ConvertToEnhancedKeyEvent, KeyEventToString).
#include <cstdint>

#include "terminal/keyboard.h"

namespace korvane {

// Bytes and shift sets the key decoding works with.
constexpr uint8_t kEscByte = 0x1B;
constexpr uint8_t kTabByte = 0x09;
constexpr TEnhancedShiftState ssShift = ShiftBit(essShift);
constexpr TEnhancedShiftState ssCtrl = ShiftBit(essCtrl);
constexpr TEnhancedShiftState ssAlt = ShiftBit(essAlt);
constexpr TEnhancedShiftState ssAnyAlt = ShiftBit(essAlt) | ShiftBit(essLeftAlt) | ShiftBit(essRightAlt);
constexpr TEnhancedShiftState ssAnyCtrl = ShiftBit(essCtrl) | ShiftBit(essLeftCtrl) | ShiftBit(essRightCtrl);
constexpr TEnhancedShiftState ssAnyShift = ShiftBit(essShift) | ShiftBit(essLeftShift) | ShiftBit(essRightShift);

// A character key c (not 0) with the modifiers m: its scan code s, and the
// Ctrl+Tab, Alt+digit, Alt+letter and Shift+Tab codes, which have no
// character (c and u become 0).
void ModifyCharacterKey(uint8_t& c, char16_t& u, uint8_t& s, TEnhancedShiftState m);
// A function key s (no character) with the modifiers m: the Ctrl, Alt and
// Shift codes of the F-keys and the keypad; the Shift and Ctrl+Shift codes
// of the sequence table become their base key with the modifiers in m.
void ModifyFunctionKey(uint8_t& s, TEnhancedShiftState& m);
// The other way: the key and modifiers a modified key code stands for
// (Shift+F5 is F5 with Shift, Ctrl+Up is Up with Ctrl); other codes stay.
void UnmodifiedKey(uint8_t& s, TEnhancedShiftState& m);

} // namespace korvane
