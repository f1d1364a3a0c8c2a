/*
 * Gives sorted collections several ways to hold text, each pairing a Compare that reads an item as
 * a string view with a FreeItem that matches how the item was allocated. The comparisons all end
 * in CompareViews. An item handed to a collection must come from the allocation its FreeItem
 * undoes: NewStr with DisposeStr, StrNew with StrDispose, plain new for the string objects. The
 * destructors call FreeAll themselves, because once the base destructor runs, a derived FreeItem
 * can no longer be reached.
 */
#include "objects/stringcollection.h"

#include <cstring>
#include <type_traits>

namespace korvane {

namespace {

// The first differing unit decides. If the shorter string runs out first it sorts first, so "ab"
// comes before "abc"; byte 0x80 sorts after 0x7F.
template <class View>
int CompareViews(View a, View b)
{
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        // Units compare as unsigned numbers, 8-bit ones too.
        const auto x = std::make_unsigned_t<typename View::value_type>(a[i]);
        const auto y = std::make_unsigned_t<typename View::value_type>(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

std::u16string_view Wide(void* item)
{
    return item ? std::u16string_view(*static_cast<std::u16string*>(item)) : std::u16string_view();
}

std::string_view Raw(void* item)
{
    return item ? std::string_view(*static_cast<std::string*>(item)) : std::string_view();
}

std::string_view Zero(void* item)
{
    return item ? std::string_view(static_cast<const char*>(item)) : std::string_view();
}

// Str returns a reference, so its fallback must outlive the call.
const std::u16string emptyWide;

} // namespace

int CompareUnits(std::u16string_view a, std::u16string_view b) { return CompareViews(a, b); }
int CompareUnits(std::string_view a, std::string_view b) { return CompareViews(a, b); }

// ---- Wide strings ----------------------------------------------------------------

TUnicodeStringCollection::TUnicodeStringCollection(int32_t aLimit, int32_t aDelta)
    : TSortedCollection(aLimit, aDelta)
{
}

// After Done, Count is 0 and this does nothing; without Done, the strings are freed here, while
// FreeItem still resolves to this class.
TUnicodeStringCollection::~TUnicodeStringCollection() { FreeAll(); }

int TUnicodeStringCollection::Compare(void* key1, void* key2) { return CompareUnits(Wide(key1), Wide(key2)); }

void TUnicodeStringCollection::FreeItem(void* item) { delete static_cast<std::u16string*>(item); }

void TUnicodeStringCollection::AtInsert(int32_t index, std::u16string_view s)
{
    auto* item = new std::u16string(s);
    // If the index is refused and Error returns, Count is unchanged and nobody holds the new copy,
    // so it is deleted here.
    const int32_t before = Count;
    TSortedCollection::AtInsert(index, item);
    if (Count == before)
        delete item;
}

void TUnicodeStringCollection::Insert(std::u16string_view s)
{
    // Search hands keys to Compare as pointers to std::u16string, the same form as the stored
    // items, so the view needs a string object to point at. This one is temporary; AtInsert makes
    // the copy that is kept.
    std::u16string key(s);
    int32_t i = 0;
    if (!Search(&key, i) || Duplicates)
        AtInsert(i, s);
}

const std::u16string& TUnicodeStringCollection::Str(int32_t index)
{
    // At gives null both for a nil item and for a bad index whose Error returned.
    void* item = At(index);
    return item ? *static_cast<std::u16string*>(item) : emptyWide;
}

// ---- Length-prefixed strings -------------------------------------------------------

uint8_t* NewStr(std::string_view s)
{
    // The length must fit in byte 0, so longer text is cut: 300 characters store 255, in an
    // allocation of 256 bytes.
    const size_t n = s.size() < 255 ? s.size() : 255;
    auto* p = new uint8_t[n + 1];
    p[0] = uint8_t(n);
    // An empty view may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (n)
        std::memcpy(p + 1, s.data(), n);
    return p;
}

void DisposeStr(uint8_t* p) { delete[] p; }

std::string_view StrView(const uint8_t* p)
{
    // The length comes from byte 0, so zero bytes inside the text are kept.
    return p ? std::string_view(reinterpret_cast<const char*>(p + 1), p[0]) : std::string_view();
}

TStringCollection::TStringCollection(int32_t aLimit, int32_t aDelta) : TSortedCollection(aLimit, aDelta) {}

TStringCollection::~TStringCollection() { FreeAll(); }

int TStringCollection::Compare(void* key1, void* key2)
{
    return CompareUnits(StrView(static_cast<uint8_t*>(key1)), StrView(static_cast<uint8_t*>(key2)));
}

void TStringCollection::FreeItem(void* item) { DisposeStr(static_cast<uint8_t*>(item)); }

// No key search is made, so equal strings are kept whatever Duplicates says. As the entries need
// not be in key order, IndexOf may have to fall back on its walk over the pointers.
void TUnSortedStrCollection::Insert(void* item) { AtInsert(Count, item); }

// ---- Reference-style 8-bit strings ---------------------------------------------------

TRawByteStringCollection::TRawByteStringCollection(int32_t aLimit, int32_t aDelta)
    : TSortedCollection(aLimit, aDelta)
{
}

TRawByteStringCollection::~TRawByteStringCollection() { FreeAll(); }

int TRawByteStringCollection::Compare(void* key1, void* key2) { return CompareUnits(Raw(key1), Raw(key2)); }

void TRawByteStringCollection::FreeItem(void* item) { delete static_cast<std::string*>(item); }

// ---- Zero-terminated strings -----------------------------------------------------------

char* StrNew(std::string_view s)
{
    // One byte more than the text holds the terminator. Zero measures up to the first zero byte,
    // so a zero inside s hides whatever follows it.
    auto* p = new char[s.size() + 1];
    if (!s.empty())
        std::memcpy(p, s.data(), s.size());
    p[s.size()] = 0;
    return p;
}

void StrDispose(char* p) { delete[] p; }

TStrCollection::TStrCollection(int32_t aLimit, int32_t aDelta) : TSortedCollection(aLimit, aDelta) {}

TStrCollection::~TStrCollection() { FreeAll(); }

int TStrCollection::Compare(void* key1, void* key2) { return CompareUnits(Zero(key1), Zero(key2)); }

void TStrCollection::FreeItem(void* item) { StrDispose(static_cast<char*>(item)); }

} // namespace korvane
