#pragma once
// TListDlg: a dialog around a list box, with New, Edit and Delete buttons
// and clickable key hints on its bottom frame. The dialog itself deletes
// the focused item; for New and Edit it asks the application with the
// commands it was given, and shows the list again afterwards. Choosing an
// item (double click or Space) ends a modal list dialog with cmOK.
#include <cstdint>
#include <string>

#include "dialogs/dialog.h"
#include "dialogs/listbox.h"

namespace korvane {

// What a list dialog is built with (the options of its constructor).
enum : uint16_t {
    ldNewButton = 0x0001,
    ldEditButton = 0x0002,
    ldDelButton = 0x0004,
    ldHelpButton = 0x0008,
    ldNewIcon = 0x0010,  // " Ins " hint on the bottom frame
    ldEditIcon = 0x0020, // " Edit " hint
    ldDelIcon = 0x0040,  // " Del " hint
    ldNoFrame = 0x0080,
    ldNoScrollBar = 0x0100,
    ldAllButtons = ldNewButton | ldEditButton | ldDelButton | ldHelpButton,
    ldAllIcons = ldNewIcon | ldEditIcon | ldDelIcon,
};

class TListDlg : public TDialog {
public:
    // Sized from the list box as created: the frame around it, a column of
    // buttons on the right (New, Edit, Delete as asked, then OK, Cancel and
    // Help as asked), the label above it, the scroll bar beside it (which
    // the list box then follows, unless it came with a bar of its own) and
    // the hints on the frame. The list box is selected. The dialog owns the
    // list box.
    TListDlg(const std::u16string& title, const std::u16string& labelText, uint16_t options, TListBox* listBox,
             uint16_t editCommand, uint16_t newCommand);

    // ---- Fields, in declaration order ----
    uint16_t NewCommand = 0;
    uint16_t EditCommand = 0;
    TListBox* ListBox = nullptr; // a child

    // cmNew, cmEdit and cmDelete (from buttons, hints or anywhere else);
    // a chosen item becomes cmOK.
    void HandleEvent(TEvent& event) override;
};

} // namespace korvane
