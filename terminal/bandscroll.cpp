#include "terminal/bandscroll.h"

#include "terminal/cursormoves.h"
#include "terminal/profile.h"
#include "terminal/rowdiff.h"
#include "terminal/video.h"

namespace korvane::output {

namespace {

// The answer to the left and right margins request (mode 69), kept in the
// profile: 1 or 2 when the mode is known.
const int& marginAnswer = ActiveTerminalProfile.LeftRightMargins;

} // namespace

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
    const bool scrollCommands = TerminalProfile().ScrollCommands;
    if (scrollCommands) {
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
    } else if (!scrollCommands) {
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

} // namespace korvane::output
