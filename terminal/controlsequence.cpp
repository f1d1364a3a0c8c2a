#include "terminal/controlsequence.h"

#include <cstring>
#include <string>

#include "terminal/bytesource.h"
#include "terminal/keycodes.h"
#include "terminal/keyqueue.h"
#include "terminal/kittykeys.h"
#include "terminal/profile.h"
#include "terminal/video.h"

namespace korvane {

namespace {

constexpr uint8_t ESC = kEscByte;

bool IsCsiParameter(uint8_t c) { return c >= 0x30 && c <= 0x3F; }
bool IsCsiIntermediate(uint8_t c) { return c >= 0x20 && c <= 0x2F; }
bool IsCsiFinal(uint8_t c) { return c >= 0x40 && c <= 0x7E; }

// Scan code of the key numbered n in "\e[<n>~" (0 for none).
uint8_t TildeKeyScan(uint32_t n)
{
    static const uint8_t Keys[25] = {
        0,       kScanHome, kScanIns, kScanDel, kScanEnd, kScanPgUp, kScanPgDn, kScanHome, kScanEnd, 0, // 0-9
        0,       kScanF1,   kScanF2,  kScanF3,  kScanF4,  kScanF5,   0,         kScanF6,   kScanF7,  kScanF8, // 10-19
        kScanF9, kScanF10,  0,        kScanF11, kScanF12, // 20-24
    };
    return n < 25 ? Keys[n] : 0;
}

// Scan code of the key whose final byte is f in "\e[1;<m>f" (0 for none).
uint8_t LetterKeyScan(uint8_t f)
{
    switch (f) {
    case 'A': return kScanUp;
    case 'B': return kScanDown;
    case 'C': return kScanRight;
    case 'D': return kScanLeft;
    case 'E': return kScanCentre;
    case 'H': return kScanHome;
    case 'F': return kScanEnd;
    case 'P': return kScanF1;
    case 'Q': return kScanF2;
    case 'R': return kScanF3;
    case 'S': return kScanF4;
    default: return 0;
    }
}

// Reads a string's text to its end (BEL, ST, an ESC that begins something
// else, a pause or the bound); its first bytes go into text when given.
void SkipStringBody(std::string* text = nullptr)
{
    constexpr size_t kKept = 256;
    uint8_t c;
    for (size_t n = 0; n < MaxTerminalString; ++n) {
        if (!KeyboardReadByte(c, SequenceWaitMs) || c == 0x07)
            return;
        if (c != ESC) {
            if (text && text->size() < kKept)
                text->push_back(char(c));
            continue;
        }
        uint8_t d;
        if (!KeyboardReadByte(d, SequenceWaitMs) || d == '\\')
            return;
        KeyboardPutBackByte(d);
        KeyboardPutBackByte(ESC);
        return;
    }
}

// Focus changes go to the system events, beside the terminal's size.
bool PostFocus(TSystemMessage msg)
{
    TSystemEvent e;
    e.Msg = msg;
    PutSystemMsg(e);
    return true;
}
} // namespace

bool InSequence(const uint8_t* buf, size_t len)
{
    for (size_t i = 0; i + 1 < len; ++i)
        if (buf[i] == ESC && (buf[i + 1] == '[' || buf[i + 1] == 'O'))
            return true;
    return false;
}

bool IsOpenCsi(const uint8_t* buf, size_t len)
{
    if (len < 2 || buf[0] != ESC || buf[1] != '[')
        return false;
    size_t i = 2;
    while (i < len && IsCsiParameter(buf[i]))
        ++i;
    while (i < len && IsCsiIntermediate(buf[i]))
        ++i;
    return i == len;
}

bool DecodeCsiKey(const uint8_t* params, size_t n, uint8_t final, uint8_t& scan, TEnhancedShiftState& shift)
{
    // One or two decimal numbers separated by ";", nothing else.
    uint32_t num[2] = {0, 1};
    size_t count = 0;
    size_t i = 0;
    while (count < 2) {
        size_t start = i;
        uint32_t v = 0;
        while (i < n && params[i] >= '0' && params[i] <= '9' && i - start < 5)
            v = v * 10 + (params[i++] - '0');
        if (i == start)
            return false;
        num[count++] = v;
        if (i == n)
            break;
        if (params[i++] != ';')
            return false;
    }
    if (i != n)
        return false;
    uint32_t m = num[1];
    if (final == '~') {
        scan = TildeKeyScan(num[0]);
    } else if (count == 2 && num[0] == 1) {
        scan = LetterKeyScan(final);
    } else if (count == 1 && (final == '^' || final == '$' || final == '@')) {
        scan = TildeKeyScan(num[0]);
        m = final == '^' ? 5 : final == '$' ? 2 : 6;
    } else {
        return false;
    }
    if (scan == 0 || m < 1 || m > 16)
        return false;
    const uint32_t bits = m - 1;
    shift = 0;
    if (bits & 1)
        shift |= ssShift;
    if (bits & (2 | 8)) // Meta counts as Alt
        shift |= ssAlt;
    if (bits & 4)
        shift |= ssCtrl;
    return true;
}

void ReadRestOfCsi(TEnhancedKeyEvent e, const uint8_t* buf, size_t len, uint8_t next)
{
    uint8_t seq[MaxControlSequence];
    std::memcpy(seq, buf, len);
    size_t n = len;
    bool intermediate = false;
    uint8_t c = next;
    uint8_t scan = 0;
    TEnhancedShiftState shift = 0;
    auto queueKey = [&] {
        e.AsciiChar = 0;
        e.UnicodeChar = 0;
        e.VirtualScanCode = uint16_t(scan << 8);
        e.ShiftState |= shift;
        QueueKey(e);
    };
    for (;;) {
        if (IsCsiFinal(c))
            break;
        // rxvt ends its Shift forms with "$", which other sequences use
        // before their final byte: "\e[<n>$" with a key number is complete.
        if (c == '$' && !intermediate && DecodeCsiKey(seq + 2, n - 2, c, scan, shift)) {
            queueKey();
            return;
        }
        if (((IsCsiParameter(c) && !intermediate) || IsCsiIntermediate(c)) && n < sizeof seq) {
            intermediate = intermediate || IsCsiIntermediate(c);
            seq[n++] = c;
        } else {
            KeyboardPutBackByte(c);
            QueueByteKeys(e, seq, n);
            return;
        }
        if (!KeyboardReadByte(c, SequenceWaitMs)) {
            QueueByteKeys(e, seq, n);
            return;
        }
    }
    if (!intermediate && c == 'u' && TerminalProfile().KittyKeyboard && DecodeKittyKey(seq + 2, n - 2, e)) {
        QueueKey(e);
        return;
    }
    if (!intermediate && DecodeCsiKey(seq + 2, n - 2, c, scan, shift))
        queueKey();
    // otherwise not a key: dropped
}

// OSC, APC and PM: no key begins with them.
bool SkipTerminalString()
{
    SkipStringBody();
    return true;
}

// DCS shares "\eP" with Alt+P: a terminal's string goes on at once with a
// parameter byte ("\eP>|xterm(379)\e\\", "\eP1$r0m\e\\").
bool SkipDeviceControlString()
{
    uint8_t c;
    if (!KeyboardReadByte(c, EscapeWaitMs))
        return false;
    KeyboardPutBackByte(c);
    if (c < 0x30 || c > 0x3F)
        return false;
    // XTVERSION's answer ">|name(version)" goes to the profile.
    std::string text;
    SkipStringBody(&text);
    if (text.rfind(">|", 0) == 0)
        TerminalProfileVersionAnswer(text.substr(2));
    return true;
}

// SOS shares "\eX" with Alt+X: a string goes on at once with its text.
bool SkipStartOfString()
{
    uint8_t c;
    if (!KeyboardReadByte(c, EscapeWaitMs))
        return false;
    KeyboardPutBackByte(c);
    if (c < 0x20 || c == 0x7F)
        return false;
    SkipStringBody();
    return true;
}

bool FocusInReport() { return PostFocus(SysSetFocus); }
bool FocusOutReport() { return PostFocus(SysReleaseFocus); }


} // namespace korvane
