#pragma once
// Draw buffers and display strings: how text becomes a row of cells.
// Text goes in cluster by cluster (extended grapheme clusters); a cluster
// whose first code point is East Asian Wide or Fullwidth takes two cells,
// and in display strings each "~" switches between the normal and the
// highlight colour.
#include <array>
#include <cstdint>
#include <string_view>

#include "terminal/cell.h"

namespace korvane {

// The widest row a view can draw.
constexpr int MaxViewWidth = 255;

// One row of cells, filled by a view's Draw and handed to the line-writing
// operations. Writes beyond either end of the row are dropped.
struct TDrawBuffer {
    std::array<TEnhancedVideoCell, MaxViewWidth> Cells;

    static constexpr int Size() { return MaxViewWidth; }
    TEnhancedVideoCell& operator[](int i) { return Cells[size_t(i)]; }
    const TEnhancedVideoCell& operator[](int i) const { return Cells[size_t(i)]; }
    TEnhancedVideoCell* Data() { return Cells.data(); }
    const TEnhancedVideoCell* Data() const { return Cells.data(); }
};

// Cells a cluster takes: 0 for an empty one, 2 when its first code point is
// East Asian Wide or Fullwidth, else 1.
int ClusterWidth(std::u16string_view cluster);
// Sum of the widths of the clusters of s (tildes counted).
int StrWidth(std::u16string_view s);
// Width of a display string: every "~" cluster left out.
int CStrLen(std::u16string_view s);

// In all of the following a colour byte (foreground bits 0..3, background
// bits 4..6, blink bit 7) of 0 leaves the cells' colours as they are. X is
// the cell the text starts in.

// Fills count cells from X with the character c (a whole cluster, even a
// wide one, goes into every cell); an empty c or U+0000 leaves the texts.
void MoveChar(TDrawBuffer& b, int x, std::u16string_view c, uint8_t attr, uint16_t count);
// Writes the clusters of s; the cell after a wide cluster keeps what it had.
void MoveStr(TDrawBuffer& b, int x, std::u16string_view s, uint8_t attr);
// Writes a display string; the low byte of attrs is the normal colour, the
// high byte the highlight colour, and each "~" exchanges them.
void MoveCStr(TDrawBuffer& b, int x, std::u16string_view s, uint16_t attrs);
// Gives count cells from X the colours fg and bg (palette indices, RGB or
// the terminal default); their texts and attributes stay.
void MoveColours(TDrawBuffer& b, int x, TColour fg, TColour bg, uint16_t count);
// Writes the clusters of s in the colours fg and bg; the cell after a wide
// cluster takes them too.
void MoveStr(TDrawBuffer& b, int x, std::u16string_view s, TColour fg, TColour bg);

// Writes count code units of source, at most maxWidth cells of them; a wide
// cluster that would take the last cell only half becomes a space.
void MoveBuf(TDrawBuffer& b, int x, const char16_t* source, uint8_t attr, int maxWidth, int count);

} // namespace korvane
