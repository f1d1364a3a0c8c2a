#pragma once
// TChDirDialog: changes the process's current directory. A name line with
// a history, the directory tree (from "/" down to the directory, then its
// subdirectories) and the buttons OK, Chdir, Revert, Cancel (and Help).
// Chdir, Enter or a double click in the tree shows the directory named in
// the line or focused in the tree; Revert goes back to the directory the
// dialog started in; OK makes the directory shown (or typed) the current
// one. A directory that cannot be read or entered is reported in an error
// box and the dialog stays where it was.
#include <cstdint>
#include <string>

#include "dialogs/dialog.h"
#include "dialogs/dirtreelist.h"
#include "dialogs/inputline.h"

namespace korvane {

enum : uint16_t {
    cdHelpButton = 0x0001, // "~H~elp", issuing cmHelp
};

class TChDirDialog : public TDialog {
public:
    // Starts in dir (empty: the current directory).
    TChDirDialog(uint16_t aOptions, uint8_t histId, const std::string& dir = {});

    TInputLine* DirInput = nullptr; // children
    TDirTreeList* DirList = nullptr;
    std::string Original; // the directory it started in

    const std::string& Directory() const { return DirList->Directory(); }

    // The dialog has no data record of its own.
    uint32_t DataSize() override;
    uint32_t DataAlign() override;
    void GetData(void* rec) override;
    void SetData(void* rec) override;
    // cmOK: the directory typed (or shown) must be entered.
    bool Valid(uint16_t command) override;
    void HandleEvent(TEvent& event) override;

    // Shows path (normalised); a failure shows an error box and changes
    // nothing.
    bool ShowDirectory(const std::string& path);
    // The directory the name line names, made absolute.
    std::string Target() const;
};

} // namespace korvane
