#include "dialogs/lookupvalidator.h"

namespace korvane {

TStringLookupValidator::TStringLookupValidator(TSortedStrings* strings) : Strings(strings) {}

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
    int32_t index = 0;
    return Strings && Strings->Search(text, index);
}

void TStringLookupValidator::Error()
{
    ShowErrorBox(u"Input not in valid-list");
}

void TStringLookupValidator::NewStringList(TSortedStrings* strings)
{
    if (strings == Strings)
        return;
    Destroy(Strings);
    Strings = strings;
}

} // namespace korvane
