#pragma once
// A pseudo-terminal for tests: the slave becomes the terminal the driver
// talks to (TerminalInputFd and TerminalOutputFd), in raw output mode so the
// bytes arrive at the master unchanged.
#include <string>
#include <termios.h>

namespace korvane::test {

class PtyTerminal {
public:
    PtyTerminal(int columns, int rows, bool rawOutput = true);
    ~PtyTerminal();
    PtyTerminal(const PtyTerminal&) = delete;
    PtyTerminal& operator=(const PtyTerminal&) = delete;

    int Master() const { return master_; }
    int Slave() const { return slave_; }
    // Every byte the terminal has received so far and not yet read.
    std::string Drain();
    void Resize(int columns, int rows);
    termios Settings() const;

private:
    int master_ = -1;
    int slave_ = -1;
    int savedIn_, savedOut_;
};

// Reads fd until its writer has gone (end of file, or EIO on a pty master)
// or nothing has come for waitMs.
std::string ReadUntilQuiet(int fd, int waitMs);

// In a child process: fd becomes standard input and output (and standard
// error when asked) and the terminal the drivers use, with TERM and LANG as
// given and none of the variables that would change how the terminal is
// handled (LC_ALL, LC_CTYPE, COLORTERM, ZEM_DISABLE_SGR_EXT_MODE_MOUSE,
// KORVANE_ESC_DELAY).
void UseAsChildTerminal(int fd, bool standardError, const char* term, const char* lang);

// Sets an environment variable for the lifetime of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();

private:
    std::string name_;
    std::string old_;
    bool had_;
};

} // namespace korvane::test
