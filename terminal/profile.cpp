/*
 * Turns TERM, COLORTERM, the locale and TMUX into one record of what the terminal can do, and
 * keeps that record for the whole program. A name lookup picks a row of a fixed table, the row's
 * feature bits and sequence family fill the record, and COLORTERM or a terminfo entry then refines
 * it. The answer functions write into the same shared record as replies arrive. A rebuild replaces
 * the record whole, so answers belong to one resolution and must be recorded after it.
 */
#include "terminal/profile.h"

#include <cstdlib>
#include <cstring>

#include "terminal/terminfo.h"
#include "terminal/unicode.h"

namespace korvane {

// Shift Out and Shift In select the G1 and G0 character sets. They draw lines only after the
// charset setup string "\e(B\e)0" has put ASCII in G0 and line drawing in G1.
#define SO "\x0E"
#define SI "\x0F"

// Rows must stand in the order of TTerminalTable and strings in the order of TTerminalCapability,
// as position is their only link to the enums. In the xterm row, for example, the ninth string
// "\e[?1049h" is capEnterAltScreen, whose value is 8.
const TTerminalCapabilities TerminalTables[ttCount] = {
    {"ansi", {"\e[11m", "\e[10m", "\e[H\e[J", "\e[H", "", "", "", "", "", "", "", ""}},
    {"cons", {"", "", "\e[H\e[J", "\e[H", "\e[=0C", "\e[=1C", "\e[=1C", "", "", "", "", ""}},
    {"linux", {"\e[11m", "\e[10m", "\e[H\e[J", "\e[H", "\e[?25h\e[?0c", "\e[?0c", "\e[?6c", "\e[?1c", "", "", "", ""}},
    {"vt100", {SO, SI, "\e[H\e[J", "\e[H", "", "", "", "", "", "", "\e[?7l", "\e(B\e)0"}},
    {"vt220", {"\e(0", "\e(B", "\e[H\e[J", "\e[H", "", "", "", "", "", "", "\e[?7l", "\e)0"}},
    {"xterm",
     {SO, SI, "\e[H\e[2J", "\e[H", "\e[?12l\e[?25h", "\e[?12;25h", "\e[?12;25h", "\e[?25l", "\e[?1049h",
      "\e[?1049l", "\e[?7l", "\e(B\e)0"}},
    {"beterm", {"", "", "\e[H\e[J", "\e[H", "\e[?25h", "", "", "\e[?25l", "", "", "", ""}},
};

#undef SO
#undef SI

namespace {

// What the xterm family has in common.
constexpr uint32_t Xterm = tfAlternateScreen | tfScrollRegions | tfBracketedPaste | tfBackColourErase |
                           tfModeRequests | tfFocusReports | tfTabStopsEvery8;
// The emulators that named themselves in TERM (or COLORTERM) before they
// took xterm's name.
constexpr uint32_t Emulator = Xterm | tfNamesColorterm;
constexpr uint32_t Unaddressable = tfNoCursorAddressing;

} // namespace

// A name that is not Whole also takes longer values, so "xterm-256color" finds "xterm". "st" is
// Whole because two letters would catch unrelated names; "st-" takes its variants, such as
// "st-256color". A new row must come before any shorter prefix that would match the same TERM.
const TTerminalRow TerminalRows[] = {
    // Name        Whole  Table     Bright       Mouse        Features                      Keys
    {"ansi",       false, ttAnsi,   bcBold,      mtNone,      0,                            0},
    {"cons",       false, ttCons,   bcBold,      mtNone,      tfNamesColorterm,             kqDelIsDelete},
    {"eterm",      false, ttXterm,  bcHighCodes, mtNormal,    Emulator,                     0},
    {"gnome",      false, ttXterm,  bcHighCodes, mtNormal,    Emulator,                     0},
    {"konsole",    false, ttXterm,  bcHighCodes, mtNormal,    Emulator,                     0},
    {"rxvt",       false, ttXterm,  bcHighCodes, mtNormal,    Emulator,                     0},
    // GNU screen (and tmux under its name) erases with the default colour.
    {"screen",     false, ttXterm,  bcHighCodes, mtNormal,    Emulator & ~tfBackColourErase, 0},
    {"xterm",      false, ttXterm,  bcHighCodes, mtAnyMotion,
     Xterm | tfMetaSendsEscape | tfMouseByColorterm | tfNamesColorterm | tfRepeatAny, 0},
    {"linux",      false, ttLinux,  bcBold,      mtNone,      tfScrollRegions | tfBackColourErase, 0},
    {"vt100",      false, ttVt100,  bcBold,      mtNone,      tfScrollRegions,              0},
    {"vt220",      false, ttVt220,  bcBold,      mtNone,      tfScrollRegions,              0},
    {"beterm",     false, ttBeterm, bcNone,      mtNone,      0,                            0},
    // Terminals of today that speak xterm's sequences under names of their
    // own.
    // tmux repeats only an ASCII character; after any other it repeats
    // nothing.
    {"tmux",       false, ttXterm,  bcHighCodes, mtAnyMotion, Xterm | tfRepeatAscii,        0},
    {"alacritty",  false, ttXterm,  bcHighCodes, mtAnyMotion, Xterm,                        0},
    {"foot",       false, ttXterm,  bcHighCodes, mtAnyMotion, Xterm,                        0},
    {"st-",        false, ttXterm,  bcHighCodes, mtAnyMotion, Xterm,                        kqStKeys},
    {"st",         true,  ttXterm,  bcHighCodes, mtAnyMotion, Xterm,                        kqStKeys},
    {"wezterm",    false, ttXterm,  bcHighCodes, mtAnyMotion, Xterm,                        0},
    {"contour",    false, ttXterm,  bcHighCodes, mtAnyMotion, Xterm,                        0},
    // Terminal types whose descriptions have no cursor addressing: the
    // screen cannot start on them.
    {"dumb",       true,  ttVt100,  bcBold,      mtNone,      tfScrollRegions | Unaddressable, 0},
    {"dumb-",      false, ttVt100,  bcBold,      mtNone,      tfScrollRegions | Unaddressable, 0},
    {"unknown",    true,  ttVt100,  bcBold,      mtNone,      tfScrollRegions | Unaddressable, 0},
    {"lpr",        true,  ttVt100,  bcBold,      mtNone,      tfScrollRegions | Unaddressable, 0},
    {"printer",    true,  ttVt100,  bcBold,      mtNone,      tfScrollRegions | Unaddressable, 0},
    {"glasstty",   true,  ttVt100,  bcBold,      mtNone,      tfScrollRegions | Unaddressable, 0},
};
const int TerminalRowCount = int(sizeof TerminalRows / sizeof TerminalRows[0]);

namespace {

// A TERM that no row knows is taken for a vt100.
const TTerminalRow Fallback{"", false, ttVt100, bcBold, mtNone, tfScrollRegions, 0};

// An empty value matches nothing, since no row has an empty name.
bool Matches(const TTerminalRow& row, const char* value)
{
    if (row.Whole)
        return std::strcmp(value, row.Name) == 0;
    return std::strncmp(value, row.Name, std::strlen(row.Name)) == 0;
}

// Rows lacking any bit of needed are passed over before their name counts; the default 0 admits
// every row. With tfNamesColorterm, "foot" therefore finds nothing although a row has that name.
const TTerminalRow* RowFor(const char* value, uint32_t needed = 0)
{
    // An unset variable arrives as null, which the string comparisons cannot take.
    if (!value)
        return nullptr;
    for (const TTerminalRow& row : TerminalRows)
        if ((row.Features & needed) == needed && Matches(row, value))
            return &row;
    return nullptr;
}

bool Contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// COLORTERM must equal one of the two words, while TERM need only contain its marker. The direct
// test comes first, so "xterm-256color" with COLORTERM "truecolor" gives cdDirect, not cd256.
TColourDepth DepthFor(const std::string& term, const std::string& colorTerm)
{
    if (colorTerm == "truecolor" || colorTerm == "24bit" || Contains(term, "-direct"))
        return cdDirect;
    if (Contains(term, "256color"))
        return cd256;
    return cd16;
}

// A TERM no row knows takes what its terminfo entry says, where it has one,
// instead of the vt100's.
void TakeTerminfo(TTerminalProfile& p)
{
    TTerminfoEntry entry;
    // Without an entry the profile keeps the vt100 values already filled in.
    if (!ReadTerminfo(p.Term.c_str(), entry))
        return;
    p.FromTerminfo = true;
    for (int c = 0; c < capCount; ++c)
        p.TerminfoCaps[c] = entry.Caps[c];
    p.AlternateScreen = !entry.Caps[capEnterAltScreen].empty();
    // The entry can only raise the depth: one listing 8 colours leaves a cdDirect gained from
    // COLORTERM as it is.
    if (entry.DirectColour)
        p.ColourDepth = cdDirect;
    else if (entry.Colours >= 256 && p.ColourDepth < cd256)
        p.ColourDepth = cd256;
    p.TerminfoKeys = std::move(entry.Keys);
}

// Another name for the exported object, so whatever is written here is seen by code that refers to
// ActiveTerminalProfile directly.
TTerminalProfile& Current = ActiveTerminalProfile;
// Needed because a blank profile has an empty Term, just like an unset environment; without this
// flag the two would compare equal and the fallback row would never be applied.
bool Resolved = false;

const char* Value(const char* name)
{
    const char* v = std::getenv(name);
    return v ? v : "";
}

} // namespace

TTerminalProfile ActiveTerminalProfile;

TTerminalProfile TerminalProfileFor(const char* term, const char* colorTerm, bool utf8, bool inTmux)
{
    TTerminalProfile p;
    p.Term = term ? term : "";
    p.ColorTerm = colorTerm ? colorTerm : "";
    p.Utf8 = utf8;
    p.Row = RowFor(term);
    // p.Row stays nullptr when the fallback is used, and that is what later sends the profile to
    // terminfo.
    const TTerminalRow& row = p.Row ? *p.Row : Fallback;
    const uint32_t f = row.Features;
    p.Table = row.Table;
    // Conversion to bool makes any nonzero bit true, so 0x0100 is not cut off as it would be in a
    // uint8_t.
    p.AlternateScreen = f & tfAlternateScreen;
    p.ScrollRegions = f & tfScrollRegions;
    p.BracketedPaste = f & tfBracketedPaste;
    p.BackColourErase = f & tfBackColourErase;
    p.ModeRequests = f & tfModeRequests;
    p.TabStopsEvery8 = f & tfTabStopsEvery8;
    p.InTmux = inTmux;
    p.Repeat = (f & tfRepeatAny) ? rcAny : (f & tfRepeatAscii) ? rcAscii : rcNone;
    // Only rcAny is lowered; a row without REP stays at rcNone inside tmux too.
    if (inTmux && p.Repeat == rcAny)
        p.Repeat = rcAscii;
    p.FocusReports = f & tfFocusReports;
    p.MetaSendsEscape = f & tfMetaSendsEscape;
    p.CursorAddressing = !(f & tfNoCursorAddressing);
    p.Bright = row.Bright;
    // May be replaced below: TERM "xterm" starts with mtAnyMotion, but COLORTERM "gnome-terminal"
    // finds the "gnome" row and gives mtNormal. COLORTERM "truecolor" finds no row and changes
    // nothing.
    p.Mouse = row.Mouse;
    p.Keys = row.Keys;
    p.ColourDepth = DepthFor(p.Term, p.ColorTerm);
    // These follow the sequence family, not the feature bits. An unknown TERM stays on ttVt100
    // even with a terminfo entry, so they remain false for it.
    p.ClipboardWrites = p.Table == ttXterm;
    p.AbsoluteMoves = p.Table == ttXterm || p.Table == ttLinux;
    p.ScrollCommands = p.Table == ttXterm;
    p.LineEditing = p.Table == ttXterm || p.Table == ttLinux;
    p.MarginsRequest = p.Table == ttXterm;
    p.MarksCombine = p.Table == ttXterm;
    p.PlainCursorShow = p.Table == ttXterm;
    p.ScoConsole = p.Table == ttCons;
    p.Cp437Font = p.Table == ttLinux;
    // Emulators that set TERM to xterm's name may name themselves in
    // COLORTERM; their mouse tracking is theirs.
    if (f & tfMouseByColorterm)
        if (const TTerminalRow* behind = RowFor(colorTerm, tfNamesColorterm))
            p.Mouse = behind->Mouse;
    // Comes last because it overwrites the alternate screen and colour depth set above.
    if (!p.Row)
        TakeTerminfo(p);
    return p;
}

const TTerminalProfile& TerminalProfile()
{
    // Only the first use reads the environment; later changes are noticed by
    // ResolveTerminalProfile alone.
    if (!Resolved)
        return ResolveTerminalProfile();
    return Current;
}

const TTerminalProfile& ResolveTerminalProfile()
{
    const char* term = std::getenv("TERM");
    const char* colorTerm = Value("COLORTERM");
    const bool utf8 = LangIsUtf8();
    // TMUX set to an empty string counts as not being inside tmux.
    const bool inTmux = *Value("TMUX") != 0;
    // An unset TERM and an empty one are both no name.
    if (Resolved && Current.Term == (term ? term : "") && Current.ColorTerm == colorTerm && Current.Utf8 == utf8 &&
        Current.InTmux == inTmux)
        return Current;
    // Assigned in place: references returned earlier stay valid but now show the new contents,
    // with all answers back at their defaults.
    Current = TerminalProfileFor(term, colorTerm, utf8, inTmux);
    Resolved = true;
    return Current;
}

void TerminalProfileModeAnswer(unsigned mode, unsigned state)
{
    // State 2 means the mode is known but currently off, so it counts as support just as 1 does.
    const bool recognised = state == 1 || state == 2;
    if (mode == 2026)
        Current.SynchronizedOutput = recognised;
    else if (mode == 69)
        Current.LeftRightMargins = recognised ? int(state) : 0;
    else if (mode == 2004)
        Current.BracketedPasteMode = state <= 4 ? int(state) : 0;
    else if (mode == 1004)
        Current.FocusReportMode = state <= 4 ? int(state) : 0;
}

void TerminalProfileKittyAnswer(unsigned flags)
{
    // Kept apart from the flags because 0 is a possible answer and must differ from no answer.
    Current.KittyKeyboard = true;
    Current.KittyFlags = flags;
}

void TerminalProfileVersionAnswer(const std::string& text)
{
    // Bounded: the text is only ever shown or compared.
    Current.Version = text.substr(0, 128);
}

void TerminalProfileAttributesAnswer() { Current.AttributesAnswered = true; }

void ForgetTerminalAnswers()
{
    Current.SynchronizedOutput = false;
    Current.LeftRightMargins = 0;
    // -1, not 0: WantsFocusReports takes 0 as a refusal, whereas an unanswered query leaves focus
    // reports to the row.
    Current.BracketedPasteMode = -1;
    Current.FocusReportMode = -1;
    Current.KittyKeyboard = false;
    Current.KittyFlags = 0;
    Current.Version.clear();
    Current.AttributesAnswered = false;
}

void ResetTerminalProfile()
{
    Current = TTerminalProfile{};
    // Without this, TerminalProfile() would hand out the blank record instead of resolving again.
    Resolved = false;
}

} // namespace korvane
