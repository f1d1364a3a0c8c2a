#include "terminal/keycodes.h"

#include <string>

#include "terminal/unicode.h"

namespace korvane {

namespace {

constexpr uint8_t TAB = kTabByte;

// Home, Up, PgUp, keypad minus, Left, centre, Right, keypad plus, End, Down,
// PgDn, Ins, Del (scan codes 0x47-0x53) with Ctrl and with Alt.
const uint8_t CtrlKeypad[13] = {0x77, 0x8D, 0x84, 0x00, 0x73, 0x8F, 0x74, 0x4E, 0x75, 0x91, 0x76, 0x04, 0x06};
const uint8_t AltKeypad[13] = {0x97, 0x98, 0x99, 0x00, 0x9B, 0x4C, 0x9D, 0x4E, 0x9F, 0xA0, 0xA1, 0xA2, 0xA3};
// 0xF0-0xF7: Shift with Up, Left, Right, Down, Home, End, PgUp, PgDn.
const uint8_t ShiftBase[8] = {0x48, 0x4B, 0x4D, 0x50, 0x47, 0x4F, 0x49, 0x51};
// 0xF8-0xFF: Ctrl+Shift with Up, Down, Right, Left, Home, End, PgUp, PgDn.
const uint8_t CtrlShiftCode[8] = {0x8D, 0x91, 0x74, 0x73, 0x77, 0x75, 0x84, 0x76};

} // namespace

void ModifyCharacterKey(uint8_t& c, char16_t& u, uint8_t& s, TEnhancedShiftState m)
{
    s = CharToScan(c);
    bool ctrl = m & ssCtrl, alt = m & ssAlt, shift = m & ssShift;
    if (ctrl && !alt) {
        if (c == TAB)
            s = 0x94, c = 0, u = 0;
    }
    if (alt && !ctrl) {
        if (c == TAB)
            s = 0xA5;
        else if (s >= 0x02 && s <= 0x0D)
            s = uint8_t(s + 0x76);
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
    if (shift && c == TAB)
        s = 0x0F, c = 0, u = 0;
}

void ModifyFunctionKey(uint8_t& s, TEnhancedShiftState& m)
{
    bool ctrl = m & ssCtrl, alt = m & ssAlt, shift = m & ssShift;
    if (ctrl && !alt) {
        if (s == 0x0F)
            s = 0x94;
        else if (s >= 0x3B && s <= 0x44)
            s = uint8_t(s + 0x23);
        else if (s >= 0x47 && s <= 0x53)
            s = CtrlKeypad[s - 0x47];
        else if (s == 0x85 || s == 0x86)
            s = uint8_t(s + 4);
    } else if (alt && !ctrl) {
        if (s == 0x0F)
            s = 0xA5;
        else if (s >= 0x3B && s <= 0x44)
            s = uint8_t(s + 0x2D);
        else if (s >= 0x47 && s <= 0x53)
            s = AltKeypad[s - 0x47];
        else if (s == 0x85 || s == 0x86)
            s = uint8_t(s + 6);
    } else if (shift) {
        if (s >= 0x3B && s <= 0x44)
            s = uint8_t(s + 0x19);
        else if (s == 0x52)
            s = 0x05;
        else if (s == 0x53)
            s = 0x07;
        else if (s == 0x85 || s == 0x86)
            s = uint8_t(s + 2);
    }
    if (s >= 0xF0 && s <= 0xF7) {
        s = ShiftBase[s - 0xF0];
        m |= ssShift;
    } else if (s >= 0xF8) {
        s = CtrlShiftCode[s - 0xF8];
        m |= ssShift | ssCtrl;
    }
    if (s == 0x08)
        m |= ssAlt;
}

void UnmodifiedKey(uint8_t& s, TEnhancedShiftState& m)
{
    if (s >= 0xF0 && s <= 0xF7) {
        s = ShiftBase[s - 0xF0];
        m |= ssShift;
        return;
    }
    if (s >= 0xF8) {
        s = CtrlShiftCode[s - 0xF8];
        m |= ssShift;
    }
    if (s >= 0x54 && s <= 0x5D) {
        s = uint8_t(s - 0x19), m |= ssShift;
    } else if (s >= 0x5E && s <= 0x67) {
        s = uint8_t(s - 0x23), m |= ssCtrl;
    } else if (s == 0x87 || s == 0x88) {
        s = uint8_t(s - 2), m |= ssShift;
    } else if (s == 0x89 || s == 0x8A) {
        s = uint8_t(s - 4), m |= ssCtrl;
    } else if (s == 0x05 || s == 0x07) {
        s = s == 0x05 ? 0x52 : 0x53, m |= ssShift;
    } else if (s == 0x0F) {
        m |= ssShift; // Shift+Tab
    } else {
        for (uint8_t i = 0; i < 13; ++i)
            if (CtrlKeypad[i] == s && s != 0x00 && s != 0x4E) {
                s = uint8_t(0x47 + i), m |= ssCtrl;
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
    switch (c) {
    case 0x08: return 0x0E;
    case 0x09: return 0x0F;
    case 0x0D: return 0x1C;
    case 0x1B: return 0x01;
    case '@': return 0x03;
    case '^': return 0x07;
    case '`': return 0x29;
    default: break;
    }
    if (c >= 0x20 && c <= 0x3F)
        return Punct[c - 0x20];
    return Letters[c & 0x1F];
}

uint8_t LegacyShiftState(TEnhancedShiftState S)
{
    uint8_t r = 0;
    if (HasShift(S, essAlt))
        r |= 8;
    if (HasShift(S, essCtrl))
        r |= 4;
    if (HasShift(S, essShift)) {
        bool left = HasShift(S, essLeftShift), right = HasShift(S, essRightShift);
        if (left || right)
            r |= uint8_t((left ? 1 : 0) | (right ? 2 : 0));
        else
            r |= 3;
    }
    if (HasShift(S, essAltGr))
        r |= 12;
    return r;
}

TKeyEvent ConvertToLegacyKeyEvent(const TEnhancedKeyEvent& E)
{
    if (E == NilEnhancedKeyEvent)
        return 0;
    uint16_t code = E.VirtualScanCode;
    if (code == 0xE00A)
        code = 0x1C0A;
    else if (code == 0xE00D)
        code = 0x1C0D;
    else if (code == 0xE02F)
        code = 0x352F;
    else if ((code & 0xFF) == 0xE0)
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
    if (shift & 8)
        e.ShiftState |= ShiftBit(essAlt);
    if (shift & 4)
        e.ShiftState |= ShiftBit(essCtrl);
    if (shift & 1)
        e.ShiftState |= ShiftBit(essShift) | ShiftBit(essLeftShift);
    if (shift & 2)
        e.ShiftState |= ShiftBit(essShift) | ShiftBit(essRightShift);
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
    if (shift & 3)
        word("SHIFT");
    if (shift & 4)
        word("CTRL");
    if (shift & 8)
        word("ALT");
    std::string key;
    uint16_t code = GetKeyEventCode(K);
    switch (GetKeyEventKind(K)) {
    case ktUnicode:
        key = "Unicode character " + std::to_string(code);
        break;
    case ktFunctionKey:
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
