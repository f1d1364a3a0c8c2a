#pragma once
// Collections: growable arrays of item pointers that own their items, and
// sorted collections that keep them in key order and find them by binary
// search. A bad index or a full collection ends the program with a run-time
// error (213, 214) through the normal exit path.
#include <cstdint>

#include "objects/object.h"

namespace korvane {

// The most items a collection can hold.
constexpr int32_t MaxCollectionSize = 0x200000;

// Error codes passed to TCollection::Error; the exit status is 212 - code.
enum : int32_t {
    coIndexError = -1, // index out of range: run-time error 213
    coOverflow = -2,   // no room left: run-time error 214
};

// Placeholder of the object-stream facility that GetItem and PutItem belong
// to; nothing creates one.
class TStream;

// Items are pointers. A plain collection's items are TObject pointers (cast
// from TObject*, not from a derived pointer), which FreeItem destroys with
// Free; derived collections hold other kinds and free them their way.
//
// Destroy a collection with Free (or Destroy): Done frees the items. The
// destructor alone releases only the array, since the kind of the items is
// known only to the virtual FreeItem.
class TCollection : public TObject {
public:
    // All fields zero, Delta = aDelta, then SetLimit(aLimit).
    TCollection(int32_t aLimit, int32_t aDelta);
    ~TCollection() override;

    // ---- Fields, in declaration order ----
    void** Items = nullptr; // Limit entries; nullptr when Limit is 0
    int32_t Count = 0;      // entries 0 .. Count - 1 are in use
    int32_t Limit = 0;      // capacity of Items
    int32_t Delta = 0;      // growth step when full; 0 = never grow

    // ---- Virtual operations, in their fixed order ----

    // FreeAll, then SetLimit(0).
    void Done() override;
    // Index of the very pointer, -1 when absent.
    virtual int32_t IndexOf(void* item);
    // Object-stream hooks; nothing in the framework calls them.
    virtual void* GetItem(TStream& s);
    // AtInsert(Count, item).
    virtual void Insert(void* item);
    // Destroys a non-nil item as an object (Done, then delete).
    virtual void FreeItem(void* item);
    // Resizes the array to max(aLimit, Count), at most MaxCollectionSize.
    virtual void SetLimit(int32_t aLimit);
    // Ends the program with run-time error 212 - code. Should an override
    // return, the operation that failed does nothing (At answers nullptr).
    virtual void Error(int32_t code, int32_t info);
    virtual void PutItem(TStream& s, void* item);

    // ---- Access and change ----
    void* At(int32_t index);
    // Replaces an entry; the old item is not freed.
    void AtPut(int32_t index, void* item);
    // Index may be 0 .. Count; grows by Delta when full.
    void AtInsert(int32_t index, void* item);
    // Removes an entry without freeing its item.
    void AtDelete(int32_t index);
    // Removes an entry and frees its item.
    void AtFree(int32_t index);
    // AtDelete(IndexOf(item)): an absent item is an index error.
    void Delete(void* item);
    // Delete, then FreeItem.
    void FreeEntry(void* item);
    // Forgets every entry; nothing is freed.
    void DeleteAll() { Count = 0; }
    // Frees every item from the last to the first, then Count = 0.
    void FreeAll();

    // ---- Walks ----
    // Calls action(item) for the entries 0, 1, ... up to the Count read
    // before the walk. An action that removes entries ends the walk early
    // at the live Count instead of reaching entries no longer held.
    template <class F>
    void ForEach(F&& action)
    {
        const int32_t n = Count;
        for (int32_t i = 0; i < n && i < Count; ++i)
            action(Items[i]);
    }
    // The first item, from index 0 up, for which test(item) is true.
    template <class F>
    void* FirstThat(F&& test) const
    {
        for (int32_t i = 0; i < Count; ++i)
            if (test(Items[i]))
                return Items[i];
        return nullptr;
    }
    // The last item, from Count - 1 down, for which test(item) is true.
    template <class F>
    void* LastThat(F&& test) const
    {
        for (int32_t i = Count - 1; i >= 0; --i)
            if (test(Items[i]))
                return Items[i];
        return nullptr;
    }

protected:
    // False (after Error) unless 0 <= index < Count.
    bool CheckIndex(int32_t index);
};

// Items in the order of their keys. Derived types give Compare (and KeyOf
// when the key is not the item itself).
class TSortedCollection : public TCollection {
public:
    TSortedCollection(int32_t aLimit, int32_t aDelta);

    bool Duplicates = false; // whether equal keys may be inserted

    // The index of the very pointer: by key when the key search lands on
    // it, else by a walk (entries placed by position need not be in key
    // order). An item not held: without duplicates, the entry with an equal
    // key; otherwise -1.
    int32_t IndexOf(void* item) override;
    // In key order; an item whose key is present is left to the caller
    // unless Duplicates is set (equal keys then go before the old ones).
    void Insert(void* item) override;

    // ---- Virtual operations added ----
    virtual void* KeyOf(void* item);
    // Negative, zero or positive as key1 sorts before, with or after key2.
    // Abstract here: run-time error 211.
    virtual int Compare(void* key1, void* key2);
    // Binary search. True when found; index is then a matching entry (the
    // first of equal ones with Duplicates), else where the key would go.
    virtual bool Search(void* key, int32_t& index);
};

} // namespace korvane
