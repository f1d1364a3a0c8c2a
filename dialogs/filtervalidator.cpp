/*
 * Tests text against a set of 8-bit characters and, for numbers, against a range as well. The
 * range check runs the character test first, then parses, then compares with both bounds. Transfer
 * uses the same parser to move the number between the text and a raw int32_t record.
 */
#include "dialogs/filtervalidator.h"

#include <cstring>
#include <string>

#include "drivers/formatstr.h"

namespace korvane {

TCharSet CharSetOf(std::u16string_view chars)
{
    TCharSet set;
    for (char16_t c : chars)
        if (c < 256)
            set.set(c);
    return set;
}

TFilterValidator::TFilterValidator(const TCharSet& validChars) : ValidChars(validChars) {}

bool TFilterValidator::IsValid(const std::u16string& text)
{
    for (char16_t c : text)
        if (c >= 256 || !ValidChars.test(c))
            return false;
    return true;
}

bool TFilterValidator::IsValidInput(std::u16string& text, bool)
{
    // The qualified call keeps to the character test even in TRangeValidator, so a number still
    // below Min can be typed on; only the overriding IsValid looks at the range.
    return TFilterValidator::IsValid(text);
}

void TFilterValidator::Error()
{
    ShowErrorBox(u"Invalid character in input");
}

bool ParseInt32(std::u16string_view text, int32_t& value)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    if (i == text.size())
        return false;
    int64_t v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return false;
        v = v * 10 + (text[i] - u'0');
        // Stopping just past INT32_MAX keeps v from overflowing on long digit strings, yet lets
        // 2147483648 through so that "-2147483648" parses. Without the minus the check after the
        // loop refuses it.
        if (v > int64_t(INT32_MAX) + 1)
            return false;
    }
    if (negative)
        v = -v;
    if (v > INT32_MAX || v < INT32_MIN)
        return false;
    value = int32_t(v);
    return true;
}

TRangeValidator::TRangeValidator(int32_t min, int32_t max)
    : TFilterValidator(CharSetOf(min >= 0 ? u"+0123456789" : u"+-0123456789")), Min(min), Max(max)
{
}

bool TRangeValidator::IsValid(const std::u16string& text)
{
    int32_t v;
    return TFilterValidator::IsValid(text) && ParseInt32(text, v) && Min <= v && v <= Max;
}

uint16_t TRangeValidator::Transfer(std::u16string& text, void* buffer, TVTransfer request)
{
    if (!(Options & voTransfer))
        return 0;
    int32_t v = 0;
    switch (request) {
    case vtGetData:
        // An empty or unparsable text is stored as 0.
        if (!ParseInt32(text, v))
            v = 0;
        std::memcpy(buffer, &v, sizeof(v));
        break;
    case vtSetData: {
        std::memcpy(&v, buffer, sizeof(v));
        const std::string digits = std::to_string(v);
        text.assign(digits.begin(), digits.end());
        break;
    }
    // A size query ends here without touching buffer, which may be null.
    default:
        break;
    }
    return sizeof(int32_t);
}

void TRangeValidator::Error()
{
    std::u16string text;
    const TFormatSlot params[] = {Min, Max};
    FormatStr(text, u"Value not in the range %d to %d", params);
    ShowErrorBox(text);
}

} // namespace korvane
