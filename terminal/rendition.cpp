#include "terminal/rendition.h"

#include "terminal/termdriver.h"

namespace korvane::output {

namespace {

const char colourDigit[] = "04261537";

// PC colour index (bit 0 blue, 1 green, 2 red, 3 bright) as the terminal's
// palette index; 16..255 are the same in both.
unsigned AnsiIndex(unsigned c)
{
    return c < 16 ? unsigned(colourDigit[c & 7] - '0') + (c & 8) : c;
}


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

} // namespace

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

} // namespace korvane::output
