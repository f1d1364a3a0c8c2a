/*
 * Draws a push button, tracks the mouse and keys that press it, and turns a press into a queued
 * command or a broadcast to the owner. Presses by mouse, key or default role all end in Press and
 * then PressWith. A callback for a queued command waits in one file-wide slot until
 * TakePressCallback is given the matching event. The default role moves between buttons by
 * broadcasts through the owner, so only the group links them.
 */
#include "dialogs/button.h"

#include "drivers/drawbuf.h"
#include "drivers/hotletter.h"
#include "views/commandset.h"
#include "views/group.h"

namespace korvane {

namespace {

const uint8_t cpButton[] = {8, 10, 11, 12, 13, 14, 14, 14, 15};

// Colour pairs: low byte the face and its text, high byte the "~" text.
enum : uint16_t {
    // The low byte 1 picks the first palette entry for plain text, the high byte 5 the fifth for
    // the marked letter. The disabled pair uses entry 4 twice, so its letter does not stand out.
    cpButtonNormal = 0x0501,
    cpButtonDefault = 0x0602,
    cpButtonSelected = 0x0703,
    cpButtonDisabled = 0x0404,
};

} // namespace

TButton::TButton(const TRect& bounds, std::u16string title, uint16_t command, uint8_t flags)
    : TView(bounds), AmDefault(flags & bfDefault), Flags(flags), Command(command), Title(std::move(title))
{
    EventMask |= evBroadcast;
    Options |= ofSelectable | ofFirstClick | ofPreProcess | ofPostProcess;
    TabMask = 0xFF;
    if (!CommandEnabled(command))
        State |= sfDisabled;
}

void TButton::Done()
{
    Title.clear();
    TView::Done();
}

PPalette TButton::GetPalette() const { return cpButton; }

void TButton::Draw()
{
    const int32_t w = Size.X < MaxViewWidth ? Size.X : MaxViewWidth;
    if (w <= 0 || Size.Y <= 0)
        return;
    // Disabled wins over everything else, and in an inactive dialog even the default button has
    // the normal look.
    uint16_t pair = cpButtonNormal;
    if (State & sfDisabled)
        pair = cpButtonDisabled;
    else if (State & sfActive) {
        if (State & sfSelected)
            pair = cpButtonSelected;
        else if (AmDefault)
            pair = cpButtonDefault;
    }
    const uint16_t face = GetColor(pair);
    const uint8_t faceAttr = uint8_t(face);
    const uint8_t shadow = uint8_t(GetColor(8));
    // A pressed face moves one column right. With a width of 10 the raised face fills columns 0 to
    // 8 and the shadow column 9; pressed, the shadow colour is in column 0 and the face in 1 to 9.
    const int32_t s = Down ? 1 : 0;

    TDrawBuffer b;
    if (Down)
        MoveChar(b, 0, u" ", shadow, 1);
    // The face first, so that the cell after a wide character of the title
    // has the face's colour too; then the title over it.
    if (w - 1 - s > 0)
        MoveChar(b, s, u" ", faceAttr, uint16_t(w - 1 - s));
    if (!Title.empty()) {
        // For a width of 10, "O~K~" counts two columns without its marks, so it starts at (10 - 2)
        // / 2 = 4.
        const int32_t l = (Flags & bfLeftJust) ? 1 : (Size.X - CStrLen(Title)) / 2;
        // A title wider than the button is clipped at its first column.
        MoveCStr(b, s + l, Title, face);
        // A wide character may not reach into the last column.
        if (w >= 2 && ClusterWidth(b[w - 2].TextView()) == 2)
            b[w - 2].SetUnit(u' ');
    }
    // Written after the title, so that a long title cannot cover the edge column.
    MoveChar(b, w - 1, u" ", Down ? faceAttr : shadow, 1);
    if (Size.Y >= 2 && !Down)
        MoveChar(b, w - 1, u"\u2584", shadow, 1);
    WriteLine(0, 0, Size.X, 1, b);
    if (Size.Y >= 2) {
        MoveChar(b, 0, u" ", shadow, 1);
        MoveChar(b, 1, Down ? u" " : u"\u2580", shadow, uint16_t(w - 1));
        WriteLine(0, 1, Size.X, 1, b);
    }
    if (Size.Y > 2) {
        // Rows below the shadow keep the dialog's look instead of whatever
        // was on the screen before.
        MoveChar(b, 0, u" ", shadow, uint16_t(w));
        WriteLine(0, 2, Size.X, Size.Y - 2, b);
    }
}

void TButton::DrawState(bool down)
{
    Down = down;
    DrawView();
}

void TButton::SetState(uint16_t aState, bool enable)
{
    TView::SetState(aState, enable);
    if (aState & (sfSelected | sfActive))
        DrawView();
    if (aState & sfFocused)
        MakeDefault(enable);
}

void TButton::MakeDefault(bool enable)
{
    // A bfDefault button does not ask for the role; it answers the other buttons' broadcasts in
    // HandleEvent, giving the role up on a grab and resuming it on a release.
    if (Flags & bfDefault)
        return;
    Message(Owner, evBroadcast, enable ? cmGrabDefault : cmReleaseDefault, this);
    AmDefault = enable;
    DrawView();
}

void TButton::Press() { PressWith(this); }

namespace {

// The press whose command event is on its way through the loop: run-time
// state, which DropPressCallback clears (the program's end and
// ResetDialogState call it).
struct {
    uint16_t command = 0;
    void* info = nullptr;
    std::function<void()> callback;
} pendingPress;

} // namespace

std::function<void()> TakePressCallback(const TEvent& event)
{
    // Both command and info pointer must match, since two buttons may issue the same command.
    if (!pendingPress.callback || event.What != evCommand || event.Command != pendingPress.command ||
        event.InfoPtr != pendingPress.info)
        return {};
    std::function<void()> callback = std::move(pendingPress.callback);
    DropPressCallback();
    return callback;
}

void DropPressCallback()
{
    pendingPress.callback = nullptr;
    pendingPress.command = 0;
    pendingPress.info = nullptr;
}

void TButton::PressWith(void* info)
{
    Message(Owner, evBroadcast, cmRecordHistory, nullptr);
    if (Flags & bfBroadcast) {
        // Copied before the broadcast, because a receiver may change or free this button.
        std::function<void()> callback = OnPress;
        Message(Owner, evBroadcast, Command, info);
        if (callback)
            callback();
    } else {
        TEvent e;
        e.What = evCommand;
        e.Command = Command;
        e.InfoPtr = info;
        PutEvent(e);
        if (OnPress) {
            // There is one slot, so a newer press with a callback replaces one still waiting.
            pendingPress.command = Command;
            pendingPress.info = info;
            pendingPress.callback = OnPress;
        } else if (pendingPress.info == info) {
            DropPressCallback();
        }
    }
}

void TButton::PressByKey(TEvent& event)
{
    DrawState(true);
    Press();
    ClearEvent(event);
    DrawState(false);
}

void TButton::HandleEvent(TEvent& event)
{
    const TRect clickArea(0, 0, Size.X + 2, Size.Y + 1);
    if (event.What == evMouseDown) {
        if (IsWheelOnly(event))
            return;
        if (!clickArea.Contains(MakeLocal(event.Where))) {
            ClearEvent(event);
            return;
        }
    }
    // Only with this flag does the base class see the event, so otherwise a click presses the
    // button without taking the focus from the current control.
    if (Flags & bfGrabFocus)
        TView::HandleEvent(event);
    const bool disabled = State & sfDisabled;
    switch (event.What) {
    case evMouseDown:
        if (!disabled) {
            Down = false;
            // Redraws only when the mouse crosses the edge of the area. Down then tells where the
            // release fell, so dragging off before letting go cancels the press.
            do {
                if (clickArea.Contains(MakeLocal(event.Where)) != Down)
                    DrawState(!Down);
            } while (MouseEvent(event, evMouseMove));
            if (Down) {
                Press();
                DrawState(false);
            }
        }
        ClearEvent(event);
        break;
    case evKeyDown: {
        // Pasted text is text: none of it is a hot letter or a press.
        if (disabled || IsPastedKey(event))
            break;
        const char16_t hot = HotKeyChar(Title);
        // The Alt key works in any phase. The plain letter waits for post-processing, so that a
        // focused input line can take it first. A title without a marked letter gives 0, which
        // must not match a key that types nothing.
        if (IsAltHotKey(event, hot) ||
            (hot && Owner && Owner->Phase == phPostProcess && KeyTypedChar(event) == hot) ||
            ((State & sfFocused) && (event.CharCode == u' ' || event.KeyCode == kbEnter)))
            PressByKey(event);
        break;
    }
    case evBroadcast:
        switch (event.Command) {
        case cmDefault:
            if (AmDefault && !disabled) {
                Press();
                ClearEvent(event);
            }
            break;
        case cmGrabDefault:
        case cmReleaseDefault:
            if (Flags & bfDefault) {
                AmDefault = event.Command == cmReleaseDefault;
                DrawView();
            }
            break;
        case cmCommandSetChanged:
            // The constructor reads the command's state once; this broadcast keeps the button in
            // step with it afterwards.
            SetState(sfDisabled, !CommandEnabled(Command));
            DrawView();
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
}

} // namespace korvane
