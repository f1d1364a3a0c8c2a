#pragma once
// What menu views and the status line share: their palette, the colour
// pairs they draw entries and keys with, and the way they hand a chosen
// command on to the event loop.

#include <cstdint>

#include "drivers/event.h"
#include "views/view.h"

namespace korvane {

// Six entries into the owner's palette.
inline constexpr uint8_t cpMenuView[] = {6, 2, 3, 4, 5, 6, 7};

// Colour pairs for GetColor: low byte for plain characters, high byte for
// the characters between "~".
enum : uint16_t {
    cpMenuNormal = 0x0301,
    cpMenuSelected = 0x0604,
    cpMenuDisabled = 0x0202,
    cpMenuSelectedDisabled = 0x0505,
};

// The pair of an entry or key, by whether its command can be chosen and
// whether it is highlighted.
constexpr uint16_t MenuColorPair(bool enabled, bool highlighted)
{
    if (enabled)
        return highlighted ? cpMenuSelected : cpMenuNormal;
    return highlighted ? cpMenuSelectedDisabled : cpMenuDisabled;
}

// Puts back a new command event with a nil info pointer.
inline void PutCommand(TView* view, uint16_t command)
{
    TEvent e;
    e.What = evCommand;
    e.Command = command;
    e.InfoPtr = nullptr;
    view->PutEvent(e);
}

// Turns event into a command event with a nil info pointer, puts it back
// and clears it.
inline void PutBackAsCommand(TView* view, TEvent& event, uint16_t command)
{
    event.What = evCommand;
    event.Command = command;
    event.InfoPtr = nullptr;
    view->PutEvent(event);
    view->ClearEvent(event);
}

} // namespace korvane
