#pragma once
// Cells of the in-memory screen as UTF-8 text, to compare with the rows the
// demo's boxes are expected to show (the same rows its end-to-end tests
// compare with the terminal's).
#include <string>

#include "support/screen_fixture.h"
#include "terminal/unicode.h"

namespace korvane::test {

// w cells of row y from column x.
inline std::string Utf8Columns(const MemoryScreen& screen, int x, int y, int w)
{
    std::string out;
    AppendUtf8(out, Columns(screen, x, y, w));
    return out;
}

} // namespace korvane::test
