/*
 * Runs the editor as a dialog control: the record holds UTF-16, so GetData decodes the editor's
 * bytes and SetData encodes the string as UTF-8.
 */
#include "dialogs/memo.h"

#include <string>

#include "terminal/unicode.h"

namespace korvane {

TMemo::TMemo(const TRect& bounds, TScrollBar* aHScrollBar, TScrollBar* aVScrollBar, TIndicator* aIndicator)
    : TEditor(bounds, aHScrollBar, aVScrollBar, aIndicator)
{
    TabIsText = false;
    AutoIndent = false;
    GrowMode = 0;
}

PPalette TMemo::GetPalette() const { return cpMemo; }

uint32_t TMemo::DataSize() { return sizeof(std::u16string); }

uint32_t TMemo::DataAlign() { return alignof(std::u16string); }

void TMemo::GetData(void* rec) { *static_cast<std::u16string*>(rec) = DecodeBytes(Text()); }

// After a GetData, this stores U+FFFD for bytes that could not be decoded.
void TMemo::SetData(void* rec)
{
    std::string bytes;
    AppendUtf8(bytes, *static_cast<const std::u16string*>(rec));
    SetText(bytes);
}

} // namespace korvane
