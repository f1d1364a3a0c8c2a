#pragma once
// An input line that carries a history number in its data record, and a
// button bound to such a line: pressing the button hands the line, not the
// button, to whoever answers the command, so that one handler can browse
// for the text of the line it is given.
#include <cstdint>
#include <string>

#include "dialogs/button.h"
#include "dialogs/inputline.h"

namespace korvane {

// The data record of a browse input line: the text, then the history
// number, then four bytes that are neither read nor written. With a
// validator that transfers its value, the value takes the text's place
// (and must fit in it) and the history number keeps its offset.
struct TBrowseInputLineRec {
    std::u16string Text;
    int32_t History = 0;
    int32_t Reserved = 0;
};

class TBrowseInputLine : public TInputLine {
public:
    TBrowseInputLine(const TRect& bounds, int32_t maxLen, int32_t history);

    int32_t History = 0;

    // The value: TBrowseInputLineRec.
    uint32_t DataSize() override;
    uint32_t DataAlign() override;
    // The input line's data at the start of rec, then the history number.
    void GetData(void* rec) override;
    // The history number and the input line's data; the whole text is then
    // selected.
    void SetData(void* rec) override;
};

class TBrowseButton : public TButton {
public:
    // link is not owned.
    TBrowseButton(const TRect& bounds, std::u16string title, uint16_t command, uint8_t flags, TBrowseInputLine* link);

    TBrowseInputLine* Link = nullptr;

    // As the button's press, with the linked line as the info pointer of
    // the command event (or of the broadcast, with bfBroadcast).
    void Press() override;
};

} // namespace korvane
