#pragma once
// TIndicator: the line:column position of an editor and its modified mark,
// drawn in the bottom border of the editor's window, left of its horizontal
// scroll bar.
#include <cstdint>

#include "views/view.h"

namespace korvane {

class TIndicator : public TView {
public:
    explicit TIndicator(const TRect& bounds);

    TPoint Location;       // column and line, counted from 0
    bool Modified = false;

    // Two entries into the window palette: the frame of an active window,
    // the frame while the window is being dragged.
    PPalette GetPalette() const override;
    // The border line (double while active, as the frame's) with
    // " line:column " (counted from 1), a '*' at the left end when modified.
    void Draw() override;
    void SetState(uint16_t aState, bool enable) override;
    // Redraws when either changed.
    void SetValue(TPoint location, bool modified);
};

} // namespace korvane
