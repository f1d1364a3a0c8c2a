#pragma once
// The tree of key sequences the key reader walks: one node per input byte,
// a complete sequence ending at a terminal node that carries its key (or a
// handler that reads the rest of a mouse report itself).
#include <cstdint>

#include "terminal/keyboard.h"

namespace korvane {

struct TTreeElement {
    TTreeElement* Next = nullptr;   // next sibling, in ascending Char order
    TTreeElement* Parent = nullptr;
    TTreeElement* Child = nullptr;  // first child
    bool CanBeTerminal = false;     // a complete sequence ends here
    uint8_t Char = 0;
    uint8_t ScanValue = 0;
    uint8_t CharValue = 0;
    TEnhancedShiftState ShiftValue = 0;
    void (*SpecialHandler)() = nullptr;
};

// First-level nodes, indexed by the first byte of a sequence; all empty
// until the tree is set up.
extern TTreeElement* KeySequenceRoots[256];

// Sets the tree up for a terminal. The mouse report handlers and the table
// are the same for every terminal, so they are put into the tree on the
// first call only and kept for the life of the process: starting the
// keyboard again (after a shell, a suspend, or for every fuzz input) costs
// no allocation. Each call sets the two entries that depend on the
// terminal: DEL and ESC DEL give Delete and Alt+Del on a console-style
// terminal, Backspace and Alt+Backspace elsewhere.
void SetUpKeySequenceTree(bool consoleKeys);

// The child of node for byte ch, or nullptr.
TTreeElement* FindChild(const TTreeElement* node, uint8_t ch);

} // namespace korvane
