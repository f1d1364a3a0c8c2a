#pragma once
// Dialog building in one call: each function creates a control at a place
// given by its corner and size, sets it up and inserts it into the group.
// Each answers the new control, or nullptr (creating nothing, and freeing
// a validator handed over) for a nil group.
#include <cstdint>
#include <string>

#include "dialogs/button.h"
#include "dialogs/inputline.h"
#include "dialogs/label.h"
#include "views/group.h"

namespace korvane {

// A button over (x, y)-(x + width, y + height).
TButton* InsertButton(TGroup* group, int32_t x, int32_t y, int32_t width, int32_t height, const std::u16string& title,
                      uint16_t command, uint16_t helpCtx, uint8_t flags);
// A one-row input line over (x, y)-(x + width, y + 1) that owns validator
// (which may be nil).
TInputLine* InsertInputLine(TGroup* group, int32_t x, int32_t y, int32_t width, int32_t maxLen, uint16_t helpCtx,
                            TValidator* validator);
// A one-row label at (x, y), as wide as its text (without the "~") plus the
// column before it.
TLabel* InsertLabel(TGroup* group, int32_t x, int32_t y, const std::u16string& text, TView* link);

} // namespace korvane
