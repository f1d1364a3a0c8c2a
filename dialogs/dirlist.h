#pragma once
// Reading directories for the file and directory dialogs, without views.
// A name is kept as the bytes the file system holds; its display text is
// those bytes read as UTF-8, each invalid sequence shown as U+FFFD, so a
// name that is not UTF-8 is still shown and still opened by its real
// bytes. Listings put directories first (with a trailing "/"), then files,
// each group in bytewise order of the names (which is code-point order for
// UTF-8): stable, and the same under every locale.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

struct TDirEntry {
    std::string Name;    // the bytes of the name
    std::u16string Text; // shown: the name as UTF-8, "/" after a directory
    bool Directory = false;
    bool Link = false;   // a symbolic link (Directory tells where it leads)
    bool Broken = false; // a link that leads nowhere (missing target, loop)
};

enum TDirError : uint8_t {
    deNone = 0,
    deNotFound,     // the directory does not exist (any more)
    deNoPermission, // it may not be read
    deNotDirectory, // the path names something else
    deLoop,         // symbolic links lead round in a circle
    deUnreadable,   // any other failure to read it
};

struct TDirOptions {
    // Patterns separated by ";" ("*.txt;*.md"), matched against the names of
    // files (directories are always listed); empty or "*" lists every file.
    std::string Wildcards;
    bool ShowHidden = false; // names starting with "."
    bool DirsOnly = false;
    bool ParentEntry = true; // a "../" entry first, except at "/"
};

struct TDirListing {
    std::string Path; // the directory read, as asked for
    std::vector<TDirEntry> Entries;
    TDirError Error = deNone;
    int Errno = 0;
};

// Reads path (an absolute directory) into a listing. On failure the listing
// holds no entries and says why; false then.
bool ReadDirectory(const std::string& path, const TDirOptions& options, TDirListing& out);

// Opens a directory stream the way ReadDirectory does; tests replace it to
// make a directory fail as they need (root reads even mode-000 directories).
// Returns a DIR* (as void*) or nullptr with errno set.
using TOpenDirHook = void* (*)(const char* path);
extern TOpenDirHook& OpenDirHook;
// The real opening back in OpenDirHook (ResetDialogState calls this).
void ResetOpenDirHook();

// Size and modification time of one entry, asked for only when shown.
struct TFileInfo {
    bool Ok = false;
    bool Directory = false;
    int64_t Size = 0;
    int64_t MTime = 0; // seconds since the epoch
};
TFileInfo StatPath(const std::string& path);

// The kind of failure an errno value stands for.
TDirError DirErrorFromErrno(int err);
// A message for a failed listing, naming the directory.
std::u16string DirErrorText(TDirError error, std::string_view path);

// The bytes as UTF-8, each maximal invalid sequence one U+FFFD.
std::u16string DisplayName(std::string_view bytes);

// Whether any of the ";"-separated patterns matches the whole name: "*" any
// run of bytes, "?" one character (one UTF-8 sequence), anything else
// itself. An empty pattern list matches everything.
bool MatchWildcards(std::string_view name, std::string_view patterns);
// True when text holds "*" or "?".
bool HasWildcards(std::string_view text);

// ---- Paths (absolute, "/"-separated bytes) ----
// base + "/" + name, without doubling the separator.
std::string JoinPath(std::string_view base, std::string_view name);
// The directory above path ("/" stays "/").
std::string ParentPath(std::string_view path);
// The last component of path (empty for "/").
std::string BaseName(std::string_view path);
// "." and empty components removed, ".." taking away the one before (never
// above "/"), no trailing "/".
std::string NormalizePath(std::string_view path);
// What the user typed, made absolute: "~" and "~/..." start at home, a
// leading "/" at the root, anything else at dir; then normalised.
std::string ResolvePath(std::string_view dir, std::string_view typed, std::string_view home);
// The process's home directory ($HOME, else "/").
std::string HomeDirectory();
// The process's current directory ("/" when it cannot be told).
std::string CurrentDirectory();

} // namespace korvane
