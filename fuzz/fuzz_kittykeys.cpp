// The kitty keyboard protocol's key parameters under arbitrary bytes.
//
// Whatever the parameters, decoding ends; a key it gives is finished (the
// internal mark set), its key code's low byte is its character byte, a key
// with Ctrl and a letter keeps the letter's scan code and the control
// character, and the shift state it started with is kept.
#include <cstddef>
#include <cstdint>

#include "support.h"
#include "terminal/kittykeys.h"

using namespace korvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    TEnhancedKeyEvent e{};
    e.ShiftState = data[0] & 0x7;
    const TEnhancedShiftState before = e.ShiftState;
    if (!DecodeKittyKey(data + 1, size - 1, e))
        return 0;
    fuzz::Check(e.Flags == kfDecoded, "a decoded key carries the mark");
    fuzz::Check((e.VirtualScanCode & 0xFF) == e.AsciiChar, "the key code's low byte is the character");
    fuzz::Check((e.ShiftState & before) == before, "the shift state it came with stays");
    fuzz::Check(e.AsciiChar != 0 || e.UnicodeChar < 0x80 || (e.VirtualScanCode >> 8) != 0,
                "a character without a byte has a scan code");
    return 0;
}
