/*
 * Reads a directory into a sorted listing and supplies the wildcard and path helpers that go with
 * it. ReadDirectory opens through OpenDirHook, classifies and filters each entry, sorts
 * directories and files apart and then makes the display texts; a failure goes through Fail, which
 * leaves an empty listing with its errno and error kind. ParentPath, BaseName and ResolvePath all
 * rest on NormalizePath, which works on the text alone and never asks the file system.
 */
#include "dialogs/dirlist.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "terminal/unicode.h"

namespace korvane {

namespace {

// Wraps opendir because its DIR* result does not fit the void* signature of TOpenDirHook.
void* OpenDirectory(const char* path) { return opendir(path); }

} // namespace

TDirError DirErrorFromErrno(int err)
{
    switch (err) {
    case ENOENT: return deNotFound;
    case EACCES:
    case EPERM: return deNoPermission;
    case ENOTDIR: return deNotDirectory;
    case ELOOP: return deLoop;
    default: return deUnreadable;
    }
}

namespace {

bool Fail(TDirListing& out, int err)
{
    out.Entries.clear();
    out.Errno = err;
    out.Error = DirErrorFromErrno(err);
    return false;
}

bool IsDotOrDotDot(const char* n) { return n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)); }

// Whether the entry leads to a directory; links and file systems that do
// not tell the type are asked with a stat that follows links.
void Classify(int dirFd, const dirent* d, TDirEntry& e)
{
    if (d->d_type == DT_DIR) {
        e.Directory = true;
        return;
    }
    if (d->d_type != DT_LNK && d->d_type != DT_UNKNOWN)
        return;
    e.Link = d->d_type == DT_LNK;
    struct stat st;
    // The bare name is looked up relative to dirFd, so the process's current directory plays no
    // part.
    if (fstatat(dirFd, d->d_name, &st, 0) != 0) {
        // A link to nowhere or round in a circle: listed as a file.
        e.Broken = true;
        // Directory stays false, so DirsOnly drops the entry and wildcards apply to it.
        return;
    }
    e.Directory = S_ISDIR(st.st_mode);
}

// On a mismatch the last "*" takes in one more character and matching resumes behind it. For
// "a.b.txt" and "*.txt" the first "." matches but "b" is not "t", so the star grows to "a.b" and
// the rest fits.
bool MatchOne(std::string_view name, std::string_view pat)
{
    // Iterative match with one back-tracking point for the last "*".
    size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
    // Length of the character at i: the lead byte gives the expected length, cut short where
    // continuation bytes are missing. E2 82 followed by "a" counts as 2, and a stray byte as 1.
    auto seqLen = [&](size_t i) {
        const uint8_t b = uint8_t(name[i]);
        size_t len = b < 0xC0 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        size_t j = 1;
        while (j < len && i + j < name.size() && (uint8_t(name[i + j]) & 0xC0) == 0x80)
            ++j;
        return j;
    };
    while (n < name.size()) {
        // Tested before the literal comparison, or a "*" in the name would use up the pattern's
        // star as a plain byte.
        if (p < pat.size() && pat[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pat.size() && pat[p] == '?') {
            ++p;
            n += seqLen(n);
        } else if (p < pat.size() && pat[p] == name[n]) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            starN += seqLen(starN);
            n = starN;
        } else {
            return false;
        }
    }
    // Stars left over match an empty run: "a" fits "a**".
    while (p < pat.size() && pat[p] == '*')
        ++p;
    return p == pat.size();
}

// A setting, the tests' seam: how directories are opened. ResetDialogState
// puts the real one back.
struct TDirListHooks {
    TOpenDirHook OpenDirHook = OpenDirectory;
};
TDirListHooks Dh;

} // namespace

// A reference into Dh, so assigning a fresh TDirListHooks to Dh also resets what callers see here.
TOpenDirHook& OpenDirHook = Dh.OpenDirHook;

void ResetOpenDirHook() { Dh = TDirListHooks{}; }

bool ReadDirectory(const std::string& path, const TDirOptions& options, TDirListing& out)
{
    out.Path = path;
    out.Entries.clear();
    out.Error = deNone;
    out.Errno = 0;
    // Zeroed so that a hook returning nullptr without setting errno is reported as EIO, not as a
    // stale error.
    errno = 0;
    DIR* dir = static_cast<DIR*>((OpenDirHook ? OpenDirHook : OpenDirectory)(path.c_str()));
    if (!dir)
        return Fail(out, errno ? errno : EIO);
    const int fd = dirfd(dir);
    const bool allFiles = options.Wildcards.empty() || options.Wildcards == "*";
    std::vector<TDirEntry> dirs, files;
    for (;;) {
        // readdir returns nullptr both at the end and on an error, and only errno tells them
        // apart. It is cleared each round because the stat in Classify may have set it.
        errno = 0;
        const dirent* d = readdir(dir);
        if (!d)
            break;
        if (IsDotOrDotDot(d->d_name))
            continue;
        if (d->d_name[0] == '.' && !options.ShowHidden)
            continue;
        TDirEntry e;
        e.Name = d->d_name;
        Classify(fd, d, e);
        if (!e.Directory && (options.DirsOnly || (!allFiles && !MatchWildcards(e.Name, options.Wildcards))))
            continue;
        (e.Directory ? dirs : files).push_back(std::move(e));
    }
    // Saved at once, since closedir may overwrite errno.
    const int readErr = errno;
    closedir(dir);
    if (readErr != 0)
        return Fail(out, readErr);

    auto byName = [](const TDirEntry& a, const TDirEntry& b) { return a.Name < b.Name; };
    std::sort(dirs.begin(), dirs.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    const bool parent = options.ParentEntry && path != "/";
    out.Entries.reserve(dirs.size() + files.size() + (parent ? 1 : 0));
    if (parent) {
        TDirEntry up;
        up.Name = "..";
        up.Text = u"../";
        up.Directory = true;
        out.Entries.push_back(std::move(up));
    }
    for (auto& e : dirs) {
        e.Text = DisplayName(e.Name);
        e.Text += u'/';
        out.Entries.push_back(std::move(e));
    }
    for (auto& e : files) {
        e.Text = DisplayName(e.Name);
        out.Entries.push_back(std::move(e));
    }
    return true;
}

TFileInfo StatPath(const std::string& path)
{
    TFileInfo info;
    struct stat st;
    // Follows links; on failure Ok stays false and the other fields keep their zero defaults.
    if (stat(path.c_str(), &st) != 0)
        return info;
    info.Ok = true;
    info.Directory = S_ISDIR(st.st_mode);
    info.Size = int64_t(st.st_size);
    info.MTime = int64_t(st.st_mtime);
    return info;
}

std::u16string DirErrorText(TDirError error, std::string_view path)
{
    std::u16string what;
    switch (error) {
    case deNone: return {};
    case deNotFound: what = u"No such directory: "; break;
    case deNoPermission: what = u"No permission to read "; break;
    case deNotDirectory: what = u"Not a directory: "; break;
    case deLoop: what = u"Too many symbolic links: "; break;
    case deUnreadable: what = u"Cannot read "; break;
    }
    return what + DisplayName(path);
}

std::u16string DisplayName(std::string_view bytes) { return Utf8ToUtf16(bytes); }

bool MatchWildcards(std::string_view name, std::string_view patterns)
{
    bool any = false;
    size_t start = 0;
    // start may equal the size, where substr still gives an empty pattern; after the last pattern
    // it is size + 1 and the loop ends.
    while (start <= patterns.size()) {
        size_t end = patterns.find(';', start);
        if (end == std::string_view::npos)
            end = patterns.size();
        std::string_view pat = patterns.substr(start, end - start);
        while (!pat.empty() && pat.front() == ' ')
            pat.remove_prefix(1);
        while (!pat.empty() && pat.back() == ' ')
            pat.remove_suffix(1);
        if (!pat.empty()) {
            any = true;
            if (MatchOne(name, pat))
                return true;
        }
        start = end + 1;
    }
    // A list of only blanks and semicolons, such as " ; ", holds no pattern and so matches every
    // name.
    return !any;
}

bool HasWildcards(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

std::string JoinPath(std::string_view base, std::string_view name)
{
    std::string r(base);
    if (r.empty() || r.back() != '/')
        r += '/';
    r += name;
    return r;
}

std::string ParentPath(std::string_view path)
{
    const std::string p = NormalizePath(path);
    const size_t slash = p.rfind('/');
    // For "/usr" the slash is at 0 and the substring would be empty, so the root is returned
    // explicitly.
    if (slash == std::string::npos || slash == 0)
        return "/";
    return p.substr(0, slash);
}

std::string BaseName(std::string_view path)
{
    const std::string p = NormalizePath(path);
    const size_t slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

// "/a/./b//../c/" becomes "/a/c": ".." takes away "b". A relative path comes out absolute, "a/b"
// as "/a/b". Since links are not looked up, ".." after a link leads to the directory holding the
// link, not to the parent of its target.
std::string NormalizePath(std::string_view path)
{
    std::vector<std::string_view> parts;
    size_t i = 0;
    while (i < path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string_view::npos)
            j = path.size();
        const std::string_view part = path.substr(i, j - i);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = j + 1;
    }
    std::string r;
    for (auto part : parts) {
        r += '/';
        r += part;
    }
    return r.empty() ? "/" : r;
}

std::string ResolvePath(std::string_view dir, std::string_view typed, std::string_view home)
{
    // Only a lone "~" or "~/" means home; "~x" is an ordinary name under dir. With home "/h",
    // "~/doc" gives "/h/doc".
    if (typed == "~" || typed.starts_with("~/"))
        return NormalizePath(std::string(home) + "/" + std::string(typed.substr(1)));
    if (typed.starts_with("/"))
        return NormalizePath(typed);
    return NormalizePath(std::string(dir) + "/" + std::string(typed));
}

std::string HomeDirectory()
{
    const char* h = std::getenv("HOME");
    // An unset, empty or relative HOME falls back to "/".
    return h && *h == '/' ? NormalizePath(h) : "/";
}

std::string CurrentDirectory()
{
    std::string buf(4096, '\0');
    for (;;) {
        if (getcwd(buf.data(), buf.size()))
            return buf.c_str();
        // Only ERANGE, a buffer too small, is worth another try. The size doubles from 4096 to at
        // most 2 MiB before giving up.
        if (errno != ERANGE || buf.size() > (1u << 20))
            return "/";
        buf.resize(buf.size() * 2);
    }
}

} // namespace korvane
