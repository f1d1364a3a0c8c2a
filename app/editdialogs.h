#pragma once
// The dialogs of the editors: find, replace, go to line, the replace prompt,
// save as, and the message boxes for "Save changes?", files changed on disk,
// read and write errors and failed searches; save as and open go through
// the file dialog. StdEditorDialog answers
// EditorDialog's questions (views/editor.h) with them; a program installs
// it with `EditorDialog = StdEditorDialog;`.
#include <cstdint>
#include <string>

#include "views/editor.h"

namespace korvane {

class TDialog;

uint16_t StdEditorDialog(int dialog, void* info);

// The history of the names typed into the editors' file dialogs.
constexpr uint8_t hiEditorFiles = 40;

// The Open dialog of the editors: the chosen file's path, or an empty one
// when it was cancelled.
std::string ChooseFileToOpen();

// The find and replace dialogs, filled from rec; they run modally and, unless
// cancelled, leave what was entered in rec.
TDialog* CreateFindDialog();
TDialog* CreateReplaceDialog();
uint16_t ExecFindDialog(TDialog* d, TFindDialogRec& rec);

} // namespace korvane
