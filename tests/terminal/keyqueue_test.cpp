/*
 * Fills the key queue through its three entry points, single keys, code points and raw bytes, and
 * checks what comes out and in which order. The queue is shared by the whole program, so the
 * fixture empties it around each test. Keys go in at the back and are inspected by index or taken
 * from the front.
 */
#include "terminal/keyqueue.h"

#include <gtest/gtest.h>

#include <vector>

#include "key_cases.h"

namespace korvane {
namespace {

class KeyQueue : public ::testing::Test {
protected:
    void SetUp() override { ResetKeyQueue(); }
    void TearDown() override { ResetKeyQueue(); }

    static TEnhancedKeyEvent Char(uint8_t c)
    {
        TEnhancedKeyEvent e{};
        e.AsciiChar = c;
        e.VirtualScanCode = c;
        return e;
    }
    // Empties the queue as a side effect and keeps just the AsciiChar of each key, which is enough
    // to compare order.
    static std::vector<uint8_t> TakeAll()
    {
        std::vector<uint8_t> out;
        while (!KeyQueueEmpty())
            out.push_back(TakeQueuedKey().AsciiChar);
        return out;
    }
};

// One decoding step may make more keys than the queue holds: they wait
// behind it, in order, and none is lost.
TEST_F(KeyQueue, KeysBeyondTheRoomWaitInOrder)
{
    // The sizes lie below, at and beyond KeyQueueSlots. With 300 keys the byte value wraps, so key
    // 256 carries 0 again.
    for (size_t n : {size_t(1), KeyQueueSlots - 1, KeyQueueSlots, size_t(200), size_t(300)}) {
        std::vector<uint8_t> want;
        for (size_t i = 0; i < n; ++i) {
            QueueKey(Char(uint8_t(i)));
            want.push_back(uint8_t(i));
        }
        EXPECT_EQ(QueuedKeyCount(), n);
        EXPECT_EQ(TakeAll(), want) << n;
        EXPECT_EQ(QueuedKeyCount(), 0u);
        EXPECT_EQ(TakeQueuedKey(), NilEnhancedKeyEvent);
    }
}

TEST_F(KeyQueue, PeekDropAndReset)
{
    for (uint8_t c : {'a', 'b', 'c'})
        QueueKey(Char(c));
    EXPECT_EQ(QueuedKey(0).AsciiChar, 'a');
    EXPECT_EQ(QueuedKey(2).AsciiChar, 'c');
    DropQueuedKey();
    EXPECT_EQ(QueuedKey(0).AsciiChar, 'b');
    ResetKeyQueue();
    EXPECT_TRUE(KeyQueueEmpty());
    EXPECT_EQ(QueuedKeyCount(), 0u);
}

// Above U+FFFF a code point is two keys, the halves of its surrogate pair;
// the low half follows its high half's fate.
TEST_F(KeyQueue, CodePointsAndTheirLowHalves)
{
    TEnhancedKeyEvent e{};
    // 0x1F600 less 0x10000 is 0xF600: its upper ten bits, 0x3D, give 0xD83D and its lower ten,
    // 0x200, give 0xDE00.
    QueueCodePoint(e, 0x1F600);
    ASSERT_EQ(QueuedKeyCount(), 2u);
    EXPECT_EQ(QueuedKey(0).UnicodeChar, 0xD83D);
    EXPECT_EQ(QueuedKey(1).UnicodeChar, 0xDE00);
    EXPECT_EQ(QueuedKey(1).AsciiChar, '?');
    // Taking the high half brings the low half to the front, where PairQueuedLowHalf looks for it.
    TakeQueuedKey();
    PairQueuedLowHalf(true, ShiftBit(essAlt));
    EXPECT_EQ(QueuedKey(0).ShiftState, ShiftBit(essAlt)) << "kept with the key's modifiers";
    PairQueuedLowHalf(false, 0);
    EXPECT_TRUE(KeyQueueEmpty()) << "gone with the key";

    QueueCodePoint(e, 'q');
    PairQueuedLowHalf(false, 0); // not a low half: stays
    EXPECT_EQ(TakeQueuedKey().UnicodeChar, u'q');
    QueueCodePoint(e, 0xE9);
    EXPECT_EQ(QueuedKey(0).AsciiChar, '?');
}

TEST_F(KeyQueue, BytesAsCharacterKeys)
{
    // The bytes would begin an escape sequence, yet each must come out as a key of its own.
    const uint8_t bytes[] = {0x1B, '[', '1'};
    TEnhancedKeyEvent e{};
    e.ShiftState = ShiftBit(essCtrl);
    QueueByteKeys(e, bytes, sizeof bytes);
    for (uint8_t b : bytes) {
        const TEnhancedKeyEvent k = TakeQueuedKey();
        EXPECT_EQ(k.AsciiChar, b);
        EXPECT_EQ(k.VirtualScanCode, b);
        EXPECT_EQ(k.UnicodeChar, 0);
        EXPECT_EQ(k.ShiftState, ShiftBit(essCtrl));
    }
}

} // namespace
} // namespace korvane
