#pragma once
// THistoryWindow: the small framed window a history icon opens over its
// input line, holding a THistoryViewer of the line's list with a scroll bar
// on the right and one at the bottom. It can only be closed.
#include <cstdint>
#include <string>

#include "dialogs/historyviewer.h"
#include "views/window.h"

namespace korvane {

class THistoryWindow : public TWindow {
public:
    // No title, no number, flags wfClose; the viewer from InitViewer.
    THistoryWindow(const TRect& bounds, uint16_t historyId);

    THistoryViewer* Viewer = nullptr; // a child

    // Seven entries into the dialog palette: frame passive and active,
    // frame icons, scroll bar page and controls, list text, focused text.
    PPalette GetPalette() const override;

    // ---- New virtual operations ----
    // The focused entry, or empty without a viewer.
    virtual void GetSelection(std::u16string& s);
    // A viewer over the interior with both standard scroll bars, which
    // follow the keys; inserted.
    virtual void InitViewer(uint16_t historyId);
};

} // namespace korvane
