#include "terminal/consolekeys.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <linux/input-event-codes.h>
#include <linux/kd.h>
#include <linux/keyboard.h>
#include <linux/vt.h>
#include <string>
#include <sys/ioctl.h>

#include "terminal/console.h"
#include "terminal/termio.h"
#include "terminal/video.h"

namespace korvane {

namespace {

void* Value(unsigned long v) { return reinterpret_cast<void*>(v); }

int ConsoleFd() { return TerminalInputFd; }

// ---- Keymap --------------------------------------------------------------------------

struct TPatchEntry {
    uint8_t table, key;
    uint16_t found, plain; // the entry's value and its key's plain value at start-up
    bool haveFound, havePlain;
};

struct TEscEntry {
    uint8_t table;
    uint16_t found;
    bool haveFound;
};

// The kernel's key numbers and keymap tables (a table is the set of
// modifiers held, one bit per KG_ modifier).
const uint8_t FunctionKeys[12] = {KEY_F1, KEY_F2, KEY_F3, KEY_F4,  KEY_F5,  KEY_F6,
                                  KEY_F7, KEY_F8, KEY_F9, KEY_F10, KEY_F11, KEY_F12};
constexpr uint8_t Table(int modifier) { return uint8_t(1 << modifier); }
const uint8_t PatchTables[3] = {Table(KG_ALT), Table(KG_SHIFT), Table(KG_CTRL)};
const uint8_t EscTables[KeymapEscEntries] = {0, Table(KG_SHIFT), Table(KG_ALTGR), Table(KG_CTRL), Table(KG_ALT)};
constexpr uint8_t EscKey = KEY_ESC;
constexpr uint16_t EscValue = K(KT_FN, EscFunctionString);

// The console keyboard's state: all of it run-time state (what was found
// at start-up and what the switching does), none of it a setting. The
// keymap part is begun anew by every ConsoleSaveKeymap, the switching part
// by every ConsoleStartSwitching; ResetConsoleKeys puts all of it back as
// at program start. The switching handler reads and writes it: plain
// data and sig_atomic_t flags only.
struct TConsoleKeysState {
    // Keymap.
    TPatchEntry Patch[KeymapPatchEntries] = {};
    TEscEntry Esc[KeymapEscEntries] = {};
    kbsentry FoundString{}, PatchString{};
    bool HaveFoundString = false;
    int FoundMeta = 0;
    bool HaveFoundMeta = false;
    bool KeymapSaved = false;
    // Switching.
    bool Switching = false;
    vt_mode FoundVtMode{};
    struct sigaction FoundAction{};
    volatile sig_atomic_t Released = 0;
    volatile sig_atomic_t RedrawPending = 0;
    volatile sig_atomic_t DiscardPending = 0;
};
TConsoleKeysState Ck;

TPatchEntry (&patch)[KeymapPatchEntries] = Ck.Patch;
TEscEntry (&esc)[KeymapEscEntries] = Ck.Esc;
kbsentry& foundString = Ck.FoundString;
kbsentry& patchString = Ck.PatchString;
bool& haveFoundString = Ck.HaveFoundString;
int& foundMeta = Ck.FoundMeta;
bool& haveFoundMeta = Ck.HaveFoundMeta;
bool& keymapSaved = Ck.KeymapSaved;
bool& switching = Ck.Switching;
vt_mode& foundVtMode = Ck.FoundVtMode;
struct sigaction& foundAction = Ck.FoundAction;
volatile sig_atomic_t& released = Ck.Released;
volatile sig_atomic_t& redrawPending = Ck.RedrawPending;
volatile sig_atomic_t& discardPending = Ck.DiscardPending;

bool GetEntry(uint8_t table, uint8_t key, uint16_t& value)
{
    kbentry e{};
    e.kb_table = table;
    e.kb_index = key;
    if (ConsoleSystem.Ioctl(ConsoleFd(), KDGKBENT, &e) != 0)
        return false;
    value = e.kb_value;
    return true;
}

// Async-signal-safe: runs from the switching handler too.
void SetEntry(uint8_t table, uint8_t key, uint16_t value)
{
    kbentry e{};
    e.kb_table = table;
    e.kb_index = key;
    e.kb_value = value;
    ConsoleSystem.Ioctl(ConsoleFd(), KDSKBENT, &e);
}

// Both async-signal-safe.
void ApplyPatch()
{
    if (!keymapSaved)
        return;
    if (haveFoundMeta)
        ConsoleSystem.Ioctl(ConsoleFd(), KDSKBMETA, Value(K_ESCPREFIX));
    for (const TPatchEntry& p : patch)
        if (p.haveFound && p.havePlain)
            SetEntry(p.table, p.key, p.plain);
    for (const TEscEntry& e : esc)
        if (e.haveFound)
            SetEntry(e.table, EscKey, EscValue);
    if (haveFoundString)
        ConsoleSystem.Ioctl(ConsoleFd(), KDSKBSENT, &patchString);
}

void RestoreFound()
{
    if (!keymapSaved)
        return;
    if (haveFoundMeta && (foundMeta == K_METABIT || foundMeta == K_ESCPREFIX))
        ConsoleSystem.Ioctl(ConsoleFd(), KDSKBMETA, Value(unsigned(foundMeta)));
    for (const TPatchEntry& p : patch)
        if (p.haveFound && p.havePlain)
            SetEntry(p.table, p.key, p.found);
    for (const TEscEntry& e : esc)
        if (e.haveFound)
            SetEntry(e.table, EscKey, e.found);
    if (haveFoundString)
        ConsoleSystem.Ioctl(ConsoleFd(), KDSKBSENT, &foundString);
}

// ---- Switching -------------------------------------------------------------------------

// Only the kernel asks for a switch: a SIGUSR1 that any process of the
// user can send (kill, sigqueue, tgkill: a code of 0 or below) would flip
// released and acquired, and the next real release would leave the patched
// keymap on every console.
void OnSwitchSignal(int, siginfo_t* info, void*)
{
    if (!info || info->si_code <= 0)
        return;
    int savedErrno = errno;
    if (!released) {
        // Away: the other consoles get the keymap as it was.
        RestoreFound();
        ConsoleSystem.Ioctl(ConsoleFd(), VT_RELDISP, Value(1));
        released = 1;
    } else {
        ConsoleSystem.Ioctl(ConsoleFd(), VT_RELDISP, Value(VT_ACKACQ));
        ApplyPatch();
        released = 0;
        redrawPending = 1;
    }
    discardPending = 1;
    errno = savedErrno;
}

} // namespace

bool ConsoleTakeOver()
{
    if (ConsoleNumber < 0)
        return false;
    const char* name = ConsoleSystem.TtyName(0);
    if (name && std::strncmp(name, "/dev/tty", 8) == 0 && name[8] >= '0' && name[8] <= '9')
        return true; // standard input is a console already
    // Only a session leader can make a terminal its controlling terminal;
    // any other process would give up the one it has and get none.
    if (ConsoleSystem.GetSid(0) != ConsoleSystem.GetPid())
        return false;
    std::string path = std::string(ConsoleSystem.TtyPrefix) + std::to_string(ConsoleNumber);
    int fd = ConsoleSystem.Open(path.c_str(), O_RDWR);
    if (fd < 0)
        return false;
    ConsoleSystem.Ioctl(0, TIOCNOTTY, nullptr);
    if (ConsoleSystem.Ioctl(fd, TIOCSCTTY, Value(0)) != 0) {
        // The console is someone else's: take the terminal given up back.
        ConsoleSystem.Ioctl(0, TIOCSCTTY, Value(0));
        ConsoleSystem.Close(fd);
        return false;
    }
    for (int std = 0; std < 3; ++std) {
        ConsoleSystem.Close(std);
        ConsoleSystem.Dup2(fd, std);
    }
    ConsoleSystem.Close(fd);
    return true;
}

void ConsoleSaveKeymap()
{
    int i = 0;
    for (uint8_t table : PatchTables)
        for (uint8_t key : FunctionKeys) {
            TPatchEntry& p = patch[i++];
            p.table = table;
            p.key = key;
            p.haveFound = GetEntry(table, key, p.found);
            p.havePlain = GetEntry(0, key, p.plain);
        }
    for (int k = 0; k < KeymapEscEntries; ++k) {
        esc[k].table = EscTables[k];
        esc[k].haveFound = GetEntry(EscTables[k], EscKey, esc[k].found);
    }
    foundString = kbsentry{};
    foundString.kb_func = EscFunctionString;
    haveFoundString = ConsoleSystem.Ioctl(ConsoleFd(), KDGKBSENT, &foundString) == 0;
    foundString.kb_string[sizeof foundString.kb_string - 1] = 0;
    patchString = kbsentry{};
    patchString.kb_func = EscFunctionString;
    std::memcpy(patchString.kb_string, EscFunctionSequence, sizeof EscFunctionSequence);
    int meta = 0;
    haveFoundMeta = ConsoleSystem.Ioctl(ConsoleFd(), KDGKBMETA, &meta) == 0;
    foundMeta = meta;
    keymapSaved = true;
}

void ConsolePatchKeymap() { ApplyPatch(); }

void ConsoleRestoreKeymap()
{
    RestoreFound();
    keymapSaved = false;
}

void ConsoleStartSwitching()
{
    if (switching)
        return;
    vt_mode mode{};
    if (ConsoleSystem.Ioctl(ConsoleFd(), VT_GETMODE, &mode) != 0)
        return;
    foundVtMode = mode;
    struct sigaction sa{};
    sa.sa_sigaction = OnSwitchSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART | SA_SIGINFO;
    if (sigaction(SIGUSR1, &sa, &foundAction) != 0)
        return;
    released = 0;
    redrawPending = 0;
    discardPending = 0;
    vt_mode process{};
    process.mode = VT_PROCESS;
    process.relsig = SIGUSR1;
    process.acqsig = SIGUSR1;
    if (ConsoleSystem.Ioctl(ConsoleFd(), VT_SETMODE, &process) != 0) {
        sigaction(SIGUSR1, &foundAction, nullptr);
        return;
    }
    switching = true;
}

void ConsoleStopSwitching()
{
    if (!switching)
        return;
    ConsoleSystem.Ioctl(ConsoleFd(), VT_SETMODE, &foundVtMode);
    sigaction(SIGUSR1, &foundAction, nullptr);
    switching = false;
    released = 0;
    redrawPending = 0;
    discardPending = 0;
}

bool ConsoleReleased() { return released != 0; }

void ResetConsoleKeys()
{
    // The handler goes first, so that nothing runs on the state while it
    // is put back; the console itself is not asked (the keyboard's stop
    // does that, through whatever ConsoleSystem is then).
    if (switching)
        sigaction(SIGUSR1, &foundAction, nullptr);
    Ck = TConsoleKeysState{};
}

bool ConsoleKeysService()
{
    if (redrawPending && EnhancedVideoStarted() && GetLockScreenCount() == 0) {
        redrawPending = 0;
        UpdateScreen(true);
    }
    if (!discardPending)
        return false;
    discardPending = 0;
    return true;
}

TEnhancedShiftState ShiftStateFromKernel(uint8_t k)
{
    TEnhancedShiftState s = 0;
    if (k & (1 << KG_SHIFT)) s |= ShiftBit(essShift);
    if (k & (1 << KG_ALTGR)) s |= ShiftBit(essAltGr);
    if (k & (1 << KG_CTRL)) s |= ShiftBit(essCtrl);
    if (k & (1 << KG_ALT)) s |= ShiftBit(essAlt);
    if (k & (1 << KG_SHIFTL)) s |= ShiftBit(essLeftShift);
    if (k & (1 << KG_SHIFTR)) s |= ShiftBit(essRightShift);
    if (k & (1 << KG_CTRLL)) s |= ShiftBit(essLeftCtrl);
    if (k & (1 << KG_CTRLR)) s |= ShiftBit(essRightCtrl);
    return s;
}

uint8_t LegacyShiftFromKernel(uint8_t k)
{
    uint8_t r = 0;
    if (k & (1 << KG_ALT)) r |= kbAlt;
    if (k & (1 << KG_CTRL)) r |= kbCtrl;
    if (k & (1 << KG_ALTGR)) r |= kbCtrl | kbAlt;
    if (k & (1 << KG_SHIFT)) r |= kbLeftShift | kbRightShift;
    return r;
}

namespace {

bool KernelShiftState(uint8_t& k)
{
    char arg[1] = {6};
    if (ConsoleSystem.Ioctl(ConsoleFd(), TIOCLINUX, arg) != 0)
        return false;
    k = uint8_t(arg[0]);
    return true;
}

} // namespace

TEnhancedShiftState ConsoleShiftState()
{
    uint8_t k = 0;
    return KernelShiftState(k) ? ShiftStateFromKernel(k) : 0;
}

uint8_t ConsoleLegacyShiftState()
{
    uint8_t k = 0;
    return KernelShiftState(k) ? LegacyShiftFromKernel(k) : 0;
}

} // namespace korvane
