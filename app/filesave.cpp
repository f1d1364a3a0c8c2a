/*
 * Reads files whole, stamps them and replaces them through a temporary file. SaveFileAtomically
 * works in a fixed order: resolve a link, check the target, create the temporary file, set its
 * owner and mode, write, sync, close, rename. The flag ok carries the first failure past the
 * remaining steps to a single cleanup, and the target's name is untouched until the rename.
 */
#include "app/filesave.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvane {

namespace {

// Closes a descriptor on every way out.
struct TFd {
    int fd = -1;
    ~TFd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

bool WriteAll(int fd, std::string_view bytes, int& error)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            // A signal interrupted the call before anything was written, so the same bytes are
            // tried again.
            if (errno == EINTR)
                continue;
            error = errno;
            return false;
        }
        // write may accept only part of the bytes; the loop goes on with the rest.
        bytes.remove_prefix(size_t(n));
    }
    return true;
}

std::string DirectoryOf(const std::string& path)
{
    // "a.txt" gives ".", "/a.txt" gives "/" and "/x/a.txt" gives "/x".
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

TFileStamp StampOf(const std::string& path)
{
    TFileStamp s;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return s;
    s.Exists = true;
    s.Directory = S_ISDIR(st.st_mode);
    s.Size = int64_t(st.st_size);
    s.ModifiedNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.Device = uint64_t(st.st_dev);
    s.Inode = uint64_t(st.st_ino);
    return s;
}

int ReadWholeFile(const std::string& path, std::vector<char>& bytes, size_t extra)
{
    TFd f;
    f.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (f.fd < 0)
        return errno;
    struct stat st;
    if (::fstat(f.fd, &st) != 0)
        return errno;
    if (S_ISDIR(st.st_mode))
        return EISDIR;
    bytes.clear();
    bytes.reserve(size_t(st.st_size) + extra);
    // Read to the end, whatever the size said (files that grow, pipes).
    size_t have = 0;
    for (;;) {
        // Keeps at least 4096 bytes free for each read: a capacity of 100 is raised to at least
        // 100 * 2 + 4096 = 4296.
        if (bytes.capacity() - have < 4096)
            bytes.reserve(bytes.capacity() * 2 + 4096);
        bytes.resize(bytes.capacity());
        const ssize_t n = ::read(f.fd, bytes.data() + have, bytes.size() - have);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            bytes.clear();
            return error;
        }
        if (n == 0)
            break;
        have += size_t(n);
    }
    // Cuts the size to what was read but keeps the capacity, which leaves the caller its spare
    // room.
    bytes.resize(have);
    return 0;
}

int SaveFileAtomically(const std::string& given, const std::vector<std::string_view>& pieces)
{
    std::string path = given;
    struct stat st;
    // lstat looks at the link itself, where stat would already have followed it.
    bool exists = ::lstat(path.c_str(), &st) == 0;
    if (exists && S_ISLNK(st.st_mode)) {
        // Save through the link, so it stays a link.
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved))
            path = resolved;
        exists = ::stat(path.c_str(), &st) == 0;
    }
    if (exists && S_ISDIR(st.st_mode))
        return EISDIR;
    // Renaming needs rights on the directory only, so without this check a write-protected file
    // would be replaced.
    if (exists && ::access(path.c_str(), W_OK) != 0)
        return errno;
    const size_t slash = path.rfind('/');
    // The temporary file sits beside the target because rename cannot cross file systems;
    // "/x/a.txt" gives "/x/.a.txt.XXXXXX".
    std::string temp = DirectoryOf(path) + "/." + (slash == std::string::npos ? path : path.substr(slash + 1)) +
                       ".XXXXXX";
    TFd f;
    f.fd = ::mkstemp(temp.data());
    if (f.fd < 0)
        return errno;
    int error = 0;
    mode_t mode;
    if (exists) {
        mode = st.st_mode & 07777;
        // The owner can be kept only by someone allowed to give files away.
        if (::fchown(f.fd, st.st_uid, st.st_gid) != 0)
            (void)::fchown(f.fd, uid_t(-1), st.st_gid);
    } else {
        // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives
        // a new file mode 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    // Comes after fchown, which may clear the set-user and set-group bits.
    bool ok = ::fchmod(f.fd, mode) == 0 || (error = errno, false);
    for (std::string_view piece : pieces)
        ok = ok && WriteAll(f.fd, piece, error);
    // The data must reach the disk before the rename, or a crash could leave the name pointing at
    // incomplete contents.
    ok = ok && (::fsync(f.fd) == 0 || (error = errno, false));
    const int fd = f.fd;
    // Closed by hand because close can report a late write error; -1 keeps the destructor from
    // closing it twice.
    f.fd = -1;
    if (::close(fd) != 0 && ok) {
        error = errno;
        ok = false;
    }
    ok = ok && (::rename(temp.c_str(), path.c_str()) == 0 || (error = errno, false));
    if (!ok) {
        ::unlink(temp.c_str());
        return error ? error : EIO;
    }
    // The rename itself is made durable by syncing the directory.
    TFd dir;
    dir.fd = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A failure here is ignored, since the new contents are already in place under the name.
    if (dir.fd >= 0)
        ::fsync(dir.fd);
    return 0;
}

std::string ErrorText(int error) { return std::strerror(error); }

} // namespace korvane
