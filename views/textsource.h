#pragma once
// TTextSource: the bytes of a text viewer and where their lines start. A
// file is mapped into memory, not read; lines are found only as far as
// someone asks for them, and only every 64th line start is kept, so a file
// of a gigabyte opens at once and its index stays small. A line ends at LF
// (a CR before it is not part of the line). The file may grow (Refresh
// maps the new end and goes on indexing) or be cut short or replaced
// (Refresh starts over).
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

    // Maps the file; false with errno set when it cannot be opened.
    bool Open(const std::string& path);
    // Holds a copy of the text (UTF-8).
    void SetText(std::string text);
    void Close();

    // Looks at the file again. Returns true when its bytes changed: grown
    // (the new part is indexed as asked) or shorter or another file at the
    // path (indexed afresh).
    bool Refresh();

    std::string_view Bytes() const { return {data_, size_}; }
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
    // The bytes of line n without its line break (empty past the end).
    std::string_view Line(size_t n);
    // The byte offset where line n starts (the size past the end).
    size_t LineStart(size_t n);
    // The line that holds byte offset at.
    size_t LineOfOffset(size_t at);

    // The first offset at or after from where needle occurs (ASCII letters
    // compared without case when ignoreCase), or npos.
    size_t Find(std::string_view needle, size_t from, bool ignoreCase) const;
    // The last occurrence that starts before `before`, or npos.
    size_t FindBack(std::string_view needle, size_t before, bool ignoreCase) const;

    static constexpr size_t Step = 64; // lines per kept start

private:
    const char* data_ = nullptr;
    size_t size_ = 0;
    std::string text_;   // the text when not a file
    void* map_ = nullptr;
    size_t mapSize_ = 0;
    int fd_ = -1;
    std::string path_;
    ino_t inode_ = 0;
    dev_t device_ = 0;

    std::vector<size_t> starts_; // start of line k * Step
    size_t lines_ = 0;           // line starts found (line 0 always, when any)
    size_t scanned_ = 0;         // bytes looked at for line breaks
    bool final_ = false;         // the last line is counted (no more growth seen)

    void Reset();
    bool Map(size_t size);
    void ScanUntil(size_t lines, size_t offset);
};

} // namespace korvane
