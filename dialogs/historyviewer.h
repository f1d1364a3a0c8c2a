#pragma once
// THistoryViewer: the list inside a history window. It shows the texts of
// one history list, newest first, with the focus on the one before the text
// just recorded from the input line; a double click or Enter ends the
// window's modal run with cmOK, Esc or cmCancel with cmCancel.
#include <cstdint>
#include <string>

#include "views/listviewer.h"

namespace korvane {

class THistoryViewer : public TListViewer {
public:
    // One column over the entries of list aHistoryId (its low byte). The
    // horizontal bar, if any, gets a range that scrolls the widest entry
    // into view.
    THistoryViewer(const TRect& bounds, TScrollBar* aHScrollBar, TScrollBar* aVScrollBar, uint16_t aHistoryId);

    uint16_t HistoryId = 0;

    // Five entries into the window's palette: normal text for every part
    // but the focused item, which is drawn in the window's selected text.
    PPalette GetPalette() const override;
    // The index-th entry of the list.
    std::u16string GetText(int32_t item, int32_t maxLen) override;
    void HandleEvent(TEvent& event) override;

    // The largest length of the list's entries, in code units.
    int32_t HistoryWidth() const;

private:
    uint8_t Id() const { return uint8_t(HistoryId & 0xFF); }
};

} // namespace korvane
