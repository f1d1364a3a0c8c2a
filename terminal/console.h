#pragma once
// Linux virtual console support: which console the program runs on, and
// the system calls and paths every piece of console code goes through.
//
// ConsoleNumber is found once at program start from the process's /proc
// stat line; it stays -1 on an ordinary terminal, and every console-only
// path (console-device output, the console keyboard, gpm) is skipped then.
//
// Testing: ConsoleSystem holds the paths (the /proc root, the console
// device and tty prefixes) and the calls (open, ioctl, pread, pwrite, ...)
// the console code uses; tests point them at fixtures, a regular file laid
// out like the console device or a fake ioctl table, and put
// RealConsoleSystem() back afterwards.
#include <cstdint>
#include <string_view>
#include <sys/types.h>

namespace korvane {

// The console number 0-63, or -1 when not on a virtual console.
extern int& ConsoleNumber;

struct TConsoleSystem {
    const char* ProcRoot;     // "/proc": stat lines are ProcRoot/<pid>/stat
    const char* DevicePrefix; // "/dev/vcsa": the screen device is this + number
    const char* TtyPrefix;    // "/dev/tty": the console's tty is this + number
    pid_t (*GetPid)();
    int (*Open)(const char* Path, int Flags);
    int (*Close)(int Fd);
    int (*Dup2)(int OldFd, int NewFd);
    // The terminal name of Fd (ttyname), nullptr when it has none.
    const char* (*TtyName)(int Fd);
    // ioctl with one argument; requests that take a value get it cast to a
    // pointer.
    int (*Ioctl)(int Fd, unsigned long Request, void* Arg);
    ssize_t (*PRead)(int Fd, void* Buf, size_t Count, off_t Offset);
    ssize_t (*PWrite)(int Fd, const void* Buf, size_t Count, off_t Offset);
    // The session id of Pid, 0 for the process itself (getsid).
    pid_t (*GetSid)(pid_t Pid);
};

extern TConsoleSystem& ConsoleSystem;
const TConsoleSystem& RealConsoleSystem();
// ConsoleNumber as found at program start, and the real ConsoleSystem and
// ConsoleAccessSystem (consoleaccess.h) back: for tests.
void ResetConsoleState();

// One stat line ("pid (comm) state ppid pgrp session tty_nr ..."), parsed
// from its end backwards so that a command name with spaces, digits or
// parentheses cannot mislead it. False for a line that is empty, truncated
// or has no ")".
bool ParseStatLine(std::string_view Line, long& ParentId, long& TtyNr);

// The console the process Pid runs on, from its stat line
// (ConsoleSystem.ProcRoot): its terminal when that is a virtual console
// (device major 4, minor below 64), else -1. A terminal that is not a
// console (a pseudo-terminal, a serial line), no terminal, or a stat file
// that cannot be read give -1: a console among the parents is not the
// program's terminal then (an xterm started from startx on tty1 runs its
// programs on a pseudo-terminal).
int DetectConsoleNumber(pid_t Pid);

} // namespace korvane
