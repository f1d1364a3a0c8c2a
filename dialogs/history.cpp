#include "dialogs/history.h"

#include "dialogs/historystore.h"
#include "drivers/drawbuf.h"
#include "views/group.h"

namespace korvane {

namespace {

const uint8_t cpHistory[] = {2, 22, 23};

const char16_t historyIcon[] = u"\u2590~v~\u258C";

} // namespace

THistory::THistory(const TRect& bounds, TInputLine* aLink, uint16_t aHistoryId)
    : TView(bounds), HistoryId(aHistoryId), Link(aLink)
{
    Options |= ofPostProcess;
    EventMask |= evBroadcast;
}

PPalette THistory::GetPalette() const { return cpHistory; }

void THistory::Draw()
{
    TDrawBuffer b;
    // The sides in entry 2, the arrow between the tildes in entry 1.
    MoveCStr(b, 0, historyIcon, GetColor(0x0102));
    WriteLine(0, 0, Size.X, Size.Y, b);
}

THistoryWindow* THistory::InitHistoryWindow(const TRect& bounds)
{
    auto* w = new THistoryWindow(bounds, HistoryId);
    if (Link)
        w->HelpCtx = Link->HelpCtx;
    return w;
}

void THistory::RecordHistory(const std::u16string& s) { HistoryAdd(uint8_t(HistoryId & 0xFF), s); }

void THistory::OpenList(TEvent& event)
{
    // Focusing the line lets the control that had the focus validate first.
    if (!Link->Focus() || !Owner) {
        ClearEvent(event);
        return;
    }
    RecordHistory(Link->Data);
    // Over the line, one column wider on each side, from the row above it
    // to six rows below, held inside the dialog.
    TRect r = Link->GetBounds();
    r.A.X -= 1;
    r.B.X += 1;
    r.A.Y -= 1;
    r.B.Y += 7;
    r.Intersect(Owner->GetExtent());
    r.B.Y -= 1;
    THistoryWindow* w = InitHistoryWindow(r);
    if (w) {
        // With nothing listed there is nothing to choose: the line keeps
        // its text even when the list is left with Enter.
        const bool any = w->Viewer && w->Viewer->Focused < w->Viewer->Range;
        if (Owner->ExecView(w) == cmOK && any) {
            std::u16string s;
            w->GetSelection(s);
            Link->CutToMaxLen(s);
            Link->Data = s;
            Link->SelectAll(true);
            Link->DrawView();
        }
        TObject::Free(w);
    }
    ClearEvent(event);
}

void THistory::HandleEvent(TEvent& event)
{
    TView::HandleEvent(event);
    if (!Link)
        return;
    if ((event.What == evMouseDown && !IsWheelOnly(event)) ||
        (event.What == evKeyDown && CtrlToArrow(event.KeyCode) == kbDown && (Link->State & sfFocused))) {
        OpenList(event);
    } else if (event.What == evBroadcast &&
               ((event.Command == cmReleasedFocus && event.InfoPtr == Link) || event.Command == cmRecordHistory)) {
        RecordHistory(Link->Data);
    }
}

} // namespace korvane
