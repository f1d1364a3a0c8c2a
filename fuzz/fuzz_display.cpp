// Writes arbitrary UTF-16 text into a draw buffer through MoveStr,
// MoveCStr, MoveBuf and MoveChar, and measures it with StrWidth and
// CStrLen, checking every cell and every width against a plain model of
// the row: the text cut into grapheme clusters by the Unicode library
// itself, each cluster one cell, or two when its first code point is East
// Asian Wide or Fullwidth, nothing written outside the row.
//
// Input: a series of operations on one buffer, each an operation byte, a
// start column (16 bits, signed), colour bytes, and the text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include "support.h"
#include "drivers/drawbuf.h"

using namespace korvane;
using korvane::fuzz::Check;
using korvane::fuzz::TByteReader;

namespace {

// The clusters of s, straight from the Unicode library.
std::vector<std::u16string_view> Clusters(std::u16string_view s)
{
    static UBreakIterator* breaker = [] {
        UErrorCode err = U_ZERO_ERROR;
        UBreakIterator* b = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &err);
        if (U_FAILURE(err))
            std::abort();
        return b;
    }();
    std::vector<std::u16string_view> out;
    UErrorCode err = U_ZERO_ERROR;
    ubrk_setText(breaker, reinterpret_cast<const UChar*>(s.data()), int32_t(s.size()), &err);
    if (U_FAILURE(err))
        std::abort();
    int32_t start = ubrk_first(breaker);
    for (int32_t end = ubrk_next(breaker); end != UBRK_DONE; start = end, end = ubrk_next(breaker))
        out.push_back(s.substr(size_t(start), size_t(end - start)));
    return out;
}

int Width(std::u16string_view cluster)
{
    if (cluster.empty())
        return 0;
    UChar32 cp = cluster[0];
    if (U16_IS_LEAD(cluster[0]) && cluster.size() > 1 && U16_IS_TRAIL(cluster[1]))
        cp = U16_GET_SUPPLEMENTARY(cluster[0], cluster[1]);
    int eaw = u_getIntPropertyValue(cp, UCHAR_EAST_ASIAN_WIDTH);
    return eaw == U_EA_FULLWIDTH || eaw == U_EA_WIDE ? 2 : 1;
}

bool IsTilde(std::u16string_view c) { return c.size() == 1 && c[0] == u'~'; }

// The model row: plain cells, written one at a time.
struct TModelRow {
    std::vector<TEnhancedVideoCell> cells = std::vector<TEnhancedVideoCell>(size_t(MaxViewWidth));

    void Put(long x, std::u16string_view text, uint8_t attr)
    {
        if (x < 0 || x >= MaxViewWidth)
            return;
        if (attr)
            cells[size_t(x)].SetLegacyAttribute(attr);
        cells[size_t(x)].SetText(text);
    }
    void Colour(long x, uint8_t attr)
    {
        if (x >= 0 && x < MaxViewWidth && attr)
            cells[size_t(x)].SetLegacyAttribute(attr);
    }
};

void Compare(const TDrawBuffer& b, const TModelRow& m)
{
    for (int i = 0; i < MaxViewWidth; ++i)
        Check(b[i] == m.cells[size_t(i)], "a cell differs from the model");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TByteReader in(data, size);
    TDrawBuffer buffer;
    TModelRow model;
    for (int step = 0; step < 16 && !in.AtEnd(); ++step) {
        const uint8_t op = in.Byte();
        const long x = int16_t(in.Word()) % 300; // mostly in the row, some before and after it
        const uint8_t attr = in.Byte();
        const uint8_t attr2 = in.Byte();
        const std::u16string text = in.Text(fuzz::kTrickyUnits, 300);
        const std::vector<std::u16string_view> clusters = Clusters(text);

        int width = 0, cwidth = 0;
        for (auto c : clusters) {
            width += Width(c);
            cwidth += IsTilde(c) ? 0 : Width(c);
        }
        Check(StrWidth(text) == width, "StrWidth");
        Check(CStrLen(text) == cwidth, "CStrLen");
        for (auto c : clusters)
            Check(ClusterWidth(c) == Width(c), "ClusterWidth");

        switch (op % 4) {
        case 0: {
            MoveStr(buffer, int(x), text, attr);
            long at = x;
            for (auto c : clusters) {
                model.Put(at, c, attr);
                at += Width(c);
            }
            break;
        }
        case 1: {
            MoveCStr(buffer, int(x), text, uint16_t(attr | attr2 << 8));
            uint8_t current = attr, other = attr2;
            long at = x;
            for (auto c : clusters) {
                if (IsTilde(c)) {
                    std::swap(current, other);
                    continue;
                }
                model.Put(at, c, current);
                at += Width(c);
            }
            break;
        }
        case 2: {
            // Any count of code units up to the text's length (a cut may
            // split a cluster or a surrogate pair), any width.
            const int count = text.empty() ? 0 : int(in.Word() % (text.size() + 1));
            const int maxWidth = int8_t(attr2) * 3;
            MoveBuf(buffer, int(x), text.data(), attr, maxWidth, count);
            const std::u16string copy = text.substr(0, size_t(count));
            int left = maxWidth;
            long at = x;
            for (auto c : Clusters(copy)) {
                if (left <= 0)
                    break;
                left -= Width(c);
                if (left < 0) {
                    model.Put(at, u" ", attr);
                    break;
                }
                model.Put(at, c, attr);
                at += Width(c);
            }
            break;
        }
        case 3: {
            // The text's first cluster (or nothing, or U+0000) into count cells.
            const uint16_t count = uint16_t(attr2 % 4 == 0 ? in.Word() : attr2);
            std::u16string c = clusters.empty() ? std::u16string() : std::u16string(clusters[0]);
            if (op & 0x80)
                c = std::u16string(1, u'\0');
            MoveChar(buffer, int(x), c, attr, count);
            const bool writesText = !c.empty() && !(c.size() == 1 && c[0] == 0);
            for (long i = x < 0 ? 0 : x; i < x + long(count) && i < MaxViewWidth; ++i) {
                if (writesText)
                    model.Put(i, c, attr);
                else
                    model.Colour(i, attr);
            }
            break;
        }
        }
        Compare(buffer, model);
    }
    return 0;
}
