/*
 * Holds one directory listing and lets the user move in it by keys or by typing a prefix.
 * HandleEvent takes Enter, then offers the key to Search, and leaves the rest to the list viewer.
 * Focus changes pass through FocusItem, which broadcasts the entry and ends the search unless
 * searching_ says that the search itself moved the focus. The broadcast pointer leads into
 * listing_ and holds only until the next NewListing.
 */
#include "dialogs/filelist.h"

#include <unicode/uchar.h>

#include "drivers/commands.h"
#include "views/group.h"

namespace korvane {

namespace {

// Folds one code unit to one code unit, so lengths stay equal and StartsWithFolded can compare by
// index. Halves of a surrogate pair stay as they are, so such characters must match exactly.
char16_t Fold(char16_t c) { return char16_t(u_foldCase(c, U_FOLD_CASE_DEFAULT)); }

bool StartsWithFolded(std::u16string_view text, std::u16string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (Fold(text[i]) != Fold(prefix[i]))
            return false;
    return true;
}

} // namespace

TFileList::TFileList(const TRect& bounds, int32_t aNumCols, TScrollBar* aScrollBar)
    : TListViewer(bounds, aNumCols, nullptr, aScrollBar)
{
    SetRange(0);
}

void TFileList::NewListing(TDirListing&& listing, std::string_view focusName)
{
    // The name may be one of the entries about to be replaced.
    const std::string focusCopy(focusName);
    focusName = focusCopy;
    listing_ = std::move(listing);
    search_.clear();
    TopItem = 0;
    Focused = 0;
    SetRange(int32_t(listing_.Entries.size()));
    // Stays 0, the first entry, when no name is given or none matches.
    int32_t focus = 0;
    if (!focusName.empty()) {
        for (size_t i = 0; i < listing_.Entries.size(); ++i) {
            if (listing_.Entries[i].Name == focusName) {
                focus = int32_t(i);
                break;
            }
        }
    }
    // An empty list has no item to focus, so the broadcast is sent by hand with nullptr; otherwise
    // receivers would go on showing an entry of the old listing.
    if (Range > 0)
        FocusItem(focus);
    else
        Message(Owner, evBroadcast, cmFileFocused, nullptr);
    DrawView();
}

const TDirEntry* TFileList::FocusedEntry() const
{
    if (Focused < 0 || Focused >= int32_t(listing_.Entries.size()))
        return nullptr;
    return &listing_.Entries[size_t(Focused)];
}

int32_t TFileList::FindPrefix(std::u16string_view prefix) const
{
    for (size_t i = 0; i < listing_.Entries.size(); ++i)
        if (StartsWithFolded(listing_.Entries[i].Text, prefix))
            return int32_t(i);
    return -1;
}

std::u16string TFileList::GetText(int32_t item, int32_t)
{
    if (item < 0 || item >= int32_t(listing_.Entries.size()))
        return {};
    return listing_.Entries[size_t(item)].Text;
}

void TFileList::FocusItem(int32_t item)
{
    TListViewer::FocusItem(item);
    if (!searching_)
        search_.clear();
    Message(Owner, evBroadcast, cmFileFocused, const_cast<TDirEntry*>(FocusedEntry()));
}

void TFileList::SelectItem(int32_t)
{
    search_.clear();
    Message(Owner, evBroadcast, cmFileChosen, this);
}

void TFileList::SetState(uint16_t aState, bool enable)
{
    TListViewer::SetState(aState, enable);
    // Without this, the first letter typed after coming back would extend the old prefix.
    if ((aState & sfFocused) && !enable)
        search_.clear();
}

// True means the key is used up, even if the focus did not move; false passes it on to the list
// viewer.
bool TFileList::Search(TEvent& event)
{
    if (event.KeyCode == kbBack) {
        if (search_.empty()) {
            Message(Owner, evBroadcast, cmFileGoUp, this);
            return true;
        }
        search_.pop_back();
        // The shorter prefix is searched from the top again, so the focus can jump back. When the
        // last letter goes, the focus stays where it is.
        const int32_t i = search_.empty() ? -1 : FindPrefix(search_);
        if (i >= 0) {
            // Set around the move because FocusItem would otherwise clear the prefix just typed.
            searching_ = true;
            MoveFocus(i);
            searching_ = false;
        }
        return true;
    }
    const char16_t ch = event.UnicodeChar;
    // Control characters and keys with Ctrl or Alt are not text and stay available to the list
    // viewer.
    if (ch < 0x20 || ch == 0x7F || (event.KeyShift & (kbCtrlShift | kbAltShift)))
        return false;
    if (ch == u' ' && search_.empty())
        return false; // Space chooses, as in every list
    std::u16string next = search_ + ch;
    // With "Makefile" before "main.cpp", "ma" finds the first and "mai" the second. A further "x"
    // finds nothing: search_ stays "mai", and the key is dropped.
    const int32_t i = FindPrefix(next);
    // The low half of a pair matches with its high half only.
    if (i >= 0 || (ch >= 0xD800 && ch < 0xDC00)) {
        search_ = std::move(next);
        if (i >= 0) {
            searching_ = true;
            MoveFocus(i);
            searching_ = false;
        }
    }
    return true;
}

void TFileList::HandleEvent(TEvent& event)
{
    if (event.What == evKeyDown && (Options & ofSelectable) && GetState(sfSelected)) {
        // Tested before Search, and cleared even when the list is empty.
        if (event.KeyCode == kbEnter) {
            if (Range > 0)
                SelectItem(Focused);
            ClearEvent(event);
            return;
        }
        if (Search(event)) {
            ClearEvent(event);
            return;
        }
    }
    TListViewer::HandleEvent(event);
}

} // namespace korvane
