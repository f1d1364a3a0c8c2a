#include "terminal/keyboard.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include "terminal/console.h"
#include "terminal/keysequences.h"
#include "terminal/mouse.h"
#include "terminal/termdriver.h"
#include "terminal/termio.h"
#include "terminal/unicode.h"

namespace korvane {

uint16_t KeyboardCodePage = 437;
int32_t KeyboardErrorCode = 0;
uint8_t AltPrefix = 0;
uint8_t CtrlPrefix = 0;
uint8_t ShiftPrefix = 0;

namespace {

constexpr uint8_t ESC = 0x1B;
constexpr uint8_t TAB = 0x09;

constexpr TEnhancedShiftState ssShift = ShiftBit(essShift);
constexpr TEnhancedShiftState ssCtrl = ShiftBit(essCtrl);
constexpr TEnhancedShiftState ssAlt = ShiftBit(essAlt);
constexpr TEnhancedShiftState ssAnyAlt = ShiftBit(essAlt) | ShiftBit(essLeftAlt) | ShiftBit(essRightAlt);
constexpr TEnhancedShiftState ssAnyCtrl = ShiftBit(essCtrl) | ShiftBit(essLeftCtrl) | ShiftBit(essRightCtrl);
constexpr TEnhancedShiftState ssAnyShift = ShiftBit(essShift) | ShiftBit(essLeftShift) | ShiftBit(essRightShift);

bool StartsWith(const char* s, const char* prefix)
{
    return s && std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}

bool TermIs(const char* prefix)
{
    return StartsWith(std::getenv("TERM"), prefix);
}

// ---- Sequence tree -----------------------------------------------------------

struct TTreeElement {
    TTreeElement* Next = nullptr;   // next sibling, in ascending Char order
    TTreeElement* Parent = nullptr;
    TTreeElement* Child = nullptr;  // first child
    bool CanBeTerminal = false;     // a complete sequence ends here
    uint8_t Char = 0;
    uint8_t ScanValue = 0;
    uint8_t CharValue = 0;
    TEnhancedShiftState ShiftValue = 0;
    void (*SpecialHandler)() = nullptr;
};

TTreeElement* RootNodes[256];
std::vector<std::unique_ptr<TTreeElement>> TreeNodes;

TTreeElement* NewNode(TTreeElement* parent, uint8_t ch)
{
    TreeNodes.push_back(std::make_unique<TTreeElement>());
    TTreeElement* n = TreeNodes.back().get();
    n->Parent = parent;
    n->Char = ch;
    return n;
}

TTreeElement* FindChild(const TTreeElement* node, uint8_t ch)
{
    for (TTreeElement* c = node->Child; c && c->Char <= ch; c = c->Next)
        if (c->Char == ch)
            return c;
    return nullptr;
}

// The node for seq, created with its path when missing.
TTreeElement* InsertPath(const uint8_t* seq, size_t len)
{
    TTreeElement*& root = RootNodes[seq[0]];
    if (!root)
        root = NewNode(nullptr, seq[0]);
    TTreeElement* node = root;
    for (size_t i = 1; i < len; ++i) {
        uint8_t ch = seq[i];
        TTreeElement** link = &node->Child;
        while (*link && (*link)->Char < ch)
            link = &(*link)->Next;
        if (!*link || (*link)->Char != ch) {
            TTreeElement* n = NewNode(node, ch);
            n->Next = *link;
            *link = n;
        }
        node = *link;
    }
    return node;
}

void AddSequence(const char* seq, uint8_t charValue, uint8_t scanValue, TEnhancedShiftState shift)
{
    TTreeElement* n = InsertPath(reinterpret_cast<const uint8_t*>(seq), std::strlen(seq));
    n->CanBeTerminal = true;
    n->CharValue = charValue;
    n->ScanValue = scanValue;
    n->ShiftValue = shift;
}

void AddHandler(const char* seq, void (*handler)())
{
    TTreeElement* n = InsertPath(reinterpret_cast<const uint8_t*>(seq), std::strlen(seq));
    n->CanBeTerminal = true;
    n->SpecialHandler = handler;
}

void BuildTree()
{
    AddHandler("\033[M", DecodeNormalMouseReport);
    AddHandler("\033[<", DecodeSgrMouseReport);
    // Terminal answers: the screen driver takes the mode reports it asked for.
    AddHandler("\033[?", DecodeTerminalAnswer);
    if (TermIs("cons")) {
        AddSequence("\x7f", 0, 0x53, 0);
        AddSequence("\033\x7f", 0, 0xA3, ssAlt);
    } else {
        AddSequence("\x7f", 0x08, 0, 0);
        AddSequence("\033\x7f", 0, 0x08, ssAlt);
    }
    for (const TKeySequence& k : KeySequences)
        AddSequence(k.Sequence, k.CharValue, k.ScanValue, k.ShiftValue);
}

void FreeTree()
{
    for (TTreeElement*& r : RootNodes)
        r = nullptr;
    TreeNodes.clear();
    TreeNodes.shrink_to_fit();
}

// ---- Byte input ----------------------------------------------------------------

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
            int spent = (MonotonicMs() - start) & 0x3FFFFFFF;
            if (spent >= timeoutMs)
                return 0;
            left = timeoutMs - spent;
        }
    }
}

const TKeyboardInputSource TerminalSource{TerminalRead, TerminalWait, nullptr};
TKeyboardInputSource Source = TerminalSource;

uint8_t Ring[256];
size_t RingRead = 0;
size_t RingFill = 0;
uint8_t PutBack[16];
size_t PutBackCount = 0;
bool InputClosed = false;

// Reads into the (empty) ring, waiting at most ms (< 0: without limit).
bool FillRing(int ms)
{
    if (InputClosed)
        return false;
    for (;;) {
        if (Source.Wait(Source.Context, ms) <= 0)
            return false;
        ssize_t n = Source.Read(Source.Context, Ring, sizeof Ring);
        if (n > 0) {
            RingRead = 0;
            RingFill = size_t(n) <= sizeof Ring ? size_t(n) : sizeof Ring;
            return true;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return false;
        // End of input, or the terminal failed for good.
        InputClosed = true;
        return false;
    }
}

bool ReadByte(uint8_t& b, int ms)
{
    if (PutBackCount) {
        b = PutBack[--PutBackCount];
        return true;
    }
    if (RingRead == RingFill && !FillRing(ms))
        return false;
    b = Ring[RingRead++];
    return true;
}

void UnreadByte(uint8_t b)
{
    if (PutBackCount < sizeof PutBack)
        PutBack[PutBackCount++] = b;
}

// Bytes read from the source (or put back) and not yet decoded.
bool Buffered() { return PutBackCount || RingRead != RingFill; }

bool ByteAvailable()
{
    if (Buffered())
        return true;
    if (InputClosed)
        return false;
    return Source.Wait(Source.Context, 0) > 0;
}

// ---- Key queue -------------------------------------------------------------------

constexpr size_t KeyQueueSlots = 20; // one stays free: 19 events wait at most
TEnhancedKeyEvent KeyQueue[KeyQueueSlots];
size_t KeyQueueRead = 0;
size_t KeyQueueWrite = 0;

bool KeyQueueEmpty() { return KeyQueueRead == KeyQueueWrite; }

void QueueKey(const TEnhancedKeyEvent& e)
{
    size_t next = (KeyQueueWrite + 1) % KeyQueueSlots;
    if (next == KeyQueueRead)
        return; // full: the new event is dropped
    KeyQueue[KeyQueueWrite] = e;
    KeyQueueWrite = next;
}

TEnhancedKeyEvent TakeQueuedKey()
{
    if (KeyQueueEmpty())
        return NilEnhancedKeyEvent;
    TEnhancedKeyEvent e = KeyQueue[KeyQueueRead];
    KeyQueueRead = (KeyQueueRead + 1) % KeyQueueSlots;
    return e;
}

// ---- Driver state ------------------------------------------------------------------

TEnhancedKeyEvent Peeked{};
bool Utf8Input = false;
bool ConsoleMode = false;
bool XtermMeta = false;      // meta-sends-escape switched on and not yet seen to misbehave
bool XtermMetaSaved = false; // "\e[?1036s" was sent at start-up
bool HaveSavedSettings = false;
int SavedFd = -1;
termios SavedSettings;

// ---- Linux console ---------------------------------------------------------------
// The console take-over, the keymap patch, the kernel shift state and the
// virtual-console switching live behind these functions. They are only
// called when ConsoleNumber is known; until console support is added they
// leave console mode off, so every console-only path stays unused.

bool ConsoleTakeOver() { return false; }
void ConsoleSaveKeymap() {}
void ConsolePatchKeymap() {}
void ConsoleRestoreKeymap() {}
void ConsoleStartSwitching() {}
void ConsoleStopSwitching() {}
TEnhancedShiftState ConsoleShiftState() { return 0; }
uint8_t ConsoleLegacyShiftState() { return 0; }

// ---- Key reading -----------------------------------------------------------------

// Bytes after which an xterm that was asked for meta-sends-escape shows it
// sends ESC twice: ESC ESC followed by one of these.
bool IsMetaFollower(uint8_t d)
{
    return d == '+' || d == '-' || d == '=' || d == '_' || (d >= '0' && d <= '9') ||
           (d >= 'A' && d <= 'N') || (d >= 'P' && d <= 'Z') || (d >= 'a' && d <= 'z');
}

void QueueCodePoint(TEnhancedKeyEvent e, uint32_t cp)
{
    if (cp <= 0xFFFF) {
        e.UnicodeChar = char16_t(cp);
        e.AsciiChar = cp < 0x80 ? uint8_t(cp) : uint8_t('?');
        QueueKey(e);
        return;
    }
    cp -= 0x10000;
    e.AsciiChar = '?';
    e.UnicodeChar = char16_t(0xD800 + (cp >> 10));
    QueueKey(e);
    e.UnicodeChar = char16_t(0xDC00 + (cp & 0x3FF));
    QueueKey(e);
}

// One UTF-8 character starting with lead byte b; U+FFFD for invalid input.
uint32_t DecodeUtf8(uint8_t b)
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
        if (!ReadByte(c, Utf8WaitMs))
            return 0xFFFD; // cut short
        if ((c & 0xC0) != 0x80) {
            UnreadByte(c); // starts the next character
            return 0xFFFD;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    if (cp < min || cp > max || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0xFFFD;
    return cp;
}

// Reads and decodes input into the key queue; returns the oldest queued
// event, or NilEnhancedKeyEvent. Waits for the first byte.
TEnhancedKeyEvent ReadKey()
{
    if (!KeyQueueEmpty())
        return TakeQueuedKey();

    TEnhancedKeyEvent e{};
    if (ConsoleMode)
        e.ShiftState = ConsoleShiftState();
    uint8_t b;
    if (!ReadByte(b, -1))
        return NilEnhancedKeyEvent;
    e.AsciiChar = b;

    if (TTreeElement* node = RootNodes[b]) {
        uint8_t buf[8];
        size_t len = 0;
        buf[len++] = b;
        bool handler = node->CanBeTerminal && node->SpecialHandler;
        while (!handler && node->Child) {
            uint8_t c;
            if (!ReadByte(c, EscapeWaitMs))
                break;
            if (c == ESC && XtermMeta) {
                uint8_t d;
                if (ReadByte(d, EscapeWaitMs)) {
                    if (IsMetaFollower(d)) {
                        TermWrite("\033[?1036l");
                        XtermMeta = false;
                        c = d;
                    } else {
                        UnreadByte(d);
                    }
                }
            }
            TTreeElement* child = FindChild(node, c);
            if (!child) {
                if (c != 0) // a NUL that breaks a sequence is dropped
                    UnreadByte(c);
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
        if (handler) {
            node->SpecialHandler();
            e.AsciiChar = 0;
            e.UnicodeChar = 0;
            e.VirtualScanCode = 0;
            QueueKey(e);
        } else if (node->CanBeTerminal) {
            if (node->CharValue || node->ScanValue) {
                e.AsciiChar = node->CharValue;
                e.UnicodeChar = node->CharValue;
                e.VirtualScanCode = uint16_t(node->ScanValue * 256 + node->CharValue);
                QueueKey(e);
            }
            // otherwise a terminal answer: swallowed
        } else {
            for (size_t i = 0; i < len; ++i) {
                e.AsciiChar = buf[i];
                e.VirtualScanCode = buf[i];
                e.UnicodeChar = 0;
                QueueKey(e);
            }
        }
    } else if (Utf8Input) {
        QueueCodePoint(e, DecodeUtf8(b));
    } else {
        // Single-byte input is ISO 8859-1, so the byte is its own code point.
        e.UnicodeChar = b;
        QueueKey(e);
    }
    return TakeQueuedKey();
}

// ---- Post-processing ---------------------------------------------------------------

// Home, Up, PgUp, keypad minus, Left, centre, Right, keypad plus, End, Down,
// PgDn, Ins, Del (scan codes 0x47-0x53) with Ctrl and with Alt.
const uint8_t CtrlKeypad[13] = {0x77, 0x8D, 0x84, 0x00, 0x73, 0x8F, 0x74, 0x4E, 0x75, 0x91, 0x76, 0x04, 0x06};
const uint8_t AltKeypad[13] = {0x97, 0x98, 0x99, 0x00, 0x9B, 0x4C, 0x9D, 0x4E, 0x9F, 0xA0, 0xA1, 0xA2, 0xA3};
// 0xF0-0xF7: Shift with Up, Left, Right, Down, Home, End, PgUp, PgDn.
const uint8_t ShiftBase[8] = {0x48, 0x4B, 0x4D, 0x50, 0x47, 0x4F, 0x49, 0x51};
// 0xF8-0xFF: Ctrl+Shift with Up, Down, Right, Left, Home, End, PgUp, PgDn.
const uint8_t CtrlShiftCode[8] = {0x8D, 0x91, 0x74, 0x73, 0x77, 0x75, 0x84, 0x76};

TEnhancedKeyEvent DriverGetEnhancedKeyEvent()
{
    if (!(Peeked == NilEnhancedKeyEvent)) {
        TEnhancedKeyEvent e = Peeked;
        Peeked = NilEnhancedKeyEvent;
        return e;
    }
    TEnhancedKeyEvent first = ReadKey();
    uint8_t c = first.AsciiChar;
    char16_t u = first.UnicodeChar;
    uint8_t s = uint8_t(first.VirtualScanCode >> 8);
    TEnhancedShiftState m = first.ShiftState;

    if (c != 0) {
        bool escMark = false, altMark = false, ctrlMark = false, shiftMark = false;
        for (;;) {
            bool readNext = false;
            if (c == ESC) {
                if (escMark)
                    m &= ~ssAnyAlt;
                else
                    m |= ssAlt, escMark = readNext = true;
            } else if (AltPrefix && c == AltPrefix) {
                if (altMark)
                    m &= ~ssAnyAlt;
                else
                    m |= ssAlt, altMark = readNext = true;
            } else if (CtrlPrefix && c == CtrlPrefix) {
                if (ctrlMark)
                    m &= ~ssAnyCtrl;
                else
                    m |= ssCtrl, ctrlMark = readNext = true;
            } else if (ShiftPrefix && c == ShiftPrefix) {
                if (shiftMark)
                    m &= ~ssAnyShift;
                else
                    m |= ssShift, shiftMark = readNext = true;
            }
            if (!readNext)
                break;
            TEnhancedKeyEvent next = ReadKey();
            // A prefix followed by no key (closed input, a mouse report or
            // a swallowed answer) is abandoned rather than reported as a key
            // without a code.
            if (next == NilEnhancedKeyEvent)
                return NilEnhancedKeyEvent;
            c = next.AsciiChar;
            u = next.UnicodeChar;
            s = uint8_t(next.VirtualScanCode >> 8);
            if (c == 0)
                break;
        }
        if (c != 0) {
            s = CharToScan(c);
            bool ctrl = m & ssCtrl, alt = m & ssAlt, shift = m & ssShift;
            if (ctrl && !alt) {
                if (c == TAB)
                    s = 0x94, c = 0, u = 0;
            }
            if (alt && !ctrl) {
                if (c == TAB)
                    s = 0xA5;
                else if (s >= 0x02 && s <= 0x0D)
                    s = uint8_t(s + 0x76);
                c = 0, u = 0;
            }
            if (shift && c == TAB)
                s = 0x0F, c = 0, u = 0;
        }
    }

    if (c == 0) {
        bool ctrl = m & ssCtrl, alt = m & ssAlt, shift = m & ssShift;
        if (ctrl && !alt) {
            if (s == 0x0F)
                s = 0x94;
            else if (s >= 0x3B && s <= 0x44)
                s = uint8_t(s + 0x23);
            else if (s >= 0x47 && s <= 0x53)
                s = CtrlKeypad[s - 0x47];
            else if (s == 0x85 || s == 0x86)
                s = uint8_t(s + 4);
        } else if (alt && !ctrl) {
            if (s == 0x0F)
                s = 0xA5;
            else if (s >= 0x3B && s <= 0x44)
                s = uint8_t(s + 0x2D);
            else if (s >= 0x47 && s <= 0x53)
                s = AltKeypad[s - 0x47];
            else if (s == 0x85 || s == 0x86)
                s = uint8_t(s + 6);
        } else if (shift) {
            if (s >= 0x3B && s <= 0x44)
                s = uint8_t(s + 0x19);
            else if (s == 0x52)
                s = 0x05;
            else if (s == 0x53)
                s = 0x07;
            else if (s == 0x85 || s == 0x86)
                s = uint8_t(s + 2);
        }
        if (s >= 0xF0 && s <= 0xF7) {
            s = ShiftBase[s - 0xF0];
            m |= ssShift;
        } else if (s >= 0xF8) {
            s = CtrlShiftCode[s - 0xF8];
            m |= ssShift | ssCtrl;
        }
        if (s == 0x08)
            m |= ssAlt;
    }

    if (c == 0 && u == 0 && s == 0 && m == 0)
        return NilEnhancedKeyEvent;
    TEnhancedKeyEvent r = first;
    r.AsciiChar = c;
    r.UnicodeChar = u;
    r.ShiftState = m;
    r.VirtualScanCode = uint16_t(s * 256 + c);
    return r;
}

TEnhancedKeyEvent DriverPollEnhancedKeyEvent()
{
    if (!(Peeked == NilEnhancedKeyEvent))
        return Peeked;
    if (KeyQueueEmpty() && !ByteAvailable())
        return NilEnhancedKeyEvent;
    Peeked = DriverGetEnhancedKeyEvent();
    return Peeked;
}

uint8_t DriverGetKeyboardShiftState()
{
    return ConsoleMode ? ConsoleLegacyShiftState() : 0;
}

void ResetInputState()
{
    RingRead = RingFill = 0;
    PutBackCount = 0;
    InputClosed = false;
    KeyQueueRead = KeyQueueWrite = 0;
    Peeked = NilEnhancedKeyEvent;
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
    ResetInputState();
    Utf8Input = LangIsUtf8();
    EnterRawMode();
    ConsoleMode = false;
    if (ConsoleNumber >= 0)
        ConsoleMode = ConsoleTakeOver();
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
        if (TermIs("xterm") && isatty(TerminalOutputFd) == 1) {
            TermSetRestoreBytes(rsKeyboard, "\033[?1036r");
            TermWrite("\033[?1036s\033[?1036h");
            XtermMeta = XtermMetaSaved = true;
        }
    }
    FreeTree();
    BuildTree();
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
    FreeTree();
}

const TKeyboardDriver TerminalDriver = [] {
    TKeyboardDriver d;
    d.InitDriver = DriverInit;
    d.DoneDriver = DriverDone;
    d.GetKeyboardShiftState = DriverGetKeyboardShiftState;
    d.GetEnhancedKeyEvent = DriverGetEnhancedKeyEvent;
    d.PollEnhancedKeyEvent = DriverPollEnhancedKeyEvent;
    return d;
}();

TKeyboardDriver CurrentDriver = TerminalDriver;
bool Started = false;

} // namespace

// ---- Public operations --------------------------------------------------------------

uint8_t CharToScan(uint8_t c)
{
    static const uint8_t Punct[32] = {
        0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35, // space .. /
        0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35, // 0 .. ?
    };
    static const uint8_t Letters[32] = {
        0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
        0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29, 0x0C,
    };
    switch (c) {
    case 0x08: return 0x0E;
    case 0x09: return 0x0F;
    case 0x0D: return 0x1C;
    case 0x1B: return 0x01;
    case '@': return 0x03;
    case '^': return 0x07;
    case '`': return 0x29;
    default: break;
    }
    if (c >= 0x20 && c <= 0x3F)
        return Punct[c - 0x20];
    return Letters[c & 0x1F];
}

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
    KeyboardCodePage = 437;
    if (CurrentDriver.InitDriver)
        CurrentDriver.InitDriver();
    Started = true;
}

void DoneKeyboard()
{
    if (!Started)
        return;
    if (CurrentDriver.DoneDriver)
        CurrentDriver.DoneDriver();
    Started = false;
}

bool KeyboardStarted() { return Started; }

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
    struct Range {
        uint8_t first, last;
        uint16_t base;
    };
    static const Range Ranges[12] = {
        {0x3B, 0x44, 0xFF01}, {0x54, 0x5D, 0xFF01}, {0x5E, 0x67, 0xFF01}, {0x68, 0x71, 0xFF01},
        {0x85, 0x86, 0xFF0B}, {0x87, 0x88, 0xFF0B}, {0x89, 0x8A, 0xFF0B}, {0x8B, 0x8C, 0xFF0B},
        {0x47, 0x49, 0xFF20}, {0x4B, 0x4D, 0xFF23}, {0x4F, 0x51, 0xFF26}, {0x52, 0x53, 0xFF29},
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

uint8_t LegacyShiftState(TEnhancedShiftState S)
{
    uint8_t r = 0;
    if (HasShift(S, essAlt))
        r |= 8;
    if (HasShift(S, essCtrl))
        r |= 4;
    if (HasShift(S, essShift)) {
        bool left = HasShift(S, essLeftShift), right = HasShift(S, essRightShift);
        if (left || right)
            r |= uint8_t((left ? 1 : 0) | (right ? 2 : 0));
        else
            r |= 3;
    }
    if (HasShift(S, essAltGr))
        r |= 12;
    return r;
}

TKeyEvent ConvertToLegacyKeyEvent(const TEnhancedKeyEvent& E)
{
    if (E == NilEnhancedKeyEvent)
        return 0;
    uint16_t code = E.VirtualScanCode;
    if (code == 0xE00A)
        code = 0x1C0A;
    else if (code == 0xE00D)
        code = 0x1C0D;
    else if (code == 0xE02F)
        code = 0x352F;
    else if ((code & 0xFF) == 0xE0)
        code &= 0xFF00;
    return MakeKeyEvent(code, LegacyShiftState(E.ShiftState), ktPhysical);
}

namespace {

void FillByKind(TEnhancedKeyEvent& e, TKeyEvent k)
{
    uint16_t code = GetKeyEventCode(k);
    switch (GetKeyEventKind(k)) {
    case ktUnicode: e.UnicodeChar = code; break;
    case ktFunctionKey: e.VirtualKeyCode = code; break;
    case ktPhysical: e.VirtualScanCode = code; break;
    default: e.AsciiChar = uint8_t(code & 0xFF); break;
    }
}

} // namespace

TEnhancedKeyEvent ConvertToEnhancedKeyEvent(TKeyEvent K)
{
    TEnhancedKeyEvent e{};
    uint8_t shift = GetKeyEventShiftState(K);
    if (shift & 8)
        e.ShiftState |= ShiftBit(essAlt);
    if (shift & 4)
        e.ShiftState |= ShiftBit(essCtrl);
    if (shift & 1)
        e.ShiftState |= ShiftBit(essShift) | ShiftBit(essLeftShift);
    if (shift & 2)
        e.ShiftState |= ShiftBit(essShift) | ShiftBit(essRightShift);
    FillByKind(e, K);
    FillByKind(e, TranslateKeyEvent(K));
    if (e.UnicodeChar == 0 && e.AsciiChar != 0)
        e.UnicodeChar = e.AsciiChar < 0x80 ? char16_t(e.AsciiChar) : FromCodePage(e.AsciiChar, KeyboardCodePage);
    return e;
}

std::string KeyEventToString(TKeyEvent K)
{
    std::string prefix;
    uint8_t shift = GetKeyEventShiftState(K);
    auto word = [&](const char* w) {
        if (!prefix.empty())
            prefix += ' ';
        prefix += w;
    };
    if (shift & 3)
        word("SHIFT");
    if (shift & 4)
        word("CTRL");
    if (shift & 8)
        word("ALT");
    std::string key;
    uint16_t code = GetKeyEventCode(K);
    switch (GetKeyEventKind(K)) {
    case ktUnicode:
        key = "Unicode character " + std::to_string(code);
        break;
    case ktFunctionKey:
        if (code >= 0xFF01 && code <= 0xFF1F) {
            key = "F" + std::to_string(code - 0xFF00);
        } else if (code >= 0xFF20 && code <= 0xFF2F) {
            static const char* const Names[16] = {"Home", "Up",    "PgUp",  "Left",   "Middle", "Right", "End", "Down",
                                                  "PgDn", "Insert", "Delete", "", "", "", "", ""};
            key = Names[code - 0xFF20];
        } else {
            key = "Unknown function key : " + std::to_string(code);
        }
        break;
    case ktPhysical:
        key = "Key with scancode " + std::to_string(code);
        break;
    default:
        key = std::string(1, char(code & 0xFF));
        break;
    }
    return prefix.empty() ? key : prefix + " " + key;
}

bool KeyboardInputClosed()
{
    return InputClosed && !Buffered() && KeyQueueEmpty() && Peeked == NilEnhancedKeyEvent;
}

bool KeyboardInputPending()
{
    return !(Peeked == NilEnhancedKeyEvent) || !KeyQueueEmpty() || ByteAvailable();
}

bool WaitForInput(int ms)
{
    // What is already here; the source itself is asked only once, by the
    // wait below, which returns at once when a byte is waiting.
    if (!(Peeked == NilEnhancedKeyEvent) || !KeyQueueEmpty() || Buffered() || MouseQueuedEvents() > 0)
        return true;
    if (InputClosed) {
        // Nothing can come any more: sleep so an idle loop does not spin.
        if (ms > 0)
            ::poll(nullptr, 0, ms);
        return false;
    }
    return Source.Wait(Source.Context, ms) > 0;
}

void SetKeyboardInputSource(const TKeyboardInputSource* NewSource)
{
    Source = NewSource && NewSource->Read && NewSource->Wait ? *NewSource : TerminalSource;
    InputClosed = false;
}

bool KeyboardReadByte(uint8_t& b, int waitMs) { return ReadByte(b, waitMs); }

void KeyboardPutBackByte(uint8_t b) { UnreadByte(b); }

size_t KeyboardBufferedBytes() { return PutBackCount + (RingFill - RingRead); }

} // namespace korvane
