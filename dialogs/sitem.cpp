/*
 * Builds lists by prepending, so nested NewSItem calls read in list order; DisposeSItems frees a
 * whole list.
 */
#include "dialogs/sitem.h"

#include <utility>

#include "objects/linkedlist.h"

namespace korvane {

TSItem* NewSItem(std::u16string text, TSItem* next)
{
    TSItem* item = new TSItem;
    item->Value = std::move(text);
    item->Next = next;
    return item;
}

void DisposeSItems(TSItem* list) { DeleteList(list); }

} // namespace korvane
