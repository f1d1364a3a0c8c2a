#pragma once
// What the terminal can do, in one place.
//
// One table of rows, each a terminal (or a family of them) known by the
// name its TERM begins with, says what that terminal has: its capability
// table, alternate screen, scroll regions, bracketed paste, erasing with the
// background, how bright colours are written, its mouse tracking, focus
// reports and the quirks of its keys. TerminalProfile() is the row TERM
// selects, refined by COLORTERM and the locale, with the terminal's answers
// to the mode requests added as they arrive. Output, mouse and keyboard ask
// it for features; no other file knows a terminal's name.
//
// The profile is resolved once for an environment: ResolveTerminalProfile()
// (called by every start-up of the screen, keyboard and mouse) reads TERM,
// COLORTERM and the locale again and builds the profile afresh only when
// one of them changed.
#include <cstdint>
#include <string>
#include <vector>

namespace korvane {

// The escape-sequence tables of the screen driver: one per family of
// terminals, each row below names its family's table.
enum TTerminalTable { ttAnsi, ttCons, ttLinux, ttVt100, ttVt220, ttXterm, ttBeterm, ttCount };

enum TTerminalCapability {
    capEnterLineDrawing = 0,
    capExitLineDrawing,
    capClearScreen,
    capCursorHome,
    capCursorNormal,
    capCursorReset,
    capCursorBlock,
    capCursorHidden,
    capEnterAltScreen,
    capExitAltScreen,
    capWrapOff,
    capCharsetSetup,
    capCount
};

// An empty entry sends nothing.
struct TTerminalCapabilities {
    const char* Name; // the family's table name
    const char* Entries[capCount];
};

extern const TTerminalCapabilities TerminalTables[ttCount];

// Mouse tracking the terminal offers: none, button events (mode 1000), any
// motion (mode 1003).
enum TMouseTracking : uint8_t { mtNone, mtNormal, mtAnyMotion };

// How a bright (8-15) foreground is written on the 16-colour path.
enum TBrightColours : uint8_t {
    bcBold,      // as bold plus the base colour (SGR 1 / 22)
    bcHighCodes, // as the high codes 90-97
    bcNone,      // not at all: the base colour only
};

// Colours the terminal shows: 16, 256 or direct (24-bit) colour.
enum TColourDepth : uint8_t { cd16 = 4, cd256 = 8, cdDirect = 24 };

// Features of a row (TTerminalRow::Features).
enum : uint32_t {
    tfAlternateScreen = 0x0100,   // the alternate screen (mode 1049)
    tfScrollRegions = 0x0001,     // DECSTBM scroll regions
    tfBracketedPaste = 0x0002,    // mode 2004
    tfBackColourErase = 0x0004,   // erasing fills with the current background
    tfModeRequests = 0x0008,      // answers DECRQM: 2026 and 69 are asked for
    tfFocusReports = 0x0010,      // "\e[I" / "\e[O" are focus in / out
    tfMetaSendsEscape = 0x0020,   // mode 1036: Alt sends an ESC prefix
    tfMouseByColorterm = 0x0040,  // COLORTERM may name the emulator behind this TERM
    tfNamesColorterm = 0x0080,    // a COLORTERM of this name refines such a TERM
    tfTabStopsEvery8 = 0x0200,    // horizontal tab stops every 8 columns from start-up
    tfNoCursorAddressing = 0x0400, // cannot place the cursor: no screen on it
    tfRepeatAscii = 0x0800,       // REP ("\e[n b") repeats a printable ASCII character
    tfRepeatAny = 0x1000,         // REP repeats any narrow character (implies ASCII)
};

// The characters REP ("\e[n b", repeat the character before) repeats
// correctly on a terminal.
enum TRepeatChars : uint8_t { rcNone, rcAscii, rcAny };

// Quirks of a terminal's keys (TTerminalRow::Keys).
enum : uint8_t {
    kqDelIsDelete = 0x01, // DEL is Delete and ESC DEL Alt+Delete (cons)
    kqStKeys = 0x02,      // "\e[P" is Delete (st), not SCO F4
};

// One row of the table: a terminal and what it has.
struct TTerminalRow {
    const char* Name;      // TERM begins with it (is it, when Whole)
    bool Whole;
    TTerminalTable Table;
    TBrightColours Bright;
    TMouseTracking Mouse;
    uint32_t Features;     // tf*
    uint8_t Keys;          // kq*
};

// The rows, in the order they are matched (the first match wins).
extern const TTerminalRow TerminalRows[];
extern const int TerminalRowCount;

// A key sequence read from the terminfo database, with its scan code.
struct TTerminfoKey {
    std::string Sequence;
    uint8_t Scan;
};

// The resolved profile.
struct TTerminalProfile {
    // What it was resolved from.
    std::string Term, ColorTerm;
    bool Utf8 = false;            // the locale's character set is UTF-8
    bool InTmux = false;          // TMUX is set: tmux stands between, whatever TERM says
    const TTerminalRow* Row = nullptr; // nullptr: no row knows TERM

    // Features.
    TTerminalTable Table = ttVt100;
    bool AlternateScreen = false;
    bool ScrollRegions = false;
    bool BracketedPaste = false;
    bool BackColourErase = false;
    bool ModeRequests = false;
    bool FocusReports = false;
    bool MetaSendsEscape = false;
    bool CursorAddressing = true;
    bool TabStopsEvery8 = false; // HT can stand in for moves to such a stop
    TRepeatChars Repeat = rcNone;  // what REP can stand in for
    // Encodings the screen driver may choose, by the row's sequence table.
    bool AbsoluteMoves = false;    // VPA and CHA move to a row or a column alone
    bool ScrollCommands = false;   // SU and SD scroll a region without moving the cursor
    bool LineEditing = false;      // IL and DL shift the rows of a full-width band
    bool MarginsRequest = false;   // left and right margins (mode 69) usable once confirmed
    bool MarksCombine = false;     // a letter and its nonspacing marks take the letter's width
    bool PlainCursorShow = false;  // "\e[?25h" shows the cursor without touching its blinking
    bool ScoConsole = false;       // the SCO console: its own way of writing the last cell
    bool Cp437Font = false;        // single-byte output selects the console's CP437 font
    TBrightColours Bright = bcBold;
    TColourDepth ColourDepth = cd16;
    TMouseTracking Mouse = mtNone;
    uint8_t Keys = 0;

    // Colours and the clipboard beyond the basic tables.
    bool ClipboardWrites = false; // OSC 52 sets the terminal's clipboard (xterm family)

    // A TERM that no row knows but the terminfo database does: the
    // driver's strings and the keys come from its entry.
    bool FromTerminfo = false;
    std::string TerminfoCaps[capCount];
    std::vector<TTerminfoKey> TerminfoKeys;

    // The terminal's answers (reset by ForgetTerminalAnswers).
    bool SynchronizedOutput = false; // mode 2026 confirmed
    int LeftRightMargins = 0;        // mode 69: 1 set, 2 reset, 0 unknown
    // The start-up query batch's further answers.
    // DECRQM's state for modes 2004 and 1004 (0 not recognised, 1 set,
    // 2 reset, 3 permanently set, 4 permanently reset); -1 not answered.
    int BracketedPasteMode = -1;
    int FocusReportMode = -1;
    bool KittyKeyboard = false;      // answered "\e[?<flags>u"
    unsigned KittyFlags = 0;         // the flags it answered
    std::string Version;             // XTVERSION's text ("kitty(0.26.5)")
    bool AttributesAnswered = false; // DA1 came: the batch is complete

    bool HasKeys(uint8_t quirk) const { return (Keys & quirk) != 0; }
    // Focus reports are switched on: the row has them and the terminal did
    // not say it lacks mode 1004.
    bool WantsFocusReports() const { return FocusReports && FocusReportMode != 0 && FocusReportMode != 4; }
};

// The profile in force. Read it through TerminalProfile(); the object is
// named so that the drivers' own names for its answers can refer into it.
extern TTerminalProfile ActiveTerminalProfile;
const TTerminalProfile& TerminalProfile();
// Reads TERM, COLORTERM and the locale; builds the profile again when they
// differ from what it was built from (the answers are then forgotten).
const TTerminalProfile& ResolveTerminalProfile();
// The profile an environment gives, without touching the one in force.
// Inside tmux (inTmux) REP is used for ASCII only, as tmux repeats nothing
// else, even under an xterm TERM.
TTerminalProfile TerminalProfileFor(const char* term, const char* colorTerm = nullptr, bool utf8 = false,
                                    bool inTmux = false);

// Answers to the mode requests (DECRQM "\e[?" mode ";" state "$y").
void TerminalProfileModeAnswer(unsigned mode, unsigned state);
// The kitty keyboard query's answer "\e[?" flags "u".
void TerminalProfileKittyAnswer(unsigned flags);
// XTVERSION's answer "\eP>|" text "\e\\" (the text only).
void TerminalProfileVersionAnswer(const std::string& text);
// The primary device attributes answer "\e[?" ... "c", which ends the batch.
void TerminalProfileAttributesAnswer();
// Forgets every answer: a new start-up asks again.
void ForgetTerminalAnswers();

// The profile's state for tests: drops the profile in force, so the next
// ResolveTerminalProfile builds it from the environment.
void ResetTerminalProfile();

} // namespace korvane
