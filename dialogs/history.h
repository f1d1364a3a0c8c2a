#pragma once
// THistory: the small arrow icon to the right of an input line that gives
// the line a history list. It records the line's text into the list when a
// button of the dialog is pressed or the line loses the focus, and a click
// on it (or Down while the line has the focus) opens a THistoryWindow over
// the line listing the remembered texts; the one chosen becomes the line's
// text.
#include <cstdint>
#include <string>

#include "dialogs/historywindow.h"
#include "dialogs/inputline.h"
#include "views/view.h"

namespace korvane {

class THistory : public TView {
public:
    // Post-processing (it hears Down after the line), hears broadcasts. The
    // line is not owned; only the low byte of aHistoryId names the list.
    THistory(const TRect& bounds, TInputLine* aLink, uint16_t aHistoryId);

    uint16_t HistoryId = 0;
    TInputLine* Link = nullptr;

    // Two entries into the dialog palette: the arrow, the sides.
    PPalette GetPalette() const override;
    // The icon on every row.
    void Draw() override;
    void HandleEvent(TEvent& event) override;

    // ---- New virtual operations ----
    // A history window of this list with the line's help context.
    virtual THistoryWindow* InitHistoryWindow(const TRect& bounds);
    // Adds text as the newest entry of the list.
    virtual void RecordHistory(const std::u16string& s);

private:
    void OpenList(TEvent& event);
};

} // namespace korvane
