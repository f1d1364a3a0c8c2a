// Feeds arbitrary bytes, cut into chunks with arbitrary pauses between them,
// through the key reader and the mouse report decoders. Every byte must be
// taken from the source and decoded, decoding must end, and the halves of
// a surrogate pair must stay together.
//
// Input layout: one configuration byte (bit 0: console-style TERM, bit 1:
// single-byte input, bit 2: rxvt instead of xterm, bit 3: a lone ESC is Esc
// after 50 ms), then chunks, each a
// header byte (length (h & 0x1F) + 1, pause index (h >> 5) & 3 into
// 0, 3, 10, 60 ms) followed by its bytes.
#include <cstdint>
#include <cstdlib>

#include "support.h"
#include "terminal/inputscript.h"
#include "terminal/keyboard.h"
#include "terminal/mouse.h"

using namespace korvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::UseNullTerminal();
    if (size == 0)
        return 0;

    uint8_t config = data[0];
    setenv("TERM", (config & 1) ? "cons25" : (config & 4) ? "rxvt-unicode" : "xterm-256color", 1);
    setenv("LANG", (config & 2) ? "C" : "en_US.UTF-8", 1);
    // LANG alone chooses the input's encoding.
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    unsetenv("KORVANE_ESC_DELAY");

    static const int Pauses[4] = {0, 3, 10, 60};
    TScriptedInput script;
    size_t total = 0;
    for (size_t i = 1; i < size;) {
        uint8_t h = data[i++];
        size_t len = (h & 0x1F) + 1u;
        if (len > size - i)
            len = size - i;
        script.Add(std::string_view(reinterpret_cast<const char*>(data + i), len), Pauses[(h >> 5) & 3]);
        total += len;
        i += len;
    }

    TKeyboardInputSource source = script.Source();
    SetKeyboardInputSource(&source);
    InitKeyboard();
    InitMouse();
    EscDelayMs = (config & 8) ? 50 : 0;

    // Each step decodes at least one byte or ends, so a bound on the steps
    // tells a hang from slow progress.
    size_t steps = 0;
    const size_t limit = 4 * total + 64;
    TMouseEvent m;
    bool highPending = false;
    TEnhancedShiftState highShift = 0;
    for (;;) {
        if (++steps > limit)
            __builtin_trap();
        if (KeyboardInputPending()) {
            TEnhancedKeyEvent e = GetEnhancedKeyEvent();
            const bool high = e.UnicodeChar >= 0xD800 && e.UnicodeChar <= 0xDBFF;
            const bool low = e.UnicodeChar >= 0xDC00 && e.UnicodeChar <= 0xDFFF;
            // A half of a pair is no ASCII character, and the two halves
            // come one after the other with the same modifiers: no half
            // is ever typed alone.
            if (high || low)
                fuzz::Check(e.AsciiChar == '?' || e.AsciiChar == 0, "a surrogate with an ASCII character");
            if (highPending)
                fuzz::Check(low && e.ShiftState == highShift, "a high surrogate without its low half");
            else
                fuzz::Check(!low, "a low surrogate without its high half");
            highPending = high;
            highShift = e.ShiftState;
        } else if (script.Exhausted() || !WaitForInput(-1)) {
            break;
        }
        while (PollTerminalMouseEvent(m)) {
            GetTerminalMouseEvent(m);
            if (m.Action != maPress && m.Action != maRelease && m.Action != maMove)
                __builtin_trap();
        }
    }
    if (!script.Exhausted() || KeyboardBufferedBytes() != 0)
        __builtin_trap();

    DoneMouse();
    DoneKeyboard();
    SetKeyboardInputSource(nullptr);
    return 0;
}
