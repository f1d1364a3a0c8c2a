#pragma once
// The tree of known key sequences: one node per byte of a sequence, the
// first level an array indexed by the first byte, siblings in ascending
// byte order. A node where a sequence ends holds its key, or a handler that
// reads the rest of the input itself (mouse reports, pastes, answers).
//
// The tree depends only on a form of the key table (what of the terminal's
// profile shapes it), so one is built for each form the first time it is
// used and kept: starting the keyboard again (after a shell, a suspend, or
// for every fuzz input) builds nothing.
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
    // Reads the rest itself; false when what it read was no such sequence
    // (it put back what it read) and the node is a key of its own.
    bool (*SpecialHandler)() = nullptr;
};

// Puts the tree for form in use. False when that tree is new (and empty):
// the caller then builds it with AddTreeSequence and AddTreeHandler.
bool UseSequenceTree(uint32_t form);
// Adds a sequence to the tree in use; a later row for the same sequence
// overwrites the key, a handler set earlier stays.
void AddTreeSequence(const char* seq, uint8_t charValue, uint8_t scanValue, TEnhancedShiftState shift);
void AddTreeHandler(const char* seq, bool (*handler)());
// No tree in use (while the keyboard is stopped): no sequence is known.
void ReleaseSequenceTree();

// The first-level node of byte b, nullptr when no sequence begins with it.
TTreeElement* SequenceTreeRoot(uint8_t b);
// The child of node for byte ch, nullptr when there is none.
TTreeElement* FindTreeChild(const TTreeElement* node, uint8_t ch);

} // namespace korvane
