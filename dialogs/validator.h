#pragma once
// The validator base: an input line may own one, and asks it whether a text
// is acceptable while typing (IsValidInput, which may complete the text) and
// when its dialog accepts the data (IsValid through Validate, which reports a
// refused text with Error). Transfer converts between the text and a value in
// the dialog's data record.
#include <cstddef>
#include <cstdint>
#include <string>

#include "objects/object.h"

namespace korvane {

enum : uint16_t {
    vsOk = 0,
    vsSyntax = 1, // the validator itself is malformed
};

enum : uint16_t {
    voFill = 0x01,     // complete the text while typing
    voTransfer = 0x02, // Transfer converts the data record
    voOnAppend = 0x04, // check typing only when characters are appended
    voReserved = 0x00F8,
};

enum TVTransfer : uint16_t {
    vtDataSize = 0, // the size of the stored value
    vtSetData = 1,  // set the text from the value in the buffer
    vtGetData = 2,  // store the value of the text into the buffer
};

class TValidator : public TObject {
public:
    uint16_t Status = vsOk;
    uint16_t Options = 0;

    TValidator() = default;

    virtual bool IsValid(const std::u16string& text) { return true; }
    virtual bool IsValidInput(std::u16string& text, bool suppressFill) { return true; }
    // Non-zero when the request was handled: the size of the value in bytes.
    virtual uint16_t Transfer(std::u16string& text, void* buffer, TVTransfer request) { return 0; }
    virtual void Error() {}
    // The alignment of the value Transfer stores. The base takes the
    // largest power of two that divides the size Transfer reports, at most
    // alignof(std::max_align_t): right for the scalar types; a validator
    // that transfers a struct gives its alignof.
    virtual uint16_t TransferAlign()
    {
        std::u16string text;
        const uint32_t size = Transfer(text, nullptr, vtDataSize);
        uint32_t align = 1;
        while (size % (align * 2) == 0 && align * 2 <= alignof(std::max_align_t) && size != 0)
            align *= 2;
        return uint16_t(align);
    }

    // IsValid; a refused text is reported through Error once.
    bool Validate(const std::u16string& text)
    {
        if (IsValid(text))
            return true;
        Error();
        return false;
    }
};

// Controls report refused input in an error box with an OK button. The box
// itself belongs to the application layer, which installs this hook; with no
// hook installed the report is dropped.
using TErrorBoxHook = void (*)(const std::u16string& text);
extern TErrorBoxHook& ErrorBoxHook;
void ShowErrorBox(const std::u16string& text);

} // namespace korvane
