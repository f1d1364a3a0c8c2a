#pragma once
// TButton: the push button of dialogs. A title on a coloured face with a
// half-block shadow, pressed by the mouse, by its hot key, by Space or Enter
// while focused, or by Enter anywhere in the dialog while it is the default
// button. Pressing issues its command (or broadcasts it); it is disabled
// while the command is.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "terminal/utf8.h"
#include "views/view.h"

namespace korvane {

// Button flags (Flags).
enum : uint8_t {
    bfNormal = 0x00,
    bfDefault = 0x01,   // the dialog's default button
    bfLeftJust = 0x02,  // title from column 1 instead of centred
    bfBroadcast = 0x04, // pressing broadcasts Command to the owner
    bfGrabFocus = 0x08, // a mouse press also focuses the button
};

class TButton : public TView {
public:
    // Selectable, first click passed on, pre- and post-processing, hears
    // broadcasts; disabled when command is.
    TButton(const TRect& bounds, std::u16string title, uint16_t command, uint8_t flags);
    // The same with a UTF-8 title.
    TButton(const TRect& bounds, std::string_view title, uint16_t command, uint8_t flags)
        : TButton(bounds, FromUtf8(title), command, flags)
    {
    }

    // ---- Fields, in declaration order ----
    bool AmDefault = false;
    uint8_t Flags = bfNormal;
    uint16_t Command = 0;
    std::u16string Title;
    bool Down = false;
    // Run on a press, as a handler of the button's command would be: after
    // the command event has gone through the views of the loop that runs
    // (the dialog's, when it is modal) and come back unhandled. A view that
    // handles the command (a modal dialog its cmOK, say) keeps it from
    // running. With bfBroadcast it runs right after the broadcast.
    std::function<void()> OnPress;

    // ---- Overrides ----
    void Done() override;
    // Eight entries into the dialog palette: normal, default, selected,
    // disabled, shortcut (three times), shadow.
    PPalette GetPalette() const override;
    void Draw() override;
    // Redraws on a change of sfSelected or sfActive; gaining or losing the
    // focus takes or gives back the default role.
    void SetState(uint16_t aState, bool enable) override;
    void HandleEvent(TEvent& event) override;

    // ---- New virtual operation ----
    // Broadcasts cmRecordHistory, then puts back a command event carrying
    // Command (with bfBroadcast: broadcasts it to the owner instead), the
    // button as info pointer.
    virtual void Press();

    // Draws the face pressed (down) or raised.
    void DrawState(bool down);
    // A button without bfDefault takes (enable) or gives back the default
    // role from the bfDefault buttons of its group.
    void MakeDefault(bool enable);

protected:
    // Press's work with info as the info pointer of the command event (or
    // of the broadcast).
    void PressWith(void* info);

private:
    void PressByKey(TEvent& event);
};

// For the program's loop: the OnPress of the press whose command event this
// is, when it is one coming back unhandled (and then taken, so it runs once);
// empty otherwise. The callback is a copy, so it can run when the button has
// been freed since.
std::function<void()> TakePressCallback(const TEvent& event);
// Forgets a press whose command has not come back yet.
void DropPressCallback();

} // namespace korvane
