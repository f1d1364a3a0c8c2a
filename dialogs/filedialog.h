#pragma once
// TFileDialog: the Open and Save as dialog. A name line with a history, the
// directory's entries in two columns, a check box for hidden files, a pane
// with the directory, the filter and the focused entry's size and time, and
// the buttons Open (or Save), Cancel and Help.
//
// What is typed into the name line is taken when the dialog is to end:
// wildcards ("*.txt;*.md") become the filter, a directory (also "..", "~",
// "~/..." and absolute paths) is entered, and a file ends the dialog: an
// Open dialog wants one that exists, a Save dialog asks before replacing
// one. Backspace in the empty line goes up. In the list, typing jumps to
// the first entry that begins with the letters typed; Enter, Space or a
// double click enters a directory or takes a file. A directory that cannot
// be read is reported in an error box and the dialog stays where it was.
// Names are bytes: one that is not UTF-8 is shown with U+FFFD, and picking
// it returns its real bytes.
#include <cstdint>
#include <string>

#include "dialogs/cluster.h"
#include "dialogs/dialog.h"
#include "dialogs/dirlist.h"
#include "dialogs/fileinfopane.h"
#include "dialogs/filelist.h"
#include "dialogs/inputline.h"

namespace korvane {

// Options of a file dialog.
enum : uint16_t {
    fdOpenButton = 0x0001, // "~O~pen": the file must exist
    fdSaveButton = 0x0002, // "~S~ave": asks before replacing a file
    fdHelpButton = 0x0008, // "~H~elp", issuing cmHelp
    fdNoReplacePrompt = 0x0010, // Save: the caller asks before replacing
};

// Asks a yes-or-no question; true for yes. The application layer installs
// a message box here; with none installed the answer is no, so nothing is
// replaced unasked.
using TConfirmBoxHook = bool (*)(const std::u16string& text);
extern TConfirmBoxHook& ConfirmBoxHook;

// The data record of a file dialog.
struct TFileDialogRec {
    std::u16string Name;     // the name line's text
    std::string Path;        // GetData: the chosen file's absolute path (bytes)
    uint32_t ShowHidden = 0; // 1: hidden files listed
};

// The name line: Backspace in it while it is empty asks for the directory
// above (cmFileGoUp).
class TFileInputLine : public TInputLine {
public:
    using TInputLine::TInputLine;
    void HandleEvent(TEvent& event) override;
};

class TFileDialog : public TDialog {
public:
    // wildCard: the first filter, possibly with a directory before it
    // ("~/notes/*.md"); the list starts in that directory, else in dir
    // (empty: the current directory). aOptions: fdOpenButton or
    // fdSaveButton, and fdHelpButton. histId names the name line's history.
    TFileDialog(const std::u16string& wildCard, std::u16string title, std::u16string inputName, uint16_t aOptions,
                uint8_t histId, const std::string& dir = {});

    // ---- Fields ----
    TFileInputLine* FileName = nullptr; // children
    TFileList* FileList = nullptr;
    TFileInfoPane* Info = nullptr;
    TCheckBoxes* Hidden = nullptr;
    uint16_t DialogOptions = 0;
    std::string Directory; // absolute, the one listed
    std::string WildCard = std::string(1, '*'); // the filter ("*" for every file)

    // The chosen file's absolute path (bytes), once the dialog has ended
    // with cmOK; empty before.
    const std::string& Chosen() const { return chosen_; }

    // The value: TFileDialogRec.
    uint32_t DataSize() override;
    uint32_t DataAlign() override;
    void GetData(void* rec) override;
    // The name (wildcards in it become the filter) and the hidden files.
    void SetData(void* rec) override;
    // cmOK takes what the name line holds (above); it is valid only when it
    // names a file to open or save.
    bool Valid(uint16_t command) override;
    void HandleEvent(TEvent& event) override;

    // Lists path (normalised), the focus on the entry named focusName when
    // there is one. A failure shows an error box and changes nothing.
    bool ChangeDirectory(const std::string& path, std::string_view focusName = {});
    // To the directory above, the focus on the one left.
    void GoUp();
    // The bytes the name line's text stands for: those of the entry last
    // focused in the list when the text is that entry's, else its UTF-8.
    std::string NameBytes() const;

private:
    std::string chosen_;
    TDirEntry picked_; // the entry last focused in the list
    bool Accept();
    bool ApplyWildcards(const std::string& bytes);
    TDirOptions ListOptions() const;
    void ShowName(const std::u16string& text);
    void Choose();
};

} // namespace korvane
