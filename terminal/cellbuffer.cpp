/*
 * Resets and grows the row marks that the buffer's write accessors set.
 */
#include "terminal/cellbuffer.h"

#include <algorithm>

namespace korvane {

void TEnhancedVideoBuf::ClearMarks()
{
    // Rounds up for a partial last row: 81 cells in 80 columns give 2.
    const size_t rows = columns_ ? (cells_.size() + columns_ - 1) / columns_ : 0;
    if (allMarked_ || rowMarks_.size() != rows)
        rowMarks_.assign(rows, 0);
    else if (anyMarked_)
        std::fill(rowMarks_.begin(), rowMarks_.end(), uint8_t(0));
    allMarked_ = false;
    anyMarked_ = false;
}

void TEnhancedVideoBuf::GrowMarks(size_t row)
{
    // Earlier marks stay; MarkRow sets the new last one next.
    rowMarks_.resize(row + 1, 0);
}

} // namespace korvane
