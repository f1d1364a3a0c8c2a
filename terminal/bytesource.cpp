/*
 * Supplies keyboard input byte by byte, from the terminal or a replacement source, and assembles
 * UTF-8 characters from it. Bytes go from the source's Read into the ring, which is refilled only
 * when empty, and leave through KeyboardReadByte, which serves put-back bytes first. All of this
 * state sits in the one object In and is used without locking. End of input or a lasting read
 * error sets Closed, which stops further reads until a source is set or the bytes are reset.
 */
#include "terminal/bytesource.h"

#include <cerrno>
#include <ctime>
#include <poll.h>
#include <unistd.h>

#include "terminal/consolekeys.h"
#include "terminal/keyboard.h"
#include "terminal/termio.h"
#include "terminal/wakeup.h"

namespace korvane {

namespace {

// Masked to 30 bits so that the value fits an int; it wraps about every 12 days, so differences
// must be masked the same way.
int MonotonicMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int((int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000) & 0x3FFFFFFF);
}

ssize_t TerminalRead(void*, uint8_t* buf, size_t count)
{
    return ::read(TerminalInputFd, buf, count);
}

// Returns 1 when a read is worth trying, errors included, and 0 on timeout. A negative timeout
// waits without limit.
int TerminalWait(void*, int timeoutMs)
{
    pollfd p{};
    p.fd = TerminalInputFd;
    p.events = POLLIN;
    int start = timeoutMs > 0 ? MonotonicMs() : 0;
    int left = timeoutMs;
    for (;;) {
        int r = ::poll(&p, 1, left);
        if (r > 0)
            return 1; // data, end of input or an error the read will report
        if (r == 0)
            return 0;
        if (errno != EINTR)
            return 1; // let the read find out what is wrong
        if (timeoutMs > 0) {
            // The mask keeps the difference right across a wrap: from 0x3FFFFFFE to 3 is 5 ms.
            int spent = (MonotonicMs() - start) & 0x3FFFFFFF;
            if (spent >= timeoutMs)
                return 0;
            // A signal cut the wait short, so only the rest is waited for: 100 ms interrupted
            // after 30 leaves 70. Zero and negative timeouts are retried as they are.
            left = timeoutMs - spent;
        }
    }
}

const TKeyboardInputSource TerminalSource{TerminalRead, TerminalWait, nullptr, nullptr};

// The bytes between the source and the decoder.
struct TByteSource {
    TKeyboardInputSource Source = TerminalSource;
    uint8_t Ring[256] = {};
    // Unread bytes lie from RingRead up to RingFill; equal values mean the ring is empty.
    size_t RingRead = 0;
    size_t RingFill = 0;
    // Used as a stack: the byte put back last is read first, so a sequence has to be put back from
    // its end.
    uint8_t PutBack[16] = {};
    size_t PutBackCount = 0;
    bool Closed = false;

    void Reset()
    {
        RingRead = RingFill = 0;
        PutBackCount = 0;
        Closed = false;
    }
};
TByteSource In;

// Reads into the (empty) ring, waiting at most ms (< 0: without limit).
bool FillRing(int ms)
{
    if (In.Closed)
        return false;
    for (;;) {
        if (In.Source.Wait(In.Source.Context, ms) <= 0)
            return false;
        ssize_t n = In.Source.Read(In.Source.Context, In.Ring, sizeof In.Ring);
        if (n > 0) {
            In.RingRead = 0;
            // Guards the ring against a replacement Read that reports more bytes than it was
            // offered room for.
            In.RingFill = size_t(n) <= sizeof In.Ring ? size_t(n) : sizeof In.Ring;
            return true;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // Nothing to read just now is not the end of input, so the source stays open.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return false;
        // End of input, or the terminal failed for good.
        In.Closed = true;
        return false;
    }
}

// What was typed around a virtual-console switch is dropped (the switch
// itself is signalled; the ring is emptied here, on the main thread).
bool DropInputAfterSwitch()
{
    if (!ConsoleKeysService())
        return false;
    In.RingRead = In.RingFill = 0;
    In.PutBackCount = 0;
    return true;
}

} // namespace

void SetKeyboardInputSource(const TKeyboardInputSource* NewSource)
{
    // A source lacking Read or Wait selects the terminal instead. The structure is copied, but its
    // Context must stay valid while in use. Bytes already buffered from the former source remain
    // until they are read or reset.
    In.Source = NewSource && NewSource->Read && NewSource->Wait ? *NewSource : TerminalSource;
    In.Closed = false;
}

bool KeyboardReadByte(uint8_t& b, int ms)
{
    // The caller sees a console switch as if no byte had come in time.
    if (DropInputAfterSwitch())
        return false;
    if (In.PutBackCount) {
        b = In.PutBack[--In.PutBackCount];
        return true;
    }
    // The wait applies only when both buffers are empty; buffered bytes are returned at once.
    if (In.RingRead == In.RingFill && !FillRing(ms))
        return false;
    b = In.Ring[In.RingRead++];
    return true;
}

void KeyboardPutBackByte(uint8_t b)
{
    // Holds at most 16 bytes; more are dropped.
    if (In.PutBackCount < sizeof In.PutBack)
        In.PutBack[In.PutBackCount++] = b;
}

size_t KeyboardBufferedBytes() { return In.PutBackCount + (In.RingFill - In.RingRead); }

bool KeyboardBytesWaiting()
{
    DropInputAfterSwitch();
    return In.PutBackCount || In.RingRead != In.RingFill;
}

bool KeyboardByteAvailable()
{
    if (KeyboardBytesWaiting())
        return true;
    if (In.Closed)
        return false;
    // For the terminal this is also true at end of input, so a following read can still fail.
    return In.Source.Wait(In.Source.Context, 0) > 0;
}

bool KeyboardSourceEnded() { return In.Closed; }

int KeyboardSourceWait(int ms) { return In.Source.Wait(In.Source.Context, ms); }

int KeyboardLoopWait(int ms)
{
    // The terminal has a descriptor that can be watched together with the wakeup; a replacement
    // source is waited on through its own Wait.
    if (In.Source.Wait == TerminalWait)
        return WaitForFdOrWakeup(TerminalInputFd, ms);
    return KeyboardSourceWait(ms);
}

int64_t KeyboardClockMs()
{
    // A source with its own clock sets the time; otherwise the monotonic clock is used, unmasked
    // here.
    if (In.Source.Now)
        return In.Source.Now(In.Source.Context);
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Takes the lead byte already read and fetches the rest itself; malformed input gives U+FFFD. For
// C3 A9, the lead leaves 3, and 3 * 64 + 0x29 gives U+00E9.
uint32_t KeyboardReadUtf8(uint8_t b)
{
    if (b < 0x80)
        return b;
    size_t len;
    uint32_t cp, min, max;
    if (b >= 0xC0 && b <= 0xDF) {
        len = 2, cp = b & 0x1F, min = 0x80, max = 0x7FF;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3, cp = b & 0x0F, min = 0x800, max = 0xFFFF;
    } else if (b >= 0xF0 && b <= 0xF7) {
        len = 4, cp = b & 0x07, min = 0x10000, max = 0x10FFFF;
    } else {
        return 0xFFFD; // a continuation byte or an invalid lead byte
    }
    for (size_t i = 1; i < len; ++i) {
        uint8_t c;
        if (!KeyboardReadByte(c, Utf8WaitMs))
            return 0xFFFD; // cut short
        if ((c & 0xC0) != 0x80) {
            KeyboardPutBackByte(c); // starts the next character
            return 0xFFFD;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    // The minimum rejects overlong forms, such as C0 80 for 0; values above U+10FFFF and
    // surrogates are rejected too.
    if (cp < min || cp > max || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0xFFFD;
    return cp;
}

void ResetKeyboardBytes() { In.Reset(); }

} // namespace korvane
