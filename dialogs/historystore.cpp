#include "dialogs/historystore.h"

#include <cstdlib>
#include <cstring>

#include "terminal/unicode.h"

namespace korvane {

int32_t HistorySize = 65536;
int32_t HistoryUsed = 0;
uint8_t* HistoryBlock = nullptr;

namespace {

// The capacity the block was allocated with. HistorySize may be changed by
// the program at any time, but only the next InitHistory may use it.
int32_t blockCapacity = 0;

struct Entry {
    int32_t start = 0;   // offset of the 0x00 marker
    int32_t next = 0;    // offset just past the text
    uint8_t id = 0;
    int32_t text = 0;    // offset of the text
    int32_t length = 0;  // bytes of text
};

// Reads the entry at pos. False at the end of the used part, or where the
// block does not hold a well-formed entry: a damaged block ends there.
bool ReadEntry(int32_t pos, Entry& e)
{
    if (pos + 2 >= HistoryUsed) // marker, id and at least one length byte
        return false;
    if (HistoryBlock[pos] != 0)
        return false;
    e.start = pos;
    e.id = HistoryBlock[pos + 1];
    uint64_t length = 0;
    int32_t p = pos + 2;
    for (int shift = 0;; shift += 7) {
        if (p >= HistoryUsed || shift >= 70)
            return false;
        uint8_t b = HistoryBlock[p++];
        length |= uint64_t(b & 0x7F) << shift;
        if (length > uint64_t(HistoryUsed))
            return false;
        if (!(b & 0x80))
            break;
    }
    if (uint64_t(p) + length > uint64_t(HistoryUsed))
        return false;
    e.text = p;
    e.length = int32_t(length);
    e.next = p + e.length;
    return true;
}

// Drops whatever follows the last well-formed entry.
void TrimDamage()
{
    int32_t pos = 1;
    Entry e;
    while (ReadEntry(pos, e))
        pos = e.next;
    HistoryUsed = pos;
}

int32_t EncodedLengthSize(uint64_t n)
{
    int32_t size = 1;
    while (n >= 0x80) {
        n >>= 7;
        ++size;
    }
    return size;
}

void RemoveBytes(int32_t start, int32_t end)
{
    std::memmove(HistoryBlock + start, HistoryBlock + end, size_t(HistoryUsed - end));
    HistoryUsed -= end - start;
}

// The index-th entry of list id.
bool FindEntry(uint8_t id, int index, Entry& found)
{
    if (!HistoryBlock || index < 0)
        return false;
    int32_t pos = 1;
    Entry e;
    while (ReadEntry(pos, e)) {
        if (e.id == id && index-- == 0) {
            found = e;
            return true;
        }
        pos = e.next;
    }
    return false;
}

} // namespace

void InitHistory()
{
    DoneHistory();
    if (HistorySize > 0) {
        HistoryBlock = static_cast<uint8_t*>(std::calloc(size_t(HistorySize), 1));
        if (HistoryBlock)
            blockCapacity = HistorySize;
    }
    ClearHistory();
}

void DoneHistory()
{
    std::free(HistoryBlock);
    HistoryBlock = nullptr;
    blockCapacity = 0;
    HistoryUsed = 0;
}

void ClearHistory()
{
    if (!HistoryBlock)
        return;
    HistoryBlock[0] = 0;
    HistoryUsed = 1;
}

void HistoryAdd(uint8_t id, const std::u16string& text)
{
    if (text.empty() || !HistoryBlock)
        return;
    std::string utf8;
    AppendUtf8(utf8, text);
    const uint64_t length = utf8.size();
    const uint64_t entrySize = 2 + uint64_t(EncodedLengthSize(length)) + length;
    if (1 + entrySize > uint64_t(blockCapacity))
        return;
    TrimDamage();

    // Remove every equal entry of this list.
    int32_t pos = 1;
    Entry e;
    while (ReadEntry(pos, e)) {
        if (e.id == id && uint64_t(e.length) == length
            && std::memcmp(HistoryBlock + e.text, utf8.data(), length) == 0)
            RemoveBytes(e.start, e.next);
        else
            pos = e.next;
    }

    // Discard the oldest entries until the new one fits: keep the longest
    // run of newest entries that leaves room for it.
    const int32_t size = int32_t(entrySize);
    if (HistoryUsed + size > blockCapacity) {
        int32_t keep = 1;
        while (ReadEntry(keep, e) && e.next + size <= blockCapacity)
            keep = e.next;
        HistoryUsed = keep;
    }

    std::memmove(HistoryBlock + 1 + size, HistoryBlock + 1, size_t(HistoryUsed - 1));
    uint8_t* p = HistoryBlock + 1;
    *p++ = 0;
    *p++ = id;
    uint64_t n = length;
    while (n >= 0x80) {
        *p++ = uint8_t(0x80 | (n & 0x7F));
        n >>= 7;
    }
    *p++ = uint8_t(n);
    if (length)
        std::memcpy(p, utf8.data(), length);
    HistoryUsed += size;
}

uint16_t HistoryCount(uint8_t id)
{
    if (!HistoryBlock)
        return 0;
    uint16_t count = 0;
    int32_t pos = 1;
    Entry e;
    while (ReadEntry(pos, e)) {
        if (e.id == id)
            ++count;
        pos = e.next;
    }
    return count;
}

std::u16string HistoryStr(uint8_t id, int index)
{
    Entry e;
    if (!FindEntry(id, index, e))
        return {};
    return Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(HistoryBlock + e.text),
                                        size_t(e.length)));
}

bool DeleteHistoryStr(uint8_t id, int index)
{
    Entry e;
    if (!FindEntry(id, index, e))
        return false;
    RemoveBytes(e.start, e.next);
    return true;
}

} // namespace korvane
