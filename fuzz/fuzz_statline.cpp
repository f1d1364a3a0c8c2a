// Parses arbitrary text as a /proc stat line. Parsing must end without
// reading outside the text, and a line it accepts keeps its answer when
// more is put before the command name's closing parenthesis.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "terminal/console.h"

using namespace korvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string line(reinterpret_cast<const char*>(data), size);
    long parent = 0, tty = 0;
    if (!ParseStatLine(line, parent, tty))
        return 0;
    size_t close = line.rfind(')');
    if (close == std::string::npos)
        std::abort(); // accepted without a command name
    // A longer command name (with spaces, digits and parentheses) changes
    // nothing when the parse stopped after it.
    long parent2 = 0, tty2 = 0;
    std::string longer = line;
    longer.insert(0, "9 (x) 1 2 3 4) ");
    if (!ParseStatLine(longer, parent2, tty2) || parent2 != parent || tty2 != tty)
        std::abort();
    return 0;
}
