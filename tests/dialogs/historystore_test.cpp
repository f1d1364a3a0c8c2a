/*
 * Exercises a store of text lists that share one block of bytes, reached through global state: the
 * block pointer, its size and the bytes in use. Each test opens a block of a chosen size, records
 * texts under numeric ids, then checks the lists and often the raw bytes. Entries lie newest first
 * behind one leading byte, so lists with different ids are interleaved and compete for the same
 * space. Some tests write the block directly to check reading of saved or damaged contents.
 */
#include "dialogs/historystore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace korvane;

namespace {

// The store is global, so teardown must undo a test's size and block; otherwise a 17-byte block
// from one test would carry over into the next.
class HistoryStore : public ::testing::Test {
protected:
    void Open(int32_t size)
    {
        // The size has to be set first, because InitHistory creates the block from it; a size of 0
        // gives no block.
        HistorySize = size;
        InitHistory();
    }
    void TearDown() override { ResetHistoryState(); }
    // Collects one list by index, so element 0 is the newest text.
    static std::vector<std::u16string> List(uint8_t id)
    {
        std::vector<std::u16string> out;
        for (int i = 0; i < HistoryCount(id); ++i)
            out.push_back(HistoryStr(id, i));
        return out;
    }
};

using Strings = std::vector<std::u16string>;

TEST_F(HistoryStore, ResetFreesTheBlockAndRestoresTheSize)
{
    Open(100);
    HistoryAdd(1, u"kept");
    ResetHistoryState();
    EXPECT_EQ(HistoryBlock, nullptr);
    EXPECT_EQ(HistoryUsed, 0);
    EXPECT_EQ(HistorySize, 65536);
    EXPECT_EQ(HistoryCount(1), 0);
    // Works without setting a size, since the reset has put back 65536.
    InitHistory();
    EXPECT_EQ(HistoryCount(1), 0);
    HistoryAdd(1, u"again");
    EXPECT_EQ(List(1), std::vector<std::u16string>{u"again"});
}

TEST_F(HistoryStore, InitCreatesEmptyStoreAndDoneReleasesIt)
{
    Open(65536);
    ASSERT_NE(HistoryBlock, nullptr);
    // An empty store still uses one byte, the zero that precedes the first entry.
    EXPECT_EQ(HistoryUsed, 1);
    EXPECT_EQ(HistoryBlock[0], 0);
    HistoryAdd(1, u"a");
    ClearHistory();
    EXPECT_EQ(HistoryUsed, 1);
    EXPECT_EQ(HistoryCount(1), 0);
    DoneHistory();
    EXPECT_EQ(HistoryBlock, nullptr);
}

TEST_F(HistoryStore, WithoutBlockEverythingIsEmpty)
{
    Open(0);
    EXPECT_EQ(HistoryBlock, nullptr);
    HistoryAdd(1, u"text");
    EXPECT_EQ(HistoryCount(1), 0);
    EXPECT_EQ(HistoryStr(1, 0), u"");
    EXPECT_FALSE(DeleteHistoryStr(1, 0));
}

TEST_F(HistoryStore, NewestFirstAndDuplicatesMoveToFront)
{
    Open(65536);
    HistoryAdd(1, u"one");
    HistoryAdd(1, u"two");
    HistoryAdd(2, u"one");
    HistoryAdd(1, u"three");
    // Moves the existing "one" of list 1 to the front; the equal text in list 2 stays, as
    // duplicates are matched per id.
    HistoryAdd(1, u"one");
    EXPECT_EQ(List(1), (Strings{u"one", u"three", u"two"}));
    EXPECT_EQ(List(2), (Strings{u"one"}));
    HistoryAdd(1, u"");
    EXPECT_EQ(HistoryCount(1), 3);
}

TEST_F(HistoryStore, EntryBytesAndIndexBounds)
{
    Open(65536);
    HistoryAdd(7, u"ab");
    ASSERT_EQ(HistoryUsed, 1 + 5);
    // The leading byte, then the entry: zero marker, id, length, text.
    const uint8_t expected[] = {0x00, 0x00, 0x07, 0x02, 'a', 'b'};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(HistoryBlock[i], expected[i]) << "byte " << i;
    EXPECT_EQ(HistoryStr(7, 0), u"ab");
    EXPECT_EQ(HistoryStr(7, 1), u"");
    EXPECT_EQ(HistoryStr(7, -1), u"");
    EXPECT_EQ(HistoryStr(8, 0), u"");
}

TEST_F(HistoryStore, LongTextHasTwoByteLengthAndWideTextRoundTrips)
{
    Open(65536);
    const std::u16string longText(200, u'x');
    HistoryAdd(3, longText);
    EXPECT_EQ(HistoryBlock[3], 0xC8); // 200 = 0x48 | continuation
    EXPECT_EQ(HistoryBlock[4], 0x01);
    // Leading byte, marker and id, two length bytes, 200 letters.
    EXPECT_EQ(HistoryUsed, 1 + 2 + 2 + 200);
    EXPECT_EQ(HistoryStr(3, 0), longText);

    const std::u16string chinese = u"打开文件 😀";
    HistoryAdd(3, chinese);
    EXPECT_EQ(HistoryBlock[3], 17); // 4 * 3 + 1 + 4 UTF-8 bytes
    EXPECT_EQ(HistoryStr(3, 0), chinese);
    EXPECT_EQ(HistoryStr(3, 1), longText);
}

TEST_F(HistoryStore, FullBlockDiscardsOldestOfAnyList)
{
    // Each one-letter entry takes 4 bytes; 1 + 4 * 4 = 17 bytes hold four.
    Open(17);
    HistoryAdd(1, u"a");
    HistoryAdd(2, u"b");
    HistoryAdd(1, u"c");
    HistoryAdd(2, u"d");
    EXPECT_EQ(HistoryUsed, 17);
    HistoryAdd(2, u"e");
    EXPECT_EQ(List(1), (Strings{u"c"}));
    EXPECT_EQ(List(2), (Strings{u"e", u"d", u"b"}));
    // A longer entry pushes out as many old entries as it needs.
    HistoryAdd(3, u"xyzuvw"); // 9 bytes
    // The new entry leaves 17 - 1 - 9 = 7 bytes, room for just one 4-byte entry, the newest: "e".
    EXPECT_EQ(List(3), (Strings{u"xyzuvw"}));
    EXPECT_EQ(List(2), (Strings{u"e"}));
    EXPECT_EQ(List(1), Strings{});
    EXPECT_LE(HistoryUsed, 17);
}

TEST_F(HistoryStore, TextLargerThanBlockIsNotRecorded)
{
    Open(16);
    HistoryAdd(1, u"keep");
    // Needs 23 bytes plus the leading one, more than 16. It must be turned away before anything is
    // evicted, so "keep" survives.
    HistoryAdd(1, std::u16string(20, u'z'));
    EXPECT_EQ(List(1), (Strings{u"keep"}));
}

TEST_F(HistoryStore, DeleteRemovesOnlyThatEntry)
{
    Open(65536);
    HistoryAdd(1, u"a");
    HistoryAdd(2, u"x");
    HistoryAdd(1, u"b");
    HistoryAdd(1, u"c");
    // Indexes count within one list: 0 is "c", 1 is "b", 2 is "a", although "x" of list 2 lies
    // between "b" and "a".
    EXPECT_TRUE(DeleteHistoryStr(1, 1));
    EXPECT_EQ(List(1), (Strings{u"c", u"a"}));
    EXPECT_EQ(List(2), (Strings{u"x"}));
    EXPECT_FALSE(DeleteHistoryStr(1, 2));
    EXPECT_FALSE(DeleteHistoryStr(5, 0));
}

TEST_F(HistoryStore, DamagedBlockEndsAtTheBadEntry)
{
    Open(65536);
    HistoryAdd(1, u"old");
    HistoryAdd(1, u"mid");
    HistoryAdd(1, u"new");
    // Entries: new at 1, mid at 7, old at 13. Break the marker of "mid".
    ASSERT_EQ(HistoryBlock[7], 0);
    HistoryBlock[7] = 0x55;
    EXPECT_EQ(List(1), (Strings{u"new"}));
    HistoryAdd(1, u"next");
    EXPECT_EQ(List(1), (Strings{u"next", u"new"}));
    // Adding drops everything from the bad marker on: 7 bytes for "next" and 6 for "new" remain,
    // and "old" is gone too.
    EXPECT_EQ(HistoryUsed, 1 + 7 + 6);
}

// A saved history written into the block by the program: the store reads
// it from there, equal entries among it included.
TEST_F(HistoryStore, HistoryWrittenIntoTheBlockIsReadFromIt)
{
    Open(64);
    HistoryAdd(1, u"before");
    const uint8_t saved[] = {0, 0, 1, 1, 'a', 0, 2, 1, 'x', 0, 1, 1, 'b', 0, 1, 1, 'a'};
    std::memcpy(HistoryBlock, saved, sizeof saved);
    HistoryUsed = int32_t(sizeof saved);
    EXPECT_EQ(List(1), (Strings{u"a", u"b", u"a"}));
    HistoryAdd(1, u"a"); // both equal entries go
    EXPECT_EQ(List(1), (Strings{u"a", u"b"}));
    EXPECT_EQ(List(2), (Strings{u"x"}));
    EXPECT_EQ(HistoryUsed, 1 + 3 * 4);
    // A used size past the block is taken as the whole block: nothing is
    // read beyond it.
    HistoryUsed = 1000;
    // Called for its effect on HistoryUsed; the count is not checked, as the bytes past the 13 in
    // use are not set up here.
    HistoryCount(1);
    EXPECT_EQ(HistoryUsed, 64);
}

TEST_F(HistoryStore, CountsPast65535)
{
    // 70,000 different four-letter texts of list 4, seven bytes each.
    const int entries = 70000;
    // Writes i in base 26, lowest digit first, so each text differs: 27 gives "bbaa". The last
    // letter stays within a to d, as 69999 / 17576 is 3.
    auto text = [](int i) {
        return std::u16string{char16_t('a' + i % 26), char16_t('a' + i / 26 % 26), char16_t('a' + i / 676 % 26),
                              char16_t('a' + i / 17576)};
    };
    Open(1 + 7 * entries);
    std::vector<uint8_t> block(1, 0);
    for (int i = 0; i < entries; ++i) {
        const std::u16string t = text(i);
        const uint8_t e[] = {0, 4, 4, uint8_t(t[0]), uint8_t(t[1]), uint8_t(t[2]), uint8_t(t[3])};
        block.insert(block.end(), e, e + sizeof e);
    }
    std::memcpy(HistoryBlock, block.data(), block.size());
    HistoryUsed = int32_t(block.size());
    EXPECT_EQ(HistoryCount(4), entries);
    EXPECT_EQ(HistoryStr(4, entries - 1), text(entries - 1));
    EXPECT_EQ(HistoryStr(4, entries), u"");
    // Adding one more with the block full pushes out the oldest.
    HistoryAdd(4, u"new!");
    EXPECT_EQ(HistoryCount(4), entries);
    EXPECT_EQ(HistoryStr(4, 0), u"new!");
    // Each older text moved back one index, so the last place now holds the former next-to-last.
    EXPECT_EQ(HistoryStr(4, entries - 1), text(entries - 2));
}

} // namespace
