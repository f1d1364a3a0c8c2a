#pragma once
// Fixtures for the Linux console code on machines without a console: a
// temporary folder, the console number and ConsoleSystem put back after
// each test, and a fake console whose ioctl table records every keymap get
// and set, the switching mode and releases, and the kernel shift state.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <linux/kd.h>
#include <linux/keyboard.h>
#include <linux/vt.h>
#include <map>
#include <set>
#include <string>
#include <csignal>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "terminal/console.h"
#include "terminal/gpmmouse.h"

namespace korvane::testing {

class TTempDir {
public:
    TTempDir()
    {
        char tmpl[] = "/tmp/korvane-console-XXXXXX";
        const char* p = mkdtemp(tmpl);
        EXPECT_NE(p, nullptr);
        path_ = p ? p : "/tmp";
    }
    ~TTempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// The console number for one test; afterwards the number found at start
// and the real ConsoleSystem and ConsoleAccessSystem again.
class TScopedConsole {
public:
    explicit TScopedConsole(int number) { ConsoleNumber = number; }
    ~TScopedConsole() { ResetConsoleState(); }
};

// A console keyboard behind a fake ioctl: keymap tables 0, 1, 2, 4 and 8
// for Esc and F1-F12 with distinct values, function-key strings, the meta
// mode, the switching mode and the shift state.
class TFakeConsole {
public:
    using Key = std::pair<int, int>; // (table, key number)

    TFakeConsole()
    {
        const int keys[] = {1, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 87, 88};
        for (int table : {0, 1, 2, 4, 8})
            for (int key : keys)
                entries[{table, key}] = uint16_t(0x1000 + table * 0x100 + key);
        strings[31] = "found-31";
        found = entries;
        foundStrings = strings;
        current = this;
    }
    ~TFakeConsole() { current = nullptr; }

    // Routes ConsoleSystem's terminal calls here (paths and device calls
    // stay as they are).
    void Install()
    {
        ConsoleSystem.Ioctl = &FakeIoctl;
        ConsoleSystem.TtyName = &FakeTtyName;
        ConsoleSystem.Open = &FakeOpen;
        ConsoleSystem.Close = &FakeClose;
        ConsoleSystem.Dup2 = &FakeDup2;
        ConsoleSystem.GetSid = &FakeGetSid;
    }

    bool IsPatched() const
    {
        for (int table : {8, 1, 4})
            for (int key : {59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 87, 88})
                if (entries.at({table, key}) != found.at({0, key}))
                    return false;
        for (int table : {0, 1, 2, 4, 8})
            if (entries.at({table, 1}) != K(KT_FN, 31))
                return false;
        return strings.at(31) == "\033[0~" && meta == K_ESCPREFIX;
    }
    bool IsAsFound() const { return entries == found && strings == foundStrings && meta == foundMeta; }

    // State.
    std::map<Key, uint16_t> entries, found;
    std::map<int, std::string> strings, foundStrings;
    int meta = K_METABIT, foundMeta = K_METABIT;
    vt_mode vt{VT_AUTO, 0, 0, 0, 0};
    std::vector<long> releases; // VT_RELDISP arguments
    uint8_t shift = 0;
    bool console = true;         // false: every ioctl fails as on a pseudo-terminal
    std::set<Key> unreadable;    // entries whose get fails
    const char* ttyName = "/dev/tty3";
    bool openWorks = true;
    bool scttyWorks = true;
    bool sessionLeader = true; // the process leads its session

    // Records.
    int gets = 0, sets = 0;
    std::map<Key, int> setsOf;
    std::vector<std::string> opened;
    std::vector<int> closed;
    std::vector<std::pair<int, int>> dups;
    std::vector<std::pair<unsigned long, int>> requests; // (request, fd)

    static constexpr int OpenedFd = 42;
    static inline TFakeConsole* current = nullptr;

private:
    static int FakeIoctl(int fd, unsigned long request, void* arg)
    {
        TFakeConsole& f = *current;
        f.requests.emplace_back(request, fd);
        if (request == TIOCNOTTY)
            return 0;
        if (request == TIOCSCTTY)
            return f.scttyWorks ? 0 : (errno = EPERM, -1);
        if (!f.console) {
            errno = ENOTTY;
            return -1;
        }
        switch (request) {
        case KDGKBENT: {
            auto* e = static_cast<kbentry*>(arg);
            ++f.gets;
            auto it = f.entries.find({e->kb_table, e->kb_index});
            if (it == f.entries.end() || f.unreadable.count({e->kb_table, e->kb_index}))
                return errno = EINVAL, -1;
            e->kb_value = it->second;
            return 0;
        }
        case KDSKBENT: {
            auto* e = static_cast<kbentry*>(arg);
            ++f.sets;
            ++f.setsOf[{e->kb_table, e->kb_index}];
            f.entries[{e->kb_table, e->kb_index}] = e->kb_value;
            return 0;
        }
        case KDGKBSENT: {
            auto* s = static_cast<kbsentry*>(arg);
            ++f.gets;
            std::string v = f.strings[s->kb_func];
            std::memcpy(s->kb_string, v.c_str(), v.size() + 1);
            return 0;
        }
        case KDSKBSENT: {
            auto* s = static_cast<kbsentry*>(arg);
            ++f.sets;
            f.strings[s->kb_func] = reinterpret_cast<const char*>(s->kb_string);
            return 0;
        }
        case KDGKBMETA:
            ++f.gets;
            *static_cast<int*>(arg) = f.meta;
            return 0;
        case KDSKBMETA:
            ++f.sets;
            f.meta = int(reinterpret_cast<uintptr_t>(arg));
            return 0;
        case VT_GETMODE:
            *static_cast<vt_mode*>(arg) = f.vt;
            return 0;
        case VT_SETMODE:
            f.vt = *static_cast<vt_mode*>(arg);
            return 0;
        case VT_RELDISP:
            f.releases.push_back(long(reinterpret_cast<uintptr_t>(arg)));
            return 0;
        case TIOCLINUX: {
            auto* b = static_cast<char*>(arg);
            if (b[0] != 6)
                return errno = EINVAL, -1;
            b[0] = char(f.shift);
            return 0;
        }
        default:
            return errno = ENOTTY, -1;
        }
    }
    static const char* FakeTtyName(int) { return current->ttyName; }
    static pid_t FakeGetSid(pid_t)
    {
        pid_t self = ConsoleSystem.GetPid();
        return current->sessionLeader ? self : self + 1;
    }
    static int FakeOpen(const char* path, int flags)
    {
        current->opened.push_back(path);
        if (std::strncmp(path, "/dev/tty", 8) == 0)
            return current->openWorks ? OpenedFd : (errno = ENOENT, -1);
        return RealConsoleSystem().Open(path, flags); // the device file of a test
    }
    static int FakeClose(int fd)
    {
        current->closed.push_back(fd);
        return fd == OpenedFd || fd <= 2 ? 0 : RealConsoleSystem().Close(fd);
    }
    static int FakeDup2(int oldFd, int newFd)
    {
        current->dups.emplace_back(oldFd, newFd);
        return newFd;
    }
};

// SIGUSR1 as the kernel sends it for a console switch (SI_KERNEL), to
// this thread; handled before the call returns, as raise's is. A process
// may give its own signals any code.
inline void KernelSwitchSignal()
{
    siginfo_t info{};
    info.si_signo = SIGUSR1;
    info.si_code = SI_KERNEL;
    syscall(SYS_rt_tgsigqueueinfo, getpid(), gettid(), SIGUSR1, &info);
}

inline Gpm_Event GpmEvent(int type, int buttons, int x, int y, int modifiers = 0)
{
    Gpm_Event e{};
    e.type = Gpm_Etype(type);
    e.buttons = (unsigned char)buttons;
    e.modifiers = (unsigned char)modifiers;
    e.x = short(x);
    e.y = short(y);
    return e;
}

// A gpm daemon behind the library calls: events handed out from a queue,
// a snapshot, and a count of opens, closes and reads. Installed for its
// lifetime.
struct TFakeDaemon {
    bool present = true;
    bool closesConnection = false; // after the queued events, the end
    std::deque<Gpm_Event> queue;
    int snapshotButtons = 3;
    Gpm_Event snapshot = GpmEvent(GPM_MOVE, 0, 10, 5);
    Gpm_Connect connect{};
    bool open = false;
    int opens = 0, closes = 0, reads = 0;

    static inline TFakeDaemon* current = nullptr;

    TFakeDaemon() { Install(); }
    // Puts the fake in place (again, after a reset of the mouse).
    void Install()
    {
        current = this;
        static const TGpmLibrary fake{Open, Close, GetEvent, GetSnapshot, Wait};
        SetGpmLibrary(&fake);
    }
    ~TFakeDaemon()
    {
        SetGpmLibrary(nullptr);
        current = nullptr;
    }

    static int Open(Gpm_Connect* c, int)
    {
        ++current->opens;
        if (!current->present)
            return -1;
        current->connect = *c;
        current->open = true;
        return 7;
    }
    static int Close()
    {
        ++current->closes;
        current->open = false;
        return 0;
    }
    static int GetEvent(Gpm_Event* e)
    {
        ++current->reads;
        if (!current->open)
            return 0;
        if (current->queue.empty())
            return 0; // the daemon went away
        *e = current->queue.front();
        current->queue.pop_front();
        return 1;
    }
    static int GetSnapshot(Gpm_Event* e)
    {
        if (!current->open)
            return -1;
        if (e)
            *e = current->snapshot;
        return current->snapshotButtons;
    }
    static bool Wait(int)
    {
        return current->open && (!current->queue.empty() || current->closesConnection);
    }
};

} // namespace korvane::testing
