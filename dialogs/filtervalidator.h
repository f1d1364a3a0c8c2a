#pragma once
// Character filters: TFilterValidator accepts texts made only of the
// characters of its set; TRangeValidator accepts the decimal integers
// between Min and Max and can keep the number itself in the dialog's data
// record.
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

#include "dialogs/validator.h"

namespace korvane {

// A set of 8-bit characters.
using TCharSet = std::bitset<256>;

// The set of the given characters; characters above U+00FF are left out.
TCharSet CharSetOf(std::u16string_view chars);

class TFilterValidator : public TValidator {
public:
    explicit TFilterValidator(const TCharSet& validChars);

    TCharSet ValidChars;

    // Every character is in ValidChars (one above U+00FF never is).
    bool IsValid(const std::u16string& text) override;
    bool IsValidInput(std::u16string& text, bool suppressFill) override;
    void Error() override;
};

class TRangeValidator : public TFilterValidator {
public:
    // Signs and digits; no minus sign when min >= 0.
    TRangeValidator(int32_t min, int32_t max);

    int32_t Min = 0;
    int32_t Max = 0;

    // The filter passes, the text is a 32-bit integer and lies in the range.
    bool IsValid(const std::u16string& text) override;
    // With voTransfer the data record holds the number (4 bytes).
    uint16_t Transfer(std::u16string& text, void* buffer, TVTransfer request) override;
    // The value is an int32_t.
    uint16_t TransferAlign() override { return alignof(int32_t); }
    void Error() override;
};

// The value of an optional sign followed by decimal digits; false when the
// text is anything else or the number does not fit in 32 bits.
bool ParseInt32(std::u16string_view text, int32_t& value);

} // namespace korvane
