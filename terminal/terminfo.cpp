#include "terminal/terminfo.h"

#include <unistd.h>

#include "terminal/keycodes.h"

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
    {"kf1", kScanF1},     {"kf2", kScanF2},     {"kf3", kScanF3},      {"kf4", kScanF4},
    {"kf5", kScanF5},     {"kf6", kScanF6},     {"kf7", kScanF7},      {"kf8", kScanF8},
    {"kf9", kScanF9},     {"kf10", kScanF10},   {"kf11", kScanF11},    {"kf12", kScanF12},
    {"kcuu1", kScanUp},   {"kcud1", kScanDown}, {"kcuf1", kScanRight}, {"kcub1", kScanLeft},
    {"khome", kScanHome}, {"kend", kScanEnd},   {"kpp", kScanPgUp},    {"knp", kScanPgDn},
    {"kich1", kScanIns},  {"kdch1", kScanDel},  {"kb2", kScanCentre},  {"kcbt", kScanTab},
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
