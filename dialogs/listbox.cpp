/*
 * Serves rows to the list viewer out of a collection it owns, and trades that collection and the
 * focused index as a raw dialog record. SetData reads the record and goes through NewList, which
 * drops the old collection and takes the new one. The methods that add or remove items change the
 * collection first and then call SetRange, so that Range follows Count.
 */
#include "dialogs/listbox.h"

#include <cstddef>
#include <cstring>

namespace korvane {

namespace {

// With 8-byte pointers the index sits at offset 8, and the packing drops the tail padding that
// would round the record up to 16.
constexpr size_t ListOffset = offsetof(TListBoxRec, List);
constexpr size_t SelectionOffset = offsetof(TListBoxRec, Selection);

} // namespace

TListBox::TListBox(const TRect& bounds, int32_t aNumCols, TScrollBar* aScrollBar)
    : TListViewer(bounds, aNumCols, nullptr, aScrollBar)
{
    SetRange(0);
}

TListBox::~TListBox()
{
    Destroy(List);
}

void TListBox::Done()
{
    Destroy(List);
    TListViewer::Done();
}

uint32_t TListBox::DataSize() { return sizeof(TListBoxRec); }

uint32_t TListBox::DataAlign() { return alignof(TListBoxRec); }

void TListBox::GetData(void* rec)
{
    // The record may sit at any offset of a dialog's data block.
    auto* bytes = static_cast<uint8_t*>(rec);
    // The pointer is copied, not the items: afterwards the record and the list box name the same
    // collection.
    std::memcpy(bytes + ListOffset, &List, sizeof List);
    std::memcpy(bytes + SelectionOffset, &Focused, sizeof Focused);
}

void TListBox::SetData(void* rec)
{
    const auto* bytes = static_cast<const uint8_t*>(rec);
    TCollection* list = nullptr;
    int32_t selection = 0;
    std::memcpy(&list, bytes + ListOffset, sizeof list);
    std::memcpy(&selection, bytes + SelectionOffset, sizeof selection);
    // This comes before the focus is set, because it sets the range the index belongs to. A record
    // carrying the current pointer keeps the list alive.
    NewList(list);
    // The record's index is held to the items there are: focusing an item
    // beyond them would scroll the list past its end.
    FocusItemNum(selection);
    DrawView();
}

std::u16string TListBox::GetText(int32_t item, int32_t)
{
    if (!List || item < 0 || item >= List->Count)
        return {};
    const auto* s = static_cast<const std::u16string*>(List->At(item));
    return s ? *s : std::u16string();
}

void TListBox::NewList(TCollection* aList)
{
    if (List != aList)
        Destroy(List);
    List = aList;
    SetRange(ListCount());
    if (Range > 0)
        FocusItem(0);
    DrawView();
}

void TListBox::FreeFocusedItem() { FreeItem(Focused); }

void TListBox::FreeItem(int32_t index)
{
    if (!List || index < 0 || index >= List->Count)
        return;
    // Item 0 has none above it, so there the focus is not moved and the next item slides into its
    // place.
    if (IsSelected(index) && index > 0)
        FocusItem(index - 1);
    List->AtFree(index);
    SetRange(List->Count);
}

void TListBox::FreeAll()
{
    if (!List)
        return;
    // The emptied collection object stays, so Insert can fill it again.
    List->FreeAll();
    SetRange(0);
}

void TListBox::DeleteFocusedItem() { DeleteItem(Focused); }

void TListBox::DeleteItem(int32_t index)
{
    if (!List || index < 0 || index >= Range || index >= List->Count)
        return;
    const int32_t oldRange = Range;
    List->AtDelete(index);
    // The focus moves only when it has fallen off the end: with three items and the focus on 2,
    // deleting item 2 leaves Count at 2 and Focused becomes 1.
    if (oldRange > 1 && Focused >= List->Count)
        --Focused;
    SetRange(List->Count);
}

void* TListBox::GetFocusedItem()
{
    if (!List || List->Count == 0 || Focused < 0 || Focused >= List->Count)
        return nullptr;
    return List->At(Focused);
}

void TListBox::Insert(void* item)
{
    if (!List)
        return;
    List->Insert(item);
    SetRange(List->Count);
}

void TListBox::SetFocusedItem(void* item)
{
    if (!List)
        return;
    const int32_t i = List->IndexOf(item);
    if (i >= 0)
        FocusItem(i);
}

} // namespace korvane
