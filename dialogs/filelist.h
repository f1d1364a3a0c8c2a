#pragma once
// TFileList: the entries of one directory in a list viewer of columns
// (directories first with a trailing "/", then files). Typing jumps to the
// first entry that begins with the letters typed so far (compared without
// case); Backspace takes the last letter back, and with none left asks for
// the directory above. Every change of the focus is broadcast as
// cmFileFocused with the entry, so the name line and the information pane
// follow; Enter, Space or a double click broadcasts cmFileChosen.
#include <cstdint>
#include <string>

#include "dialogs/dirlist.h"
#include "views/listviewer.h"

namespace korvane {

class TFileList : public TListViewer {
public:
    // The bar follows the focus; a horizontal one suits a list of columns.
    TFileList(const TRect& bounds, int32_t aNumCols, TScrollBar* aScrollBar);

    // Shows a listing; the focus goes to the entry named
    // focusName (bytes) when there is one, else to the first.
    void NewListing(TDirListing&& listing, std::string_view focusName = {});
    const TDirListing& Listing() const { return listing_; }
    // The focused entry, nullptr in an empty list.
    const TDirEntry* FocusedEntry() const;
    // The index of the first entry whose text begins with prefix (without
    // case), or -1.
    int32_t FindPrefix(std::u16string_view prefix) const;
    const std::u16string& SearchText() const { return search_; }

    std::u16string GetText(int32_t item, int32_t maxLen) override;
    void FocusItem(int32_t item) override;
    void SelectItem(int32_t item) override;
    void HandleEvent(TEvent& event) override;
    void SetState(uint16_t aState, bool enable) override;

private:
    TDirListing listing_;
    std::u16string search_;
    bool searching_ = false; // the focus moves because of the search
    bool Search(TEvent& event);
};

} // namespace korvane
