#include "dialogs/editlistbox.h"

#include <string>

#include "dialogs/modalinputline.h"
#include "views/group.h"

namespace korvane {

void TEditListBox::HandleEvent(TEvent& event)
{
    if (event.What == evKeyDown && event.KeyCode == kbAltE) {
        EditField();
        DrawView();
        ClearEvent(event);
        return;
    }
    TListBox::HandleEvent(event);
}

TValidator* TEditListBox::GetValidator() { return nullptr; }

int32_t TEditListBox::GetMaxLen() { return Size.X - 2; }

void TEditListBox::SetEditData(TInputLine* line)
{
    std::u16string text;
    if (const auto* item = static_cast<const std::u16string*>(GetFocusedItem()))
        text = *item;
    line->SetData(&text);
}

void TEditListBox::GetEditData(TInputLine* line)
{
    if (line->Data.empty() || !List || Focused < 0 || Focused >= List->Count)
        return;
    FreeItem(Focused);
    auto* text = new std::u16string(line->Data);
    Insert(text);
    // A sorted collection without duplicates keeps the equal text it holds
    // and leaves the new one to us. Whether it took the text is a question
    // of identity: a list filled by position is not in key order, so a key
    // search may land elsewhere.
    if (List->TCollection::IndexOf(text) >= 0) {
        SetFocusedItem(text);
    } else {
        const int32_t at = List->IndexOf(text);
        if (at >= 0)
            FocusItem(at);
        delete text;
    }
}

int32_t TEditListBox::GetEditX() { return Origin.X; }

void TEditListBox::EditField()
{
    if (!Owner || !List || Focused < 0 || Focused >= Range || Focused >= List->Count)
        return;
    TGroup* root = Owner;
    while (root->Owner)
        root = root->Owner;
    // The focused item's cell: its row, and its column block in a list of
    // several columns.
    const int32_t rows = Rows();
    const int32_t shown = Focused >= TopItem ? Focused - TopItem : 0;
    const int32_t x = GetEditX() + (NumCols > 1 ? shown / rows * ColWidth() : 0);
    const int32_t y = Origin.Y + shown % rows;
    const TPoint a = root->MakeLocal(Owner->MakeGlobal(TPoint{x, y}));
    auto* line = new TModalInputLine(TRect(a.X, a.Y, a.X + GetMaxLen() + 2, a.Y + 1), GetMaxLen());
    // Filled before the validator is attached: the item is a text, not the
    // value a transferring validator would read from a data record.
    SetEditData(line);
    line->SetValidator(GetValidator());
    if (root->ExecView(line) == cmOK)
        GetEditData(line);
    TObject::Free(line);
}

} // namespace korvane
