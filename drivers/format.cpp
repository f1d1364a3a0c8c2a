/*
 * Expands a format in one pass: ordinary characters are copied, and each directive takes the next
 * argument, turns it into text and pads it to the width. Format's compile-time check has already
 * matched directives to arguments, so the checks here only keep the walk within bounds.
 */
#include "drivers/format.h"

#include <algorithm>

#include "drivers/formatstr.h"
#include "terminal/utf8.h"

namespace korvane::format_detail {

namespace {

std::u16string CodePoint(uint64_t cp)
{
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return std::u16string(1, u'\uFFFD');
    if (cp < 0x10000)
        return std::u16string(1, char16_t(cp));
    // Splits the 20 bits left into a surrogate pair: U+1F600 leaves 0xF600, giving 0xD83D and
    // 0xDE00.
    cp -= 0x10000;
    return std::u16string{char16_t(0xD800 + (cp >> 10)), char16_t(0xDC00 + (cp & 0x3FF))};
}

} // namespace

std::u16string Expand(std::u16string_view format, std::span<const TFormatArg> args)
{
    std::u16string out;
    out.reserve(format.size());
    size_t arg = 0;
    const size_t n = format.size();
    for (size_t i = 0; i < n; ++i) {
        if (format[i] != u'%' || i + 1 == n) {
            out.push_back(format[i]);
            continue;
        }
        if (format[++i] == u'%') {
            out.push_back(u'%');
            continue;
        }
        bool left = false, zero = false;
        if (format[i] == u'-' || format[i] == u'0') {
            left = format[i] == u'-';
            zero = format[i] == u'0';
            ++i;
        }
        // Capped after every digit, so a long run of digits cannot overflow the product.
        size_t width = 0;
        while (i < n && format[i] >= u'0' && format[i] <= u'9')
            width = std::min<size_t>(width * 10 + size_t(format[i++] - u'0'), 4096);
        if (i == n || arg == args.size())
            break;
        const TFormatArg& a = args[arg++];
        std::u16string text, sign;
        switch (format[i]) {
        case u'd':
            text = FormatDigits(a.magnitude, 10);
            if (a.negative)
                sign.push_back(u'-');
            break;
        case u'x':
            text = FormatDigits(a.bits, 16);
            break;
        case u'c':
            text = CodePoint(a.bits);
            zero = false;
            break;
        case u's':
            text = a.isUtf8 ? FromUtf8(a.utf8) : std::u16string(a.utf16);
            zero = false;
            break;
        default:
            continue;
        }
        // The sign is kept apart so that zeros go between it and the digits while spaces go before
        // it: -42 gives "-00042" for %06d, "   -42" for %6d and "-42   " for %-6d.
        const size_t length = sign.size() + text.size();
        if (length < width) {
            if (left)
                text.append(width - length, u' ');
            else if (zero)
                text.insert(0, width - length, u'0');
            else
                sign.insert(0, width - length, u' ');
        }
        out += sign;
        out += text;
    }
    return out;
}

} // namespace korvane::format_detail
