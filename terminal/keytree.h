#pragma once
// The key reader's sequence tree for a terminal: the sequence table
// (keysequences.h), the keys that differ between terminals (DEL, st's
// Insert and Delete, the keys of a terminfo entry) and the handlers for
// what is no key (mouse reports, pastes, focus reports, terminal answers
// and strings). One tree per form of the profile, built the first time it
// is used (sequencetree.h).
#include "terminal/profile.h"

namespace korvane {

// Puts the tree for the profile in use, building it if it is new.
void UseKeyTree(const TTerminalProfile& Profile);

} // namespace korvane
