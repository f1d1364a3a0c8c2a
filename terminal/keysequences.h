#pragma once
// The fixed table of terminal key sequences the key reader recognises.
#include <cstddef>
#include <cstdint>

#include "terminal/keyboard.h"

namespace korvane {

struct TKeySequence {
    uint8_t CharValue;
    uint8_t ScanValue;
    TEnhancedShiftState ShiftValue;
    const char* Sequence; // up to 7 bytes, NUL-terminated
};

constexpr size_t KeySequenceCount = 303;
extern const TKeySequence KeySequences[KeySequenceCount];

} // namespace korvane
