/*
 * Checks the keyboard conversions against fixed tables of expected values: characters to scan
 * codes, shift states and key events between the legacy and enhanced forms, and key events to
 * readable names. The second half covers post-processing, where a key and its modifiers are merged
 * into one PC scan code and later split apart again. The cases share no state, so they can run in
 * any order. The last test feeds the result of UnmodifiedKey back into ModifyFunctionKey, so the
 * two mappings have to stay in step.
 */
#include "terminal/keycodes.h"

#include <gtest/gtest.h>

#include <string>

#include "key_cases.h"
#include "terminal/keyboard.h"

namespace korvane {
namespace {

using namespace testing;

// ---- Conversions ------------------------------------------------------------------

TEST(KeyConversions, CharToScan)
{
    // Characters typed with the same physical key share a scan code whatever the modifier: 'a',
    // 'A' and the control character 0x01 all give 0x1E, and both quote characters give 0x28.
    const std::pair<uint8_t, uint8_t> cases[] = {
        {'a', 0x1E}, {'A', 0x1E}, {0x01, 0x1E}, {'z', 0x2C}, {'Z', 0x2C}, {0x08, 0x0E}, {0x09, 0x0F},
        {0x0D, 0x1C}, {0x1B, 0x01}, {' ', 0x39}, {'0', 0x0B}, {'9', 0x0A}, {'@', 0x03}, {'^', 0x07},
        {'`', 0x29}, {'[', 0x1A}, {']', 0x1B}, {'\\', 0x2B}, {'_', 0x0C}, {'?', 0x35}, {'"', 0x28},
        {'\'', 0x28}, {';', 0x27}, {'=', 0x0D}, {'~', 0x29},
    };
    for (auto [c, s] : cases)
        EXPECT_EQ(CharToScan(c), s) << "char " << int(c);
}

TEST(KeyConversions, LegacyShiftState)
{
    EXPECT_EQ(LegacyShiftState(0), 0);
    EXPECT_EQ(LegacyShiftState(A), 8);
    EXPECT_EQ(LegacyShiftState(C), 4);
    EXPECT_EQ(LegacyShiftState(S), 3);
    // S with no side named sets both Shift bits, 3. Naming a side narrows it to that bit: left is
    // 1 and right is 2, so right Shift with A gives 2 + 8 = 10.
    EXPECT_EQ(LegacyShiftState(S | ShiftBit(essLeftShift)), 1);
    EXPECT_EQ(LegacyShiftState(S | ShiftBit(essRightShift) | A), 10);
    // AltGr alone counts as 4 + 8, the same bits that C and A give separately.
    EXPECT_EQ(LegacyShiftState(ShiftBit(essAltGr)), 12);
}

TEST(KeyConversions, ToLegacy)
{
    EXPECT_EQ(ConvertToLegacyKeyEvent(NilEnhancedKeyEvent), 0u);
    // Only the scan code and shift state are filled in. The other fields stay zero, so the
    // expected result has to come from these two alone.
    auto legacy = [](uint16_t code, TEnhancedShiftState shift) {
        TEnhancedKeyEvent e{};
        e.VirtualScanCode = code;
        e.ShiftState = shift;
        return ConvertToLegacyKeyEvent(e);
    };
    // An 0xE0 in the low byte is a prefix, not a character, and is cleared: 0x48E0 becomes 0x4800.
    EXPECT_EQ(legacy(0x48E0, S), MakeKeyEvent(0x4800, 3, ktPhysical));
    // With 0xE0 in the high byte, the low byte is the character and the real scan code replaces
    // the prefix: 0xE00D becomes 0x1C0D and 0xE02F becomes 0x352F.
    EXPECT_EQ(legacy(0xE00D, 0), MakeKeyEvent(0x1C0D, 0, ktPhysical));
    EXPECT_EQ(legacy(0xE00A, 0), MakeKeyEvent(0x1C0A, 0, ktPhysical));
    EXPECT_EQ(legacy(0xE02F, C), MakeKeyEvent(0x352F, 4, ktPhysical));
    EXPECT_EQ(legacy(0x1E61, 0), MakeKeyEvent(0x1E61, 0, ktPhysical));
}

TEST(KeyConversions, TranslateKeyEvent)
{
    // Plain and modified scan codes fold into one function key: 0x3B00, 0x5400 and 0x6800 all give
    // 0xFF01. The modifier survives only in the shift state, which must pass through unchanged.
    const std::pair<uint16_t, uint16_t> functionKeys[] = {
        {0x3B00, 0xFF01}, {0x4400, 0xFF0A}, {0x5400, 0xFF01}, {0x6700, 0xFF0A}, {0x6800, 0xFF01},
        {0x8500, 0xFF0B}, {0x8C00, 0xFF0C}, {0x4700, 0xFF20}, {0x4900, 0xFF22}, {0x4B00, 0xFF23},
        {0x4D00, 0xFF25}, {0x4F00, 0xFF26}, {0x5100, 0xFF28}, {0x5200, 0xFF29}, {0x5300, 0xFF2A},
    };
    for (auto [scan, fn] : functionKeys)
        EXPECT_EQ(TranslateKeyEvent(MakeKeyEvent(scan, 4, ktPhysical)), MakeKeyEvent(fn, 4, ktFunctionKey)) << scan;
    // A nonzero low byte makes the event a character: the type changes but the code stays.
    EXPECT_EQ(TranslateKeyEvent(MakeKeyEvent(0x1E61, 8, ktPhysical)), MakeKeyEvent(0x1E61, 8, ktAscii));
    EXPECT_EQ(TranslateKeyEvent(MakeKeyEvent(0x4C00, 0, ktPhysical)), MakeKeyEvent(0xFF24, 0, ktFunctionKey));
    // A code with neither a character nor a function key stays physical, and an event that is not
    // physical is returned as it came, even with a function key's scan code.
    EXPECT_EQ(TranslateKeyEvent(MakeKeyEvent(0x4A00, 0, ktPhysical)), MakeKeyEvent(0x4A00, 0, ktPhysical));
    EXPECT_EQ(TranslateKeyEvent(MakeKeyEvent(0x3B00, 0, ktAscii)), MakeKeyEvent(0x3B00, 0, ktAscii));
}

TEST(KeyConversions, ToEnhanced)
{
    // Legacy bit 1 is left Shift, so it yields both the general S and the bit for that side.
    TEnhancedKeyEvent a = ConvertToEnhancedKeyEvent(MakeKeyEvent(0x1E61, 8 | 1, ktPhysical));
    EXPECT_EQ(a.VirtualScanCode, 0x1E61);
    EXPECT_EQ(a.AsciiChar, 'a');
    EXPECT_EQ(a.UnicodeChar, u'a');
    EXPECT_EQ(a.ShiftState, A | S | ShiftBit(essLeftShift));
    TEnhancedKeyEvent f = ConvertToEnhancedKeyEvent(MakeKeyEvent(0x3B00, 0, ktPhysical));
    EXPECT_EQ(f.VirtualScanCode, 0x3B00);
    EXPECT_EQ(f.VirtualKeyCode, 0xFF01);
    EXPECT_EQ(f.UnicodeChar, 0);
    TEnhancedKeyEvent u = ConvertToEnhancedKeyEvent(MakeKeyEvent(0x20AC, 0, ktUnicode));
    EXPECT_EQ(u.UnicodeChar, 0x20AC);
    // A byte above 127 is a code page 437 character.
    TEnhancedKeyEvent b = ConvertToEnhancedKeyEvent(MakeKeyEvent(0x0082, 0, ktAscii));
    EXPECT_EQ(b.AsciiChar, 0x82);
    EXPECT_EQ(b.UnicodeChar, 0xE9);
}

TEST(KeyConversions, KeyEventToString)
{
    EXPECT_EQ(KeyEventToString(MakeKeyEvent(0xFF01, 1, ktFunctionKey)), "SHIFT F1");
    EXPECT_EQ(KeyEventToString(MakeKeyEvent(0xFF0C, 0, ktFunctionKey)), "F12");
    EXPECT_EQ(KeyEventToString(MakeKeyEvent(0xFF2A, 4 | 8, ktFunctionKey)), "CTRL ALT Delete");
    EXPECT_EQ(KeyEventToString(MakeKeyEvent(0xFF24, 0, ktFunctionKey)), "Middle");
    // A code inside the accepted range but without a name gives just the modifier prefix, trailing
    // space included, while 0xFF40 is reported as unknown. Either Shift bit alone, 1 or 2, prints
    // as SHIFT.
    EXPECT_EQ(KeyEventToString(MakeKeyEvent(0xFF2B, 2, ktFunctionKey)), "SHIFT ");
    EXPECT_EQ(KeyEventToString(MakeKeyEvent(0xFF40, 0, ktFunctionKey)), "Unknown function key : 65344");
    EXPECT_EQ(KeyEventToString(MakeKeyEvent(0x1E61, 0, ktAscii)), "a");
    EXPECT_EQ(KeyEventToString(MakeKeyEvent(0x20AC, 8, ktUnicode)), "ALT Unicode character 8364");
    EXPECT_EQ(KeyEventToString(MakeKeyEvent(0x1E61, 3 | 4 | 8, ktPhysical)), "SHIFT CTRL ALT Key with scancode 7777");
}

// ---- Post-processing ------------------------------------------------------------

// A character key with the modifiers gathered: its scan code, and the
// codes that have no character.
TEST(KeyPostProcessing, CharacterKeys)
{
    // The first three fields go in and the want fields are expected back. A zero wantC and wantU
    // mean the combination has no character and is known by scan code alone, as with '1' and A,
    // which gives 0x78.
    struct Case {
        uint8_t c;
        char16_t u;
        TEnhancedShiftState m;
        uint8_t wantC;
        char16_t wantU;
        uint8_t wantS;
    } cases[] = {
        {'a', 'a', 0, 'a', 'a', 0x1E},        {'a', 'a', S, 'a', 'a', 0x1E},
        {'\t', '\t', C, 0, 0, 0x94},          {'\t', '\t', A, 0, 0, 0xA5},
        {'\t', '\t', S, 0, 0, 0x0F},          {'\t', '\t', C | A, '\t', '\t', 0x0F},
        {'1', '1', A, 0, 0, 0x78},            {'=', '=', A, 0, 0, 0x83},
        {'x', 'x', A, 0, 0, 0x2D},            {'x', 'x', C, 'x', 'x', 0x2D},
        // Beyond ASCII: the scan code of "?" and the character kept.
        {'?', 0x43D, A, 0, 0x43D, 0x35},      {0xE9, 0, A, 0, 0xE9, 0x35},
    };
    for (const Case& k : cases) {
        // Work on copies, since the arguments are changed in place and the failure messages need
        // the original values.
        uint8_t c = k.c, s = 0;
        char16_t u = k.u;
        ModifyCharacterKey(c, u, s, k.m);
        EXPECT_EQ(c, k.wantC) << int(k.c) << " " << k.m;
        EXPECT_EQ(u, k.wantU) << int(k.c) << " " << k.m;
        EXPECT_EQ(s, k.wantS) << int(k.c) << " " << k.m;
    }
}

// A function key with the modifiers: the PC codes of the modified key, and
// the sequence table's Shift and Ctrl+Shift codes as their base key.
TEST(KeyPostProcessing, FunctionKeys)
{
    // The modifiers are an output too: 0xF8 comes in with none and leaves as 0x8D with S | C, and
    // 0x08 keeps its code but gains A. C and A together leave 0x48 as it is.
    struct Case {
        uint8_t s;
        TEnhancedShiftState m;
        uint8_t wantS;
        TEnhancedShiftState wantM;
    } cases[] = {
        {0x3B, C, 0x5E, C},         {0x3B, A, 0x68, A},         {0x3B, S, 0x54, S},
        {0x85, C, 0x89, C},         {0x86, A, 0x8C, A},         {0x86, S, 0x88, S},
        {0x47, C, 0x77, C},         {0x48, A, 0x98, A},         {0x53, A, 0xA3, A},
        {0x52, S, 0x05, S},         {0x53, S, 0x07, S},         {0x0F, C, 0x94, C},
        {0x0F, A, 0xA5, A},         {0x48, C | A, 0x48, C | A}, {0xF0, 0, 0x48, S},
        {0xF7, 0, 0x51, S},         {0xF8, 0, 0x8D, S | C},     {0xFF, 0, 0x76, S | C},
        {0x08, 0, 0x08, A},
    };
    for (const Case& k : cases) {
        uint8_t s = k.s;
        TEnhancedShiftState m = k.m;
        ModifyFunctionKey(s, m);
        EXPECT_EQ(s, k.wantS) << std::hex << int(k.s) << " " << k.m;
        EXPECT_EQ(m, k.wantM) << std::hex << int(k.s) << " " << k.m;
    }
}

// Every modified code goes back to its key and modifiers, and that key with
// those modifiers gives the code again.
TEST(KeyPostProcessing, UnmodifiedKeyUndoesTheModification)
{
    struct Case {
        uint8_t code;
        uint8_t base;
        TEnhancedShiftState m;
    } cases[] = {
        {0x58, 0x3F, S},     {0x87, 0x85, S},     {0x61, 0x3E, C},     {0x8A, 0x86, C},
        {0x8D, 0x48, C},     {0x74, 0x4D, C},     {0x04, 0x52, C},     {0x06, 0x53, C},
        {0x05, 0x52, S},     {0x07, 0x53, S},     {0xF0, 0x48, S},     {0xF4, 0x47, S},
        {0xF8, 0x48, C | S}, {0xFF, 0x51, C | S}, {0x48, 0x48, 0},     {0x3B, 0x3B, 0},
    };
    for (const Case& k : cases) {
        uint8_t s = k.code;
        // Start from no modifiers, so whatever is set afterwards was derived from the code.
        TEnhancedShiftState m = 0;
        UnmodifiedKey(s, m);
        EXPECT_EQ(s, k.base) << std::hex << int(k.code);
        EXPECT_EQ(m, k.m) << std::hex << int(k.code);
        // Codes from 0xF0 up are left out of the return trip, because ModifyFunctionKey takes them
        // as input and never has to produce them here: it turns 0xF0 into 0x48 with S. Below that
        // the trip must close, as in 0x61 to 0x3E with C and back to 0x61.
        if (k.code < 0xF0) {
            ModifyFunctionKey(s, m);
            EXPECT_EQ(s, k.code) << std::hex << int(k.code);
        }
    }
}

} // namespace
} // namespace korvane
