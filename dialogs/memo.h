#pragma once
// TMemo: the editor as a dialog control. Tab and Shift+Tab leave it to the
// dialog (they move the focus on), Enter starts a new line, and its data in
// the dialog's record is the text as one std::u16string, lines ending in
// LF.
#include <cstdint>

#include "views/editor.h"

namespace korvane {

// Two entries into the dialog palette: the text and the selected text, in
// the colours of an input line.
inline constexpr uint8_t cpMemo[] = {2, 19, 20};

class TMemo : public TEditor {
public:
    // Either bar and the indicator may be nullptr.
    TMemo(const TRect& bounds, TScrollBar* aHScrollBar, TScrollBar* aVScrollBar, TIndicator* aIndicator);

    PPalette GetPalette() const override;
    // One std::u16string.
    uint32_t DataSize() override;
    uint32_t DataAlign() override;
    // rec points at a constructed std::u16string: the text, every byte that
    // is not UTF-8 as U+FFFD.
    void GetData(void* rec) override;
    // The text from the string at rec; the history starts afresh.
    void SetData(void* rec) override;
};

} // namespace korvane
