// Data records: a group places its children's values as a C++ compiler lays
// out a struct of them in insertion order; DataSize is that struct's sizeof
// and DataAlign its alignment, nested groups included.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "views/datalayout.h"
#include "views/group.h"

using namespace korvane;

namespace {

// A value of the given size and alignment; notes where the group puts it.
class Blob : public TView {
public:
    Blob(uint32_t size, uint32_t align) : TView(TRect(0, 0, 1, 1)), size(size), align(align) {}
    uint32_t DataSize() override { return size; }
    uint32_t DataAlign() override { return align; }
    // Nothing is copied: the blob only keeps the address it was handed, so the record's contents
    // never matter, and got minus the record's start is the blob's offset.
    void GetData(void* rec) override { got = static_cast<uint8_t*>(rec); }
    void SetData(void* rec) override { set = static_cast<uint8_t*>(rec); }
    uint32_t size, align;
    uint8_t* got = nullptr;
    uint8_t* set = nullptr;
};

// What the compiler says about one struct member; the tests hold the group's placement against it.
struct Member {
    size_t size, align, offset;
};
// alignof needs a type, hence the decltype around the member.
#define MEMBER(S, f) Member{sizeof(S::f), alignof(decltype(S::f)), offsetof(S, f)}

struct CharThenInt {
    uint8_t a;
    uint32_t b;
};
struct BoxesThenTwoLines {
    uint32_t boxes;
    std::u16string name;
    std::u16string city;
};
// Needs padding in the middle and at the end: where double aligns to 8, b lands at 8, c at 16, and
// the size rounds up from 17 to 24.
struct ShortDoubleChar {
    uint16_t a;
    double b;
    uint8_t c;
};
// The array is one value of 12 bytes that aligns to 4, so size and alignment must be kept apart.
struct TwelvePackedThenLine {
    uint32_t a[3];
    std::u16string s;
    uint8_t tail;
};
struct OneChar {
    uint8_t a;
};

struct LayoutCase {
    const char* name;
    std::vector<Member> members;
    size_t size, align;
};

} // namespace

TEST(DataLayout, GroupRecordIsTheStructOfTheChildrensValues)
{
    // Sizes and offsets come from the compiler rather than being written out, so the cases hold on
    // platforms with another string size or alignment. A group without values has size 0 and
    // alignment 1.
    const LayoutCase cases[] = {
        {"char then int", {MEMBER(CharThenInt, a), MEMBER(CharThenInt, b)}, sizeof(CharThenInt), alignof(CharThenInt)},
        {"boxes then two lines",
         {MEMBER(BoxesThenTwoLines, boxes), MEMBER(BoxesThenTwoLines, name), MEMBER(BoxesThenTwoLines, city)},
         sizeof(BoxesThenTwoLines), alignof(BoxesThenTwoLines)},
        {"tail padding",
         {MEMBER(ShortDoubleChar, a), MEMBER(ShortDoubleChar, b), MEMBER(ShortDoubleChar, c)},
         sizeof(ShortDoubleChar), alignof(ShortDoubleChar)},
        {"array then string then char",
         {MEMBER(TwelvePackedThenLine, a), MEMBER(TwelvePackedThenLine, s), MEMBER(TwelvePackedThenLine, tail)},
         sizeof(TwelvePackedThenLine), alignof(TwelvePackedThenLine)},
        {"one char", {MEMBER(OneChar, a)}, sizeof(OneChar), alignof(OneChar)},
        {"no data", {}, 0, 1},
    };
    for (const LayoutCase& c : cases) {
        TGroup g(TRect(0, 0, 10, 10));
        std::vector<Blob*> blobs;
        for (const Member& m : c.members) {
            // Views without data between the values take no room.
            g.Insert(new TView(TRect(0, 0, 1, 1)));
            blobs.push_back(new Blob(uint32_t(m.size), uint32_t(m.align)));
            g.Insert(blobs.back());
        }
        EXPECT_EQ(g.DataSize(), c.size) << c.name;
        EXPECT_EQ(g.DataAlign(), c.align) << c.name;
        // Must be at least as large as the biggest struct in the cases, and aligned for its
        // strictest member; a larger case needs a larger buffer.
        alignas(std::max_align_t) uint8_t rec[128];
        g.GetData(rec);
        g.SetData(rec);
        for (size_t i = 0; i < blobs.size(); ++i) {
            EXPECT_EQ(blobs[i]->got - rec, ptrdiff_t(c.members[i].offset)) << c.name << " member " << i;
            EXPECT_EQ(blobs[i]->set - rec, ptrdiff_t(c.members[i].offset)) << c.name << " member " << i;
        }
    }
}

namespace {
// Its values end at byte 5, but its alignment of 4 pads it to 8.
struct Inner {
    uint32_t a;
    uint8_t b;
};
struct Outer {
    uint8_t first;
    Inner inner;
    uint8_t last;
};
} // namespace

// The inner group goes in at 4, after first and three bytes of padding, and takes its full 8
// bytes. So last lands at 12, not at 9, and the whole record is 16.
TEST(DataLayout, NestedGroupIsOneMemberWithItsOwnPadding)
{
    TGroup outer(TRect(0, 0, 10, 10));
    auto* first = new Blob(1, 1);
    auto* inner = new TGroup(TRect(0, 0, 5, 5));
    auto* a = new Blob(4, 4);
    auto* b = new Blob(1, 1);
    inner->Insert(a);
    inner->Insert(b);
    auto* last = new Blob(1, 1);
    outer.Insert(first);
    outer.Insert(inner);
    outer.Insert(last);
    EXPECT_EQ(inner->DataSize(), sizeof(Inner));
    EXPECT_EQ(inner->DataAlign(), alignof(Inner));
    EXPECT_EQ(outer.DataSize(), sizeof(Outer));
    alignas(Outer) uint8_t rec[sizeof(Outer)];
    outer.GetData(rec);
    EXPECT_EQ(first->got - rec, ptrdiff_t(offsetof(Outer, first)));
    // Offsets add up through the nesting: a is at 4 + 0, b at 4 + 4.
    EXPECT_EQ(a->got - rec, ptrdiff_t(offsetof(Outer, inner) + offsetof(Inner, a)));
    EXPECT_EQ(b->got - rec, ptrdiff_t(offsetof(Outer, inner) + offsetof(Inner, b)));
    EXPECT_EQ(last->got - rec, ptrdiff_t(offsetof(Outer, last)));
}

TEST(DataLayout, AnAlignmentThatIsNoPowerOfTwoCountsAsOne)
{
    for (uint32_t bad : {0u, 3u, 12u})
        EXPECT_EQ(TDataLayout::ValidAlign(bad), 1u) << bad;
    // The odd blob's alignment of 6 counts as 1, so it fills bytes 0 to 2. The word then skips
    // byte 3 to start at 4, and ends the record at 8.
    TDataLayout l;
    Blob odd(3, 6);
    Blob word(4, 4);
    EXPECT_EQ(l.Add(&odd), 0u);
    EXPECT_EQ(l.Add(&word), 4u);
    EXPECT_EQ(l.Size(), 8u);
}
