// Collections: growth, the index and overflow errors as exit statuses, the
// ownership of items, and the sorted string collections' order and search.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "objects/collection.h"
#include "objects/stringcollection.h"

using namespace korvane;

namespace {

// Counts live instances, to see which items a collection frees.
class Counted : public TObject {
public:
    explicit Counted(int tag = 0) : tag(tag) { ++live; }
    ~Counted() override { --live; }
    int tag;
    static int live;
};
int Counted::live = 0;

void* Item(Counted* c) { return static_cast<TObject*>(c); }
int Tag(void* item) { return static_cast<Counted*>(static_cast<TObject*>(item))->tag; }

std::vector<std::u16string> Texts(TUnicodeStringCollection& c)
{
    std::vector<std::u16string> v;
    for (int32_t i = 0; i < c.Count; ++i)
        v.push_back(c.Str(i));
    return v;
}

template <class T>
struct Owned {
    T* p;
    template <class... A>
    explicit Owned(A... a) : p(new T(a...)) {}
    ~Owned() { TObject::Free(p); }
    T* operator->() { return p; }
    T& operator*() { return *p; }
};

} // namespace

TEST(Collection, GrowsByDeltaAndNeverShrinksOnDelete)
{
    Owned<TCollection> c(10, 5);
    std::vector<int32_t> limits;
    for (int i = 0; i < 16; ++i) {
        c->Insert(Item(new Counted(i)));
        limits.push_back(c->Limit);
    }
    EXPECT_EQ(limits[9], 10);  // ten items fit the initial limit
    EXPECT_EQ(limits[10], 15); // the 11th grows it by the delta
    EXPECT_EQ(limits[14], 15);
    EXPECT_EQ(limits[15], 20); // the 16th once more
    c->AtFree(0);
    EXPECT_EQ(c->Limit, 20);
    EXPECT_EQ(c->Count, 15);
    EXPECT_EQ(Tag(c->At(0)), 1);
}

TEST(Collection, SetLimitKeepsTheItemsAndStaysWithinTheMaximum)
{
    Owned<TCollection> c(0, 4);
    EXPECT_EQ(c->Items, nullptr);
    for (int i = 0; i < 6; ++i)
        c->Insert(Item(new Counted(i)));
    c->SetLimit(2); // below Count: Count entries are kept
    EXPECT_EQ(c->Limit, 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Tag(c->At(i)), i);
    c->SetLimit(MaxCollectionSize + 1000);
    EXPECT_EQ(c->Limit, MaxCollectionSize);
    EXPECT_EQ(Tag(c->At(5)), 5);
    c->FreeAll();
    c->SetLimit(0);
    EXPECT_EQ(c->Limit, 0);
    EXPECT_EQ(c->Items, nullptr);
}

TEST(Collection, PositionalInsertDeleteAndPut)
{
    Owned<TCollection> c(2, 2);
    Counted *a = new Counted(1), *b = new Counted(2), *d = new Counted(3), *e = new Counted(4);
    c->AtInsert(0, Item(a));
    c->AtInsert(1, Item(b)); // at Count: appends
    c->AtInsert(0, Item(d));
    c->AtInsert(2, Item(e));
    std::vector<int> tags;
    c->ForEach([&](void* p) { tags.push_back(Tag(p)); });
    EXPECT_EQ(tags, (std::vector<int>{3, 1, 4, 2}));
    EXPECT_EQ(c->IndexOf(Item(e)), 2);

    c->AtDelete(2); // handed back, not freed
    EXPECT_EQ(Counted::live, 4);
    EXPECT_EQ(c->IndexOf(Item(e)), -1);
    c->AtPut(0, Item(e)); // replaces without freeing d
    EXPECT_EQ(Counted::live, 4);
    c->Delete(Item(a));
    EXPECT_EQ(c->Count, 2);
    delete a;
    delete d;
    c->FreeEntry(Item(b));
    EXPECT_EQ(Counted::live, 1);
    EXPECT_EQ(Tag(c->At(0)), 4);
}

TEST(Collection, FreeingOperationsFreeEachItemOnceAndDeleteAllNone)
{
    Counted::live = 0;
    std::vector<Counted*> kept;
    {
        Owned<TCollection> c(4, 4);
        for (int i = 0; i < 5; ++i)
            c->Insert(Item(new Counted(i)));
        c->Insert(nullptr); // a nil item is skipped by FreeItem
        c->AtFree(1);
        EXPECT_EQ(Counted::live, 4);
        c->FreeAll();
        EXPECT_EQ(Counted::live, 0);
        EXPECT_EQ(c->Count, 0);

        for (int i = 0; i < 3; ++i) {
            kept.push_back(new Counted(i));
            c->Insert(Item(kept.back()));
        }
        c->DeleteAll();
        EXPECT_EQ(c->Count, 0);
        EXPECT_EQ(Counted::live, 3);
        c->Insert(Item(new Counted(9)));
    } // Free: Done frees what is still held
    EXPECT_EQ(Counted::live, 3);
    for (Counted* p : kept)
        delete p;
}

TEST(Collection, WalksSeeTheCountOfTheirStart)
{
    Owned<TCollection> c(4, 4);
    for (int i = 0; i < 4; ++i)
        c->Insert(Item(new Counted(i)));
    int visits = 0;
    c->ForEach([&](void*) {
        ++visits;
        c->Insert(Item(new Counted(100)));
    });
    EXPECT_EQ(visits, 4);
    EXPECT_EQ(c->Count, 8);
    // Removing entries during a walk ends it at the live count.
    visits = 0;
    c->ForEach([&](void*) {
        ++visits;
        c->AtFree(c->Count - 1);
    });
    EXPECT_EQ(visits, 4);
    EXPECT_EQ(Tag(c->FirstThat([](void* p) { return Tag(p) >= 2; })), 2);
    EXPECT_EQ(Tag(c->LastThat([](void* p) { return Tag(p) < 3; })), 2);
    EXPECT_EQ(c->FirstThat([](void* p) { return Tag(p) > 50; }), nullptr);
}

// ---- Fatal errors -----------------------------------------------------------------

namespace {

void SayExitHandlersRan() { std::fputs("exit handlers ran\n", stderr); }

struct ErrorCase {
    const char* name;
    int status;
    std::function<void()> action;
};

class Abstract : public TSortedCollection {
public:
    using TSortedCollection::TSortedCollection;
};

std::vector<ErrorCase> ErrorCases()
{
    // Each action runs in a child process that dies with the status.
    auto filled = [](int32_t limit, int32_t delta, int n) {
        auto* c = new TUnicodeStringCollection(limit, delta);
        for (int i = 0; i < n; ++i)
            c->AtInsert(c->Count, u"x");
        return c;
    };
    return {
        {"AtCount", 213, [=] { filled(4, 4, 3)->At(3); }},
        {"AtMinusOne", 213, [=] { filled(4, 4, 3)->At(-1); }},
        {"AtOfEmpty", 213, [=] { filled(0, 4, 0)->At(0); }},
        {"AtPutBeyond", 213, [=] { filled(4, 4, 1)->AtPut(1, nullptr); }},
        {"AtDeleteBeyond", 213, [=] { filled(4, 4, 2)->AtDelete(2); }},
        {"AtFreeNegative", 213, [=] { filled(4, 4, 2)->AtFree(-5); }},
        {"AtInsertPastCount", 213, [=] { filled(4, 4, 2)->AtInsert(3, u"y"); }},
        {"DeleteAbsent", 213, [=] { filled(4, 4, 2)->Delete(nullptr); }},
        {"ThirdIntoLimitTwoDeltaZero", 214, [=] { filled(2, 0, 3); }},
        {"BeyondTheMaximumSize", 214,
         [] {
             auto* c = new TCollection(MaxCollectionSize, 16);
             for (int32_t i = 0; i <= MaxCollectionSize; ++i)
                 c->AtInsert(c->Count, nullptr);
         }},
        {"AbstractCompare", 211,
         [] {
             Abstract c(4, 4);
             c.Insert(nullptr);
             c.Insert(nullptr); // the second insertion has to compare
         }},
    };
}

class CollectionErrors : public ::testing::TestWithParam<ErrorCase> {};

} // namespace

INSTANTIATE_TEST_SUITE_P(Cases, CollectionErrors, ::testing::ValuesIn(ErrorCases()),
                         [](const ::testing::TestParamInfo<ErrorCase>& i) { return std::string(i.param.name); });

TEST_P(CollectionErrors, EndTheProgramThroughTheExitHandlersWithTheRunTimeError)
{
    const ErrorCase& c = GetParam();
    EXPECT_EXIT(
        {
            std::atexit(SayExitHandlersRan);
            c.action();
            std::fputs("survived\n", stderr);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(c.status), "exit handlers ran");
}

// ---- Sorted string collections -------------------------------------------------------

TEST(UnicodeStringCollection, InsertSortsAndDuplicatesFollowTheFlag)
{
    Owned<TUnicodeStringCollection> c(4, 4);
    for (const char16_t* s : {u"b", u"a", u"c"})
        c->Insert(s);
    EXPECT_EQ(Texts(*c), (std::vector<std::u16string>{u"a", u"b", u"c"}));
    c->Insert(u"a"); // present and no duplicates: ignored
    EXPECT_EQ(c->Count, 3);

    // The pointer form leaves an item it does not take to the caller.
    auto* again = new std::u16string(u"b");
    c->Insert(static_cast<void*>(again));
    EXPECT_EQ(c->Count, 3);
    EXPECT_EQ(c->IndexOf(again), 1); // by key: the entry equal to it
    delete again;

    c->Duplicates = true;
    void* old = c->At(0);
    auto* second = new std::u16string(u"a");
    c->Insert(static_cast<void*>(second));
    EXPECT_EQ(Texts(*c), (std::vector<std::u16string>{u"a", u"a", u"b", u"c"}));
    EXPECT_EQ(c->At(0), second); // before the existing "a"
    EXPECT_EQ(c->At(1), old);
    // With duplicates IndexOf looks for the very pointer among equal keys.
    EXPECT_EQ(c->IndexOf(old), 1);
    std::u16string stranger(u"a");
    EXPECT_EQ(c->IndexOf(&stranger), -1);
}

TEST(UnicodeStringCollection, AtInsertKeepsTheGivenOrder)
{
    Owned<TUnicodeStringCollection> c(2, 2);
    const std::vector<std::u16string> order{u"Зебра", u"apple", u"За́ек", u"", u"Last item"};
    for (const std::u16string& s : order)
        c->AtInsert(c->Count, s);
    c->AtInsert(1, u"mid");
    std::vector<std::u16string> want = order;
    want.insert(want.begin() + 1, u"mid");
    EXPECT_EQ(Texts(*c), want);
    c->AtInsert(c->Count, nullptr);
    EXPECT_EQ(c->Str(c->Count - 1), u"");
}

TEST(StringCollections, OrderIsByPlainCodeUnits)
{
    struct Case {
        std::u16string a, b;
        int order;
    } cases[] = {
        {u"Zebra", u"apple", -1}, // Z is 0x5A, a is 0x61
        {u"ab", u"abc", -1},      // a proper prefix first
        {u"", u"a", -1},
        {u"", u"", 0},
        {u"abc", u"abc", 0},
        {u"b", u"abc", 1},
        {u"é", u"z", 1},                             // U+00E9 after U+007A
        {u"\U0001F600", u"\uFFFD", -1},              // a surrogate unit is below U+FFFD
        {u"e\u0301", u"é", -1},                      // no normalisation
    };
    Owned<TUnicodeStringCollection> c(0, 1);
    for (const Case& k : cases) {
        std::u16string a = k.a, b = k.b;
        EXPECT_EQ(c->Compare(&a, &b), k.order) << "wide case " << &k - cases;
        EXPECT_EQ(c->Compare(&b, &a), -k.order) << "wide case " << &k - cases;
    }
    EXPECT_EQ(c->Compare(nullptr, nullptr), 0);

    // The 8-bit kinds compare bytes as unsigned numbers.
    Owned<TStringCollection> pascal(4, 4);
    Owned<TRawByteStringCollection> raw(4, 4);
    Owned<TStrCollection> zero(4, 4);
    for (const char* s : {"\xE9t\xE9", "zoo", "Zoo", "zo"}) {
        pascal->Insert(NewStr(s));
        raw->Insert(new std::string(s));
        zero->Insert(StrNew(s));
    }
    const std::vector<std::string> want{"Zoo", "zo", "zoo", "\xE9t\xE9"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(StrView(static_cast<uint8_t*>(pascal->At(i))), want[size_t(i)]);
        EXPECT_EQ(*static_cast<std::string*>(raw->At(i)), want[size_t(i)]);
        EXPECT_EQ(std::string(static_cast<char*>(zero->At(i))), want[size_t(i)]);
    }
}

TEST(StringCollections, LengthPrefixedStringsAndTheUnsortedKind)
{
    uint8_t* p = NewStr(std::string(300, 'x'));
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(StrView(p), std::string(255, 'x'));
    DisposeStr(p);
    EXPECT_EQ(StrView(nullptr), "");

    Owned<TUnSortedStrCollection> c(1, 1);
    for (const char* s : {"c", "a", "b", "a"})
        c->Insert(NewStr(s));
    std::string order;
    c->ForEach([&](void* item) { order += StrView(static_cast<uint8_t*>(item)); });
    EXPECT_EQ(order, "caba");
}

TEST(SortedCollection, SearchGivesTheInsertionPoint)
{
    Owned<TUnicodeStringCollection> c(8, 8);
    for (const char16_t* s : {u"b", u"d", u"f"})
        c->Insert(s);
    struct Case {
        std::u16string key;
        bool found;
        int32_t index;
    } cases[] = {
        {u"a", false, 0}, // below every entry
        {u"b", true, 0},  {u"c", false, 1}, {u"d", true, 1},
        {u"f", true, 2},  {u"g", false, 3}, // above every entry: Count
    };
    for (Case& k : cases) {
        int32_t i = -7;
        EXPECT_EQ(c->Search(&k.key, i), k.found) << std::string(k.key.begin(), k.key.end());
        EXPECT_EQ(i, k.index) << std::string(k.key.begin(), k.key.end());
    }
    Owned<TUnicodeStringCollection> empty(0, 4);
    std::u16string key = u"x";
    int32_t i = -7;
    EXPECT_FALSE(empty->Search(&key, i));
    EXPECT_EQ(i, 0);

    // With duplicates a found key yields the first of the equal entries.
    c->Duplicates = true;
    c->Insert(u"d");
    c->Insert(u"d");
    std::u16string d = u"d";
    EXPECT_TRUE(c->Search(&d, i));
    EXPECT_EQ(i, 1);
}

namespace {

// The demo's list: placed by position, so only one of them is where a key
// search would look.
const std::vector<std::u16string> DemoItems{u"Зебра", u"林檎",     u"Third", u"Peach", u"За\u0301ек",
                                            u"Item six", u"Jaguar", u"Melon", u"Ninth", u"Last item"};

TUnicodeStringCollection* ByPosition(const std::vector<std::u16string>& texts)
{
    auto* c = new TUnicodeStringCollection(10, 5);
    for (const std::u16string& s : texts)
        c->AtInsert(c->Count, s);
    return c;
}

} // namespace

TEST(SortedCollection, ItemsPlacedByPositionAreFoundByIdentity)
{
    struct Case {
        const char* name;
        std::vector<std::u16string> texts;
        bool duplicates;
    } cases[] = {
        {"the demo's list", DemoItems, false},
        {"descending", {u"e", u"d", u"c", u"b", u"a"}, false},
        {"equal keys apart, with duplicates", {u"b", u"a", u"b", u"c", u"b"}, true},
    };
    for (const Case& k : cases) {
        for (size_t n = 0; n < k.texts.size(); ++n) {
            const auto at = int32_t(n);
            TUnicodeStringCollection* c = ByPosition(k.texts);
            c->Duplicates = k.duplicates;
            void* item = c->At(at);
            EXPECT_EQ(c->IndexOf(item), at) << k.name << " " << n;

            // Delete takes out that very item and leaves it to the caller.
            c->Delete(item);
            std::vector<std::u16string> want = k.texts;
            want.erase(want.begin() + at);
            EXPECT_EQ(Texts(*c), want) << k.name << " " << n;
            c->AtInsert(at, item);

            // FreeEntry takes it out and frees it (once: the sanitizers
            // would see a second free or a stale read).
            c->FreeEntry(item);
            EXPECT_EQ(Texts(*c), want) << k.name << " " << n;
            TObject::Free(c);
        }
    }
}
