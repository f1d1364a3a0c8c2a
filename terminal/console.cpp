#include "terminal/console.h"

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

#include "terminal/consoleaccess.h"

namespace korvane {

namespace {

pid_t SysGetPid() { return ::getpid(); }
int SysOpen(const char* path, int flags) { return ::open(path, flags | O_CLOEXEC); }
int SysClose(int fd) { return ::close(fd); }
int SysDup2(int oldFd, int newFd) { return ::dup2(oldFd, newFd); }
const char* SysTtyName(int fd) { return ::ttyname(fd); }
int SysIoctl(int fd, unsigned long request, void* arg) { return ::ioctl(fd, request, arg); }
ssize_t SysPRead(int fd, void* buf, size_t count, off_t offset) { return ::pread(fd, buf, count, offset); }
ssize_t SysPWrite(int fd, const void* buf, size_t count, off_t offset) { return ::pwrite(fd, buf, count, offset); }
pid_t SysGetSid(pid_t pid) { return ::getsid(pid); }

constexpr TConsoleSystem RealSystem{
    "/proc", "/dev/vcsa", "/dev/tty", SysGetPid, SysOpen, SysClose, SysDup2, SysTtyName, SysIoctl, SysPRead, SysPWrite, SysGetSid,
};

// The console side's settings, nothing run-time: the console the program
// runs on (found once at program start, and what it was found to be) and
// the system calls, a test seam. ResetConsoleState puts both back.
struct TConsoleState {
    int Number = -1;
    int FoundNumber = -1;
    TConsoleSystem System = RealSystem;
};
TConsoleState Cs;

// The first line of ProcRoot/<pid>/stat, without its line end.
bool ReadStatLine(pid_t pid, std::string& line)
{
    std::string path = std::string(ConsoleSystem.ProcRoot) + "/" + std::to_string(pid) + "/stat";
    std::FILE* f = std::fopen(path.c_str(), "re");
    if (!f)
        return false;
    line.clear();
    char buf[512];
    bool any = false;
    while (std::fgets(buf, sizeof buf, f)) {
        any = true;
        line += buf;
        if (!line.empty() && line.back() == '\n') {
            line.pop_back();
            break;
        }
    }
    std::fclose(f);
    return any;
}

} // namespace

int& ConsoleNumber = Cs.Number;
TConsoleSystem& ConsoleSystem = Cs.System;

const TConsoleSystem& RealConsoleSystem() { return RealSystem; }

bool ParseStatLine(std::string_view line, long& parentId, long& ttyNr)
{
    // Fields from the end of the line towards its start.
    long fields[64];
    size_t count = 0;
    long value = 0, place = 1;
    bool digits = false, negative = false;
    for (size_t i = line.size(); i-- > 0;) {
        char c = line[i];
        if (c == ' ') {
            // Only the last few fields before the state are kept; the ones
            // further back shift out.
            long v = negative ? -value : value;
            if (count == sizeof fields / sizeof fields[0]) {
                for (size_t k = 1; k < count; ++k)
                    fields[k - 1] = fields[k];
                --count;
            }
            fields[count++] = v;
            value = 0, place = 1;
            digits = negative = false;
        } else if (c >= '0' && c <= '9') {
            if (place <= 1000000000000L) {
                value += long(c - '0') * place;
                place *= 10;
            }
            digits = true;
        } else if (c == '-') {
            negative = true;
        } else {
            // The state letter or the command's closing parenthesis: the
            // field it ends must be empty, and the line must have a command
            // name in parentheses at all.
            if (digits || negative || line.substr(0, i + 1).find(')') == std::string_view::npos)
                return false;
            if (count < 4)
                return false;
            parentId = fields[count - 1];
            ttyNr = fields[count - 4];
            return true;
        }
    }
    return false; // no state letter: not a stat line
}

int DetectConsoleNumber(pid_t pid)
{
    // The process's own terminal decides. A terminal that is not a virtual
    // console is where the program shows its screen (an xterm's
    // pseudo-terminal, even when the xterm was started from a console), and
    // a process without a terminal has none: a console further up the
    // parents is not the program's terminal in either case.
    std::string line;
    long parent = 0, tty = 0;
    if (!ReadStatLine(pid, line) || !ParseStatLine(line, parent, tty))
        return -1;
    return (tty & ~long(0x3F)) == 0x400 ? int(tty & 0x3F) : -1;
}

namespace {

struct TDetectAtStart {
    TDetectAtStart() { Cs.Number = Cs.FoundNumber = DetectConsoleNumber(Cs.System.GetPid()); }
} detectAtStart;

} // namespace

void ResetConsoleState()
{
    Cs.Number = Cs.FoundNumber;
    Cs.System = RealSystem;
    ConsoleAccessSystem = RealConsoleAccessSystem();
}

} // namespace korvane
