#pragma once
// TFileInfoPane: two rows under a file list. The first shows the directory
// and the filter, the second the focused entry with its size (or that it
// is a directory) and its modification time, which are asked of the file
// system only for the entry shown.
#include <string>

#include "dialogs/dirlist.h"
#include "views/view.h"

namespace korvane {

class TFileInfoPane : public TView {
public:
    explicit TFileInfoPane(const TRect& bounds);

    // Shows the directory and the filter (bytes) on the first row.
    void SetDirectory(const std::string& dir, const std::string& wildCard);
    // Shows an entry of that directory (nullptr: none) on the second row.
    void SetEntry(const TDirEntry* entry);

    // The two rows as drawn (for the dialog's tests and callers that show
    // them elsewhere).
    std::u16string PathText() const;
    std::u16string EntryText(int width) const;

    // One entry into the dialog palette: the information pane.
    PPalette GetPalette() const override;
    void Draw() override;

private:
    std::string dir_, wildCard_;
    bool hasEntry_ = false;
    TDirEntry entry_;
    TFileInfo info_;
};

// "2026-12-21 16:03" in local time.
std::u16string FormatFileTime(int64_t seconds);

} // namespace korvane
