#include "terminal/clusterout.h"

#include <algorithm>
#include <unicode/utf16.h>

#include "terminal/profile.h"
#include "terminal/termdriver.h"
#include "terminal/unicode.h"
#include "terminal/video.h"

namespace korvane::output {

namespace {

// The switch strings: run-time state of the driver, set at its start and
// cleared at its stop and by the start's reset.
struct TLineDrawing {
    std::string On, Off;
};
TLineDrawing Ld;

} // namespace

std::string& LineDrawOn = Ld.On;
std::string& LineDrawOff = Ld.Off;

namespace {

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

// The text with its controls dealt with: a leading one becomes its glyph
// alone (in buf), later ones are dropped (the copy goes to safe).
std::u16string_view WithoutControls(std::u16string_view text, char16_t* buf, std::u16string& safe)
{
    if (!text.empty() && IsControl(text[0])) {
        buf[0] = ControlGlyph(text[0]);
        return std::u16string_view(buf, 1);
    }
    for (size_t i = 1; i < text.size(); ++i) {
        if (IsControl(text[i])) {
            // Rare: copy once without the controls.
            for (char16_t ch : text)
                if (!IsControl(ch))
                    safe += ch;
            return safe;
        }
    }
    return text;
}

bool AppendUtf8Cluster(TOut& out, std::u16string_view text)
{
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
    // A joiner that ends the cluster joins nothing and shows nothing,
    // but tmux would join whatever is printed next, anywhere, to this
    // cell: it is left out.
    std::u16string_view sent = text;
    while (sent.size() > 1 && sent.back() == 0x200D)
        sent.remove_suffix(1);
    AppendUtf8To(out, sent);
    const bool marksCombine = TerminalProfile().MarksCombine;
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

// A single-byte terminal shows one byte per column, so a cluster gets
// exactly its width in bytes: its composed form when that is one
// character (e + U+0301 is é), else its base character alone, and a wide
// one a blank after it.
void AppendSingleByteCluster(TOut& out, std::u16string_view text)
{
    if (text.empty()) {
        out += ' ';
        return;
    }
    if (text.size() == 1) {
        char16_t c = text[0];
        if (c < 0x80) {
            out += char(c);
            return;
        }
        if (!LineDrawOn.empty() && !LineDrawOff.empty()) {
            if (char letter = LineDrawingChar(c)) {
                out += LineDrawOn;
                out += letter;
                out += LineDrawOff;
                return;
            }
        }
    }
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
}

} // namespace

// Appends the bytes of one cell's text. A cell is one column (two for a
// wide cluster), so the text is made into something the terminal draws in
// that place: a cluster of control characters (CR LF) becomes the one glyph
// of its first, controls after the first character are dropped, and a text
// that starts with a mark, which the terminal would join to the cell before,
// gets a no-break space to sit on. True when terminals may still disagree
// on the width of what was written.
bool AppendCluster(TOut& out, std::u16string_view text)
{
    char16_t buf[1];
    std::u16string safe;
    text = WithoutControls(text, buf, safe);
    if (OutputCodePage == cpUtf8)
        return AppendUtf8Cluster(out, text);
    AppendSingleByteCluster(out, text);
    return false;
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

// A cell whose cluster terminals may draw at another width than its own
// or join in part to the cell before it (tmux puts what follows a joiner
// into the cell on its left): as AppendCluster finds it.
bool UncertainCell(const TEnhancedVideoCell& cell)
{
    if (OutputCodePage != cpUtf8)
        return false;
    if (!cell.HoldsString()) {
        const char16_t unit = cell.FirstUnit();
        return unit >= 0x300 && !U16_IS_SURROGATE(unit) && IsZeroWidthCodePoint(unit);
    }
    return ClusterWidthUncertain(cell.TextView(), TerminalProfile().MarksCombine);
}

} // namespace korvane::output
