#pragma once
// TModalInputLine: an input line run on its own, as the in-place editor of
// a list item. Enter ends it with cmOK; Up, Down and a mouse press outside
// it end it with cmCancel. It starts in overwrite mode with the caret where
// it was put and nothing selected.
#include <cstdint>

#include "dialogs/inputline.h"

namespace korvane {

class TModalInputLine : public TInputLine {
public:
    TModalInputLine(const TRect& bounds, int32_t maxLen) : TInputLine(bounds, maxLen) {}

    uint16_t EndState = 0;

    // Events until EndState is set, again while Valid refuses it; events
    // left unhandled go to the owner's EventUnhandled. Answers EndState.
    uint16_t Execute() override;
    // Ends the run with command.
    void EndModal(uint16_t command) override;
    // Being selected keeps the caret, collapses the selection onto it and
    // switches to overwrite mode.
    void SetState(uint16_t aState, bool enable) override;
    void HandleEvent(TEvent& event) override;
};

} // namespace korvane
