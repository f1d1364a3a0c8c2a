#include "terminal/cursormoves.h"

#include "terminal/profile.h"
#include "terminal/termdriver.h"
#include "terminal/video.h"

namespace korvane::output {

// Where the terminal moves to an absolute row (VPA) or column (CHA) alone.
bool AbsoluteRowAndColumn() { return TerminalProfile().AbsoluteMoves; }

// Cursor movement between 1-based positions, the shortest of: CR LF, an
// absolute position (CUP, row alone for the first column, "\e[H" for home),
// or a vertical part (relative, or the row alone) followed by a horizontal
// part (CR, BS, relative, or the column alone). An unknown row is -1; the
// column alone can be unknown (-1) after a wide cluster that ended at the
// right margin, where terminals disagree on where the cursor stops, and
// after a cluster they draw at differing widths.
// Horizontal tabs that take the cursor from column ox to x (1-based) on a
// terminal with a stop every 8 columns, or 0 when tabs do not end there.
namespace {

int TabsBetween(int ox, int x)
{
    if (ox <= 0 || x <= ox || (x - 1) % 8 != 0 || x > ScreenWidth || !TerminalProfile().TabStopsEvery8)
        return 0;
    return (x - 1) / 8 - (ox - 1) / 8;
}

} // namespace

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
        const int tabs = TabsBetween(ox, x);
        if (x == 1) {
            out += '\r';
        } else if (x == ox - 1) {
            out += '\b';
        } else if (tabs > 0 && tabs <= 2) {
            out.append(size_t(tabs), '\t'); // shorter than any sequence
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
        } else if (const int tabs = TabsBetween(ox, x); tabs > 0 && tabs <= 2) {
            for (int i = 0; i < tabs; ++i)
                horizontal.Add('\t');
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

} // namespace korvane::output
