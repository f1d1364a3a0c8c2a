#include "dialogs/statictext.h"

#include <algorithm>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "drivers/drawbuf.h"
#include "terminal/unicode.h"

namespace korvane {

namespace {

const uint8_t cpStaticText[] = {4, 6, 7, 8, 9};

enum TAlign { alLeft, alCentre, alRight };

// One line being laid out: its clusters, their width, and the places where
// it may be cut (before its last blank; after its last cluster that fits).
struct TLine {
    std::vector<std::u16string_view> clusters;
    int32_t width = 0;
    size_t breakAt = 0;
    int32_t breakWidth = 0;
    size_t fitAt = 0;
    int32_t fitWidth = 0;

    void Append(std::u16string_view c, int32_t room)
    {
        if (c == u" ") {
            breakAt = clusters.size();
            breakWidth = width;
        }
        clusters.push_back(c);
        width += ClusterWidth(c);
        if (width <= room) {
            fitAt = clusters.size();
            fitWidth = width;
        }
    }
    // Drops the first n clusters (of width w); the rest starts the next
    // line, its cut places found again.
    void Carry(size_t n, int32_t room)
    {
        std::vector<std::u16string_view> rest(clusters.begin() + std::ptrdiff_t(n), clusters.end());
        clusters.clear();
        width = 0;
        breakAt = breakWidth = 0;
        fitAt = fitWidth = 0;
        for (std::u16string_view c : rest)
            Append(c, room);
    }
};

} // namespace

// ---- TStaticText -------------------------------------------------------------------

TStaticText::TStaticText(const TRect& bounds, std::u16string text) : TView(bounds), Text(std::move(text)) {}

void TStaticText::Done()
{
    Text.clear();
    TView::Done();
}

PPalette TStaticText::GetPalette() const { return cpStaticText; }

void TStaticText::GetText(std::u16string& s) { s = Text; }

void TStaticText::Draw()
{
    const int32_t room = Size.X;
    if (room <= 0 || Size.Y <= 0)
        return;
    const uint8_t color = uint8_t(GetColor(1));
    const uint16_t blanks = uint16_t(std::min(room, int32_t(MaxViewWidth)));
    std::u16string text;
    GetText(text);

    int32_t y = 0;
    TAlign align = alLeft;
    TLine line;
    auto write = [&](size_t n, int32_t width) {
        TDrawBuffer b;
        MoveChar(b, 0, u" ", color, blanks);
        int32_t x = align == alLeft ? 0 : align == alCentre ? (room - width) / 2 : room - width;
        // Cell by cell: the clusters are views into the text being walked,
        // whose iterator may not be disturbed by another walk.
        for (size_t i = 0; i < n; ++i) {
            if (x >= 0 && x < MaxViewWidth)
                b[x].SetText(line.clusters[i]);
            x += ClusterWidth(line.clusters[i]);
        }
        WriteLine(0, y++, room, 1, b);
    };

    bool first = true;
    TClusterIterator it(text);
    std::u16string_view c;
    while (y < Size.Y && it.Next(c)) {
        if (first) {
            first = false;
            if (c == u"\x02" || c == u"\x03") {
                align = c == u"\x02" ? alRight : alCentre;
                continue;
            }
        }
        // CR LF is one cluster: it ends the line like CR, its LF dropped.
        const bool cr = c == u"\r" || c == u"\r\n";
        if (!cr && c != u"\n")
            line.Append(c, room);
        if (!cr && line.width < room)
            continue;
        size_t n = line.clusters.size();
        int32_t width = line.width;
        if (!cr) {
            if (line.breakAt > 0) {
                n = line.breakAt;
                width = line.breakWidth;
            } else {
                n = line.fitAt;
                width = line.fitWidth;
            }
        }
        write(n, width);
        line.Carry(n, room);
        align = alLeft;
        first = true;
    }
    if (y < Size.Y)
        write(line.clusters.size(), line.width);
    // Rows below the text are blank rather than left as they were.
    if (y < Size.Y) {
        TDrawBuffer b;
        MoveChar(b, 0, u" ", color, blanks);
        WriteLine(0, y, room, Size.Y - y, b);
    }
}

// ---- TParamText ----------------------------------------------------------------------

TParamText::TParamText(const TRect& bounds, std::u16string text, int32_t paramCount)
    : TStaticText(bounds, std::move(text)), ParamCount(paramCount < 0 ? 0 : paramCount)
{
}

uint32_t TParamText::DataSize() { return uint32_t(ParamCount) * sizeof(TFormatSlot); }

uint32_t TParamText::DataAlign() { return alignof(TFormatSlot); }

void TParamText::GetData(void*) {}

void TParamText::SetData(void* rec)
{
    ParamList = static_cast<const TFormatSlot*>(rec);
    DrawView();
}

void TParamText::GetText(std::u16string& s)
{
    if (Text.empty()) {
        s.clear();
        return;
    }
    std::span<const TFormatSlot> params;
    if (ParamList)
        params = std::span<const TFormatSlot>(ParamList, size_t(ParamCount));
    FormatStr(s, Text, params);
}

} // namespace korvane
