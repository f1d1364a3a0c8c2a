#include "terminal/cell.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "terminal/unicode.h"

namespace korvane {

uint8_t TEnhancedVideoCell::LegacyAttribute(bool color) const
{
    unsigned f = fg_ & 0x0F;
    unsigned b = bg_ & 0x0F;
    const uint16_t a = Attributes();
    if (color) {
        if (a & (evaUnderlined | evaDoublyUnderlined))
            f = 3;
        if (a & evaItalicized)
            f = 2;
        if (a & evaInverse)
            std::swap(f, b);
        if (a & evaFaint)
            f = 8;
        if (a & evaBold)
            f |= 8;
        if (a & evaInvisible)
            f = b;
    } else {
        if (a & evaInverse)
            std::swap(f, b);
        if (a & (evaUnderlined | evaDoublyUnderlined))
            f = (f & 8) | 1;
        if (a & evaBold)
            f |= 8;
        if (a & evaInvisible)
            f = b = 0;
    }
    uint8_t result = uint8_t(((b << 4) & 0x7F) | f);
    if (a & (evaBlinkSlow | evaBlinkFast))
        result |= 0x80;
    return result;
}

namespace {

// Every string, by its text (a view into the string itself, which never
// moves). A string nobody holds stays in the table until the table has
// grown to twice what it held after the last sweep, so that the screen
// update, which lets go of many strings, does not pay for removing them
// one by one. Never destroyed, so cells in static buffers can still let go
// of their strings at exit.
template <class String>
struct TClusterTable {
    std::unordered_map<std::u16string_view, String*> strings;
    size_t sweepAt = 1024;

    void Sweep()
    {
        for (auto it = strings.begin(); it != strings.end();) {
            if (it->second->refs == 0) {
                String* s = it->second;
                it = strings.erase(it);
                delete s;
            } else {
                ++it;
            }
        }
        sweepAt = std::max<size_t>(1024, 2 * strings.size());
    }
};

template <class String>
TClusterTable<String>& ClusterTable()
{
    static auto* table = new TClusterTable<String>();
    return *table;
}

} // namespace

TEnhancedVideoCell::TClusterString* TEnhancedVideoCell::Acquire(std::u16string_view text)
{
    auto& table = ClusterTable<TClusterString>();
    auto it = table.strings.find(text);
    if (it != table.strings.end()) {
        ++it->second->refs;
        return it->second;
    }
    if (table.strings.size() >= table.sweepAt)
        table.Sweep();
    TClusterString* s = new TClusterString{1, std::u16string(text)};
    table.strings.emplace(std::u16string_view(s->text), s);
    return s;
}

void TEnhancedVideoCell::Discard(TClusterString*)
{
    // Kept in the table for the next sweep, or for the next cell that
    // shows the same text.
}

size_t TEnhancedVideoCell::ClusterStringsHeld()
{
    return ClusterTable<TClusterString>().strings.size();
}

TEnhancedVideoCell TEnhancedVideoCell::WithStringStorage(std::u16string_view text)
{
    TEnhancedVideoCell c;
    c.attributes_ |= kStringBit;
    c.data_ = reinterpret_cast<uintptr_t>(Acquire(text));
    return c;
}

int CellWidth(const TEnhancedVideoCell& c)
{
    std::u16string_view t = c.TextView();
    if (t.size() == 1 && t[0] < 0x1100)
        return 1;
    return ExtendedGraphemeClusterDisplayWidth(t);
}

} // namespace korvane
