/*
 * Lays text and colours into the cells of a draw buffer and measures how many cells text takes.
 * Writing and measuring share one split: simple text goes one code unit per cell, other text is
 * cut into clusters that advance by their display width. MoveStr and MoveCStr are thin fronts for
 * MoveText, while MoveChar, MoveBuf and MoveColours run loops of their own. Nothing is kept
 * between calls; the buffer passed in holds the whole result.
 */
#include "drivers/drawbuf.h"

#include <algorithm>
#include <string>
#include <utility>

#include "terminal/unicode.h"

namespace korvane {

namespace {

inline bool InRow(int x) { return x >= 0 && x < MaxViewWidth; }

// Puts one cluster and, when attr is not 0, a colour into a cell.
// Single code units are stored in the cell without allocating.
inline void PutCluster(TEnhancedVideoCell& cell, std::u16string_view cluster, uint8_t attr)
{
    if (attr != 0)
        cell.SetLegacyAttribute(attr);
    if (cluster.size() == 1)
        cell.SetUnit(cluster[0]);
    else
        cell.SetText(cluster);
}

inline void PutUnit(TEnhancedVideoCell& cell, char16_t unit, uint8_t attr)
{
    if (attr != 0)
        cell.SetLegacyAttribute(attr);
    cell.SetUnit(unit);
}

} // namespace

int ClusterWidth(std::u16string_view cluster)
{
    return ExtendedGraphemeClusterDisplayWidth(cluster);
}

int StrWidth(std::u16string_view s)
{
    return StringDisplayWidth(s);
}

int CStrLen(std::u16string_view s)
{
    if (IsSimpleText(s)) {
        int width = 0;
        for (char16_t c : s)
            width += c != u'~';
        return width;
    }
    int width = 0;
    ForEachCluster(s, [&](std::u16string_view c) {
        // Only a lone "~" is left out. One that carries a combining mark is a longer cluster and
        // counts as text, the same test MoveText uses, so measured and drawn widths agree.
        if (!(c.size() == 1 && c[0] == u'~'))
            width += ExtendedGraphemeClusterDisplayWidth(c);
    });
    return width;
}

void MoveChar(TDrawBuffer& b, int x, std::u16string_view c, uint8_t attr, uint16_t count)
{
    const bool text = !c.empty() && !(c.size() == 1 && c[0] == 0);
    int first = x < 0 ? 0 : x;
    // The end comes from the unclipped x, so cells left of the row use up part of count: x = -3
    // with count 5 fills cells 0 and 1.
    long last = long(x) + count; // exclusive
    if (last > MaxViewWidth)
        last = MaxViewWidth;
    if (first >= last)
        return;
    if (!text) {
        if (attr != 0)
            for (int i = first; i < last; ++i)
                b.Cells[size_t(i)].SetLegacyAttribute(attr);
        return;
    }
    // A longer cluster is stored once and shared by every cell.
    TEnhancedVideoCell& head = b.Cells[size_t(first)];
    PutCluster(head, c, attr);
    for (int i = first + 1; i < last; ++i) {
        TEnhancedVideoCell& cell = b.Cells[size_t(i)];
        if (attr != 0)
            cell.SetLegacyAttribute(attr);
        cell.SetTextFrom(head);
    }
}

namespace {

// Text into the cells from column x on, one cluster per cell. With Tildes,
// each "~" swaps the current and the other attribute and takes no cell.
template <bool Tildes>
void MoveText(TDrawBuffer& b, int x, std::u16string_view s, uint8_t current, uint8_t other)
{
    if (IsSimpleText(s)) {
        for (char16_t unit : s) {
            // Tested before the column, so a "~" left of the row still swaps the colours for the
            // text that becomes visible.
            if (Tildes && unit == u'~') {
                std::swap(current, other);
                continue;
            }
            if (InRow(x))
                PutUnit(b.Cells[size_t(x)], unit, current);
            else if (x >= MaxViewWidth)
                return;
            // x also advances over cells left of the row: "abcd" at x = -2 shows "c" in cell 0.
            ++x;
        }
        return;
    }
    TClusterIterator it(s);
    std::u16string_view c;
    while (x < MaxViewWidth && it.Next(c)) {
        if (Tildes && c.size() == 1 && c[0] == u'~') {
            std::swap(current, other);
            continue;
        }
        if (InRow(x))
            PutCluster(b.Cells[size_t(x)], c, current);
        x += ExtendedGraphemeClusterDisplayWidth(c);
    }
}

} // namespace

void MoveStr(TDrawBuffer& b, int x, std::u16string_view s, uint8_t attr) { MoveText<false>(b, x, s, attr, attr); }

void MoveColours(TDrawBuffer& b, int x, TColour fg, TColour bg, uint16_t count)
{
    const long last = std::min(long(x) + count, long(MaxViewWidth));
    for (long i = std::max(x, 0); i < last; ++i) {
        b.Cells[size_t(i)].SetForeground(fg);
        b.Cells[size_t(i)].SetBackground(bg);
    }
}

void MoveStr(TDrawBuffer& b, int x, std::u16string_view s, TColour fg, TColour bg)
{
    MoveText<false>(b, x, s, 0, 0);
    // The count is in cells, not code units, so the second cell of a wide cluster is coloured too.
    // The clamp keeps a width of 65536 from wrapping to 0.
    MoveColours(b, x, fg, bg, uint16_t(std::min(StrWidth(s), int(UINT16_MAX))));
}

void MoveCStr(TDrawBuffer& b, int x, std::u16string_view s, uint16_t attrs)
{
    // With attrs 0x1F07, "~F~ile" draws "F" in 0x1F and "ile" in 0x07.
    MoveText<true>(b, x, s, uint8_t(attrs), uint8_t(attrs >> 8));
}

void MoveBuf(TDrawBuffer& b, int x, const char16_t* source, uint8_t attr, int maxWidth, int count)
{
    if (!source || count <= 0 || maxWidth <= 0)
        return;
    // The length is taken from count alone, so source needs no terminator but must hold count
    // readable units.
    std::u16string_view s(source, size_t(count));
    int left = maxWidth;
    if (IsSimpleText(s)) {
        for (char16_t unit : s) {
            if (left <= 0 || x >= MaxViewWidth)
                return;
            // Cells left of the row count against maxWidth as well: x = -2 with maxWidth 5 reaches
            // cells 0 to 2.
            --left;
            if (InRow(x))
                PutUnit(b.Cells[size_t(x)], unit, attr);
            ++x;
        }
        return;
    }
    TClusterIterator it(s);
    std::u16string_view c;
    while (left > 0 && x < MaxViewWidth && it.Next(c)) {
        int w = ExtendedGraphemeClusterDisplayWidth(c);
        left -= w;
        if (left < 0) {
            // A wide cluster with one cell left: never half of it.
            if (InRow(x))
                PutUnit(b.Cells[size_t(x)], u' ', attr);
            return;
        }
        if (InRow(x))
            PutCluster(b.Cells[size_t(x)], c, attr);
        x += w;
    }
}

} // namespace korvane
