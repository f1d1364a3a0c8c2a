/*
 * Ties an editor's text to a file on disk. Stamp records the file's state at the last load or
 * save, and SaveFile compares it with the disk to notice changes made elsewhere. Save, SaveAs and
 * the closing check in Valid all end in SaveFile, whose false result travels back up and keeps the
 * text open.
 */
#include "app/fileeditor.h"

#include "views/group.h"

namespace korvane {

TFileEditor::TFileEditor(const TRect& bounds, TScrollBar* aHScrollBar, TScrollBar* aVScrollBar,
                         TIndicator* aIndicator, std::string fileName)
    : TEditor(bounds, aHScrollBar, aVScrollBar, aIndicator), FileName(std::move(fileName))
{
    // A constructor cannot return failure, so the result is kept for Valid(cmValid) to report.
    if (!FileName.empty())
        loaded_ = LoadFile();
}

bool TFileEditor::LoadFile()
{
    // Taken before reading, so a change made during the read leaves a differing stamp and is
    // noticed at the next save.
    const TFileStamp stamp = StampOf(FileName);
    if (!stamp.Exists) {
        // A new file: it exists once saved.
        Stamp = stamp;
        SetText({});
        return true;
    }
    std::vector<char> bytes;
    const int error = ReadWholeFile(FileName, bytes, 64 * 1024);
    if (error != 0) {
        TEditorFileError e{FileName, ErrorText(error)};
        EditorDialog(edReadError, &e);
        return false;
    }
    Stamp = stamp;
    AdoptText(std::move(bytes));
    return true;
}

bool TFileEditor::SaveFile()
{
    // A directory in the way is an error of its own, below.
    const TFileStamp now = StampOf(FileName);
    // A file that appeared since a new name was opened differs from its stamp too and is asked
    // about; one that has vanished is simply written again.
    if (now.Exists && !now.Directory && now != Stamp) {
        std::string name = FileName;
        if (EditorDialog(edChangedOnDisk, &name) != cmYes)
            return false;
    }
    const int error = SaveFileAtomically(FileName, {Buffer.Front(), Buffer.Back()});
    if (error != 0) {
        TEditorFileError e{FileName, ErrorText(error)};
        EditorDialog(edWriteError, &e);
        return false;
    }
    // The save put a new file in place, so without a fresh stamp the next save would take it for a
    // foreign change.
    Stamp = StampOf(FileName);
    MarkSaved();
    // The window's title and indicator follow.
    if (Owner)
        Message(Owner, evBroadcast, cmUpdateTitle, this);
    return true;
}

bool TFileEditor::SaveAs()
{
    std::string name = FileName;
    if (EditorDialog(edSaveAs, &name) == cmCancel || name.empty())
        return false;
    const std::string old = FileName;
    const TFileStamp oldStamp = Stamp;
    FileName = name;
    // Another file: what is on disk there now is what gets replaced (the
    // dialog asked about it).
    Stamp = StampOf(FileName);
    if (!SaveFile()) {
        // A failed or declined save restores name and stamp together, since the stamp is only
        // meaningful for its own file.
        FileName = old;
        Stamp = oldStamp;
        return false;
    }
    return true;
}

void TFileEditor::UpdateCommands(bool enable)
{
    TEditor::UpdateCommands(enable);
    SetCmdState({cmSave, cmSaveAs}, enable);
}

bool TFileEditor::Save() { return FileName.empty() ? SaveAs() : SaveFile(); }

void TFileEditor::HandleEvent(TEvent& event)
{
    TEditor::HandleEvent(event);
    if (event.What != evCommand)
        return;
    switch (event.Command) {
    case cmSave:
        Save();
        ClearEvent(event);
        break;
    case cmSaveAs:
        SaveAs();
        ClearEvent(event);
        break;
    default:
        break;
    }
}

bool TFileEditor::Valid(uint16_t command)
{
    if (command == cmValid)
        return loaded_;
    if (!Modified())
        return true;
    std::string name = FileName;
    switch (EditorDialog(edSaveModify, &name)) {
    // A failed save, or a cancelled request for a name, yields false and so stops the closing.
    case cmYes: return Save();
    case cmNo: return true;
    default: return false;
    }
}

} // namespace korvane
