#pragma once
// TWindow: the movable, resizable, closable and zoomable group that the
// desktop holds. Its border is a TFrame child behind all the others; the
// window keeps the title, the number, the palette choice and the bounds to
// return to after zooming, answers the window commands and enables them
// while it is selected.
#include <cstdint>
#include <string>
#include <string_view>

#include "terminal/utf8.h"
#include "views/frame.h"
#include "views/group.h"
#include "views/scrollbar.h"

namespace korvane {

class TScrollBar;

// Window flags (Flags). wfMove and wfGrow equal dmDragMove and dmDragGrow.
enum : uint8_t {
    wfMove = 0x01,
    wfGrow = 0x02,
    wfClose = 0x04,
    wfZoom = 0x08,
};

// Window numbers: 1..9 are shown and selectable with Alt+digit.
enum : int32_t {
    wnNoNumber = 0,
};

// Palette choices (Palette).
enum : int32_t {
    wpBlueWindow = 0,
    wpCyanWindow = 1,
    wpGrayWindow = 2,
};

class TWindow : public TGroup {
public:
    // Casts a shadow, is selected to the front, keeps its place relative to
    // the owner's size (gfGrowAll + gfGrowRel), may be moved, resized,
    // closed and zoomed, blue; the frame from InitFrame is its first child.
    // (A base constructor reaches only TWindow's own InitFrame: a window
    // type with another frame replaces Frame after construction.)
    TWindow(const TRect& bounds, std::u16string title, int32_t number);
    // The same with a UTF-8 title.
    TWindow(const TRect& bounds, std::string_view title, int32_t number)
        : TWindow(bounds, FromUtf8(title), number)
    {
    }

    // ---- Fields, in declaration order ----
    uint8_t Flags = wfMove | wfGrow | wfClose | wfZoom;
    int32_t Number = wnNoNumber;
    int32_t Palette = wpBlueWindow;
    TRect ZoomRect;
    TFrame* Frame = nullptr;
    std::u16string Title;

    // ---- Overrides ----
    // Frees the frame and the other children, then the title.
    void Done() override;
    // Eight entries into the application palette, chosen by Palette.
    PPalette GetPalette() const override;
    // The selection also activates the window and everything in it, and
    // enables the window commands it supports (disables them when lost).
    void SetState(uint16_t aState, bool enable) override;
    // cmClose, cmZoom, cmResize, Tab and Shift+Tab, cmSelectWindowNum.
    // cmClose frees a window that is not modal, so a derived type's handler
    // returns at once, touching nothing of the window, when this one hands
    // the event back cleared.
    void HandleEvent(TEvent& event) override;
    // The view limits, at least MinWinSize.
    void SizeLimits(TPoint& min, TPoint& max) override;
    // As for any view, then the title row kept on the owner: its top row
    // within the owner's rows and at least one of its cells within the
    // owner's columns (as a drag keeps it).
    void CalcBounds(TRect& bounds, TPoint delta) override;

    // A scroll bar along the inside of the border, inserted: sbVertical in
    // the right border's column, rows 1 .. Size.Y - 2; otherwise in the
    // bottom border's row, columns 2 .. Size.X - 3. With sbHandleKeyboard
    // it post-processes, so it follows the arrow keys of the focused view.
    TScrollBar* StandardScrollBar(uint16_t aOptions);

    // ---- New virtual operations ----
    // Title cut to its first maxSize code units (never half of a surrogate
    // pair), into title; empty for maxSize <= 0. (An out parameter, so that
    // the frame can draw with a buffer it keeps.)
    virtual void GetTitle(int32_t maxSize, std::u16string& title);
    // Toggles between the largest size (the whole owner) and ZoomRect.
    virtual void Zoom();
    // Frees the window when Valid(cmClose) agrees.
    virtual void Close();
    // A frame over the window's extent.
    virtual void InitFrame();

private:
    void SetWindowCommands(bool enable);
};

} // namespace korvane
