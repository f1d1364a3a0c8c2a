#pragma once
// The dialogs' process-wide state in one reset: the hooks the application
// installs (ErrorBoxHook, ConfirmBoxHook), the directory-opening seam
// (OpenDirHook) and a button press whose command is still on its way. The
// history store has its own (ResetHistoryState).

namespace korvane {

// Puts the hooks back as at program start (none installed, the real
// directory opening) and forgets a pending press. For test fixtures and a
// process that runs a new program.
void ResetDialogState();

} // namespace korvane
