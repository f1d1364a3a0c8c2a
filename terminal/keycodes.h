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
constexpr uint8_t kBackspaceByte = 0x08;
constexpr uint8_t kCrByte = 0x0D;
constexpr uint8_t kLfByte = 0x0A;

// PC scan codes: the high byte of VirtualScanCode.
// Keys.
constexpr uint8_t kScanEsc = 0x01;
constexpr uint8_t kScan1 = 0x02; // the digit row 1 ... 0 - = is 0x02-0x0D
constexpr uint8_t kScan2 = 0x03;
constexpr uint8_t kScan6 = 0x07;
constexpr uint8_t kScanEquals = 0x0D;
constexpr uint8_t kScanBackspace = 0x0E;
constexpr uint8_t kScanTab = 0x0F; // Shift+Tab too
constexpr uint8_t kScanEnter = 0x1C;
constexpr uint8_t kScanBackquote = 0x29;
constexpr uint8_t kScanSlash = 0x35;
constexpr uint8_t kScanF1 = 0x3B; // F1-F10 are 0x3B-0x44
constexpr uint8_t kScanF2 = 0x3C;
constexpr uint8_t kScanF3 = 0x3D;
constexpr uint8_t kScanF4 = 0x3E;
constexpr uint8_t kScanF5 = 0x3F;
constexpr uint8_t kScanF6 = 0x40;
constexpr uint8_t kScanF7 = 0x41;
constexpr uint8_t kScanF8 = 0x42;
constexpr uint8_t kScanF9 = 0x43;
constexpr uint8_t kScanF10 = 0x44;
// The keypad, 0x47-0x53: Home Up PgUp minus Left centre Right plus End
// Down PgDn Ins Del.
constexpr uint8_t kScanHome = 0x47;
constexpr uint8_t kScanUp = 0x48;
constexpr uint8_t kScanPgUp = 0x49;
constexpr uint8_t kScanLeft = 0x4B;
constexpr uint8_t kScanCentre = 0x4C;
constexpr uint8_t kScanRight = 0x4D;
constexpr uint8_t kScanKeypadPlus = 0x4E;
constexpr uint8_t kScanEnd = 0x4F;
constexpr uint8_t kScanDown = 0x50;
constexpr uint8_t kScanPgDn = 0x51;
constexpr uint8_t kScanIns = 0x52;
constexpr uint8_t kScanDel = 0x53;
constexpr uint8_t kScanF11 = 0x85;
constexpr uint8_t kScanF12 = 0x86;
// Modified keys with codes of their own.
constexpr uint8_t kScanCtrlIns = 0x04;
constexpr uint8_t kScanShiftIns = 0x05;
constexpr uint8_t kScanCtrlDel = 0x06;
constexpr uint8_t kScanShiftDel = 0x07;
constexpr uint8_t kScanAltBack = 0x08;
constexpr uint8_t kScanShiftF1 = 0x54; // Shift+F1-F10 are 0x54-0x5D
constexpr uint8_t kScanShiftF10 = 0x5D;
constexpr uint8_t kScanCtrlF1 = 0x5E; // Ctrl+F1-F10 are 0x5E-0x67
constexpr uint8_t kScanCtrlF10 = 0x67;
constexpr uint8_t kScanAltF1 = 0x68; // Alt+F1-F10 are 0x68-0x71
constexpr uint8_t kScanAltF10 = 0x71;
constexpr uint8_t kScanAlt1 = 0x78; // Alt with the digit row is 0x78-0x83
constexpr uint8_t kScanShiftF11 = 0x87; // each with F12 after it
constexpr uint8_t kScanShiftF12 = 0x88;
constexpr uint8_t kScanCtrlF11 = 0x89;
constexpr uint8_t kScanCtrlF12 = 0x8A;
constexpr uint8_t kScanAltF11 = 0x8B;
constexpr uint8_t kScanAltF12 = 0x8C;
constexpr uint8_t kScanCtrlTab = 0x94;
constexpr uint8_t kScanAltDel = 0xA3;
constexpr uint8_t kScanAltTab = 0xA5;
// Keypad Enter and keypad slash: this scan byte before their character.
constexpr uint8_t kScanKeypad = 0xE0;
// The grey cursor keys' character byte.
constexpr uint8_t kGreyKeyChar = 0xE0;
// The sequence table's stand-ins for modified cursor keys, which the key
// post-processing turns into their key with the modifiers: Shift with
// 0xF0-0xF7, Ctrl+Shift with 0xF8-0xFF.
constexpr uint8_t kScanShiftCursor = 0xF0;
constexpr uint8_t kScanCtrlShiftCursor = 0xF8;

// A VirtualScanCode: the scan code in the high byte, the character in the
// low byte.
constexpr uint16_t KeyCode(uint8_t scan, uint8_t ch) { return uint16_t(scan << 8 | ch); }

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
