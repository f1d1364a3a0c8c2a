#include "views/textsource.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace korvane {

namespace {

// Files the system cannot map (or that claim no size, as those under
// /proc do) are read, up to this much.
constexpr size_t ReadLimit = size_t(64) << 20;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool EqualAt(const char* p, std::string_view needle, bool ignoreCase)
{
    if (!ignoreCase)
        return std::memcmp(p, needle.data(), needle.size()) == 0;
    for (size_t i = 0; i < needle.size(); ++i)
        if (Lower(p[i]) != Lower(needle[i]))
            return false;
    return true;
}

} // namespace

TTextSource::~TTextSource() { Close(); }

void TTextSource::Close()
{
    if (map_)
        munmap(map_, mapSize_);
    if (fd_ >= 0)
        close(fd_);
    map_ = nullptr;
    mapSize_ = 0;
    fd_ = -1;
    data_ = nullptr;
    size_ = 0;
    text_.clear();
    path_.clear();
    Reset();
}

void TTextSource::Reset()
{
    starts_.clear();
    lines_ = 0;
    scanned_ = 0;
    final_ = false;
    if (size_ > 0) {
        starts_.push_back(0);
        lines_ = 1;
    }
}

bool TTextSource::Map(size_t size)
{
    if (map_) {
        munmap(map_, mapSize_);
        map_ = nullptr;
        mapSize_ = 0;
    }
    data_ = nullptr;
    size_ = 0;
    if (size > 0) {
        void* m = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd_, 0);
        if (m != MAP_FAILED) {
            map_ = m;
            mapSize_ = size;
            data_ = static_cast<const char*>(m);
            size_ = size;
            return true;
        }
    }
    // Not mappable: read what there is.
    text_.clear();
    char buf[65536];
    off_t at = 0;
    for (;;) {
        const ssize_t n = pread(fd_, buf, sizeof buf, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || text_.size() >= ReadLimit)
            break;
        text_.append(buf, size_t(n));
        at += n;
    }
    data_ = text_.data();
    size_ = text_.size();
    return true;
}

bool TTextSource::Open(const std::string& path)
{
    Close();
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        const int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
        close(fd);
        errno = err;
        return false;
    }
    fd_ = fd;
    path_ = path;
    inode_ = st.st_ino;
    device_ = st.st_dev;
    Map(S_ISREG(st.st_mode) ? size_t(st.st_size) : 0);
    Reset();
    return true;
}

void TTextSource::SetText(std::string text)
{
    Close();
    text_ = std::move(text);
    data_ = text_.data();
    size_ = text_.size();
    Reset();
    final_ = true;
}

bool TTextSource::Refresh()
{
    if (fd_ < 0)
        return false;
    struct stat st, atPath;
    if (fstat(fd_, &st) != 0)
        return false;
    // Replaced (a log rotated): the file now at the path.
    if (stat(path_.c_str(), &atPath) == 0 && (atPath.st_ino != inode_ || atPath.st_dev != device_)) {
        const std::string path = path_;
        return Open(path);
    }
    const size_t size = S_ISREG(st.st_mode) ? size_t(st.st_size) : size_;
    if (size == size_)
        return false;
    const size_t oldSize = size_;
    const bool endedWithBreak = oldSize > 0 && data_[oldSize - 1] == '\n';
    Map(size);
    if (size_ < oldSize || oldSize == 0) {
        Reset();
        return true;
    }
    // Grown: a break that ended the old text now starts a line.
    if (endedWithBreak && scanned_ >= oldSize) {
        if (lines_ % Step == 0)
            starts_.push_back(oldSize);
        ++lines_;
    }
    return true;
}

void TTextSource::ScanUntil(size_t lines, size_t offset)
{
    while (scanned_ < size_ && (lines_ <= lines || scanned_ <= offset)) {
        const char* p = static_cast<const char*>(std::memchr(data_ + scanned_, '\n', size_ - scanned_));
        if (!p) {
            scanned_ = size_;
            break;
        }
        const size_t next = size_t(p - data_) + 1;
        scanned_ = next;
        if (next < size_) {
            if (lines_ % Step == 0)
                starts_.push_back(next);
            ++lines_;
        }
    }
    if (scanned_ >= size_)
        final_ = true;
}

size_t TTextSource::EstimatedLines() const
{
    if (scanned_ >= size_)
        return lines_;
    if (scanned_ == 0)
        return std::max(lines_, size_ / 80 + 1);
    const double perByte = double(lines_) / double(scanned_);
    return std::max(lines_, lines_ + size_t(double(size_ - scanned_) * perByte) + 1);
}

bool TTextSource::HasLine(size_t n)
{
    if (n >= lines_)
        ScanUntil(n, 0);
    return n < lines_;
}

size_t TTextSource::CountAll()
{
    ScanUntil(size_t(-1) - 1, size_);
    return lines_;
}

size_t TTextSource::LineStart(size_t n)
{
    if (!HasLine(n))
        return size_;
    size_t pos = starts_[n / Step];
    for (size_t i = n % Step; i > 0; --i) {
        const char* p = static_cast<const char*>(std::memchr(data_ + pos, '\n', size_ - pos));
        pos = p ? size_t(p - data_) + 1 : size_;
    }
    return pos;
}

std::string_view TTextSource::Line(size_t n)
{
    const size_t start = LineStart(n);
    if (start >= size_)
        return {};
    const char* p = static_cast<const char*>(std::memchr(data_ + start, '\n', size_ - start));
    size_t end = p ? size_t(p - data_) : size_;
    if (p && end > start && data_[end - 1] == '\r')
        --end;
    return {data_ + start, end - start};
}

size_t TTextSource::LineOfOffset(size_t at)
{
    if (lines_ == 0)
        return 0;
    at = std::min(at, size_);
    ScanUntil(0, at);
    const size_t k = size_t(std::upper_bound(starts_.begin(), starts_.end(), at) - starts_.begin()) - 1;
    size_t line = k * Step, pos = starts_[k];
    while (pos < at) {
        const char* p = static_cast<const char*>(std::memchr(data_ + pos, '\n', at - pos));
        if (!p)
            break;
        pos = size_t(p - data_) + 1;
        if (pos < size_)
            ++line;
    }
    return std::min(line, lines_ - 1);
}

size_t TTextSource::Find(std::string_view needle, size_t from, bool ignoreCase) const
{
    if (needle.empty() || needle.size() > size_)
        return std::string_view::npos;
    const size_t last = size_ - needle.size();
    if (!ignoreCase) {
        if (from > last)
            return std::string_view::npos;
        const void* p = memmem(data_ + from, size_ - from, needle.data(), needle.size());
        return p ? size_t(static_cast<const char*>(p) - data_) : std::string_view::npos;
    }
    for (size_t i = from; i <= last; ++i)
        if (Lower(data_[i]) == Lower(needle[0]) && EqualAt(data_ + i, needle, true))
            return i;
    return std::string_view::npos;
}

size_t TTextSource::FindBack(std::string_view needle, size_t before, bool ignoreCase) const
{
    if (needle.empty() || needle.size() > size_ || before == 0)
        return std::string_view::npos;
    size_t i = std::min(before - 1, size_ - needle.size());
    for (;; --i) {
        if (EqualAt(data_ + i, needle, ignoreCase))
            return i;
        if (i == 0)
            return std::string_view::npos;
    }
}

} // namespace korvane
