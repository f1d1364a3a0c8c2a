/*
 * Buffers decoded keys first in, first out, in a ring backed by an overflow array. The overflow
 * holds keys only while the ring is full, and every drop moves keys up, so an empty ring means
 * that no key waits. All functions work on the single object Q.
 */
#include "terminal/keyqueue.h"

namespace korvane {

namespace {

// One decoding step only starts on an empty queue, so what it makes beyond
// the queue's room (at most the bytes of the longest control sequence and a
// few more) fits here.
constexpr size_t HeldSlots = 320;

struct TKeyQueue {
    TEnhancedKeyEvent Slots[KeyQueueSlots];
    size_t Read = 0;
    size_t Write = 0;
    TEnhancedKeyEvent Held[HeldSlots];
    size_t HeldRead = 0;
    size_t HeldCount = 0;

    void Reset() { Read = Write = HeldRead = HeldCount = 0; }
};
TKeyQueue Q;

bool Push(const TEnhancedKeyEvent& e)
{
    // One slot stays free, since Read == Write already means empty.
    size_t next = (Q.Write + 1) % KeyQueueSlots;
    if (next == Q.Read)
        return false;
    Q.Slots[Q.Write] = e;
    Q.Write = next;
    return true;
}

} // namespace

bool KeyQueueEmpty() { return Q.Read == Q.Write; }

void QueueKey(const TEnhancedKeyEvent& e)
{
    // Once keys are held, new ones must queue behind them, or they would overtake older input.
    if (Q.HeldCount == 0 && Push(e))
        return;
    if (Q.HeldRead + Q.HeldCount < HeldSlots)
        Q.Held[Q.HeldRead + Q.HeldCount++] = e;
    // else more than one step can make: cannot happen
}

void DropQueuedKey()
{
    // The queue must not be empty here: Read would pass Write and stale slots would count as keys.
    Q.Read = (Q.Read + 1) % KeyQueueSlots;
    while (Q.HeldCount > 0 && Push(Q.Held[Q.HeldRead])) {
        ++Q.HeldRead;
        if (--Q.HeldCount == 0)
            Q.HeldRead = 0;
    }
}

// With Read 18 and Write 3 the ring holds (3 + 20 - 18) % 20 = 5 keys.
size_t QueuedKeyCount() { return (Q.Write + KeyQueueSlots - Q.Read) % KeyQueueSlots + Q.HeldCount; }

TEnhancedKeyEvent& QueuedKey(size_t i) { return Q.Slots[(Q.Read + i) % KeyQueueSlots]; }

void PairQueuedLowHalf(bool keep, TEnhancedShiftState shift)
{
    if (KeyQueueEmpty())
        return;
    TEnhancedKeyEvent& next = Q.Slots[Q.Read];
    if (next.UnicodeChar < 0xDC00 || next.UnicodeChar > 0xDFFF)
        return;
    if (keep)
        next.ShiftState = shift;
    else
        DropQueuedKey();
}

TEnhancedKeyEvent TakeQueuedKey()
{
    if (KeyQueueEmpty())
        return NilEnhancedKeyEvent;
    TEnhancedKeyEvent e = Q.Slots[Q.Read];
    DropQueuedKey();
    return e;
}

void QueueCodePoint(TEnhancedKeyEvent e, uint32_t cp)
{
    if (cp <= 0xFFFF) {
        e.UnicodeChar = char16_t(cp);
        e.AsciiChar = cp < 0x80 ? uint8_t(cp) : uint8_t('?');
        QueueKey(e);
        return;
    }
    // U+1F600 leaves 0xF600, giving 0xD83D and then 0xDE00; PairQueuedLowHalf needs this order.
    cp -= 0x10000;
    e.AsciiChar = '?';
    e.UnicodeChar = char16_t(0xD800 + (cp >> 10));
    QueueKey(e);
    e.UnicodeChar = char16_t(0xDC00 + (cp & 0x3FF));
    QueueKey(e);
}

void QueueByteKeys(TEnhancedKeyEvent e, const uint8_t* bytes, size_t len)
{
    for (size_t i = 0; i < len; ++i) {
        e.AsciiChar = bytes[i];
        e.VirtualScanCode = bytes[i];
        e.UnicodeChar = 0;
        QueueKey(e);
    }
}

void ResetKeyQueue() { Q.Reset(); }

} // namespace korvane
