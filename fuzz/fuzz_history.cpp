// Drives the history store with arbitrary ids, texts and block sizes, and
// now and then a damaged byte in its block, against a model: a list of
// (id, UTF-8 text) entries, newest first. After every step the store's
// block must hold exactly the model's entries in the documented layout,
// and every count and text must match.
//
// A damaged block counts as ending before its first entry that is not
// well formed: the model is then read back from the block with a parser of
// its own, and the bytes after that point are left alone until the next
// addition drops them.
//
// Input: a series of steps, each an operation byte and its arguments.
#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/historystore.h"
#include "support.h"
#include "terminal/unicode.h"

using namespace korvane;
using korvane::fuzz::Check;
using korvane::fuzz::TByteReader;

namespace {

struct TModelEntry {
    uint8_t id;
    std::string text; // UTF-8
    // An entry read back from a damaged block as it stands there (its
    // length may be encoded with more bytes than needed); empty otherwise.
    std::string raw = {};
};

struct TModel {
    bool block = false;
    int32_t capacity = 0;
    std::vector<TModelEntry> entries; // newest first
    int32_t tail = 0;                 // bytes after the last well-formed entry (damage)

    static int32_t EntrySize(size_t length)
    {
        int32_t n = 3;
        for (size_t l = length; l >= 0x80; l >>= 7)
            ++n;
        return n + int32_t(length);
    }
    int32_t Used() const
    {
        int32_t used = 1;
        for (const TModelEntry& e : entries)
            used += e.raw.empty() ? EntrySize(e.text.size()) : int32_t(e.raw.size());
        return used;
    }
    // The block as it must be: byte 0, then every entry.
    std::string Bytes() const
    {
        std::string b(1, '\0');
        for (const TModelEntry& e : entries) {
            if (!e.raw.empty()) {
                b += e.raw;
                continue;
            }
            b += '\0';
            b += char(e.id);
            for (size_t l = e.text.size();; l >>= 7) {
                b += char(l >= 0x80 ? 0x80 | (l & 0x7F) : l);
                if (l < 0x80)
                    break;
            }
            b += e.text;
        }
        return b;
    }

    void Add(uint8_t id, const std::string& text)
    {
        if (!block || text.empty() || 1 + EntrySize(text.size()) > capacity)
            return;
        tail = 0;
        std::erase_if(entries, [&](const TModelEntry& e) { return e.id == id && e.text == text; });
        while (Used() + EntrySize(text.size()) > capacity)
            entries.pop_back();
        entries.insert(entries.begin(), {id, text});
    }
    // The position in the whole list of the index-th entry of id, or -1.
    int Find(uint8_t id, int index) const
    {
        if (index < 0)
            return -1;
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].id == id && index-- == 0)
                return int(i);
        return -1;
    }
    int Count(uint8_t id) const
    {
        int n = 0;
        for (const TModelEntry& e : entries)
            n += e.id == id;
        return n;
    }
};

// Reads the entries of a block up to the first one that is not well
// formed (no 0x00 marker, or a length running past the used part).
std::vector<TModelEntry> ParseBlock(const uint8_t* b, int32_t used, int32_t& end)
{
    std::vector<TModelEntry> out;
    int32_t pos = 1;
    for (;;) {
        end = pos;
        if (pos + 2 >= used || b[pos] != 0)
            return out;
        const uint8_t id = b[pos + 1];
        int32_t p = pos + 2;
        uint64_t length = 0;
        bool ok = false;
        for (int i = 0; i < 10 && p < used; ++i) {
            const uint8_t c = b[p++];
            length |= uint64_t(c & 0x7F) << (7 * i);
            if (length > uint64_t(used))
                break;
            if (!(c & 0x80)) {
                ok = true;
                break;
            }
        }
        if (!ok || uint64_t(p) + length > uint64_t(used))
            return out;
        const auto* text = reinterpret_cast<const char*>(b);
        out.push_back({id, std::string(text + p, size_t(length)), std::string(text + pos, size_t(p - pos) + length)});
        pos = p + int32_t(length);
    }
}

void CompareList(const TModel& m, uint8_t id)
{
    const int count = m.Count(id);
    Check(HistoryCount(id) == count, "HistoryCount");
    int index = 0;
    for (const TModelEntry& e : m.entries)
        if (e.id == id)
            Check(HistoryStr(id, index++) == Utf8ToUtf16(e.text), "HistoryStr");
    Check(HistoryStr(id, count).empty(), "HistoryStr past the end");
}

void Compare(const TModel& m, uint8_t someId)
{
    Check((HistoryBlock != nullptr) == m.block, "block exists");
    if (!m.block) {
        Check(HistoryCount(someId) == 0 && HistoryStr(someId, 0).empty(), "a store without a block is empty");
        return;
    }
    const std::string bytes = m.Bytes();
    Check(HistoryUsed == int32_t(bytes.size()) + m.tail, "HistoryUsed");
    Check(HistoryUsed <= m.capacity, "HistoryUsed within the block");
    Check(bytes.compare(0, bytes.size(), reinterpret_cast<const char*>(HistoryBlock), bytes.size()) == 0,
          "block layout");
    bool seen[256] = {};
    seen[someId] = true;
    CompareList(m, someId);
    for (const TModelEntry& e : m.entries)
        if (!seen[e.id]) {
            seen[e.id] = true;
            CompareList(m, e.id);
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TByteReader in(data, size);
    TModel m;
    DoneHistory();
    for (int step = 0; step < 64 && !in.AtEnd(); ++step) {
        const uint8_t op = in.Byte();
        const uint8_t id = uint8_t(in.Below(5)) == 0 ? in.Byte() : uint8_t(in.Below(3));
        switch (op % 8) {
        case 0: { // a new block of an arbitrary size, mostly small to force discarding
            const int32_t sizes[] = {int32_t(in.Byte()), int32_t(in.Word() % 2048), -int32_t(in.Below(3)), 65536};
            HistorySize = sizes[in.Below(4)];
            if (op & 0x80)
                break; // only the next start uses the new size
            InitHistory();
            m = TModel{};
            m.block = HistorySize > 0;
            m.capacity = m.block ? HistorySize : 0;
            break;
        }
        case 1:
        case 2:
        case 3: {
            const std::u16string text = in.Text(fuzz::kTrickyUnits, op & 0x80 ? 250 : 12);
            std::string utf8;
            AppendUtf8(utf8, text);
            HistoryAdd(id, text);
            m.Add(id, utf8);
            // Text without lone surrogates comes back exactly as given.
            const bool added = !m.entries.empty() && m.entries[0].id == id && m.entries[0].text == utf8;
            if (added && Utf8ToUtf16(utf8) == text) {
                if (HistoryStr(id, 0) != text) {
                    fuzz::Dump("added", text);
                    fuzz::Dump("read back", HistoryStr(id, 0));
                }
                Check(HistoryStr(id, 0) == text, "the newest entry reads back as added");
            }
            break;
        }
        case 4: { // the same text again, or an older one of the list
            const std::u16string again = HistoryStr(id, int(in.Below(4)));
            std::string utf8;
            AppendUtf8(utf8, again);
            HistoryAdd(id, again);
            m.Add(id, utf8);
            break;
        }
        case 5: {
            const int index = int(int8_t(in.Byte())) % 6;
            const int at = m.Find(id, index);
            Check(DeleteHistoryStr(id, index) == (at >= 0), "DeleteHistoryStr result");
            if (at >= 0)
                m.entries.erase(m.entries.begin() + at);
            break;
        }
        case 6:
            ClearHistory();
            m.entries.clear();
            m.tail = 0;
            break;
        case 7: { // damage one byte of the used part, then read the model back
            if (!HistoryBlock || HistoryUsed <= 1)
                break;
            const int32_t at = 1 + int32_t(in.Word() % uint16_t(HistoryUsed - 1));
            HistoryBlock[at] ^= uint8_t(in.Byte() | 1);
            int32_t end = 0;
            m.entries = ParseBlock(HistoryBlock, HistoryUsed, end);
            m.tail = HistoryUsed - end;
            break;
        }
        }
        Compare(m, id);
    }
    DoneHistory();
    return 0;
}
