#pragma once
// TInputLong: an input line for a signed 32-bit integer between two bounds.
// It lets only the keys of a number through, exchanges the number (not the
// text) as its data, optionally shows and accepts hexadecimal after a dollar
// sign, and keeps the focus (on Tab, Shift+Tab and every dialog command but
// cmCancel) while its text is not a number within the bounds, saying so in
// an error box that names the line's label.
//
// Texts read as numbers: decimal digits with an optional leading minus, or
// a dollar sign and hexadecimal digits, negative ones written "$-FF" (the
// form the line shows) or "-$FF". A number that does not fit in 32 bits is
// never a number: it is refused, never wrapped.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dialogs/inputline.h"

namespace korvane {

// Options (ILOptions).
enum : uint16_t {
    ilHex = 0x01,         // the dollar sign and hexadecimal digits after it
    ilBlankEqZero = 0x02, // an empty text counts as 0
    ilDisplayHex = 0x04,  // SetData shows hexadecimal; implies ilHex
};

class TInputLong : public TInputLine {
public:
    // With ilBlankEqZero the text starts as "0".
    TInputLong(const TRect& bounds, int32_t maxLen, int32_t lowerLim, int32_t upperLim, uint16_t options);

    // ---- Fields, in declaration order ----
    uint16_t ILOptions = 0;
    int32_t LLim = 0;
    int32_t ULim = 0;

    // ---- Overrides ----
    // The value: int32_t.
    uint32_t DataSize() override;
    uint32_t DataAlign() override;
    // The input line's check, then for every command but cmValid and
    // cmCancel the range check; a refusal shows the error and selects the
    // line with all its text.
    bool Valid(uint16_t command) override;
    // The text's number (0 for a text that is none; Valid keeps such a
    // text from being accepted).
    void GetData(void* rec) override;
    // The number held to the bounds, in decimal (hexadecimal with
    // ilDisplayHex), cut to MaxLen; the caret and selection stay where they
    // were, as far as the new text reaches.
    void SetData(void* rec) override;
    // Filters the keys, and keeps the focus on Tab and Shift+Tab while the
    // range check fails.
    void HandleEvent(TEvent& event) override;

    // ---- New virtual operations ----
    // The text (an empty one taken as "0" with ilBlankEqZero, which it
    // becomes) is a number within [LLim, ULim].
    virtual bool RangeCheck();
    // An error box: the linked label's text in quotes, then the range on
    // its own line, the bounds also in hexadecimal with ilHex.
    virtual void Error();
};

// The number a text stands for, by the rules above; none when it is no
// number or does not fit in 32 bits.
std::optional<int32_t> ParseLong(std::u16string_view text);
// The dollar sign and the upper-case hexadecimal digits of |v| without
// leading zeros; a minus sign after the dollar sign when v is negative.
std::u16string HexLong(int32_t v);

} // namespace korvane
