#pragma once
// "%" formatting of message texts.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace korvane {

// A parameter slot: an integer, a character, or a pointer to a
// length-prefixed 8-bit string (one length byte, then the characters).
using TFormatSlot = int64_t;

inline TFormatSlot FormatPtr(const void* p) { return TFormatSlot(reinterpret_cast<intptr_t>(p)); }

// Expands format into result. Directives: "%" [ "0" | "-" ] [width] [ "#" ]
// conversion, with the conversions "d" (signed decimal), "x" (upper-case
// hexadecimal), "c" (8-bit character), "s" (length-prefixed 8-bit string)
// and "%" (a literal percent sign). 8-bit text is read in the system's
// default code page. "N#" makes slot N the next parameter. Lengths count
// UTF-16 code units; a longer text is cut to the width (its last characters
// kept when left-justified, its first ones otherwise). A slot past the end
// of params reads as 0.
void FormatStr(std::u16string& result, std::u16string_view format, std::span<const TFormatSlot> params);

// The digits of value in base 10 or 16 (upper case), most significant first.
std::u16string FormatDigits(uint64_t value, unsigned base);

} // namespace korvane
