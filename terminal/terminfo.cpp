#include "terminal/terminfo.h"

#include <unistd.h>

// terminfo's header defines macros with common names: included last.
#include <term.h>

namespace korvane {

namespace {

// A string capability without its padding; empty when absent.
std::string String(const char* name)
{
    const char* s = tigetstr(name);
    if (s == nullptr || s == reinterpret_cast<const char*>(-1))
        return {};
    std::string out;
    for (const char* p = s; *p; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* end = p + 2;
            while (*end && *end != '>')
                ++end;
            if (*end == '>') {
                p = end;
                continue;
            }
        }
        out += *p;
    }
    return out;
}

// The screen driver's capabilities and the terminfo strings that give them.
struct TCapName {
    TTerminalCapability Cap;
    const char* Name;
};
constexpr TCapName CapNames[] = {
    {capEnterLineDrawing, "smacs"}, {capExitLineDrawing, "rmacs"}, {capClearScreen, "clear"},
    {capCursorHome, "home"},        {capCursorNormal, "cnorm"},    {capCursorReset, "cnorm"},
    {capCursorBlock, "cvvis"},      {capCursorHidden, "civis"},    {capEnterAltScreen, "smcup"},
    {capExitAltScreen, "rmcup"},    {capWrapOff, "rmam"},          {capCharsetSetup, "enacs"},
};

// The keys read from the entry, with their scan codes (as the sequence
// table gives them).
struct TKeyName {
    const char* Name;
    uint8_t Scan;
};
constexpr TKeyName KeyNames[] = {
    {"kf1", 0x3B},   {"kf2", 0x3C},   {"kf3", 0x3D},   {"kf4", 0x3E},   {"kf5", 0x3F},  {"kf6", 0x40},
    {"kf7", 0x41},   {"kf8", 0x42},   {"kf9", 0x43},   {"kf10", 0x44},  {"kf11", 0x85}, {"kf12", 0x86},
    {"kcuu1", 0x48}, {"kcud1", 0x50}, {"kcuf1", 0x4D}, {"kcub1", 0x4B}, {"khome", 0x47}, {"kend", 0x4F},
    {"kpp", 0x49},   {"knp", 0x51},   {"kich1", 0x52}, {"kdch1", 0x53}, {"kb2", 0x4C},  {"kcbt", 0x0F},
};

} // namespace

bool ReadTerminfo(const char* term, TTerminfoEntry& entry)
{
    if (!term || !*term)
        return false;
    int err = 0;
    if (setupterm(term, STDOUT_FILENO, &err) != 0) // 0: OK
        return false;
    entry = TTerminfoEntry{};
    for (const TCapName& c : CapNames)
        entry.Caps[c.Cap] = String(c.Name);
    const int colours = tigetnum("colors");
    entry.Colours = colours > 0 ? colours : 0;
    entry.DirectColour = tigetflag("RGB") > 0 || tigetflag("Tc") > 0;
    for (const TKeyName& k : KeyNames) {
        std::string seq = String(k.Name);
        // Only sequences: single bytes are characters the reader knows.
        if (seq.size() > 1 && seq[0] == '\x1b')
            entry.Keys.push_back({std::move(seq), k.Scan});
    }
    del_curterm(cur_term);
    return true;
}

} // namespace korvane
