/*
 * Turns a mouse press inside a static text into a command event for its owner.
 */
#include "dialogs/commandicon.h"

#include <utility>

#include "views/group.h"

namespace korvane {

TCommandIcon::TCommandIcon(const TRect& bounds, std::u16string text, uint16_t command)
    : TStaticText(bounds, std::move(text)), Command(command)
{
    Options |= ofPostProcess;
}

void TCommandIcon::HandleEvent(TEvent& event)
{
    TStaticText::HandleEvent(event);
    if (event.What == evMouseDown && !IsWheelOnly(event) && MouseInView(event.Where)) {
        // Cleared first: the owner's reaction to the command may free this icon, so nothing here
        // touches it afterwards.
        ClearEvent(event);
        Message(Owner, evCommand, Command, nullptr);
    }
}

} // namespace korvane
