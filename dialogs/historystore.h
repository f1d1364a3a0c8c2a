#pragma once
// The process-wide store of remembered input-line texts.
//
// Every text belongs to a history list named by a one-byte id. All lists
// share one memory block, newest entry first. Byte 0 of the block is 0x00;
// each entry follows as 0x00, the id, the UTF-8 byte count L as an unsigned
// variable-length number (7 bits a byte, least significant group first, 0x80
// on every byte but the last) and L bytes of UTF-8 text. HistoryUsed counts
// byte 0 and all entries.
//
// An add costs the bytes of its own entry plus one move of the block's used
// part (the newest entry goes first) and one comparison of it with the
// store's own copy: a program may write into the block (a saved history
// read back), and the store then reads the block again. No operation walks
// the entries of the block but after such a write.

#include <cstdint>
#include <string>

namespace korvane {

// Capacity of the block in bytes; takes effect at the next InitHistory.
extern int32_t& HistorySize;
// Bytes of the block in use (1 for an empty store).
extern int32_t& HistoryUsed;
// The block, or nullptr before InitHistory and after DoneHistory.
extern uint8_t*& HistoryBlock;

// Allocates the block (when HistorySize > 0) and empties it.
void InitHistory();
// Frees the block.
void DoneHistory();
// DoneHistory, and HistorySize back to its default of 65536.
void ResetHistoryState();
// Empties the store, keeping the block.
void ClearHistory();

// Records text as the newest entry of list id, removing older equal entries
// of that list first. Empty texts are never recorded; the oldest entries of
// any list make room when the block is full. A text too large for the block
// even when empty is not recorded.
void HistoryAdd(uint8_t id, const std::u16string& text);
// Number of entries of list id (a large block holds more than 65535).
int32_t HistoryCount(uint8_t id);
// The index-th entry of list id, 0 being the newest; empty when there is none.
std::u16string HistoryStr(uint8_t id, int index);
// Removes the index-th entry of list id; false when it does not exist.
bool DeleteHistoryStr(uint8_t id, int index);

} // namespace korvane
