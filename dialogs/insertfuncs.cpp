/*
 * Builds a control, sets its fields and only then inserts it, so the group receives it fully set
 * up.
 */
#include "dialogs/insertfuncs.h"

#include "drivers/drawbuf.h"

namespace korvane {

TButton* InsertButton(TGroup* group, int32_t x, int32_t y, int32_t width, int32_t height, const std::u16string& title,
                      uint16_t command, uint16_t helpCtx, uint8_t flags)
{
    if (!group)
        return nullptr;
    auto* button = new TButton(TRect(x, y, x + width, y + height), title, command, flags);
    button->HelpCtx = helpCtx;
    group->Insert(button);
    return button;
}

TInputLine* InsertInputLine(TGroup* group, int32_t x, int32_t y, int32_t width, int32_t maxLen, uint16_t helpCtx,
                            TValidator* validator)
{
    if (!group) {
        // Ownership came with the call, and no line exists to take it over.
        TObject::Free(validator);
        return nullptr;
    }
    auto* line = new TInputLine(TRect(x, y, x + width, y + 1), maxLen);
    line->SetValidator(validator);
    line->HelpCtx = helpCtx;
    group->Insert(line);
    return line;
}

TLabel* InsertLabel(TGroup* group, int32_t x, int32_t y, const std::u16string& text, TView* link)
{
    if (!group)
        return nullptr;
    // CStrLen leaves out the tildes: "~N~ame" counts 4, so the label is 5 wide, the extra column
    // being the one TLabel::Draw keeps before the text.
    auto* label = new TLabel(TRect(x, y, x + CStrLen(text) + 1, y + 1), text, link);
    group->Insert(label);
    return label;
}

} // namespace korvane
