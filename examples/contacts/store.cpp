/*
 * Keeps a contact list in memory in name order and moves it to and from a tab-separated text file.
 * Loading sorts the whole list once; later additions and replacements find their slot by binary
 * search with the same comparison, which works only while the list stays sorted. Edits set the
 * modified flag; starting a load or completing a save clears it.
 */
#include "store.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace {

// A field as it goes into the file: tabs and line breaks would cut it.
std::string Field(std::string out)
{
    for (char& c : out)
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    return out;
}

bool Before(const TContact& a, const TContact& b)
{
    // Upper-case ASCII letters sort with their lower-case ones.
    auto fold = [](unsigned char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; };
    return std::lexicographical_compare(a.name.begin(), a.name.end(), b.name.begin(), b.name.end(),
                                        [&](unsigned char x, unsigned char y) { return fold(x) < fold(y); });
}

} // namespace

bool TContactStore::Load(std::string& error)
{
    contacts_.clear();
    modified_ = false;
    std::ifstream in(path_);
    if (!in) {
        if (errno == ENOENT)
            return true;
        error = std::strerror(errno);
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        TContact c;
        const size_t tab1 = line.find('\t');
        // For "Ann\t555\tx" the tabs are at 3 and 7, so the phone is 3 characters from 4. With one
        // tab the phone takes the rest of the line; tabs after the second stay in the e-mail.
        const size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
        c.name = line.substr(0, tab1);
        if (tab1 != std::string::npos)
            c.phone = line.substr(tab1 + 1, tab2 == std::string::npos ? tab2 : tab2 - tab1 - 1);
        if (tab2 != std::string::npos)
            c.email = line.substr(tab2 + 1);
        contacts_.push_back(std::move(c));
    }
    std::stable_sort(contacts_.begin(), contacts_.end(), Before);
    return true;
}

bool TContactStore::Save(std::string& error)
{
    const std::string temporary = path_ + ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        for (const TContact& c : contacts_)
            out << Field(c.name) << '\t' << Field(c.phone) << '\t' << Field(c.email) << '\n';
        // Pushes buffered text out so that a write error shows in the check below, before the old
        // file is replaced.
        out.flush();
        if (!out) {
            error = std::strerror(errno ? errno : EIO);
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path_.c_str()) != 0) {
        error = std::strerror(errno);
        std::remove(temporary.c_str());
        return false;
    }
    modified_ = false;
    return true;
}

int TContactStore::Place(TContact c)
{
    // An equal name goes after those already there: "BOB" added to Ann, bob, Cy gets index 2.
    auto at = std::upper_bound(contacts_.begin(), contacts_.end(), c, Before);
    at = contacts_.insert(at, std::move(c));
    modified_ = true;
    return int(at - contacts_.begin());
}

int TContactStore::Add(TContact c) { return Place(std::move(c)); }

int TContactStore::Replace(int index, TContact c)
{
    // The index must be valid. Erasing first makes the returned index count without the old entry.
    contacts_.erase(contacts_.begin() + index);
    return Place(std::move(c));
}

void TContactStore::Remove(int index)
{
    contacts_.erase(contacts_.begin() + index);
    modified_ = true;
}
