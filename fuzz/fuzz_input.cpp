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
//
// With bit 4 of the configuration byte the input is a list of keys to type
// instead (see KeysTyped): rows of the key table, parameterised forms of
// the cursor, editing and function keys with one modifier, and printable
// characters, with pauses between them. Each must come back as the key the
// table row says, or the key an independent model of the PC key codes
// gives for the form, or the character, in order and nothing else.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support.h"
#include "terminal/bytesource.h"
#include "terminal/inputscript.h"
#include "terminal/keyboard.h"
#include "terminal/keysequences.h"
#include "terminal/mouse.h"

using namespace korvane;

namespace {

// ---- The model of the key codes ------------------------------------------------

constexpr TEnhancedShiftState kShift = ShiftBit(essShift), kCtrl = ShiftBit(essCtrl), kAlt = ShiftBit(essAlt);

struct TModelKey {
    const char* name;
    uint8_t plain, shift, ctrl, alt; // PC extended key codes
    int tilde;                       // n of "\e[<n>;<m>~", 0 for none
    char letter;                     // final byte of "\e[1;<m>X", 0 for none
};

// The keys with their codes alone and with Shift, Ctrl and Alt.
const TModelKey kModelKeys[] = {
    {"Up", 0x48, 0x48, 0x8D, 0x98, 0, 'A'},      {"Down", 0x50, 0x50, 0x91, 0xA0, 0, 'B'},
    {"Right", 0x4D, 0x4D, 0x74, 0x9D, 0, 'C'},   {"Left", 0x4B, 0x4B, 0x73, 0x9B, 0, 'D'},
    {"Home", 0x47, 0x47, 0x77, 0x97, 1, 'H'},    {"End", 0x4F, 0x4F, 0x75, 0x9F, 4, 'F'},
    {"Home7", 0x47, 0x47, 0x77, 0x97, 7, 0},     {"End8", 0x4F, 0x4F, 0x75, 0x9F, 8, 0},
    {"Ins", 0x52, 0x05, 0x04, 0xA2, 2, 0},       {"Del", 0x53, 0x07, 0x06, 0xA3, 3, 0},
    {"PgUp", 0x49, 0x49, 0x84, 0x99, 5, 0},      {"PgDn", 0x51, 0x51, 0x76, 0xA1, 6, 0},
    {"F1", 0x3B, 0x54, 0x5E, 0x68, 11, 'P'},     {"F2", 0x3C, 0x55, 0x5F, 0x69, 12, 'Q'},
    {"F3", 0x3D, 0x56, 0x60, 0x6A, 13, 'R'},     {"F4", 0x3E, 0x57, 0x61, 0x6B, 14, 'S'},
    {"F5", 0x3F, 0x58, 0x62, 0x6C, 15, 0},       {"F6", 0x40, 0x59, 0x63, 0x6D, 17, 0},
    {"F7", 0x41, 0x5A, 0x64, 0x6E, 18, 0},       {"F8", 0x42, 0x5B, 0x65, 0x6F, 19, 0},
    {"F9", 0x43, 0x5C, 0x66, 0x70, 20, 0},       {"F10", 0x44, 0x5D, 0x67, 0x71, 21, 0},
    {"F11", 0x85, 0x87, 0x89, 0x8B, 23, 0},      {"F12", 0x86, 0x88, 0x8A, 0x8C, 24, 0},
};

struct TExpected {
    uint8_t scan;              // for keys
    TEnhancedShiftState shift; // these modifiers (for forms: exactly these of Shift, Ctrl, Alt)
    bool exact;
    char16_t typed;            // for characters
    std::string what;
};

// Which rows of the table can be checked alone: a row whose sequence
// another row repeats gives the later row's key, the mouse report and the
// console Esc are no keys, answers (scan 0) give none. A row that another
// row's sequence extends needs a pause after it.
struct TRows {
    std::vector<size_t> usable;
    std::vector<bool> extended;
    TRows() : extended(KeySequenceCount)
    {
        for (size_t i = 0; i < KeySequenceCount; ++i) {
            const TKeySequence& k = KeySequences[i];
            bool repeated = false;
            for (size_t j = 0; j < KeySequenceCount; ++j) {
                const char* o = KeySequences[j].Sequence;
                if (j > i && std::strcmp(o, k.Sequence) == 0)
                    repeated = true;
                if (std::strlen(o) > std::strlen(k.Sequence) && std::strncmp(o, k.Sequence, std::strlen(k.Sequence)) == 0)
                    extended[i] = true;
            }
            // Focus reports ("\e[I", "\e[O") take the place of the rows
            // of the same bytes on terminals that send them, and "\e]",
            // "\e_" and "\e^" always begin a terminal's string.
            const std::string seq = k.Sequence;
            const bool other = seq == "\033[I" || seq == "\033[O" || seq == "\033]" || seq == "\033_" ||
                               seq == "\033^" || seq == "\033[M";
            if (!repeated && !other && k.ScanValue != 0 && k.CharValue != 0x1B)
                usable.push_back(i);
            // "\eX" and "\eP" begin a string when more follows at once.
            if (seq == "\033X" || seq == "\033P")
                extended[i] = true;
        }
    }
};

// The key code a row decodes to: the placeholders for the Shift and
// Ctrl+Shift cursor keys become those keys.
uint8_t RowScan(const TKeySequence& k)
{
    static const uint8_t shifted[8] = {0x48, 0x4B, 0x4D, 0x50, 0x47, 0x4F, 0x49, 0x51};
    static const uint8_t ctrlShifted[8] = {0x8D, 0x91, 0x74, 0x73, 0x77, 0x75, 0x84, 0x76};
    if (k.ScanValue >= 0xF0 && k.ScanValue <= 0xF7)
        return shifted[k.ScanValue - 0xF0];
    if (k.ScanValue >= 0xF8)
        return ctrlShifted[k.ScanValue - 0xF8];
    return k.ScanValue;
}

int KeysTyped(const uint8_t* data, size_t size)
{
    static const TRows rows;
    fuzz::TByteReader in(data, size);
    const uint8_t config = in.Byte();
    setenv("TERM", (config & 4) ? "rxvt-unicode" : "xterm-256color", 1);
    setenv("LANG", "en_US.UTF-8", 1);
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    unsetenv("KORVANE_ESC_DELAY");

    static const int Pauses[4] = {0, 3, 10, 60};
    TScriptedInput script;
    std::string chunk;
    int pause = 0;
    auto flush = [&](int next) {
        script.Add(chunk, pause);
        chunk.clear();
        pause = next;
    };
    std::vector<TExpected> expected;
    for (int item = 0; item < 200 && !in.AtEnd(); ++item) {
        const uint8_t kind = in.Byte();
        if (kind < 0x60) {
            const TKeySequence& k = KeySequences[rows.usable[in.Word() % rows.usable.size()]];
            chunk += k.Sequence;
            // A row gives its key code; its shift value stays out of the event.
            expected.push_back({RowScan(k), 0, false, 0, std::string("row ") + (k.Sequence + 1)});
            if (rows.extended[size_t(&k - KeySequences)])
                flush(SequenceWaitMs + 50); // its end shows only by the pause
        } else if (kind < 0xA0) {
            const TModelKey& key = kModelKeys[in.Below(sizeof kModelKeys / sizeof kModelKeys[0])];
            static const int modifiers[4] = {2, 3, 5, 9}; // Shift, Alt, Ctrl, Meta (Alt)
            const int m = modifiers[kind % 4];
            const bool rxvtForm = (kind & 0x10) && key.tilde && key.tilde != 23 && key.tilde != 24 && (m == 2 || m == 5);
            std::string form;
            if (rxvtForm)
                form = "\033[" + std::to_string(key.tilde) + (m == 2 ? "$" : "^");
            else if (key.letter && (!key.tilde || (kind & 0x20)))
                form = std::string("\033[1;") + std::to_string(m) + key.letter;
            else
                form = "\033[" + std::to_string(key.tilde) + ";" + std::to_string(m) + "~";
            chunk += form;
            const uint8_t scan = m == 2 ? key.shift : m == 5 ? key.ctrl : key.alt;
            const TEnhancedShiftState mods = m == 2 ? kShift : m == 5 ? kCtrl : kAlt;
            // A form the table holds gets the key code but, as every row, no
            // modifiers in the event.
            bool inTable = false;
            for (const TKeySequence& k : KeySequences)
                inTable = inTable || form == k.Sequence;
            expected.push_back({scan, inTable ? TEnhancedShiftState(0) : mods, !inTable, 0,
                                key.name + std::string(" form ") + (form.c_str() + 1)});
        } else if (kind < 0xE0) {
            const char c = char(0x20 + in.Below(0x5F)); // printable ASCII
            chunk += c;
            expected.push_back({0, 0, false, char16_t(c), std::string("character ") + c});
        } else {
            flush(Pauses[kind & 3]);
        }
    }
    flush(0);

    TKeyboardInputSource source = script.Source();
    SetKeyboardInputSource(&source);
    InitKeyboard();
    InitMouse();
    EscDelayMs = 0;
    size_t got = 0;
    TMouseEvent m;
    for (size_t steps = 0;; ++steps) {
        fuzz::Check(steps < 16 * size + 64, "decoding does not end");
        if (KeyboardInputPending()) {
            const TEnhancedKeyEvent e = GetEnhancedKeyEvent();
            if (got >= expected.size()) {
                std::fprintf(stderr, "an extra key %04X\n", unsigned(e.VirtualScanCode));
                fuzz::Check(false, "a key that was not typed");
            }
            const TExpected& x = expected[got++];
            const TEnhancedShiftState mask = kShift | kCtrl | kAlt;
            const bool ok = x.typed ? e.UnicodeChar == x.typed
                                    : (e.VirtualScanCode >> 8) == x.scan &&
                                          (x.exact ? (e.ShiftState & mask) == x.shift
                                                   : (e.ShiftState & x.shift) == x.shift);
            if (!ok) {
                std::fprintf(stderr, "%s: expected %02X shift %X char %04X, got %04X shift %X char %04X\n",
                             x.what.c_str(), x.scan, unsigned(x.shift), unsigned(x.typed),
                             unsigned(e.VirtualScanCode), unsigned(e.ShiftState), unsigned(e.UnicodeChar));
                fuzz::Check(false, "a key decoded to another key");
            }
        } else if (script.Exhausted() || !WaitForInput(-1)) {
            break;
        }
        while (PollTerminalMouseEvent(m))
            GetTerminalMouseEvent(m);
    }
    if (got != expected.size())
        std::fprintf(stderr, "%zu keys of %zu; the first missing: %s\n", got, expected.size(),
                     expected[got].what.c_str());
    fuzz::Check(got == expected.size(), "typed keys missing");
    DoneMouse();
    DoneKeyboard();
    SetKeyboardInputSource(nullptr);
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::UseNullTerminal();
    if (size == 0)
        return 0;
    if (data[0] & 0x10)
        return KeysTyped(data, size);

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
