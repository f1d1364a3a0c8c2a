#include "dialogs/validator.h"

namespace korvane {

namespace {

// A setting: the hook the application installs at its construction; no
// start-up of the dialogs changes it, ResetDialogState takes it away.
struct TValidatorHooks {
    TErrorBoxHook ErrorBoxHook = nullptr;
};
TValidatorHooks Vh;

} // namespace

TErrorBoxHook& ErrorBoxHook = Vh.ErrorBoxHook;

void ShowErrorBox(const std::u16string& text)
{
    if (ErrorBoxHook)
        ErrorBoxHook(text);
}

} // namespace korvane
