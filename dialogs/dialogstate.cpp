/*
 * Clears two hooks directly and leaves the directory hook and the pending press to their own reset
 * functions.
 */
#include "dialogs/dialogstate.h"

#include "dialogs/button.h"
#include "dialogs/dirlist.h"
#include "dialogs/filedialog.h"
#include "dialogs/validator.h"

namespace korvane {

void ResetDialogState()
{
    ErrorBoxHook = nullptr;
    ConfirmBoxHook = nullptr;
    ResetOpenDirHook();
    DropPressCallback();
}

} // namespace korvane
