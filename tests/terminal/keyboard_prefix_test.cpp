// A prefix key (ESC or Ctrl+Z for Alt, Ctrl+W for Ctrl, Ctrl+A for Shift)
// followed by a character outside the Basic Multilingual Plane: the
// character arrives as two UTF-16 halves, and the prefix must apply to both.
// Neither half may come out on its own as a typed character.
#include <gtest/gtest.h>

#include <string>

#include "input_fixture.h"

namespace korvane {
namespace {

struct PrefixCase {
    const char* name;
    const char* prefix;
    TEnhancedShiftState modifier;
    bool keepsCharacter; // Ctrl and Shift keep it; with Alt it may go
};

void PrintTo(const PrefixCase& c, std::ostream* os) { *os << c.name; }

class PrefixedPair : public testing::InputTest, public ::testing::WithParamInterface<PrefixCase> {};

TEST_P(PrefixedPair, AppliesToBothHalvesAndLeavesNoHalfAlone)
{
    const PrefixCase& c = GetParam();
    const std::u16string pair = u"\U0001F600";
    script_.Add(c.prefix, 0);
    script_.Add("\xF0\x9F\x98\x80", 100); // apart from the prefix
    script_.Add("z", 100);                // the next key is untouched
    StartKeyboard();
    std::vector<TEnhancedKeyEvent> keys = DrainKeys();
    ASSERT_FALSE(keys.empty());
    ASSERT_EQ(keys.back().UnicodeChar, u'z');
    EXPECT_EQ(keys.back().ShiftState, 0u);
    keys.pop_back();
    std::u16string text;
    for (const TEnhancedKeyEvent& e : keys) {
        EXPECT_TRUE(e.ShiftState & c.modifier) << "a half without the prefix's modifier";
        if (e.UnicodeChar)
            text += e.UnicodeChar;
    }
    if (c.keepsCharacter)
        EXPECT_EQ(text, pair);
    else
        EXPECT_TRUE(text.empty() || text == pair) << "a lone half of the pair";
}

INSTANTIATE_TEST_SUITE_P(
    Prefixes, PrefixedPair,
    ::testing::Values(PrefixCase{"Esc", "\033", ShiftBit(essAlt), false},
                      PrefixCase{"CtrlZ_Alt", "\x1a", ShiftBit(essAlt), false},
                      PrefixCase{"CtrlW_Ctrl", "\x17", ShiftBit(essCtrl), true},
                      PrefixCase{"CtrlA_Shift", "\x01", ShiftBit(essShift), true}),
    [](const ::testing::TestParamInfo<PrefixCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace korvane
