/*
 * Keeps an array of item pointers that grows on demand, and a sorted variant that places items by
 * key. Single insertions end in AtInsert and single removals in AtDelete, which shift the tail so
 * that entries 0 to Count - 1 stay contiguous; SetLimit allocates the array. Bad indexes and a
 * full array go to the virtual Error, and the code after each such call backs out unchanged in
 * case an override returns. In the sorted variant, Search tells both whether a key is present and
 * where it belongs, and Insert and IndexOf build on that.
 */
#include "objects/collection.h"

#include <algorithm>
#include <cstring>

namespace korvane {

namespace {

// An index is reported by its low 16 bits.
int32_t Low16(int32_t index) { return int32_t(uint32_t(index) & 0xFFFF); }

} // namespace

// ---- TCollection ----------------------------------------------------------------

TCollection::TCollection(int32_t aLimit, int32_t aDelta) : Delta(aDelta)
{
    // During construction this call reaches TCollection's own SetLimit, even when a derived class
    // overrides it.
    SetLimit(aLimit);
}

TCollection::~TCollection()
{
    delete[] Items;
}

void TCollection::Done()
{
    // The items must go first: SetLimit never drops below Count, so SetLimit(0) releases the array
    // only once FreeAll has set Count to 0.
    FreeAll();
    SetLimit(0);
    TObject::Done();
}

int32_t TCollection::IndexOf(void* item)
{
    for (int32_t i = 0; i < Count; ++i)
        if (Items[i] == item)
            return i;
    return -1;
}

void* TCollection::GetItem(TStream&) { return nullptr; }

void TCollection::Insert(void* item) { AtInsert(Count, item); }

void TCollection::FreeItem(void* item)
{
    if (item)
        TObject::Free(static_cast<TObject*>(item));
}

void TCollection::SetLimit(int32_t aLimit)
{
    // Raising the request to Count keeps entries from being cut off: with 5 in use, a request for
    // 3 gives 5.
    aLimit = std::min(std::max(aLimit, Count), MaxCollectionSize);
    if (aLimit == Limit)
        return;
    void** items = nullptr;
    if (aLimit > 0) {
        items = new void*[size_t(aLimit)]();
        if (Count > 0)
            std::memcpy(items, Items, size_t(Count) * sizeof(void*));
    }
    delete[] Items;
    Items = items;
    Limit = aLimit;
}

void TCollection::Error(int32_t code, int32_t)
{
    RunError(212 - code);
}

void TCollection::PutItem(TStream&, void*) {}

bool TCollection::CheckIndex(int32_t index)
{
    if (index >= 0 && index < Count)
        return true;
    Error(coIndexError, Low16(index));
    return false;
}

void* TCollection::At(int32_t index)
{
    return CheckIndex(index) ? Items[index] : nullptr;
}

void TCollection::AtPut(int32_t index, void* item)
{
    if (CheckIndex(index))
        Items[index] = item;
}

void TCollection::AtInsert(int32_t index, void* item)
{
    if (index < 0 || index > Count) {
        Error(coIndexError, Low16(index));
        return;
    }
    // The sum is made in 64 bits so that it cannot overflow before the clamp. Limit 10 with Delta
    // 5 grows to 15; Delta 0 leaves Limit as it is, and the next test reports the overflow.
    if (Count == Limit)
        SetLimit(int32_t(std::clamp<int64_t>(int64_t(Limit) + Delta, 0, MaxCollectionSize)));
    if (Count >= Limit) {
        Error(coOverflow, Low16(index));
        return;
    }
    // The ranges overlap, hence memmove. With 5 entries and index 2, three pointers move up one
    // slot.
    std::memmove(Items + index + 1, Items + index, size_t(Count - index) * sizeof(void*));
    Items[index] = item;
    ++Count;
}

void TCollection::AtDelete(int32_t index)
{
    if (!CheckIndex(index))
        return;
    // Lowering Count first makes Count - index the length of the tail: deleting index 1 of 5 moves
    // three pointers.
    --Count;
    std::memmove(Items + index, Items + index + 1, size_t(Count - index) * sizeof(void*));
}

void TCollection::AtFree(int32_t index)
{
    if (!CheckIndex(index))
        return;
    void* item = Items[index];
    // The entry is removed before the item is freed, so the collection does not hold a dead
    // pointer while FreeItem runs.
    AtDelete(index);
    FreeItem(item);
}

// For an absent item IndexOf gives -1, which AtDelete's index check rejects.
void TCollection::Delete(void* item) { AtDelete(IndexOf(item)); }

void TCollection::FreeEntry(void* item)
{
    // Delete returns nothing, so the drop in Count is the sign that an entry was removed and the
    // item may be freed.
    const int32_t before = Count;
    Delete(item);
    if (Count < before)
        FreeItem(item);
}

void TCollection::FreeAll()
{
    for (int32_t i = Count - 1; i >= 0; --i)
        FreeItem(Items[i]);
    Count = 0;
}

// ---- TSortedCollection ---------------------------------------------------------------

TSortedCollection::TSortedCollection(int32_t aLimit, int32_t aDelta) : TCollection(aLimit, aDelta) {}

int32_t TSortedCollection::IndexOf(void* item)
{
    int32_t i = 0;
    const bool found = Search(KeyOf(item), i);
    if (found && Items[i] == item)
        return i;
    // Entries placed by position (AtInsert) need not be in key order, and
    // equal keys may stand apart: look for the very pointer.
    const int32_t held = TCollection::IndexOf(item);
    if (held >= 0)
        return held;
    // Not held: without duplicates an entry with the same key stands for it.
    return found && !Duplicates ? i : -1;
}

void TSortedCollection::Insert(void* item)
{
    int32_t i = 0;
    if (!Search(KeyOf(item), i) || Duplicates)
        AtInsert(i, item);
}

void* TSortedCollection::KeyOf(void* item) { return item; }

int TSortedCollection::Compare(void*, void*)
{
    Abstract();
}

// Relies on the entries being in key order. Among keys 2, 4, 4, 6 a search for 5 fails with index
// 3, the slot where 5 would go.
bool TSortedCollection::Search(void* key, int32_t& index)
{
    index = 0;
    if (Count == 0)
        return false;
    int32_t l = 0, h = Count - 1;
    bool found = false;
    while (l <= h) {
        const int32_t i = l + (h - l) / 2;
        const int c = Compare(KeyOf(Items[i]), key);
        if (c < 0) {
            l = i + 1;
        } else {
            // With Duplicates a match does not stop the search; it goes on to the left, so 4 in 2,
            // 4, 4, 6 ends at index 1, the first of the two.
            h = i - 1;
            if (c == 0) {
                found = true;
                // Since h is now i - 1, this ends the loop and leaves the matching index in l.
                if (!Duplicates)
                    l = i;
            }
        }
    }
    index = l;
    return found;
}

} // namespace korvane
