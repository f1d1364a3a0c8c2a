#include "dialogs/modalinputline.h"

#include "views/group.h"

namespace korvane {

uint16_t TModalInputLine::Execute()
{
    do {
        EndState = 0;
        do {
            TEvent event;
            GetEvent(event);
            HandleEvent(event);
            if (event.What != evNothing && Owner)
                Owner->EventUnhandled(event);
        } while (EndState == 0);
    } while (!Valid(EndState));
    return EndState;
}

void TModalInputLine::EndModal(uint16_t command) { EndState = command; }

void TModalInputLine::SetState(uint16_t aState, bool enable)
{
    const int32_t caret = CurPos;
    TInputLine::SetState(aState, enable);
    if (aState == sfSelected) {
        CurPos = caret;
        SelStart = SelEnd = caret;
        BlockCursor();
        DrawView();
    }
}

void TModalInputLine::HandleEvent(TEvent& event)
{
    if (event.What & evMouse) {
        // A press elsewhere (a wheel step too) ends the edit. Other mouse
        // events outside are dropped: with motion reports every move of the
        // mouse is one, and the edit must not end by itself.
        if (!MouseInView(event.Where)) {
            if (event.What == evMouseDown)
                EndState = cmCancel;
            ClearEvent(event);
            return;
        }
    } else if (event.What == evKeyDown) {
        switch (event.KeyCode) {
        case kbEnter:
            EndState = cmOK;
            ClearEvent(event);
            return;
        case kbUp:
        case kbDown:
            EndState = cmCancel;
            ClearEvent(event);
            return;
        default:
            break;
        }
    }
    TInputLine::HandleEvent(event);
}

} // namespace korvane
