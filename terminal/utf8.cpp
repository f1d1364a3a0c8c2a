/*
 * Converts between UTF-8 and UTF-16 by forwarding to the Unicode services; both FromUtf8 overloads
 * end in the same decoder.
 */
#include "terminal/utf8.h"

#include "terminal/unicode.h"

namespace korvane {

std::u16string FromUtf8(std::string_view s) { return Utf8ToUtf16(s); }

std::u16string FromUtf8(std::u8string_view s)
{
    return Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(s.data()), s.size()));
}

std::string ToUtf8(std::u16string_view s)
{
    std::string out;
    out.reserve(s.size());
    AppendUtf8(out, s);
    return out;
}

} // namespace korvane
