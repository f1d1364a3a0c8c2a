#include "terminal/kittykeys.h"

#include "terminal/keycodes.h"

namespace korvane {

namespace {

// One decimal field of at most 7 digits, ending at ":", ";" or the end.
bool Number(const uint8_t* p, size_t n, size_t& i, uint32_t& v)
{
    const size_t start = i;
    v = 0;
    while (i < n && p[i] >= '0' && p[i] <= '9' && i - start < 7)
        v = v * 10 + uint32_t(p[i++] - '0');
    return i > start && (i == n || p[i] == ':' || p[i] == ';');
}

// Skips ":"-separated sub-fields up to the next ";".
void SkipSubFields(const uint8_t* p, size_t n, size_t& i)
{
    while (i < n && p[i] != ';')
        ++i;
}

// The protocol's keypad numbers (57399 ...) as the key they stand for: a
// character (c) or a function key's scan code (scan).
bool KeypadKey(uint32_t code, uint8_t& c, uint8_t& scan)
{
    static const char Text[] = "0123456789./*-+\r=,";
    static const uint8_t Moves[] = {kScanLeft, kScanRight, kScanUp,  kScanDown, kScanPgUp,  kScanPgDn,
                                    kScanHome, kScanEnd,   kScanIns, kScanDel,  kScanCentre};
    if (code < 57399 || code > 57427)
        return false;
    const uint32_t k = code - 57399;
    c = scan = 0;
    if (k < sizeof Text - 1)
        c = uint8_t(Text[k]);
    else
        scan = Moves[k - (sizeof Text - 1)];
    return true;
}

TEnhancedShiftState Modifiers(uint32_t m)
{
    const uint32_t bits = (m - 1) & ~uint32_t(64 | 128); // the locks do not count
    TEnhancedShiftState s = 0;
    if (bits & 1)
        s |= ssShift;
    if (bits & (2 | 8)) // Super counts as Alt, as Meta does
        s |= ssAlt;
    if (bits & 4)
        s |= ssCtrl;
    return s;
}

} // namespace

bool DecodeKittyKey(const uint8_t* p, size_t n, TEnhancedKeyEvent& e)
{
    size_t i = 0;
    uint32_t code = 0, mods = 1, event = 1;
    if (!Number(p, n, i, code))
        return false;
    SkipSubFields(p, n, i);
    if (i < n) {
        ++i; // ";"
        if (i < n && p[i] != ';') {
            if (!Number(p, n, i, mods))
                return false;
            if (i < n && p[i] == ':' && (++i, !Number(p, n, i, event)))
                return false;
        }
        SkipSubFields(p, n, i);
        if (i < n) {
            ++i; // the text field, when reported: the last one
            while (i < n && p[i] != ';')
                ++i;
            if (i < n)
                return false;
        }
    }
    // Releases (3) are not keys; repeats (2) are.
    if (mods < 1 || mods > 256 || event == 3 || (mods - 1) & ~uint32_t(0xCF))
        return false;
    TEnhancedShiftState m = e.ShiftState | Modifiers(mods);
    const bool ctrl = m & ssCtrl, alt = m & ssAlt;
    uint8_t c = 0, s = 0;
    char16_t u = 0;
    if (KeypadKey(code, c, s)) {
        u = c;
    } else if (code == 27) {
        c = u = kEscByte;
    } else if (code == 127) {
        c = u = 0x08; // Backspace
    } else if (code == 9 || code == 13 || (code >= 0x20 && code < 0x7F)) {
        c = uint8_t(code);
        // Ctrl with a letter or one of @ [ \ ] ^ _ is that control
        // character, keeping the letter's scan code: Ctrl+I is not Tab.
        if (ctrl && !alt && ((code >= 'a' && code <= 'z') || (code >= '@' && code <= '_'))) {
            c = u = uint8_t(code & 0x1F);
            s = CharToScan(uint8_t(code));
        } else {
            u = c;
        }
    } else if (code >= 0x80 && code <= 0xFFFF && (code < 0xD800 || code > 0xDFFF) &&
               (code < 0xE000 || code > 0xF8FF)) { // the protocol's own numbers are private use
        c = '?';
        u = char16_t(code);
    } else {
        return false; // functional keys the driver has no code for
    }
    if (c == kEscByte) {
        s = kScanEsc;
    } else if (code == 127 && alt && !ctrl) {
        c = u = 0; // Alt+Backspace, as "\e" DEL gives it
        s = kScanAltBack;
    } else if (c != 0 && s == 0) {
        ModifyCharacterKey(c, u, s, m);
    }
    if (c == 0)
        ModifyFunctionKey(s, m);
    if (ctrl && alt && c != 0 && c != kEscByte)
        c = u = 0; // Ctrl+Alt+letter: the letter's scan code alone
    e.AsciiChar = c;
    e.UnicodeChar = u;
    e.VirtualScanCode = uint16_t(s * 256 + c);
    e.ShiftState = m;
    e.Flags = kfDecoded;
    return true;
}

} // namespace korvane
