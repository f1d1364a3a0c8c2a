// Types arbitrary text, mixed with whole key sequences and mouse reports,
// arriving in arbitrary chunks with arbitrary pauses between them, and
// checks that the keys read back carry every typed character, in order,
// and nothing else. A key peeked (PollEnhancedKeyEvent) before reading must
// be the key read.
//
// What a terminal sends whole stays whole: a key sequence or a mouse report
// is never split, and a character's UTF-8 bytes are split only with a pause
// shorter than the decoder waits for the rest of a character (a longer
// pause inside a character gives U+FFFD by design). Between characters and
// sequences any pause may fall.
//
// Input: a configuration byte (bit 0: single-byte input instead of UTF-8;
// bit 1: peek before every read; bit 2: rxvt instead of xterm), then
// items: a typed character, a key sequence, a mouse report, a prefix key
// (ESC, Ctrl+Z, Ctrl+W, Ctrl+A) with the character it modifies, a
// terminal's string (OSC, DCS, APC, PM, SOS), a sequence left unfinished
// followed by a long pause (UTF-8 input), or a chunk break with its pause.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "support.h"
#include "terminal/bytesource.h"
#include "terminal/inputscript.h"
#include "terminal/keyboard.h"
#include "terminal/mouse.h"

using namespace korvane;
using korvane::fuzz::Check;
using korvane::fuzz::TByteReader;

namespace {

// Complete sequences that no further byte can extend.
const char* const kSequences[] = {
    "\033[A", "\033[D", "\033OP", "\033[15~", "\033[24~", "\033[1;5C", "\033[1;2A", "\033[3~", "\033[Z",
    "\033[5;5~", "\033[[B", "\033[?1;2c",
};
const char* const kMouseReports[] = {
    "\033[M !!", "\033[M#((", "\033[<0;10;5M", "\033[<0;10;5m", "\033[<64;3;3M", "\033[<35;80;25M",
};

// Strings terminals send: OSC with BEL and with ST, DCS, APC, PM, SOS.
const char* const kStrings[] = {
    "\033]11;rgb:0000/0000/0000\007", "\033]52;c;aGVsbG8=\033\\", "\033P>|xterm(379)\033\\", "\033P1$r0m\033\\",
    "\033_Gi=1;OK\033\\", "\033^private\033\\", "\033Xstart of string\033\\", "\033]0;\007",
};

// Beginnings of sequences that stop there.
const char* const kUnfinished[] = {
    "\033[", "\033[1;", "\033[15", "\033[1;5", "\033O", "\033[<0;10", "\033[M", "\033[M#", "\033[?1;2",
};

// Typed characters: letters, punctuation, Latin-1, Cyrillic, CJK, an
// emoji (four bytes, two UTF-16 units), a combining mark.
constexpr char32_t kTypedList[] = {
    U'a', U'Z', U'0', U' ', U'~', U'[', U'O', U'M', U'<', U';', U'?', 0xE9, 0xFF, 0x436, 0x301, 0x6253, 0xAC00,
    0x1F600, 0x10FFFF, 0xFFFD, 0x80,
};
constexpr int kPauses[] = {0, 3, 9, 11, 49, 60, 500};

void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

void AppendUtf16(std::u16string& out, char32_t cp)
{
    if (cp < 0x10000) {
        out += char16_t(cp);
    } else {
        out += char16_t(0xD800 + ((cp - 0x10000) >> 10));
        out += char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
    }
}

// A character that can be typed: none of the controls, DEL and the
// prefix characters, no surrogate.
char32_t Typed(TByteReader& in, bool singleByte)
{
    if (singleByte) {
        uint8_t b = in.Byte();
        if (b < 0x20 || b == 0x7F)
            b = uint8_t('a' + b % 26);
        return b;
    }
    uint8_t b = in.Byte();
    if (b < 0xF0)
        return kTypedList[b % (sizeof kTypedList / sizeof kTypedList[0])];
    char32_t cp = char32_t(in.Word()) | char32_t(in.Byte() & 0x0F) << 16;
    if (cp < 0x20 || cp == 0x7F || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        cp = U'x';
    return cp;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::UseNullTerminal();

    TByteReader in(data, size);
    const uint8_t config = in.Byte();
    const bool singleByte = config & 1;
    const bool peek = config & 2;
    setenv("TERM", (config & 4) ? "rxvt-unicode" : "xterm-256color", 1);
    setenv("LANG", singleByte ? "C" : "en_US.UTF-8", 1);

    TScriptedInput script;
    std::string chunk;
    std::u16string typedText; // UTF-8 input: what must come back
    std::string typedBytes;   // single-byte input
    auto flush = [&](int pause) {
        script.Add(chunk, pause);
        chunk.clear();
    };
    int pause = 0;
    for (int item = 0; item < 400 && !in.AtEnd(); ++item) {
        const uint8_t kind = in.Byte();
        if (kind < 0xA0) {
            const char32_t cp = Typed(in, singleByte);
            if (singleByte) {
                chunk += char(cp);
                typedBytes += char(cp);
                continue;
            }
            std::string bytes;
            AppendUtf8(bytes, cp);
            AppendUtf16(typedText, cp);
            // Now and then the character itself is cut, with a short pause.
            if (bytes.size() > 1 && (kind & 0x80)) {
                const size_t cut = 1 + kind % (bytes.size() - 1);
                chunk += bytes.substr(0, cut);
                flush(pause);
                pause = kPauses[kind % 4] < Utf8WaitMs ? kPauses[kind % 4] : 0;
                chunk += bytes.substr(cut);
            } else {
                chunk += bytes;
            }
        } else if (kind < 0xC0) {
            chunk += kSequences[kind % (sizeof kSequences / sizeof kSequences[0])];
        } else if (kind < 0xC8) {
            chunk += kMouseReports[kind % (sizeof kMouseReports / sizeof kMouseReports[0])];
        } else if (kind < 0xD0) {
            // A prefix key, then after a pause a character it modifies: with
            // Alt (ESC, Ctrl+Z) a command, not text; with Ctrl (Ctrl+W) or
            // Shift (Ctrl+A) still the character.
            static const char kPrefixes[] = {'\033', '\x1a', '\x17', '\x01'};
            const bool alt = kind % 4 < 2;
            chunk += kPrefixes[kind % 4];
            flush(pause);
            pause = EscapeWaitMs + 10;
            const char32_t cp = Typed(in, singleByte);
            if (singleByte) {
                chunk += char(cp);
                if (!alt)
                    typedBytes += char(cp);
            } else {
                AppendUtf8(chunk, cp);
                if (!alt)
                    AppendUtf16(typedText, cp);
            }
        } else if (kind >= 0xF0 && kind < 0xF8) {
            // A terminal's string (an answer: colours, clipboard, version,
            // graphics), ended by BEL or ST: it gives no key.
            chunk += kStrings[kind % (sizeof kStrings / sizeof kStrings[0])];
        } else if (kind >= 0xF8 && !singleByte) {
            // A sequence the terminal never finished, then a pause longer
            // than the decoder waits: it gives no text, and what is typed
            // after it comes through.
            chunk += kUnfinished[kind % (sizeof kUnfinished / sizeof kUnfinished[0])];
            flush(pause);
            pause = SequenceWaitMs + 20;
        } else {
            flush(pause);
            pause = kPauses[kind % (sizeof kPauses / sizeof kPauses[0])];
        }
    }
    flush(pause);

    TKeyboardInputSource source = script.Source();
    SetKeyboardInputSource(&source);
    InitKeyboard();
    InitMouse();

    std::u16string gotText;
    std::string gotBytes;
    TMouseEvent m;
    for (size_t steps = 0;; ++steps) {
        Check(steps < 16 * size + 64, "decoding does not end");
        if (KeyboardInputPending()) {
            TEnhancedKeyEvent e;
            if (peek) {
                // A report peeked gives no key and is gone; a key peeked
                // is the next one read.
                const TEnhancedKeyEvent peeked = PollEnhancedKeyEvent();
                if (peeked == NilEnhancedKeyEvent)
                    continue;
                e = GetEnhancedKeyEvent();
                Check(peeked == e, "a peeked key differs from the key read");
            } else {
                e = GetEnhancedKeyEvent();
            }
            // Keys of sequences have no character (or the ESC of "\e[0~",
            // which is not in the list); reports and answers give none;
            // what comes with Alt is a command.
            if (e.ShiftState & ShiftBit(essAlt)) {
                // not text
            } else if (singleByte) {
                if (e.AsciiChar)
                    gotBytes += char(e.AsciiChar);
            } else if (e.UnicodeChar) {
                gotText += e.UnicodeChar;
            }
        } else if (script.Exhausted() || !WaitForInput(-1)) {
            break;
        }
        while (PollTerminalMouseEvent(m))
            GetTerminalMouseEvent(m);
    }
    Check(script.Exhausted() && KeyboardBufferedBytes() == 0, "bytes left undecoded");
    if (singleByte) {
        Check(gotBytes == typedBytes, "typed bytes lost, changed or added");
    } else {
        if (gotText != typedText) {
            fuzz::Dump("typed", typedText);
            fuzz::Dump("read", gotText);
        }
        Check(gotText == typedText, "typed characters lost, changed or added");
    }

    DoneMouse();
    DoneKeyboard();
    SetKeyboardInputSource(nullptr);
    return 0;
}
