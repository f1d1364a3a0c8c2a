/*
 * Paints the desktop's patterned background and arranges the windows in front of it. Tile and
 * Cascade walk the children twice: the first pass counts those that Tileable accepts, the second
 * gives each a rectangle through PlaceQuietly, and a single DrawView then shows the result. If the
 * area is too small, TileError is called and nothing moves. Tile takes its grid shape from
 * MostEqualDivisors and its cell edges from DividerLoc.
 */
#include "app/desktop.h"

#include <cstdint>
#include <utility>

#include "drivers/drawbuf.h"

namespace korvane {

namespace {

const uint8_t CBackGround[] = {1, 0x01};

bool Tileable(const TView* p)
{
    return (p->Options & ofTileable) && (p->State & sfVisible);
}

// Moves p without drawing it: the caller redraws the desktop once.
void PlaceQuietly(TView* p, TRect r)
{
    // Callers pass only views that Tileable accepted, so setting the flag again below restores it
    // and never reveals a hidden view.
    p->State &= uint16_t(~sfVisible);
    p->Locate(r);
    p->State |= sfVisible;
}

} // namespace

// ---- Background ------------------------------------------------------------------

TBackGround::TBackGround(const TRect& bounds, std::u16string pattern)
    : TView(bounds), Pattern(std::move(pattern))
{
    GrowMode = gfGrowHiX | gfGrowHiY;
}

PPalette TBackGround::GetPalette() const { return CBackGround; }

void TBackGround::Draw()
{
    TDrawBuffer b;
    const int w = Size.X < TDrawBuffer::Size() ? Size.X : TDrawBuffer::Size();
    // The width is cast to uint16_t, so a negative one would turn into a huge count.
    if (w > 0)
        MoveChar(b, 0, Pattern, uint8_t(GetColor(1)), uint16_t(w));
    WriteLine(0, 0, Size.X, Size.Y, b);
}

// ---- Grid arithmetic -------------------------------------------------------------

int ISqr(int n)
{
    int i = 0;
    while ((i + 1) * (i + 1) <= n)
        ++i;
    return i;
}

void MostEqualDivisors(int n, int& columns, int& rows, bool favourRows)
{
    int i = ISqr(n);
    // Zero or fewer windows give a root of 0, which would be a division by zero below.
    if (i == 0) {
        columns = rows = 0;
        return;
    }
    if (n % i != 0 && n % (i + 1) == 0)
        ++i;
    // Takes the larger factor: for n = 7 the root 2 becomes 3, giving 2 columns of 3 rows with
    // favourRows, or 3 columns of 2 without.
    if (n / i > i)
        i = n / i;
    if (favourRows) {
        columns = n / i;
        rows = i;
    } else {
        rows = n / i;
        columns = i;
    }
}

int DividerLoc(int lo, int hi, int num, int pos)
{
    // Adjacent cells compute their shared edge from the same numbers, so rounding leaves no gap:
    // 80 cells in 3 columns split at 0, 26, 53 and 80.
    return int(lo + int32_t(hi - lo) * int32_t(pos) / int32_t(num));
}

// ---- Desktop -----------------------------------------------------------------------

TDeskTop::TDeskTop(const TRect& bounds) : TGroup(bounds)
{
    GrowMode = gfGrowHiX | gfGrowHiY;
    InitBackground();
    if (Background)
        Insert(Background);
}

void TDeskTop::InitBackground()
{
    Background = new TBackGround(GetExtent(), u"\u2591");
}

void TDeskTop::TileError() {}

void TDeskTop::Tile(const TRect& r)
{
    int n = 0;
    ForEach([&](TView* p) {
        if (Tileable(p))
            ++n;
    });
    if (n == 0)
        return;
    int columns = 0, rows = 0;
    MostEqualDivisors(n, columns, rows, !TileColumnsFirst);
    if ((r.B.X - r.A.X) / columns == 0 || (r.B.Y - r.A.Y) / rows == 0) {
        TileError();
        return;
    }
    // The last leftOver columns take one extra row each. Five windows in a 2 by 2 grid leave 1
    // over, so d is 2: places 0 and 1 fill the first column, places 2 to 4 the second.
    const int leftOver = n % columns;
    const int d = (columns - leftOver) * rows;
    int pos = n - 1;
    ForEach([&](TView* p) {
        if (!Tileable(p))
            return;
        int x, y, k;
        if (pos < d) {
            x = pos / rows;
            y = pos % rows;
            k = rows;
        } else {
            x = (pos - d) / (rows + 1) + (columns - leftOver);
            y = (pos - d) % (rows + 1);
            k = rows + 1;
        }
        TRect cell(DividerLoc(r.A.X, r.B.X, columns, x), DividerLoc(r.A.Y, r.B.Y, k, y),
                   DividerLoc(r.A.X, r.B.X, columns, x + 1), DividerLoc(r.A.Y, r.B.Y, k, y + 1));
        PlaceQuietly(p, cell);
        --pos;
    });
    DrawView();
}

void TDeskTop::Cascade(const TRect& r)
{
    int n = 0;
    TView* rear = nullptr;
    ForEach([&](TView* p) {
        if (Tileable(p)) {
            ++n;
            rear = p;
        }
    });
    if (n == 0)
        return;
    TPoint min, max;
    rear->SizeLimits(min, max);
    // The front-most window is the smallest, n - 1 cells short of r each way, so the room is
    // checked before any window moves.
    if (r.B.X - r.A.X - n < min.X || r.B.Y - r.A.Y - n < min.Y) {
        TileError();
        return;
    }
    int offset = n - 1;
    ForEach([&](TView* p) {
        if (!Tileable(p) || offset < 0)
            return;
        TRect place = r;
        place.A.X += offset;
        place.A.Y += offset;
        PlaceQuietly(p, place);
        --offset;
    });
    DrawView();
}

void TDeskTop::HandleEvent(TEvent& event)
{
    TGroup::HandleEvent(event);
    if (event.What != evCommand)
        return;
    switch (event.Command) {
    case cmNext:
        FocusNext(false);
        ClearEvent(event);
        break;
    case cmPrev:
        if (Background) {
            // The current window must agree to give up the focus before it goes to the back; the
            // command counts as handled even if it refuses.
            if (Current && Valid(cmReleasedFocus))
                Current->PutInFrontOf(Background);
        } else {
            FocusNext(true);
        }
        ClearEvent(event);
        break;
    default:
        break;
    }
}

} // namespace korvane
