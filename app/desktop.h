#pragma once
// The desktop: the group between the menu bar and the status line that holds
// the application's windows, with a background view behind them that paints
// every free cell with a pattern. It moves the focus between windows on
// cmNext and cmPrev and arranges the tileable ones on request: Tile divides
// an area into a grid, one cell per window; Cascade stacks them with a
// one-cell offset.
#include <string>

#include "views/group.h"
#include "views/view.h"

namespace korvane {

class TBackGround : public TView {
public:
    // Grows with its owner (gfGrowHiX + gfGrowHiY).
    TBackGround(const TRect& bounds, std::u16string pattern);

    // Put into every cell, normally one character.
    std::u16string Pattern;

    // One entry: colour 1 of the owner.
    PPalette GetPalette() const override;
    void Draw() override;
};

class TDeskTop : public TGroup {
public:
    // Grows with its owner; the background from InitBackground is inserted
    // as the first child, behind everything inserted later. (A desktop type
    // that wants another background replaces Background after construction:
    // a base constructor reaches only its own InitBackground.)
    explicit TDeskTop(const TRect& bounds);

    TBackGround* Background = nullptr;
    // Tiling prefers more columns than rows.
    bool TileColumnsFirst = false;

    // cmNext moves the focus to the window behind the current one; cmPrev
    // sends the current window to the back, just in front of the background.
    void HandleEvent(TEvent& event) override;

    // ---- New virtual operations ----
    // Called when Tile or Cascade finds the area too small; does nothing.
    virtual void TileError();
    // A background over the whole extent, pattern U+2591 (light shade).
    virtual void InitBackground();

    // Arrange the visible children that have ofTileable, inside r (desktop
    // coordinates). Tile: a grid filled column by column, the front-most
    // window in the last place. Cascade: the rear-most window gets r, each
    // one further forward starts one cell further right and down.
    void Tile(const TRect& r);
    void Cascade(const TRect& r);
};

// Grid arithmetic of Tile, exposed for its tests.
// The largest i with i * i <= n.
int ISqr(int n);
// Splits n into columns and rows as near to a square as divides well.
void MostEqualDivisors(int n, int& columns, int& rows, bool favourRows);
// lo + (hi - lo) * pos / num, the product in 32 bits.
int DividerLoc(int lo, int hi, int num, int pos);

} // namespace korvane
