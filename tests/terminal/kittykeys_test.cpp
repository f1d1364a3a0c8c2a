// Keys of the kitty keyboard protocol, as kitty and foot send them with
// "disambiguate escape codes" pushed.
#include "terminal/kittykeys.h"

#include <gtest/gtest.h>

#include "key_cases.h"
#include "terminal/profile.h"

namespace korvane {
namespace {

using namespace testing;

// Runs a case on a terminal that answered the kitty keyboard query.
class KittyKeyDecoding : public KeyDecoding {};

TEST_P(KittyKeyDecoding, GivesTheExpectedKeys)
{
    RunCase(GetParam(), [] { TerminalProfileKittyAnswer(0); });
}

const KeyCase KittyKeys[] = {
    // Esc is Esc at once, whatever follows.
    {"Esc", {{E + "[27u", 0}}, {{0x011B, 0x1B, 0}}},
    {"Esc_then_x", {{E + "[27u", 0}, {"x", 5}}, {{0x011B, 0x1B, 0}, {0x2D78, 'x', 0}}},
    {"Esc_Esc", {{E + "[27u" + E + "[27u", 0}}, {{0x011B, 0x1B, 0}, {0x011B, 0x1B, 0}}},
    // Enter, Tab and Backspace stay plain bytes; with modifiers they are
    // the protocol's.
    {"Enter", {{"\r", 0}}, {{0x1C0D, '\r', 0}}},
    {"Ctrl_Enter", {{E + "[13;5u", 0}}, {{0x1C0D, '\r', C}}},
    {"Alt_Enter", {{E + "[13;3u", 0}}, {{0x1C00, 0, A}}},
    {"Tab", {{"\t", 0}}, {{0x0F09, '\t', 0}}},
    {"Ctrl_I_is_not_Tab", {{E + "[105;5u", 0}}, {{0x1709, 0x09, C}}},
    {"Ctrl_Tab", {{E + "[9;5u", 0}}, {{0x9400, 0, C}}},
    {"Shift_Tab", {{E + "[Z", 0}}, {{0x0F00, 0, 0}}},
    {"Ctrl_Backspace", {{E + "[127;5u", 0}}, {{0x0E08, 0x08, C}}},
    {"Alt_Backspace", {{E + "[127;3u", 0}}, {{0x0800, 0, A}}},
    // Letters and digits.
    {"Alt_x", {{E + "[120;3u", 0}}, {{0x2D00, 0, A}}},
    {"Alt_Shift_x", {{E + "[120;4u", 0}}, {{0x2D00, 0, A | S}}},
    {"Alt_1", {{E + "[49;3u", 0}}, {{0x7800, 0, A}}},
    {"Ctrl_a", {{E + "[97;5u", 0}}, {{0x1E01, 0x01, C}}},
    {"Ctrl_Shift_a", {{E + "[97;6u", 0}}, {{0x1E01, 0x01, C | S}}},
    {"Ctrl_Shift_a_alternates", {{E + "[97:65;6u", 0}}, {{0x1E01, 0x01, C | S}}},
    {"Ctrl_Alt_x", {{E + "[120;7u", 0}}, {{0x2D00, 0, C | A}}},
    {"Ctrl_a_caps_lock_ignored", {{E + "[97;69u", 0}}, {{0x1E01, 0x01, C}}},
    {"Ctrl_a_repeat", {{E + "[97;5:2u", 0}}, {{0x1E01, 0x01, C}}},
    {"Ctrl_a_release_is_no_key", {{E + "[97;5:3uq", 0}}, {{0x1071, 'q', 0}}},
    {"Shift_alone_is_no_key", {{E + "[57441;2uq", 0}}, {{0x1071, 'q', 0}}},
    {"Alt_e_acute", {{E + "[233;3u", 0}}, {{0x3500, 0xE9, A}}},
    // F-keys and the cursor keys keep their xterm forms (kitty's F3 is
    // "\e[13~"); the forms in the sequence table give the modified code
    // alone, the others the plain key with the modifiers.
    {"F1", {{E + "OP", 0}}, {{0x3B00, 0, 0}}},
    {"F3_kitty", {{E + "[13~", 0}}, {{0x3D00, 0, 0}}},
    {"Shift_F3_kitty", {{E + "[13;2~", 0}}, {{0x5600, 0, 0}}},
    {"Ctrl_F5", {{E + "[15;5~", 0}}, {{0x6200, 0, 0}}},
    {"Alt_F12", {{E + "[24;3~", 0}}, {{0x8C00, 0, 0}}},
    {"Ctrl_Right", {{E + "[1;5C", 0}}, {{0x7400, 0, 0}}},
    {"Alt_Up", {{E + "[1;3A", 0}}, {{0x9800, 0, A}}},
    {"Shift_Up", {{E + "[1;2A", 0}}, {{0x4800, 0, S}}},
    {"Ctrl_Alt_Up", {{E + "[1;7A", 0}}, {{0x4800, 0, C | A}}},
    // The keypad, in the protocol's own numbers.
    {"Keypad_1", {{E + "[57400u", 0}}, {{0x0231, '1', 0}}},
    {"Keypad_Enter", {{E + "[57414u", 0}}, {{0x1C0D, '\r', 0}}},
    {"Keypad_Up", {{E + "[57419u", 0}}, {{0x4800, 0, 0}}},
    {"Ctrl_keypad_Home", {{E + "[57423;5u", 0}}, {{0x7700, 0, C}}},
    {"Foot_keypad_minus", {{E + "[57412u", 0}}, {{0x0C2D, '-', 0}}},
    // Not the protocol's form: dropped whole.
    {"Broken_parameters", {{E + "[97;;;5uq", 0}}, {{0x1071, 'q', 0}}},
    {"Code_without_key", {{E + "[1114112uq", 0}}, {{0x1071, 'q', 0}}},
};
INSTANTIATE_TEST_SUITE_P(Kitty, KittyKeyDecoding, ::testing::ValuesIn(KittyKeys), KeyCaseName);

// Where the terminal did not answer the query, the protocol's keys are
// unknown sequences (dropped) and a lone ESC is the prefix it always was.
const KeyCase WithoutTheProtocol[] = {
    {"Esc_sequence_dropped", {{E + "[27uq", 0}}, {{0x1071, 'q', 0}}},
    {"Esc_prefix_then_x", {{E, 0}, {"x", Apart}}, {{0x2D00, 0, A}}},
};
INSTANTIATE_TEST_SUITE_P(NoKitty, KeyDecoding, ::testing::ValuesIn(WithoutTheProtocol), KeyCaseName);

} // namespace
} // namespace korvane
