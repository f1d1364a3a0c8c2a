/*
 * Builds the tree's rows in one pass and serves the list viewer from them. NewDirectory reads the
 * directory first and only then replaces dir_ and items_, which GetText and FocusedPath look up by
 * index. FocusItem and SelectItem turn the viewer's calls into broadcasts to the owner, with the
 * list itself as the argument, so a receiver can ask FocusedPath for the path.
 */
#include "dialogs/dirtreelist.h"

#include "drivers/commands.h"
#include "views/group.h"

namespace korvane {

namespace {

std::u16string Indent(size_t depth) { return std::u16string(depth * 2, u' '); }

} // namespace

TDirTreeList::TDirTreeList(const TRect& bounds, TScrollBar* aScrollBar)
    : TListViewer(bounds, 1, nullptr, aScrollBar)
{
    SetRange(0);
}

bool TDirTreeList::NewDirectory(const std::string& dir, bool showHidden, TDirListing& failure)
{
    const std::string path = NormalizePath(dir);
    TDirOptions o;
    o.DirsOnly = true;
    o.ParentEntry = false;
    o.ShowHidden = showHidden;
    TDirListing subs;
    // Read into a local listing before any member changes: on failure the old tree stays whole,
    // and the caller gets the listing with its error.
    if (!ReadDirectory(path, o, subs)) {
        failure = std::move(subs);
        return false;
    }
    dir_ = path;
    items_.clear();
    items_.push_back({"/", u"/"});
    // The way down: each component one level deeper than the one above.
    size_t depth = 0;
    // For "/usr/lib" the cuts come at i = 4 ("/usr") and i = 8 ("/usr/lib"). The loop runs up to
    // path.size() itself because no slash follows the last component. The root is skipped, as its
    // row is already there.
    for (size_t i = 1; i <= path.size() && path != "/"; ++i) {
        if (i < path.size() && path[i] != '/')
            continue;
        const std::string prefix = path.substr(0, i);
        items_.push_back({prefix, Indent(depth) + u"\u2514\u2500" + DisplayName(BaseName(prefix))});
        ++depth;
    }
    // Taken before the subdirectories are appended, so it is the row of the directory itself: 2
    // for "/usr/lib".
    const int32_t current = int32_t(items_.size()) - 1;
    for (size_t i = 0; i < subs.Entries.size(); ++i) {
        const TDirEntry& e = subs.Entries[i];
        const bool last = i + 1 == subs.Entries.size();
        items_.push_back({JoinPath(path, e.Name), Indent(depth) + (last ? u"\u2514\u2500" : u"\u251C\u2500") +
                                                      DisplayName(e.Name)});
    }
    TopItem = 0;
    Focused = 0;
    SetRange(int32_t(items_.size()));
    FocusItem(current);
    DrawView();
    return true;
}

std::string TDirTreeList::FocusedPath() const
{
    if (Focused < 0 || Focused >= int32_t(items_.size()))
        return dir_;
    return items_[size_t(Focused)].Path;
}

std::u16string TDirTreeList::GetText(int32_t item, int32_t)
{
    if (item < 0 || item >= int32_t(items_.size()))
        return {};
    return items_[size_t(item)].Text;
}

void TDirTreeList::FocusItem(int32_t item)
{
    TListViewer::FocusItem(item);
    Message(Owner, evBroadcast, cmDirFocused, this);
}

void TDirTreeList::SelectItem(int32_t) { Message(Owner, evBroadcast, cmFileChosen, this); }

void TDirTreeList::HandleEvent(TEvent& event)
{
    if (event.What == evKeyDown && event.KeyCode == kbEnter) {
        if (Range > 0)
            SelectItem(Focused);
        ClearEvent(event);
        return;
    }
    TListViewer::HandleEvent(event);
}

} // namespace korvane
