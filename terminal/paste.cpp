#include "terminal/paste.h"

#include "terminal/bytesource.h"
#include "terminal/keycodes.h"
#include "terminal/keyqueue.h"

namespace korvane {

namespace {

struct TPaste {
    bool Pasting = false;
    bool HadBreak = false;  // a line break was pasted: Enter follows the paste
    bool AfterCr = false;   // the last pasted byte was a CR (its LF adds no break)
    int64_t LastInput = 0;  // when the last pasted byte (or the start marker) came

    void Reset() { *this = TPaste{}; }
};
TPaste Paste;

void QueuePasted(uint32_t cp)
{
    TEnhancedKeyEvent e{};
    e.Flags = kfPasted;
    e.VirtualScanCode = cp < 0x80 ? uint16_t(cp) : uint16_t('?');
    QueueCodePoint(e, cp);
}

// True when ESC (already read) is followed by the rest of the end marker
// "\e[201~"; otherwise every byte read after the ESC is put back.
bool ReadPasteEnd()
{
    static const char rest[] = "[201~";
    uint8_t got[sizeof rest - 1];
    size_t n = 0;
    uint8_t b;
    while (n < sizeof got) {
        if (!KeyboardReadByte(b, PasteMarkerWaitMs))
            break;
        if (b != uint8_t(rest[n])) {
            KeyboardPutBackByte(b);
            break;
        }
        got[n++] = b;
    }
    if (n == sizeof got)
        return true;
    while (n > 0)
        KeyboardPutBackByte(got[--n]);
    return false;
}

} // namespace

bool BeginPaste()
{
    Paste.Pasting = true;
    Paste.HadBreak = Paste.AfterCr = false;
    Paste.LastInput = KeyboardClockMs();
    return true;
}

void EndPaste()
{
    Paste.Pasting = false;
    if (Paste.HadBreak) {
        TEnhancedKeyEvent enter{};
        enter.VirtualScanCode = KeyCode(kScanEnter, kCrByte);
        enter.AsciiChar = kCrByte;
        enter.UnicodeChar = kCrByte;
        enter.Flags = kfPasted; // Enter itself, but from the paste
        QueueKey(enter);
    }
    Paste.HadBreak = false;
}

int64_t PasteDueIn()
{
    if (!Paste.Pasting)
        return -1;
    const int64_t left = Paste.LastInput + PasteTimeoutMs - KeyboardClockMs();
    return left > 0 ? left : 0;
}

TEnhancedKeyEvent ReadPasted(bool utf8)
{
    uint8_t b;
    if (!KeyboardReadByte(b, -1)) {
        Paste.Pasting = false; // the input has ended
        return NilEnhancedKeyEvent;
    }
    Paste.LastInput = KeyboardClockMs();
    if (b == 0x1B) {
        // Pasted text holds no escape sequence: the ESC is dropped unless it
        // starts the end marker.
        if (ReadPasteEnd())
            EndPaste();
        return TakeQueuedKey();
    }
    // Each line break (CR LF, LF or CR) comes as a pasted LF, for views
    // that take several lines; single-line ones drop it and take the Enter
    // that follows the paste.
    const bool afterCr = Paste.AfterCr;
    Paste.AfterCr = b == '\r';
    if (b == '\r' || b == '\n') {
        Paste.HadBreak = true;
        if (b == '\n' && afterCr)
            return NilEnhancedKeyEvent;
        QueuePasted('\n');
        return TakeQueuedKey();
    }
    if ((b < 0x20 && b != '\t') || b == 0x7F)
        return NilEnhancedKeyEvent;
    const uint32_t cp = utf8 ? KeyboardReadUtf8(b) : b;
    if (cp >= 0x80 && cp < 0xA0)
        return NilEnhancedKeyEvent; // C1 controls
    QueuePasted(cp);
    return TakeQueuedKey();
}

bool KeyboardPasting() { return Paste.Pasting; }

void ResetPaste() { Paste.Reset(); }

} // namespace korvane
