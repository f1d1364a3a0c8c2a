#pragma once
// TEditWindow: a window around a file editor, with a vertical scroll bar in
// its right border, a horizontal one and the line:column indicator in its
// bottom border. Its title is the file's name, "Untitled" for a new text.
#include <string>

#include "app/fileeditor.h"
#include "views/window.h"

namespace korvane {

class TEditWindow : public TWindow {
public:
    TEditWindow(const TRect& bounds, std::string fileName, int32_t number);

    TFileEditor* Editor = nullptr;

    // The title becomes the file name (as UTF-16, invalid bytes as U+FFFD)
    // or "Untitled".
    void UpdateTitle();
    // cmUpdateTitle from its editor (saved under a new name) updates the title.
    void HandleEvent(TEvent& event) override;
    // The indicator and the horizontal bar share the bottom border.
    void SizeLimits(TPoint& min, TPoint& max) override;
};

} // namespace korvane
