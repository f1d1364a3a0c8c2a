#pragma once
// Hot letters of display strings: the character after the first "~" of a
// text, matched against typed keys without regard to case.
#include <string_view>

namespace korvane {

// Upper case of one code unit: ASCII letters, and beyond ASCII the
// characters that upper-case to one code unit (Cyrillic, Greek, Latin-1 ...);
// anything else, surrogates included, as it is.
char16_t UpCase(char16_t c);

// The character after the first "~" of text, or 0 when there is none (no
// "~", one at the very end, or "~~").
char16_t HotLetter(std::u16string_view text);

} // namespace korvane
