#pragma once
// TSItem: a singly linked list of texts, the way item texts are handed to
// controls. A control built from a list takes it over and frees every
// record.
#include <string>
#include <string_view>

#include "terminal/utf8.h"

namespace korvane {

struct TSItem {
    std::u16string Value;
    TSItem* Next = nullptr;
};

// A new record holding text, followed by next.
TSItem* NewSItem(std::u16string text, TSItem* next);
// The same with a UTF-8 text.
inline TSItem* NewSItem(std::string_view text, TSItem* next) { return NewSItem(FromUtf8(text), next); }

// Frees every record of a list that nobody took over.
void DisposeSItems(TSItem* list);

} // namespace korvane
