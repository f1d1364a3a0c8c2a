/*
 * Keeps copies of the directory, the filter and the focused entry and formats them into two rows
 * on each draw. SetEntry asks the file system once and stores the answer, so drawing works from
 * memory alone. SetDirectory has to come before SetEntry, because the entry's path is built from
 * the stored directory.
 */
#include "dialogs/fileinfopane.h"

#include <ctime>

#include "drivers/drawbuf.h"

namespace korvane {

namespace {

const uint8_t cpInfoPane[] = {1, 30};

// Widens byte by byte, which is right for ASCII only; it is used for the digits of a size.
std::u16string Ascii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// The end of s that fits in width cells, "…" before it when cut.
std::u16string Tail(const std::u16string& s, int width)
{
    if (width <= 0)
        return {};
    if (StrWidth(s) <= width)
        return s;
    // One cell is reserved for the mark: "/usr/lib" in 5 cells keeps "/lib" and gives "…/lib".
    size_t from = 0;
    while (from < s.size() && StrWidth(std::u16string_view(s).substr(from)) > width - 1)
        ++from;
    return u"\u2026" + s.substr(from);
}

} // namespace

TFileInfoPane::TFileInfoPane(const TRect& bounds) : TView(bounds) {}

void TFileInfoPane::SetDirectory(const std::string& dir, const std::string& wildCard)
{
    dir_ = dir;
    wildCard_ = wildCard;
    DrawView();
}

void TFileInfoPane::SetEntry(const TDirEntry* entry)
{
    hasEntry_ = entry != nullptr;
    if (entry) {
        // Copied, since the pointer leads into a listing the list may replace. With nullptr the
        // old copy stays, and hasEntry_ keeps it from being shown.
        entry_ = *entry;
        info_ = StatPath(entry->Name == ".." ? ParentPath(dir_) : JoinPath(dir_, entry->Name));
    }
    DrawView();
}

std::u16string TFileInfoPane::PathText() const { return DisplayName(JoinPath(dir_, wildCard_)); }

std::u16string TFileInfoPane::EntryText(int width) const
{
    if (!hasEntry_)
        return {};
    std::u16string right;
    if (info_.Ok) {
        right = info_.Directory ? u"Directory" : Ascii(std::to_string(info_.Size));
        right += u"  " + FormatFileTime(info_.MTime);
    } else if (entry_.Broken) {
        right = u"Broken link";
    }
    std::u16string name = entry_.Text;
    // Two cells are kept free between the columns. With width 30 and "1234  2026-12-21 16:03" (22
    // cells) the room is 6, so "report.txt" becomes "repor…".
    const int room = width - StrWidth(right) - 2;
    if (StrWidth(name) > room) {
        // Cut at a cluster: drop code units until it fits, then mark it.
        while (!name.empty() && StrWidth(name) > room - 1)
            name.pop_back();
        name += u'\u2026';
    }
    const int gap = width - StrWidth(name) - StrWidth(right);
    return name + std::u16string(size_t(gap > 1 ? gap : 1), u' ') + right;
}

PPalette TFileInfoPane::GetPalette() const { return cpInfoPane; }

void TFileInfoPane::Draw()
{
    const uint8_t color = uint8_t(GetColor(1));
    const int width = Size.X - 2;
    for (int y = 0; y < Size.Y; ++y) {
        TDrawBuffer b;
        MoveChar(b, 0, u" ", color, uint16_t(Size.X));
        if (y == 0)
            MoveStr(b, 1, Tail(PathText(), width), color);
        else if (y == 1)
            MoveStr(b, 1, EntryText(width), color);
        WriteLine(0, y, Size.X, 1, b);
    }
}

std::u16string FormatFileTime(int64_t seconds)
{
    const time_t t = time_t(seconds);
    struct tm tm;
    // A time that cannot be converted gives an empty text.
    if (!localtime_r(&t, &tm))
        return {};
    char buf[32];
    const size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &tm);
    return std::u16string(buf, buf + n);
}

} // namespace korvane
