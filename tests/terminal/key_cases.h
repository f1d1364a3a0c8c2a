#pragma once
// Key decoding cases: bytes as they arrive (in chunks with pauses between
// them) and the keys they must give. KeyDecoding runs one case on the
// scripted input; each test file instantiates it with its own tables.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "input_fixture.h"
#include "terminal/bytesource.h"
#include "terminal/keyboard.h"

namespace korvane {

// Printed as code / character / shift set in failure messages.
inline void PrintTo(const TEnhancedKeyEvent& e, std::ostream* os)
{
    char buf[96];
    std::snprintf(buf, sizeof buf, "{code 0x%04X, uni 0x%04X, ascii 0x%02X, shift 0x%X}", e.VirtualScanCode,
                  unsigned(e.UnicodeChar), e.AsciiChar, e.ShiftState);
    *os << buf;
}

namespace testing {

constexpr TEnhancedShiftState S = ShiftBit(essShift);
constexpr TEnhancedShiftState C = ShiftBit(essCtrl);
constexpr TEnhancedShiftState A = ShiftBit(essAlt);

// Bytes that arrive apart: a pause longer than any decoder wait.
constexpr int Apart = 150;

struct Key {
    uint16_t code;
    char16_t uni;
    TEnhancedShiftState shift;
    bool pasted = false;
};

inline TEnhancedKeyEvent Expected(const Key& k)
{
    TEnhancedKeyEvent e{};
    e.VirtualScanCode = k.code;
    e.UnicodeChar = k.uni;
    e.AsciiChar = uint8_t(k.code & 0xFF);
    e.ShiftState = k.shift;
    e.Flags = k.pasted ? kfPasted : 0;
    return e;
}

// A pasted character: no scan code, the byte ('?' above 127) and the
// character.
inline Key P(char16_t c) { return Key{uint16_t(c < 0x80 ? c : u'?'), c, 0, true}; }

struct Chunk {
    std::string bytes;
    int pause; // before this chunk
};

struct KeyCase {
    const char* name;
    std::vector<Chunk> input;
    std::vector<Key> keys;
    const char* term = "xterm-256color";
    const char* lang = "en_US.UTF-8";
};

inline std::ostream& operator<<(std::ostream& os, const KeyCase& c) { return os << c.name; }

// The name of a case in the test list.
inline std::string KeyCaseName(const ::testing::TestParamInfo<KeyCase>& info) { return info.param.name; }

class KeyDecoding : public InputTest, public ::testing::WithParamInterface<KeyCase> {
protected:
    // Runs c: its bytes on the scripted input, the keyboard started for its
    // TERM (then started(), when given), the keys it must give, and every
    // byte taken from the source and decoded.
    void RunCase(const KeyCase& c, void (*started)() = nullptr)
    {
        for (const Chunk& ch : c.input)
            script_.Add(ch.bytes, ch.pause);
        StartKeyboard(c.term, c.lang);
        if (started)
            started();
        std::vector<TEnhancedKeyEvent> want;
        for (const Key& k : c.keys)
            want.push_back(Expected(k));
        EXPECT_EQ(DrainKeys(), want);
        EXPECT_TRUE(script_.Exhausted());
        EXPECT_EQ(KeyboardBufferedBytes(), 0u);
    }
};

const std::string E = "\033";
const std::string ST = E + "\\";

} // namespace testing
} // namespace korvane
