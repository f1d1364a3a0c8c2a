/*
 * Asks for one line of text in a modal dialog. The InputBox forms centre a box and pass it to
 * InputBoxRect; the UTF-8 forms convert their texts and use the UTF-16 ones, so the dialog is
 * built in one place. Each checks for an owner itself, because both can be called directly.
 */
#include "app/inputbox.h"

#include "app/desktop.h"
#include "app/msgbox.h"
#include "app/program.h"
#include "dialogs/button.h"
#include "dialogs/dialog.h"
#include "dialogs/inputline.h"
#include "dialogs/label.h"
#include "drivers/drawbuf.h"

namespace korvane {

namespace {

TGroup* BoxOwner() { return Desktop ? static_cast<TGroup*>(Desktop) : static_cast<TGroup*>(Application); }

} // namespace

uint16_t InputBox(std::u16string_view title, std::u16string_view aLabel, std::u16string& s, int32_t limit)
{
    TGroup* owner = BoxOwner();
    if (!owner)
        return cmCancel;
    return InputBoxRect(CenteredRect(owner->Size, 60, 8), title, aLabel, s, limit);
}

uint16_t InputBoxRect(const TRect& bounds, std::u16string_view title, std::u16string_view aLabel,
                      std::u16string& s, int32_t limit)
{
    TGroup* owner = BoxOwner();
    if (!owner)
        return cmCancel;
    TDialog* dialog = new TDialog(bounds, std::u16string(title));
    const TPoint size = dialog->Size;
    const int32_t l = CStrLen(aLabel);

    // The label's width sets where the line starts: for "~N~ame" l is 4, so the label covers
    // columns 2 to 6 and the line begins at column 8.
    TInputLine* line = new TInputLine(TRect(l + 4, 2, size.X - 3, 3), limit);
    dialog->Insert(line);
    dialog->Insert(new TLabel(TRect(2, 2, l + 3, 3), std::u16string(aLabel), line));
    // In a box 60 wide OK spans columns 36 to 45, and the move by 12 puts Cancel at 48 to 57, two
    // cells apart.
    TRect r(size.X - 24, size.Y - 4, size.X - 14, size.Y - 2);
    dialog->Insert(new TButton(r, u"O~K~", cmOK, bfDefault));
    r.Move(12, 0);
    dialog->Insert(new TButton(r, u"Cancel", cmCancel, bfNormal));
    dialog->SelectNext(false);
    // The line's data record is the text itself.
    dialog->SetData(&s);

    const uint16_t result = owner->ExecView(dialog);
    // The text has to be fetched before the dialog is freed.
    if (result != cmCancel)
        dialog->GetData(&s);
    TObject::Free(dialog);
    return result;
}

uint16_t InputBox(std::string_view title, std::string_view aLabel, std::string& s, int32_t limit)
{
    TGroup* owner = BoxOwner();
    if (!owner)
        return cmCancel;
    return InputBoxRect(CenteredRect(owner->Size, 60, 8), title, aLabel, s, limit);
}

uint16_t InputBoxRect(const TRect& bounds, std::string_view title, std::string_view aLabel, std::string& s,
                      int32_t limit)
{
    // Editing works on a converted copy, so cancelling leaves the bytes of s exactly as they were.
    std::u16string text = FromUtf8(s);
    const uint16_t result = InputBoxRect(bounds, FromUtf8(title), FromUtf8(aLabel), text, limit);
    if (result != cmCancel)
        s = ToUtf8(text);
    return result;
}

} // namespace korvane
