#pragma once
// Screens as a terminal shows them: each displayed character with its
// colours, read from the in-memory screen, from tmux's capture-pane -e or
// from the xterm.js emulator, so end-to-end tests compare any two of them.
#include <string>
#include <vector>

#include "support/tmux_pane.h"
#include "support/xtermjs_screen.h"

namespace korvane::test {

// One displayed character: a cluster with its colours as terminal colour
// numbers (0..15 in the terminal's order, 16..255 the rest of the palette;
// -1 the default).
struct Shown {
    std::u16string text;
    int fg = -1, bg = -1;
};
using Shot = std::vector<std::vector<Shown>>;

// Colour number of a cell colour (black, blue, green, cyan, red, magenta,
// brown, light grey, then the bright ones) in the terminal's order.
int TerminalColour(int c);
// The in-memory screen (EnhancedVideoBuf).
Shot FromMemory();
// capture-pane -e output: UTF-8 text and SGR sequences, the colours
// carried on from one row to the next as tmux writes them; 25 rows.
Shot FromCapture(const std::string& capture);
// What the xterm.js terminal shows (the right halves of wide characters
// left out).
Shot FromXtermJs(const XtermJsScreen& screen);
// The emulator's rows as UTF-8 text, trailing blanks removed, as
// TmuxPane::Rows gives a pane's.
Screen RowsOf(const XtermJsScreen& screen);
// The emulator's rows numbered, for failure messages.
std::string DumpXtermJs(const XtermJsScreen& screen);
// Empty when the pane shows the expected screen; else the first difference
// (text of every row; background of every cell, foreground of every cell
// that shows a character).
std::string Difference(const Shot& expected, const Shot& pane);

} // namespace korvane::test
