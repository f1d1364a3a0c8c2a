/*
 * Checks the keyboard decoder against tables of terminal bytes, then the calls a program makes
 * around it. Each table row becomes one run of a single shared test body, which plays the bytes on
 * a scripted clock and compares the keys that come out. The later tests drive polling, waiting,
 * end of input, the ESC delay, driver replacement and the reset by hand, mostly on the same
 * script. The last ones swap the script for a real pipe or pseudo-terminal, to see descriptors
 * close and terminal settings change and come back. Keyboard state is global, so the fixtures
 * reset it before and after each test.
 */
#include "terminal/bytesource.h"
#include "terminal/keyboard.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <ostream>
#include <pty.h>
#include <termios.h>
#include <thread>

#include "key_cases.h"
#include "terminal/keysequences.h"
#include "terminal/profile.h"
#include "terminal/video.h"

namespace korvane {

namespace {

using namespace testing;

// The one body behind all KeyDecoding tables, the ones in controlsequence_test.cpp included.
// RunCase also checks that the script is used up and the keyboard holds no undecoded bytes, so a
// case fails when input is left behind even if its keys are right.
TEST_P(KeyDecoding, GivesTheExpectedKeys) { RunCase(GetParam()); }

// An expected code has the scan code in its high byte and the character byte in its low one: Enter
// is 0x1C0D, and Expected takes 0x0D as its AsciiChar. A key with a modified code of its own
// mostly has shift state 0 here, such as Ctrl+Right with 0x7400. Shift+Up keeps the code of plain
// Up, 0x4800, so only S tells them apart. The strings are built from E during static
// initialisation, which works because E is defined earlier in this same translation unit.
const KeyCase Families[] = {
    // Function keys, every family.
    {"F1_linux", {{E + "[[A", 0}}, {{0x3B00, 0, 0}}},
    {"F5_linux", {{E + "[[E", 0}}, {{0x3F00, 0, 0}}},
    {"F5_vt", {{E + "[15~", 0}}, {{0x3F00, 0, 0}}},
    {"F6_vt", {{E + "[17~", 0}}, {{0x4000, 0, 0}}},
    {"F10_vt", {{E + "[21~", 0}}, {{0x4400, 0, 0}}},
    {"F11_vt", {{E + "[23~", 0}}, {{0x8500, 0, 0}}},
    {"F12_vt", {{E + "[24~", 0}}, {{0x8600, 0, 0}}},
    {"F2_sco", {{E + "[N", 0}}, {{0x3C00, 0, 0}}},
    {"F10_sco", {{E + "[V", 0}}, {{0x4400, 0, 0}}},
    {"F12_sco", {{E + "[X", 0}}, {{0x8600, 0, 0}}},
    {"F1_ss3", {{E + "OP", 0}}, {{0x3B00, 0, 0}}},
    {"F5_ss3", {{E + "Ot", 0}}, {{0x3F00, 0, 0}}},
    {"F8_ss3", {{E + "Ol", 0}}, {{0x4200, 0, 0}}},
    {"F12_ss3", {{E + "Oz", 0}}, {{0x8600, 0, 0}}},
    // Editing and cursor keys.
    {"Ins", {{E + "[2~", 0}}, {{0x5200, 0, 0}}},
    {"Del", {{E + "[3~", 0}}, {{0x5300, 0, 0}}},
    {"Home_forms", {{E + "[1~" + E + "[7~" + E + "[H" + E + "OH", 0}}, {{0x4700, 0, 0}, {0x4700, 0, 0}, {0x4700, 0, 0}, {0x4700, 0, 0}}},
    {"End_forms", {{E + "[4~" + E + "[8~" + E + "[F" + E + "OF", 0}}, {{0x4F00, 0, 0}, {0x4F00, 0, 0}, {0x4F00, 0, 0}, {0x4F00, 0, 0}}},
    {"PgUp_PgDn", {{E + "[5~" + E + "[6~", 0}}, {{0x4900, 0, 0}, {0x5100, 0, 0}}},
    // SCO keys; elsewhere "\e[I" and "\e[O" are focus reports.
    {"PgUp_F3_sco", {{E + "[I" + E + "[O", 0}}, {{0x4900, 0, 0}, {0x3D00, 0, 0}}, "ansi"},
    {"Centre", {{E + "[G" + E + "[E", 0}}, {{0x4C00, 0, 0}, {0x4C00, 0, 0}}},
    {"Arrows_csi", {{E + "[A" + E + "[B" + E + "[C" + E + "[D", 0}}, {{0x4800, 0, 0}, {0x5000, 0, 0}, {0x4D00, 0, 0}, {0x4B00, 0, 0}}},
    {"Arrows_ss3", {{E + "OA" + E + "OB" + E + "OC" + E + "OD", 0}}, {{0x4800, 0, 0}, {0x5000, 0, 0}, {0x4D00, 0, 0}, {0x4B00, 0, 0}}},
    // Shift forms.
    {"ShiftF3_rxvt", {{E + "[25~", 0}}, {{0x5600, 0, 0}}},
    {"ShiftF10_rxvt", {{E + "[34~", 0}}, {{0x5D00, 0, 0}}},
    {"ShiftF11_rxvt", {{E + "[23$", 0}}, {{0x8700, 0, 0}}},
    {"ShiftF1_xterm", {{E + "[11;2~", 0}}, {{0x5400, 0, 0}}},
    {"ShiftF12_xterm", {{E + "[24;2~", 0}}, {{0x8800, 0, 0}}},
    {"ShiftF1_ss3", {{E + "O2P", 0}}, {{0x5400, 0, 0}}},
    {"ShiftF4_csi", {{E + "[1;2S", 0}}, {{0x5700, 0, 0}}},
    {"ShiftTab", {{E + "\t" + E + "[Z", 0}}, {{0x0F00, 0, 0}, {0x0F00, 0, 0}}},
    {"ShiftUp", {{E + "[1;2A", 0}}, {{0x4800, 0, S}}},
    {"ShiftLeft_rxvt", {{E + "[d", 0}}, {{0x4B00, 0, S}}},
    {"ShiftPgUp", {{E + "[5;2~", 0}}, {{0x4900, 0, S}}},
    {"ShiftEnd", {{E + "[1;2F" + E + "[8$", 0}}, {{0x4F00, 0, S}, {0x4F00, 0, S}}},
    {"ShiftHome", {{E + "[1;2H" + E + "[7$", 0}}, {{0x4700, 0, S}, {0x4700, 0, S}}},
    {"ShiftIns_ShiftDel", {{E + "[2;2~" + E + "[3;2~" + E + "[3$", 0}}, {{0x0500, 0, 0}, {0x0700, 0, 0}, {0x0700, 0, 0}}},
    // Ctrl forms.
    {"CtrlF1_ss3", {{E + "O5P", 0}}, {{0x5E00, 0, 0}}},
    {"CtrlF4_csi", {{E + "[1;5S", 0}}, {{0x6100, 0, 0}}},
    {"CtrlF1_xterm", {{E + "[11;5~", 0}}, {{0x5E00, 0, 0}}},
    {"CtrlF12_xterm", {{E + "[24;5~", 0}}, {{0x8A00, 0, 0}}},
    {"CtrlF6_rxvt", {{E + "[17^", 0}}, {{0x6300, 0, 0}}},
    {"CtrlIns_CtrlDel", {{E + "[2;5~" + E + "[3;5~" + E + "[2^" + E + "[3^", 0}}, {{0x0400, 0, 0}, {0x0600, 0, 0}, {0x0400, 0, 0}, {0x0600, 0, 0}}},
    {"CtrlRight", {{E + "[1;5C", 0}}, {{0x7400, 0, 0}}},
    {"CtrlUp_rxvt", {{E + "Oa", 0}}, {{0x8D00, 0, 0}}},
    {"CtrlHome_CtrlEnd", {{E + "[1;5H" + E + "[7^" + E + "[1;5F" + E + "[8^", 0}}, {{0x7700, 0, 0}, {0x7700, 0, 0}, {0x7500, 0, 0}, {0x7500, 0, 0}}},
    {"CtrlPgDn_CtrlPgUp", {{E + "[6;5~" + E + "[5;5~", 0}}, {{0x7600, 0, 0}, {0x8400, 0, 0}}},
    {"CtrlShiftLeft", {{E + "[1;6D", 0}}, {{0x7300, 0, S | C}}},
    {"CtrlShiftPgDn", {{E + "[6;6~", 0}}, {{0x7600, 0, S | C}}},
    {"CtrlShiftHome", {{E + "[1;6H", 0}}, {{0x7700, 0, S | C}}},
    // Alt forms.
    {"AltF1_linux", {{E + E + "[[A", 0}}, {{0x6800, 0, 0}}},
    {"AltF12_vt", {{E + E + "[24~", 0}}, {{0x8C00, 0, 0}}},
    {"AltF12_ss3", {{E + E + "Oz", 0}}, {{0x8C00, 0, 0}}},
    {"AltF1_csi", {{E + "[1;3P", 0}}, {{0x6800, 0, 0}}},
    {"AltF4_ss3", {{E + "O3S", 0}}, {{0x6B00, 0, 0}}},
    {"AltF5_xterm", {{E + "[15;3~", 0}}, {{0x6C00, 0, 0}}},
    {"AltF12_xterm", {{E + "[24;3~", 0}}, {{0x8C00, 0, 0}}},
    {"AltArrows", {{E + E + "[A" + E + E + "[D" + E + E + "OC", 0}}, {{0x9800, 0, 0}, {0x9B00, 0, 0}, {0x9D00, 0, 0}}},
    {"AltEditing", {{E + E + "[5~" + E + E + "[4~" + E + E + "[7~" + E + E + "[3~", 0}}, {{0x9900, 0, 0}, {0x9F00, 0, 0}, {0x9700, 0, 0}, {0xA300, 0, 0}}},
    {"AltLetter_together", {{E + "x" + E + "X", 0}}, {{0x2D00, 0, 0}, {0x2D00, 0, 0}}},
    {"AltDigits_together", {{E + "5" + E + "0" + E + "-" + E + "=", 0}}, {{0x7C00, 0, 0}, {0x8100, 0, 0}, {0x8200, 0, 0}, {0x8300, 0, 0}}},
    // Plain keys.
    {"Enter_Tab", {{"\r\t", 0}}, {{0x1C0D, 0x0D, 0}, {0x0F09, 0x09, 0}}},
    {"Backspace_is_DEL", {{"\x7f", 0}}, {{0x0E08, 0x08, 0}}},
    {"Ctrl_H", {{"\x08", 0}}, {{0x0E08, 0x08, 0}}},
    {"AltBackspace", {{E + "\x7f", 0}}, {{0x0800, 0, A}}},
    {"DEL_on_cons", {{"\x7f", 0}}, {{0x5300, 0, 0}}, "cons25"},
    {"AltDEL_on_cons", {{E + "\x7f", 0}}, {{0xA300, 0, 0}}, "cons25"},
    {"CtrlLetter", {{"\x02\x18", 0}}, {{0x3002, 0x02, 0}, {0x2D18, 0x18, 0}}},
    // Terminal answers are swallowed.
    {"Answers", {{E + "[?1;2c" + E + "[?1;0c" + E + "[?1l" + E + "[?1h" + E + "[?7l" + E + "[?7h" + "A", 0}}, {{0x1E41, 'A', 0}}},
};
// KeyCaseName turns the first field of a row into the test's name, so within one table the names
// must be unique and made of letters, digits and underscores; GoogleTest stops the program on any
// other.
INSTANTIATE_TEST_SUITE_P(Families, KeyDecoding, ::testing::ValuesIn(Families), KeyCaseName);

// The pause decides the meaning here. ESC and "x" in one chunk match a table row and give 0x2D00
// with shift 0; with 150 ms between them the ESC is a prefix and the same code carries A. A
// sequence that breaks off gives its held bytes back with UnicodeChar 0, while bytes typed after
// it keep their character: "\e[1", a pause, then "5~" ends in '5' and '~' as ordinary keys. "\x01"
// "a" is written as two literals because a hex escape would take the "a" as another digit.
const KeyCase EscapeAndPrefixes[] = {
    {"EscAlone_then_Esc", {{E, 0}, {E, Apart}}, {{0x011B, 0, 0}}},
    {"EscEsc_together", {{E + E, 0}}, {{0x011B, 0, 0}}},
    {"EscX_apart_is_Alt", {{E, 0}, {"x", Apart}}, {{0x2D00, 0, A}}},
    {"EscX_together_is_the_row", {{E + "x", 0}}, {{0x2D00, 0, 0}}},
    {"EscF5_apart", {{E, 0}, {E + "[15~", Apart}}, {{0x6C00, 0, A}}},
    {"EscF12_apart", {{E, 0}, {E + "[24~", Apart}}, {{0x8C00, 0, A}}},
    {"EscDigit_apart", {{E, 0}, {"1", Apart}}, {{0x7800, 0, A}}},
    {"EscTab_apart", {{E, 0}, {"\t", Apart}}, {{0xA500, 0, A}}},
    {"EscHome_apart", {{E, 0}, {E + "[H", Apart}}, {{0x9700, 0, A}}},
    {"EscBracket_alone", {{E + "[", 0}}, {{0x1A00, 0, A}}},
    {"ConsoleEsc_twice", {{E + "[0~" + E + "[0~", 0}}, {{0x011B, 0x1B, 0}}},
    {"CtrlZ_F1_is_AltF1", {{"\x1a" + E + "OP", 0}}, {{0x6800, 0, A}}},
    {"CtrlZ_twice", {{"\x1a\x1a", 0}}, {{0x2C1A, 0x1A, 0}}},
    {"CtrlW_Tab", {{"\x17\t", 0}}, {{0x9400, 0, C}}},
    {"CtrlW_F1", {{"\x17" + E + "OP", 0}}, {{0x5E00, 0, C}}},
    {"CtrlW_Home", {{"\x17" + E + "[H", 0}}, {{0x7700, 0, C}}},
    {"CtrlW_F11", {{"\x17" + E + "[23~", 0}}, {{0x8900, 0, C}}},
    {"CtrlW_twice", {{"\x17\x17", 0}}, {{0x1117, 0x17, 0}}},
    {"CtrlA_Tab_is_ShiftTab", {{"\x01\t", 0}}, {{0x0F00, 0, S}}},
    {"CtrlA_letter", {{"\x01" "a", 0}}, {{0x1E61, 'a', S}}},
    {"CtrlA_F3", {{"\x01" + E + "OR", 0}}, {{0x5600, 0, S}}},
    {"CtrlA_Ins_Del", {{"\x01" + E + "[2~" + "\x01" + E + "[3~", 0}}, {{0x0500, 0, S}, {0x0700, 0, S}}},
    {"CtrlA_F12", {{"\x01" + E + "[24~", 0}}, {{0x8800, 0, S}}},
    {"CtrlZ_Del", {{"\x1a" + E + "[3~", 0}}, {{0xA300, 0, A}}},
    {"Alt_then_Ctrl_prefix", {{E, 0}, {"\x17" + E + "[C", Apart}}, {{0x4D00, 0, A | C}}},
    // Sequences that do not complete.
    {"Split_by_a_pause", {{E + "[1", 0}, {"5~", Apart}}, {{0x1A00, 0, A}, {0x0231, 0, 0}, {0x0635, '5', 0}, {0x297E, '~', 0}}},
    // A byte that cannot go on with the sequence is read again as a key.
    {"Cut_short", {{E + "[1;5\x7f", 0}}, {{0x1A00, 0, A}, {0x0231, 0, 0}, {0x273B, 0, 0}, {0x0635, 0, 0}, {0x0E08, 0x08, 0}}},
    {"Esc_then_utf8", {{E + "\xc3\xa9", 0}}, {{0x3500, 0xE9, A}}},
    {"NUL_after_ESC_dropped", {{E + std::string(1, '\0') + "x", 0}}, {{0x2D00, 0, A}}},
    // xterm meta-sends-escape: ESC ESC letter shows the terminal sends ESC
    // for Alt itself.
    {"Xterm_meta_EscEscX", {{E + E + "x", 0}}, {{0x2D00, 0, 0}}},
    {"Other_term_EscEscX", {{E + E + "x", 0}}, {{0x011B, 0, 0}, {0x2D78, 'x', 0}}, "rxvt-unicode"},
    {"Xterm_meta_AltUp_unaffected", {{E + E + "OA", 0}}, {{0x9800, 0, 0}}},
};
INSTANTIATE_TEST_SUITE_P(EscapeAndPrefixes, KeyDecoding, ::testing::ValuesIn(EscapeAndPrefixes), KeyCaseName);

// Bytes captured from the terminals for modified keys: each press is one key.
// Forms the table does not list give the plain key with the modifiers in the
// shift state, turned into the modified key code where one exists.
const KeyCase Terminals[] = {
    // xterm
    {"xterm_AltUp", {{E + "[1;3A", 0}}, {{0x9800, 0, A}}},
    {"xterm_AltShiftUp", {{E + "[1;4A", 0}}, {{0x9800, 0, A | S}}},
    {"xterm_CtrlAltLeft", {{E + "[1;7D", 0}}, {{0x4B00, 0, C | A}}},
    {"xterm_CtrlAltShiftRight", {{E + "[1;8C", 0}}, {{0x4D00, 0, C | A | S}}},
    {"xterm_MetaUp", {{E + "[1;9A", 0}}, {{0x9800, 0, A}}},
    {"xterm_AltHome_AltEnd", {{E + "[1;3H" + E + "[1;3F", 0}}, {{0x9700, 0, A}, {0x9F00, 0, A}}},
    {"xterm_AltIns_AltDel", {{E + "[2;3~" + E + "[3;3~", 0}}, {{0xA200, 0, A}, {0xA300, 0, A}}},
    {"xterm_AltPgUp_AltPgDn", {{E + "[5;3~" + E + "[6;3~", 0}}, {{0x9900, 0, A}, {0xA100, 0, A}}},
    {"xterm_AltShiftPgUp", {{E + "[5;4~", 0}}, {{0x9900, 0, A | S}}},
    {"xterm_CtrlShiftIns_Del", {{E + "[2;6~" + E + "[3;6~", 0}}, {{0x0400, 0, C | S}, {0x0600, 0, C | S}}},
    {"xterm_AltF1_table", {{E + "[1;3P", 0}}, {{0x6800, 0, 0}}},
    {"xterm_AltF1_tilde", {{E + "[11;3~", 0}}, {{0x6800, 0, A}}},
    {"xterm_CtrlShiftF1", {{E + "[1;6P", 0}}, {{0x5E00, 0, C | S}}},
    {"xterm_CtrlShiftF5", {{E + "[15;6~", 0}}, {{0x6200, 0, C | S}}},
    {"xterm_CtrlShiftF12", {{E + "[24;6~", 0}}, {{0x8A00, 0, C | S}}},
    {"xterm_CtrlAltF5", {{E + "[15;7~", 0}}, {{0x3F00, 0, C | A}}},
    {"xterm_AltShiftF5", {{E + "[15;4~", 0}}, {{0x6C00, 0, A | S}}},
    {"xterm_AltCyrillic", {{E + "\xd0\xbd", 0}}, {{0x3500, 0x043D, A}}},
    // urxvt
    {"urxvt_CtrlArrows", {{E + "Oa" + E + "Ob" + E + "Oc" + E + "Od", 0}}, {{0x8D00, 0, 0}, {0x9100, 0, 0}, {0x7400, 0, 0}, {0x7300, 0, 0}}, "rxvt-unicode-256color"},
    {"urxvt_CtrlPgUp_CtrlPgDn", {{E + "[5^" + E + "[6^", 0}}, {{0x8400, 0, C}, {0x7600, 0, C}}, "rxvt-unicode-256color"},
    {"urxvt_ShiftF3_to_F10", {{E + "[25~" + E + "[26~" + E + "[28~" + E + "[29~" + E + "[31~" + E + "[32~" + E + "[33~" + E + "[34~", 0}},
     {{0x5600, 0, 0}, {0x5700, 0, 0}, {0x5800, 0, 0}, {0x5900, 0, 0}, {0x5A00, 0, 0}, {0x5B00, 0, 0}, {0x5C00, 0, 0}, {0x5D00, 0, 0}}, "rxvt-unicode-256color"},
    {"urxvt_ShiftUp", {{E + "[a", 0}}, {{0x4800, 0, S}}, "rxvt-unicode-256color"},
    {"urxvt_AltUp", {{E + E + "[A", 0}}, {{0x9800, 0, 0}}, "rxvt-unicode-256color"},
    {"urxvt_ShiftIns", {{E + "[2$", 0}}, {{0x0500, 0, S}}, "rxvt-unicode-256color"},
    {"urxvt_CtrlShiftHome", {{E + "[7@", 0}}, {{0x7700, 0, C | S}}, "rxvt-unicode-256color"},
    // st
    {"st_Delete_Insert", {{E + "[P" + E + "[4h", 0}}, {{0x5300, 0, 0}, {0x5200, 0, 0}}, "st-256color"},
    {"st_AltUp", {{E + "[1;3A", 0}}, {{0x9800, 0, A}}, "st-256color"},
    {"st_CtrlShiftF5", {{E + "[15;6~", 0}}, {{0x6200, 0, C | S}}, "st-256color"},
    {"sco_F4_elsewhere", {{E + "[P", 0}}, {{0x3E00, 0, 0}}, "xterm-256color"},
    // tmux
    {"tmux_AltArrows", {{E + "[1;3A" + E + "[1;3B" + E + "[1;3C" + E + "[1;3D", 0}}, {{0x9800, 0, A}, {0xA000, 0, A}, {0x9D00, 0, A}, {0x9B00, 0, A}}, "tmux-256color"},
    {"tmux_CtrlAltUp", {{E + "[1;7A", 0}}, {{0x4800, 0, C | A}}, "screen-256color"},
    {"tmux_AltPgDn", {{E + "[6;3~", 0}}, {{0xA100, 0, A}}, "tmux-256color"},
    {"tmux_CtrlShiftF2", {{E + "[1;6Q", 0}}, {{0x5F00, 0, C | S}}, "tmux-256color"},
    {"tmux_AltX", {{E + "x", 0}}, {{0x2D00, 0, 0}}, "tmux-256color"},
    {"tmux_AltCyrillic", {{E + "\xd0\xbd", 0}}, {{0x3500, 0x043D, A}}, "tmux-256color"},
    {"tmux_HomeEnd", {{E + "[1~" + E + "[4~", 0}}, {{0x4700, 0, 0}, {0x4F00, 0, 0}}, "tmux-256color"},
};
// The terminal name belongs to the case: "\e[P" is Del (0x5300) on st but F4 (0x3E00) on xterm.
// The form sent matters too, as Alt+F1 has shift 0 when it comes as "\e[1;3P" and A when it comes
// as "\e[11;3~". Ctrl+Alt combinations keep the plain code, so Ctrl+Alt+Left is 0x4B00 with C | A.
INSTANTIATE_TEST_SUITE_P(Terminals, KeyDecoding, ::testing::ValuesIn(Terminals), KeyCaseName);

// The Unicode replacement character, expected wherever the input is not valid UTF-8. Its key code
// is 0x353F, the same as for valid characters beyond ASCII: the low byte is '?', and only
// UnicodeChar tells them apart.
const char16_t FFFD = 0xFFFD;
// Characters above U+FFFF come as two keys, one for each UTF-16 half: U+1F600 less 0x10000 is
// 0xF600, whose upper ten bits give 0xD83D and lower ten 0xDE00. Bad input gives one replacement
// for each broken sequence, not for each byte: the three bytes of an encoded surrogate give one,
// the two overlong pairs give two. A byte that cuts a sequence short is not lost but decoded
// afresh, as the "a" after "\xe2\x82" shows. With LANG set to "C" a high byte is a character by
// itself.
const KeyCase Utf8[] = {
    {"Ascii", {{"a", 0}}, {{0x1E61, 'a', 0}}},
    {"TwoBytes", {{"\xc3\xa9", 0}}, {{0x353F, 0xE9, 0}}},
    {"ThreeBytes", {{"\xe2\x82\xac", 0}}, {{0x353F, 0x20AC, 0}}},
    {"FourBytes_surrogates", {{"\xf0\x9f\x98\x80", 0}}, {{0x353F, 0xD83D, 0}, {0x353F, 0xDE00, 0}}},
    {"Highest", {{"\xf4\x8f\xbf\xbf", 0}}, {{0x353F, 0xDBFF, 0}, {0x353F, 0xDFFF, 0}}},
    {"Split_by_a_short_pause", {{"\xe2", 0}, {"\x82\xac", 20}}, {{0x353F, 0x20AC, 0}}},
    {"Lone_continuation", {{"\x80" "a", 0}}, {{0x353F, FFFD, 0}, {0x1E61, 'a', 0}}},
    {"Overlong_two", {{"\xc0\x80\xc1\xbf", 0}}, {{0x353F, FFFD, 0}, {0x353F, FFFD, 0}}},
    {"Overlong_three", {{"\xe0\x80\xaf", 0}}, {{0x353F, FFFD, 0}}},
    {"Overlong_four", {{"\xf0\x8f\xbf\xbf", 0}}, {{0x353F, FFFD, 0}}},
    {"Surrogate_encoded", {{"\xed\xa0\x80", 0}}, {{0x353F, FFFD, 0}}},
    {"Beyond_10FFFF", {{"\xf4\x90\x80\x80", 0}}, {{0x353F, FFFD, 0}}},
    {"Invalid_leads", {{"\xf8\xff", 0}}, {{0x353F, FFFD, 0}, {0x353F, FFFD, 0}}},
    {"Truncated_then_ascii", {{"\xe2\x82" "a", 0}}, {{0x353F, FFFD, 0}, {0x1E61, 'a', 0}}},
    {"Truncated_then_escape", {{"\xe2" + E + "[A", 0}}, {{0x353F, FFFD, 0}, {0x4800, 0, 0}}},
    {"Truncated_at_the_end", {{"\xf0\x9f", 0}, {"b", Apart}}, {{0x353F, FFFD, 0}, {0x3062, 'b', 0}}},
    {"Single_byte_latin1", {{"\xe9" "a", 0}}, {{0x17E9, 0xE9, 0}, {0x1E61, 'a', 0}}, "xterm", "C"},
};
INSTANTIATE_TEST_SUITE_P(Utf8, KeyDecoding, ::testing::ValuesIn(Utf8), KeyCaseName);

// urxvt gives Alt with a key that has a Shift or Ctrl form of its own as ESC
// before that form: one key, the same as xterm's form of that key.
const char* const Urxvt = "rxvt-unicode-256color";
// The outer ESC adds Alt to whatever the inner sequence means. "\e[a" is Shift+Up, so with another
// ESC in front it becomes the Alt+Up code 0x9800 with A | S, while Ctrl with Alt falls back to the
// plain code, 0x4800 with C | A. In the broken-off case both ESCs are used up by the Esc key
// 0x011B, so the bracket comes out as a plain 0x1A5B and not as Alt+[.
const KeyCase UrxvtAltForms[] = {
    {"AltShiftUp", {{E + E + "[a", 0}}, {{0x9800, 0, A | S}}, Urxvt},
    {"CtrlAltUp", {{E + E + "Oa", 0}}, {{0x4800, 0, C | A}}, Urxvt},
    {"AltShiftLeft", {{E + E + "[d", 0}}, {{0x9B00, 0, A | S}}, Urxvt},
    {"CtrlAltRight", {{E + E + "Oc", 0}}, {{0x4D00, 0, C | A}}, Urxvt},
    {"AltShiftHome", {{E + E + "[7$", 0}}, {{0x9700, 0, A | S}}, Urxvt},
    {"CtrlAltPgUp", {{E + E + "[5^", 0}}, {{0x4900, 0, C | A}}, Urxvt},
    {"AltShiftF5", {{E + E + "[28~", 0}}, {{0x6C00, 0, A | S}}, Urxvt},
    {"CtrlAltDel", {{E + E + "[3^", 0}}, {{0x5300, 0, C | A}}, Urxvt},
    {"CtrlAltShiftEnd", {{E + E + "[8@", 0}}, {{0x4F00, 0, C | A | S}}, Urxvt},
    {"AltShiftF5_xterm_form", {{E + E + "[15;2~", 0}}, {{0x6C00, 0, A | S}}, Urxvt},
    // The same as xterm sends them.
    {"xterm_AltShiftHome", {{E + "[1;4H", 0}}, {{0x9700, 0, A | S}}},
    {"xterm_CtrlAltDel", {{E + "[3;7~", 0}}, {{0x5300, 0, C | A}}},
    // Several in one read; a sequence that is no key is dropped with its
    // ESC; one that breaks off falls apart as before.
    {"In_a_row", {{E + E + "[a" + E + E + "[3^" + "q", 0}}, {{0x9800, 0, A | S}, {0x5300, 0, C | A}, {0x1071, 'q', 0}}, Urxvt},
    {"Not_a_key", {{E + E + "[2zq", 0}}, {{0x1071, 'q', 0}}, Urxvt},
    {"Broken_off", {{E + E + "[1;", 0}, {"q", Apart}}, {{0x011B, 0, 0}, {0x1A5B, 0, 0}, {0x0231, 0, 0}, {0x273B, 0, 0}, {0x1071, 'q', 0}}, Urxvt},
};
INSTANTIATE_TEST_SUITE_P(UrxvtAltForms, KeyDecoding, ::testing::ValuesIn(UrxvtAltForms), KeyCaseName);

// ---- Poll, get and the closed input -------------------------------------------

class KeyboardFrontEnd : public InputTest {};

TEST_F(KeyboardFrontEnd, PollPeeksWithoutTakingAndNeverWaits)
{
    script_.Add("q");
    script_.Add("w", 500);
    StartKeyboard();
    TEnhancedKeyEvent first = PollEnhancedKeyEvent();
    EXPECT_EQ(first.UnicodeChar, u'q');
    EXPECT_EQ(PollEnhancedKeyEvent(), first);
    EXPECT_EQ(GetEnhancedKeyEvent(), first);
    // "w" has not arrived yet: the poll answers at once.
    int64_t before = script_.Now();
    // "w" is due 500 ms after "q", so nothing is there to find. The scripted clock is compared
    // before and after the poll, because a poll that waited would show up as time passed.
    EXPECT_EQ(PollEnhancedKeyEvent(), NilEnhancedKeyEvent);
    EXPECT_EQ(script_.Now(), before);
    // Waiting with a time-out ends when the key arrives.
    EXPECT_FALSE(WaitForInput(100));
    // The wait before this one used 100 ms of the 500 and gave up; the remainder fits inside this
    // time-out, so it ends with the arrival of "w".
    EXPECT_TRUE(WaitForInput(1000));
    EXPECT_EQ(GetEnhancedKeyEvent().UnicodeChar, u'w');
}

TEST_F(KeyboardFrontEnd, EndOfInputClosesWithoutKeys)
{
    script_.Add("ab");
    StartKeyboard();
    EXPECT_EQ(DrainKeys().size(), 2u);
    // DrainKeys stops as soon as the script is exhausted and does not read past the last byte, so
    // the end has not been noticed yet. It takes one more read to find it.
    EXPECT_FALSE(KeyboardInputClosed());
    // The blocking read finds the end of the script.
    EXPECT_EQ(GetEnhancedKeyEvent(), NilEnhancedKeyEvent);
    EXPECT_TRUE(KeyboardInputClosed());
    EXPECT_EQ(PollEnhancedKeyEvent(), NilEnhancedKeyEvent);
    EXPECT_FALSE(KeyboardInputPending());
}

TEST_F(KeyboardFrontEnd, PrefixAtTheEndOfInputGivesNoKey)
{
    script_.Add(E);
    StartKeyboard();
    // The ESC waits for a key to modify, and the end of input comes instead. The blocking call
    // must then return the nil event, neither hanging nor turning the unfinished prefix into an
    // Esc key.
    EXPECT_EQ(GetEnhancedKeyEvent(), NilEnhancedKeyEvent);
    EXPECT_TRUE(KeyboardInputClosed());
}

// A lone ESC is a prefix waiting for its key, but the poll never waits for
// that key: the caller's loop goes on, and a mouse report read meanwhile
// reaches the mouse queue.
TEST_F(KeyboardFrontEnd, PendingPrefixNeverHoldsThePoll)
{
    script_.Add(E);
    script_.Add(E + "[<35;5;3M", 100);
    script_.Add("x", 5000);
    // StartMouse is needed so that the report in the second chunk has a mouse queue to go to. It
    // also unsets the variables that could change the mouse mode, so the environment of the test
    // run has no influence.
    StartMouse();
    EXPECT_EQ(PollEnhancedKeyEvent(), NilEnhancedKeyEvent);
    const int64_t afterEsc = script_.Now();
    EXPECT_LE(afterEsc, EscapeWaitMs); // only the wait for a sequence's rest
    // The first poll was allowed to spend up to EscapeWaitMs on finding out whether a sequence
    // follows the ESC. That question is settled now, so a second poll must not move the clock at
    // all, and a prefix by itself does not count as pending input.
    EXPECT_EQ(PollEnhancedKeyEvent(), NilEnhancedKeyEvent);
    EXPECT_EQ(script_.Now(), afterEsc);
    EXPECT_FALSE(KeyboardInputPending());

    ASSERT_TRUE(WaitForInput(1000));
    // This poll reads the whole mouse report. A report is no key, so the result is nil, but the
    // event is queued and the ESC prefix must outlive it: the "x" at the end of the test still
    // gets its Alt.
    EXPECT_EQ(PollEnhancedKeyEvent(), NilEnhancedKeyEvent);
    TMouseEvent m;
    ASSERT_TRUE(PollTerminalMouseEvent(m));
    // SGR mouse reports count columns and rows from 1 and the event counts from 0, so 5;3 becomes
    // 4, 2. The 35 is 32 for movement plus 3 for no button, which leaves the button value 0.
    EXPECT_EQ(m, (TMouseEvent{0, 4, 2, maMove}));

    // Seconds later the key completes the prefix.
    ASSERT_TRUE(WaitForInput(10000));
    EXPECT_EQ(GetEnhancedKeyEvent(), Expected({0x2D00, 0, A}));
}

// A large paste arrives character by character, however many reads it
// takes, and the keys typed after it are keys again.
TEST_F(KeyboardFrontEnd, LocaleVariablesChooseUtf8Input)
{
    // LC_ALL overrides LC_CTYPE, which overrides LANG. LC_ALL is therefore unset and LANG is "C",
    // so that only LC_CTYPE can be what selects UTF-8. Read as single bytes, the input would give
    // two keys instead of one. Both variables get their old values back when these objects go out
    // of scope.
    testing::TEnvVar all("LC_ALL"), ctype("LC_CTYPE");
    all.Set(nullptr);
    ctype.Set("en_US.UTF-8");
    script_.Add("\xc3\xa9");
    StartKeyboard("xterm", "C");
    EXPECT_EQ(DrainKeys(), (std::vector<TEnhancedKeyEvent>{Expected({0x353F, 0xE9, 0})}));
}

// Fixture for tests that change EscDelayMs. It unsets KORVANE_ESC_DELAY, which a keyboard start
// would otherwise read into the setting, and puts both back afterwards.
class EscDelay : public InputTest {
protected:
    void SetUp() override
    {
        // The base set-up resets the keyboard settings, so it has to run before the value is
        // saved; otherwise a delay left by an earlier test would be kept as the one to restore.
        InputTest::SetUp();
        saved_ = EscDelayMs;
        env_.Set(nullptr);
    }
    void TearDown() override
    {
        EscDelayMs = saved_;
        InputTest::TearDown();
    }
    int saved_ = 0;
    testing::TEnvVar env_{"KORVANE_ESC_DELAY"};
};

// With a delay, a lone ESC that no key follows in time is Esc itself; an
// ESC with its key in time, and the other prefixes, keep their meaning.
TEST_F(EscDelay, LoneEscAfterTheDelayIsEsc)
{
    // All times are on the scripted clock. With a delay of 100, an "x" after 60 ms still gets Alt
    // from the ESC, giving 0x2D00 with A; after 300 ms the ESC has already become the key 0x011B
    // and "x" is typed plainly as 0x2D78. A delay of 0 means the prefix waits without limit, and
    // Ctrl+Z waits whatever the delay is.
    const struct {
        const char* name;
        int delay;
        std::string first;
        int pause;
        std::vector<Key> keys;
    } cases[] = {
        {"no_delay_keeps_the_prefix", 0, E, 3000, {{0x2D00, 0, A}}},
        {"key_within_the_delay", 100, E, 60, {{0x2D00, 0, A}}},
        {"key_after_the_delay", 100, E, 300, {{0x011B, 0, 0}, {0x2D78, 'x', 0}}},
        {"other_prefix_waits", 100, "\x1a", 300, {{0x2D00, 0, A}}},
    };
    for (const auto& c : cases) {
        script_.Clear();
        script_.Add(c.first);
        script_.Add("x", c.pause);
        StartKeyboard();
        EscDelayMs = c.delay;
        std::vector<TEnhancedKeyEvent> want;
        for (const Key& k : c.keys)
            want.push_back(Expected(k));
        EXPECT_EQ(DrainKeys(), want) << c.name;
        DoneKeyboard();
    }

    // Nothing after the ESC: the idle wait ends when the Esc falls due.
    script_.Clear();
    script_.Add(E);
    StartKeyboard();
    EscDelayMs = 250;
    EXPECT_EQ(PollEnhancedKeyEvent(), NilEnhancedKeyEvent);
    const int64_t start = script_.Now();
    EXPECT_FALSE(WaitForInput(100));
    EXPECT_TRUE(WaitForInput(1000));
    // The wait ends when the Esc falls due, not at its own time-out: 100 ms went to the failed
    // wait and 150 to the second, which makes 250 from the moment the poll returned.
    EXPECT_EQ(script_.Now(), start + 250);
    // No byte has arrived since the ESC, yet input counts as pending, because the Esc that has
    // fallen due is itself a key ready to be taken.
    EXPECT_TRUE(KeyboardInputPending());
    EXPECT_EQ(PollEnhancedKeyEvent(), Expected({0x011B, 0, 0}));
}

TEST_F(EscDelay, TakenFromTheEnvironmentWhenANumber)
{
    // Whole decimal numbers from 0 to 60000 are taken, both ends included. A sign, trailing text,
    // a larger number or one too long for an integer leaves the setting as it was. No accepted
    // value in the table is 7, so a result of 7 means the text was refused.
    const struct {
        const char* value;
        int result;
    } cases[] = {{"250", 250}, {"0", 0}, {"60000", 60000}, {"", 7}, {"abc", 7}, {"-5", 7},
                 {"25ms", 7}, {"60001", 7}, {"99999999999999999999", 7}};
    for (const auto& c : cases) {
        env_.Set(c.value);
        // Set again in each round, since an accepted value from the round before would otherwise
        // still be there when a refused one is checked.
        EscDelayMs = 7;
        StartKeyboard();
        EXPECT_EQ(EscDelayMs, c.result) << "'" << c.value << "'";
        DoneKeyboard();
    }
}

TEST_F(KeyboardFrontEnd, ClosedPipeEndsInputAndWaitingSleeps)
{
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    TerminalInputFd = p[0];
    StartKeyboard();
    // StartKeyboard installs the scripted source, so the switch to the descriptor has to come
    // after it.
    SetKeyboardInputSource(nullptr); // the terminal source: TerminalInputFd
    ASSERT_EQ(write(p[1], "x\033[A", 4), 4);
    // A pipe reports its end only once no writer is left, and what was written before the close
    // can still be read. The reader must therefore get both keys first and find the end after
    // them.
    close(p[1]);
    EXPECT_EQ(GetEnhancedKeyEvent().VirtualScanCode, 0x2D78);
    EXPECT_EQ(GetEnhancedKeyEvent().VirtualScanCode, 0x4800);
    EXPECT_FALSE(KeyboardInputClosed());
    EXPECT_EQ(PollEnhancedKeyEvent(), NilEnhancedKeyEvent);
    EXPECT_TRUE(KeyboardInputClosed());
    // No spinning: the idle wait still takes its time.
    auto t0 = std::chrono::steady_clock::now();
    // A pipe whose writer has gone is reported as ready at once, so a wait that relied on the
    // descriptor alone would return immediately and a caller's idle loop would use the processor
    // without pause. Real time is measured here, with 25 ms accepted for 30 to allow for timer
    // rounding.
    EXPECT_FALSE(WaitForInput(30));
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(25));
    close(p[0]);
}

// ResetKeyboardState puts back what the program started with, whatever a
// test (or a program) changed: settings, driver, read input.
TEST_F(KeyboardFrontEnd, ResetPutsBackTheStartState)
{
    script_.Add("abc");
    StartKeyboard();
    // The key is looked at but not taken, so a decoded event and the bytes after it are still held
    // when the reset comes. The check of the "z" at the end would fail if any of them survived.
    ASSERT_FALSE(PollEnhancedKeyEvent() == NilEnhancedKeyEvent);
    AltPrefix = 0x11;
    EscDelayMs = 40;
    KeyboardCodePage = 850;
    ResetKeyboardState();
    EXPECT_FALSE(KeyboardStarted());
    // The prefixes go back to 0, their value before any start. The values 0x1A, 0x17 and 0x01 are
    // filled in when the keyboard starts.
    EXPECT_EQ(AltPrefix, 0);
    EXPECT_EQ(CtrlPrefix, 0);
    EXPECT_EQ(EscDelayMs, 0);
    EXPECT_EQ(KeyboardCodePage, 437);
    EXPECT_EQ(KeyboardBufferedBytes(), 0u);
    TKeyboardDriver d;
    GetKeyboardDriver(d);
    EXPECT_EQ(d.GetEnhancedKeyEvent, TerminalKeyboardDriver().GetEnhancedKeyEvent);
    // Started again, it reads what comes next and nothing from before.
    script_.Clear();
    script_.Add("z");
    StartKeyboard();
    EXPECT_EQ(DrainKeys(), (std::vector<TEnhancedKeyEvent>{Expected({0x2C7A, 'z', 0})}));
}

TEST_F(KeyboardFrontEnd, DriverTableAndLegacyFallback)
{
    StartKeyboard();
    EXPECT_TRUE(KeyboardStarted());
    TKeyboardDriver custom{};
    EXPECT_FALSE(SetKeyboardDriver(custom)); // refused while started
    DoneKeyboard();

    // This driver sets just the two legacy functions and leaves the rest null, so the enhanced
    // calls must go through them and convert: kbAlt becomes A, and a legacy event of 0 becomes the
    // nil event.
    custom.GetLegacyKeyEvent = [] { return MakeKeyEvent(0x2D00, kbAlt, ktPhysical); };
    custom.PollLegacyKeyEvent = [] { return TKeyEvent(0); };
    ASSERT_TRUE(SetKeyboardDriver(custom));
    TEnhancedKeyEvent e = GetEnhancedKeyEvent();
    EXPECT_EQ(e.VirtualScanCode, 0x2D00);
    EXPECT_EQ(e.ShiftState, A);
    EXPECT_EQ(PollEnhancedKeyEvent(), NilEnhancedKeyEvent);
    // Cleared first so that the 1011 below can only come from the translation call, which hands
    // the event back unchanged and reports the failure through this variable.
    KeyboardErrorCode = 0;
    EXPECT_EQ(TranslateKeyEventUniCode(42), 42u);
    EXPECT_EQ(KeyboardErrorCode, 1011);
    EXPECT_EQ(GetKeyboardShiftState(), 0u);
    ASSERT_TRUE(SetKeyboardDriver(TerminalKeyboardDriver()));
}

TEST_F(KeyboardFrontEnd, XtermMetaModeSavedAndRestored)
{
    StartKeyboard("xterm");
    // Private mode 1036 makes xterm send ESC before a key pressed with Alt. The "s" saves the
    // user's setting before the "h" turns it on, and the "r" at shut-down brings back whatever was
    // saved; the other order would save the changed setting.
    EXPECT_EQ(Output(), "\033[?1036s\033[?1036h");
    EXPECT_EQ(AltPrefix, 0x1A);
    EXPECT_EQ(CtrlPrefix, 0x17);
    EXPECT_EQ(ShiftPrefix, 0x01);
    // Two ESCs before a letter show that the terminal already sends ESC for Alt on its own. The
    // mode is then switched off, hence the "l" in the output.
    script_.Add(E + E + "x");
    DrainKeys();
    EXPECT_EQ(Output(), "\033[?1036l");
    DoneKeyboard();
    EXPECT_EQ(Output(), "\033[?1036r");

    StartKeyboard("rxvt");
    DoneKeyboard();
    EXPECT_EQ(Output(), "");

    // Standard output redirected to a file or pipe gets no terminal bytes.
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    // The test expects an empty pipe. Its writing end is still open, so a blocking read would
    // hang; without blocking it returns -1, and any byte written would give a positive count.
    fcntl(p[0], F_SETFL, O_NONBLOCK);
    TerminalOutputFd = p[1];
    StartKeyboard("xterm");
    DoneKeyboard();
    char buf[32];
    EXPECT_EQ(read(p[0], buf, sizeof buf), -1);
    TerminalOutputFd = outPipe_[1];
    close(p[0]);
    close(p[1]);
}

// ---- Raw mode on a pseudo-terminal ----------------------------------------------

// Job control: the terminal is handed back (settings and meta mode) and
// taken again, while input read before stays to be decoded.
TEST_F(KeyboardFrontEnd, SuspendHandsTheTerminalBackAndKeepsReadInput)
{
    int master, slave;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    TerminalInputFd = slave;
    termios before{}, now{};
    ASSERT_EQ(tcgetattr(slave, &before), 0);
    // InitKeyboard is called directly, because StartKeyboard would put the scripted source in
    // place of the pseudo-terminal.
    term_.Set("xterm");
    InitKeyboard();
    EXPECT_EQ(Output(), "\033[?1036s\033[?1036h");
    ASSERT_EQ(write(master, "ab", 2), 2);
    ASSERT_TRUE(WaitForInput(1000));
    EXPECT_EQ(GetEnhancedKeyEvent().UnicodeChar, u'a'); // "b" waits in the ring

    SuspendKeyboard();
    EXPECT_EQ(Output(), "\033[?1036r");
    ASSERT_EQ(tcgetattr(slave, &now), 0);
    EXPECT_EQ(std::memcmp(&now, &before, sizeof before), 0);
    // A second suspend must write nothing and leave the settings alone, since the terminal may by
    // then belong to another program.
    SuspendKeyboard(); // twice is once
    EXPECT_EQ(Output(), "");

    ResumeKeyboard();
    EXPECT_EQ(Output(), "\033[?1036s\033[?1036h");
    ASSERT_EQ(tcgetattr(slave, &now), 0);
    EXPECT_EQ(now.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_EQ(GetEnhancedKeyEvent().UnicodeChar, u'b');

    DoneKeyboard();
    ASSERT_EQ(tcgetattr(slave, &now), 0);
    EXPECT_EQ(std::memcmp(&now, &before, sizeof before), 0);
    close(master);
    close(slave);
}

TEST_F(KeyboardFrontEnd, RawModeRestoresTheSettingsExactly)
{
    int master, slave;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    TerminalInputFd = slave;
    termios before, during, after, emergency;
    // The structures are compared with memcmp, which also looks at padding and at fields tcgetattr
    // may not fill in. Zeroing them all first keeps such bytes from making equal settings look
    // different.
    std::memset(&before, 0, sizeof before);
    std::memset(&during, 0, sizeof during);
    std::memset(&after, 0, sizeof after);
    std::memset(&emergency, 0, sizeof emergency);
    ASSERT_EQ(tcgetattr(slave, &before), 0);

    term_.Set("rxvt");
    InitKeyboard();
    ASSERT_EQ(tcgetattr(slave, &during), 0);
    // With these flags off, keys arrive one by one and unechoed, and Ctrl+C or Ctrl+S come in as
    // bytes instead of acting on the program or the output. ICRNL must be off for Enter to stay
    // 0x0D, and eight-bit characters keep UTF-8 bytes whole. VMIN 1 with VTIME 0 makes a read wait
    // for at least one byte, with no time limit.
    EXPECT_EQ(during.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(during.c_iflag & (ICRNL | IXON), 0u);
    EXPECT_EQ(during.c_oflag & OPOST, 0u);
    EXPECT_EQ(during.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_EQ(during.c_cc[VMIN], 1);
    EXPECT_EQ(during.c_cc[VTIME], 0);

    // Bytes typed on the terminal are decoded from the descriptor.
    ASSERT_EQ(write(master, "\033[1;5C", 6), 6);
    ASSERT_TRUE(WaitForInput(1000));
    EXPECT_EQ(GetEnhancedKeyEvent().VirtualScanCode, 0x7400);

    // The emergency restore knows the settings found at start-up.
    TerminalOutputFd = nullFd_;
    TermEmergencyRestore();
    ASSERT_EQ(tcgetattr(slave, &emergency), 0);
    EXPECT_EQ(std::memcmp(&emergency, &before, sizeof before), 0);
    // Raw mode is put back so that DoneKeyboard has something to undo. Without this the comparison
    // after it would pass even if the shut-down restored nothing.
    tcsetattr(slave, TCSANOW, &during);

    DoneKeyboard();
    ASSERT_EQ(tcgetattr(slave, &after), 0);
    EXPECT_EQ(std::memcmp(&after, &before, sizeof before), 0);

    // After the orderly shut-down nothing is left registered.
    tcsetattr(slave, TCSANOW, &during);
    TermEmergencyRestore();
    termios later;
    std::memset(&later, 0, sizeof later);
    ASSERT_EQ(tcgetattr(slave, &later), 0);
    EXPECT_EQ(later.c_lflag & ICANON, 0u);
    close(master);
    close(slave);
}

TEST_F(KeyboardFrontEnd, TerminalGoneClosesInput)
{
    int master, slave;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    TerminalInputFd = slave;
    term_.Set("rxvt");
    InitKeyboard();
    close(master); // the terminal goes away: reads fail with EIO
    // A terminal that has gone counts as the end of input, so the blocking call returns the nil
    // event instead of waiting for keys that cannot come.
    EXPECT_EQ(GetEnhancedKeyEvent(), NilEnhancedKeyEvent);
    EXPECT_TRUE(KeyboardInputClosed());
    // The shut-down still has to run on the dead terminal, and the slave is closed only
    // afterwards, so that TerminalInputFd is an open descriptor for as long as the keyboard uses
    // it.
    DoneKeyboard();
    close(slave);
}

} // namespace
} // namespace korvane
