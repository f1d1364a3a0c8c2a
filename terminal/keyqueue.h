#pragma once
// The decoded keys waiting to be taken: a queue of 20 slots (one stays
// free, so 19 keys wait), and behind it the keys one decoding step made
// beyond that room, which move up as the queue drains so that no typed
// byte is lost.
#include <cstddef>
#include <cstdint>

#include "terminal/keyboard.h"

namespace korvane {

constexpr size_t KeyQueueSlots = 20;

void QueueKey(const TEnhancedKeyEvent& e);
// The oldest key, taken out; NilEnhancedKeyEvent when none waits.
TEnhancedKeyEvent TakeQueuedKey();
bool KeyQueueEmpty();
// Keys waiting, held ones included.
size_t QueuedKeyCount();
// The i-th waiting key (0 the oldest), for i below the queue's room.
TEnhancedKeyEvent& QueuedKey(size_t i);
// Takes the oldest key out without looking at it.
void DropQueuedKey();

// The low half of a surrogate pair, queued right behind its high half,
// belongs to the same key: it takes the key's modifiers (shift) when the key
// keeps its character (keep) and goes with it when it does not, so that
// neither half is ever typed on its own.
void PairQueuedLowHalf(bool keep, TEnhancedShiftState shift);

// A code point as one key (two, the halves of a surrogate pair, above
// U+FFFF), e giving the rest of the fields.
void QueueCodePoint(TEnhancedKeyEvent e, uint32_t cp);
// The bytes of a sequence that did not complete, one character key each.
void QueueByteKeys(TEnhancedKeyEvent e, const uint8_t* bytes, size_t len);

void ResetKeyQueue();

} // namespace korvane
