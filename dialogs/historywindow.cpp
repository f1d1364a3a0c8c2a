/*
 * Builds a framed window around a history list and hands out the text focused in it.
 */
#include "dialogs/historywindow.h"

namespace korvane {

namespace {

const uint8_t cpHistoryWindow[] = {7, 19, 19, 21, 24, 25, 19, 20};

} // namespace

THistoryWindow::THistoryWindow(const TRect& bounds, uint16_t historyId) : TWindow(bounds, u"", wnNoNumber)
{
    Flags = wfClose;
    // Called during construction, this runs the InitViewer of this class even if a derived class
    // overrides it.
    InitViewer(historyId);
}

PPalette THistoryWindow::GetPalette() const { return cpHistoryWindow; }

void THistoryWindow::GetSelection(std::u16string& s)
{
    // THistoryViewer ignores the length limit, so the text may be longer than 255.
    if (Viewer)
        s = Viewer->GetText(Viewer->Focused, 255);
    else
        s.clear();
}

void THistoryWindow::InitViewer(uint16_t historyId)
{
    TRect r = GetExtent();
    r.Grow(-1, -1);
    TScrollBar* h = StandardScrollBar(sbHorizontal | sbHandleKeyboard);
    TScrollBar* v = StandardScrollBar(sbVertical | sbHandleKeyboard);
    Viewer = new THistoryViewer(r, h, v, historyId);
    Insert(Viewer);
}

} // namespace korvane
