#include "terminal/keyboard.h"

#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "terminal/bytesource.h"
#include "terminal/console.h"
#include "terminal/consolekeys.h"
#include "terminal/controlsequence.h"
#include "terminal/keycodes.h"
#include "terminal/keyqueue.h"
#include "terminal/kittykeys.h"
#include "terminal/keytree.h"
#include "terminal/mouse.h"
#include "terminal/paste.h"
#include "terminal/profile.h"
#include "terminal/sequencetree.h"
#include "terminal/termdriver.h"
#include "terminal/termio.h"
#include "terminal/wakeup.h"

namespace korvane {

namespace {

// A prefix (ESC or one of the prefix characters) that has been read while
// its key has not come yet. It is kept across polls, so that the caller's
// loop goes on while the prefix waits.
struct TPrefixWait {
    bool active = false;
    TEnhancedKeyEvent first{};    // the event that began the key
    TEnhancedShiftState shift = 0; // modifiers gathered so far
    bool escMark = false, altMark = false, ctrlMark = false, shiftMark = false;
    int64_t escSince = 0;          // when the ESC came
};

void DriverInit();
void DriverDone();
uint8_t DriverGetKeyboardShiftState();
TEnhancedKeyEvent DriverGetEnhancedKeyEvent();
TEnhancedKeyEvent DriverPollEnhancedKeyEvent();

constexpr TKeyboardDriver TerminalDriver{
    .InitDriver = DriverInit,
    .DoneDriver = DriverDone,
    .GetKeyboardShiftState = DriverGetKeyboardShiftState,
    .GetEnhancedKeyEvent = DriverGetEnhancedKeyEvent,
    .PollEnhancedKeyEvent = DriverPollEnhancedKeyEvent,
};

// The keyboard's state in one object, in two parts. Settings: what a
// program may set before InitKeyboard and keeps across starts (the prefix
// characters, EscDelayMs, the installed driver); InitKeyboard leaves them
// alone. Run-time state: what starting and running the keyboard produce
// (the decoder's peeked key and pending prefix, the terminal settings
// found, the modes switched on, the code page, the error code);
// InitKeyboard begins it anew. The byte source, the key queue and the
// paste keep theirs (bytesource.cpp, keyqueue.cpp, paste.cpp);
// ResetKeyboardState puts all of it back as at program start.
struct TKeyboardSettings {
    uint8_t AltPrefix = 0;
    uint8_t CtrlPrefix = 0;
    uint8_t ShiftPrefix = 0;
    int EscDelayMs = 0;
    TKeyboardDriver Driver = TerminalDriver;
};
struct TKeyboardRun {
    bool Started = false;
    bool Suspended = false;
    uint16_t CodePage = 437;
    int32_t ErrorCode = 0;
    TEnhancedKeyEvent Peeked{};
    TPrefixWait Prefix;
    bool Utf8Input = false;
    bool ConsoleMode = false;
    bool XtermMeta = false;      // meta-sends-escape switched on and not yet seen to misbehave
    bool XtermMetaSaved = false; // "\e[?1036s" was sent at start-up
    bool HaveSavedSettings = false;
    int SavedFd = -1;
    termios SavedSettings{};
};
struct TKeyboardState {
    TKeyboardSettings Settings;
    TKeyboardRun Run;

    // What a start of the terminal driver begins with: the decoder's
    // state.
    void ResetDecoding()
    {
        Run.Peeked = NilEnhancedKeyEvent;
        Run.Prefix = TPrefixWait{};
    }
    // What a fresh start begins with: all but the settings.
    void ResetRun() { Run = TKeyboardRun{}; }
    // Everything as at program start.
    void Reset() { *this = TKeyboardState{}; }
};
TKeyboardState Kb;

} // namespace

uint16_t& KeyboardCodePage = Kb.Run.CodePage;
int32_t& KeyboardErrorCode = Kb.Run.ErrorCode;
uint8_t& AltPrefix = Kb.Settings.AltPrefix;
uint8_t& CtrlPrefix = Kb.Settings.CtrlPrefix;
uint8_t& ShiftPrefix = Kb.Settings.ShiftPrefix;
int& EscDelayMs = Kb.Settings.EscDelayMs;

namespace {

constexpr uint8_t ESC = kEscByte;

// ---- Driver state ------------------------------------------------------------------

TEnhancedKeyEvent& Peeked = Kb.Run.Peeked;
bool& Utf8Input = Kb.Run.Utf8Input;
bool& ConsoleMode = Kb.Run.ConsoleMode;
bool& XtermMeta = Kb.Run.XtermMeta;
bool& XtermMetaSaved = Kb.Run.XtermMetaSaved;
bool& HaveSavedSettings = Kb.Run.HaveSavedSettings;
int& SavedFd = Kb.Run.SavedFd;
termios& SavedSettings = Kb.Run.SavedSettings;

// ---- Linux console ---------------------------------------------------------------
// The console take-over, the keymap patch, the kernel shift state and the
// virtual-console switching live in consolekeys.h; they are only called
// when ConsoleNumber is known.

// ---- Key reading -----------------------------------------------------------------

// Bytes after which an xterm that was asked for meta-sends-escape shows it
// sends ESC twice: ESC ESC followed by one of these.
bool IsMetaFollower(uint8_t d)
{
    return d == '+' || d == '-' || d == '=' || d == '_' || (d >= '0' && d <= '9') ||
           (d >= 'A' && d <= 'N') || (d >= 'P' && d <= 'Z') || (d >= 'a' && d <= 'z');
}

// ---- Decoding -------------------------------------------------------------------

void DecodeInput();

// urxvt sends Alt with a key that has a Shift or Ctrl form of its own as
// ESC before that form ("\e\e[a", "\e\eOa", "\e\e[5^"): the key without the
// first ESC, plus Alt. Called when a walk that began with ESC ESC "[" or
// "O" found no sequence; what it read after the first ESC is put back and
// decoded again. When that gives one key, it gets Alt; when it gives a
// sequence that is no key, that is dropped with the ESC; otherwise the
// first ESC comes before what the rest gave, as a character.
bool DecodeAltForm(TEnhancedKeyEvent e, const uint8_t* buf, size_t len)
{
    if (len < 3 || buf[0] != ESC || buf[1] != ESC || (buf[2] != '[' && buf[2] != 'O'))
        return false;
    for (size_t i = len; i-- > 1;)
        KeyboardPutBackByte(buf[i]);
    e.VirtualScanCode = ESC;
    e.UnicodeChar = 0;
    QueueKey(e); // the first ESC, taken back when one key follows
    DecodeInput();
    if (QueuedKeyCount() == 1) {
        DropQueuedKey(); // a sequence that is no key, with Alt: dropped too
        return true;
    }
    if (QueuedKeyCount() != 2)
        return true;
    const TEnhancedKeyEvent& key = QueuedKey(1);
    if (key.AsciiChar != 0 || (key.VirtualScanCode >> 8) == 0)
        return true;
    TEnhancedKeyEvent alt = key;
    uint8_t scan = uint8_t(key.VirtualScanCode >> 8);
    UnmodifiedKey(scan, alt.ShiftState);
    alt.VirtualScanCode = uint16_t(scan << 8);
    alt.ShiftState |= ssAlt;
    DropQueuedKey();
    QueuedKey(0) = alt;
    return true;
}

// Reads and decodes one step of input (a key, a sequence, a character, a
// report) into the key queue. Waits for the first byte.
void DecodeInput()
{
    TEnhancedKeyEvent e{};
    if (ConsoleMode)
        e.ShiftState = ConsoleShiftState();
    uint8_t b;
    if (!KeyboardReadByte(b, -1))
        return;
    e.AsciiChar = b;

    if (TTreeElement* node = SequenceTreeRoot(b)) {
        uint8_t buf[8];
        size_t len = 0;
        buf[len++] = b;
        bool handler = node->CanBeTerminal && node->SpecialHandler;
        bool openCsi = false; // stopped inside a control sequence the tree does not know
        uint8_t stop = 0;     // the byte that did not fit
        while (!handler && node->Child) {
            uint8_t c;
            if (!KeyboardReadByte(c, InSequence(buf, len) ? SequenceWaitMs : EscapeWaitMs))
                break;
            if (c == ESC && XtermMeta) {
                uint8_t d;
                if (KeyboardReadByte(d, EscapeWaitMs)) {
                    if (IsMetaFollower(d)) {
                        TermWrite("\033[?1036l");
                        XtermMeta = false;
                        c = d;
                    } else {
                        KeyboardPutBackByte(d);
                    }
                }
            }
            TTreeElement* child = FindTreeChild(node, c);
            if (!child) {
                if (!node->CanBeTerminal && IsOpenCsi(buf, len) && c >= 0x20 && c <= 0x7E) {
                    openCsi = true;
                    stop = c;
                } else if (c != 0) { // a NUL that breaks a sequence is dropped
                    KeyboardPutBackByte(c);
                }
                break;
            }
            node = child;
            if (node->CanBeTerminal && node->SpecialHandler) {
                handler = true;
                break;
            }
            if (len < sizeof buf)
                buf[len++] = c;
        }
        if (handler && node->SpecialHandler()) {
            e.AsciiChar = 0;
            e.UnicodeChar = 0;
            e.VirtualScanCode = 0;
            QueueKey(e);
        } else if (openCsi) {
            ReadRestOfCsi(e, buf, len, stop);
        } else if (node->CanBeTerminal) {
            if (node->CharValue || node->ScanValue) {
                e.AsciiChar = node->CharValue;
                e.UnicodeChar = node->CharValue;
                e.VirtualScanCode = uint16_t(node->ScanValue * 256 + node->CharValue);
                QueueKey(e);
            }
            // otherwise a terminal answer: swallowed
        } else if (!DecodeAltForm(e, buf, len)) {
            QueueByteKeys(e, buf, len);
        }
    } else if (Utf8Input) {
        QueueCodePoint(e, KeyboardReadUtf8(b));
    } else {
        // Single-byte input is ISO 8859-1, so the byte is its own code point.
        e.UnicodeChar = b;
        QueueKey(e);
    }
}

// Reads and decodes input into the key queue; returns the oldest queued
// event, or NilEnhancedKeyEvent. Waits for the first byte.
TEnhancedKeyEvent ReadKey()
{
    if (!KeyQueueEmpty())
        return TakeQueuedKey();
    if (KeyboardPasting())
        return ReadPasted(Utf8Input);
    DecodeInput();
    return TakeQueuedKey();
}

TPrefixWait& Prefix = Kb.Run.Prefix;

// One prefix kind met: the first time it adds its modifier and a key must
// follow (true); the second time it takes the modifier back (false).
bool TogglePrefix(bool& mark, TEnhancedShiftState modifier, TEnhancedShiftState all)
{
    if (mark) {
        Prefix.shift &= ~all;
        return false;
    }
    Prefix.shift |= modifier;
    mark = true;
    return true;
}

// Applies c when it is a prefix character. True when c begins its prefix,
// so that a key must follow; false when c is no prefix or the second of its
// kind, which takes its modifier back and is then the key itself.
bool ApplyPrefix(uint8_t c)
{
    TPrefixWait& p = Prefix;
    if (c == ESC) {
        p.escSince = KeyboardClockMs();
        return TogglePrefix(p.escMark, ssAlt, ssAnyAlt);
    }
    if (AltPrefix && c == AltPrefix)
        return TogglePrefix(p.altMark, ssAlt, ssAnyAlt);
    if (CtrlPrefix && c == CtrlPrefix)
        return TogglePrefix(p.ctrlMark, ssCtrl, ssAnyCtrl);
    if (ShiftPrefix && c == ShiftPrefix)
        return TogglePrefix(p.shiftMark, ssShift, ssAnyShift);
    return false;
}

// Milliseconds until a lone ESC is delivered as Esc; -1 when no ESC waits
// for a time.
int64_t EscDueIn()
{
    const TPrefixWait& p = Prefix;
    if (EscDelayMs <= 0 || !p.active || !p.escMark || p.altMark || p.ctrlMark || p.shiftMark)
        return -1;
    const int64_t left = p.escSince + EscDelayMs - KeyboardClockMs();
    return left > 0 ? left : 0;
}

// Milliseconds until a lone Esc or the end of a paste falls due; -1 when
// neither waits for a time.
int64_t TimerDueIn()
{
    const int64_t esc = EscDueIn(), paste = PasteDueIn();
    if (esc < 0)
        return paste;
    if (paste < 0)
        return esc;
    return esc < paste ? esc : paste;
}

enum TAfterPrefix { apKey, apNothing, apEsc, apPasted, apFinished };

// The event after a pending prefix, into ev. apNothing while nothing has
// come (without waiting, or a report or answer came instead; the prefix
// waits on) or when the input has ended (the prefix is dropped); apEsc when a
// lone ESC has waited EscDelayMs; apPasted for pasted text, which drops the
// prefix.
TAfterPrefix KeyAfterPrefix(bool wait, TEnhancedKeyEvent& ev)
{
    const int64_t due = EscDueIn();
    if (due == 0)
        return apEsc;
    if (KeyQueueEmpty() && !KeyboardBytesWaiting()) {
        if (KeyboardSourceEnded()) {
            Prefix.active = false;
            return apNothing;
        }
        if (!wait) {
            if (!KeyboardByteAvailable())
                return apNothing;
        } else if (due > 0 && KeyboardSourceWait(int(due)) <= 0) {
            return apEsc;
        }
    }
    ev = ReadKey();
    if (ev.Flags & kfPasted) {
        Prefix.active = false;
        return apPasted;
    }
    if (ev.Flags & kfDecoded) {
        Prefix.active = false;
        ev.Flags = 0;
        return apFinished;
    }
    if (ev == NilEnhancedKeyEvent) {
        if (KeyboardSourceEnded())
            Prefix.active = false;
        return apNothing;
    }
    return apKey;
}

// Reads and decodes the next key. Without wait it is called only when
// input or a pending prefix is there, and never waits for a key after a
// prefix.
TEnhancedKeyEvent DecodeKey(bool wait)
{
    TPrefixWait& p = Prefix;
    TEnhancedKeyEvent first = p.active ? p.first : ReadKey();
    if (!p.active && (first.Flags & kfPasted))
        return first;
    // A kitty protocol key is finished: no prefix applies to it.
    if (!p.active && (first.Flags & kfDecoded)) {
        first.Flags = 0;
        return first;
    }
    uint8_t c = first.AsciiChar;
    char16_t u = first.UnicodeChar;
    uint8_t s = uint8_t(first.VirtualScanCode >> 8);
    TEnhancedShiftState m = first.ShiftState;
    char16_t typed = u; // the character the key is made of

    if (c != 0) {
        if (!p.active) {
            p = TPrefixWait{};
            p.first = first;
            p.shift = m;
        }
        for (;;) {
            if (!p.active) {
                if (!ApplyPrefix(c))
                    break;
                p.active = true;
            }
            TEnhancedKeyEvent next;
            switch (KeyAfterPrefix(wait, next)) {
            case apNothing:
                return NilEnhancedKeyEvent;
            case apPasted:
            case apFinished:
                return next;
            case apEsc:
                // As if a second ESC had come: Esc itself.
                next = TEnhancedKeyEvent{};
                next.AsciiChar = ESC;
                next.VirtualScanCode = ESC;
                break;
            case apKey:
                break;
            }
            p.active = false;
            c = next.AsciiChar;
            u = typed = next.UnicodeChar;
            s = uint8_t(next.VirtualScanCode >> 8);
            if (c == 0)
                break;
        }
        m = p.shift;
        if (c != 0)
            ModifyCharacterKey(c, u, s, m);
    }
    if (c == 0)
        ModifyFunctionKey(s, m);

    if (typed >= 0xD800 && typed <= 0xDBFF)
        PairQueuedLowHalf(u == typed, m);
    if (c == 0 && u == 0 && s == 0 && m == 0)
        return NilEnhancedKeyEvent;
    TEnhancedKeyEvent r = first;
    r.AsciiChar = c;
    r.UnicodeChar = u;
    r.ShiftState = m;
    r.VirtualScanCode = uint16_t(s * 256 + c);
    return r;
}

TEnhancedKeyEvent DriverGetEnhancedKeyEvent()
{
    if (!(Peeked == NilEnhancedKeyEvent)) {
        TEnhancedKeyEvent e = Peeked;
        Peeked = NilEnhancedKeyEvent;
        return e;
    }
    if (KeyboardPasting() && KeyQueueEmpty() && !KeyboardBytesWaiting()) {
        const int64_t due = PasteDueIn();
        if (due == 0 || KeyboardSourceWait(int(due)) <= 0)
            EndPaste();
    }
    return DecodeKey(true);
}

TEnhancedKeyEvent DriverPollEnhancedKeyEvent()
{
    if (!(Peeked == NilEnhancedKeyEvent))
        return Peeked;
    const bool waiting = !KeyQueueEmpty() || KeyboardByteAvailable();
    if (KeyboardPasting() && !waiting && PasteDueIn() == 0)
        EndPaste();
    if (!waiting && KeyQueueEmpty() && !Prefix.active)
        return NilEnhancedKeyEvent;
    Peeked = DecodeKey(false);
    return Peeked;
}

uint8_t DriverGetKeyboardShiftState()
{
    return ConsoleMode ? ConsoleLegacyShiftState() : 0;
}

void ResetInputState()
{
    ResetKeyboardBytes();
    ResetKeyQueue();
    ResetPaste();
    Kb.ResetDecoding();
}

// KORVANE_ESC_DELAY as milliseconds; false when unset or not a decimal
// number from 0 to MaxEscDelayMs.
bool EscDelayFromEnvironment(int& ms)
{
    const char* v = std::getenv("KORVANE_ESC_DELAY");
    if (!v || !*v)
        return false;
    long n = 0;
    for (const char* p = v; *p; ++p) {
        if (*p < '0' || *p > '9')
            return false;
        n = n * 10 + (*p - '0');
        if (n > MaxEscDelayMs)
            return false;
    }
    ms = int(n);
    return true;
}

void EnterRawMode()
{
    HaveSavedSettings = false;
    termios saved;
    std::memset(&saved, 0, sizeof saved);
    if (tcgetattr(TerminalInputFd, &saved) != 0)
        return; // not a terminal: nothing to switch
    SavedSettings = saved;
    SavedFd = TerminalInputFd;
    HaveSavedSettings = true;
    TermSetRestoreSettings(rsKeyboard, SavedFd, &SavedSettings);
    termios raw = saved;
    raw.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_oflag &= ~tcflag_t(OPOST);
    raw.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~tcflag_t(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(SavedFd, TCSANOW, &raw);
}

void LeaveRawMode()
{
    if (HaveSavedSettings) {
        tcsetattr(SavedFd, TCSANOW, &SavedSettings);
        HaveSavedSettings = false;
    }
}

void DriverInit()
{
    const TTerminalProfile& profile = ResolveTerminalProfile();
    ResetInputState();
    EscDelayFromEnvironment(EscDelayMs);
    Utf8Input = profile.Utf8;
    // The take-over comes first, so that raw mode goes to the console it
    // may have put on standard input.
    ConsoleMode = false;
    if (ConsoleNumber >= 0)
        ConsoleMode = ConsoleTakeOver();
    EnterRawMode();
    if (ConsoleNumber >= 0) {
        ConsoleSaveKeymap();
        ConsolePatchKeymap();
    }
    XtermMeta = XtermMetaSaved = false;
    if (ConsoleMode) {
        ConsoleStartSwitching();
    } else {
        if (!ShiftPrefix)
            ShiftPrefix = 0x01;
        if (!AltPrefix)
            AltPrefix = 0x1A;
        if (!CtrlPrefix)
            CtrlPrefix = 0x17;
        // The terminal set-up bytes only go to a terminal, never into a
        // file that standard output was redirected to.
        if (profile.MetaSendsEscape && isatty(TerminalOutputFd) == 1) {
            TermSetRestoreBytes(rsKeyboard, "\033[?1036r");
            TermWrite("\033[?1036s\033[?1036h");
            XtermMeta = XtermMetaSaved = true;
        }
    }
    UseKeyTree(profile);
}

void DriverDone()
{
    if (ConsoleMode)
        ConsoleStopSwitching();
    if (ConsoleNumber >= 0)
        ConsoleRestoreKeymap();
    ConsoleMode = false;
    if (XtermMetaSaved)
        TermWrite("\033[?1036r");
    XtermMeta = XtermMetaSaved = false;
    LeaveRawMode();
    TermClearRestore(rsKeyboard);
    ReleaseSequenceTree(); // the trees stay for the next start
}

TKeyboardDriver& CurrentDriver = Kb.Settings.Driver;
bool& Started = Kb.Run.Started;
bool& Suspended = Kb.Run.Suspended;

} // namespace

// ---- Public operations --------------------------------------------------------------

const TKeyboardDriver& TerminalKeyboardDriver() { return TerminalDriver; }

bool SetKeyboardDriver(const TKeyboardDriver& Driver)
{
    if (Started)
        return false;
    CurrentDriver = Driver;
    return true;
}

void GetKeyboardDriver(TKeyboardDriver& Driver) { Driver = CurrentDriver; }

void InitKeyboard()
{
    if (Started)
        return;
    Kb.ResetRun();
    if (CurrentDriver.InitDriver)
        CurrentDriver.InitDriver();
    Started = true;
}

void DoneKeyboard()
{
    if (!Started)
        return;
    Suspended = false;
    if (CurrentDriver.DoneDriver)
        CurrentDriver.DoneDriver();
    Started = false;
}

bool KeyboardStarted() { return Started; }

void ResetKeyboardState()
{
    if (Started)
        DoneKeyboard();
    ResetInputState();
    Kb.Reset();
    ResetConsoleKeys();
    ResetWakeupState();
    SetKeyboardInputSource(nullptr);
    ReleaseSequenceTree();
}

void SuspendKeyboard()
{
    if (!Started || Suspended)
        return;
    Suspended = true;
    if (XtermMetaSaved)
        TermWrite("\033[?1036r");
    LeaveRawMode();
    TermClearRestore(rsKeyboard);
}

void ResumeKeyboard()
{
    if (!Suspended)
        return;
    Suspended = false;
    EnterRawMode();
    if (XtermMetaSaved) {
        TermSetRestoreBytes(rsKeyboard, "\033[?1036r");
        TermWrite("\033[?1036s\033[?1036h");
        XtermMeta = true;
    }
}

TEnhancedKeyEvent GetEnhancedKeyEvent()
{
    if (CurrentDriver.GetEnhancedKeyEvent)
        return CurrentDriver.GetEnhancedKeyEvent();
    if (CurrentDriver.GetLegacyKeyEvent)
        return ConvertToEnhancedKeyEvent(CurrentDriver.GetLegacyKeyEvent());
    return NilEnhancedKeyEvent;
}

TEnhancedKeyEvent PollEnhancedKeyEvent()
{
    if (CurrentDriver.PollEnhancedKeyEvent)
        return CurrentDriver.PollEnhancedKeyEvent();
    if (CurrentDriver.PollLegacyKeyEvent) {
        TKeyEvent k = CurrentDriver.PollLegacyKeyEvent();
        return k ? ConvertToEnhancedKeyEvent(k) : NilEnhancedKeyEvent;
    }
    return NilEnhancedKeyEvent;
}

TKeyEvent GetLegacyKeyEvent()
{
    if (CurrentDriver.GetLegacyKeyEvent)
        return CurrentDriver.GetLegacyKeyEvent();
    if (CurrentDriver.GetEnhancedKeyEvent)
        return ConvertToLegacyKeyEvent(CurrentDriver.GetEnhancedKeyEvent());
    return 0;
}

TKeyEvent PollLegacyKeyEvent()
{
    if (CurrentDriver.PollLegacyKeyEvent)
        return CurrentDriver.PollLegacyKeyEvent();
    if (CurrentDriver.PollEnhancedKeyEvent)
        return ConvertToLegacyKeyEvent(CurrentDriver.PollEnhancedKeyEvent());
    return 0;
}

uint32_t GetKeyboardShiftState()
{
    if (!CurrentDriver.GetKeyboardShiftState)
        return 0;
    return uint32_t(CurrentDriver.GetKeyboardShiftState()) << 16;
}

TKeyEvent TranslateKeyEvent(TKeyEvent KeyEvent)
{
    if (CurrentDriver.TranslateKeyEvent)
        return CurrentDriver.TranslateKeyEvent(KeyEvent);
    if (GetKeyEventKind(KeyEvent) != ktPhysical)
        return KeyEvent;
    uint16_t code = GetKeyEventCode(KeyEvent);
    uint8_t shift = GetKeyEventShiftState(KeyEvent);
    if ((code & 0xFF) != 0)
        return MakeKeyEvent(code, shift, ktAscii);
    // Scan code ranges and the function key code of their first key: the
    // F-keys plain, with Shift, Ctrl and Alt (F1 0xFF01, F11 0xFF0B), and
    // the keypad without its minus, centre and plus (Home 0xFF20 ... Del
    // 0xFF2A).
    struct Range {
        uint8_t first, last;
        uint16_t base;
    };
    static const Range Ranges[12] = {
        {kScanF1, kScanF10, 0xFF01},         {kScanShiftF1, kScanShiftF10, 0xFF01},
        {kScanCtrlF1, kScanCtrlF10, 0xFF01}, {kScanAltF1, kScanAltF10, 0xFF01},
        {kScanF11, kScanF12, 0xFF0B},        {kScanShiftF11, kScanShiftF12, 0xFF0B},
        {kScanCtrlF11, kScanCtrlF12, 0xFF0B}, {kScanAltF11, kScanAltF12, 0xFF0B},
        {kScanHome, kScanPgUp, 0xFF20},      {kScanLeft, kScanRight, 0xFF23},
        {kScanEnd, kScanPgDn, 0xFF26},       {kScanIns, kScanDel, 0xFF29},
    };
    uint8_t scan = uint8_t(code >> 8);
    for (const Range& r : Ranges)
        if (scan >= r.first && scan <= r.last)
            return MakeKeyEvent(uint16_t(r.base + (scan - r.first)), shift, ktFunctionKey);
    return KeyEvent;
}

TKeyEvent TranslateKeyEventUniCode(TKeyEvent KeyEvent)
{
    if (CurrentDriver.TranslateKeyEventUniCode)
        return CurrentDriver.TranslateKeyEventUniCode(KeyEvent);
    KeyboardErrorCode = 1011;
    return KeyEvent;
}

bool KeyboardInputClosed()
{
    return KeyboardSourceEnded() && !KeyboardBytesWaiting() && KeyQueueEmpty() && Peeked == NilEnhancedKeyEvent;
}

bool KeyboardInputPending()
{
    return !(Peeked == NilEnhancedKeyEvent) || !KeyQueueEmpty() || KeyboardByteAvailable() || TimerDueIn() == 0;
}

bool WaitForInput(int ms)
{
    // What is already here; the source itself is asked only once, by the
    // wait below, which returns at once when a byte is waiting.
    if (!(Peeked == NilEnhancedKeyEvent) || !KeyQueueEmpty() || KeyboardBytesWaiting() || MouseQueuedEvents() > 0)
        return true;
    if (KeyboardSourceEnded()) {
        // Nothing can come any more: sleep so an idle loop does not spin.
        if (ms > 0)
            ::poll(nullptr, 0, ms);
        return false;
    }
    // A lone Esc or the end of a paste that falls due first ends the wait.
    const int64_t due = TimerDueIn();
    if (due == 0)
        return true;
    const int wait = due > 0 && (ms < 0 || due < ms) ? int(due) : ms;
    // On the terminal the wait also ends on a wake-up (terminal/wakeup.h).
    return KeyboardLoopWait(wait) > 0 || TimerDueIn() == 0;
}

} // namespace korvane
