#pragma once
// TPXPictureValidator: an edit mask in a small picture language. While the
// user types, the text is matched against the picture one character at a
// time, characters are normalised (upper-cased where the picture says so,
// literals stored as written) and literal parts the picture fixes can be
// filled in automatically.
//
//   #  a digit             ?  an ASCII letter       &  a letter, upper-cased
//   !  any character, ASCII letters upper-cased      @  any character
//   *n the next element exactly n times; * alone any number of times
//   { } a group   [ ] an optional group   , alternatives   ; the next
//   character is a literal   any other character: a literal, matched in
//   either case or by a blank
#include <cstdint>
#include <string>

#include "dialogs/validator.h"

namespace korvane {

enum TPicResult : uint8_t {
    prComplete = 0,
    prIncomplete = 1,
    prEmpty = 2,
    prError = 3,
    prSyntax = 4,
    prAmbiguous = 5,    // only inside the matching: complete, but more may follow
    prIncompNoFill = 6, // only inside the matching: incomplete, not to be filled
};

// Pictures longer than this many code units count as malformed.
constexpr size_t MaxPictureLength = 254;

class TPXPictureValidator : public TValidator {
public:
    // Checks on append; fills literals in when autoFill. A malformed picture
    // gives Status vsSyntax (and accepts all typing).
    TPXPictureValidator(std::u16string pic, bool autoFill);

    std::u16string Pic;

    void Done() override;
    // Complete or empty.
    bool IsValid(const std::u16string& text) override;
    // Refused only when the text cannot match; may complete and normalise it.
    bool IsValidInput(std::u16string& text, bool suppressFill) override;
    void Error() override;

    // Matches input against the picture, normalising it and, with autoFill,
    // appending the literals that must follow. Reports prComplete,
    // prIncomplete, prEmpty, prError or prSyntax.
    virtual TPicResult Picture(std::u16string& input, bool autoFill);
};

// The picture is well formed: not empty, not too long, not ending in ";" or
// in an unescaped "*", brackets and braces balanced outside escapes.
bool PictureWellFormed(const std::u16string& pic);

} // namespace korvane
