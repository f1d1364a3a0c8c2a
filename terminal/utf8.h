#pragma once
// UTF-8 at the edges of a program: texts read from files, the command line
// or other libraries come in as UTF-8 and the framework works in UTF-16.
// Both directions never fail: bytes that are not UTF-8 (a stray continuation
// byte, a cut sequence, an overlong form, an encoded surrogate, anything past
// U+10FFFF) and lone surrogates become U+FFFD, one per bad sequence.
#include <string>
#include <string_view>

namespace korvane {

std::u16string FromUtf8(std::string_view s);
std::u16string FromUtf8(std::u8string_view s);
std::string ToUtf8(std::u16string_view s);

} // namespace korvane
