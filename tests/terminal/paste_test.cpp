#include "terminal/paste.h"

#include <gtest/gtest.h>

#include "key_cases.h"

namespace korvane {
namespace {

using namespace testing;

const std::string PasteOn = E + "[200~", PasteOff = E + "[201~";
// The Enter after a paste is Enter, marked as coming from the paste.
const Key Enter{0x1C0D, 0x0D, 0, true};
const KeyCase Paste[] = {
    {"Text", {{PasteOn + "ab" + PasteOff + "c", 0}}, {P('a'), P('b'), {0x2E63, 'c', 0}}},
    // Nothing inside is a sequence, a prefix or an Alt key.
    {"Escapes_and_prefixes_are_text", {{PasteOn + E + "x" + E + "[A\x1a" "q\x17" + PasteOff, 0}},
     {P('x'), P('['), P('A'), P('q')}},
    {"Utf8_and_surrogates", {{PasteOn + "\xc3\xa9\xf0\x9f\x98\x80" + PasteOff, 0}},
     {P(0xE9), P(0xD83D), P(0xDE00)}},
    {"Single_byte_input", {{PasteOn + "\xe9" + PasteOff, 0}}, {P(0xE9)}, "xterm", "C"},
    {"Tab_kept_other_controls_dropped", {{PasteOn + "a\tb\x01\x7f\xc2\x85" + PasteOff, 0}},
     {P('a'), P('\t'), P('b')}},
    // Line breaks come as pasted LFs (CR LF as one), and one Enter follows
    // the paste.
    {"Line_breaks_give_one_enter_after_the_end", {{PasteOn + "a\r\nb\n\r" + PasteOff + "c", 0}},
     {P('a'), P('\n'), P('b'), P('\n'), P('\n'), Enter, {0x2E63, 'c', 0}}},
    {"End_marker_across_reads", {{PasteOn + "a" + E + "[20", 0}, {"1~b", 20}}, {P('a'), {0x3062, 'b', 0}}},
    {"Broken_end_marker_is_text", {{PasteOn + E + "[201x" + PasteOff, 0}},
     {P('['), P('2'), P('0'), P('1'), P('x')}},
    // No end marker: after a pause the paste is over and keys are keys.
    {"Missing_end_marker_times_out", {{PasteOn + "a\n", 0}, {"b", 200}, {E + "x", 1000}},
     {P('a'), P('\n'), P('b'), Enter, {0x2D00, 0, 0}}},
    {"Prefix_before_the_paste_is_dropped", {{E, 0}, {PasteOn + "x" + PasteOff + "y", Apart}},
     {P('x'), {0x1579, 'y', 0}}},
    {"Empty_paste", {{PasteOn + PasteOff + "z", 0}}, {{0x2C7A, 'z', 0}}},
};
INSTANTIATE_TEST_SUITE_P(Paste, KeyDecoding, ::testing::ValuesIn(Paste), KeyCaseName);


class PasteInput : public InputTest {};

TEST_F(PasteInput, MegabytePasteKeepsEveryCharacterAndTheKeyAfter)
{
    std::string text;
    while (text.size() < (1u << 20))
        text += "paste me\n";
    script_.Add(E + "[200~" + text + E + "[201~" + "z");
    StartKeyboard();
    size_t pasted = 0;
    std::vector<TEnhancedKeyEvent> rest;
    while (KeyboardInputPending()) {
        const TEnhancedKeyEvent e = GetEnhancedKeyEvent();
        if ((e.Flags & kfPasted) && e.VirtualScanCode == e.AsciiChar)
            pasted += rest.empty() ? 1 : 0;
        else if (!(e == NilEnhancedKeyEvent))
            rest.push_back(e);
    }
    EXPECT_EQ(pasted, text.size()); // the line breaks too
    EXPECT_EQ(rest, (std::vector<TEnhancedKeyEvent>{Expected(Enter), Expected({0x2C7A, 'z', 0})}));
    EXPECT_FALSE(KeyboardPasting());
}

// Input follows the same locale choice as output: LC_CTYPE outranks LANG.

} // namespace
} // namespace korvane
