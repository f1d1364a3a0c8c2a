/*
 * Shows message boxes and returns the command that closed them. The formatting overloads expand
 * their text and hand it to the plain ones, and the last MessageBoxRect builds and runs the
 * dialog. With neither desktop nor application the answer is cmCancel. InstallErrorBox connects
 * the two hooks to boxes built here.
 */
#include "app/msgbox.h"

#include <string>

#include "app/msgtext.h"
#include "app/program.h"
#include "dialogs/button.h"
#include "dialogs/dialog.h"
#include "dialogs/filedialog.h"
#include "dialogs/statictext.h"
#include "dialogs/validator.h"

namespace korvane {

namespace {

// The group a box runs in: the application with mfInsertInApp or when
// there is no desktop, else the desktop.
TGroup* BoxOwner(uint16_t flags)
{
    if ((flags & mfInsertInApp) || !Desktop)
        return Application;
    return Desktop;
}

// Rounds down for negative values too, where plain division rounds towards zero: -3 gives -2.
// Buttons wider than the box make the value negative.
int32_t FloorHalf(int32_t v) { return v >= 0 ? v / 2 : -((1 - v) / 2); }

// The controls' texts are shown as they stand: a "%" in them (a label's
// "Rate in %", say) is no format directive.
void ShowError(const std::u16string& text)
{
    if (Application)
        MessageBox(text, mfError | mfOKButton);
}

bool AskYesNo(const std::u16string& text)
{
    // Without an application nobody can be asked, and the answer counts as no.
    return Application && MessageBox(text, mfConfirmation | mfYesButton | mfNoButton) == cmYes;
}

} // namespace

TRect CenteredRect(TPoint ownerSize, int32_t width, int32_t height)
{
    TRect r(0, 0, width, height);
    r.Move((ownerSize.X - width) / 2, (ownerSize.Y - height) / 2);
    return r;
}

uint16_t MessageBox(std::u16string_view msg, std::span<const TFormatSlot> params, uint16_t flags)
{
    TGroup* owner = BoxOwner(flags);
    if (!owner)
        return cmCancel;
    return MessageBoxRect(CenteredRect(owner->Size, 40, 9), msg, params, flags);
}

uint16_t MessageBoxRect(const TRect& bounds, std::u16string_view msg, std::span<const TFormatSlot> params,
                        uint16_t flags)
{
    std::u16string text;
    FormatStr(text, msg, params);
    return MessageBoxRect(bounds, std::u16string_view(text), flags);
}

uint16_t MessageBox(std::u16string_view text, uint16_t flags)
{
    TGroup* owner = BoxOwner(flags);
    if (!owner)
        return cmCancel;
    return MessageBoxRect(CenteredRect(owner->Size, 40, 9), text, flags);
}

uint16_t MessageBoxRect(const TRect& bounds, std::u16string_view text, uint16_t flags)
{
    TGroup* owner = BoxOwner(flags);
    if (!owner)
        return cmCancel;
    // The two lowest flag bits pick one of four titles.
    TDialog* dialog = new TDialog(bounds, MsgBoxTitle[flags & 3]);
    const TPoint size = dialog->Size;
    dialog->Insert(new TStaticText(TRect(3, 2, size.X - 2, size.Y - 3), std::u16string(text)));

    TButton* buttons[4];
    int count = 0;
    // Starts at -2 because each button adds a gap and the last needs none. Two buttons of 10 make
    // 22, so in a box 40 wide they start at columns 9 and 21.
    int32_t total = -2;
    for (int i = 0; i < 4; ++i) {
        // Bits 0x0100 to 0x0800 each ask for one button, and the same index picks its label and
        // command.
        if (!(flags & (0x0100 << i)))
            continue;
        TButton* b = new TButton(TRect(0, 0, 10, 2), MsgBoxButtonLabel[i], MsgBoxButtonCommand[i], bfNormal);
        total += b->Size.X + 2;
        buttons[count++] = b;
    }
    int32_t x = FloorHalf(size.X - total);
    for (int i = 0; i < count; ++i) {
        dialog->Insert(buttons[i]);
        buttons[i]->MoveTo(x, size.Y - 3);
        x += buttons[i]->Size.X + 2;
    }
    dialog->SelectNext(false);

    const uint16_t result = owner->ExecView(dialog);
    TObject::Free(dialog);
    return result;
}

void InstallErrorBox()
{
    ErrorBoxHook = ShowError;
    ConfirmBoxHook = AskYesNo;
}

} // namespace korvane
