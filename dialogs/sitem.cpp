#include "dialogs/sitem.h"

#include <utility>

namespace korvane {

TSItem* NewSItem(std::u16string text, TSItem* next)
{
    TSItem* item = new TSItem;
    item->Value = std::move(text);
    item->Next = next;
    return item;
}

void DisposeSItems(TSItem* list)
{
    while (list) {
        TSItem* next = list->Next;
        delete list;
        list = next;
    }
}

} // namespace korvane
