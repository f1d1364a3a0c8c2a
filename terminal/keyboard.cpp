#include "terminal/keyboard.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <poll.h>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include "terminal/console.h"
#include "terminal/consolekeys.h"
#include "terminal/keysequences.h"
#include "terminal/mouse.h"
#include "terminal/profile.h"
#include "terminal/termdriver.h"
#include "terminal/termio.h"
#include "terminal/unicode.h"

namespace korvane {

uint16_t KeyboardCodePage = 437;
int32_t KeyboardErrorCode = 0;
uint8_t AltPrefix = 0;
uint8_t CtrlPrefix = 0;
uint8_t ShiftPrefix = 0;
int EscDelayMs = 0;

namespace {

constexpr uint8_t ESC = 0x1B;
constexpr uint8_t TAB = 0x09;

constexpr TEnhancedShiftState ssShift = ShiftBit(essShift);
constexpr TEnhancedShiftState ssCtrl = ShiftBit(essCtrl);
constexpr TEnhancedShiftState ssAlt = ShiftBit(essAlt);
constexpr TEnhancedShiftState ssAnyAlt = ShiftBit(essAlt) | ShiftBit(essLeftAlt) | ShiftBit(essRightAlt);
constexpr TEnhancedShiftState ssAnyCtrl = ShiftBit(essCtrl) | ShiftBit(essLeftCtrl) | ShiftBit(essRightCtrl);
constexpr TEnhancedShiftState ssAnyShift = ShiftBit(essShift) | ShiftBit(essLeftShift) | ShiftBit(essRightShift);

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
    // Reads the rest itself; false when what it read was no such sequence
    // (it put back what it read) and the node is a key of its own.
    bool (*SpecialHandler)() = nullptr;
};

// The tree depends on the profile's key quirks alone, so one is built for
// each set of them the first time a keyboard starts with it and kept:
// starting the keyboard again (after a shell, a suspend, or for every fuzz
// input) builds nothing.
struct TSequenceTree {
    uint32_t Form = 0; // TreeForm of the profile it was built for
    TTreeElement* Roots[256] = {};
    std::vector<std::unique_ptr<TTreeElement>> Nodes;
};
std::vector<std::unique_ptr<TSequenceTree>> Trees;
TTreeElement* NoRoots[256];                 // while the keyboard is stopped
TTreeElement** RootNodes = NoRoots;         // first level of the tree in use
TSequenceTree* Building = nullptr;

TTreeElement* NewNode(TTreeElement* parent, uint8_t ch)
{
    Building->Nodes.push_back(std::make_unique<TTreeElement>());
    TTreeElement* n = Building->Nodes.back().get();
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

void AddHandler(const char* seq, bool (*handler)())
{
    TTreeElement* n = InsertPath(reinterpret_cast<const uint8_t*>(seq), std::strlen(seq));
    n->CanBeTerminal = true;
    n->SpecialHandler = handler;
}

bool BeginPaste();
bool ReadStringSequence();
bool ReadDeviceControlString();
bool ReadStartOfString();
bool FocusIn();
bool FocusOut();

// What of a profile shapes the tree.
uint32_t TreeForm(const TTerminalProfile& p) { return uint32_t(p.Keys) | (p.FocusReports ? 0x100u : 0u); }

void BuildTree(const TTerminalProfile& profile)
{
    AddHandler("\033[M", [] { DecodeNormalMouseReport(); return true; });
    AddHandler("\033[<", [] { DecodeSgrMouseReport(); return true; });
    AddHandler("\033[200~", BeginPaste);
    // Terminal answers: the screen driver takes the mode reports it asked for.
    AddHandler("\033[?", [] { DecodeTerminalAnswer(); return true; });
    // Strings a terminal sends (answers to queries: colours, clipboard,
    // version, graphics) are read to their end and dropped: OSC, APC, PM;
    // DCS and SOS share their introducers with Alt+P and Alt+X.
    AddHandler("\033]", ReadStringSequence);
    AddHandler("\033_", ReadStringSequence);
    AddHandler("\033^", ReadStringSequence);
    AddHandler("\033P", ReadDeviceControlString);
    AddHandler("\033X", ReadStartOfString);
    // Focus reports, where "\e[I" and "\e[O" are not the SCO keys PgUp
    // and F3.
    if (profile.FocusReports) {
        AddHandler("\033[I", FocusIn);
        AddHandler("\033[O", FocusOut);
    }
    if (profile.HasKeys(kqDelIsDelete)) {
        AddSequence("\x7f", 0, 0x53, 0);
        AddSequence("\033\x7f", 0, 0xA3, ssAlt);
    } else {
        AddSequence("\x7f", 0x08, 0, 0);
        AddSequence("\033\x7f", 0, 0x08, ssAlt);
    }
    for (const TKeySequence& k : KeySequences)
        AddSequence(k.Sequence, k.CharValue, k.ScanValue, k.ShiftValue);
    // st's Insert; its Delete "\e[P" is F4 on the terminals with SCO keys.
    AddSequence("\033[4h", 0, 0x52, 0);
    if (profile.HasKeys(kqStKeys))
        AddSequence("\033[P", 0, 0x53, 0);
}

// Puts the tree for the profile in use, building it if it is new.
void UseTree(const TTerminalProfile& profile)
{
    const uint32_t form = TreeForm(profile);
    for (const auto& t : Trees)
        if (t->Form == form) {
            RootNodes = t->Roots;
            return;
        }
    Trees.push_back(std::make_unique<TSequenceTree>());
    Building = Trees.back().get();
    Building->Form = form;
    RootNodes = Building->Roots;
    BuildTree(profile);
    Building = nullptr;
}

// A stopped keyboard knows no sequences; the trees stay for the next start.
void FreeTree() { RootNodes = NoRoots; }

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

const TKeyboardInputSource TerminalSource{TerminalRead, TerminalWait, nullptr, nullptr};
TKeyboardInputSource Source = TerminalSource;

// Milliseconds on the source's clock.
int64_t ClockMs()
{
    if (Source.Now)
        return Source.Now(Source.Context);
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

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

// What was typed around a virtual-console switch is dropped (the switch
// itself is signalled; the ring is emptied here, on the main thread).
bool DropInputAfterSwitch()
{
    if (!ConsoleKeysService())
        return false;
    RingRead = RingFill = 0;
    PutBackCount = 0;
    return true;
}

bool ReadByte(uint8_t& b, int ms)
{
    if (DropInputAfterSwitch())
        return false;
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
bool Buffered()
{
    DropInputAfterSwitch();
    return PutBackCount || RingRead != RingFill;
}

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

// What one decoding step makes beyond the queue's room (the bytes of a long
// sequence that did not complete) waits here and moves into the queue as it
// drains, so that no typed byte is lost. A step only starts on an empty
// queue, so this never holds more than one step's events.
constexpr size_t HeldSlots = 320;
TEnhancedKeyEvent Held[HeldSlots];
size_t HeldRead = 0;
size_t HeldCount = 0;

bool KeyQueueEmpty() { return KeyQueueRead == KeyQueueWrite; }

bool PushQueue(const TEnhancedKeyEvent& e)
{
    size_t next = (KeyQueueWrite + 1) % KeyQueueSlots;
    if (next == KeyQueueRead)
        return false;
    KeyQueue[KeyQueueWrite] = e;
    KeyQueueWrite = next;
    return true;
}

void QueueKey(const TEnhancedKeyEvent& e)
{
    if (HeldCount == 0 && PushQueue(e))
        return;
    if (HeldRead + HeldCount < HeldSlots)
        Held[HeldRead + HeldCount++] = e;
    // else more than one step can make: cannot happen
}

// Takes the oldest queued event out and lets a held one move up.
void DropOldestKey()
{
    KeyQueueRead = (KeyQueueRead + 1) % KeyQueueSlots;
    while (HeldCount > 0 && PushQueue(Held[HeldRead])) {
        ++HeldRead;
        if (--HeldCount == 0)
            HeldRead = 0;
    }
}

size_t QueuedKeys() { return (KeyQueueWrite + KeyQueueSlots - KeyQueueRead) % KeyQueueSlots + HeldCount; }

// The low half of a surrogate pair, queued right behind its high half,
// belongs to the same key: it takes the key's modifiers when the key keeps
// its character and goes with it when it does not, so that neither half is
// ever typed on its own.
void PairLowHalf(bool keep, TEnhancedShiftState shift)
{
    if (KeyQueueEmpty())
        return;
    TEnhancedKeyEvent& next = KeyQueue[KeyQueueRead];
    if (next.UnicodeChar < 0xDC00 || next.UnicodeChar > 0xDFFF)
        return;
    if (keep)
        next.ShiftState = shift;
    else
        DropOldestKey();
}

TEnhancedKeyEvent TakeQueuedKey()
{
    if (KeyQueueEmpty())
        return NilEnhancedKeyEvent;
    TEnhancedKeyEvent e = KeyQueue[KeyQueueRead];
    DropOldestKey();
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

// ---- Bracketed paste ---------------------------------------------------------------

uint32_t DecodeUtf8(uint8_t b);

bool Pasting = false;
bool PasteHadBreak = false;  // a line break was pasted: Enter follows the paste
bool PasteAfterCr = false;   // the last pasted byte was a CR (its LF adds no break)
int64_t PasteLastInput = 0;  // when the last pasted byte (or the start marker) came

// The tree's handler for the start marker "\e[200~".
bool BeginPaste()
{
    Pasting = true;
    PasteHadBreak = PasteAfterCr = false;
    PasteLastInput = ClockMs();
    return true;
}

void EndPaste()
{
    Pasting = false;
    if (PasteHadBreak) {
        TEnhancedKeyEvent enter{};
        enter.VirtualScanCode = 0x1C0D;
        enter.AsciiChar = 0x0D;
        enter.UnicodeChar = 0x0D;
        enter.Flags = kfPasted; // Enter itself, but from the paste
        QueueKey(enter);
    }
    PasteHadBreak = false;
}

// Milliseconds until a paste that has not ended is taken as ended; -1 when
// no paste is being read.
int64_t PasteDueIn()
{
    if (!Pasting)
        return -1;
    const int64_t left = PasteLastInput + PasteTimeoutMs - ClockMs();
    return left > 0 ? left : 0;
}

void QueuePasted(uint32_t cp)
{
    TEnhancedKeyEvent e{};
    e.Flags = kfPasted;
    if (cp <= 0xFFFF) {
        e.UnicodeChar = char16_t(cp);
        e.AsciiChar = cp < 0x80 ? uint8_t(cp) : uint8_t('?');
        e.VirtualScanCode = e.AsciiChar;
        QueueKey(e);
        return;
    }
    cp -= 0x10000;
    e.AsciiChar = '?';
    e.VirtualScanCode = e.AsciiChar;
    e.UnicodeChar = char16_t(0xD800 + (cp >> 10));
    QueueKey(e);
    e.UnicodeChar = char16_t(0xDC00 + (cp & 0x3FF));
    QueueKey(e);
}

// True when ESC (already read) is followed by the rest of the end marker
// "\e[201~"; otherwise every byte read after the ESC is put back.
bool ReadPasteEnd()
{
    static const char rest[] = "[201~";
    uint8_t got[sizeof rest - 1];
    size_t n = 0;
    uint8_t b;
    while (n < sizeof got) {
        if (!ReadByte(b, PasteMarkerWaitMs))
            break;
        if (b != uint8_t(rest[n])) {
            UnreadByte(b);
            break;
        }
        got[n++] = b;
    }
    if (n == sizeof got)
        return true;
    while (n > 0)
        UnreadByte(got[--n]);
    return false;
}

// One step of pasted text: a character, or nothing for a byte that is
// dropped or ends the paste.
TEnhancedKeyEvent ReadPasted()
{
    uint8_t b;
    if (!ReadByte(b, -1)) {
        Pasting = false; // the input has ended
        return NilEnhancedKeyEvent;
    }
    PasteLastInput = ClockMs();
    if (b == ESC) {
        // Pasted text holds no escape sequence: the ESC is dropped unless it
        // starts the end marker.
        if (ReadPasteEnd())
            EndPaste();
        return TakeQueuedKey();
    }
    // Each line break (CR LF, LF or CR) comes as a pasted LF, for views
    // that take several lines; single-line ones drop it and take the Enter
    // that follows the paste.
    const bool afterCr = PasteAfterCr;
    PasteAfterCr = b == '\r';
    if (b == '\r' || b == '\n') {
        PasteHadBreak = true;
        if (b == '\n' && afterCr)
            return NilEnhancedKeyEvent;
        QueuePasted('\n');
        return TakeQueuedKey();
    }
    if ((b < 0x20 && b != TAB) || b == 0x7F)
        return NilEnhancedKeyEvent;
    const uint32_t cp = Utf8Input ? DecodeUtf8(b) : b;
    if (cp >= 0x80 && cp < 0xA0)
        return NilEnhancedKeyEvent; // C1 controls
    QueuePasted(cp);
    return TakeQueuedKey();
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

// ---- Parameterised control sequences ------------------------------------------------
// Modified cursor, editing and function keys arrive as "\e[1;<m>X" and
// "\e[<n>;<m>~" (m = 1 + Shift 1 + Alt 2 + Ctrl 4 + Meta 8), and from rxvt as
// "\e[<n>^", "\e[<n>$" and "\e[<n>@" (Ctrl, Shift, Ctrl+Shift). The table
// holds only some of them; the others are decoded here as the plain key with
// the modifiers in the shift state, which the post-processing turns into the
// modified key code.

// True once the bytes read hold "\e[" or "\eO": the rest of a sequence a
// terminal sends, not keys a person types.
bool InSequence(const uint8_t* buf, size_t len)
{
    for (size_t i = 0; i + 1 < len; ++i)
        if (buf[i] == ESC && (buf[i + 1] == '[' || buf[i + 1] == 'O'))
            return true;
    return false;
}

bool IsCsiParameter(uint8_t c) { return c >= 0x30 && c <= 0x3F; }
bool IsCsiIntermediate(uint8_t c) { return c >= 0x20 && c <= 0x2F; }
bool IsCsiFinal(uint8_t c) { return c >= 0x40 && c <= 0x7E; }

// "\e[" followed by parameter bytes and then intermediate bytes only: a
// control sequence that has not reached its final byte.
bool IsOpenCsi(const uint8_t* buf, size_t len)
{
    if (len < 2 || buf[0] != ESC || buf[1] != '[')
        return false;
    size_t i = 2;
    while (i < len && IsCsiParameter(buf[i]))
        ++i;
    while (i < len && IsCsiIntermediate(buf[i]))
        ++i;
    return i == len;
}

// Scan code of the key numbered n in "\e[<n>~" (0 for none).
uint8_t TildeKeyScan(uint32_t n)
{
    static const uint8_t Keys[25] = {
        0,    0x47, 0x52, 0x53, 0x4F, 0x49, 0x51, 0x47, 0x4F, 0,    // 0-9: Home Ins Del End PgUp PgDn Home End
        0,    0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0,    0x40, 0x41, 0x42, // 10-19: F1-F5, F6-F8
        0x43, 0x44, 0,    0x85, 0x86,                               // 20-24: F9 F10, F11 F12
    };
    return n < 25 ? Keys[n] : 0;
}

// Scan code of the key whose final byte is f in "\e[1;<m>f" (0 for none).
uint8_t LetterKeyScan(uint8_t f)
{
    switch (f) {
    case 'A': return 0x48;
    case 'B': return 0x50;
    case 'C': return 0x4D;
    case 'D': return 0x4B;
    case 'E': return 0x4C;
    case 'H': return 0x47;
    case 'F': return 0x4F;
    case 'P': return 0x3B;
    case 'Q': return 0x3C;
    case 'R': return 0x3D;
    case 'S': return 0x3E;
    default: return 0;
    }
}

// The key of a complete control sequence "\e[" params final, as a scan code
// and the modifiers; false when it is not one of the key forms.
bool DecodeCsiKey(const uint8_t* params, size_t n, uint8_t final, uint8_t& scan, TEnhancedShiftState& shift)
{
    // One or two decimal numbers separated by ";", nothing else.
    uint32_t num[2] = {0, 1};
    size_t count = 0;
    size_t i = 0;
    while (count < 2) {
        size_t start = i;
        uint32_t v = 0;
        while (i < n && params[i] >= '0' && params[i] <= '9' && i - start < 5)
            v = v * 10 + (params[i++] - '0');
        if (i == start)
            return false;
        num[count++] = v;
        if (i == n)
            break;
        if (params[i++] != ';')
            return false;
    }
    if (i != n)
        return false;
    uint32_t m = num[1];
    if (final == '~') {
        scan = TildeKeyScan(num[0]);
    } else if (count == 2 && num[0] == 1) {
        scan = LetterKeyScan(final);
    } else if (count == 1 && (final == '^' || final == '$' || final == '@')) {
        scan = TildeKeyScan(num[0]);
        m = final == '^' ? 5 : final == '$' ? 2 : 6;
    } else {
        return false;
    }
    if (scan == 0 || m < 1 || m > 16)
        return false;
    const uint32_t bits = m - 1;
    shift = 0;
    if (bits & 1)
        shift |= ssShift;
    if (bits & (2 | 8)) // Meta counts as Alt
        shift |= ssAlt;
    if (bits & 4)
        shift |= ssCtrl;
    return true;
}

// Bytes of a sequence that did not complete, one character event each.
void QueueBytes(TEnhancedKeyEvent e, const uint8_t* bytes, size_t len)
{
    for (size_t i = 0; i < len; ++i) {
        e.AsciiChar = bytes[i];
        e.VirtualScanCode = bytes[i];
        e.UnicodeChar = 0;
        QueueKey(e);
    }
}

// Longest control sequence taken as one: a longer one is no sequence a
// terminal sends, and its bytes are given back as characters.
constexpr size_t MaxControlSequence = 256;

// Completes a control sequence whose first len bytes are in buf and whose
// next byte is next. A key form queues its key; any other complete sequence
// is dropped whole. A byte that cannot continue a sequence (or no byte within
// the wait) leaves what was read as characters, the byte read again next.
void ReadRestOfCsi(TEnhancedKeyEvent e, const uint8_t* buf, size_t len, uint8_t next)
{
    uint8_t seq[MaxControlSequence];
    std::memcpy(seq, buf, len);
    size_t n = len;
    bool intermediate = false;
    uint8_t c = next;
    uint8_t scan = 0;
    TEnhancedShiftState shift = 0;
    auto queueKey = [&] {
        e.AsciiChar = 0;
        e.UnicodeChar = 0;
        e.VirtualScanCode = uint16_t(scan << 8);
        e.ShiftState |= shift;
        QueueKey(e);
    };
    for (;;) {
        if (IsCsiFinal(c))
            break;
        // rxvt ends its Shift forms with "$", which other sequences use
        // before their final byte: "\e[<n>$" with a key number is complete.
        if (c == '$' && !intermediate && DecodeCsiKey(seq + 2, n - 2, c, scan, shift)) {
            queueKey();
            return;
        }
        if (((IsCsiParameter(c) && !intermediate) || IsCsiIntermediate(c)) && n < sizeof seq) {
            intermediate = intermediate || IsCsiIntermediate(c);
            seq[n++] = c;
        } else {
            UnreadByte(c);
            QueueBytes(e, seq, n);
            return;
        }
        if (!ReadByte(c, SequenceWaitMs)) {
            QueueBytes(e, seq, n);
            return;
        }
    }
    if (!intermediate && DecodeCsiKey(seq + 2, n - 2, c, scan, shift))
        queueKey();
    // otherwise not a key: dropped
}

// ---- Strings and focus reports ---------------------------------------------------
// A terminal's answers to queries of colours (OSC 10, 11), the clipboard
// (OSC 52), its version (DCS > |), graphics (APC) and the like are strings:
// an introducer, any text, and BEL or ST ("\e\\") at the end. They are read
// to the end, waiting up to SequenceWaitMs for each further byte, and
// dropped. An ESC that does not begin ST ends the string and begins the next
// sequence. A string longer than MaxTerminalString bytes, or cut off by a
// pause, ends there.

constexpr size_t MaxTerminalString = 65536;

void SkipStringBody()
{
    uint8_t c;
    for (size_t n = 0; n < MaxTerminalString; ++n) {
        if (!ReadByte(c, SequenceWaitMs) || c == 0x07)
            return;
        if (c != ESC)
            continue;
        uint8_t d;
        if (!ReadByte(d, SequenceWaitMs) || d == '\\')
            return;
        UnreadByte(d);
        UnreadByte(ESC);
        return;
    }
}

// OSC, APC and PM: no key begins with them.
bool ReadStringSequence()
{
    SkipStringBody();
    return true;
}

// DCS shares "\eP" with Alt+P: a terminal's string goes on at once with a
// parameter byte ("\eP>|xterm(379)\e\\", "\eP1$r0m\e\\").
bool ReadDeviceControlString()
{
    uint8_t c;
    if (!ReadByte(c, EscapeWaitMs))
        return false;
    UnreadByte(c);
    if (c < 0x30 || c > 0x3F)
        return false;
    SkipStringBody();
    return true;
}

// SOS shares "\eX" with Alt+X: a string goes on at once with its text.
bool ReadStartOfString()
{
    uint8_t c;
    if (!ReadByte(c, EscapeWaitMs))
        return false;
    UnreadByte(c);
    if (c < 0x20 || c == 0x7F)
        return false;
    SkipStringBody();
    return true;
}

// Focus reports (mode 1004) are the terminal window's focus changes: system
// events, never keys.
bool PostFocus(TSystemMessage msg)
{
    TSystemEvent e;
    e.Msg = msg;
    PutSystemMsg(e);
    return true;
}
bool FocusIn() { return PostFocus(SysSetFocus); }
bool FocusOut() { return PostFocus(SysReleaseFocus); }

// ---- Decoding -------------------------------------------------------------------

void DecodeInput();
void UnmodifiedKey(uint8_t& scan, TEnhancedShiftState& shift);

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
        UnreadByte(buf[i]);
    e.VirtualScanCode = ESC;
    e.UnicodeChar = 0;
    QueueKey(e); // the first ESC, taken back when one key follows
    DecodeInput();
    if (QueuedKeys() == 1) {
        DropOldestKey(); // a sequence that is no key, with Alt: dropped too
        return true;
    }
    if (QueuedKeys() != 2)
        return true;
    const TEnhancedKeyEvent& key = KeyQueue[(KeyQueueRead + 1) % KeyQueueSlots];
    if (key.AsciiChar != 0 || (key.VirtualScanCode >> 8) == 0)
        return true;
    TEnhancedKeyEvent alt = key;
    uint8_t scan = uint8_t(key.VirtualScanCode >> 8);
    UnmodifiedKey(scan, alt.ShiftState);
    alt.VirtualScanCode = uint16_t(scan << 8);
    alt.ShiftState |= ssAlt;
    DropOldestKey();
    KeyQueue[KeyQueueRead] = alt;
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
    if (!ReadByte(b, -1))
        return;
    e.AsciiChar = b;

    if (TTreeElement* node = RootNodes[b]) {
        uint8_t buf[8];
        size_t len = 0;
        buf[len++] = b;
        bool handler = node->CanBeTerminal && node->SpecialHandler;
        bool openCsi = false; // stopped inside a control sequence the tree does not know
        uint8_t stop = 0;     // the byte that did not fit
        while (!handler && node->Child) {
            uint8_t c;
            if (!ReadByte(c, InSequence(buf, len) ? SequenceWaitMs : EscapeWaitMs))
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
                if (!node->CanBeTerminal && IsOpenCsi(buf, len) && c >= 0x20 && c <= 0x7E) {
                    openCsi = true;
                    stop = c;
                } else if (c != 0) { // a NUL that breaks a sequence is dropped
                    UnreadByte(c);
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
            QueueBytes(e, buf, len);
        }
    } else if (Utf8Input) {
        QueueCodePoint(e, DecodeUtf8(b));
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
    if (Pasting)
        return ReadPasted();
    DecodeInput();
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

// The key and modifiers a modified key code stands for (Shift+F5 is F5 with
// Shift, Ctrl+Up is Up with Ctrl); other codes stay.
void UnmodifiedKey(uint8_t& s, TEnhancedShiftState& m)
{
    if (s >= 0xF0 && s <= 0xF7) {
        s = ShiftBase[s - 0xF0];
        m |= ssShift;
        return;
    }
    if (s >= 0xF8) {
        s = CtrlShiftCode[s - 0xF8];
        m |= ssShift;
    }
    if (s >= 0x54 && s <= 0x5D) {
        s = uint8_t(s - 0x19), m |= ssShift;
    } else if (s >= 0x5E && s <= 0x67) {
        s = uint8_t(s - 0x23), m |= ssCtrl;
    } else if (s == 0x87 || s == 0x88) {
        s = uint8_t(s - 2), m |= ssShift;
    } else if (s == 0x89 || s == 0x8A) {
        s = uint8_t(s - 4), m |= ssCtrl;
    } else if (s == 0x05 || s == 0x07) {
        s = s == 0x05 ? 0x52 : 0x53, m |= ssShift;
    } else if (s == 0x0F) {
        m |= ssShift; // Shift+Tab
    } else {
        for (uint8_t i = 0; i < 13; ++i)
            if (CtrlKeypad[i] == s && s != 0x00 && s != 0x4E) {
                s = uint8_t(0x47 + i), m |= ssCtrl;
                return;
            }
    }
}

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
TPrefixWait Prefix;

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
        p.escSince = ClockMs();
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
    const int64_t left = p.escSince + EscDelayMs - ClockMs();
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

enum TAfterPrefix { apKey, apNothing, apEsc, apPasted };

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
    if (KeyQueueEmpty() && !Buffered()) {
        if (InputClosed) {
            Prefix.active = false;
            return apNothing;
        }
        if (!wait) {
            if (!ByteAvailable())
                return apNothing;
        } else if (due > 0 && Source.Wait(Source.Context, int(due)) <= 0) {
            return apEsc;
        }
    }
    ev = ReadKey();
    if (ev.Flags & kfPasted) {
        Prefix.active = false;
        return apPasted;
    }
    if (ev == NilEnhancedKeyEvent) {
        if (InputClosed)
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
                // A character beyond ASCII has no key of its own: it keeps
                // the scan code of "?" and the character itself, so a hot
                // letter can still match it.
                if (c >= 0x80 || u >= 0x80) {
                    s = CharToScan('?');
                    if (u == 0)
                        u = c;
                } else {
                    u = 0;
                }
                c = 0;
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

    if (typed >= 0xD800 && typed <= 0xDBFF)
        PairLowHalf(u == typed, m);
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
    if (Pasting && KeyQueueEmpty() && !Buffered()) {
        const int64_t due = PasteDueIn();
        if (due == 0 || Source.Wait(Source.Context, int(due)) <= 0)
            EndPaste();
    }
    return DecodeKey(true);
}

TEnhancedKeyEvent DriverPollEnhancedKeyEvent()
{
    if (!(Peeked == NilEnhancedKeyEvent))
        return Peeked;
    const bool waiting = !KeyQueueEmpty() || ByteAvailable();
    if (Pasting && !waiting && PasteDueIn() == 0)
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
    RingRead = RingFill = 0;
    PutBackCount = 0;
    InputClosed = false;
    KeyQueueRead = KeyQueueWrite = 0;
    HeldRead = HeldCount = 0;
    Peeked = NilEnhancedKeyEvent;
    Prefix = TPrefixWait{};
    Pasting = PasteHadBreak = false;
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
    UseTree(profile);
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
bool Suspended = false;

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
    Suspended = false;
    if (CurrentDriver.DoneDriver)
        CurrentDriver.DoneDriver();
    Started = false;
}

bool KeyboardStarted() { return Started; }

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
    return !(Peeked == NilEnhancedKeyEvent) || !KeyQueueEmpty() || ByteAvailable() || TimerDueIn() == 0;
}

bool KeyboardPasting() { return Pasting; }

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
    // A lone Esc or the end of a paste that falls due first ends the wait.
    const int64_t due = TimerDueIn();
    if (due == 0)
        return true;
    const int wait = due > 0 && (ms < 0 || due < ms) ? int(due) : ms;
    return Source.Wait(Source.Context, wait) > 0 || TimerDueIn() == 0;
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
