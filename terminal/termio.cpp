#include "terminal/termio.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <sys/ioctl.h>
#include <unistd.h>

namespace korvane {

namespace {

// Which descriptors are the terminal (a setting: tests point them at a
// pseudo-terminal) and the count of writes (run-time). The restore slots
// below are run-time state too, but kept apart: signal handlers read them.
// ResetTerminalIo puts all of it back as at program start.
struct TTermIoState {
    // Settings.
    int InputFd = 0;
    int OutputFd = 1;
    // Run-time.
    unsigned long WriteCalls = 0;
};
TTermIoState Io;

} // namespace

int& TerminalInputFd = Io.InputFd;
int& TerminalOutputFd = Io.OutputFd;
unsigned long& TermWriteCalls = Io.WriteCalls;

namespace {

// Writes all of n bytes, resuming after signals and short writes, and gives
// up quietly when the descriptor fails. Async-signal-safe.
void WriteAll(int fd, const char* p, size_t n, unsigned long* calls)
{
    while (n > 0) {
        if (calls)
            ++*calls;
        ssize_t w = ::write(fd, p, n);
        if (w > 0) {
            p += w;
            n -= size_t(w);
        } else if (w < 0 && errno == EINTR) {
            continue;
        } else {
            return; // the terminal is gone or refuses output
        }
    }
}

} // namespace

void TermWrite(std::string_view data)
{
    WriteAll(TerminalOutputFd, data.data(), data.size(), &TermWriteCalls);
}

bool TermGetSize(int& columns, int& rows)
{
    winsize ws{};
    if (ioctl(TerminalInputFd, TIOCGWINSZ, &ws) != 0)
        return false;
    columns = ws.ws_col;
    rows = ws.ws_row;
    return true;
}

namespace {

// The bytes of one slot. A signal handler may read them at any moment, so
// storage that became too small is replaced, never freed (it may be being
// read), and the length is zero while the bytes change.
struct TRestoreEntry {
    char inlineBytes[256];
    std::atomic<char*> bytes{inlineBytes};
    size_t capacity = sizeof inlineBytes;
    std::atomic<size_t> length{0};
    bool hasSettings;
    int fd;
    termios settings;
};

// Written only outside signal handlers.
TRestoreEntry restore[rsCount];

// Storage a slot grew out of stays here, reachable to the end (a handler
// may still be reading it). Each replacement at least doubles the size, so
// a slot never needs more entries than this.
constexpr int MaxRetired = 48;
char* retired[rsCount][MaxRetired];
int retiredCount[rsCount];

} // namespace

void TermSetRestoreBytes(TRestoreSlot slot, std::string_view bytes)
{
    TRestoreEntry& e = restore[slot];
    e.length = 0;
    if (bytes.size() > e.capacity) {
        // Grown to at least twice the size: a few replacements at most.
        size_t capacity = std::max(bytes.size(), 2 * e.capacity);
        char* old = e.bytes;
        e.bytes = new char[capacity];
        e.capacity = capacity;
        if (old != e.inlineBytes && retiredCount[slot] < MaxRetired)
            retired[slot][retiredCount[slot]++] = old;
    }
    std::memcpy(e.bytes, bytes.data(), bytes.size());
    e.length = bytes.size();
}

void TermSetRestoreSettings(TRestoreSlot slot, int fd, const termios* settings)
{
    TRestoreEntry& e = restore[slot];
    e.hasSettings = false;
    if (settings) {
        e.fd = fd;
        e.settings = *settings;
        e.hasSettings = true;
    }
}

void TermClearRestore(TRestoreSlot slot)
{
    restore[slot].length = 0;
    restore[slot].hasSettings = false;
}

void ResetTerminalIo()
{
    Io = TTermIoState{};
    // The slots are emptied, their storage kept: a handler may be reading it.
    for (int i = 0; i < rsCount; ++i)
        TermClearRestore(TRestoreSlot(i));
}

void TermEmergencyRestore()
{
    int saved = errno;
    for (int i = 0; i < rsCount; ++i)
        if (size_t length = restore[i].length)
            WriteAll(TerminalOutputFd, restore[i].bytes, length, nullptr);
    // Settings in slot order: the keyboard holds the settings found before
    // raw mode, so they are written last.
    for (int i = 0; i < rsCount; ++i)
        if (restore[i].hasSettings)
            tcsetattr(restore[i].fd, TCSANOW, &restore[i].settings);
    errno = saved;
}

} // namespace korvane
