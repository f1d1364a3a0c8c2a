#pragma once
// Lookup validators: the text must be found in a list. TLookupValidator
// finds everything; TStringLookupValidator searches a sorted collection of
// wide strings that it owns.
#include <string>

#include "dialogs/validator.h"
#include "objects/stringcollection.h"

namespace korvane {

class TLookupValidator : public TValidator {
public:
    bool IsValid(const std::u16string& text) override { return Lookup(text); }
    virtual bool Lookup(const std::u16string& text) { return true; }
};

class TStringLookupValidator : public TLookupValidator {
public:
    // Takes over strings (may be nullptr).
    explicit TStringLookupValidator(TUnicodeStringCollection* strings);
    ~TStringLookupValidator() override;

    TUnicodeStringCollection* Strings = nullptr;

    // Frees the list.
    void Done() override;
    // False without a list; otherwise whether the list holds the text.
    bool Lookup(const std::u16string& text) override;
    void Error() override;
    // Frees the current list and takes over strings.
    void NewStringList(TUnicodeStringCollection* strings);
};

} // namespace korvane
