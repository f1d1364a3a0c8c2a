#pragma once
// The key reader's bytes: a small ring filled from the input source, a few
// bytes that can be put back, and the end of input.
//
// The default source reads TerminalInputFd and waits with poll(); tests put
// a scripted one in its place (terminal/inputscript.h), with its own clock,
// so decoding runs without a terminal and without real pauses.
#include <cstddef>
#include <cstdint>
#include <sys/types.h>

namespace korvane {

// Where the key reader's bytes come from. The default reads TerminalInputFd
// and waits with poll().
struct TKeyboardInputSource {
    // Reads up to count bytes: > 0 bytes read, 0 at the end of input, -1 on
    // error with errno set (EINTR and EAGAIN are retried, anything else
    // closes the input).
    ssize_t (*Read)(void* Context, uint8_t* Buf, size_t Count) = nullptr;
    // Waits at most TimeoutMs (-1: without limit) for input: 1 when a read
    // would not block (data, end or error), 0 on time-out.
    int (*Wait)(void* Context, int TimeoutMs) = nullptr;
    void* Context = nullptr;
    // Milliseconds on the clock the waits run by (the Esc delay and the
    // paste time-out are measured on it); nullptr: the monotonic clock.
    int64_t (*Now)(void* Context) = nullptr;
};
// nullptr restores the terminal source. Takes effect at once; buffered bytes
// are kept.
void SetKeyboardInputSource(const TKeyboardInputSource* Source);

// Next input byte, waiting at most waitMs (< 0: without limit) when none is
// buffered; false when none came (or the input is closed). Used by the key
// reader and the mouse report decoders.
bool KeyboardReadByte(uint8_t& b, int waitMs);
// Puts a byte back; it is the next byte read (the last put back first).
void KeyboardPutBackByte(uint8_t b);
// Bytes read from the source but not yet decoded.
size_t KeyboardBufferedBytes();

// True when bytes wait in the ring or were put back. What was typed around
// a virtual-console switch is dropped here first.
bool KeyboardBytesWaiting();
// True when a byte is waiting or the source has one at once.
bool KeyboardByteAvailable();
// True once the source has ended or failed for good.
bool KeyboardSourceEnded();
// The source's wait: at most ms (< 0: without limit); > 0 when a read
// would not block.
int KeyboardSourceWait(int ms);
// The event loop's wait: KeyboardSourceWait, which on the terminal also
// ends (0) on a wake-up or a signal (terminal/wakeup.h).
int KeyboardLoopWait(int ms);
// Milliseconds on the source's clock.
int64_t KeyboardClockMs();

// One UTF-8 character beginning with lead (read already): the further
// bytes are read waiting up to Utf8WaitMs each; U+FFFD for invalid input
// (a byte that cannot continue the character is put back).
uint32_t KeyboardReadUtf8(uint8_t lead);

// Forgets the buffered and put-back bytes and the end of input; the source
// stays.
void ResetKeyboardBytes();

} // namespace korvane
