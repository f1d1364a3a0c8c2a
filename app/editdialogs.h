#pragma once
// The dialogs of the editors: find, replace, go to line, the replace prompt,
// save as (the file dialog), and the message boxes for "Save changes?",
// files changed on disk, read and write errors and failed searches.
// StdEditorDialog answers EditorDialog's questions (views/editor.h) with
// them; a program installs it with `EditorDialog = StdEditorDialog;`.
#include <cstdint>
#include <string>

#include "views/editor.h"

namespace korvane {

class TDialog;

uint16_t StdEditorDialog(int dialog, void* info);

// The find and replace dialogs, filled from rec; they run modally and, unless
// cancelled, leave what was entered in rec.
TDialog* CreateFindDialog();
TDialog* CreateReplaceDialog();
uint16_t ExecFindDialog(TDialog* d, TFindDialogRec& rec);

} // namespace korvane
