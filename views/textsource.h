#pragma once
// TTextSource: the bytes of a text viewer and where their lines start. A
// file is read in blocks as they are needed (a few dozen kept), never
// whole; lines are found only as far as someone asks for them, and only
// every 64th line start is kept, so a file of a gigabyte opens at once and
// its index stays small. A line ends at LF (a CR before it is not part of
// the line). The file may grow (Refresh goes on indexing the new end) or be
// cut short or replaced (Refresh starts over). It is read, not mapped: a
// log cut short under a mapping would fault the program on its next look.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

class TTextSource {
public:
    TTextSource() = default;
    ~TTextSource();
    TTextSource(const TTextSource&) = delete;
    TTextSource& operator=(const TTextSource&) = delete;

    // Opens the file; false with errno set when it cannot be opened.
    bool Open(const std::string& path);
    // Holds a copy of the text (UTF-8).
    void SetText(std::string text);
    void Close();

    // Looks at the file again. Returns true when its bytes changed: grown
    // (the new part is indexed as asked) or shorter or another file at the
    // path (indexed afresh).
    bool Refresh();

    size_t Size() const { return size_; }
    const std::string& Path() const { return path_; }

    // Lines counted so far, and whether that is all of them.
    size_t KnownLines() const { return lines_; }
    bool Complete() const { return scanned_ >= size_ && final_; }
    // The number of lines when complete, else an estimate from the average
    // line length so far (never below what is known).
    size_t EstimatedLines() const;
    // Indexes up to line n (or the end); true when line n exists.
    bool HasLine(size_t n);
    // Indexes everything; the number of lines.
    size_t CountAll();
    // The bytes of line n without its line break (empty past the end), at
    // most MaxLine of them; valid until the next call.
    std::string_view Line(size_t n);
    // The byte offset where line n starts (the size past the end).
    size_t LineStart(size_t n);
    // The line that holds byte offset at.
    size_t LineOfOffset(size_t at);

    // The first offset at or after from where needle occurs (ASCII letters
    // compared without case when ignoreCase), or npos.
    size_t Find(std::string_view needle, size_t from, bool ignoreCase);
    // The last occurrence that starts before `before`, or npos.
    size_t FindBack(std::string_view needle, size_t before, bool ignoreCase);

    static constexpr size_t Step = 64;               // lines per kept start
    static constexpr size_t MaxLine = size_t(1) << 20; // bytes of a line given out
    static constexpr size_t BlockSize = size_t(1) << 16;
    static constexpr size_t CachedBlocks = 32;

private:
    size_t size_ = 0;
    std::string text_;   // the text when not read from the file in blocks
    bool inMemory_ = true;
    int fd_ = -1;
    std::string path_;
    ino_t inode_ = 0;
    dev_t device_ = 0;

    std::vector<size_t> starts_; // start of line k * Step
    size_t lines_ = 0;           // line starts found (line 0 always, when any)
    size_t scanned_ = 0;         // bytes looked at for line breaks
    bool final_ = false;         // the last line is counted (no more growth seen)

    struct TBlock {
        size_t index = size_t(-1);
        uint64_t used = 0;
        std::string bytes;
    };
    std::vector<TBlock> blocks_;
    uint64_t clock_ = 0;
    std::string line_;   // the line given out last

    void Reset();
    void DropBlocks();
    // The bytes from offset at to the end of its block (fewer at the end of
    // the file); valid until the next call.
    std::string_view Chunk(size_t at);
    // Calls f(chunk, offset of its first byte) for the bytes [from, to)
    // in order until f returns false.
    template <class F>
    void Scan(size_t from, size_t to, F&& f);
    // The offset just after the next LF at or after from (npos: none).
    size_t NextBreak(size_t from);
    void ScanUntil(size_t lines, size_t offset);
    bool MatchAt(size_t at, std::string_view needle, bool ignoreCase);
    // The first occurrence that starts in [from, to), or npos.
    size_t FindIn(std::string_view needle, size_t from, size_t to, bool ignoreCase);
};

} // namespace korvane
