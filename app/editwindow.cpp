/*
 * Builds a window around a file editor and keeps its title in step with the file name. The editor
 * announces a save by broadcast, and HandleEvent reacts only when the message carries this
 * window's own editor.
 */
#include "app/editwindow.h"

#include "views/textlayout.h"

namespace korvane {

TEditWindow::TEditWindow(const TRect& bounds, std::string fileName, int32_t number)
    : TWindow(bounds, u"", number)
{
    Options |= ofTileable;
    TScrollBar* v = StandardScrollBar(sbVertical);
    TScrollBar* h = new TScrollBar(TRect(18, Size.Y - 1, Size.X - 2, Size.Y));
    Insert(h);
    TIndicator* indicator = new TIndicator(TRect(2, Size.Y - 1, 16, Size.Y));
    Insert(indicator);
    TRect r = GetExtent();
    r.Grow(-1, -1);
    Editor = new TFileEditor(r, h, v, indicator, std::move(fileName));
    Insert(Editor);
    UpdateTitle();
}

void TEditWindow::UpdateTitle()
{
    Title = Editor && !Editor->FileName.empty() ? DecodeBytes(Editor->FileName) : u"Untitled";
    if (Frame)
        Frame->DrawView();
}

void TEditWindow::HandleEvent(TEvent& event)
{
    TWindow::HandleEvent(event);
    if (event.What == evBroadcast && event.Command == cmUpdateTitle && event.InfoPtr == Editor) {
        UpdateTitle();
        ClearEvent(event);
    }
}

void TEditWindow::SizeLimits(TPoint& min, TPoint& max)
{
    TWindow::SizeLimits(min, max);
    // At 24 columns the horizontal bar, which runs from column 18 to Size.X - 2, still has 4
    // cells.
    min.X = std::max(min.X, 24);
}

} // namespace korvane
