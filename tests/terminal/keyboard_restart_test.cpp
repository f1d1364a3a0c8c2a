// The sequence tree is built once per TERM and kept across keyboard
// restarts; what depends on the terminal must follow TERM at every start.
// A second start begins like the first, with the settings kept.
#include <gtest/gtest.h>

#include "input_fixture.h"
#include "key_cases.h"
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

class KeyboardRestart : public testing::InputTest {
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        escDelay_.Set(nullptr);
    }
    testing::TEnvVar escDelay_{"KORVANE_ESC_DELAY"};
};

// Stopped with an ESC pending, a changed code page and an error code: the
// next start has none of it, and keeps what the program set.
TEST_F(KeyboardRestart, SecondStartBeginsLikeTheFirstAndKeepsTheSettings)
{
    script_.Add("\033");
    StartKeyboard();
    ASSERT_EQ(PollEnhancedKeyEvent(), NilEnhancedKeyEvent); // the ESC waits for its key
    TranslateKeyEventUniCode(42);
    ASSERT_EQ(KeyboardErrorCode, 1011);
    KeyboardCodePage = 850;
    AltPrefix = 0x11;
    EscDelayMs = 40;
    DoneKeyboard();

    script_.Clear();
    script_.Add("a");
    InitKeyboard();
    EXPECT_EQ(KeyboardCodePage, 437);
    EXPECT_EQ(KeyboardErrorCode, 0);
    EXPECT_EQ(AltPrefix, 0x11);
    EXPECT_EQ(CtrlPrefix, 0x17);
    EXPECT_EQ(EscDelayMs, 40);
    EXPECT_EQ(DrainKeys(), (std::vector<TEnhancedKeyEvent>{testing::Expected({0x1E61, 'a', 0})}));
}

} // namespace
} // namespace korvane
