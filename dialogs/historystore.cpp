#include "dialogs/historystore.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "terminal/unicode.h"

namespace korvane {

namespace {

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

int32_t EncodedLengthSize(uint64_t n)
{
    int32_t size = 1;
    while (n >= 0x80) {
        n >>= 7;
        ++size;
    }
    return size;
}

// ---- The index -------------------------------------------------------------------
//
// So that an add costs what its own entry costs, and not a walk of the
// whole block, the store keeps an index of its entries: oldest first, each
// with its list, its size and a key of its list and text, and a table from
// key to entry for finding the equal older entry. An entry's place follows
// from its rank, the bytes of it and of every older entry, which an add at
// the front and a discard at the back leave alone (the latter through a
// common offset); only removing an entry from the middle changes the rank
// of the entries newer than it.
//
// The program may write into the block (read a saved history back, say),
// so every operation first compares the block with the copy the store left
// it as; when they differ the index is built again from the block, up to
// its first entry that is not well formed.

struct TIndexed {
    uint64_t serial;  // order of addition; increasing from front to back
    uint64_t key;     // list and text
    int64_t rank;     // bytes of this and the older entries, plus discarded
    int32_t size;
    uint8_t id;
};

// The block, the size the next one gets, and the index over it.
// HistorySize is a setting: a program sets it before its start, and
// InitHistory keeps it. The rest is run-time state, which InitHistory starts
// afresh (ResetRunTime, after the block is freed); ResetHistoryState puts
// back both.
struct THistoryState {
    int32_t HistorySize = 65536;

    int32_t HistoryUsed = 0;
    uint8_t* HistoryBlock = nullptr;
    // The capacity the block was allocated with. HistorySize may be changed
    // by the program at any time, but only the next InitHistory may use it.
    int32_t blockCapacity = 0;
    std::deque<TIndexed> index; // oldest first
    std::unordered_multimap<uint64_t, uint64_t> byKey; // key -> serial
    int32_t counts[256] = {};
    uint64_t nextSerial = 0;
    int64_t discarded = 0;       // bytes discarded from the back since the index was built
    int32_t goodEnd = 0;         // end of the well-formed entries; HistoryUsed unless damaged
    std::vector<uint8_t> shadow; // the block as the store left it
    const uint8_t* shadowOf = nullptr;

    void ResetRunTime()
    {
        const int32_t size = HistorySize;
        *this = THistoryState{};
        HistorySize = size;
    }
};
THistoryState Hs;

int32_t& blockCapacity = Hs.blockCapacity;
std::deque<TIndexed>& index = Hs.index;
std::unordered_multimap<uint64_t, uint64_t>& byKey = Hs.byKey;
int32_t (&counts)[256] = Hs.counts;
uint64_t& nextSerial = Hs.nextSerial;
int64_t& discarded = Hs.discarded;
int32_t& goodEnd = Hs.goodEnd;
std::vector<uint8_t>& shadow = Hs.shadow;
const uint8_t*& shadowOf = Hs.shadowOf;

} // namespace

int32_t& HistorySize = Hs.HistorySize;
int32_t& HistoryUsed = Hs.HistoryUsed;
uint8_t*& HistoryBlock = Hs.HistoryBlock;

namespace {

uint64_t Key(uint8_t id, const uint8_t* text, size_t length)
{
    // FNV-1a over the list and the text.
    uint64_t h = 0xcbf29ce484222325ull ^ id;
    h *= 0x100000001b3ull;
    for (size_t i = 0; i < length; ++i) {
        h ^= text[i];
        h *= 0x100000001b3ull;
    }
    return h;
}

int32_t StartOf(const TIndexed& e) { return goodEnd - int32_t(e.rank - discarded); }

void ForgetIndex()
{
    index.clear();
    byKey.clear();
    std::memset(counts, 0, sizeof counts);
    discarded = 0;
    goodEnd = HistoryBlock ? HistoryUsed : 0;
}

void TakeShadow()
{
    shadowOf = HistoryBlock;
    if (HistoryBlock)
        shadow.assign(HistoryBlock, HistoryBlock + HistoryUsed);
    else
        shadow.clear();
}

void Append(uint8_t id, uint64_t key, int32_t size, int64_t rank)
{
    const uint64_t serial = nextSerial++;
    index.push_back({serial, key, rank, size, id});
    byKey.emplace(key, serial);
    ++counts[id];
}

void Rebuild()
{
    ForgetIndex();
    if (!HistoryBlock)
        return;
    HistoryUsed = std::clamp(HistoryUsed, int32_t(1), blockCapacity);
    std::vector<Entry> found; // newest first
    int32_t pos = 1;
    Entry e;
    while (ReadEntry(pos, e)) {
        found.push_back(e);
        pos = e.next;
    }
    goodEnd = pos;
    for (size_t i = found.size(); i-- > 0;) {
        const Entry& f = found[i];
        Append(f.id, Key(f.id, HistoryBlock + f.text, size_t(f.length)), f.next - f.start, goodEnd - f.start);
    }
}

// Brings the index in line with the block (which exists).
void Sync()
{
    if (shadowOf == HistoryBlock && HistoryUsed == int32_t(shadow.size()) &&
        std::memcmp(HistoryBlock, shadow.data(), shadow.size()) == 0)
        return;
    Rebuild();
    TakeShadow();
}

// Takes the entry at position at out of the index; its bytes are the
// caller's.
void ForgetAt(size_t at)
{
    const TIndexed e = index[at];
    for (size_t i = at + 1; i < index.size(); ++i)
        index[i].rank -= e.size;
    auto range = byKey.equal_range(e.key);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second == e.serial) {
            byKey.erase(it);
            break;
        }
    --counts[e.id];
    index.erase(index.begin() + std::ptrdiff_t(at));
}

// Removes the entry at position at of the index, and its bytes.
void RemoveAt(size_t at)
{
    const TIndexed e = index[at];
    const int32_t start = StartOf(e);
    std::memmove(HistoryBlock + start, HistoryBlock + start + e.size, size_t(HistoryUsed - start - e.size));
    HistoryUsed -= e.size;
    goodEnd -= e.size;
    ForgetAt(at);
}

// Discards the oldest entry.
void DiscardOldest()
{
    const TIndexed e = index.front();
    HistoryUsed -= e.size;
    goodEnd -= e.size;
    discarded += e.size;
    auto range = byKey.equal_range(e.key);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second == e.serial) {
            byKey.erase(it);
            break;
        }
    --counts[e.id];
    index.pop_front();
}

size_t PositionOf(uint64_t serial)
{
    auto it = std::lower_bound(index.begin(), index.end(), serial,
                               [](const TIndexed& e, uint64_t s) { return e.serial < s; });
    return size_t(it - index.begin());
}

// The positions in the index of the entries of list id whose text is
// utf8, newest first.
std::vector<size_t> FindEqual(uint8_t id, uint64_t key, const std::string& utf8)
{
    std::vector<size_t> equal;
    auto range = byKey.equal_range(key);
    for (auto it = range.first; it != range.second; ++it) {
        const size_t at = PositionOf(it->second);
        Entry e;
        if (ReadEntry(StartOf(index[at]), e) && e.id == id && size_t(e.length) == utf8.size() &&
            std::memcmp(HistoryBlock + e.text, utf8.data(), utf8.size()) == 0)
            equal.push_back(at);
    }
    std::sort(equal.rbegin(), equal.rend());
    return equal;
}

// Writes the entry at offset 1.
void WriteFront(uint8_t id, const std::string& utf8)
{
    uint8_t* p = HistoryBlock + 1;
    *p++ = 0;
    *p++ = id;
    uint64_t n = utf8.size();
    while (n >= 0x80) {
        *p++ = uint8_t(0x80 | (n & 0x7F));
        n >>= 7;
    }
    *p++ = uint8_t(n);
    std::memcpy(p, utf8.data(), utf8.size());
}

// The position in the index of the index-th entry of list id, newest
// first; index.size() when there is none.
size_t FindIndexed(uint8_t id, int which)
{
    if (!HistoryBlock || which < 0 || which >= counts[id])
        return index.size();
    for (size_t i = index.size(); i-- > 0;)
        if (index[i].id == id && which-- == 0)
            return i;
    return index.size();
}

} // namespace

void InitHistory()
{
    DoneHistory();
    Hs.ResetRunTime();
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
    ForgetIndex();
    TakeShadow();
}

void ResetHistoryState()
{
    DoneHistory();
    Hs = THistoryState{};
}

void ClearHistory()
{
    if (!HistoryBlock)
        return;
    HistoryBlock[0] = 0;
    HistoryUsed = 1;
    ForgetIndex();
    TakeShadow();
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
    Sync();
    HistoryUsed = goodEnd; // whatever follows a damaged entry goes

    const uint64_t key = Key(id, reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size());
    const int32_t size = int32_t(entrySize);
    const std::vector<size_t> equal = FindEqual(id, key, utf8);
    if (equal.size() == 1 && index[equal[0]].size == size) {
        // The same text entered again (the common case): its entry goes to
        // the front, and only the newer entries before it move.
        const int32_t start = StartOf(index[equal[0]]);
        ForgetAt(equal[0]);
        std::memmove(HistoryBlock + 1 + size, HistoryBlock + 1, size_t(start - 1));
    } else {
        for (size_t at : equal) // newest first: the positions before stay valid
            RemoveAt(at);
        // Discard the oldest entries until the new one fits.
        while (HistoryUsed + size > blockCapacity && !index.empty())
            DiscardOldest();
        std::memmove(HistoryBlock + 1 + size, HistoryBlock + 1, size_t(HistoryUsed - 1));
        HistoryUsed += size;
        goodEnd = HistoryUsed;
    }
    WriteFront(id, utf8);
    Append(id, key, size, int64_t(HistoryUsed - 1) + discarded);
    TakeShadow();
}

int32_t HistoryCount(uint8_t id)
{
    if (!HistoryBlock)
        return 0;
    Sync();
    return counts[id];
}

std::u16string HistoryStr(uint8_t id, int which)
{
    if (!HistoryBlock)
        return {};
    Sync();
    const size_t at = FindIndexed(id, which);
    Entry e;
    if (at == index.size() || !ReadEntry(StartOf(index[at]), e))
        return {};
    return Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(HistoryBlock + e.text), size_t(e.length)));
}

bool DeleteHistoryStr(uint8_t id, int which)
{
    if (!HistoryBlock)
        return false;
    Sync();
    const size_t at = FindIndexed(id, which);
    if (at == index.size())
        return false;
    RemoveAt(at);
    TakeShadow();
    return true;
}

} // namespace korvane
