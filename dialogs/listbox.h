#pragma once
// TListBox: a list viewer over a collection of wide strings (items are
// std::u16string pointers, as in TUnicodeStringCollection). The list box
// owns the collection, exchanges it and the focused index as its data
// record, and keeps the viewer's range in step when items are inserted,
// deleted or freed.
#include <cstdint>
#include <string>

#include "objects/collection.h"
#include "views/listviewer.h"

namespace korvane {

// The data record: the collection, then the focused index; 12 bytes.
#pragma pack(push, 4)
struct TListBoxRec {
    TCollection* List;
    int32_t Selection;
};
#pragma pack(pop)
static_assert(sizeof(TListBoxRec) == 12);

class TListBox : public TListViewer {
public:
    // No horizontal bar; range 0 and no collection until NewList.
    TListBox(const TRect& bounds, int32_t aNumCols, TScrollBar* aScrollBar);
    ~TListBox() override;

    TCollection* List = nullptr; // owned

    // Frees the collection.
    void Done() override;
    // The value: TListBoxRec.
    uint32_t DataSize() override;
    uint32_t DataAlign() override;
    void GetData(void* rec) override;
    // NewList with the record's collection, then the record's index focused
    // (held to the items there are) and a redraw.
    void SetData(void* rec) override;
    std::u16string GetText(int32_t item, int32_t maxLen) override;

    // ---- Virtual operations added, in this order ----
    // Frees the current collection (unless it is aList itself), takes aList,
    // sets the range, focuses item 0 when there are items and redraws.
    virtual void NewList(TCollection* aList);
    virtual void FreeFocusedItem();
    // Removes and frees the item at index, moving the focus up first when
    // it is the focused one.
    virtual void FreeItem(int32_t index);
    virtual void FreeAll();
    virtual void DeleteFocusedItem();
    // Removes the item at index from the collection without freeing it.
    virtual void DeleteItem(int32_t index);
    // The focused item, nullptr when there is none.
    virtual void* GetFocusedItem();
    // The collection's own Insert (in order for a sorted one).
    virtual void Insert(void* item);
    // Focuses the given item; nothing when the collection does not hold it.
    virtual void SetFocusedItem(void* item);

private:
    int32_t ListCount() const { return List ? List->Count : 0; }
};

} // namespace korvane
