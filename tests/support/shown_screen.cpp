/*
 * Turns three sources of screen content (the video cell buffer, a tmux capture and the xterm.js
 * emulator) into one form, a Shot, so that any two can be compared. Each reader gives one entry
 * per displayed cluster, wide ones included, with colours in the terminal's numbering. Difference
 * then takes two shots and reports the first mismatch, a row's text before its colours. RowsOf and
 * DumpXtermJs serve plain text checks and failure messages instead.
 */
#include "support/shown_screen.h"

#include <cstdlib>

#include "terminal/unicode.h"
#include "terminal/video.h"

namespace korvane::test {

// Colour numbers of the cell colours (black, blue, green, cyan, red,
// magenta, brown, light grey, then the bright ones) in the terminal's order.
int TerminalColour(int c)
{
    static const int base[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    // The two orders differ by swapping the red and blue bits, and bit 3 (bright) passes through:
    // 1 gives 4, 9 gives 4 + 8 = 12, 14 gives 3 + 8 = 11.
    return base[c & 7] + (c & 8);
}

Shot FromMemory()
{
    Shot shot;
    for (unsigned y = 0; y < ScreenHeight; ++y) {
        std::vector<Shown> row;
        for (unsigned x = 0; x < ScreenWidth; ++x) {
            const TEnhancedVideoCell& c = EnhancedVideoBuf[CellIndex(x, y)];
            row.push_back({c.Text(), TerminalColour(c.ForegroundColor()), TerminalColour(c.BackgroundColor())});
            // The cell after a wide cluster is its right half; stepping over it keeps one entry
            // per cluster, as the other two readers do.
            if (ExtendedGraphemeClusterDisplayWidth(c.TextView()) == 2)
                ++x;
        }
        shot.push_back(std::move(row));
    }
    return shot;
}

// Reads capture-pane -e output: UTF-8 text and SGR sequences, the colours
// carried on from one row to the next as tmux writes them.
Shot FromCapture(const std::string& capture)
{
    Shot shot;
    int fg = -1, bg = -1;
    size_t i = 0;
    std::string line;
    // Turns the bytes gathered so far into clusters in the colours now in force, so it has to run
    // before a sequence changes fg or bg and before a row is closed.
    auto flushText = [&](std::vector<Shown>& row) {
        const std::u16string text = Utf8ToUtf16(line);
        line.clear();
        ForEachCluster(text, [&](std::u16string_view c) { row.push_back({std::u16string(c), fg, bg}); });
    };
    std::vector<Shown> row;
    while (i < capture.size()) {
        const char ch = capture[i];
        if (ch == '\n') {
            flushText(row);
            shot.push_back(std::move(row));
            row.clear();
            ++i;
            continue;
        }
        if (ch == '\x1b' && i + 1 < capture.size() && capture[i + 1] == '[') {
            flushText(row);
            size_t end = capture.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", i + 2);
            // A sequence cut off by the end of the capture has no final letter; parsing stops and
            // the rows read so far are kept.
            if (end == std::string::npos)
                break;
            if (capture[end] == 'm') {
                std::vector<int> params;
                std::string p = capture.substr(i + 2, end - i - 2);
                size_t at = 0;
                // Runs at least once, so an empty list as in "\x1b[m" yields one parameter, 0,
                // which resets both colours. "1;31" yields 1, which matches no branch, and 31,
                // which sets fg to 1.
                do {
                    const size_t semi = p.find(';', at);
                    params.push_back(std::atoi(p.substr(at, semi - at).c_str()));
                    at = semi == std::string::npos ? semi : semi + 1;
                } while (at != std::string::npos);
                for (size_t k = 0; k < params.size(); ++k) {
                    const int v = params[k];
                    if (v == 0) {
                        fg = bg = -1;
                    } else if (v >= 30 && v <= 37) {
                        fg = v - 30;
                    } else if (v >= 90 && v <= 97) {
                        fg = v - 90 + 8;
                    } else if (v == 39) {
                        fg = -1;
                    } else if (v >= 40 && v <= 47) {
                        bg = v - 40;
                    } else if (v >= 100 && v <= 107) {
                        bg = v - 100 + 8;
                    } else if (v == 49) {
                        bg = -1;
                    } else if ((v == 38 || v == 48) && k + 2 < params.size() && params[k + 1] == 5) {
                        (v == 38 ? fg : bg) = params[k + 2];
                        // Steps over the 5 and the palette number. Without it, 38;5;44 would set
                        // fg to 44 and then read the 44 again as background 4.
                        k += 2;
                    }
                }
            }
            i = end + 1;
            continue;
        }
        line += ch;
        ++i;
    }
    flushText(row);
    if (!row.empty())
        shot.push_back(std::move(row));
    // Pads a short capture with empty rows and cuts a long one, because Difference indexes the
    // pane by the expected screen's row numbers.
    shot.resize(25);
    return shot;
}

// What the xterm.js terminal shows, cell by cell (the right halves of wide
// characters left out).
Shot FromXtermJs(const XtermJsScreen& screen)
{
    Shot shot;
    for (int y = 0; y < screen.Rows(); ++y) {
        std::vector<Shown> row;
        for (int x = 0; x < screen.Columns(); ++x) {
            const VtermCell c = screen.Cell(x, y);
            // Width 0 marks the right half of a wide character, whose text is already in the entry
            // before it.
            if (c.width == 0)
                continue;
            row.push_back({c.text, c.fg, c.bg});
        }
        shot.push_back(std::move(row));
    }
    return shot;
}

Screen RowsOf(const XtermJsScreen& screen)
{
    Screen rows;
    for (int y = 0; y < screen.Rows(); ++y) {
        std::string row;
        AppendUtf8(row, screen.RowText(y));
        while (!row.empty() && row.back() == ' ')
            row.pop_back();
        rows.push_back(row);
    }
    return rows;
}

std::string DumpXtermJs(const XtermJsScreen& screen) { return Dump(RowsOf(screen)); }

namespace {

std::string Utf8(const std::u16string& s)
{
    std::string out;
    AppendUtf8(out, s);
    return out;
}

std::string RowText(const std::vector<Shown>& row)
{
    std::u16string s;
    for (const Shown& c : row)
        s += c.text;
    // Trailing blanks are dropped so that a row padded to full width equals one whose capture ends
    // at the last character.
    while (!s.empty() && s.back() == u' ')
        s.pop_back();
    return Utf8(s);
}

} // namespace

// Empty when the pane shows the expected screen; else the first difference.
std::string Difference(const Shot& expected, const Shot& pane)
{
    // The expected shot sets the number of rows compared, so pane must have at least as many.
    for (size_t y = 0; y < expected.size(); ++y) {
        const auto& want = expected[y];
        const auto& got = pane[y];
        if (RowText(want) != RowText(got))
            return "row " + std::to_string(y) + " text\n  want: " + RowText(want) + "\n  pane: " + RowText(got);
        // Rows with equal trimmed text can still differ in length, so the loop ends with the
        // shorter one.
        for (size_t x = 0; x < got.size() && x < want.size(); ++x) {
            // A blank shows no foreground, so only its background has to match.
            const bool blank = want[x].text == u" ";
            if (want[x].bg != got[x].bg || (!blank && want[x].fg != got[x].fg))
                return "row " + std::to_string(y) + " cell " + std::to_string(x) + " \"" + Utf8(want[x].text) +
                       "\" colours: want " + std::to_string(want[x].fg) + "/" + std::to_string(want[x].bg) +
                       ", pane " + std::to_string(got[x].fg) + "/" + std::to_string(got[x].bg);
        }
    }
    return {};
}

} // namespace korvane::test
