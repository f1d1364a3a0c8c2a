/*
 * Lets the user pick a directory by typing or from a tree, and makes it the process's current
 * directory when OK is accepted. Target turns the name line into a path, ShowDirectory loads that
 * path into the tree and the line, and Valid does the actual change. The tree reports focus and
 * choice by broadcasts, which HandleEvent copies back into the line.
 */
#include "dialogs/chdirdialog.h"

#include <unistd.h>

#include <cerrno>

#include "dialogs/button.h"
#include "dialogs/history.h"
#include "dialogs/label.h"
#include "drivers/commands.h"
#include "terminal/unicode.h"
#include "views/scrollbar.h"

namespace korvane {

TChDirDialog::TChDirDialog(uint16_t aOptions, uint8_t histId, const std::string& dir)
    : TDialog(TRect(0, 0, 56, 19), u"Change Directory")
{
    Options |= ofCentered;
    DirInput = new TInputLine(TRect(3, 3, 40, 4), 1024);
    Insert(DirInput);
    Insert(new TLabel(TRect(2, 2, 17, 3), u"Directory ~n~ame", DirInput));
    Insert(new THistory(TRect(40, 3, 43, 4), DirInput, histId));
    // The bar is made before the list, whose constructor takes it.
    auto* bar = new TScrollBar(TRect(40, 6, 41, 17));
    Insert(bar);
    DirList = new TDirTreeList(TRect(3, 6, 40, 17), bar);
    Insert(DirList);
    Insert(new TLabel(TRect(2, 5, 17, 6), u"Directory ~t~ree", DirList));

    Insert(new TButton(TRect(44, 3, 54, 5), u"O~K~", cmOK, bfDefault));
    Insert(new TButton(TRect(44, 6, 54, 8), u"~C~hdir", cmChDirButton, bfNormal));
    Insert(new TButton(TRect(44, 9, 54, 11), u"~R~evert", cmRevert, bfNormal));
    Insert(new TButton(TRect(44, 12, 54, 14), u"Cancel", cmCancel, bfNormal));
    if (aOptions & cdHelpButton)
        Insert(new TButton(TRect(44, 15, 54, 17), u"~H~elp", cmHelp, bfNormal));
    SelectNext(false);

    // Kept for Revert, and shown in the name line even when the tree had to fall back to the root.
    Original = dir.empty() ? CurrentDirectory() : NormalizePath(dir);
    TDirListing failure;
    if (!DirList->NewDirectory(Original, false, failure)) {
        // Not readable: the tree still shows the way down to it.
        DirList->NewDirectory("/", false, failure);
    }
    DirInput->Data = DisplayName(Original);
    DirInput->SelectAll(DirInput->GetState(sfSelected));
}

uint32_t TChDirDialog::DataSize() { return 0; }
uint32_t TChDirDialog::DataAlign() { return 1; }
void TChDirDialog::GetData(void*) {}
void TChDirDialog::SetData(void*) {}

std::string TChDirDialog::Target() const
{
    std::string typed;
    AppendUtf8(typed, DirInput->Data);
    // The line shows the focused directory as text; its bytes are the
    // tree's.
    const std::string focused = DirList->FocusedPath();
    if (DirInput->Data == DisplayName(focused))
        return focused;
    if (typed.empty())
        return DirList->Directory();
    // A relative name counts from the directory shown in the tree, not from the process's current
    // one: with /usr shown, "lib" means /usr/lib.
    return ResolvePath(DirList->Directory(), typed, HomeDirectory());
}

bool TChDirDialog::ShowDirectory(const std::string& path)
{
    TDirListing failure;
    const std::string target = NormalizePath(path);
    // The line is changed only after the tree has loaded, so a failure leaves both as they were.
    if (!DirList->NewDirectory(target, false, failure)) {
        ShowErrorBox(DirErrorText(failure.Error, target));
        return false;
    }
    DirInput->Data = DisplayName(target);
    DirInput->SelectAll(DirInput->GetState(sfSelected));
    return true;
}

bool TChDirDialog::Valid(uint16_t command)
{
    if (command != cmOK)
        return TDialog::Valid(command);
    if (!TDialog::Valid(command))
        return false;
    // Accepting cmOK has a side effect: when this returns true, the process has already moved to
    // the target.
    const std::string target = Target();
    if (target != DirList->Directory() && !ShowDirectory(target))
        return false;
    // Listing a directory and entering it need different permissions, so chdir can still fail
    // after the tree has shown it.
    if (chdir(target.c_str()) != 0) {
        ShowErrorBox(DirErrorText(DirErrorFromErrno(errno), target));
        return false;
    }
    return true;
}

void TChDirDialog::HandleEvent(TEvent& event)
{
    // The children and the base class come first; an event they clear no longer matches a case
    // below.
    TDialog::HandleEvent(event);
    switch (event.What) {
    case evCommand:
        if (event.Command == cmChDirButton) {
            ShowDirectory(Target());
            ClearEvent(event);
        } else if (event.Command == cmRevert) {
            ShowDirectory(Original);
            ClearEvent(event);
        }
        break;
    case evBroadcast:
        // The focus test keeps a broadcast from an unfocused tree from overwriting what is being
        // typed in the line.
        if (event.Command == cmDirFocused && event.InfoPtr == DirList && DirList->GetState(sfFocused)) {
            DirInput->Data = DisplayName(DirList->FocusedPath());
            DirInput->SelectAll(false);
            DirInput->DrawView();
        } else if (event.Command == cmFileChosen && event.InfoPtr == DirList) {
            ShowDirectory(DirList->FocusedPath());
        }
        break;
    default: break;
    }
}

} // namespace korvane
