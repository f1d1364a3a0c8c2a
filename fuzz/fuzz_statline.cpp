// Parses /proc stat lines. Two kinds of input:
//
// - A first byte below 0x80: the input is the line itself, arbitrary text.
//   Parsing must end without reading outside the text, and a line it
//   accepts keeps its answer when more is put before the command name's
//   closing parenthesis.
// - A first byte of 0x80 or more: the input describes a line, which the
//   target writes the way the kernel does: the process id, the command name
//   in parentheses (any bytes, spaces, digits and parentheses among them),
//   the state letter, then the numeric fields. The parser must read back
//   the parent id and the terminal number the description gave, and refuse
//   a line with fewer than four fields after the state.
//
//   Layout: the flag byte, the command name's length and bytes, the state
//   (an index into the kernel's letters), the parent id and the terminal
//   number (32 bits each, signed), the number of further fields and those
//   fields (64 bits each; bit 63 of the first byte's choice makes them
//   negative or huge).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "support.h"
#include "terminal/console.h"

using namespace korvane;
using korvane::fuzz::Check;
using korvane::fuzz::TByteReader;

namespace {

void RawLine(const uint8_t* data, size_t size)
{
    std::string line(reinterpret_cast<const char*>(data), size);
    long parent = 0, tty = 0;
    if (!ParseStatLine(line, parent, tty))
        return;
    Check(line.rfind(')') != std::string::npos, "accepted without a command name");
    // A longer command name (with spaces, digits and parentheses) changes
    // nothing when the parse stopped after it.
    long parent2 = 0, tty2 = 0;
    std::string longer = line;
    longer.insert(0, "9 (x) 1 2 3 4) ");
    Check(ParseStatLine(longer, parent2, tty2) && parent2 == parent && tty2 == tty,
          "a longer command name changed the answer");
}

void DescribedLine(const uint8_t* data, size_t size)
{
    TByteReader in(data, size);
    const uint8_t flags = in.Byte();
    std::string comm;
    for (size_t n = in.Below(40); n > 0; --n) {
        char c = char(in.Byte());
        comm += c == '\n' || c == '\0' ? ')' : c; // one line, no terminator
    }
    static const char States[] = "RSDZTtXxKWPI";
    const char state = States[in.Below(sizeof States - 1)];
    const int32_t parent = int32_t(in.Word() | (uint32_t(in.Word()) << 16));
    const int32_t tty = int32_t(in.Word() | (uint32_t(in.Word()) << 16));
    const unsigned more = in.Below(60);

    std::string line = std::to_string(in.Word()) + " (" + comm + ") " + state;
    // The fields after the state, nearest first: parent, process group,
    // session, terminal, then the rest.
    std::vector<std::string> fields = {std::to_string(parent), std::to_string(in.Word()),
                                       std::to_string(in.Word()), std::to_string(tty)};
    for (unsigned i = 0; i < more; ++i) {
        const uint64_t v = in.Wide();
        fields.push_back((flags & 0x40) && (v & 1) ? "-" + std::to_string(v >> 1) : std::to_string(v));
    }
    const size_t given = (flags & 0x20) ? in.Below(4) : fields.size(); // sometimes cut short
    for (size_t i = 0; i < given && i < fields.size(); ++i)
        line += " " + fields[i];

    long readParent = -7, readTty = -7;
    const bool ok = ParseStatLine(line, readParent, readTty);
    if (given < 4) {
        Check(!ok, "a line with fewer than four fields after the state was accepted");
        return;
    }
    Check(ok, "a well-formed stat line was refused");
    Check(readParent == parent, "the parent id read back differs");
    Check(readTty == tty, "the terminal number read back differs");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0 && data[0] >= 0x80)
        DescribedLine(data, size);
    else
        RawLine(data, size);
    return 0;
}
