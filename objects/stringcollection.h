#pragma once
// Sorted collections of strings. They differ in the kind of string an item
// is and so in how it is compared and freed; all compare unit by unit in
// plain numeric order (a proper prefix sorts first), with no regard to case,
// locale or normalisation. A nil item reads as the empty string.
//
// Each frees the strings it holds when it is destroyed, through Done or
// through its destructor.
#include <cstdint>
#include <string>
#include <string_view>

#include "objects/collection.h"

namespace korvane {

// Unit-by-unit order of two strings: -1, 0 or 1.
int CompareUnits(std::u16string_view a, std::u16string_view b);
int CompareUnits(std::string_view a, std::string_view b);

// Wide strings. Items are std::u16string pointers that the collection owns;
// the string operations below store a copy of their argument.
class TUnicodeStringCollection : public TSortedCollection {
public:
    TUnicodeStringCollection(int32_t aLimit, int32_t aDelta);
    ~TUnicodeStringCollection() override;

    using TSortedCollection::AtInsert;
    using TSortedCollection::Insert;

    int Compare(void* key1, void* key2) override;
    void FreeItem(void* item) override;

    // A copy of s at index, the order left as given (0 .. Count).
    void AtInsert(int32_t index, std::u16string_view s);
    // A copy of s in key order; nothing is kept when s is present and
    // duplicates are not allowed.
    void Insert(std::u16string_view s);
    // The text at index (the empty string for a nil item); a bad index is
    // an index error.
    const std::u16string& Str(int32_t index);
};

// Length-prefixed 8-bit strings: byte 0 holds the length (at most 255), the
// characters follow, in an allocation of their own made by NewStr.
uint8_t* NewStr(std::string_view s);
void DisposeStr(uint8_t* p);
// The characters of a length-prefixed string (empty for nullptr).
std::string_view StrView(const uint8_t* p);

class TStringCollection : public TSortedCollection {
public:
    TStringCollection(int32_t aLimit, int32_t aDelta);
    ~TStringCollection() override;

    int Compare(void* key1, void* key2) override;
    void FreeItem(void* item) override;
};

// As TStringCollection, but Insert appends: the insertion order is kept.
class TUnSortedStrCollection : public TStringCollection {
public:
    using TStringCollection::TStringCollection;
    void Insert(void* item) override;
};

// 8-bit strings held as std::string pointers that the collection owns.
class TRawByteStringCollection : public TSortedCollection {
public:
    TRawByteStringCollection(int32_t aLimit, int32_t aDelta);
    ~TRawByteStringCollection() override;

    int Compare(void* key1, void* key2) override;
    void FreeItem(void* item) override;
};

// Zero-terminated 8-bit strings in allocations of their own made by StrNew.
char* StrNew(std::string_view s);
void StrDispose(char* p);

class TStrCollection : public TSortedCollection {
public:
    TStrCollection(int32_t aLimit, int32_t aDelta);
    ~TStrCollection() override;

    int Compare(void* key1, void* key2) override;
    void FreeItem(void* item) override;
};

} // namespace korvane
