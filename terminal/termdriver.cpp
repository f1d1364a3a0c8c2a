#include "terminal/termdriver.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>
#include <termios.h>
#include <unistd.h>
#include <unicode/utf16.h>

#include "terminal/console.h"
#include "terminal/keyboard.h"
#include "terminal/scrollbands.h"
#include "terminal/termio.h"
#include "terminal/termquery.h"
#include "terminal/unicode.h"
#include "terminal/vcsa.h"

namespace korvane {

uint16_t OutputCodePage = cpLatin1;
TTerminalKind TerminalKind = tmOrdinary;
TTerminalTable TerminalTable = ttVt100;
bool BrightViaBold = true;
bool BrightViaHighCodes = false;
TConsoleDeviceHooks ConsoleDeviceHooks{ConsoleDeviceOpen, ConsoleDeviceClose, ConsoleDeviceUpdate, ConsoleDeviceSetCursor};

namespace {

std::string lineDrawOn, lineDrawOff;
uint16_t cursorType = 255;
termios startupSettings{}, runningSettings{};
bool haveSettings = false;
bool startupWasRaw = false;
// Switched on at start-up after the terminal's answers: the kitty keyboard
// protocol's push and focus reports; undone at shut-down.
bool kittyPushed = false;
bool focusReportsOn = false;

const TTerminalCapabilities& Caps() { return TerminalTables[TerminalTable]; }
// A terminal known from its terminfo entry has the entry's strings.
std::string_view Cap(TTerminalCapability c)
{
    const TTerminalProfile& p = TerminalProfile();
    return p.FromTerminfo ? std::string_view(p.TerminfoCaps[c]) : std::string_view(Caps().Entries[c]);
}
void SendCap(TTerminalCapability c)
{
    if (!Cap(c).empty())
        TermWrite(Cap(c));
}

bool IsRaw(const termios& t)
{
    return !(t.c_iflag & (IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON)) &&
           !(t.c_lflag & (ISIG | ICANON | ECHO | ECHONL | IEXTEN));
}

void MakeRaw(termios& t)
{
    t.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    t.c_lflag &= ~tcflag_t(ISIG | ICANON | ECHO | ECHONL | IEXTEN);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
}

// The bytes of an update, built in place: appending checks the room once
// and copies, where a string would go through its general growth path for
// every byte.
class TOut {
public:
    TOut() = default;
    TOut(const TOut&) = delete;
    TOut& operator=(const TOut&) = delete;
    ~TOut() { delete[] data_; }

    void clear() { size_ = 0; }
    size_t size() const { return size_; }
    char& back() { return data_[size_ - 1]; }
    void resize(size_t n) // never grows
    {
        if (n < size_)
            size_ = n;
    }
    TOut& operator+=(char c)
    {
        Reserve(1);
        data_[size_++] = c;
        return *this;
    }
    TOut& operator+=(std::string_view s)
    {
        append(s.data(), s.size());
        return *this;
    }
    template <size_t N>
    TOut& operator+=(const char (&literal)[N])
    {
        append(literal, N - 1); // a length known when compiling
        return *this;
    }
    void append(const char* p, size_t n)
    {
        Reserve(n);
        if (n <= 8) {
            // Most items are a few bytes: a call to memcpy would cost more.
            for (size_t i = 0; i < n; ++i)
                data_[size_ + i] = p[i];
        } else {
            std::memcpy(data_ + size_, p, n);
        }
        size_ += n;
    }
    void append(size_t n, char c)
    {
        Reserve(n);
        std::memset(data_ + size_, c, n);
        size_ += n;
    }
    operator std::string_view() const { return std::string_view(data_, size_); }

private:
    void Reserve(size_t more)
    {
        if (size_ + more > capacity_)
            Grow(size_ + more);
    }
    void Grow(size_t needed)
    {
        size_t capacity = std::max<size_t>({needed, 2 * capacity_, 4096});
        char* data = new char[capacity];
        if (size_)
            std::memcpy(data, data_, size_);
        delete[] data_;
        data_ = data;
        capacity_ = capacity;
    }
    char* data_ = nullptr;
    size_t size_ = 0, capacity_ = 0;
};

void AppendNumber(TOut& out, unsigned n)
{
    char digits[12];
    int len = 0;
    do {
        digits[len++] = char('0' + n % 10);
        n /= 10;
    } while (n);
    while (len)
        out += digits[--len];
}

// A count parameter, left out when it is 1.
void AppendCount(TOut& out, unsigned n)
{
    if (n != 1)
        AppendNumber(out, n);
}

// A short control sequence built on the stack.
struct TSeq {
    char bytes[32];
    int length = 0;
    void Add(char c) { bytes[length++] = c; }
    void Add(const char* s)
    {
        while (*s)
            Add(*s++);
    }
    void Number(unsigned n)
    {
        char digits[12];
        int k = 0;
        do {
            digits[k++] = char('0' + n % 10);
            n /= 10;
        } while (n);
        while (k)
            Add(digits[--k]);
    }
    // "\e[" n final, n left out when it is 1.
    void Control(unsigned n, char final)
    {
        Add("\e[");
        if (n != 1)
            Number(n);
        Add(final);
    }
    void Then(const TSeq& o)
    {
        for (int i = 0; i < o.length; ++i)
            Add(o.bytes[i]);
    }
};

// The xterm family and the Linux console move to an absolute row (VPA) or
// column (CHA) alone.
bool AbsoluteRowAndColumn() { return TerminalTable == ttXterm || TerminalTable == ttLinux; }

// Cursor movement between 1-based positions, the shortest of: CR LF, an
// absolute position (CUP, row alone for the first column, "\e[H" for home),
// or a vertical part (relative, or the row alone) followed by a horizontal
// part (CR, BS, relative, or the column alone). An unknown row is -1; the
// column alone can be unknown (-1) after a wide cluster that ended at the
// right margin, where terminals disagree on where the cursor stops, and
// after a cluster they draw at differing widths.
void AppendMove(TOut& out, int ox, int oy, int x, int y)
{
    if (ox > ScreenWidth)
        ox = ScreenWidth; // with wrap off the cursor stops in the last column
    if (oy > 0 && oy == y && ox == x)
        return;
    if (x == 1 && y == oy + 1 && oy > 0 && TerminalKind != tmCons) {
        out += "\r\n";
        return;
    }
    if (oy > 0 && oy == y && ox > 0) {
        // Along the row, the common case: CR, BS, or the shorter of a
        // relative move and the column alone.
        if (x == 1) {
            out += '\r';
        } else if (x == ox - 1) {
            out += '\b';
        } else {
            const unsigned n = unsigned(x > ox ? x - ox : ox - x);
            out += "\e[";
            if (AbsoluteRowAndColumn() && (x < 10 ? 1 : x < 100 ? 2 : 3) < (n == 1 ? 0 : n < 10 ? 1 : n < 100 ? 2 : 3)) {
                AppendNumber(out, unsigned(x));
                out += 'G';
            } else {
                AppendCount(out, n);
                out += x > ox ? 'C' : 'D';
            }
        }
        return;
    }
    TSeq best;
    if (x == 1 && y == 1) {
        best.Add("\e[H");
    } else {
        best.Add("\e[");
        best.Number(unsigned(y));
        if (x != 1) {
            best.Add(';');
            best.Number(unsigned(x));
        }
        best.Add('H');
    }
    if (oy > 0) {
        TSeq vertical;
        if (y != oy) {
            vertical.Control(unsigned(y > oy ? y - oy : oy - y), y > oy ? 'B' : 'A');
            if (AbsoluteRowAndColumn()) {
                TSeq row;
                row.Control(unsigned(y), 'd');
                if (row.length < vertical.length)
                    vertical = row;
            }
        }
        TSeq horizontal;
        if (x == ox) {
        } else if (x == 1) {
            horizontal.Add('\r');
        } else if (ox > 0 && x == ox - 1) {
            horizontal.Add('\b');
        } else {
            if (ox > 0)
                horizontal.Control(unsigned(x > ox ? x - ox : ox - x), x > ox ? 'C' : 'D');
            if (AbsoluteRowAndColumn()) {
                TSeq column;
                column.Add("\e[");
                column.Number(unsigned(x));
                column.Add('G');
                if (horizontal.length == 0 || column.length < horizontal.length)
                    horizontal = column;
            } else if (ox <= 0) {
                horizontal.Add('\r');
                horizontal.Control(unsigned(x - 1), 'C');
            }
        }
        if (vertical.length + horizontal.length < best.length) {
            best = vertical;
            best.Then(horizontal);
        }
    }
    out.append(best.bytes, size_t(best.length));
}

// ---- attributes ----

const char colourDigit[] = "04261537";

// PC colour index (bit 0 blue, 1 green, 2 red, 3 bright) as the terminal's
// palette index; 16..255 are the same in both.
unsigned AnsiIndex(unsigned c)
{
    return c < 16 ? unsigned(colourDigit[c & 7] - '0') + (c & 8) : c;
}

// Both colours below 16 go through the 16-colour codes, where a bright
// background is shown as blink.
inline bool Path16(unsigned f, unsigned b) { return f <= 15 && b <= 15; }

// What the terminal's rendition is set to for a cell look.
struct TRendition {
    bool bold, faint, italic, blinkSlow, blinkFast, inverse, invisible, crossed;
    uint8_t underline; // 0 none, 1 single, 2 double
    unsigned fg, bg;   // palette indices as the terminal shows them
    bool fg16, bg16;   // sent through the 16-colour codes
};

TRendition RenditionOf(unsigned f, unsigned b, uint16_t a)
{
    TRendition r{};
    bool path16 = Path16(f, b);
    r.bold = (a & evaBold) || (BrightViaBold && path16 && (f & 8));
    r.faint = a & evaFaint;
    r.italic = a & evaItalicized;
    r.underline = (a & evaDoublyUnderlined) ? 2 : (a & evaUnderlined) ? 1 : 0;
    r.blinkSlow = (a & evaBlinkSlow) || (path16 && (b & 8));
    r.blinkFast = a & evaBlinkFast;
    r.inverse = a & evaInverse;
    r.invisible = a & evaInvisible;
    r.crossed = a & evaCrossedOut;
    if (path16) {
        r.fg = BrightViaHighCodes ? AnsiIndex(f) : AnsiIndex(f & 7);
        r.bg = AnsiIndex(b & 7);
    } else {
        r.fg = AnsiIndex(f);
        r.bg = AnsiIndex(b);
    }
    r.fg16 = r.fg < 8 || (path16 && r.fg < 16);
    r.bg16 = r.bg < 8;
    return r;
}

struct TLook {
    uint8_t fg = 7, bg = 0;
    uint16_t attrs = 0;
    bool operator==(const TLook&) const = default;
};

// Appends the SGR sequence that turns the rendition of `from` into that of
// `to`; nothing when they render the same. Without `from` (the terminal's
// rendition is not known) the sequence starts with a reset and names both
// colours.
void AppendAttributes(TOut& out, const TLook* from, const TLook& to)
{
    TRendition o{};
    if (from) {
        o = RenditionOf(from->fg, from->bg, from->attrs);
    } else {
        o.fg = o.bg = ~0u; // after the reset: the terminal's own colours
    }
    TRendition n = RenditionOf(to.fg, to.bg, to.attrs);
    size_t start = out.size();
    out += from ? "\e[" : "\e[0;";
    size_t params = out.size();

    // Switch off first, in attribute order; a shared "off" code clears its
    // partner too, which is then switched on again below.
    if ((o.bold && !n.bold) || (o.faint && !n.faint)) {
        out += "22;";
        o.bold = o.faint = false;
    }
    if (o.italic && !n.italic) { out += "23;"; o.italic = false; }
    if (o.underline && !n.underline) { out += "24;"; o.underline = 0; }
    if ((o.blinkSlow && !n.blinkSlow) || (o.blinkFast && !n.blinkFast)) {
        out += "25;";
        o.blinkSlow = o.blinkFast = false;
    }
    if (o.inverse && !n.inverse) { out += "27;"; o.inverse = false; }
    if (o.invisible && !n.invisible) { out += "28;"; o.invisible = false; }
    if (o.crossed && !n.crossed) { out += "29;"; o.crossed = false; }

    if (n.bold && !o.bold) out += "1;";
    if (n.faint && !o.faint) out += "2;";
    if (n.italic && !o.italic) out += "3;";
    if (n.underline != o.underline) {
        // Terminals that keep the two underline styles apart do not take
        // "4" for a change from double to single.
        if (o.underline)
            out += "24;";
        out += n.underline == 2 ? "21;" : "4;";
    }
    if (n.blinkSlow && !o.blinkSlow) out += "5;";
    if (n.blinkFast && !o.blinkFast) out += "6;";
    if (n.inverse && !o.inverse) out += "7;";
    if (n.invisible && !o.invisible) out += "8;";
    if (n.crossed && !o.crossed) out += "9;";

    if (n.fg != o.fg) {
        if (n.fg16) {
            out += n.fg < 8 ? '3' : '9';
            out += char('0' + (n.fg & 7));
            out += ';';
        } else {
            out += "38;5;";
            AppendNumber(out, n.fg);
            out += ';';
        }
    }
    if (n.bg != o.bg) {
        if (n.bg16) {
            out += '4';
            out += char('0' + n.bg);
            out += ';';
        } else {
            out += "48;5;";
            AppendNumber(out, n.bg);
            out += ';';
        }
    }
    if (out.size() == params)
        out.resize(start);
    else
        out.back() = 'm';
}

// Spaces show their foreground only through these attributes.
constexpr uint16_t kForegroundVisibleInBlank = evaUnderlined | evaDoublyUnderlined | evaCrossedOut | evaInverse;

// ---- cluster output ----

// UTF-8 of text into the update; lone surrogates become U+FFFD.
void AppendUtf8To(TOut& out, std::u16string_view text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (U16_IS_SURROGATE(cp)) {
            if (U16_IS_LEAD(cp) && i + 1 < text.size() && U16_IS_TRAIL(text[i + 1]))
                cp = U16_GET_SUPPLEMENTARY(cp, text[++i]);
            else
                cp = 0xFFFD;
        }
        char bytes[4];
        size_t n;
        if (cp < 0x80) {
            bytes[0] = char(cp);
            n = 1;
        } else if (cp < 0x800) {
            bytes[0] = char(0xC0 | (cp >> 6));
            bytes[1] = char(0x80 | (cp & 0x3F));
            n = 2;
        } else if (cp < 0x10000) {
            bytes[0] = char(0xE0 | (cp >> 12));
            bytes[1] = char(0x80 | ((cp >> 6) & 0x3F));
            bytes[2] = char(0x80 | (cp & 0x3F));
            n = 3;
        } else {
            bytes[0] = char(0xF0 | (cp >> 18));
            bytes[1] = char(0x80 | ((cp >> 12) & 0x3F));
            bytes[2] = char(0x80 | ((cp >> 6) & 0x3F));
            bytes[3] = char(0x80 | (cp & 0x3F));
            n = 4;
        }
        out.append(bytes, n);
    }
}

bool IsControl(char16_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

// Control characters never reach the terminal as such: C0 and DEL become
// their glyphs, C1 a replacement character.
char16_t ControlGlyph(char16_t c)
{
    if (c < 0x20)
        return ControlCodeGlyphs[c];
    return c == 0x7F ? GlyphDel : char16_t(0xFFFD);
}

char AsciiReplacement(char16_t c)
{
    switch (c) {
    case 0x2190: case 0x25C4: return '<';
    case 0x2191: case 0x25B2: return '^';
    case 0x2192: case 0x25BA: return '>';
    case 0x2193: case 0x25BC: return 'v';
    case 0x2195: return '|';
    case 0x25A0: return '*';
    default: return 0;
    }
}

// Appends the bytes of one cell's text. A cell is one column (two for a
// wide cluster), so the text is made into something the terminal draws in
// that place: a cluster of control characters (CR LF) becomes the one glyph
// of its first, controls after the first character are dropped, and a text
// that starts with a mark, which the terminal would join to the cell before,
// gets a no-break space to sit on. True when terminals may still disagree
// on the width of what was written.
bool AppendCluster(TOut& out, std::u16string_view text)
{
    char16_t buf[16];
    std::u16string safe;
    if (!text.empty() && IsControl(text[0])) {
        buf[0] = ControlGlyph(text[0]);
        text = std::u16string_view(buf, 1);
    } else {
        for (size_t i = 1; i < text.size(); ++i) {
            if (IsControl(text[i])) {
                // Rare: copy once without the controls.
                for (char16_t ch : text)
                    if (!IsControl(ch))
                        safe += ch;
                text = safe;
                break;
            }
        }
    }
    if (OutputCodePage == cpUtf8) {
        if (text.size() == 1 && !U16_IS_SURROGATE(text[0])) {
            // The common case: one character of the BMP.
            const char16_t c = text[0];
            if (c < 0x80) {
                out += char(c);
                return false;
            }
            const bool zeroWidth = c >= 0x300 && IsZeroWidthCodePoint(c);
            char bytes[5];
            size_t n = 0;
            if (zeroWidth) {
                bytes[n++] = char(0xC2); // U+00A0
                bytes[n++] = char(0xA0);
            }
            if (c < 0x800) {
                bytes[n++] = char(0xC0 | (c >> 6));
            } else {
                bytes[n++] = char(0xE0 | (c >> 12));
                bytes[n++] = char(0x80 | ((c >> 6) & 0x3F));
            }
            bytes[n++] = char(0x80 | (c & 0x3F));
            out.append(bytes, n);
            return zeroWidth;
        }
        if (text.empty() || IsZeroWidthCodePoint(FirstCodePoint(text)))
            out += "\xC2\xA0"; // U+00A0
        AppendUtf8To(out, text);
        const bool marksCombine = TerminalTable == ttXterm;
        if (marksCombine && text.size() >= 2 && !U16_IS_SURROGATE(text[0]) && !IsZeroWidthCodePoint(text[0])) {
            // A character with the common combining accents
            // (U+0300..U+036F, all nonspacing): certain.
            size_t i = 1;
            while (i < text.size() && text[i] >= 0x300 && text[i] <= 0x36F)
                ++i;
            if (i == text.size())
                return false;
        }
        return ClusterWidthUncertain(text, marksCombine);
    }
    if (text.empty()) {
        out += ' ';
        return false;
    }
    if (text.size() == 1) {
        char16_t c = text[0];
        if (c < 0x80) {
            out += char(c);
            return false;
        }
        if (!lineDrawOn.empty() && !lineDrawOff.empty()) {
            if (char letter = LineDrawingChar(c)) {
                out += lineDrawOn;
                out += letter;
                out += lineDrawOff;
                return false;
            }
        }
    }
    // A single-byte terminal shows one byte per column, so a cluster gets
    // exactly its width in bytes: its composed form when that is one
    // character (e + U+0301 is é), else its base character alone, and a
    // wide one a blank after it.
    std::u16string composed;
    std::u16string_view shown = text;
    if (text.size() > 1) {
        composed = ComposeCanonical(text);
        shown = composed;
    }
    size_t baseLength = (shown.size() > 1 && U16_IS_LEAD(shown[0]) && U16_IS_TRAIL(shown[1])) ? 2 : 1;
    size_t before = out.size();
    std::string bytes;
    AppendInCodePage(bytes, shown.substr(0, baseLength), OutputCodePage);
    out += bytes;
    if (text.size() == 1 && out.size() == before + 1 && out.back() == '?' && text[0] != u'?')
        if (char r = AsciiReplacement(text[0]))
            out.back() = r;
    if (ExtendedGraphemeClusterDisplayWidth(text) == 2)
        out += ' ';
    return false;
}

// ---- what the terminal is known to be in ----

// The cursor, the rendition and automatic wrap as the driver left them,
// carried from one update to the next so that an update sends only what
// differs. Anything else that writes to the terminal makes them unknown.
struct TKnownState {
    int x = -1, y = -1; // cursor, 1-based; -1 unknown (the column alone can be)
    bool lookKnown = false;
    TLook look;
    bool wrapOff = false;
    bool cellsKnown = false; // false: the next update writes every cell
};
TKnownState known;

// Answers to the mode requests sent at start-up, kept in the profile: mode 2026 (synchronized
// output) confirmed; 1 or 2 when mode 69 (left and right margins) is known.
const bool& syncOutput = ActiveTerminalProfile.SynchronizedOutput;
const int& marginAnswer = ActiveTerminalProfile.LeftRightMargins;

// Erased cells take the current background colour (so erasing can stand in
// for writing blanks).
bool backColourErase = false;

bool Erasable(const TLook& look);
bool BlankJoins(const TLook& run, const TLook& cell);

constexpr std::string_view kSyncBegin = "\e[?2026h";
constexpr std::string_view kSyncEnd = "\e[?2026l";

// ---- the update ----

// The state of one update: made afresh for each, so that nothing but the
// terminal state in `known` carries over from one update to the next.
struct TUpdate {
    explicit TUpdate(TOut& buffer) : out(buffer) { out.clear(); }
    TUpdate(const TUpdate&) = delete;
    TUpdate& operator=(const TUpdate&) = delete;

    TOut& out;
    bool mustSetPosition = true;
    int pendingBreaks = 0;
    // Pending run of blanks.
    int runLength = 0;
    TLook runLook;

    void BeginItem()
    {
        if (pendingBreaks > 0)
            AppendBreaks();
    }
    void AppendBreaks()
    {
        for (; pendingBreaks > 0; --pendingBreaks) {
            out += "\r\n";
            known.x = 1;
            if (known.y > 0)
                ++known.y;
        }
    }
    void SetLook(const TLook& look)
    {
        if (known.lookKnown && look == known.look)
            return;
        BeginItem();
        AppendAttributes(out, known.lookKnown ? &known.look : nullptr, look);
        known.look = look;
        known.lookKnown = true;
    }
    void WrapOff()
    {
        if (known.wrapOff)
            return;
        BeginItem();
        out += "\e[?7l";
        known.wrapOff = true;
    }
    // Writes the pending blanks, which end before column c of row r. With
    // toLineEnd every cell from them to the end of the line is a blank of
    // their look; with moveFollows the next item moves the cursor anyway.
    // Returns true when they were erased to the end of the line.
    // next is the look of the cell written right after them, if any.
    bool FlushRun(int c, int r, bool toLineEnd = false, bool moveFollows = true, const TLook* next = nullptr)
    {
        if (runLength <= 0)
            return false;
        // Short runs in the look the terminal has: spaces, nothing else.
        if (runLength < 3 && pendingBreaks == 0 && known.lookKnown && known.wrapOff &&
            BlankJoins(known.look, runLook)) {
            out.append(size_t(runLength), ' ');
            known.x = c;
            known.y = r;
            runLength = 0;
            return false;
        }
        return FlushRunSlowly(c, r, toLineEnd, moveFollows, next);
    }
    bool FlushRunSlowly(int c, int r, bool toLineEnd, bool moveFollows, const TLook* next)
    {
        TLook look = runLook;
        // The foreground of a blank is not seen, so the known one can stay
        // (after a reset, the usual one), unless that would move the
        // background to the other colour path. When the look must change
        // anyway, the blanks take the foreground of the cell after them, so
        // that it needs no change of its own.
        if (!(look.attrs & kForegroundVisibleInBlank)) {
            const uint8_t keep = known.lookKnown ? known.look.fg : uint8_t(7);
            const bool samePath = Path16(keep, look.bg) == Path16(look.fg, look.bg);
            TLook kept = look;
            kept.fg = keep;
            if (samePath && known.lookKnown && kept == known.look) {
                look = kept;
            } else if (next && next->bg == look.bg && next->attrs == look.attrs &&
                       Path16(next->fg, look.bg) == Path16(look.fg, look.bg)) {
                look.fg = next->fg;
            } else if (samePath) {
                look = kept;
            }
        }
        const int start = c - runLength;
        const bool erasable = backColourErase && Erasable(look);
        if (erasable && toLineEnd && runLength >= 3) {
            SetLook(look);
            BeginItem();
            out += "\e[K"; // the cursor stays where the blanks start
            known.x = start;
            known.y = r;
            runLength = 0;
            return true;
        }
        if (erasable && runLength >= (moveFollows ? 6 : 10)) {
            SetLook(look);
            BeginItem();
            out += "\e[";
            AppendNumber(out, unsigned(runLength));
            out += 'X';
            known.x = start;
            known.y = r;
            runLength = 0;
            if (!moveFollows)
                MoveTo(c, r);
            return false;
        }
        WrapOff();
        SetLook(look);
        BeginItem();
        out.append(size_t(runLength), ' ');
        known.x = c;
        known.y = r;
        runLength = 0;
        return false;
    }
    void MoveTo(int x, int y)
    {
        BeginItem();
        AppendMove(out, known.x, known.y, x, y);
        known.x = x;
        known.y = y;
    }
};

TOut updateBytes; // reused so that it keeps its capacity

// Blanks the terminal can erase instead of being sent spaces: erased cells
// take the background colour only, so nothing else may show on them.
bool Erasable(const TLook& look)
{
    return look.attrs == 0 && !(Path16(look.fg, look.bg) && (look.bg & 8));
}

TLook LookOf(const TEnhancedVideoCell& c)
{
    return TLook{c.ForegroundColor(), c.BackgroundColor(), c.Attributes()};
}

bool BlankJoins(const TLook& run, const TLook& cell)
{
    if (run.bg != cell.bg || run.attrs != cell.attrs || Path16(run.fg, run.bg) != Path16(cell.fg, cell.bg))
        return false;
    return !(cell.attrs & kForegroundVisibleInBlank) || run.fg == cell.fg;
}

inline int CellWidth(const TEnhancedVideoCell& c)
{
    std::u16string_view t = c.TextView();
    if (t.size() == 1 && t[0] < 0x1100)
        return 1;
    return ExtendedGraphemeClusterDisplayWidth(t);
}

// The columns past its cells a cluster of uncertain width may cover: up to
// two for each code point after the first (a flag is two columns in many
// terminals, a family of three six), one more for a lone regional
// indicator, at most six.
int UncertainOverhang(std::u16string_view text)
{
    int points = 0;
    for (size_t i = 0; i < text.size(); ++i)
        if (!(U16_IS_TRAIL(text[i]) && i > 0 && U16_IS_LEAD(text[i - 1])))
            ++points;
    const char32_t first = FirstCodePoint(text);
    int columns = 2 * (points - 1) + (first >= 0x1F1E6 && first <= 0x1F1FF ? 1 : 0);
    return std::clamp(columns, 0, 6);
}

// Writes one non-blank cell at the current position; true when the
// terminal's cursor column is not known after it.
bool WriteCell(TUpdate& u, const TEnhancedVideoCell& cell)
{
    u.WrapOff();
    u.SetLook(LookOf(cell));
    u.BeginItem();
    return AppendCluster(u.out, cell.TextView());
}

// The old cells take the new ones' bytes where these differ.
void CopyCells(TEnhancedVideoCell* to, const TEnhancedVideoCell* from, int count)
{
    for (int i = 0; i < count; ++i)
        if (!to[i].SameBytes(from[i]))
            to[i] = from[i];
}

// The cell as it can be written where its second half has no room: a wide
// cluster becomes a blank.
TEnhancedVideoCell NarrowCell(const TEnhancedVideoCell& cell)
{
    TEnhancedVideoCell c = cell;
    if (CellWidth(c) == 2)
        c.SetUnit(u' ');
    return c;
}

// Which cells of OldEnhancedVideoBuf start a wide cluster: the terminal's
// layout. Kept from one update to the next; rebuilt when the size changes.
// A wide cluster in the last column is shown as a blank.
std::vector<uint8_t> oldLayout;
// The scroll finder's signature of each row of OldEnhancedVideoBuf, where
// known: worked out when the row is written, while its cells are at hand.
std::vector<uint64_t> shownSignatures;
std::vector<uint8_t> shownSignatureKnown;

void RebuildOldLayout(size_t cells)
{
    std::fill(shownSignatureKnown.begin(), shownSignatureKnown.end(), uint8_t(0));
    oldLayout.assign(cells, 0);
    const int width = ScreenWidth;
    for (size_t row = 0; width > 0 && row * width < cells; ++row) {
        for (int c = 0; c + 1 < width; ++c) {
            size_t i = row * width + c;
            if (CellWidth(OldEnhancedVideoBuf[i]) == 2) {
                oldLayout[i] = 1;
                ++c;
            }
        }
    }
}

// ---- moving bands of rows with a scroll region ----

TScrollFinder scrollFinder;
std::vector<TScrollBand> scrollBands;
// Per row: 0 when its bytes are equal in both buffers, 1 when they differ,
// kRowRecheck after a scroll moved it.
std::vector<uint8_t> rowChanged;
constexpr uint8_t kRowRecheck = 2;
// Per row, the columns [from, to) whose content the terminal shows is not
// known (left blank by a scroll): written whatever the cells hold.
std::vector<int> unknownFrom, unknownTo;

bool ScrollRegionsUsable()
{
    return TerminalKind == tmOrdinary && TerminalProfile().ScrollRegions;
}

// Appends "\e[" n final, n left out when it is 1.
void AppendControl(TOut& out, unsigned n, char final)
{
    out += "\e[";
    AppendCount(out, n);
    out += final;
}

// The bytes that shift a band with a scroll region: left and right margins
// when the band is narrower than the screen (mode 69), the scroll region
// when it is not the whole screen, then scroll up or down (SU/SD on the
// xterm family, index at the bottom margin or reverse index at the top on
// the others), and every margin back, which puts the cursor home.
void AppendRegionScroll(TOut& out, const TScrollBand& b, int& x, int& y)
{
    const int width = ScreenWidth, height = ScreenHeight;
    const bool margins = b.Left > 0 || b.Right < width;
    const bool toggleMode = margins && marginAnswer != 1;
    const bool region = b.RegionTop() > 0 || b.RegionBottom() < height;
    const unsigned n = unsigned(b.Shift > 0 ? b.Shift : -b.Shift);
    if (toggleMode)
        out += "\e[?69h";
    if (margins) {
        out += "\e[";
        AppendNumber(out, unsigned(b.Left + 1));
        out += ';';
        AppendNumber(out, unsigned(b.Right));
        out += 's';
    }
    if (region) {
        out += "\e[";
        AppendNumber(out, unsigned(b.RegionTop() + 1));
        out += ';';
        AppendNumber(out, unsigned(b.RegionBottom()));
        out += 'r';
    }
    if (TerminalTable == ttXterm) {
        AppendControl(out, n, b.Shift > 0 ? 'S' : 'T');
    } else {
        // The scroll region put the cursor home.
        AppendMove(out, region ? 1 : known.x, region ? 1 : known.y, 1,
                   b.Shift > 0 ? b.RegionBottom() : b.RegionTop() + 1);
        for (unsigned i = 0; i < n; ++i)
            out += b.Shift > 0 ? "\n" : "\eM";
    }
    if (region)
        out += "\e[r";
    if (margins)
        out += "\e[s";
    if (toggleMode)
        out += "\e[?69l";
    if (region || margins) {
        x = y = 1;
    } else if (TerminalTable != ttXterm) {
        x = 1; // indexed at the bottom or the top
        y = b.Shift > 0 ? b.RegionBottom() : b.RegionTop() + 1;
    }
}

// The same for a band as wide as the screen with deleted and inserted lines
// (DL, IL), which move every row below them too: deleting n lines at the
// top of the region and inserting n where the vacated rows start moves the
// region up and leaves the rows below where they were (down: the other way
// round). Returns the row (1-based) the cursor is left in, its column not
// known.
int AppendLineScroll(TOut& out, const TScrollBand& b)
{
    const int height = ScreenHeight;
    const unsigned n = unsigned(b.Shift > 0 ? b.Shift : -b.Shift);
    auto at = [&](int row, char op) {
        AppendMove(out, -1, -1, 1, row);
        AppendControl(out, n, op);
        return row;
    };
    int row;
    if (b.Shift > 0) {
        row = at(b.RegionTop() + 1, 'M');
        if (b.RegionBottom() < height)
            row = at(b.VacatedTop() + 1, 'L');
    } else {
        if (b.RegionBottom() < height)
            at(b.RegionBottom() - int(n) + 1, 'M');
        row = at(b.RegionTop() + 1, 'L');
    }
    return row;
}

// Shifts a band on the terminal, the cheaper way counting the move to the
// first row it leaves, where writing goes on.
void AppendScroll(TUpdate& u, const TScrollBand& b)
{
    u.BeginItem();
    const int first = b.VacatedTop() + 1;
    TOut region;
    int x = known.x, y = known.y;
    AppendRegionScroll(region, b, x, y);
    AppendMove(region, x, y, 1, first);
    if (b.Left == 0 && b.Right == ScreenWidth && (TerminalTable == ttXterm || TerminalTable == ttLinux)) {
        TOut lines;
        const int row = AppendLineScroll(lines, b);
        AppendMove(lines, -1, row, 1, first);
        if (lines.size() < region.size()) {
            u.out += lines;
            known.x = 1;
            known.y = first;
            return;
        }
    }
    u.out += region;
    known.x = 1;
    known.y = first;
}

// Moves the band in OldEnhancedVideoBuf and the layout as the terminal just
// did; the rows it leaves are not known until written.
void ShiftShown(const TScrollBand& b)
{
    const size_t width = ScreenWidth;
    TEnhancedVideoCell* ob = OldEnhancedVideoBuf.data();
    const size_t left = size_t(b.Left), count = size_t(b.Right - b.Left);
    auto swapRows = [&](int r, int from) {
        TEnhancedVideoCell* a = ob + size_t(r) * width + left;
        TEnhancedVideoCell* s = ob + size_t(from) * width + left;
        std::swap_ranges(a, a + count, s);
        uint8_t* la = oldLayout.data() + size_t(r) * width + left;
        uint8_t* ls = oldLayout.data() + size_t(from) * width + left;
        std::swap_ranges(la, la + count, ls);
    };
    if (b.Shift > 0)
        for (int r = b.Top; r < b.Bottom; ++r)
            swapRows(r, r + b.Shift);
    else
        for (int r = b.Bottom - 1; r >= b.Top; --r)
            swapRows(r, r + b.Shift);
    for (int r = b.VacatedTop(); r < b.VacatedBottom(); ++r) {
        std::fill_n(oldLayout.data() + size_t(r) * width + left, count, uint8_t(0));
        if (unknownTo[size_t(r)] <= unknownFrom[size_t(r)]) {
            unknownFrom[size_t(r)] = b.Left;
            unknownTo[size_t(r)] = b.Right;
        } else {
            unknownFrom[size_t(r)] = std::min(unknownFrom[size_t(r)], b.Left);
            unknownTo[size_t(r)] = std::max(unknownTo[size_t(r)], b.Right);
        }
    }
    for (int r = b.RegionTop(); r < b.RegionBottom(); ++r) {
        rowChanged[size_t(r)] = kRowRecheck;
        shownSignatureKnown[size_t(r)] = 0;
    }
}

// Finds the bands that moved and shifts them on the terminal.
void ScrollMovedBands(TUpdate& u)
{
    const int width = ScreenWidth, height = ScreenHeight;
    const TEnhancedVideoCell* nb = EnhancedVideoBuf.data();
    const TEnhancedVideoCell* ob = OldEnhancedVideoBuf.data();
    const bool margins = TerminalTable == ttXterm && marginAnswer != 0;
    scrollFinder.Find(nb, ob, width, height, rowChanged.data(), oldLayout.data(), margins, TerminalTable == ttXterm,
                      shownSignatures.data(), shownSignatureKnown.data(), scrollBands);
    for (const TScrollBand& b : scrollBands) {
        AppendScroll(u, b);
        ShiftShown(b);
    }
}

void TerminalUpdate(bool force)
{
    TUpdate u(updateBytes);

    const int width = ScreenWidth, height = ScreenHeight;
    const size_t cells = size_t(width) * height;
    if (cells == 0 || EnhancedVideoBuf.size() < cells || OldEnhancedVideoBuf.size() < cells)
        return;
    if (syncOutput)
        u.out += kSyncBegin;
    const size_t empty = u.out.size();
    if (oldLayout.size() != cells)
        RebuildOldLayout(cells);
    TEnhancedVideoBuf& newBuf = EnhancedVideoBuf;
    TEnhancedVideoBuf& oldBuf = OldEnhancedVideoBuf;
    // Marks counted in another row length say nothing about these rows.
    if (newBuf.Columns() != unsigned(width))
        newBuf.SetColumns(unsigned(width));
    if (oldBuf.Columns() != unsigned(width))
        oldBuf.SetColumns(unsigned(width));
    const TEnhancedVideoCell* nb = std::as_const(newBuf).data();
    const TEnhancedVideoCell* shown = std::as_const(oldBuf).data();
    const size_t rowBytes = size_t(width) * sizeof(TEnhancedVideoCell);

    // After an update both buffers hold the same bytes (below), so only the
    // rows written into either since then can differ. Cells have no
    // undefined bytes: a row with the same bytes is unchanged, and so is
    // its layout.
    rowChanged.resize(size_t(height));
    if (shownSignatures.size() != size_t(height)) {
        shownSignatures.assign(size_t(height), 0);
        shownSignatureKnown.assign(size_t(height), 0);
    }
    unknownFrom.assign(size_t(height), 0);
    unknownTo.assign(size_t(height), known.cellsKnown ? 0 : width);
    known.cellsKnown = true;
    for (int r = 0; r < height; ++r)
        rowChanged[size_t(r)] = (newBuf.RowMarked(size_t(r)) || oldBuf.RowMarked(size_t(r))) &&
                                std::memcmp(static_cast<const void*>(nb + size_t(r) * width),
                                            static_cast<const void*>(shown + size_t(r) * width), rowBytes) != 0;
    TEnhancedVideoCell* ob = oldBuf.data(); // the marks are cleared below
    if (!force && ScrollRegionsUsable() && unknownTo[0] == 0)
        ScrollMovedBands(u);

    const bool consTail = TerminalKind == tmCons && width >= 2 && height >= 1 && !(nb[cells - 2] == ob[cells - 2]);
    for (int r = 1; r <= height; ++r) {
        const int count = (TerminalKind == tmCons && r == height) ? width - 2 : width;
        const TEnhancedVideoCell* nrow = nb + size_t(r - 1) * width;
        TEnhancedVideoCell* orow = ob + size_t(r - 1) * width;
        uint8_t* layout = oldLayout.data() + size_t(r - 1) * width;
        const int uFrom = unknownFrom[size_t(r - 1)], uTo = unknownTo[size_t(r - 1)];
        u.runLength = 0;
        if (!force && uTo <= uFrom &&
            (!rowChanged[size_t(r - 1)] ||
             (rowChanged[size_t(r - 1)] == kRowRecheck &&
              std::memcmp(static_cast<const void*>(nrow), static_cast<const void*>(orow), rowBytes) == 0))) {
            u.mustSetPosition = true;
            continue;
        }
        // The blanks of one look the row ends in, from column trailFrom
        // (1-based): they can be erased to the end of the line.
        int trailFrom = count + 1;
        TLook trailLook;
        if (backColourErase && count == width && nrow[width - 1].IsUnit(u' ')) {
            trailLook = LookOf(nrow[width - 1]);
            trailFrom = width;
            while (trailFrom > 1 && nrow[trailFrom - 2].IsUnit(u' ') && BlankJoins(trailLook, LookOf(nrow[trailFrom - 2])))
                --trailFrom;
        }
        auto toLineEnd = [&](int c) { return c >= trailFrom && BlankJoins(u.runLook, trailLook); };
        const auto changedAt = [&](int c) {
            return force || (c > uFrom && c <= uTo) || !(nrow[c - 1] == orow[c - 1]);
        };
        bool skipNext = false;
        // A cell written over the left half of an old wide cluster makes the
        // terminal blank its right half, which must then be written again
        // even when unchanged.
        int forceColumn = 0;
        // Unchanged cells up to this column are sent again, being cheaper
        // than moving over them.
        int fillUntil = 0;
        // After a cluster of uncertain width, the cells it may have been
        // drawn over, up to this column, are written again.
        int overhangUntil = 0;
        int sentUntil = 0; // the later of the two
        const bool hasUnknown = uTo > uFrom;
        for (int c = 1; c <= count; ++c) {
            const TEnhancedVideoCell& n = nrow[c - 1];
            const TEnhancedVideoCell& o = orow[c - 1];
            const bool oldWideHere = layout[c - 1];
            if (skipNext) {
                skipNext = false;
                layout[c - 1] = 0;
                if (!o.SameBytes(n))
                    orow[c - 1] = n;
                continue;
            }
            int w = CellWidth(n);
            // A wide cluster with no room for its second half is a blank.
            const bool wideInLastColumn = w == 2 && c == width;
            if (wideInLastColumn)
                w = 1;
            layout[c - 1] = w == 2;
            if (!force && c != forceColumn && c > sentUntil && !(hasUnknown && c > uFrom && c <= uTo)) {
                bool unchanged = n == o;
                if (unchanged && w >= 2 && c < width)
                    unchanged = nrow[c] == orow[c];
                if (unchanged && !u.mustSetPosition && known.lookKnown) {
                    // Up to three cheap cells (printable ASCII or blanks,
                    // that need no change of look) before the next changed
                    // cell cost less than a cursor movement.
                    // The blanks sent would join the pending run, or start
                    // one in the look of the first of them.
                    bool runPending = u.runLength > 0;
                    TLook runLook = runPending ? u.runLook : known.look;
                    for (int j = c; j <= count && j < c + 3; ++j) {
                        const TEnhancedVideoCell& g = nrow[j - 1];
                        const char16_t unit = g.FirstUnit();
                        if (g.HoldsString() || layout[j - 1] || unit < 0x20 || unit > 0x7E)
                            break;
                        const TLook look = LookOf(g);
                        if (unit == u' ' ? !BlankJoins(runLook, look) : (runPending || !(look == known.look)))
                            break;
                        if (unit == u' ' && !runPending) {
                            runPending = true;
                            runLook = look;
                        }
                        if (j < count && changedAt(j + 1)) {
                            fillUntil = j;
                            sentUntil = std::max(sentUntil, j);
                            break;
                        }
                    }
                    unchanged = fillUntil < c;
                }
                if (unchanged) {
                    if (u.runLength > 0 && u.FlushRun(c, r, toLineEnd(c))) {
                        // Erased to the end of the line: the rest of the row
                        // is blanks of that look.
                        std::fill(layout + c - 1, layout + width, uint8_t(0));
                        CopyCells(orow + c - 1, nrow + c - 1, width - c + 1);
                        break;
                    }
                    if (!o.SameBytes(n))
                        orow[c - 1] = n; // equal cells take the new bytes too
                    u.mustSetPosition = true;
                    if (w == 2)
                        skipNext = true;
                    continue;
                }
            }
            if (u.mustSetPosition) {
                u.MoveTo(c, r);
                u.mustSetPosition = false;
            }
            // The last column this cell covers; if an old wide cluster starts
            // there, the column after it needs writing.
            if (w == 2) {
                if (c < width && layout[c])
                    forceColumn = c + 2;
            } else if (oldWideHere) {
                forceColumn = c + 1;
            }
            if (wideInLastColumn || n.IsUnit(u' ')) {
                TLook look = LookOf(n);
                if (u.runLength > 0 && !BlankJoins(u.runLook, look))
                    u.FlushRun(c, r, false, false, &look);
                if (u.runLength == 0)
                    u.runLook = look;
                ++u.runLength;
                orow[c - 1] = n;
                continue;
            }
            if (u.runLength > 0) {
                const TLook nextLook = LookOf(n);
                u.FlushRun(c, r, false, false, &nextLook);
            }
            const bool uncertain = WriteCell(u, n);
            orow[c - 1] = n;
            if (w == 2) {
                known.x = c + 2 > width ? -1 : c + 2;
                skipNext = true;
            } else {
                known.x = c + 1;
            }
            known.y = r;
            if (uncertain) {
                // Terminals draw this cluster at differing widths: the next
                // cell is placed absolutely, and the cells the cluster may
                // have covered are written again.
                known.x = -1;
                u.mustSetPosition = true;
                overhangUntil = std::max(overhangUntil, c + w - 1 + UncertainOverhang(n.TextView()));
                sentUntil = std::max(sentUntil, overhangUntil);
            }
        }
        if (u.runLength > 0)
            u.FlushRun(count + 1, r, toLineEnd(count + 1));
        if (force)
            ++u.pendingBreaks;
        else
            u.mustSetPosition = true;
        // The terminal now shows this row (the cons tail below).
        if (count < width)
            CopyCells(orow + count, nrow + count, width - count);
        shownSignatures[size_t(r - 1)] = TScrollFinder::RowSignature(orow, width);
        shownSignatureKnown[size_t(r - 1)] = 1;
    }
    u.pendingBreaks = 0;
    // Every row of the old buffer now has the new one's bytes.
    newBuf.ClearMarks();
    oldBuf.ClearMarks();

    if (consTail) {
        size_t last = cells - 1, before = cells - 2;
        u.MoveTo(width, height);
        u.out += '\b';
        WriteCell(u, NarrowCell(nb[last]));
        u.out += "\b\e[1@";
        WriteCell(u, NarrowCell(nb[before]));
        known.x = known.y = -1;
    }
    u.MoveTo(CursorX + 1, CursorY + 1);
    if (u.out.size() == empty)
        return; // nothing changed and the cursor is where it was
    if (syncOutput)
        u.out += kSyncEnd;
    TermWrite(u.out);
}

// ---- slots ----

void DriverUpdateScreen(bool force)
{
    if (TerminalKind == tmConsoleDevice && ConsoleDeviceHooks.Update) {
        ConsoleDeviceHooks.Update(force);
        OldEnhancedVideoBuf = EnhancedVideoBuf;
        EnhancedVideoBuf.ClearMarks();
        OldEnhancedVideoBuf.ClearMarks();
        oldLayout.clear();
    } else {
        TerminalUpdate(force); // brings OldEnhancedVideoBuf along row by row
    }
}

void DriverSetCursorType(uint16_t type)
{
    if (type == cursorType)
        return;
    cursorType = type;
    if (type == crHidden)
        SendCap(capCursorHidden);
    else if (type == crBlock)
        SendCap(capCursorBlock);
    else
        SendCap(capCursorNormal);
}

uint16_t DriverGetCursorType() { return cursorType; }
uint16_t DriverGetCapabilities() { return 7; }

void DriverSetCursorPos(uint16_t x, uint16_t y)
{
    if (x == CursorX && y == CursorY)
        return;
    if (TerminalKind == tmConsoleDevice && ConsoleDeviceHooks.SetCursor) {
        ConsoleDeviceHooks.SetCursor(x, y);
    } else {
        // From where the terminal's cursor is known to be; absolute when
        // that is not known.
        TOut out;
        AppendMove(out, known.x, known.y, x + 1, y + 1);
        TermWrite(out);
        known.x = x + 1;
        known.y = y + 1;
    }
    CursorX = x;
    CursorY = y;
}

void DriverClearScreen()
{
    oldLayout.clear(); // both buffers become blanks
    if (TerminalKind == tmConsoleDevice) {
        DriverUpdateScreen(true);
        return;
    }
    std::string out = "\e[0m";
    out += Cap(capClearScreen);
    TermWrite(out);
    // The terminal's own colours (not a look of the cells), the cursor at
    // home and every cell blank, as both buffers will be.
    known.lookKnown = false;
    known.x = known.y = 1;
    known.cellsKnown = true;
}

bool DriverSetVideoMode(const TVideoMode& mode)
{
    int cols = 0, rows = 0;
    if (!TermGetSize(cols, rows))
        return false;
    // The size asked for is the terminal's (as far as 16 bits hold it) or
    // the part of it the screen uses.
    const int usable = std::min(cols, kMaxScreenColumns), usableRows = std::min(rows, kMaxScreenRows);
    const auto fits = [](int asked, int size, int used) { return asked == used || asked == std::min(size, 0xFFFF); };
    if (!fits(mode.Row, rows, usableRows) || !fits(mode.Col, cols, usable))
        return false;
    ScreenWidth = uint16_t(usable);
    ScreenHeight = uint16_t(usableRows);
    ScreenColor = true;
    // Terminals move the cursor and rearrange what they show when resized.
    InvalidateTerminalState();
    return true;
}

// What an update may leave switched on if it is cut off half-way: the end
// of a synchronized frame, a scroll region, left and right margins.
std::string_view UpdateRestoreBytes()
{
    if (TerminalKind != tmOrdinary)
        return "";
    if (TerminalProfile().ModeRequests)
        return "\e[?2026l\e[r\e[?69l";
    return ScrollRegionsUsable() ? "\e[r" : "";
}

void RegisterEmergencyRestore();

// What the update relies on beyond the family's table: whether erasing
// fills with the current background (the profile knows), and whether the
// terminal knows synchronized output (mode 2026) and left and right margins
// (mode 69), which it is asked in the query batch (terminal/termquery.h)
// with the rest of what the profile takes from answers. Only where the
// profile says the terminal answers mode requests, and only while the input
// does not echo, so that an answer never shows up on the screen. Then the
// kitty keyboard protocol where the terminal answered its query, and focus
// reports where the profile has them.
void LearnTerminalFeatures()
{
    const TTerminalProfile& profile = TerminalProfile();
    backColourErase = TerminalKind == tmOrdinary && profile.BackColourErase;
    if (!profile.ModeRequests || TerminalKind != tmOrdinary)
        return;
    termios t{};
    if (tcgetattr(TerminalInputFd, &t) != 0 || (t.c_lflag & ECHO))
        return;
    TermWrite(kTerminalQueryBatch);
    AwaitTerminalAnswers(kTerminalQueryWaitMs);
    std::string on;
    if (profile.KittyKeyboard) {
        on += kKittyKeyboardPush;
        kittyPushed = true;
    }
    if (profile.WantsFocusReports()) {
        on += kFocusReportsOn;
        focusReportsOn = true;
    }
    if (on.empty())
        return;
    TermWrite(on);
    RegisterEmergencyRestore();
}

// Undoes what LearnTerminalFeatures switched on.
std::string UnlearnBytes()
{
    std::string off;
    if (focusReportsOn)
        off += kFocusReportsOff;
    if (kittyPushed)
        off += kKittyKeyboardPop;
    return off;
}

// Every update switches automatic wrap off; the shell behind the program
// expects it on again.
constexpr std::string_view kWrapOn = "\e[?7h";
// Bracketed paste where the profile has it: the terminal marks pasted
// text, so the keyboard takes it as text and never as keys.
constexpr std::string_view kPasteOn = "\e[?2004h";
constexpr std::string_view kPasteOff = "\e[?2004l";

bool BracketsPaste() { return TerminalProfile().BracketedPaste && TerminalKind != tmConsoleDevice; }

// What puts the terminal back if the process dies without shutting down.
void RegisterEmergencyRestore()
{
    std::string bytes(UpdateRestoreBytes());
    bytes += "\e[0m";
    bytes += Cap(capExitLineDrawing);
    bytes += Cap(capCursorHome);
    // Shown, its blinking left as the user's settings have it.
    if (TerminalTable == ttXterm) {
        bytes += "\e[?25h";
    } else {
        bytes += Cap(capCursorNormal);
        bytes += Cap(capCursorReset);
    }
    bytes += kWrapOn;
    if (BracketsPaste())
        bytes += kPasteOff;
    bytes += UnlearnBytes();
    bytes += Cap(capExitAltScreen);
    TermSetRestoreBytes(rsScreen, bytes);
    if (haveSettings)
        TermSetRestoreSettings(rsScreen, TerminalOutputFd, &startupSettings);
}

void DriverInit()
{
    // The width tables are built once, here rather than in an update.
    ExtendedGraphemeClusterDisplayWidth(u"\u6253");
    IsZeroWidthCodePoint(0x301);
    InvalidateTerminalState();
    const TTerminalProfile& profile = ResolveTerminalProfile();
    ForgetTerminalAnswers();
    kittyPushed = focusReportsOn = false;
    backColourErase = false;
    termios t{};
    if (tcgetattr(TerminalInputFd, &t) != 0) {
        ErrorCode = errVioNotTerminal;
        return;
    }
    if (tcgetattr(TerminalOutputFd, &startupSettings) != 0) {
        // Escape sequences must not go into a file or a pipe.
        ErrorCode = errVioOutputNotTerminal;
        return;
    }
    haveSettings = true;
    startupWasRaw = IsRaw(startupSettings);

    TerminalKind = tmOrdinary;
    TerminalTable = ttVt100;
    OutputCodePage = profile.Utf8 ? uint16_t(cpUtf8) : uint16_t(cpLatin1);
    if (ConsoleNumber >= 0 && OutputCodePage != cpUtf8 && ConsoleDeviceHooks.Open && ConsoleDeviceHooks.Open()) {
        TerminalKind = tmConsoleDevice;
        OutputCodePage = 437;
    }
    TerminalTable = profile.Table;
    BrightViaHighCodes = profile.Bright == bcHighCodes;
    BrightViaBold = profile.Bright == bcBold;
    if (TerminalTable == ttCons)
        TerminalKind = tmCons;
    if (TerminalKind != tmConsoleDevice && OutputCodePage != cpUtf8) {
        if (TerminalTable == ttLinux) {
            TermWrite("\e%@\e(U\e[3h");
            OutputCodePage = 437;
        } else {
            TermWrite("\e%@\e(B");
        }
    }

    int cols = 0, rows = 0;
    TermGetSize(cols, rows);
    if (cols == 0) cols = 80;
    if (rows == 0) rows = 25;
    ScreenWidth = uint16_t(std::min(cols, kMaxScreenColumns));
    ScreenHeight = uint16_t(std::min(rows, kMaxScreenRows));
    CursorX = CursorY = 0;
    cursorType = 255;
    ScreenColor = true;

    if (TerminalKind != tmConsoleDevice) {
        SendCap(capEnterAltScreen);
        if (BracketsPaste())
            TermWrite(kPasteOn);
        SendCap(capCursorHome);
        SendCap(capCursorNormal);
        SendCap(capCursorReset);
        SetCursorType(crUnderline);
        if (TerminalKind == tmCons)
            SendCap(capWrapOff);
    }
    lineDrawOn = Cap(capEnterLineDrawing);
    lineDrawOff = Cap(capExitLineDrawing);
    if (!lineDrawOn.empty() && !lineDrawOff.empty())
        SendCap(capCharsetSetup);

    tcgetattr(TerminalOutputFd, &runningSettings);
    if (startupWasRaw)
        MakeRaw(runningSettings);
    tcsetattr(TerminalOutputFd, TCSANOW, &runningSettings);

    if (OutputCodePage == 437 || OutputCodePage == 850 || OutputCodePage == 852 || OutputCodePage == 866) {
        if (const char* font = std::getenv("CONSOLEFONT_CP")) {
            std::string up(font);
            for (char& ch : up)
                if (ch >= 'a' && ch <= 'z')
                    ch = char(ch - 'a' + 'A');
            if (up == "CP437")
                OutputCodePage = 437;
            else if (up == "CP850")
                OutputCodePage = 850;
        }
    }
    switch (OutputCodePage) {
    case 28591: ActiveCodePage = 850; break;
    case 28592: ActiveCodePage = 852; break;
    case 28595: ActiveCodePage = 866; break;
    case 437: case 850: case 852: case 866: ActiveCodePage = OutputCodePage; break;
    default: ActiveCodePage = 437; break;
    }
    RegisterEmergencyRestore();
    LearnTerminalFeatures();
}

void DriverDone()
{
    InvalidateTerminalState();
    if (haveSettings)
        tcsetattr(TerminalOutputFd, TCSANOW, &runningSettings);
    SetCursorType(crUnderline);
    if (TerminalKind == tmConsoleDevice) {
        SetCursorPos(0, 0);
        if (ConsoleDeviceHooks.Close)
            ConsoleDeviceHooks.Close();
    } else {
        std::string out;
        out += Cap(capCursorHome);
        out += Cap(capCursorNormal);
        out += Cap(capCursorReset);
        out += "\e[H";
        out += kWrapOn;
        if (BracketsPaste())
            out += kPasteOff;
        out += UnlearnBytes();
        out += Cap(capExitAltScreen);
        if (TerminalTable == ttLinux && OutputCodePage != cpUtf8)
            out += "\e(K";
        TermWrite(out);
    }
    lineDrawOn.clear();
    lineDrawOff.clear();
    kittyPushed = focusReportsOn = false;
    if (haveSettings) {
        termios current{}, restore = startupSettings;
        if (tcgetattr(TerminalOutputFd, &current) == 0 && IsRaw(current))
            MakeRaw(restore);
        tcsetattr(TerminalOutputFd, TCSANOW, &restore);
        haveSettings = false;
    }
    TermClearRestore(rsScreen);
}

} // namespace

TTerminalTable TerminalTableFor(const char* term) { return TerminalProfileFor(term).Table; }

char LineDrawingChar(char16_t c)
{
    switch (c) {
    case 0x00A3: return '}';
    case 0x00B0: return 'f';
    case 0x00B1: return 'g';
    case 0x00B7: return '~';
    case 0x03A0: return '{';
    case 0x2260: return '|';
    case 0x2264: return 'y';
    case 0x2265: return 'z';
    case 0x23BA: return 'o';
    case 0x23BB: return 'p';
    case 0x23BC: return 'r';
    case 0x23BD: return 's';
    case 0x2409: return 'b';
    case 0x240A: return 'e';
    case 0x240B: return 'i';
    case 0x240C: return 'c';
    case 0x240D: return 'd';
    case 0x2424: return 'h';
    case 0x2500: case 0x2550: return 'q';
    case 0x2502: case 0x2551: return 'x';
    case 0x250C: return 'l';
    case 0x2510: return 'k';
    case 0x2514: return 'm';
    case 0x2518: return 'j';
    case 0x251C: return 't';
    case 0x2524: return 'u';
    case 0x252C: return 'w';
    case 0x2534: return 'v';
    case 0x253C: return 'n';
    case 0x2580: case 0x2584: return 'a';
    case 0x25C6: return '`';
    default: break;
    }
    if (c >= 0x2552 && c <= 0x256C) {
        static const char letters[] = "lllkkkmmmjjjtttuuuwwwvvvnnn";
        return letters[c - 0x2552];
    }
    if (c >= 0x2591 && c <= 0x2593)
        return 'a';
    return 0;
}

TVideoDriver TerminalVideoDriver()
{
    TVideoDriver d;
    d.InitEnhancedDriver = DriverInit;
    d.DoneDriver = DriverDone;
    d.UpdateScreen = DriverUpdateScreen;
    d.ClearScreen = DriverClearScreen;
    d.SetVideoMode = DriverSetVideoMode;
    d.SetCursorPos = DriverSetCursorPos;
    d.GetCursorType = DriverGetCursorType;
    d.SetCursorType = DriverSetCursorType;
    d.GetCapabilities = DriverGetCapabilities;
    return d;
}

void InstallTerminalDriver()
{
    SetVideoDriver(TerminalVideoDriver());
}

void InvalidateTerminalState()
{
    known = TKnownState{};
}

void TerminalModeAnswer(unsigned mode, unsigned state) { TerminalProfileModeAnswer(mode, state); }

bool SynchronizedOutput() { return syncOutput; }
bool LeftRightMarginsUsable() { return marginAnswer != 0 && TerminalTable == ttXterm; }

void DecodeTerminalAnswer()
{
    // After "\e[?": parameter bytes, intermediate bytes, one final byte.
    unsigned params[2] = {0, 0};
    int index = 0;
    bool dollar = false;
    for (int length = 0; length < 64; ++length) {
        uint8_t c;
        if (!KeyboardReadByte(c, kTerminalAnswerWaitMs))
            return; // cut off: dropped
        if (c >= '0' && c <= '9') {
            if (index < 2 && params[index] < 100000)
                params[index] = params[index] * 10 + unsigned(c - '0');
        } else if (c == ';') {
            ++index;
        } else if (c >= 0x3C && c <= 0x3F) {
            // other parameter bytes: not part of an answer we asked for
            index = 2;
        } else if (c >= 0x20 && c <= 0x2F) {
            dollar = c == '$';
        } else if (c >= 0x40 && c <= 0x7E) {
            if (c == 'y' && dollar && index == 1)
                TerminalModeAnswer(params[0], params[1]);
            else if (c == 'u' && !dollar && index == 0)
                TerminalProfileKittyAnswer(params[0]);
            else if (c == 'c' && !dollar)
                TerminalProfileAttributesAnswer();
            return;
        } else {
            KeyboardPutBackByte(c); // not part of a control sequence
            return;
        }
    }
}

} // namespace korvane
