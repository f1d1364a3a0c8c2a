#pragma once
// TEditListBox: a list box whose focused item can be edited in place.
// Alt+E opens an input line exactly over the focused row, filled with the
// item's text; Enter puts the edited text in the collection in place of
// the item (where the collection's order puts it), anything that ends the
// line otherwise leaves the item as it was, and an empty text never
// replaces an item.
#include <cstdint>

#include "dialogs/inputline.h"
#include "dialogs/listbox.h"

namespace korvane {

class TEditListBox : public TListBox {
public:
    TEditListBox(const TRect& bounds, int32_t aNumCols, TScrollBar* aScrollBar)
        : TListBox(bounds, aNumCols, aScrollBar)
    {
    }

    // Alt+E edits the focused item; everything else is the list's.
    void HandleEvent(TEvent& event) override;

    // ---- Virtual operations added, in this order ----
    // The validator of the edit line (nil: none); the line owns it.
    virtual TValidator* GetValidator();
    // The longest text the edit line takes: the width less two.
    virtual int32_t GetMaxLen();
    // Puts the focused item's text in the line.
    virtual void SetEditData(TInputLine* line);
    // Replaces the focused item with the line's text, unless it is empty;
    // the new item is focused.
    virtual void GetEditData(TInputLine* line);
    // The column of the edit line in the owner.
    virtual int32_t GetEditX();

    // Runs the edit line over the focused item; nothing without items.
    void EditField();
};

} // namespace korvane
