// The sequence tree is built once per TERM and kept across keyboard
// restarts; what depends on the terminal must follow TERM at every start.
#include <gtest/gtest.h>

#include "input_fixture.h"
#include "terminal/bytesource.h"

namespace korvane {
namespace {

class KeyTreeRestart : public testing::InputTest {
protected:
    // DEL and ESC DEL on a keyboard started for term, then stopped again.
    std::pair<uint16_t, uint16_t> DelKeys(const char* term)
    {
        script_.Clear();
        script_.Add("\x7f", 0);
        script_.Add("\033\x7f", 100);
        StartKeyboard(term);
        std::vector<TEnhancedKeyEvent> keys = DrainKeys();
        DoneKeyboard();
        SetKeyboardInputSource(nullptr);
        EXPECT_EQ(keys.size(), 2u) << term;
        if (keys.size() != 2)
            return {0, 0};
        return {keys[0].VirtualScanCode, keys[1].VirtualScanCode};
    }
};

TEST_F(KeyTreeRestart, DelFollowsTheTerminalOfEachStart)
{
    using Codes = std::pair<uint16_t, uint16_t>;
    const Codes console{0x5300, 0xA300}, other{0x0E08, 0x0800};
    EXPECT_EQ(DelKeys("cons25"), console);
    EXPECT_EQ(DelKeys("xterm"), other);
    EXPECT_EQ(DelKeys("cons25"), console);
    EXPECT_EQ(DelKeys("rxvt-unicode"), other);
}

} // namespace
} // namespace korvane
