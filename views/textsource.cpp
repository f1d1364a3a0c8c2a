/*
 * Serves the bytes of an open file, or of a string held in memory, and works out on demand where
 * their lines start. Chunk fetches the bytes, from text_ or from a small cache of file blocks, and
 * Scan walks those chunks for counting, line reading and searching. ScanUntil moves scanned_
 * forward and adds to lines_ and starts_, so the line lookups call it before they use that index.
 * Refresh compares the file with what was measured and then either extends this state or starts it
 * again.
 */
#include "views/textsource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace korvane {

namespace {

// Files that claim no size (those under /proc) or are no regular files are
// read whole when opened, up to this much.
constexpr size_t ReadLimit = size_t(64) << 20;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool Same(char a, char b, bool ignoreCase) { return ignoreCase ? Lower(a) == Lower(b) : a == b; }

} // namespace

TTextSource::~TTextSource() { Close(); }

// Open and SetText call this first, so a failed Open leaves an empty source, not the old text.
// Reset must come after size_ is set to 0, because it looks at it.
void TTextSource::Close()
{
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
    size_ = 0;
    inMemory_ = true;
    text_.clear();
    path_.clear();
    DropBlocks();
    Reset();
}

void TTextSource::DropBlocks()
{
    blocks_.clear();
    line_.clear();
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
    if (S_ISREG(st.st_mode) && st.st_size > 0) {
        inMemory_ = false;
        size_ = size_t(st.st_size);
    } else {
        // Read what there is, now.
        char buf[65536];
        for (;;) {
            const ssize_t n = read(fd_, buf, sizeof buf);
            if (n < 0 && errno == EINTR)
                continue;
            // A read error counts as the end of the data. The limit is tested before the append,
            // so the text can pass it by less than one buffer.
            if (n <= 0 || text_.size() >= ReadLimit)
                break;
            text_.append(buf, size_t(n));
        }
        size_ = text_.size();
    }
    Reset();
    return true;
}

void TTextSource::SetText(std::string text)
{
    Close();
    text_ = std::move(text);
    size_ = text_.size();
    Reset();
    // No more bytes can arrive, but Complete still waits until the scan has reached size_; an
    // empty text is complete at once.
    final_ = true;
}

// Finds the block that holds at, loads it if it is not cached, and returns the rest of it: offset
// 70000 lies in block 1, 4464 bytes in. In memory the whole remaining text is one chunk. An empty
// result means the end, or a file that gave fewer bytes than were measured.
std::string_view TTextSource::Chunk(size_t at)
{
    if (at >= size_)
        return {};
    if (inMemory_)
        return std::string_view(text_).substr(at);
    if (blocks_.empty())
        blocks_.reserve(CachedBlocks); // chunks given out stay where they are
    const size_t index = at / BlockSize;
    TBlock* slot = nullptr;
    for (TBlock& b : blocks_)
        if (b.index == index)
            slot = &b;
    if (!slot) {
        if (blocks_.size() < CachedBlocks) {
            blocks_.emplace_back();
            slot = &blocks_.back();
        } else {
            // The cache is full, so the block used longest ago is overwritten; views into it are
            // no longer good.
            slot = &*std::min_element(blocks_.begin(), blocks_.end(),
                                      [](const TBlock& a, const TBlock& b) { return a.used < b.used; });
        }
        slot->index = index;
        slot->bytes.resize(BlockSize);
        size_t got = 0;
        const size_t want = std::min(BlockSize, size_ - index * BlockSize);
        while (got < want) {
            const ssize_t n = pread(fd_, slot->bytes.data() + got, want - got, off_t(index * BlockSize + got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break; // cut short since it was measured: Refresh will see it
            got += size_t(n);
        }
        slot->bytes.resize(got);
    }
    slot->used = ++clock_;
    const size_t skip = at - index * BlockSize;
    if (skip >= slot->bytes.size())
        return {};
    return std::string_view(slot->bytes).substr(skip);
}

// Each chunk is cut to the range before f sees it. An empty chunk ends the walk, so with a file
// cut short f may see fewer bytes than the range has.
template <class F>
void TTextSource::Scan(size_t from, size_t to, F&& f)
{
    to = std::min(to, size_);
    while (from < to) {
        std::string_view c = Chunk(from);
        if (c.empty())
            return;
        if (c.size() > to - from)
            c = c.substr(0, to - from);
        if (!f(c, from))
            return;
        from += c.size();
    }
}

size_t TTextSource::NextBreak(size_t from)
{
    size_t found = std::string_view::npos;
    Scan(from, size_, [&](std::string_view c, size_t at) {
        const void* p = std::memchr(c.data(), '\n', c.size());
        if (!p)
            return true;
        found = at + size_t(static_cast<const char*>(p) - c.data()) + 1;
        return false;
    });
    return found;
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
        // Open clears path_ before it opens, so the name is copied first.
        const std::string path = path_;
        return Open(path);
    }
    if (!S_ISREG(st.st_mode))
        return false;
    const size_t size = size_t(st.st_size);
    if (size == size_)
        return false;
    const size_t oldSize = size_;
    bool endedWithBreak = false;
    if (size > oldSize && oldSize > 0) {
        const std::string_view last = Chunk(oldSize - 1);
        endedWithBreak = !last.empty() && last[0] == '\n';
    }
    // The last block was read only up to the old end; kept, it would hide the new bytes.
    DropBlocks();
    if (inMemory_) {
        // Read whole when opened: read whole again.
        const std::string path = path_;
        return Open(path);
    }
    size_ = size;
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

// Goes on from scanned_ until line number lines is known and the position is past offset, or the
// bytes run out. A caller that needs one of the two bounds passes 0 for the other.
void TTextSource::ScanUntil(size_t lines, size_t offset)
{
    Scan(scanned_, size_, [&](std::string_view c, size_t at) {
        const char* p = c.data();
        const char* end = p + c.size();
        while ((lines_ <= lines || at + size_t(p - c.data()) <= offset) && p < end) {
            const void* q = std::memchr(p, '\n', size_t(end - p));
            if (!q) {
                p = end;
                break;
            }
            p = static_cast<const char*>(q) + 1;
            const size_t next = at + size_t(p - c.data());
            if (next < size_) {
                if (lines_ % Step == 0)
                    starts_.push_back(next);
                ++lines_;
            }
        }
        scanned_ = at + size_t(p - c.data());
        return p == end;
    });
    if (scanned_ >= size_)
        final_ = true;
}

// Carries the line density so far over to the bytes not scanned. With 25 lines in the first 1600
// of 4800 bytes that is 25 + 50 + 1 = 76. Before any scan, 80 bytes a line are assumed.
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
    for (size_t i = n % Step; i > 0 && pos < size_; --i) {
        const size_t next = NextBreak(pos);
        pos = next == std::string_view::npos ? size_ : next;
    }
    return pos;
}

std::string_view TTextSource::Line(size_t n)
{
    const size_t start = LineStart(n);
    if (start >= size_)
        return {};
    line_.clear();
    bool broken = false;
    // One byte past MaxLine is looked at, so an LF right after MaxLine bytes is still seen and a
    // CR before it can be dropped.
    Scan(start, std::min(size_, start + MaxLine + 1), [&](std::string_view c, size_t) {
        const void* p = std::memchr(c.data(), '\n', c.size());
        const size_t take = p ? size_t(static_cast<const char*>(p) - c.data()) : c.size();
        line_.append(c.data(), std::min(take, MaxLine + 1 - line_.size()));
        broken = p != nullptr;
        return !broken && line_.size() <= MaxLine;
    });
    if (broken && !line_.empty() && line_.back() == '\r')
        line_.pop_back();
    if (line_.size() > MaxLine)
        line_.resize(MaxLine);
    return line_;
}

// Indexes past at, takes the last kept start not beyond it and counts the breaks from there. An
// offset at or past the end gives the last line.
size_t TTextSource::LineOfOffset(size_t at)
{
    if (lines_ == 0)
        return 0;
    at = std::min(at, size_);
    ScanUntil(0, at);
    // starts_[0] is 0, so upper_bound cannot return the beginning and the subtraction cannot wrap.
    const size_t k = size_t(std::upper_bound(starts_.begin(), starts_.end(), at) - starts_.begin()) - 1;
    size_t line = k * Step;
    Scan(starts_[k], at, [&](std::string_view c, size_t base) {
        for (const char* p = c.data(); (p = static_cast<const char*>(
                                            std::memchr(p, '\n', size_t(c.data() + c.size() - p))));) {
            ++p;
            if (base + size_t(p - c.data()) < size_)
                ++line;
        }
        return true;
    });
    return std::min(line, lines_ - 1);
}

bool TTextSource::MatchAt(size_t at, std::string_view needle, bool ignoreCase)
{
    size_t i = 0;
    bool same = true;
    Scan(at, at + needle.size(), [&](std::string_view c, size_t) {
        for (char ch : c)
            if (!Same(ch, needle[i++], ignoreCase)) {
                same = false;
                return false;
            }
        return true;
    });
    // A needle that runs past the end of the text leaves i short of its size, which is no match.
    return same && i == needle.size();
}

size_t TTextSource::FindIn(std::string_view needle, size_t from, size_t to, bool ignoreCase)
{
    if (needle.empty() || needle.size() > size_)
        return std::string_view::npos;
    // Keeps to starts where the needle still fits: in 10 bytes a needle of 3 can start at 0 to 7,
    // so to is at most 8.
    to = std::min(to, size_ - needle.size() + 1);
    size_t found = std::string_view::npos;
    // Candidates by their first byte, chunk by chunk; one that runs past its
    // chunk is checked across the next (the chunk in hand stays cached: it
    // is the one used last).
    Scan(from, to, [&](std::string_view c, size_t base) {
        for (size_t i = 0; i < c.size(); ++i) {
            if (!Same(c[i], needle[0], ignoreCase))
                continue;
            bool same = true;
            if (needle.size() <= c.size() - i) {
                for (size_t j = 1; j < needle.size() && same; ++j)
                    same = Same(c[i + j], needle[j], ignoreCase);
            } else {
                same = MatchAt(base + i, needle, ignoreCase);
            }
            if (same) {
                found = base + i;
                return false;
            }
        }
        return true;
    });
    return found;
}

size_t TTextSource::Find(std::string_view needle, size_t from, bool ignoreCase)
{
    return FindIn(needle, from, size_, ignoreCase);
}

size_t TTextSource::FindBack(std::string_view needle, size_t before, bool ignoreCase)
{
    if (needle.empty() || needle.size() > size_ || before == 0)
        return std::string_view::npos;
    // Backwards a block at a time, each searched forward for its last match.
    size_t end = std::min(before, size_ - needle.size() + 1);
    while (end > 0) {
        const size_t begin = end > BlockSize ? end - BlockSize : 0;
        size_t best = std::string_view::npos;
        for (size_t at = begin;;) {
            const size_t hit = FindIn(needle, at, end, ignoreCase);
            if (hit == std::string_view::npos)
                break;
            best = hit;
            // One byte on, not past the match, so overlapping matches count: in aaa the last aa
            // starts at 1.
            at = hit + 1;
        }
        if (best != std::string_view::npos)
            return best;
        end = begin;
    }
    return std::string_view::npos;
}

} // namespace korvane
