#pragma once
// TFrame: the border of a window. A view the size of the whole window,
// placed behind all its other children, that draws the border lines, the
// centred title, the window number, the close and zoom icons and the resize
// corner, joins framed children to the border with junctions, and turns
// mouse presses on it into commands or into moving and resizing the window.
#include <cstdint>
#include <string>

#include "views/view.h"

namespace korvane {

class TWindow;

// FrameMode: which icon the mouse holds down.
enum : uint16_t {
    fmNormal = 0,
    fmCloseDown = 1,
    fmZoomDown = 2,
};

class TFrame : public TView {
public:
    // Follows the window's size (gfGrowHiX + gfGrowHiY) and hears
    // broadcasts.
    explicit TFrame(const TRect& bounds);

    uint16_t FrameMode = fmNormal;

    void Done() override;

    // Five entries into the window's palette: passive border and title,
    // active border and title, icons (also the border while dragging).
    PPalette GetPalette() const override;
    void Draw() override;
    // Presses on the top row: the close icon, the zoom icon (or a double
    // click anywhere there), else moving; on the resize corner: resizing.
    void HandleEvent(TEvent& event) override;
    // A change of sfActive or sfDragging redraws the frame.
    void SetState(uint16_t aState, bool enable) override;

private:
    TWindow* Window() const;
    // Follows the mouse while the icon at columns x..x+2 of the top row is
    // held down, showing mode while the pointer is over it. True when the
    // button was released over the icon.
    bool TrackIcon(TEvent& event, int32_t x, uint16_t mode);
    void DragWindow(TEvent& event, uint8_t mode);

    // The title being drawn; kept so that drawing allocates nothing once
    // it has grown to the title's length.
    std::u16string title_;
};

} // namespace korvane
