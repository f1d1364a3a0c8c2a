#pragma once
// TDirTreeList: a directory as a tree: "/" and each directory on the way
// down to it, one level deeper each, then its subdirectories. Moving the
// focus broadcasts cmDirFocused; Enter, Space or a double click
// broadcasts cmFileChosen, both with the list.
#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/dirlist.h"
#include "views/listviewer.h"

namespace korvane {

class TDirTreeList : public TListViewer {
public:
    TDirTreeList(const TRect& bounds, TScrollBar* aScrollBar);

    struct TItem {
        std::string Path;    // absolute, bytes
        std::u16string Text; // indented, with its branch
    };

    // Shows dir (absolute) with its subdirectories, hidden ones when asked;
    // the focus on dir. A directory that cannot be read changes nothing
    // and is reported in failure.
    bool NewDirectory(const std::string& dir, bool showHidden, TDirListing& failure);
    const std::string& Directory() const { return dir_; }
    const std::vector<TItem>& Items() const { return items_; }
    // The focused item's path (the directory shown when the list is empty).
    std::string FocusedPath() const;

    std::u16string GetText(int32_t item, int32_t maxLen) override;
    void FocusItem(int32_t item) override;
    void SelectItem(int32_t item) override;
    void HandleEvent(TEvent& event) override;

private:
    std::string dir_;
    std::vector<TItem> items_;
};

} // namespace korvane
