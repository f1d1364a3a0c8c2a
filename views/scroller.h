#pragma once
// TScroller: a view with a two-dimensional scroll offset driven by up to two
// scroll bars. It follows their broadcasts, keeps the text cursor on the same
// content cell while scrolling, gives the bars ranges and page steps from its
// content size and its own size, and shows them only while it is active and
// selected. Content views derive from it and draw from Delta.
#include <cstdint>

#include "views/scrollbar.h"
#include "views/view.h"

namespace korvane {

class TScroller : public TView {
public:
    // The bars are separate views (usually in the same window); either may
    // be nullptr.
    TScroller(const TRect& bounds, TScrollBar* aHScrollBar, TScrollBar* aVScrollBar);

    // ---- Fields, in declaration order ----
    TPoint Delta;                     // content offset shown at the top-left cell
    TPoint Limit;                     // size of the content
    TScrollBar* HScrollBar = nullptr;
    TScrollBar* VScrollBar = nullptr;
    bool DrawFlag = false;            // a redraw waits for DrawLock to reach 0
    uint8_t DrawLock = 0;             // nesting of scroll updates in progress

    PPalette GetPalette() const override;
    void SetState(uint16_t aState, bool enable) override;
    void HandleEvent(TEvent& event) override;
    void ChangeBounds(const TRect& bounds) override;

    // ---- Virtual operation added ----
    // Takes Delta from the bars' values, moving the cursor with the content.
    virtual void ScrollDraw();

    // Sets the bars' values (each only when present).
    void ScrollTo(int32_t x, int32_t y);
    // The content size: the bars get ranges 0..limit - size and page steps
    // of size - 1, without drawing meanwhile.
    void SetLimit(int32_t x, int32_t y);

private:
    void CheckDraw();
};

} // namespace korvane
