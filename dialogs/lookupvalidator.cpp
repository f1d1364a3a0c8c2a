/*
 * Accepts a text when the owned string collection finds it, and frees that collection when another
 * replaces it.
 */
#include "dialogs/lookupvalidator.h"

namespace korvane {

TStringLookupValidator::TStringLookupValidator(TUnicodeStringCollection* strings) : Strings(strings) {}

TStringLookupValidator::~TStringLookupValidator()
{
    Destroy(Strings);
}

void TStringLookupValidator::Done()
{
    NewStringList(nullptr);
    TLookupValidator::Done();
}

bool TStringLookupValidator::Lookup(const std::u16string& text)
{
    if (!Strings)
        return false;
    std::u16string key = text;
    int32_t index = 0;
    return Strings->Search(&key, index);
}

void TStringLookupValidator::Error()
{
    ShowErrorBox(u"Input not in valid-list");
}

void TStringLookupValidator::NewStringList(TUnicodeStringCollection* strings)
{
    // Without this test, handing in the list already held would free it and then keep the dead
    // pointer.
    if (strings == Strings)
        return;
    Destroy(Strings);
    Strings = strings;
}

} // namespace korvane
