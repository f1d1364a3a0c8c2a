// Expands arbitrary formats with arbitrary parameter slots through
// FormatStr and compares the result with a plain reading of the rules:
// "%" [ "0" | "-" ] [8-bit width] [ "#" ] conversion, conversions d, x, c,
// s and %, any other conversion using up its slot, "N#" choosing the next
// slot, lengths in UTF-16 code units, slots past the end reading as 0.
//
// Input: the slot count and the slots (64 bits each), then the format, then
// length-prefixed 8-bit strings for the slots that "s" reads. Slots that
// an "s" reads are pointed at those strings, as a caller would.
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "drivers/formatstr.h"
#include "support.h"
#include "terminal/unicode.h"

using namespace korvane;
using korvane::fuzz::Check;
using korvane::fuzz::TByteReader;

namespace {

constexpr char16_t kFormatUnitList[] = {
    u'%', u'%', u'%', u'0', u'1', u'2', u'5', u'9', u'-', u'#', u'd', u'x', u'c', u's',
    u'X', u'D', u'a', u' ', u'|', 0x00E9, 0x6253, 0xD83D, 0xDE00,
};
constexpr std::u16string_view kFormatUnits(kFormatUnitList, sizeof kFormatUnitList / sizeof(char16_t));

struct TDirective {
    size_t end = 0;  // index just past the directive
    bool left = false;
    char16_t fill = u' ';
    unsigned width = 0;
    bool selectsSlot = false; // "N#"
    bool ended = false;       // the format ended inside the directive
    char16_t conversion = 0;
};

// Reads the directive whose "%" is at format[at].
TDirective ReadDirective(std::u16string_view format, size_t at)
{
    TDirective d;
    size_t i = at + 1;
    if (i < format.size() && format[i] == u'0')
        d.fill = u'0';
    else if (i < format.size() && format[i] == u'-')
        d.left = true, ++i;
    for (; i < format.size() && format[i] >= u'0' && format[i] <= u'9'; ++i)
        d.width = (d.width * 10 + unsigned(format[i] - u'0')) % 256;
    if (i < format.size() && format[i] == u'#') {
        d.selectsSlot = true;
        d.end = i + 1;
        return d;
    }
    if (i < format.size())
        d.conversion = format[i++];
    else
        d.ended = true;
    d.end = i;
    return d;
}

// The low 32 bits, signed, in base 10 or 16 (upper case), "-" before the
// magnitude of a negative number.
std::u16string Number(int64_t slot, bool hex)
{
    const int32_t v = int32_t(uint32_t(uint64_t(slot)));
    char text[16];
    const unsigned long long magnitude = v < 0 ? 0ull - (unsigned long long)(long long)v : (unsigned long long)v;
    std::snprintf(text, sizeof text, hex ? "%s%llX" : "%s%llu", v < 0 ? "-" : "", magnitude);
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

std::u16string Expand(std::u16string_view format, const std::vector<int64_t>& slots)
{
    std::u16string out;
    size_t slot = 0;
    for (size_t i = 0; i < format.size();) {
        if (format[i] != u'%') {
            out += format[i++];
            continue;
        }
        const TDirective d = ReadDirective(format, i);
        i = d.end;
        if (d.selectsSlot) {
            slot = d.width;
            continue;
        }
        if (d.ended)
            break;
        if (d.conversion == u'%') {
            out += u'%';
            continue;
        }
        const int64_t value = slot < slots.size() ? slots[slot] : 0;
        ++slot;
        std::u16string text;
        if (d.conversion == u'd' || d.conversion == u'x') {
            text = Number(value, d.conversion == u'x');
        } else if (d.conversion == u'c') {
            const char byte = char(uint8_t(value));
            text = FromCodePage(std::string_view(&byte, 1), DefaultSystemCodePage());
        } else if (d.conversion == u's') {
            if (const auto* p = reinterpret_cast<const unsigned char*>(intptr_t(value)))
                text = FromCodePage(std::string_view(reinterpret_cast<const char*>(p + 1), p[0]),
                                    DefaultSystemCodePage());
        } else {
            continue; // no meaning; the slot is used up
        }
        if (d.width && text.size() > d.width)
            text = d.left ? text.substr(text.size() - d.width) : text.substr(0, d.width);
        while (d.width && text.size() < d.width)
            text = d.left ? text + d.fill : d.fill + text;
        out += text;
    }
    return out;
}

// The slots an "s" conversion reads.
std::vector<size_t> StringSlots(std::u16string_view format, size_t slotCount)
{
    std::vector<size_t> found;
    size_t slot = 0;
    for (size_t i = 0; i < format.size();) {
        if (format[i] != u'%') {
            ++i;
            continue;
        }
        const TDirective d = ReadDirective(format, i);
        i = d.end;
        if (d.selectsSlot)
            slot = d.width;
        else if (d.ended)
            break;
        else if (d.conversion != u'%') {
            if (d.conversion == u's' && slot < slotCount)
                found.push_back(slot);
            ++slot;
        }
    }
    return found;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TByteReader in(data, size);
    std::vector<int64_t> slots(in.Below(12));
    for (int64_t& s : slots) {
        // Small numbers, edge values and raw 64-bit patterns.
        switch (in.Below(4)) {
        case 0: s = int8_t(in.Byte()); break;
        case 1: s = int64_t(int32_t(0x80000000u + in.Byte())) - 1; break; // near the most negative and most positive
        default: s = int64_t(in.Wide()); break;
        }
    }
    const std::u16string format = in.Text(kFormatUnits, 200);

    // Length-prefixed strings for the slots "s" reads; the length byte may
    // claim more than the input holds, so each string has room for 255.
    std::vector<std::string> strings;
    const std::vector<size_t> stringSlots = StringSlots(format, slots.size());
    strings.reserve(stringSlots.size());
    for (size_t slot : stringSlots) {
        std::string s(256, '\0');
        s[0] = char(in.Byte());
        for (size_t i = 1; i < s.size() && !in.AtEnd() && i <= uint8_t(s[0]); ++i)
            s[i] = char(in.Byte());
        strings.push_back(std::move(s));
        slots[slot] = FormatPtr(strings.back().data());
    }

    std::u16string result = u"left over";
    FormatStr(result, format, std::span<const int64_t>(slots));
    const std::u16string expected = Expand(format, slots);
    if (result != expected) {
        fuzz::Dump("format", format);
        for (int64_t s : slots)
            std::fprintf(stderr, "slot %lld\n", (long long)s);
        fuzz::Dump("result", result);
        fuzz::Dump("expected", expected);
    }
    Check(result == expected, "FormatStr differs from the model");
    return 0;
}
