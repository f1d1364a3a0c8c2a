/*
 * Keeps a history number beside an input line's own data in one record, and lets a button send
 * that line as the info pointer of its command. The base class handles the front of the record,
 * this code the number behind it.
 */
#include "dialogs/browse.h"

#include <cstddef>
#include <cstring>
#include <utility>


namespace korvane {

namespace {

constexpr size_t HistoryOffset = offsetof(TBrowseInputLineRec, History);

} // namespace

TBrowseInputLine::TBrowseInputLine(const TRect& bounds, int32_t maxLen, int32_t history)
    : TInputLine(bounds, maxLen), History(history)
{
}

uint32_t TBrowseInputLine::DataSize() { return sizeof(TBrowseInputLineRec); }

uint32_t TBrowseInputLine::DataAlign() { return alignof(TBrowseInputLineRec); }

// The history number sits at the same place whether the text or a
// validator's value comes first.
void TBrowseInputLine::GetData(void* rec)
{
    TInputLine::GetData(rec);
    // Copied as bytes at a fixed offset, because a validator's value may stand where the string
    // would be.
    std::memcpy(static_cast<uint8_t*>(rec) + HistoryOffset, &History, sizeof History);
}

void TBrowseInputLine::SetData(void* rec)
{
    std::memcpy(&History, static_cast<const uint8_t*>(rec) + HistoryOffset, sizeof History);
    TInputLine::SetData(rec);
}

TBrowseButton::TBrowseButton(const TRect& bounds, std::u16string title, uint16_t command, uint8_t flags,
                             TBrowseInputLine* link)
    : TButton(bounds, std::move(title), command, flags), Link(link)
{
}

void TBrowseButton::Press() { PressWith(Link); }

} // namespace korvane
