/*
 * Splits UTF-16 text into grapheme clusters, measures them in screen columns, and converts text
 * between UTF-16, UTF-8 and single-byte code pages. Plain Latin text takes short cuts by code
 * unit; other text goes to ICU break iterators, one per thread for TClusterIterator and another
 * for TClusterBoundaries, each pointed at a caller's text and let go afterwards. Width and code
 * page tables are filled from ICU on first use and then kept. Where ICU fails, the code falls back
 * to splitting by code point, to ASCII, or to the text unchanged.
 */
#include "terminal/unicode.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/unorm2.h>
#include <unicode/utf16.h>

namespace korvane {

namespace {

// Units that take one column and do not join a simple neighbour. Controls are left out, so CR LF
// goes to the break iterator, and so is everything from U+0300, where the combining marks begin.
inline bool SimpleUnit(char16_t c)
{
    return (c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c < 0x300);
}

using TBreakerPtr = std::unique_ptr<UBreakIterator, void (*)(UBreakIterator*)>;

// Opened without a text, so a user must attach one first. On failure the pointer is null, and the
// callers then split by code point.
TBreakerPtr OpenCharacterBreaker()
{
    UErrorCode err = U_ZERO_ERROR;
    UBreakIterator* b = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &err);
    return TBreakerPtr(U_SUCCESS(err) ? b : nullptr, [](UBreakIterator* p) { if (p) ubrk_close(p); });
}

// One break iterator per thread, re-pointed at each text.
UBreakIterator* SharedBreaker()
{
    thread_local TBreakerPtr breaker = OpenCharacterBreaker();
    return breaker.get();
}

// A second one for TClusterBoundaries, which keeps its position between
// calls while cluster iterators come and go.
UBreakIterator* BoundaryBreaker()
{
    thread_local TBreakerPtr breaker = OpenCharacterBreaker();
    return breaker.get();
}

// The boundary finder whose text the boundary breaker holds.
thread_local const TClusterBoundaries* boundaryHolder = nullptr;

// ICU keeps a pointer to the text and does not copy it, so the iterator is moved to a static empty
// string before the caller's buffer can go away.
void ReleaseBreaker(UBreakIterator* b)
{
    UErrorCode err = U_ZERO_ERROR;
    static const UChar empty[1] = {0};
    ubrk_setText(b, empty, 0, &err);
}

} // namespace

bool IsSimpleText(std::u16string_view s)
{
    for (char16_t c : s)
        if (!SimpleUnit(c))
            return false;
    return true;
}

// The text is viewed, not copied, and must outlive the iterator. Walks over non-simple text must
// not overlap on one thread, because the second re-points the shared breaker.
TClusterIterator::TClusterIterator(std::u16string_view text) : text_(text)
{
    simple_ = IsSimpleText(text);
    if (!simple_) {
        UBreakIterator* b = SharedBreaker();
        UErrorCode err = U_ZERO_ERROR;
        if (b) {
            ubrk_setText(b, reinterpret_cast<const UChar*>(text.data()), int32_t(text.size()), &err);
            if (U_SUCCESS(err)) {
                // Set only once the text is attached, so a non-null breaker_ tells Next and the
                // destructor that there is something to use and to release.
                breaker_ = b;
                ubrk_first(b);
            }
        }
    }
}

TClusterIterator::~TClusterIterator()
{
    if (breaker_) {
        // Leave the shared iterator pointing at no text of ours.
        UErrorCode err = U_ZERO_ERROR;
        static const UChar empty[1] = {0};
        ubrk_setText(static_cast<UBreakIterator*>(breaker_), empty, 0, &err);
    }
}

// Returns false at the end and leaves cluster as it was. For "e", U+0301, "a" the first call gives
// two units (0 to 2) and the second gives one (2 to 3).
bool TClusterIterator::Next(std::u16string_view& cluster)
{
    if (pos_ >= text_.size())
        return false;
    size_t end;
    if (simple_) {
        end = pos_ + 1;
    } else if (breaker_) {
        int32_t e = ubrk_following(static_cast<UBreakIterator*>(breaker_), int32_t(pos_));
        // No boundary, or one that does not advance, takes the rest of the text as one cluster, so
        // a caller's loop is sure to end.
        end = (e == UBRK_DONE || size_t(e) <= pos_) ? text_.size() : size_t(e);
    } else {
        // No segmentation available: keep surrogate pairs together.
        end = pos_ + 1;
        if (U16_IS_LEAD(text_[pos_]) && end < text_.size() && U16_IS_TRAIL(text_[end]))
            ++end;
    }
    cluster = text_.substr(pos_, end - pos_);
    pos_ = end;
    return true;
}

TClusterBoundaries::~TClusterBoundaries()
{
    // Another finder may have attached its own text since; releasing then would take that text
    // away from it.
    if (boundaryHolder == this) {
        ReleaseBreaker(static_cast<UBreakIterator*>(breaker_));
        boundaryHolder = nullptr;
    }
}

// Attaches this finder's text only when it is needed and another finder holds the breaker. Two
// finders used in turn therefore work, but each change of holder costs a new attachment. A failure
// is remembered and not tried again.
void* TClusterBoundaries::Breaker()
{
    if (failed_)
        return nullptr;
    if (boundaryHolder != this) {
        UBreakIterator* b = BoundaryBreaker();
        UErrorCode err = U_ZERO_ERROR;
        if (b)
            ubrk_setText(b, reinterpret_cast<const UChar*>(text_.data()), int32_t(text_.size()), &err);
        if (!b || U_FAILURE(err)) {
            failed_ = true;
            breaker_ = nullptr;
            return nullptr;
        }
        breaker_ = b;
        boundaryHolder = this;
        // The position belonged to the earlier text, so no offset may match it until a search sets
        // it again.
        at_ = size_t(-1);
    }
    return breaker_;
}

size_t TClusterBoundaries::Next(size_t p)
{
    const size_t n = text_.size();
    if (p >= n)
        return n;
    // All three conditions are needed: the breaker must exist, still hold this text, and stand
    // exactly at p, since ubrk_next moves on from its own position and not from p.
    if (breaker_ && boundaryHolder == this && at_ == p) {
        // Walking on from the last boundary found: the cheap step.
        const int32_t r = ubrk_next(static_cast<UBreakIterator*>(breaker_));
        at_ = r == UBRK_DONE ? n : size_t(r);
        return at_;
    }
    // The following unit must be looked at too: an "e" before U+0301 is simple, but its cluster is
    // not over. This path leaves the breaker alone, so at_ stays true.
    if (SimpleUnit(text_[p]) && (p + 1 == n || SimpleUnit(text_[p + 1])))
        return p + 1;
    if (auto* b = static_cast<UBreakIterator*>(Breaker())) {
        const int32_t r = ubrk_following(b, int32_t(p));
        at_ = r == UBRK_DONE ? n : size_t(r);
        return at_;
    }
    return p + ((U16_IS_LEAD(text_[p]) && p + 1 < n && U16_IS_TRAIL(text_[p + 1])) ? 2 : 1);
}

// Mirrors Next, with p past the end taken as the end. In "a", "e", U+0301, Prev(3) asks the
// breaker and gives 1, then Prev(1) gives 0 by the short cut.
size_t TClusterBoundaries::Prev(size_t p)
{
    p = std::min(p, text_.size());
    if (p == 0)
        return 0;
    if (SimpleUnit(text_[p - 1]) && (p == 1 || SimpleUnit(text_[p - 2])))
        return p - 1;
    if (auto* b = static_cast<UBreakIterator*>(Breaker())) {
        const int32_t r = ubrk_preceding(b, int32_t(p));
        // The breaker now stands on this boundary, so a Next from here can take the cheap step.
        at_ = r == UBRK_DONE ? 0 : size_t(r);
        return at_;
    }
    return p - ((p >= 2 && U16_IS_TRAIL(text_[p - 1]) && U16_IS_LEAD(text_[p - 2])) ? 2 : 1);
}

// Both ends of the text, and anything past it, count as boundaries.
bool TClusterBoundaries::IsBoundary(size_t p)
{
    if (p == 0 || p >= text_.size())
        return true;
    if (SimpleUnit(text_[p - 1]) && SimpleUnit(text_[p]))
        return true;
    if (auto* b = static_cast<UBreakIterator*>(Breaker())) {
        const bool yes = ubrk_isBoundary(b, int32_t(p)) != 0;
        // ubrk_isBoundary moves the iterator, to p or, when p is no boundary, to the next one
        // after it; the position is read back to keep at_ in step.
        at_ = size_t(ubrk_current(b));
        return yes;
    }
    return !(U16_IS_LEAD(text_[p - 1]) && U16_IS_TRAIL(text_[p]));
}

// Gives the width of the cluster at p and sets end behind it. The caller must keep p below the
// text's size, as text_[p] is read unchecked.
int TClusterBoundaries::Cluster(size_t p, size_t& end)
{
    if (SimpleUnit(text_[p]) && (p + 1 == text_.size() || SimpleUnit(text_[p + 1]))) {
        end = p + 1;
        return 1;
    }
    end = Next(p);
    return ExtendedGraphemeClusterDisplayWidth(text_.substr(p, end - p));
}

// Columns taken by the units from a up to e. Counting stops once the sum passes cap, so a result
// above cap means only "too wide": four wide characters with cap 3 give 2, then 4, and return 4.
int TClusterBoundaries::Width(size_t a, size_t e, int cap)
{
    e = std::min(e, text_.size());
    int w = 0;
    // A range that starts inside a cluster has the rest of that cluster measured as a text of its
    // own, which brings a to a real boundary for the loop.
    if (a < e && !IsBoundary(a)) {
        const size_t q = std::min(Next(a), e);
        w += StringDisplayWidth(text_.substr(a, q - a));
        a = q;
    }
    while (a < e && w <= cap) {
        size_t q;
        const int cw = Cluster(a, q);
        // The last cluster reaches past e, so only its part inside the range is measured.
        if (q > e) {
            w += StringDisplayWidth(text_.substr(a, e - a));
            break;
        }
        w += cw;
        a = q;
    }
    return w;
}

// Empty text gives 0, and a lone surrogate comes back as itself, so callers must expect values
// from U+D800 to U+DFFF. The pair D83D DE00 gives U+1F600.
char32_t FirstCodePoint(std::u16string_view s)
{
    if (s.empty())
        return 0;
    char16_t c = s[0];
    if (U16_IS_LEAD(c) && s.size() > 1 && U16_IS_TRAIL(s[1]))
        return U16_GET_SUPPLEMENTARY(c, s[1]);
    return c;
}

namespace {

// Characters of ambiguous East Asian width count as narrow here.
bool WideCodePoint(UChar32 cp)
{
    int eaw = u_getIntPropertyValue(cp, UCHAR_EAST_ASIAN_WIDTH);
    return eaw == U_EA_FULLWIDTH || eaw == U_EA_WIDE;
}

// East Asian Width F or W for every BMP code unit, one bit each, taken
// from the Unicode library once.
struct TWideTable {
    uint64_t bits[65536 / 64] = {};
    TWideTable()
    {
        // Starts where ExtendedGraphemeClusterDisplayWidth stops answering without the table; the
        // two limits belong together. U+4E00 is bit 0 of word 312.
        for (UChar32 c = 0x1100; c < 0x10000; ++c)
            if (!U16_IS_SURROGATE(c) && WideCodePoint(c))
                bits[c >> 6] |= uint64_t(1) << (c & 63);
    }
    bool Wide(char16_t c) const { return (bits[c >> 6] >> (c & 63)) & 1; }
};

const TWideTable& WideTable()
{
    // Filled on the first call, which C++ makes safe between threads. DriverInit measures U+6253
    // so that this cost falls in the start-up.
    static const TWideTable table;
    return table;
}

// The same for the supplementary plane of emoji and symbols (U+1xxxx),
// built on the first cluster from it.
struct TWidePlane1 {
    uint64_t bits[65536 / 64] = {};
    TWidePlane1()
    {
        for (UChar32 c = 0x10000; c < 0x20000; ++c)
            if (WideCodePoint(c))
                bits[(c - 0x10000) >> 6] |= uint64_t(1) << (c & 63);
    }
    bool Wide(char32_t c) const { return (bits[(c - 0x10000) >> 6] >> (c & 63)) & 1; }
};

bool WideSupplementary(char32_t cp)
{
    if (cp < 0x10000)
        return false; // a lone surrogate, shown as U+FFFD
    if (cp < 0x20000) {
        static const TWidePlane1 plane;
        return plane.Wide(cp);
    }
    // The last two code points of each plane are noncharacters and go on to the property lookup.
    if (cp <= 0x3FFFF && (cp & 0xFFFF) <= 0xFFFD)
        return true; // the ideographic planes are wide throughout
    return WideCodePoint(UChar32(cp));
}

} // namespace

// The first code point alone decides, so what follows it adds no columns: "e" with U+0301 is 1. A
// cluster that is only a combining mark also gets 1. Use ClusterWidthUncertain to find clusters
// where this may not hold.
int ExtendedGraphemeClusterDisplayWidth(std::u16string_view cluster)
{
    if (cluster.empty())
        return 0;
    char16_t c = cluster[0];
    if (c < 0x1100)
        return 1; // nothing below U+1100 is wide
    if (!U16_IS_SURROGATE(c))
        return WideTable().Wide(c) ? 2 : 1;
    return WideSupplementary(FirstCodePoint(cluster)) ? 2 : 1;
}

int StringDisplayWidth(std::u16string_view s)
{
    if (IsSimpleText(s))
        return int(s.size());
    int width = 0;
    ForEachCluster(s, [&](std::u16string_view c) { width += ExtendedGraphemeClusterDisplayWidth(c); });
    return width;
}

namespace {

// Spacing combining marks are not among the categories below, so they keep their column.
bool ZeroWidthByProperty(char32_t cp)
{
    if ((cp >= 0x1160 && cp <= 0x11FF) || (cp >= 0xD7B0 && cp <= 0xD7FF))
        return true; // Hangul vowel and final jamo join the syllable before
    if (cp == 0x200B)
        return true;
    switch (u_charType(UChar32(cp))) {
    case U_NON_SPACING_MARK:
    case U_ENCLOSING_MARK:
    case U_FORMAT_CHAR:
        return true;
    default:
        return false;
    }
}

// The zero-width code units of the BMP and among them the nonspacing
// marks, one bit each, taken from the Unicode library once.
struct TZeroWidthTable {
    uint64_t bits[65536 / 64] = {};
    uint64_t marks[65536 / 64] = {};
    TZeroWidthTable()
    {
        // Nothing below U+0300 gets a bit, so the soft hyphen U+00AD, though a format character,
        // is not zero-width in this table.
        for (char32_t c = 0x300; c < 0x10000; ++c) {
            if (U16_IS_SURROGATE(c))
                continue;
            if (ZeroWidthByProperty(c))
                bits[c >> 6] |= uint64_t(1) << (c & 63);
            if (u_charType(UChar32(c)) == U_NON_SPACING_MARK)
                marks[c >> 6] |= uint64_t(1) << (c & 63);
        }
    }
    bool ZeroWidth(char32_t c) const { return (bits[c >> 6] >> (c & 63)) & 1; }
    bool Mark(char32_t c) const { return (marks[c >> 6] >> (c & 63)) & 1; }
};

inline const TZeroWidthTable& ZeroWidthTable()
{
    // Never deleted, so the raw pointer kept in zeroWidthBits stays valid to the end of the
    // process.
    static const TZeroWidthTable* const table = new TZeroWidthTable();
    return *table;
}

} // namespace

namespace unicode_detail {

// Null until BuildZeroWidthBits has run, so a reader must check it first.
const uint64_t* zeroWidthBits = nullptr;

const uint64_t* BuildZeroWidthBits()
{
    zeroWidthBits = ZeroWidthTable().bits;
    return zeroWidthBits;
}

bool ZeroWidthAboveBmp(char32_t cp)
{
    return ZeroWidthByProperty(cp);
}

} // namespace unicode_detail

// Tells whether the width taken from the first code point may be wrong on screen. With
// marksCombine, a base followed only by nonspacing marks is certain: "e" with U+0301 gives false,
// but true without marksCombine.
bool ClusterWidthUncertain(std::u16string_view cluster, bool marksCombine)
{
    if (cluster.empty())
        return false;
    char32_t first = FirstCodePoint(cluster);
    size_t firstUnits = first > 0xFFFF ? 2 : 1;
    if (first >= 0x300) {
        if ((first >= 0x1F1E6 && first <= 0x1F1FF) || (first >= 0x1F3FB && first <= 0x1F3FF))
            return true; // regional indicator, emoji modifier
        if (IsZeroWidthCodePoint(first))
            return true;
    }
    if (cluster.size() == firstUnits)
        return false;
    if (!marksCombine)
        return true; // more than one code point
    for (size_t i = firstUnits; i < cluster.size(); ++i) {
        char32_t cp = cluster[i];
        if (U16_IS_LEAD(cp) && i + 1 < cluster.size() && U16_IS_TRAIL(cluster[i + 1]))
            cp = U16_GET_SUPPLEMENTARY(cp, cluster[++i]);
        // Must come before the mark test, because variation selectors are nonspacing marks
        // themselves and would pass it.
        if ((cp >= 0xFE00 && cp <= 0xFE0F) || (cp >= 0xE0100 && cp <= 0xE01EF))
            return true; // variation selectors switch emoji to their wide form
        // Anything but a nonspacing mark, such as the joiner U+200D in emoji sequences, makes the
        // width uncertain.
        if (cp < 0x10000 ? !ZeroWidthTable().Mark(cp) : u_charType(UChar32(cp)) != U_NON_SPACING_MARK)
            return true;
    }
    return false;
}

// Returns the NFC form, or the input unchanged when ICU fails.
std::u16string ComposeCanonical(std::u16string_view s)
{
    UErrorCode err = U_ZERO_ERROR;
    const UNormalizer2* nfc = unorm2_getNFCInstance(&err);
    if (U_FAILURE(err) || !nfc)
        return std::u16string(s);
    // Some characters grow under NFC: U+0958 becomes two units. A result over four units longer
    // than the input is an overflow error and gives the input back; one that fills the buffer
    // exactly is only a warning.
    std::u16string out(s.size() + 4, u'\0');
    int32_t n = unorm2_normalize(nfc, reinterpret_cast<const UChar*>(s.data()), int32_t(s.size()),
                                 reinterpret_cast<UChar*>(out.data()), int32_t(out.size()), &err);
    if (U_FAILURE(err))
        return std::u16string(s);
    out.resize(size_t(n));
    return out;
}

// A surrogate without its partner is written as U+FFFD. Example: U+20AC takes the three-byte
// branch and gives E2 82 AC.
void AppendUtf8(std::string& out, std::u16string_view s)
{
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t cp = s[i];
        if (cp < 0x80) {
            out.push_back(char(cp));
            continue;
        }
        if (U16_IS_SURROGATE(cp)) {
            if (U16_IS_LEAD(cp) && i + 1 < s.size() && U16_IS_TRAIL(s[i + 1])) {
                cp = U16_GET_SUPPLEMENTARY(cp, s[i + 1]);
                ++i;
            } else {
                cp = 0xFFFD;
            }
        }
        if (cp < 0x800) {
            out.push_back(char(0xC0 | (cp >> 6)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(char(0xE0 | (cp >> 12)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (cp >> 18)));
            out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        }
    }
}

std::u16string Utf8ToUtf16(std::string_view s)
{
    std::u16string out;
    // Enough for any input, since no sequence gives more UTF-16 units than it has bytes.
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        uint8_t b = uint8_t(s[i]);
        char32_t cp;
        size_t len;
        // C0 and C1 could only begin overlong forms, and F5 and above would pass U+10FFFF, so they
        // fall to the last branch with stray continuation bytes.
        if (b < 0x80) { cp = b; len = 1; }
        else if (b >= 0xC2 && b < 0xE0) { cp = b & 0x1F; len = 2; }
        else if (b >= 0xE0 && b < 0xF0) { cp = b & 0x0F; len = 3; }
        else if (b >= 0xF0 && b < 0xF5) { cp = b & 0x07; len = 4; }
        else { out.push_back(0xFFFD); ++i; continue; }
        size_t j = 1;
        for (; j < len && i + j < s.size() && (uint8_t(s[i + j]) & 0xC0) == 0x80; ++j)
            cp = (cp << 6) | (uint8_t(s[i + j]) & 0x3F);
        // Rejects cut-off sequences, overlong forms, values above U+10FFFF and encoded surrogates.
        if (j < len || (len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            // Skips only the bytes accepted so far, so the byte that broke the sequence is decoded
            // afresh: E2 82 41 gives U+FFFD and then "A".
            i += j;
            continue;
        }
        i += len;
        if (cp >= 0x10000) {
            out.push_back(char16_t(U16_LEAD(cp)));
            out.push_back(char16_t(U16_TRAIL(cp)));
        } else {
            out.push_back(char16_t(cp));
        }
    }
    return out;
}

namespace {

// A single-byte code page as two tables made from the Unicode library's
// mapping: byte to character, and BMP character to byte (0 = unmapped,
// byte 0 itself is held apart).
struct TCodePageTable {
    // Stays false for a code page that could not be loaded; the entry is kept so that the failure
    // is remembered.
    bool valid = false;
    std::array<char16_t, 256> toUnicode{};
    std::unique_ptr<uint8_t[]> fromUnicode; // 65536 entries
};

// Examples: 28592 gives iso-8859-2, 1252 gives windows-1252, and 437 gives ibm-437.
std::string IcuNameFor(uint16_t cp)
{
    char name[32];
    if (cp >= 28591 && cp <= 28606)
        std::snprintf(name, sizeof name, "iso-8859-%u", unsigned(cp - 28590));
    else if (cp >= 1250 && cp <= 1258)
        std::snprintf(name, sizeof name, "windows-%u", unsigned(cp));
    else
        std::snprintf(name, sizeof name, "ibm-%u", unsigned(cp));
    return name;
}

// Null when there is no single-byte table. Entries are not removed or changed once built, and the
// map holds them by pointer, so a result may be used after the lock is released.
const TCodePageTable* TableFor(uint16_t cp)
{
    static std::mutex lock;
    static std::map<uint16_t, std::unique_ptr<TCodePageTable>> tables;
    std::lock_guard guard(lock);
    auto& slot = tables[cp];
    if (slot)
        return slot->valid ? slot.get() : nullptr;
    slot = std::make_unique<TCodePageTable>();
    if (cp == cpUtf8 || cp == 0)
        return nullptr;
    UErrorCode err = U_ZERO_ERROR;
    UConverter* conv = ucnv_open(IcuNameFor(cp).c_str(), &err);
    if (U_FAILURE(err) || !conv)
        return nullptr;
    // The tables work byte by byte, so code pages with longer characters are refused.
    if (ucnv_getMaxCharSize(conv) != 1) {
        ucnv_close(conv);
        return nullptr;
    }
    auto& t = *slot;
    t.fromUnicode = std::make_unique<uint8_t[]>(65536);
    for (int b = 0; b < 256; ++b) {
        char byte = char(b);
        UChar u[4];
        err = U_ZERO_ERROR;
        // Each byte is decoded from the initial state, so nothing carries over from the byte
        // before.
        ucnv_reset(conv);
        int32_t n = ucnv_toUChars(conv, u, 4, &byte, 1, &err);
        char16_t c = (U_SUCCESS(err) && n == 1) ? char16_t(u[0]) : char16_t(0xFFFD);
        if (c == 0x1A && b != 0x1A)
            c = 0xFFFD; // the library's substitute for an unmapped byte
        t.toUnicode[b] = c;
        // When two bytes map to the same character, the lower byte wins the way back.
        if (c != 0xFFFD && b != 0 && t.fromUnicode[c] == 0)
            t.fromUnicode[c] = uint8_t(b);
    }
    ucnv_close(conv);
    // Set last, so that each early return above leaves the entry invalid.
    t.valid = true;
    return &t;
}

} // namespace

// Asking also builds and keeps the table.
bool CodePageAvailable(uint16_t codePage)
{
    return codePage == cpUtf8 || TableFor(codePage) != nullptr;
}

// Without a table only ASCII gets through. What the code page lacks becomes one question mark, a
// surrogate pair included.
void AppendInCodePage(std::string& out, std::u16string_view s, uint16_t codePage)
{
    if (codePage == cpUtf8) {
        AppendUtf8(out, s);
        return;
    }
    const TCodePageTable* t = TableFor(codePage);
    for (size_t i = 0; i < s.size(); ++i) {
        char16_t c = s[i];
        if (U16_IS_LEAD(c) && i + 1 < s.size() && U16_IS_TRAIL(s[i + 1])) {
            ++i; // no single-byte code page holds a supplementary character
            out.push_back('?');
            continue;
        }
        // Zero in fromUnicode means unmapped, so a real NUL has to be handled before the lookup.
        if (c == 0) {
            out.push_back('\0');
            continue;
        }
        uint8_t b = t ? t->fromUnicode[c] : (c < 0x80 ? uint8_t(c) : 0);
        out.push_back(b ? char(b) : '?');
    }
}

std::string ToCodePage(std::u16string_view s, uint16_t codePage)
{
    std::string out;
    AppendInCodePage(out, s, codePage);
    return out;
}

// A byte from 0x80 up is only part of a character in UTF-8, so alone it gives U+FFFD, as it does
// when no table can be had.
char16_t FromCodePage(uint8_t byte, uint16_t codePage)
{
    if (codePage == cpUtf8)
        return byte < 0x80 ? char16_t(byte) : char16_t(0xFFFD);
    const TCodePageTable* t = TableFor(codePage);
    if (!t)
        return byte < 0x80 ? char16_t(byte) : char16_t(0xFFFD);
    return t->toUnicode[byte];
}

// UTF-8 is decoded as a whole because its characters span bytes; otherwise each byte gives exactly
// one unit.
std::u16string FromCodePage(std::string_view bytes, uint16_t codePage)
{
    if (codePage == cpUtf8)
        return Utf8ToUtf16(bytes);
    std::u16string out;
    out.reserve(bytes.size());
    for (char b : bytes)
        out.push_back(FromCodePage(uint8_t(b), codePage));
    return out;
}

bool LangIsUtf8()
{
    // As POSIX picks the character-type locale: the first of these that is
    // set and not empty.
    const char* value = nullptr;
    // The first non-empty variable decides even if a later one names UTF-8: LC_ALL=C with
    // LANG=en_US.UTF-8 gives false.
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* v = std::getenv(name);
        if (v && *v) {
            value = v;
            break;
        }
    }
    if (!value)
        return false;
    std::string up(value);
    for (char& ch : up)
        if (ch >= 'a' && ch <= 'z')
            ch = char(ch - 'a' + 'A');
    // Upper case was made above so that spellings such as en_US.utf8 match too.
    return up.find(".UTF-8") != std::string::npos || up.find(".UTF8") != std::string::npos;
}

// Latin-1 is also the answer when none of the locale variables is set.
uint16_t DefaultSystemCodePage()
{
    return LangIsUtf8() ? uint16_t(cpUtf8) : uint16_t(cpLatin1);
}

} // namespace korvane
