#include "views/editbuffer.h"

#include <algorithm>
#include <cstring>

namespace korvane {

namespace {

constexpr size_t MinGap = 64 * 1024;
constexpr size_t MinLineGap = 256;

} // namespace

TEditBuffer::TEditBuffer() { Assign({}); }

void TEditBuffer::Assign(std::string_view bytes)
{
    std::vector<char> v;
    v.reserve(bytes.size() + MinGap);
    v.assign(bytes.begin(), bytes.end());
    Adopt(std::move(v));
}

void TEditBuffer::Adopt(std::vector<char>&& bytes)
{
    b_ = std::move(bytes);
    gs_ = b_.size();
    const size_t gap = std::max(MinGap, b_.capacity() - b_.size());
    b_.resize(b_.size() + gap);
    ge_ = b_.size();
    Index();
}

// Every line start of the whole text, and the line ending of its first break.
void TEditBuffer::Index()
{
    ls_.clear();
    lgap_ = lgapLen_ = 0;
    ls_.push_back(0);
    const char* d = b_.data();
    const size_t n = gs_; // the gap is at the end after Adopt
    const bool anyCr = std::memchr(d, '\r', n) != nullptr;
    Ending = leLF;
    bool endingKnown = false;
    if (!anyCr) {
        for (const char* p = d; (p = static_cast<const char*>(std::memchr(p, '\n', size_t(d + n - p))));) {
            ++p;
            ls_.push_back(uint64_t(p - d));
        }
    } else {
        for (size_t i = 0; i < n; ++i) {
            if (d[i] == '\n' || (d[i] == '\r' && (i + 1 == n || d[i + 1] != '\n'))) {
                if (!endingKnown) {
                    Ending = d[i] == '\n' ? (i > 0 && d[i - 1] == '\r' ? leCRLF : leLF) : leCR;
                    endingKnown = true;
                }
                ls_.push_back(i + 1);
            }
        }
    }
    lgap_ = ls_.size();
}

std::string_view TEditBuffer::EndingBytes() const
{
    switch (Ending) {
    case leCRLF: return "\r\n";
    case leCR: return "\r";
    default: return "\n";
    }
}

std::string TEditBuffer::Text(size_t a, size_t e) const
{
    std::string s;
    if (e <= a)
        return s;
    s.resize(e - a);
    size_t k = 0;
    if (a < gs_) {
        const size_t n = std::min(e, gs_) - a;
        std::memcpy(s.data(), b_.data() + a, n);
        k = n;
        a += n;
    }
    if (a < e)
        std::memcpy(s.data() + k, b_.data() + a + (ge_ - gs_), e - a);
    return s;
}

std::string_view TEditBuffer::View(size_t a, size_t e)
{
    if (e <= a)
        return {};
    if (a < gs_ && gs_ < e)
        MoveGap(gs_ - a < e - gs_ ? a : e);
    return std::string_view(a < gs_ ? b_.data() + a : b_.data() + a + (ge_ - gs_), e - a);
}

void TEditBuffer::MoveGap(size_t p)
{
    if (p < gs_) {
        const size_t n = gs_ - p;
        std::memmove(b_.data() + ge_ - n, b_.data() + p, n);
        gs_ -= n;
        ge_ -= n;
    } else if (p > gs_) {
        const size_t n = p - gs_;
        std::memmove(b_.data() + gs_, b_.data() + ge_, n);
        gs_ += n;
        ge_ += n;
    }
}

void TEditBuffer::GrowGap(size_t n)
{
    if (ge_ - gs_ >= n)
        return;
    const size_t len = Length();
    const size_t gap = std::max({n, MinGap, len / 16});
    std::vector<char> v(len + gap);
    std::memcpy(v.data(), b_.data(), gs_);
    std::memcpy(v.data() + gs_ + gap, b_.data() + ge_, b_.size() - ge_);
    b_ = std::move(v);
    ge_ = gs_ + gap;
}

// Puts the line gap before logical entry k, converting the entries it
// passes between counted from the start and counted from the end.
void TEditBuffer::MoveLineGap(size_t k)
{
    const uint64_t len = Length();
    while (lgap_ > k) {
        --lgap_;
        ls_[lgap_ + lgapLen_] = len - ls_[lgap_];
    }
    while (lgap_ < k) {
        ls_[lgap_] = len - ls_[lgap_ + lgapLen_];
        ++lgap_;
    }
}

void TEditBuffer::InsertStart(size_t s)
{
    if (lgapLen_ == 0) {
        const size_t add = std::max(MinLineGap, ls_.size() / 8);
        ls_.insert(ls_.begin() + std::ptrdiff_t(lgap_), add, 0);
        lgapLen_ = add;
    }
    ls_[lgap_++] = s;
    --lgapLen_;
}

// A line starts at s > 0 when the byte before it ends a line: an LF, or a CR
// that no LF follows.
bool TEditBuffer::IsStart(size_t s) const
{
    const char c = At(s - 1);
    return c == '\n' || (c == '\r' && (s == Length() || At(s) != '\n'));
}

void TEditBuffer::Replace(size_t p, size_t count, std::string_view text)
{
    const size_t len = Length();
    p = std::min(p, len);
    count = std::min(count, len - p);
    // Starts in [max(p, 1), p + count] depend on bytes that change: take
    // them out, edit, then put back those of [max(p, 1), p + text.size()].
    const size_t lo = std::max<size_t>(p, 1);
    size_t k = LineOf(lo - 1) + 1;
    MoveLineGap(k);
    while (lgap_ + lgapLen_ < ls_.size() && LineStart(lgap_) <= p + count)
        ++lgapLen_;
    MoveGap(p);
    ge_ += count;
    GrowGap(text.size());
    if (!text.empty())
        std::memcpy(b_.data() + gs_, text.data(), text.size());
    gs_ += text.size();
    for (size_t s = lo; s <= p + text.size(); ++s)
        if (IsStart(s))
            InsertStart(s);
}

size_t TEditBuffer::LineEnd(size_t line) const
{
    if (line + 1 >= LineCount())
        return Length();
    size_t e = LineStart(line + 1) - 1;
    if (At(e) == '\n' && e > LineStart(line) && At(e - 1) == '\r')
        --e;
    return e;
}

size_t TEditBuffer::LineOf(size_t pos) const
{
    size_t lo = 0, hi = LineCount(); // the answer is in [lo, hi)
    while (hi - lo > 1) {
        const size_t mid = lo + (hi - lo) / 2;
        if (LineStart(mid) <= pos)
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

size_t TEditBuffer::Find(std::string_view needle, size_t from, bool matchCase) const
{
    const size_t len = Length();
    if (needle.empty() || needle.size() > len || from > len - needle.size())
        return npos;
    auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
    std::string pat(needle);
    if (!matchCase)
        std::transform(pat.begin(), pat.end(), pat.begin(), fold);
    // Chunks overlap by the needle's length less one, so no match falls
    // between two of them.
    constexpr size_t Chunk = 1 << 20;
    std::string buf;
    for (size_t a = from; a + pat.size() <= len; a += Chunk) {
        const size_t e = std::min(len, a + Chunk + pat.size() - 1);
        buf = Text(a, e);
        if (!matchCase)
            std::transform(buf.begin(), buf.end(), buf.begin(), fold);
        if (const void* m = memmem(buf.data(), buf.size(), pat.data(), pat.size()))
            return a + size_t(static_cast<const char*>(m) - buf.data());
    }
    return npos;
}

} // namespace korvane
