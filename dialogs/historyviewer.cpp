#include "dialogs/historyviewer.h"

#include <algorithm>

#include "dialogs/historystore.h"

namespace korvane {

namespace {

const uint8_t cpHistoryViewer[] = {5, 6, 6, 7, 6, 6};

} // namespace

THistoryViewer::THistoryViewer(const TRect& bounds, TScrollBar* aHScrollBar, TScrollBar* aVScrollBar,
                               uint16_t aHistoryId)
    : TListViewer(bounds, 1, aHScrollBar, aVScrollBar), HistoryId(aHistoryId)
{
    SetRange(HistoryCount(Id()));
    // Entry 0 is the text the input line has just recorded: the one worth
    // choosing is the one before it.
    if (Range > 1)
        FocusItem(1);
    // The indent counts the code units skipped, from 0; it need go no
    // further than showing the end of the widest entry.
    if (HScrollBar)
        HScrollBar->SetRange(0, HistoryWidth() - Size.X + 2);
}

PPalette THistoryViewer::GetPalette() const { return cpHistoryViewer; }

std::u16string THistoryViewer::GetText(int32_t item, int32_t) { return HistoryStr(Id(), item); }

int32_t THistoryViewer::HistoryWidth() const
{
    int32_t width = 0;
    const int count = HistoryCount(Id());
    for (int i = 0; i < count; ++i)
        width = std::max(width, int32_t(HistoryStr(Id(), i).size()));
    return width;
}

void THistoryViewer::HandleEvent(TEvent& event)
{
    if ((event.What == evMouseDown && event.Double && !IsWheelOnly(event)) ||
        (event.What == evKeyDown && event.KeyCode == kbEnter)) {
        EndModal(cmOK);
        ClearEvent(event);
    } else if ((event.What == evKeyDown && event.KeyCode == kbEsc) ||
               (event.What == evCommand && event.Command == cmCancel)) {
        EndModal(cmCancel);
        ClearEvent(event);
    } else {
        TListViewer::HandleEvent(event);
    }
}

} // namespace korvane
