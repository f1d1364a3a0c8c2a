#include "terminal/controlsequence.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "key_cases.h"
#include "terminal/keyboard.h"
#include "terminal/video.h"

namespace korvane {
namespace {

using namespace testing;

// Sequences that are not keys are consumed whole; broken ones fall apart.
const KeyCase OtherSequences[] = {
    {"Unknown_final_byte", {{E + "[2zq", 0}}, {{0x1071, 'q', 0}}},
    {"Not_a_key_letter", {{E + "[1;3Zq", 0}}, {{0x1071, 'q', 0}}},
    {"Unknown_key_number", {{E + "[30;5~q", 0}}, {{0x1071, 'q', 0}}},
    {"Modifier_out_of_range", {{E + "[1;17Aq", 0}}, {{0x1071, 'q', 0}}},
    {"Mode_report", {{E + "[?2026;2$yq", 0}}, {{0x1071, 'q', 0}}},
    {"Colour_sequence", {{E + "[38;2;10;20;30mq", 0}}, {{0x1071, 'q', 0}}},
    {"Very_long", {{E + "[" + std::string(100, '1') + "~q", 0}}, {{0x1071, 'q', 0}}},
    {"Non_sequence_byte", {{E + "[1;3\xd0\xbd", 0}}, {{0x1A00, 0, A}, {0x0231, 0, 0}, {0x273B, 0, 0}, {0x0433, 0, 0}, {0x353F, 0x043D, 0}}},
    {"Bracket_then_letter_is_not_Alt_bracket", {{E + "[[x", 0}}, {{0x1A00, 0, A}, {0x1A5B, 0, 0}, {0x2D78, 'x', 0}}, "linux"},
};
INSTANTIATE_TEST_SUITE_P(OtherSequences, KeyDecoding, ::testing::ValuesIn(OtherSequences), KeyCaseName);

// A slow link: once "\e[" or "\eO" is in, the rest may come up to 100 ms
// later; after a lone ESC the short wait stays.
const KeyCase SlowLink[] = {
    {"F5_gap_after_csi", {{E + "[1", 0}, {"5~", 15}}, {{0x3F00, 0, 0}}},
    {"AltUp_gap_in_parameters", {{E + "[1;", 0}, {"3A", 90}}, {{0x9800, 0, A}}},
    {"F1_gap_after_ss3", {{E + "O", 0}, {"P", 60}}, {{0x3B00, 0, 0}}},
    {"Unknown_gap_before_final", {{E + "[2", 0}, {"zq", 60}}, {{0x1071, 'q', 0}}},
    {"Gap_longer_than_the_wait", {{E + "[1;", 0}, {"3A", 150}}, {{0x1A00, 0, A}, {0x0231, 0, 0}, {0x273B, 0, 0}, {0x0433, '3', 0}, {0x1E41, 'A', 0}}},
    {"Gap_after_lone_esc", {{E, 0}, {"[A", 15}}, {{0x1A00, 0, A}, {0x1E41, 'A', 0}}},
};
INSTANTIATE_TEST_SUITE_P(SlowLink, KeyDecoding, ::testing::ValuesIn(SlowLink), KeyCaseName);

// Strings a terminal sends (answers to queries) are read to BEL or ST and
// dropped, whole, whatever reads they come in; the key after them comes
// through. "\eP" and "\eX" stay Alt+P and Alt+X when no string follows.
const KeyCase TerminalStrings[] = {
    {"Osc_colour_bel", {{E + "]11;rgb:0000/0000/0000\a" + "q", 0}}, {{0x1071, 'q', 0}}},
    {"Osc_clipboard_st", {{E + "]52;c;aGVsbG8gd29ybGQ=" + ST + "q", 0}}, {{0x1071, 'q', 0}}},
    {"Osc_title_utf8", {{E + "]l\xd0\x97\xd0\xb0\xd0\xb5\xd0\xba" + ST + "q", 0}}, {{0x1071, 'q', 0}}},
    {"Dcs_version", {{E + "P>|xterm(379)" + ST + "q", 0}}, {{0x1071, 'q', 0}}},
    {"Dcs_kitty_version", {{E + "P>|kitty(0.26.5)" + ST + "q", 0}}, {{0x1071, 'q', 0}}},
    {"Dcs_setting", {{E + "P1$r0;1m" + ST + "q", 0}}, {{0x1071, 'q', 0}}},
    {"Apc_graphics", {{E + "_Gi=1;OK" + ST + "q", 0}}, {{0x1071, 'q', 0}}},
    {"Pm", {{E + "^private message" + ST + "q", 0}}, {{0x1071, 'q', 0}}},
    {"Sos", {{E + "Xstart of string" + ST + "q", 0}}, {{0x1071, 'q', 0}}},
    {"Several_in_one_read", {{E + "]10;rgb:ffff/ffff/ffff\a" + E + "]11;rgb:0000/0000/0000\a" + E + "P>|tmux 3.3a" + ST + "q", 0}},
     {{0x1071, 'q', 0}}},
    // Split across reads: each further byte may come up to 100 ms later.
    {"Split_in_the_text", {{E + "]11;rgb:00", 0}, {"00/0000/0000\aq", 60}}, {{0x1071, 'q', 0}}},
    {"Split_after_the_introducer", {{E + "]", 0}, {"11;rgb:0000/0000/0000\aq", 60}}, {{0x1071, 'q', 0}}},
    {"Split_inside_st", {{E + "P>|xterm(379)" + E, 0}, {"\\q", 60}}, {{0x1071, 'q', 0}}},
    // A pause longer than that ends the string: what comes after is typed.
    {"Cut_off_by_a_pause", {{E + "]11;rgb:0000", 0}, {"q", Apart}}, {{0x1071, 'q', 0}}},
    // An ESC that does not begin ST ends the string and begins a sequence.
    {"Esc_ends_the_string", {{E + "]0;title" + E + "[A", 0}}, {{0x4800, 0, 0}}},
    // Bounded: past 65536 bytes the string ends and the rest is typed.
    {"Bounded", {{E + "]" + std::string(65536, 'a') + "bq", 0}}, {{0x3062, 'b', 0}, {0x1071, 'q', 0}}},
    // Alt+P and Alt+X when no string follows at once.
    {"AltP_alone", {{E + "P", 0}}, {{0x1900, 0, 0}}},
    {"AltX_alone", {{E + "X", 0}}, {{0x2D00, 0, 0}}},
    {"AltP_then_a_letter", {{E + "Pq", 0}}, {{0x1900, 0, 0}, {0x1071, 'q', 0}}},
    {"AltP_then_a_key_apart", {{E + "P", 0}, {"1", Apart}}, {{0x1900, 0, 0}, {0x0231, '1', 0}}},
};
INSTANTIATE_TEST_SUITE_P(TerminalStrings, KeyDecoding, ::testing::ValuesIn(TerminalStrings), KeyCaseName);

// A sequence that does not complete gives back every byte, however many
// more than the key queue holds.
std::vector<Key> Bytes(const std::string& digits, char16_t uni)
{
    std::vector<Key> keys;
    for (char d : digits)
        keys.push_back({uint16_t(CharToScan(uint8_t(d)) << 8 | uint8_t(d)), uni, 0});
    return keys;
}
std::vector<Key> Join(std::vector<Key> a, const std::vector<Key>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
const KeyCase HeldBytes[] = {
    {"Sixty_digits_then_a_pause", {{E + "[" + std::string(60, '1'), 0}, {"q", Apart}},
     Join(Join({{0x1A00, 0, A}}, Bytes(std::string(60, '1'), 0)), {{0x1071, 'q', 0}})},
    {"Sixty_digits_then_a_byte_that_ends_it", {{E + "[" + std::string(30, '1') + std::string(30, '2') + "\x7f", 0}},
     Join(Join(Join({{0x1A00, 0, A}}, Bytes(std::string(30, '1'), 0)), Bytes(std::string(30, '2'), 0)), {{0x0E08, 0x08, 0}})},
    // Longer than any sequence a terminal sends: given back as it stands,
    // the rest typed.
    {"Three_hundred_digits", {{E + "[" + std::string(300, '7'), 0}, {"q", Apart}},
     Join(Join(Join({{0x1A00, 0, A}}, Bytes(std::string(254, '7'), 0)), Bytes(std::string(46, '7'), '7')), {{0x1071, 'q', 0}})},
};
INSTANTIATE_TEST_SUITE_P(HeldBytes, KeyDecoding, ::testing::ValuesIn(HeldBytes), KeyCaseName);

// Focus reports are the terminal window's focus changes: system events in
// order, never keys; where "\e[I" and "\e[O" are SCO keys they stay keys.
class FocusReports : public InputTest {
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        DoneSystemMsg();
        InitSystemMsg();
    }
    void TearDown() override
    {
        DoneSystemMsg();
        InputTest::TearDown();
    }
    std::vector<TSystemMessage> SystemEvents()
    {
        std::vector<TSystemMessage> got;
        for (TSystemEvent e; GetSystemMsg(e), e.Msg != SysNothing;)
            got.push_back(e.Msg);
        return got;
    }
};

TEST_F(FocusReports, AreSystemEventsNeverKeys)
{
    struct Case {
        const char* term;
        std::vector<Chunk> input;
        std::vector<Key> keys;
        std::vector<TSystemMessage> events;
    } cases[] = {
        {"xterm-256color", {{E + "[O", 0}}, {}, {SysReleaseFocus}},
        {"xterm-256color", {{E + "[I" + "a" + E + "[O" + E + "[I", 0}}, {{0x1E61, 'a', 0}}, {SysSetFocus, SysReleaseFocus, SysSetFocus}},
        {"tmux-256color", {{E + "[O", 0}, {E + "[I", Apart}}, {}, {SysReleaseFocus, SysSetFocus}},
        {"rxvt-unicode-256color", {{E + "[O" + E + "[A", 0}}, {{0x4800, 0, 0}}, {SysReleaseFocus}},
        {"st-256color", {{E + "[I", 0}}, {}, {SysSetFocus}},
        {"ansi", {{E + "[I" + E + "[O", 0}}, {{0x4900, 0, 0}, {0x3D00, 0, 0}}, {}},
        {"cons25", {{E + "[O", 0}}, {{0x3D00, 0, 0}}, {}},
    };
    for (const Case& c : cases) {
        script_.Clear();
        for (const Chunk& ch : c.input)
            script_.Add(ch.bytes, ch.pause);
        StartKeyboard(c.term);
        std::vector<TEnhancedKeyEvent> want;
        for (const Key& k : c.keys)
            want.push_back(Expected(k));
        EXPECT_EQ(DrainKeys(), want) << c.term;
        EXPECT_EQ(SystemEvents(), c.events) << c.term;
        DoneKeyboard();
    }
}

// The key forms of a complete control sequence: parameters and final byte
// to the plain key and its modifiers; anything else is no key.
TEST(ControlSequenceKeys, DecodeCsiKey)
{
    struct Case {
        const char* params;
        char final;
        bool key;
        uint8_t scan;
        TEnhancedShiftState shift;
    } cases[] = {
        {"15", '~', true, 0x3F, 0},        {"15;5", '~', true, 0x3F, C},     {"1;3", 'A', true, 0x48, A},
        {"1;9", 'A', true, 0x48, A},       {"1;8", 'C', true, 0x4D, S | A | C}, {"3;2", '~', true, 0x53, S},
        {"1;2", 'P', true, 0x3B, S},       {"24;6", '~', true, 0x86, S | C}, {"5", '^', true, 0x49, C},
        {"7", '$', true, 0x47, S},         {"7", '@', true, 0x47, S | C},    {"2", '~', true, 0x52, 0},
        {"30", '~', false, 0, 0},          {"1;17", 'A', false, 0, 0},       {"1;0", 'A', false, 0, 0},
        {"2;3", 'A', false, 0, 0},         {"1;3", 'Z', false, 0, 0},        {"", '~', false, 0, 0},
        {"1;3;5", '~', false, 0, 0},       {"1:3", 'A', false, 0, 0},        {"123456", '~', false, 0, 0},
        {"15;5", '^', false, 0, 0},
    };
    for (const Case& c : cases) {
        uint8_t scan = 0;
        TEnhancedShiftState shift = 0;
        const bool key = DecodeCsiKey(reinterpret_cast<const uint8_t*>(c.params), std::strlen(c.params),
                                      uint8_t(c.final), scan, shift);
        EXPECT_EQ(key, c.key) << c.params << c.final;
        if (key && c.key) {
            EXPECT_EQ(scan, c.scan) << c.params << c.final;
            EXPECT_EQ(shift, c.shift) << c.params << c.final;
        }
    }
}

TEST(ControlSequenceKeys, OpenSequencesAndSequenceStarts)
{
    struct Case { std::string bytes; bool open, inSequence; } cases[] = {
        {"\033[", true, true},      {"\033[1;5", true, true},  {"\033[1 ", true, true},
        {"\033[1 2", false, true},  {"\033O", false, true},    {"\033", false, false},
        {"\033x", false, false},    {"\033\033[", false, true}, {"[1", false, false},
    };
    for (const Case& c : cases) {
        const auto* b = reinterpret_cast<const uint8_t*>(c.bytes.data());
        EXPECT_EQ(IsOpenCsi(b, c.bytes.size()), c.open) << c.bytes.substr(1);
        EXPECT_EQ(InSequence(b, c.bytes.size()), c.inSequence) << c.bytes.substr(1);
    }
}

} // namespace
} // namespace korvane
