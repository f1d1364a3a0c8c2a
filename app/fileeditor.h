#pragma once
// TFileEditor: an editor over a file. It loads the file's bytes, saves them
// atomically (app/filesave.h), asks before overwriting a file that changed
// on disk since it was loaded, shows every error in a message box without
// losing the text, and asks whether to save the changes before it is closed
// (Valid). Questions go through EditorDialog (views/editor.h).
#include <string>

#include "app/filesave.h"
#include "views/editor.h"

namespace korvane {

class TFileEditor : public TEditor {
public:
    // An empty name is a new text ("Untitled"); a name that does not exist
    // yet is a new file of that name.
    TFileEditor(const TRect& bounds, TScrollBar* aHScrollBar, TScrollBar* aVScrollBar, TIndicator* aIndicator,
                std::string fileName);

    std::string FileName; // as given, in the system's bytes
    TFileStamp Stamp;     // the file on disk as last loaded or saved

    // cmSave and cmSaveAs.
    void HandleEvent(TEvent& event) override;
    // cmValid: the file could be read. Any other command (closing,
    // quitting): a modified text asks whether to save it first; Cancel, or
    // a save that fails, keeps it open.
    bool Valid(uint16_t command) override;
    // cmSave and cmSaveAs too.
    void UpdateCommands(bool enable = true) override;

    // Reads FileName; false (after telling why) when it cannot be read.
    bool LoadFile();
    // Saves under FileName, or asks for a name when there is none.
    bool Save();
    // Asks for a name, then saves under it.
    bool SaveAs();
    // Saves under FileName, asking first when the file changed on disk.
    bool SaveFile();

private:
    bool loaded_ = true;
};

} // namespace korvane
