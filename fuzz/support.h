#pragma once
// Shared by the fuzz targets: reading an input as a stream of small
// decisions, a tricky alphabet for text, and failing a check.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <string_view>

#include "terminal/termio.h"

namespace korvane::fuzz {

// A broken property: said on standard error, then a crash for the fuzzer
// to keep the input.
inline void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::abort();
    }
}

// Points the terminal descriptors at /dev/null (once): not a terminal, so
// the keyboard starts without raw mode and its set-up bytes go nowhere.
inline void UseNullTerminal()
{
    static const int null = [] {
        int fd = open("/dev/null", O_RDWR);
        TerminalInputFd = fd;
        TerminalOutputFd = fd;
        return fd;
    }();
    (void)null;
}

// Text as code units in hex, for the message of a failed check.
inline void Dump(const char* label, std::u16string_view s)
{
    std::fprintf(stderr, "%s (%zu):", label, s.size());
    for (char16_t c : s)
        std::fprintf(stderr, " %04X", unsigned(c));
    std::fprintf(stderr, "\n");
}

// Past the end every read gives 0, so every input decodes to some
// sequence of steps.
class TByteReader {
public:
    TByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool AtEnd() const { return pos_ >= size_; }
    uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    uint16_t Word()
    {
        uint16_t lo = Byte();
        return uint16_t(lo | (Byte() << 8));
    }
    uint64_t Wide()
    {
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i)
            v |= uint64_t(Byte()) << (8 * i);
        return v;
    }
    // A value in 0 .. n-1.
    unsigned Below(unsigned n) { return n ? Byte() % n : 0; }

    // UTF-16 text of up to maxUnits code units (the count comes first).
    // Most units come from alphabet, which holds the characters the code
    // under test treats specially; a byte of 0xF0 or more is followed by a
    // raw code unit instead, so any text at all can be formed.
    std::u16string Text(std::u16string_view alphabet, size_t maxUnits)
    {
        size_t n = Byte();
        if (n > maxUnits)
            n = maxUnits;
        std::u16string s;
        for (size_t i = 0; i < n && !AtEnd(); ++i) {
            uint8_t b = Byte();
            if (b >= 0xF0 || alphabet.empty())
                s.push_back(char16_t(Word()));
            else
                s.push_back(alphabet[b % alphabet.size()]);
        }
        return s;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// Characters that exercise cluster splitting and widths: plain and
// Latin-1 letters (the fast path), "~", controls and CR LF, combining
// marks and joiners, wide CJK and Hangul, fullwidth forms, the halves of
// emoji and flags (surrogates, which may end up alone), variation
// selectors, skin-tone modifiers and a prepend character.
inline constexpr char16_t kTrickyUnitList[] = {
    u'a', u'Z', u' ', u'~', 0x00E9, 0x00A0, 0x02FF,            // the fast path
    0x0300, 0x0301, 0x0308, 0x0489,                          // combining marks
    u'\r', u'\n', u'\t', 0x1B, 0x7F, 0x0085, 0x2028, 0x00AD, // controls, format
    0x200D, 0x200C, 0xFE0F, 0xFE0E,                          // joiners, selectors
    0x4E00, 0x6253, 0xAC00, 0x1100, 0x1160, 0x11A8,          // wide, Hangul jamo
    0x3000, 0xFF21, 0x0E33, 0x0600, 0x0915, 0x094D,          // fullwidth, SpacingMark, Prepend
    0xD83D, 0xDE00, 0xD83C, 0xDDE8, 0xDFFF, 0xD800,          // surrogate halves
};
inline constexpr std::u16string_view kTrickyUnits(kTrickyUnitList, sizeof kTrickyUnitList / sizeof(char16_t));

} // namespace korvane::fuzz
