/*
 * Builds a dialog whose size follows from the list box it is given, and answers the commands of
 * the controls it puts around that list. The bounds are worked out before the base constructor
 * runs; the constructor body then moves the list box and lays out the rest against Size, so both
 * must agree on margins and button count. New and Edit are passed to the top of the owner chain,
 * Delete is carried out here, and a chosen item goes on to TDialog as cmOK.
 */
#include "dialogs/listdlg.h"

#include <algorithm>
#include <bit>

#include "dialogs/commandicon.h"
#include "dialogs/insertfuncs.h"
#include "drivers/drawbuf.h"
#include "views/scrollbar.h"

namespace korvane {

namespace {

bool Framed(uint16_t options) { return !(options & ldNoFrame); }

// The buttons of the column: those asked for, and OK and Cancel.
int32_t ButtonSlots(uint16_t options) { return 2 + std::popcount(unsigned(options & ldAllButtons)); }

// Only the far corner moves, so the dialog starts where the list box stood. For a framed 20 by 5
// list box at 0,0 with New, Edit and Delete, B is first 22,7; the column makes the width 36, and
// with n = 5 the 7 is under 14 and becomes 15. A label adds one row.
TRect DialogBounds(uint16_t options, const TListBox* box, bool label)
{
    TRect r = box ? box->GetBounds() : TRect(0, 0, 0, 0);
    if (Framed(options)) {
        r.B.X += 2;
        r.B.Y += 2;
    }
    if (options & ldAllButtons) {
        const int32_t n = ButtonSlots(options);
        r.B.X += 14;
        if (r.B.Y < 2 * n + 4)
            r.B.Y = 2 * n + 5;
    }
    if (label)
        r.B.Y += 1;
    return r;
}

// The group at the top of the owner chain: the application in a program.
TGroup* RootOf(TView* v)
{
    TGroup* g = v->Owner;
    while (g && g->Owner)
        g = g->Owner;
    return g;
}

} // namespace

TListDlg::TListDlg(const std::u16string& title, const std::u16string& labelText, uint16_t options,
                   TListBox* listBox, uint16_t editCommand, uint16_t newCommand)
    : TDialog(DialogBounds(options, listBox, !labelText.empty()), title), NewCommand(newCommand),
      EditCommand(editCommand), ListBox(listBox)
{
    Options |= ofSelectable | ofTopSelect | ofFirstClick;
    const bool framed = Framed(options);
    if (!framed) {
        FreeSubView(Frame);
        Options &= uint16_t(~ofFramed);
    }
    HelpCtx = 0x0B02;

    if (ListBox) {
        Insert(ListBox);
        const bool label = !labelText.empty();
        if (label)
            ListBox->MoveTo(framed ? 2 : 0, 2);
        else
            ListBox->MoveTo(framed ? 1 : 0, framed ? 1 : 0);
        // A short list is stretched to two rows a button: beside five buttons, a list of 5 rows
        // grows to 10.
        if ((options & ldAllButtons) && ListBox->Size.Y < 2 * ButtonSlots(options))
            ListBox->GrowTo(ListBox->Size.X, 2 * ButtonSlots(options));
        if (label)
            Insert(new TLabel(TRect(1, 1, CStrLen(labelText) + 2, 2), labelText, ListBox));
        if (!(options & ldNoScrollBar)) {
            const TRect r = ListBox->GetBounds();
            auto* bar = new TScrollBar(TRect(r.B.X, r.A.Y, r.B.X + 1, r.B.Y));
            // The bar needs a column of its own, so the dialog is widened before the buttons are
            // placed; they are measured from Size.X and move right with it.
            TRect grown = GetBounds();
            ++grown.B.X;
            ChangeBounds(grown);
            Insert(bar);
            if (!ListBox->VScrollBar) {
                // The list box is made before its bar: the bar takes the
                // steps and the range the list box would have given it.
                ListBox->VScrollBar = bar;
                // One column steps by a window less one row, and by one item. Several step by a
                // full window and by one column: 3 columns of 8 rows give 24 and 8.
                if (ListBox->NumCols == 1)
                    bar->SetStep(ListBox->Size.Y - 1, 1);
                else
                    bar->SetStep(ListBox->Size.Y * ListBox->NumCols, ListBox->Size.Y);
                ListBox->SetRange(ListBox->Range);
            }
        }
    }

    // The order here is the order down the column. Option 0 marks OK and Cancel, which come with
    // any column and are the 2 in ButtonSlots.
    const struct {
        uint16_t option;
        const char16_t* title;
        uint16_t command;
        uint16_t helpCtx;
        uint8_t flags;
    } buttons[] = {
        {ldNewButton, u"~N~ew", cmNew, 6, bfNormal},       {ldEditButton, u"~E~dit", cmEdit, 4, bfNormal},
        {ldDelButton, u"~D~elete", cmDelete, 5, bfNormal}, {0, u"O~k~", cmOK, 2, bfDefault},
        {0, u"Cancel", cmCancel, 3, bfNormal},             {ldHelpButton, u"~H~elp", cmHelp, 0, bfNormal},
    };
    if (options & ldAllButtons) {
        // The buttons share the height less two rows, with at least two rows each: Size.Y 15 and
        // five buttons give 13 / 5 = 2, so they start at rows 2, 4, 6, 8 and 10.
        const int32_t step = std::max(2, (Size.Y - 2) / ButtonSlots(options));
        int32_t y = 2;
        for (const auto& b : buttons) {
            if (b.option != 0 && !(options & b.option))
                continue;
            InsertButton(this, Size.X - 12, y, 10, 2, b.title, b.command, b.helpCtx, b.flags);
            y += step;
        }
    }

    if (framed && (options & ldAllIcons)) {
        const struct {
            uint16_t option;
            const char16_t* text;
            uint16_t command;
        } hints[] = {{ldNewIcon, u" Ins ", cmNew}, {ldEditIcon, u" Edit ", cmEdit}, {ldDelIcon, u" Del ", cmDelete}};
        // The hints lie on the last row with a slash between neighbours. With all three, Ins
        // covers columns 2 to 6, a slash 7, Edit 8 to 13, a slash 14 and Del 15 to 19.
        const int32_t y = Size.Y - 1;
        int32_t x = 2;
        bool first = true;
        for (const auto& h : hints) {
            if (!(options & h.option))
                continue;
            if (!first)
                Insert(new TStaticText(TRect(x, y, x + 1, y + 1), u"/"));
            x += first ? 0 : 1;
            first = false;
            const int32_t w = StrWidth(h.text);
            Insert(new TCommandIcon(TRect(x, y, x + w, y + 1), h.text, h.command));
            x += w;
        }
    }
    SelectNext(false);
}

void TListDlg::HandleEvent(TEvent& event)
{
    if (event.What == evCommand) {
        switch (event.Command) {
        case cmNew:
            ClearEvent(event);
            Message(RootOf(this), evCommand, NewCommand, nullptr);
            if (ListBox) {
                // The receiver may have changed the collection directly, past the list box's
                // Insert, so the range is read afresh from Count.
                ListBox->SetRange(ListBox->List ? ListBox->List->Count : 0);
                ListBox->DrawView();
            }
            return;
        case cmEdit:
            ClearEvent(event);
            // The range is not set again after an edit; a receiver that changes the number of
            // items must do so through the list box.
            Message(RootOf(this), evCommand, EditCommand, ListBox ? ListBox->GetFocusedItem() : nullptr);
            if (ListBox)
                ListBox->DrawView();
            return;
        case cmDelete:
            ClearEvent(event);
            if (ListBox) {
                // The list box hands the item back; the collection frees it.
                if (void* item = ListBox->GetFocusedItem()) {
                    // The item is fetched before this call, which may move Focused. A non-null
                    // item also proves that List is set.
                    ListBox->DeleteFocusedItem();
                    ListBox->List->FreeItem(item);
                }
                ListBox->DrawView();
            }
            return;
        default:
            break;
        }
    } else if (event.What == evBroadcast && event.Command == cmListItemSelected) {
        // The broadcast is rewritten in place, so the call at the end passes it to TDialog as a
        // cmOK command.
        event.What = evCommand;
        event.Command = cmOK;
        event.InfoPtr = nullptr;
        // A modal run ends with it below. A copy left in the queue would
        // reach the next reader, ending an outer dialog too; only a list
        // dialog that is not modal hands a copy on.
        if (!(State & sfModal)) {
            TEvent copy = event;
            PutEvent(copy);
        }
    }
    TDialog::HandleEvent(event);
}

} // namespace korvane
