/*
 * Translates between characters, PC scan codes and modifiers, and between legacy and enhanced key
 * events. ModifyCharacterKey starts from CharToScan and ModifyFunctionKey from a scan code; both
 * swap the plain code for the one the key has with Ctrl, Alt or Shift, and UnmodifiedKey reverses
 * this for Shift and Ctrl. The offset arithmetic needs each modified block of keys to run in the
 * same order as the plain block.
 */
#include "terminal/keycodes.h"

#include <string>

#include "terminal/unicode.h"

namespace korvane {

namespace {

constexpr uint8_t TAB = kTabByte;

// Home, Up, PgUp, keypad minus, Left, centre, Right, keypad plus, End, Down,
// PgDn, Ins, Del (kScanHome-kScanDel) with Ctrl and with Alt.
const uint8_t CtrlKeypad[13] = {0x77, 0x8D, 0x84, 0x00, 0x73, 0x8F, 0x74, 0x4E, 0x75, 0x91, 0x76, 0x04, 0x06};
// Alt+Left, 0x4B, reads entry 0x4B - kScanHome = 4 and gives 0x9B. Centre and plus keep their
// plain codes; the zero leaves minus without one.
const uint8_t AltKeypad[13] = {0x97, 0x98, 0x99, 0x00, 0x9B, 0x4C, 0x9D, 0x4E, 0x9F, 0xA0, 0xA1, 0xA2, 0xA3};
// kScanShiftCursor + 0-7: Shift with Up, Left, Right, Down, Home, End,
// PgUp, PgDn.
const uint8_t ShiftBase[8] = {0x48, 0x4B, 0x4D, 0x50, 0x47, 0x4F, 0x49, 0x51};
// kScanCtrlShiftCursor + 0-7: Ctrl+Shift with Up, Down, Right, Left,
// Home, End, PgUp, PgDn.
const uint8_t CtrlShiftCode[8] = {0x8D, 0x91, 0x74, 0x73, 0x77, 0x75, 0x84, 0x76};

bool IsFKey(uint8_t s) { return s >= kScanF1 && s <= kScanF10; }
bool IsKeypad(uint8_t s) { return s >= kScanHome && s <= kScanDel; }
bool IsF11OrF12(uint8_t s) { return s == kScanF11 || s == kScanF12; }

} // namespace

void ModifyCharacterKey(uint8_t& c, char16_t& u, uint8_t& s, TEnhancedShiftState m)
{
    s = CharToScan(c);
    bool ctrl = m & ssCtrl, alt = m & ssAlt, shift = m & ssShift;
    if (ctrl && !alt) {
        if (c == TAB)
            s = kScanCtrlTab, c = 0, u = 0;
    }
    // Alt+1 goes from 0x02 to 0x78 and Alt+= from 0x0D to 0x83. c is cleared only at the end
    // because the tests before it still need the character.
    if (alt && !ctrl) {
        if (c == TAB)
            s = kScanAltTab;
        else if (s >= kScan1 && s <= kScanEquals)
            s = uint8_t(s - kScan1 + kScanAlt1);
        // A character beyond ASCII has no key of its own: it keeps
        // the scan code of "?" and the character itself, so a hot
        // letter can still match it.
        if (c >= 0x80 || u >= 0x80) {
            s = CharToScan('?');
            if (u == 0)
                u = c;
        } else {
            u = 0;
        }
        c = 0;
    }
    // Ctrl+Tab and Alt+Tab have cleared c by now, so their codes win over Shift.
    if (shift && c == TAB)
        s = kScanTab, c = 0, u = 0;
}

// Ctrl alone or Alt alone wins over Shift: Ctrl+Shift+F5 becomes 0x3F - 0x3B + 0x5E = 0x62, the
// Ctrl+F5 code, and Shift shows only in m. With Ctrl and Alt both down, only the Shift branch can
// apply.
void ModifyFunctionKey(uint8_t& s, TEnhancedShiftState& m)
{
    bool ctrl = m & ssCtrl, alt = m & ssAlt, shift = m & ssShift;
    if (ctrl && !alt) {
        if (s == kScanTab)
            s = kScanCtrlTab;
        else if (IsFKey(s))
            s = uint8_t(s - kScanF1 + kScanCtrlF1);
        else if (IsKeypad(s))
            s = CtrlKeypad[s - kScanHome];
        else if (IsF11OrF12(s))
            s = uint8_t(s - kScanF11 + kScanCtrlF11);
    } else if (alt && !ctrl) {
        if (s == kScanTab)
            s = kScanAltTab;
        else if (IsFKey(s))
            s = uint8_t(s - kScanF1 + kScanAltF1);
        else if (IsKeypad(s))
            s = AltKeypad[s - kScanHome];
        else if (IsF11OrF12(s))
            s = uint8_t(s - kScanF11 + kScanAltF11);
    } else if (shift) {
        if (IsFKey(s))
            s = uint8_t(s - kScanF1 + kScanShiftF1);
        else if (s == kScanIns)
            s = kScanShiftIns;
        else if (s == kScanDel)
            s = kScanShiftDel;
        else if (IsF11OrF12(s))
            s = uint8_t(s - kScanF11 + kScanShiftF11);
    }
    // Codes from 0xF0 match none of the ranges above and arrive unchanged. 0xF1 becomes 0x4B,
    // Left, with Shift; 0xF8 becomes 0x8D, the Ctrl+Up code, with Shift and Ctrl.
    if (s >= kScanShiftCursor && s < kScanCtrlShiftCursor) {
        s = ShiftBase[s - kScanShiftCursor];
        m |= ssShift;
    } else if (s >= kScanCtrlShiftCursor) {
        s = CtrlShiftCode[s - kScanCtrlShiftCursor];
        m |= ssShift | ssCtrl;
    }
    if (s == kScanAltBack)
        m |= ssAlt;
}

// The scan code alone decides, so s must come from a key without a character: 0x04 is read as
// Ctrl+Ins, though the digit 3 has it too. Modifiers are only added to m.
void UnmodifiedKey(uint8_t& s, TEnhancedShiftState& m)
{
    if (s >= kScanShiftCursor && s < kScanCtrlShiftCursor) {
        s = ShiftBase[s - kScanShiftCursor];
        m |= ssShift;
        return;
    }
    // No return here: the table gives a Ctrl code that the loop below must still resolve. 0xF8
    // becomes 0x8D, found at entry 1, so the result is 0x48, Up, with Shift and Ctrl.
    if (s >= kScanCtrlShiftCursor) {
        s = CtrlShiftCode[s - kScanCtrlShiftCursor];
        m |= ssShift;
    }
    if (s >= kScanShiftF1 && s <= kScanShiftF10) {
        s = uint8_t(s - kScanShiftF1 + kScanF1), m |= ssShift;
    } else if (s >= kScanCtrlF1 && s <= kScanCtrlF10) {
        s = uint8_t(s - kScanCtrlF1 + kScanF1), m |= ssCtrl;
    } else if (s == kScanShiftF11 || s == kScanShiftF12) {
        s = uint8_t(s - kScanShiftF11 + kScanF11), m |= ssShift;
    } else if (s == kScanCtrlF11 || s == kScanCtrlF12) {
        s = uint8_t(s - kScanCtrlF11 + kScanF11), m |= ssCtrl;
    } else if (s == kScanShiftIns || s == kScanShiftDel) {
        s = s == kScanShiftIns ? kScanIns : kScanDel, m |= ssShift;
    } else if (s == kScanTab) {
        m |= ssShift; // Shift+Tab
    } else {
        // Finds the key by its Ctrl code: 0x73 is entry 4, so 0x47 + 4 gives 0x4B, Left. Plus has
        // one code with and without Ctrl, so matching it would add a Ctrl that may not be held.
        for (uint8_t i = 0; i < 13; ++i)
            if (CtrlKeypad[i] == s && s != 0x00 && s != kScanKeypadPlus) {
                s = uint8_t(kScanHome + i), m |= ssCtrl;
                return;
            }
    }
}

uint8_t CharToScan(uint8_t c)
{
    static const uint8_t Punct[32] = {
        0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35, // space .. /
        0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35, // 0 .. ?
    };
    static const uint8_t Letters[32] = {
        0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
        0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29, 0x0C,
    };
    // Backspace, Tab, Enter and Esc must be caught before the letter table, which would take them
    // for H, I, M and [ by their low five bits; @ and ^ would come out as the backquote key.
    switch (c) {
    case kBackspaceByte: return kScanBackspace;
    case kTabByte: return kScanTab;
    case kCrByte: return kScanEnter;
    case kEscByte: return kScanEsc;
    case '@': return kScan2;
    case '^': return kScan6;
    case '`': return kScanBackquote;
    default: break;
    }
    if (c >= 0x20 && c <= 0x3F)
        return Punct[c - 0x20];
    // A, a and Ctrl+A (0x41, 0x61, 0x01) all reach entry 1, 0x1E.
    return Letters[c & 0x1F];
}

uint8_t LegacyShiftState(TEnhancedShiftState S)
{
    uint8_t r = 0;
    if (HasShift(S, essAlt))
        r |= kbAlt;
    if (HasShift(S, essCtrl))
        r |= kbCtrl;
    // A Shift whose side is not known sets both legacy bits.
    if (HasShift(S, essShift)) {
        bool left = HasShift(S, essLeftShift), right = HasShift(S, essRightShift);
        if (left || right)
            r |= uint8_t((left ? kbLeftShift : 0) | (right ? kbRightShift : 0));
        else
            r |= kbLeftShift | kbRightShift;
    }
    if (HasShift(S, essAltGr))
        r |= kbCtrl | kbAlt;
    return r;
}

// Only VirtualScanCode and ShiftState are carried over; a character held in UnicodeChar alone is
// lost. A grey Up, 0x48E0, becomes 0x4800.
TKeyEvent ConvertToLegacyKeyEvent(const TEnhancedKeyEvent& E)
{
    if (E == NilEnhancedKeyEvent)
        return 0;
    // Keypad Enter and slash as the main keys; the grey keys without their
    // character byte.
    uint16_t code = E.VirtualScanCode;
    if (code == KeyCode(kScanKeypad, kLfByte))
        code = KeyCode(kScanEnter, kLfByte);
    else if (code == KeyCode(kScanKeypad, kCrByte))
        code = KeyCode(kScanEnter, kCrByte);
    else if (code == KeyCode(kScanKeypad, '/'))
        code = KeyCode(kScanSlash, '/');
    else if ((code & 0xFF) == kGreyKeyChar)
        code &= 0xFF00;
    return MakeKeyEvent(code, LegacyShiftState(E.ShiftState), ktPhysical);
}

namespace {

void FillByKind(TEnhancedKeyEvent& e, TKeyEvent k)
{
    uint16_t code = GetKeyEventCode(k);
    switch (GetKeyEventKind(k)) {
    case ktUnicode: e.UnicodeChar = code; break;
    case ktFunctionKey: e.VirtualKeyCode = code; break;
    case ktPhysical: e.VirtualScanCode = code; break;
    default: e.AsciiChar = uint8_t(code & 0xFF); break;
    }
}

} // namespace

TEnhancedKeyEvent ConvertToEnhancedKeyEvent(TKeyEvent K)
{
    TEnhancedKeyEvent e{};
    uint8_t shift = GetKeyEventShiftState(K);
    if (shift & kbAlt)
        e.ShiftState |= ShiftBit(essAlt);
    if (shift & kbCtrl)
        e.ShiftState |= ShiftBit(essCtrl);
    if (shift & kbLeftShift)
        e.ShiftState |= ShiftBit(essShift) | ShiftBit(essLeftShift);
    if (shift & kbRightShift)
        e.ShiftState |= ShiftBit(essShift) | ShiftBit(essRightShift);
    // Each call writes one field, so the event and its translation together can give both scan
    // code and character; if both are of one kind, the translation wins.
    FillByKind(e, K);
    FillByKind(e, TranslateKeyEvent(K));
    if (e.UnicodeChar == 0 && e.AsciiChar != 0)
        e.UnicodeChar = e.AsciiChar < 0x80 ? char16_t(e.AsciiChar) : FromCodePage(e.AsciiChar, KeyboardCodePage);
    return e;
}

std::string KeyEventToString(TKeyEvent K)
{
    std::string prefix;
    uint8_t shift = GetKeyEventShiftState(K);
    auto word = [&](const char* w) {
        if (!prefix.empty())
            prefix += ' ';
        prefix += w;
    };
    if (shift & (kbLeftShift | kbRightShift))
        word("SHIFT");
    if (shift & kbCtrl)
        word("CTRL");
    if (shift & kbAlt)
        word("ALT");
    std::string key;
    uint16_t code = GetKeyEventCode(K);
    switch (GetKeyEventKind(K)) {
    case ktUnicode:
        key = "Unicode character " + std::to_string(code);
        break;
    case ktFunctionKey:
        // The low byte is the F-number up to 0xFF1F; from 0xFF20 it picks a name, so 0xFF22 is
        // entry 2, PgUp.
        if (code >= 0xFF01 && code <= 0xFF1F) {
            key = "F" + std::to_string(code - 0xFF00);
        } else if (code >= 0xFF20 && code <= 0xFF2F) {
            static const char* const Names[16] = {"Home", "Up",    "PgUp",  "Left",   "Middle", "Right", "End", "Down",
                                                  "PgDn", "Insert", "Delete", "", "", "", "", ""};
            key = Names[code - 0xFF20];
        } else {
            key = "Unknown function key : " + std::to_string(code);
        }
        break;
    case ktPhysical:
        key = "Key with scancode " + std::to_string(code);
        break;
    default:
        key = std::string(1, char(code & 0xFF));
        break;
    }
    return prefix.empty() ? key : prefix + " " + key;
}

} // namespace korvane
