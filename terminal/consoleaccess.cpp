#include "terminal/consoleaccess.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/auxv.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korvane {

namespace {

constexpr std::string_view ProgramName = "ttyperm";

unsigned long SysGetAuxVal(unsigned long type) { return ::getauxval(type); }
uid_t SysGetUid() { return ::getuid(); }
uid_t SysGetEuid() { return ::geteuid(); }
gid_t SysGetGid() { return ::getgid(); }
gid_t SysGetEgid() { return ::getegid(); }

constexpr TConsoleAccessSystem RealSystem{SysGetAuxVal, SysGetUid, SysGetEuid, SysGetGid, SysGetEgid, 0};

// The access step's only state, a setting: the calls it asks the system
// through, a test seam (ResetConsoleState in console.h puts it back).
struct TConsoleAccessState {
    TConsoleAccessSystem System = RealSystem;
};
TConsoleAccessState Ca;

// Opens path and answers its descriptor when it is a program that may run:
// a regular file of the required owner that neither group nor others may
// write. -1 otherwise. O_PATH: no read access is needed, and a FIFO or a
// device does not block or wake up.
int OpenCheckedProgram(const std::string& path)
{
    int fd = ::open(path.c_str(), O_PATH | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ConsoleAccessSystem.ProgramOwner ||
        (st.st_mode & (S_IWGRP | S_IWOTH))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Closes every descriptor from first up; async-signal-safe.
void CloseFrom(int first)
{
#ifdef SYS_close_range
    if (::syscall(SYS_close_range, unsigned(first), UINT_MAX, 0u) == 0)
        return;
#endif
    struct rlimit limit{};
    long top = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY ? long(limit.rlim_cur)
                                                                                        : 65536;
    for (long fd = first; fd < top; ++fd)
        ::close(int(fd));
}

// The child's part: only async-signal-safe calls. The program's descriptor
// goes to 3, everything above it is closed, and it is started from there.
// A binary does not see descriptor 3 (close-on-exec); a script's
// interpreter reads the script through it, so a script gets it open.
[[noreturn]] void StartChild(int programFd, const char* path)
{
    int fd = programFd;
    if (fd != 3) {
        fd = ::dup2(programFd, 3);
        if (fd != 3)
            ::_exit(255);
    }
    CloseFrom(4);
    ::fcntl(3, F_SETFD, FD_CLOEXEC);
    char* argv[] = {const_cast<char*>(path), nullptr};
    char* envp[] = {nullptr};
    ::fexecve(3, argv, envp);
    if (errno == ENOENT) { // a script: its interpreter needs the descriptor
        ::fcntl(3, F_SETFD, 0);
        ::fexecve(3, argv, envp);
    }
    ::_exit(255);
}

// Runs the checked program fd; true when it ends with status 0.
bool RunAndWait(int fd, const std::string& path)
{
    pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0)
        StartChild(fd, path.c_str());
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

TConsoleAccessSystem& ConsoleAccessSystem = Ca.System;

const TConsoleAccessSystem& RealConsoleAccessSystem() { return RealSystem; }

bool RunsWithRaisedPrivileges()
{
    const TConsoleAccessSystem& s = ConsoleAccessSystem;
    return s.GetAuxVal(AT_SECURE) != 0 || s.GetUid() != s.GetEuid() || s.GetGid() != s.GetEgid();
}

bool RunConsoleAccessProgram(const char* pathList)
{
    if (!pathList || RunsWithRaisedPrivileges())
        return false;
    std::string_view rest(pathList);
    for (;;) {
        size_t colon = rest.find(':');
        std::string_view dir = rest.substr(0, colon);
        if (!dir.empty() && dir.front() == '/') {
            std::string path(dir);
            if (path.back() != '/')
                path += '/';
            path += ProgramName;
            int fd = OpenCheckedProgram(path);
            if (fd >= 0) {
                bool ok = RunAndWait(fd, path);
                ::close(fd);
                if (ok)
                    return true;
            }
        }
        if (colon == std::string_view::npos)
            return false;
        rest.remove_prefix(colon + 1);
    }
}

} // namespace korvane
