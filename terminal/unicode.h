#pragma once
// Unicode services for the terminal layer: extended grapheme clusters,
// display widths, UTF-8 and single-byte code pages. Backed by ICU.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace korvane {

// True when every code unit of s is a cluster of its own and one cell wide
// (printable ASCII and U+00A0..U+02FF), so the cluster rules can be skipped.
bool IsSimpleText(std::u16string_view s);

// Splits text into extended grapheme clusters.
class TClusterIterator {
public:
    explicit TClusterIterator(std::u16string_view text);
    ~TClusterIterator();
    TClusterIterator(const TClusterIterator&) = delete;
    TClusterIterator& operator=(const TClusterIterator&) = delete;

    // The next cluster, or false at the end.
    bool Next(std::u16string_view& cluster);

private:
    std::u16string_view text_;
    size_t pos_ = 0;
    bool simple_ = true;
    void* breaker_ = nullptr; // UBreakIterator, only for text that is not simple
};

// Calls f(std::u16string_view cluster) for every cluster of text.
template <class F>
void ForEachCluster(std::u16string_view text, F&& f)
{
    if (IsSimpleText(text)) {
        for (size_t i = 0; i < text.size(); ++i)
            f(text.substr(i, 1));
        return;
    }
    TClusterIterator it(text);
    std::u16string_view c;
    while (it.Next(c))
        f(c);
}

// Cluster boundaries of one text, found around a position without walking
// the text from its start, so an edit in a long text costs what it costs in
// a short one. Runs of simple units are answered directly; anything else
// asks a break iterator, pointed at the text on first use (several finders
// may be alive at once: each points it at its own text again when needed).
// The text must stay unchanged while the finder is used.
class TClusterBoundaries {
public:
    explicit TClusterBoundaries(std::u16string_view text) : text_(text) {}
    ~TClusterBoundaries();
    TClusterBoundaries(const TClusterBoundaries&) = delete;
    TClusterBoundaries& operator=(const TClusterBoundaries&) = delete;

    // The first boundary after p (the length at the end).
    size_t Next(size_t p);
    // The last boundary before p (0 at the start).
    size_t Prev(size_t p);
    bool IsBoundary(size_t p);
    size_t StartAtOrAfter(size_t p) { return IsBoundary(p) ? p : Next(p); }
    // The cluster that starts at the boundary p: its end and its width.
    int Cluster(size_t p, size_t& end);
    // Display width of the units [a, e), counted no further than just above
    // cap. A start or end inside a cluster measures that part as the text
    // it is.
    int Width(size_t a, size_t e, int cap);

private:
    void* Breaker(); // UBreakIterator
    std::u16string_view text_;
    void* breaker_ = nullptr;
    size_t at_ = size_t(-1); // where the break iterator stands
    bool failed_ = false;
};

// First code point of s (a surrogate pair combined; a lone surrogate as is).
char32_t FirstCodePoint(std::u16string_view s);

// 2 for East Asian Width F or W of the first code point, 0 for empty, else 1.
int ExtendedGraphemeClusterDisplayWidth(std::u16string_view cluster);
// Sum of the widths of the clusters of s.
int StringDisplayWidth(std::u16string_view s);

namespace unicode_detail {
// One bit per zero-width code unit of the BMP, built on first use.
extern const uint64_t* zeroWidthBits;
const uint64_t* BuildZeroWidthBits();
bool ZeroWidthAboveBmp(char32_t cp);
} // namespace unicode_detail

// True for code points terminals draw with no width of their own: marks
// that combine with the character before, format characters (U+200B..U+200F,
// U+2060..U+2064, U+FEFF), variation selectors and Hangul vowel and final
// jamo. Asked for nearly every cell an update writes, so the common case is
// inline.
inline bool IsZeroWidthCodePoint(char32_t cp)
{
    if (cp < 0x300)
        return false; // the first combining marks start at U+0300
    if (cp >= 0x10000)
        return unicode_detail::ZeroWidthAboveBmp(cp);
    const uint64_t* bits = unicode_detail::zeroWidthBits;
    if (!bits)
        bits = unicode_detail::BuildZeroWidthBits();
    return (bits[cp >> 6] >> (cp & 63)) & 1;
}
// True when terminals disagree on how many columns the cluster takes: a
// first code point that is zero-width, a regional indicator or an emoji
// modifier, or more code points after it. With marksCombine (a terminal
// that joins combining marks to the character before, as the xterm family
// does) a character followed only by nonspacing marks counts as certain;
// variation selectors, joiners, spacing marks and modifiers never do. After
// writing an uncertain cluster the cursor column is not known.
bool ClusterWidthUncertain(std::u16string_view cluster, bool marksCombine);

// The canonical composition (NFC) of s; s itself when it cannot be composed.
std::u16string ComposeCanonical(std::u16string_view s);

// UTF-8 of s; lone surrogates become U+FFFD.
void AppendUtf8(std::string& out, std::u16string_view s);
std::u16string Utf8ToUtf16(std::string_view s);

// Single-byte code pages (437, 850, 852, 866, 28591 and the others the
// Unicode library knows). Code page 65001 is UTF-8.
enum : uint16_t { cpUtf8 = 65001, cpLatin1 = 28591 };

bool CodePageAvailable(uint16_t codePage);
// Each code point of s to one byte; "?" for those the code page lacks.
void AppendInCodePage(std::string& out, std::u16string_view s, uint16_t codePage);
std::string ToCodePage(std::u16string_view s, uint16_t codePage);
// One byte to its character in the code page (U+FFFD when unmapped).
char16_t FromCodePage(uint8_t byte, uint16_t codePage);
std::u16string FromCodePage(std::string_view bytes, uint16_t codePage);

// The code page 8-bit strings of the process are in: UTF-8 under a UTF-8
// locale, ISO 8859-1 otherwise.
uint16_t DefaultSystemCodePage();
// Whether the locale that decides character types names UTF-8: the first
// non-empty of LC_ALL, LC_CTYPE and LANG (not LANG alone), upper-cased,
// contains ".UTF-8" or ".UTF8".
bool LangIsUtf8();

} // namespace korvane
