#pragma once
// TStaticText shows a fixed text in a rectangle, wrapped at blanks, line by
// line; a line may start with 0x02 (right-aligned) or 0x03 (centred), CR
// ends a line and LF is dropped. TParamText is a static text whose text is
// a format string filled from parameters the owner hands over as the
// control's data.
#include <cstdint>
#include <string>
#include <string_view>

#include "drivers/formatstr.h"
#include "terminal/utf8.h"
#include "views/view.h"

namespace korvane {

class TStaticText : public TView {
public:
    TStaticText(const TRect& bounds, std::u16string text);
    // The same with a UTF-8 text.
    TStaticText(const TRect& bounds, std::string_view text) : TStaticText(bounds, FromUtf8(text)) {}

    std::u16string Text;

    void Done() override;
    // Four entries into the dialog palette: static text, label normal,
    // label selected, label shortcut. The text draws in the first.
    PPalette GetPalette() const override;
    // Every row: the laid-out lines, then blank rows below the last one.
    void Draw() override;

    // ---- New virtual operation ----
    // The text to show; the base gives Text.
    virtual void GetText(std::u16string& s);
};

class TParamText : public TStaticText {
public:
    TParamText(const TRect& bounds, std::u16string text, int32_t paramCount);
    TParamText(const TRect& bounds, std::string_view text, int32_t paramCount)
        : TParamText(bounds, FromUtf8(text), paramCount)
    {
    }

    int32_t ParamCount = 0;
    // The parameter slots, in the owner's data record (see SetData); nil
    // until data is set.
    const TFormatSlot* ParamList = nullptr;

    // The value: TFormatSlot[ParamCount] (8 bytes each).
    uint32_t DataSize() override;
    uint32_t DataAlign() override;
    // Leaves the record as it is.
    void GetData(void* rec) override;
    // The parameters stay in rec, which must outlive the view or be
    // replaced by another SetData; redraws.
    void SetData(void* rec) override;
    // Text formatted with the parameters; empty for an empty Text.
    void GetText(std::u16string& s) override;
};

} // namespace korvane
