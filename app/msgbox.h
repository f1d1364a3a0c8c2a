#pragma once
// Message boxes: ready-made modal dialogs with a formatted text and up to
// four standard buttons, called as plain functions; the result is the
// command of the button pressed (cmCancel for Esc or the close icon).
//
//   MessageBox(u"Delete %d files?", params, mfConfirmation | mfYesButton | mfNoButton)
//
// Titles and button labels come from the message-box texts (app/msgtext.h).
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "drivers/formatstr.h"
#include "objects/rect.h"
#include "terminal/utf8.h"

namespace korvane {

// Message-box flags: the low two bits pick the title, the others are
// independent.
enum : uint16_t {
    mfWarning = 0x0000,
    mfError = 0x0001,
    mfInformation = 0x0002,
    mfConfirmation = 0x0003,
    mfInsertInApp = 0x0080, // centred on, and run in, the application instead of the desktop
    mfYesButton = 0x0100,
    mfNoButton = 0x0200,
    mfOKButton = 0x0400,
    mfCancelButton = 0x0800,

    mfYesNoCancel = mfYesButton | mfNoButton | mfCancelButton,
    mfOKCancel = mfOKButton | mfCancelButton,
};

// A box of 40 by 9 cells centred on its owner, otherwise as MessageBoxRect.
// Its text is a format (FormatStr): "%" starts a directive.
uint16_t MessageBox(std::u16string_view msg, std::span<const TFormatSlot> params, uint16_t flags);
inline uint16_t MessageBox(std::u16string_view msg, std::nullptr_t, uint16_t flags)
{
    return MessageBox(msg, std::span<const TFormatSlot>(), flags);
}

// A dialog with bounds, titled by flags and 3, holding the text msg
// formatted with params and the buttons of flags (Yes, No, OK, Cancel in
// this order, centred on its third row from the bottom), run modally in
// the desktop (the application with mfInsertInApp) and freed. cmCancel when
// there is no application to run it in.
uint16_t MessageBoxRect(const TRect& bounds, std::u16string_view msg, std::span<const TFormatSlot> params,
                        uint16_t flags);
inline uint16_t MessageBoxRect(const TRect& bounds, std::u16string_view msg, std::nullptr_t, uint16_t flags)
{
    return MessageBoxRect(bounds, msg, std::span<const TFormatSlot>(), flags);
}

// The same with a text shown as it stands: a "%" in it is a percent sign.
// Typed texts come from Format (drivers/format.h):
//   MessageBox(Format(u"Delete %s?", name), mfConfirmation | mfYesButton | mfNoButton)
uint16_t MessageBox(std::u16string_view text, uint16_t flags);
uint16_t MessageBoxRect(const TRect& bounds, std::u16string_view text, uint16_t flags);
// The same with a UTF-8 text, shown as it stands.
inline uint16_t MessageBox(std::string_view text, uint16_t flags) { return MessageBox(FromUtf8(text), flags); }
inline uint16_t MessageBoxRect(const TRect& bounds, std::string_view text, uint16_t flags)
{
    return MessageBoxRect(bounds, FromUtf8(text), flags);
}

// The rectangle (0, 0, width, height) moved to the middle of an owner of
// the given size (negative when the owner is the smaller).
TRect CenteredRect(TPoint ownerSize, int32_t width, int32_t height);

// Makes the dialog controls report refused input in an error box with an
// OK button, and ask their yes-or-no questions (a file dialog replacing a
// file) in a box with Yes and No, whenever an application exists. The
// program constructor calls it.
void InstallErrorBox();

} // namespace korvane
