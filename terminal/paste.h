#pragma once
// Bracketed paste: the text a terminal marks with "\e[200~" and "\e[201~"
// is text, never keys. Each character becomes a key of its own with Flags
// kfPasted and no scan code; control characters other than TAB are
// dropped; each line break (CR LF, LF or a CR alone) comes as one pasted LF,
// and when the paste had any, one Enter (also marked kfPasted) follows its
// end (views of one line drop the LF keys and take the Enter). A paste
// whose end marker never comes ends after PasteTimeoutMs without input.
#include <cstdint>

#include "terminal/keyboard.h"

namespace korvane {

// The sequence tree's handler for the start marker.
bool BeginPaste();
// Ends the paste in progress (queues its Enter).
void EndPaste();
// Milliseconds until a paste that has not ended is taken as ended; -1 when
// no paste is being read.
int64_t PasteDueIn();
// One step of pasted text: the key of a character, or NilEnhancedKeyEvent
// for a byte that is dropped or ends the paste. Waits for the byte.
TEnhancedKeyEvent ReadPasted(bool utf8);

void ResetPaste();

} // namespace korvane
