#pragma once
// TCommandIcon: a static text that issues a command when clicked, such as
// the key hints a list dialog shows on its frame.
#include <cstdint>
#include <string>

#include "dialogs/statictext.h"

namespace korvane {

class TCommandIcon : public TStaticText {
public:
    // Drawn as a static text; post-processing.
    TCommandIcon(const TRect& bounds, std::u16string text, uint16_t command);

    uint16_t Command = 0;

    // A press on the icon sends Command to the owner as a command event
    // with a nil info pointer; the press is cleared. Wheel steps are no
    // presses.
    void HandleEvent(TEvent& event) override;
};

} // namespace korvane
