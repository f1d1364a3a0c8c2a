#include "dialogs/validator.h"

namespace korvane {

TErrorBoxHook ErrorBoxHook = nullptr;

void ShowErrorBox(const std::u16string& text)
{
    if (ErrorBoxHook)
        ErrorBoxHook(text);
}

} // namespace korvane
