#pragma once
// TListViewer: the view behind every list. It shows Range items, known only
// by their index, in columns filled top to bottom and then left to right;
// keeps a focused item and the first visible one; moves the focus with the
// keyboard, the mouse (scrolling on its own while the button is held outside
// the list) and the wheel; stays in step with an optional vertical bar
// (which tracks the focus) and horizontal bar (which shifts every item's
// text); and announces a chosen item (double click or space) with
// cmListItemSelected. Derived types supply the item texts.
#include <cstdint>
#include <string>

#include "views/scrollbar.h"
#include "views/view.h"

namespace korvane {

class TListViewer : public TView {
public:
    // aNumCols below 1 counts as 1. The given bars get their steps from the
    // list's size; they stay separate views of the list's owner.
    TListViewer(const TRect& bounds, int32_t aNumCols, TScrollBar* aHScrollBar, TScrollBar* aVScrollBar);

    // ---- Fields, in declaration order ----
    int32_t NumCols = 1;
    int32_t TopItem = 0;  // the item in the top-left cell
    int32_t Focused = 0;
    int32_t Range = 0;    // number of items
    TScrollBar* HScrollBar = nullptr;
    TScrollBar* VScrollBar = nullptr;

    PPalette GetPalette() const override;
    void Draw() override;
    void SetState(uint16_t aState, bool enable) override;
    void HandleEvent(TEvent& event) override;
    void ChangeBounds(const TRect& bounds) override;

    // ---- Virtual operations added, in this order ----
    virtual bool IsSelected(int32_t item);
    // The item's text; maxLen is how many code units the caller will use.
    virtual std::u16string GetText(int32_t item, int32_t maxLen);
    // Focuses item and scrolls it into view; no redraw.
    virtual void FocusItem(int32_t item);
    // Broadcasts cmListItemSelected with the list to the owner.
    virtual void SelectItem(int32_t item);
    // FocusItem with item clamped into 0 .. Range - 1; nothing when empty.
    virtual void FocusItemNum(int32_t item);

    // The number of items; a focus beyond it goes back to 0 when there is a
    // vertical bar, which gets the range 0 .. aRange - 1.
    void SetRange(int32_t aRange);

protected:
    // FocusItemNum, then a redraw.
    void MoveFocus(int32_t item);
    // Rows in the focus arithmetic: the height, at least 1.
    int32_t Rows() const { return Size.Y > 0 ? Size.Y : 1; }
    int32_t ColWidth() const { return Size.X / NumCols + 1; }

private:
    void ShowBars();
    // The item under a point inside the list, in the list's coordinates.
    int32_t ItemAt(TPoint mouse) const;
    void TrackMouse(TEvent& event);
};

} // namespace korvane
