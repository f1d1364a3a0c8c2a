#include "views/view.h"

#include <algorithm>

#include "drivers/screen.h"
#include "terminal/unicode.h"
#include "terminal/video.h"
#include "views/group.h"

// The drawing engine of the view tree: a view's rows go into the screen
// through the write walk, which clips them against the views above, adds
// the shadows they cast and keeps wide clusters whole; the exposure check
// walks the same way without writing; and the drawing, colour and writing
// members of TView built on them.

namespace korvane {

namespace {

// ---- The write walk -------------------------------------------------------
//
// One row of cells travels from the writer up the owner chain. At each level
// the row is clipped to the owner's Clip, split around the siblings in front
// of the view it comes from and counted under their shadows; the parts that
// stay visible are copied into the owner's buffer (if it has one) and passed
// on to the next owner. The state of a level is a small value passed down
// the recursion, so nothing is allocated.

struct TWriteRow {
    const TEnhancedVideoCell* source; // element 0 is the writer's first column
    int32_t offset;                   // column of element 0 at this level
    int32_t row;                      // row at this level
    const TView* target;              // the view the row comes from at this level
};

bool CellIsWide(const TEnhancedVideoCell& c) { return CellWidth(c) == 2; }

// A part boundary inside the row that only changes the shadow count moves
// one column right when it would fall between the two halves of a wide
// cluster, so the pair stays in one part.
int32_t KeepPairTogether(int32_t split, int32_t x1, const TWriteRow& w)
{
    if (split > x1 && CellIsWide(w.source[split - 1 - w.offset]))
        return split + 1;
    return split;
}

// Copies columns x1..x2 of the row into g's buffer. A wide cluster and the
// cell after it must stay together, or the terminal would swallow the
// neighbouring cell: at the ends of the part, a half of a pair whose other
// half is not written with it becomes a space, and so does a half that the
// part cut off from another view's pair.
void CopyToBuffer(TGroup* g, int32_t x1, int32_t x2, int shadows, const TWriteRow& w)
{
    TEnhancedVideoBuf& buf = *g->Buffer;
    const int32_t width = g->Size.X;
    const size_t base = size_t(w.row) * size_t(width);
    if (base + size_t(x2) > buf.size())
        return;
    TEnhancedVideoCell* dst = buf.WriteCells(base, size_t(width)); // marks the row
    const TEnhancedVideoCell* src = w.source - w.offset;
    const bool cutOldPair = x2 < width && CellIsWide(dst[x2 - 1]);
    for (int32_t c = x1; c < x2; ++c) {
        dst[c] = src[c];
        if (shadows > 0)
            dst[c].SetLegacyAttribute(ShadowAttr);
    }
    if (x1 > w.offset && CellIsWide(src[x1 - 1]))
        dst[x1].SetUnit(u' ');
    if (x1 > 0 && CellIsWide(dst[x1 - 1]))
        dst[x1 - 1].SetUnit(u' ');
    if (CellIsWide(src[x2 - 1]))
        dst[x2 - 1].SetUnit(u' ');
    if (cutOldPair)
        dst[x2].SetUnit(u' ');
}

void WriteUp(int32_t x1, int32_t x2, const TView* v, int shadows, TWriteRow w);
void UnderShadow(int32_t& x1, int32_t x2, int32_t end, int& shadows, const TView* p, const TWriteRow& w,
                 TGroup* g);

// Walks g's children from the one after p towards the target.
void Through(int32_t x1, int32_t x2, const TView* p, int shadows, const TWriteRow& w, TGroup* g)
{
    for (;;) {
        p = p->Next;
        if (p == w.target) {
            if (g->Buffer)
                CopyToBuffer(g, x1, x2, shadows, w);
            if (g->LockFlag == 0)
                WriteUp(x1, x2, g, shadows, w);
            return;
        }
        // A view that covers no cell hides nothing and casts no shadow: it
        // must not split the row (and with it a wide cluster).
        if (!(p->State & sfVisible) || p->Size.X <= 0 || p->Size.Y <= 0 || w.row < p->Origin.Y)
            continue;
        if (w.row < p->Origin.Y + p->Size.Y) {
            // The row crosses p's body.
            if (x1 < p->Origin.X) {
                if (x2 <= p->Origin.X)
                    continue;
                Through(x1, p->Origin.X, p, shadows, w, g);
                x1 = p->Origin.X;
            }
            const int32_t right = p->Origin.X + p->Size.X;
            if (x2 <= right)
                return;
            if (x1 < right)
                x1 = right;
            if ((p->State & sfShadow) && w.row >= p->Origin.Y + ShadowSize.Y && x1 < right + ShadowSize.X)
                UnderShadow(x1, x2, right + ShadowSize.X, shadows, p, w, g);
            continue;
        }
        // The row lies below p's body: only the bottom shadow strip matters.
        if (!(p->State & sfShadow) || w.row >= p->Origin.Y + p->Size.Y + ShadowSize.Y)
            continue;
        const int32_t s1 = p->Origin.X + ShadowSize.X;
        const int32_t s2 = s1 + p->Size.X;
        if (x1 < s1) {
            if (x2 <= s1)
                continue;
            int32_t split = KeepPairTogether(s1, x1, w);
            if (x2 <= split)
                continue;
            Through(x1, split, p, shadows, w, g);
            x1 = split;
        }
        if (x1 < s2)
            UnderShadow(x1, x2, s2, shadows, p, w, g);
    }
}

// Columns x1 .. end of the row lie under p's shadow. When the shadow reaches
// past the rest of the row, the walk goes on with one shadow more over it;
// otherwise the shadowed part walks on by itself and x1 moves past it.
void UnderShadow(int32_t& x1, int32_t x2, int32_t end, int& shadows, const TView* p, const TWriteRow& w,
                 TGroup* g)
{
    if (end < x2)
        end = KeepPairTogether(end, x1, w);
    if (x2 <= end) {
        ++shadows;
    } else {
        Through(x1, end, p, shadows + 1, w, g);
        x1 = end;
    }
}

void WriteUp(int32_t x1, int32_t x2, const TView* v, int shadows, TWriteRow w)
{
    TGroup* g = v->Owner;
    if (!(v->State & sfVisible) || !g)
        return;
    w.row += v->Origin.Y;
    x1 += v->Origin.X;
    x2 += v->Origin.X;
    w.offset += v->Origin.X;
    w.target = v;
    if (w.row < g->Clip.A.Y || w.row >= g->Clip.B.Y)
        return;
    // A clip narrower than the group (a repaint of part of it) widens by one
    // column rather than cut a wide cluster from the cell after it.
    if (x1 < g->Clip.A.X) {
        x1 = g->Clip.A.X;
        if (x1 > 0 && CellIsWide(w.source[x1 - 1 - w.offset]))
            --x1;
    }
    if (x2 > g->Clip.B.X) {
        x2 = g->Clip.B.X;
        if (x2 > x1 && x2 < g->Size.X && CellIsWide(w.source[x2 - 1 - w.offset]))
            ++x2;
    }
    if (x1 < x2)
        Through(x1, x2, g->Last, shadows, w, g);
}

// ---- Exposure: the same walk without writing ------------------------------

bool ExposedUp(int32_t x1, int32_t x2, const TView* v, int32_t row);

bool ExposedThrough(int32_t x1, int32_t x2, const TView* p, const TView* target, const TGroup* g, int32_t row)
{
    for (;;) {
        p = p->Next;
        if (p == target)
            return ExposedUp(x1, x2, g, row);
        if (!(p->State & sfVisible) || p->Size.X <= 0 || row < p->Origin.Y || row >= p->Origin.Y + p->Size.Y)
            continue;
        const int32_t left = p->Origin.X;
        const int32_t right = left + p->Size.X;
        if (x1 < left) {
            if (x2 <= left)
                continue;
            if (right < x2) {
                if (ExposedThrough(x1, left, p, target, g, row))
                    return true;
                x1 = right;
            } else {
                x2 = left;
            }
        } else {
            if (x1 < right)
                x1 = right;
            if (x1 >= x2)
                return false;
        }
    }
}

bool ExposedUp(int32_t x1, int32_t x2, const TView* v, int32_t row)
{
    if (!(v->State & sfVisible))
        return false;
    const TGroup* g = v->Owner;
    if (!g || g->Buffer)
        return true;
    row += v->Origin.Y;
    x1 += v->Origin.X;
    x2 += v->Origin.X;
    if (row < g->Clip.A.Y || row >= g->Clip.B.Y)
        return false;
    if (x1 < g->Clip.A.X)
        x1 = g->Clip.A.X;
    if (x2 > g->Clip.B.X)
        x2 = g->Clip.B.X;
    if (x1 >= x2)
        return false;
    return ExposedThrough(x1, x2, g->Last, v, g, row);
}

} // namespace

// ---- Drawing -----------------------------------------------------------------------------

void TView::DrawView()
{
    if (!Exposed())
        return;
    LockScreenUpdate();
    Draw();
    UnlockScreenUpdate();
    DriverUpdateScreen(false);
    DrawCursor();
}

void TView::DrawHide(TView* lastView)
{
    DrawCursor();
    DrawUnderView(State & sfShadow, lastView);
}

void TView::DrawShow(TView* lastView)
{
    DrawView();
    if (State & sfShadow)
        DrawUnderView(true, lastView);
}

void TView::DrawUnderView(bool doShadow, TView* lastView)
{
    TRect r = GetBounds();
    if (doShadow) {
        r.B.X += ShadowSize.X;
        r.B.Y += ShadowSize.Y;
    }
    DrawUnderRect(r, lastView);
}

void TView::DrawUnderRect(const TRect& r, TView* lastView)
{
    TGroup* g = Owner;
    if (!g)
        return;
    g->Clip.Intersect(r);
    g->DrawSubViews(NextView(), lastView);
    g->Clip = g->GetExtent();
}

bool TView::Exposed() const
{
    if (!(State & sfExposed) || Size.X <= 0 || Size.Y <= 0)
        return false;
    for (int32_t y = 0; y < Size.Y; ++y)
        if (ExposedUp(0, Size.X, this, y))
            return true;
    return false;
}

// ---- Colour ---------------------------------------------------------------------------------

uint16_t TView::GetColor(uint16_t color) const
{
    auto map = [this](uint8_t c) -> uint8_t {
        c = uint8_t(c + ColourOffset);
        for (const TView* v = this; v; v = v->Owner) {
            PPalette p = v->GetPalette();
            if (!p)
                continue;
            // Index 0 would read the count byte: it maps nowhere.
            c = (c != 0 && c <= p[0]) ? p[c] : ErrorAttr;
        }
        return c;
    };
    const uint8_t hi = uint8_t(color >> 8);
    const uint8_t lo = uint8_t(color);
    const uint8_t mappedHi = hi ? map(hi) : 0;
    const uint8_t mappedLo = lo ? map(lo) : ErrorAttr;
    return uint16_t((mappedHi << 8) | mappedLo);
}

uint8_t TView::MapColor(uint8_t color) const
{
    if (color == 0)
        return ErrorAttr;
    for (const TView* v = this; v; v = v->Owner) {
        PPalette p = v->GetPalette();
        if (!p || p[0] == 0)
            continue;
        if (color > p[0])
            return ErrorAttr;
        color = p[color];
        if (color == 0)
            return ErrorAttr;
    }
    return color;
}

// ---- Writing ----------------------------------------------------------------------------------

void TView::WriteViewLine(int32_t x1, int32_t x2, int32_t y, const TEnhancedVideoCell* source)
{
    if (y < 0 || y >= Size.Y)
        return;
    TWriteRow w{source, x1, y, this};
    if (x1 < 0)
        x1 = 0;
    if (x2 > Size.X)
        x2 = Size.X;
    if (x1 >= x2)
        return;
    // Coordinates are still this view's own; WriteUp moves them to the owner.
    WriteUp(x1, x2, this, 0, w);
}

void TView::WriteBuf(int32_t x, int32_t y, int32_t w, int32_t h, const TEnhancedVideoCell* buf)
{
    if (w <= 0 || !buf)
        return;
    for (int32_t i = 0; i < h; ++i)
        WriteViewLine(x, x + w, y + i, buf + size_t(w) * size_t(i));
}

void TView::WriteBuf(int32_t x, int32_t y, int32_t w, int32_t h, const TDrawBuffer& buf)
{
    // Rows are consecutive cells of the one buffer: no more than it holds.
    w = std::min(w, TDrawBuffer::Size());
    if (w > 0)
        WriteBuf(x, y, w, std::min(h, TDrawBuffer::Size() / w), buf.Data());
}

void TView::WriteLine(int32_t x, int32_t y, int32_t w, int32_t h, const TEnhancedVideoCell* buf)
{
    if (w > 0 && buf)
        for (int32_t i = 0; i < h; ++i)
            WriteViewLine(x, x + w, y + i, buf);
    DriverUpdateScreen(false);
}

void TView::WriteLine(int32_t x, int32_t y, int32_t w, int32_t h, const TDrawBuffer& buf)
{
    WriteLine(x, y, std::min(w, TDrawBuffer::Size()), h, buf.Data());
}

void TView::WriteChar(int32_t x, int32_t y, std::u16string_view c, uint8_t color, int32_t count)
{
    if (count > MaxViewWidth)
        count = MaxViewWidth;
    if (count > 0) {
        const uint8_t attr = MapColor(color);
        TDrawBuffer b;
        b[0].SetText(c.empty() ? std::u16string_view(u" ") : c);
        b[0].SetLegacyAttribute(attr);
        for (int32_t i = 1; i < count; ++i) {
            b[i].SetTextFrom(b[0]);
            b[i].SetLegacyAttribute(attr);
        }
        WriteViewLine(x, x + count, y, b.Data());
    }
    DriverUpdateScreen(false);
}

void TView::WriteStr(int32_t x, int32_t y, std::u16string_view s, uint8_t color)
{
    int32_t w = StrWidth(s);
    if (w <= 0)
        return;
    if (w > MaxViewWidth)
        w = MaxViewWidth;
    const uint8_t attr = MapColor(color);
    TDrawBuffer b;
    int32_t col = 0;
    ForEachCluster(s, [&](std::u16string_view cluster) {
        if (col >= MaxViewWidth)
            return;
        b[col].SetText(cluster);
        b[col].SetLegacyAttribute(attr);
        const int cw = ClusterWidth(cluster);
        // The cell after a wide cluster stays empty but takes the colour.
        if (cw == 2 && col + 1 < MaxViewWidth)
            b[col + 1].SetLegacyAttribute(attr);
        col += cw;
    });
    WriteViewLine(x, x + w, y, b.Data());
    DriverUpdateScreen(false);
}

} // namespace korvane
