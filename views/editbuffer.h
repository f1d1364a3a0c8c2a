#pragma once
// TEditBuffer: the bytes of a text, held as they came (a file's bytes are
// kept: invalid UTF-8, NUL bytes, each line break as it was), in a gap buffer,
// with an index of where every line starts. A line ends at LF, CR LF or a CR
// alone; a text that ends with a break has an empty last line. Edits near
// one place cost what they cost in a small text: the line index keeps its
// own gap, and the starts after it are counted from the end of the text, so
// an edit moves none of them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// The line break a text uses for the lines typed into it.
enum TLineEnding : uint8_t { leLF, leCRLF, leCR };

class TEditBuffer {
public:
    TEditBuffer();

    // Replaces the whole text; the line ending becomes the text's first
    // break (LF when it has none).
    void Assign(std::string_view bytes);
    // The same, taking over the bytes without copying them.
    void Adopt(std::vector<char>&& bytes);

    size_t Length() const { return b_.size() - (ge_ - gs_); }
    char At(size_t i) const { return i < gs_ ? b_[i] : b_[i + (ge_ - gs_)]; }
    // A copy of the bytes [a, e).
    std::string Text(size_t a, size_t e) const;
    std::string Bytes() const { return Text(0, Length()); }
    // The bytes [a, e) in one piece (moves the gap out of the way).
    std::string_view View(size_t a, size_t e);
    // The two pieces of the whole text, before and after the gap.
    std::string_view Front() const { return std::string_view(b_.data(), gs_); }
    std::string_view Back() const { return std::string_view(b_.data() + ge_, b_.size() - ge_); }

    // Replaces the bytes [p, p + count) with text.
    void Replace(size_t p, size_t count, std::string_view text);
    void Insert(size_t p, std::string_view text) { Replace(p, 0, text); }
    void Erase(size_t p, size_t count) { Replace(p, count, {}); }

    // Lines, counted from 0.
    size_t LineCount() const { return ls_.size() - lgapLen_; }
    size_t LineStart(size_t line) const
    {
        return line < lgap_ ? size_t(ls_[line]) : Length() - size_t(ls_[line + lgapLen_]);
    }
    // Where the line's text ends (before its break).
    size_t LineEnd(size_t line) const;
    // Where the next line starts (the length for the last line).
    size_t LineNext(size_t line) const { return line + 1 < LineCount() ? LineStart(line + 1) : Length(); }
    // The line that holds byte pos (the last line for the length).
    size_t LineOf(size_t pos) const;
    // The line's text, without its break.
    std::string_view Line(size_t line) { return View(LineStart(line), LineEnd(line)); }

    TLineEnding Ending = leLF;
    std::string_view EndingBytes() const;

    // The first match of needle at or after from, or npos. Without
    // matchCase, ASCII letters match either case.
    size_t Find(std::string_view needle, size_t from, bool matchCase) const;
    static constexpr size_t npos = size_t(-1);

private:
    void MoveGap(size_t p);
    void GrowGap(size_t n);
    void MoveLineGap(size_t k);
    void InsertStart(size_t s);
    bool IsStart(size_t s) const;
    void Index();

    std::vector<char> b_;
    size_t gs_ = 0, ge_ = 0;          // the byte gap [gs_, ge_)
    std::vector<uint64_t> ls_;        // line starts, with a gap at lgap_
    size_t lgap_ = 0, lgapLen_ = 0;
};

} // namespace korvane
