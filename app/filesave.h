#pragma once
// Reading and saving a file as its bytes, and the stamp that tells whether
// it changed on disk since. A save never leaves a half-written file: the
// bytes go into a temporary file in the same directory, which is synced and
// then renamed over the original (taking the original's permissions and,
// where allowed, its owner). Errors leave the original as it was and come
// back as an errno value.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// What identifies a file's contents on disk, short of reading them.
struct TFileStamp {
    bool Exists = false;
    bool Directory = false;
    int64_t Size = 0;
    int64_t ModifiedNs = 0; // modification time in nanoseconds
    uint64_t Device = 0, Inode = 0;
    bool operator==(const TFileStamp&) const = default;
};

TFileStamp StampOf(const std::string& path);

// The whole file into bytes, with extra bytes of capacity reserved (room for
// an edit buffer's gap). 0, or the errno of what failed (EISDIR for a
// directory).
int ReadWholeFile(const std::string& path, std::vector<char>& bytes, size_t extra = 0);

// Writes the pieces, one after the other, as the file's new contents. A path
// that is a symbolic link saves to the file it points at. 0, or the errno:
// EISDIR for a directory in the way, EACCES for a file that may not be
// written, what writing gave (ENOSPC, EDQUOT, EFBIG, EIO) or renaming gave.
int SaveFileAtomically(const std::string& path, const std::vector<std::string_view>& pieces);

// The system's text for an errno value.
std::string ErrorText(int error);

} // namespace korvane
