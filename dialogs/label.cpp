/*
 * Draws a caption for a linked view and hands the focus to that view on a click or a hot letter.
 * Focus broadcasts keep Light in step with the link, and Draw picks its colours from it.
 */
#include "dialogs/label.h"

#include <algorithm>
#include <utility>

#include "drivers/drawbuf.h"
#include "drivers/hotletter.h"
#include "views/group.h"

namespace korvane {

namespace {

const uint8_t cpLabel[] = {4, 7, 8, 9, 9};

enum : uint16_t {
    cpLabelNormal = 0x0301,
    cpLabelLit = 0x0402,
};

} // namespace

TLabel::TLabel(const TRect& bounds, std::u16string text, TView* link)
    : TStaticText(bounds, std::move(text)), Link(link)
{
    // The label acts on keys while another view has the focus, so it asks for them before and
    // after that view.
    Options |= ofPreProcess | ofPostProcess;
    EventMask |= evBroadcast;
}

PPalette TLabel::GetPalette() const { return cpLabel; }

void TLabel::Draw()
{
    const int32_t w = std::min(Size.X, int32_t(MaxViewWidth));
    if (w <= 0 || Size.Y <= 0)
        return;
    const uint16_t pair = GetColor(Light ? cpLabelLit : cpLabelNormal);
    TDrawBuffer b;
    MoveChar(b, 0, u" ", uint8_t(pair), uint16_t(w));
    MoveCStr(b, 1, Text, pair);
    if (ShowMarkers)
        MoveChar(b, 0, Light ? std::u16string_view(&SpecialChars[0], 1) : u" ", 0, 1);
    WriteLine(0, 0, Size.X, 1, b);
}

void TLabel::FocusLink(TEvent& event)
{
    if (Link && (Link->Options & ofSelectable))
        Link->Focus();
    // The event is used up even when there is no link or it cannot be selected.
    ClearEvent(event);
}

void TLabel::HandleEvent(TEvent& event)
{
    TStaticText::HandleEvent(event);
    switch (event.What) {
    case evMouseDown:
        if (!IsWheelOnly(event))
            FocusLink(event);
        break;
    case evKeyDown: {
        const char16_t hot = HotKeyChar(Text);
        if (IsPastedKey(event)) // pasted text is text, never a hot letter
            break;
        // Alt with the letter works in any phase; the plain letter waits for the post-process
        // phase, so a focused input line can take it as text first.
        if (IsAltHotKey(event, hot) ||
            (hot && Owner && Owner->Phase == phPostProcess && KeyTypedChar(event) == hot))
            FocusLink(event);
        break;
    }
    case evBroadcast:
        if ((event.Command == cmReceivedFocus || event.Command == cmReleasedFocus) && Link) {
            // The broadcast may concern some other view, so the link's own state decides.
            Light = Link->State & sfFocused;
            DrawView();
        }
        break;
    default:
        break;
    }
}

} // namespace korvane
