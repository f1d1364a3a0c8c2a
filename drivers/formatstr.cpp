/*
 * Expands run-time formats over untyped 64-bit slots, where the conversion letter alone decides
 * how a slot is read. FormatStr keeps a current slot that moves on after each conversion and that
 * "#" can set, while FormatDigits makes the digits for both this expansion and the typed one.
 */
#include "drivers/formatstr.h"

#include "terminal/unicode.h"

namespace korvane {

namespace {

// Decimal or upper-case hexadecimal of the low 32 bits, signed. The
// magnitude is taken in 64 bits so the most negative value is exact.
std::u16string Number(TFormatSlot slot, unsigned base)
{
    // Going through uint32_t drops the upper half, so a slot holding 0xFFFFFFFF reads as -1, and
    // %x prints it as "-1".
    int64_t value = int32_t(uint32_t(uint64_t(slot)));
    bool negative = value < 0;
    std::u16string digits = FormatDigits(negative ? uint64_t(-value) : uint64_t(value), base);
    return negative ? u"-" + digits : digits;
}

} // namespace

std::u16string FormatDigits(uint64_t value, unsigned base)
{
    static const char16_t digits[] = u"0123456789ABCDEF";
    char16_t text[64];
    int n = 0;
    // Digits come out lowest first and are reversed below: 26 in base 16 stores A, then 1, and
    // returns "1A". Testing at the end gives zero its one digit.
    do {
        text[n++] = digits[value % base];
        value /= base;
    } while (value != 0 && n < 64);
    std::u16string out;
    out.reserve(size_t(n) + 1);
    while (n > 0)
        out.push_back(text[--n]);
    return out;
}

void FormatStr(std::u16string& result, std::u16string_view format, std::span<const TFormatSlot> params)
{
    // Cleared before format is read, so format must not be a view of result.
    result.clear();
    size_t slot = 0;
    auto param = [&](size_t i) -> TFormatSlot { return i < params.size() ? params[i] : 0; };
    size_t i = 0;
    const size_t n = format.size();
    while (i < n) {
        char16_t ch = format[i++];
        if (ch != u'%') {
            result.push_back(ch);
            continue;
        }
        if (i >= n)
            break; // a "%" at the very end produces nothing
        char16_t fill = u' ';
        bool left = false;
        if (format[i] == u'0')
            fill = u'0'; // the "0" is read again as the width's first digit
        else if (format[i] == u'-') {
            left = true;
            ++i;
        }
        uint8_t width = 0;
        while (i < n && format[i] >= u'0' && format[i] <= u'9')
            width = uint8_t(width * 10 + (format[i++] - u'0'));
        // The number was a slot index, not a width, and the directive ends here: "%2#%d" prints
        // params[2], and the next conversion takes params[3].
        if (i < n && format[i] == u'#') {
            ++i;
            slot = width;
            continue;
        }
        if (i >= n)
            break;
        char16_t conversion = format[i++];
        std::u16string text;
        switch (conversion) {
        case u'%':
            result.push_back(u'%');
            continue;
        case u'c': {
            char byte = char(uint8_t(param(slot)));
            text = FromCodePage(std::string_view(&byte, 1), DefaultSystemCodePage());
            break;
        }
        case u'd':
            text = Number(param(slot), 10);
            break;
        case u'x':
            text = Number(param(slot), 16);
            break;
        // The slot is trusted to be a pointer whose first byte is the length, readable during this
        // call. Null leaves the text empty, and it is still padded.
        case u's': {
            auto p = reinterpret_cast<const unsigned char*>(intptr_t(param(slot)));
            if (p)
                text = FromCodePage(std::string_view(reinterpret_cast<const char*>(p + 1), p[0]),
                                    DefaultSystemCodePage());
            break;
        }
        default:
            ++slot; // no meaning; the slot is used up all the same
            continue;
        }
        // A width is an exact size, for numbers too: "abcdef" becomes "abc" with %3s and "def"
        // with %-3s. Zero means no width was given.
        if (width != 0) {
            if (text.size() > width) {
                if (left)
                    text.erase(0, text.size() - width);
                else
                    text.resize(width);
            } else if (text.size() < width) {
                if (left)
                    text.append(width - text.size(), fill);
                else
                    text.insert(0, width - text.size(), fill);
            }
        }
        result += text;
        ++slot;
    }
}

} // namespace korvane
