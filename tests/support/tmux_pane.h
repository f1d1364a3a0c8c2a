#pragma once
// A program of this project in a tmux pane of its own, for end-to-end
// tests: every pane runs its own tmux server (a socket of its own), which
// is killed when the pane goes. Screens are polled with a bounded wait.
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace korvane::test {

// The pane's rows as text.
using Screen = std::vector<std::string>;

// Runs argv (looked up in PATH) and returns its standard output when asked
// to (not for a command that starts the tmux server: the server would keep
// the pipe open).
std::string RunCommand(const std::vector<std::string>& args, bool capture);
std::string ReadFile(const std::string& path);
std::string Repeat(const std::string& s, int n);
// Asks done every 20 ms until it answers true; false after a bound that is
// ample for a slow machine running the sanitized build beside other tests
// (30 s): it only runs out when the test is failing anyway.
bool PollUntil(const std::function<bool()>& done);
// The rows numbered, one a line, for failure messages.
std::string Dump(const Screen& s);

// How a pane is set up beyond the program, TERM and LANG.
struct PaneOptions {
    int columns = 80, rows = 25;
    bool outputToFile = false; // standard output to the file "out"
    std::string env;           // more assignments for the program's environment
    std::string prelude;       // a shell command run before the program
    // The script runs as a job of an interactive bash with job control
    // rather than as the pane's own process, so that a stop really stops.
    bool jobControl = false;
};

// The program started from a script in a pane (session "demo"), 80 x 25
// unless the options say otherwise: the script notes the pane's terminal
// settings before and after the run, the program's pid (file "pid") and the
// exit status. COLORTERM, ZEM_DISABLE_SGR_EXT_MODE_MOUSE, KORVANE_ESC_DELAY,
// LC_ALL and LC_CTYPE are taken out of the program's environment unless the
// options set them again.
class TmuxPane {
public:
    TmuxPane(const std::string& program, const std::string& term, const std::string& lang,
             bool outputToFile = false);
    TmuxPane(const std::string& program, const std::string& term, const std::string& lang,
             const PaneOptions& options);
    ~TmuxPane();
    TmuxPane(const TmuxPane&) = delete;
    TmuxPane& operator=(const TmuxPane&) = delete;

    std::string Tmux(std::vector<std::string> args, bool capture = false);

    // The pane's rows, trailing blanks removed: as many as the pane has.
    Screen Rows();
    // The pane's rows with their colours as escape sequences (capture-pane
    // -e), from row first to row last.
    std::string ColouredRows(int first = 0, int last = 24);

    // Polls until test accepts the screen; false on time-out. Either way
    // the last screen goes to last.
    bool WaitFor(const std::function<bool(const Screen&)>& test, Screen* last = nullptr);
    bool WaitForRow(int y, const std::string& text, Screen* last = nullptr);
    // Polls until some row holds text.
    bool Shows(const std::string& text, Screen* last = nullptr);
    // Polls until row y shows text somewhere in it.
    bool RowShows(int y, const std::string& text, Screen* last = nullptr);
    // Polls until no row shows text.
    bool Gone(const std::string& text, Screen* last = nullptr);

    // Keys by tmux's names.
    void Keys(std::initializer_list<std::string> keys);
    void Keys(const std::vector<std::string>& keys);
    // Bytes typed into the pane as they are.
    void Type(const std::string& bytes);
    // A left click as SGR mouse reports; x and y count from 1.
    void Click(int x, int y);

    // The program's exit status once it has ended, or -1 on time-out.
    int ExitStatus();
    std::string File(const char* name);
    // The terminal settings after the run equal those before it, and the
    // pane's own modes are back as a new pane has them.
    void ExpectSettingsKept();

    // The pane's modes: alternate screen, cursor shown, wrap, and the mouse
    // modes (any motion, button motion, standard, SGR).
    std::string Modes();
    // Modes as a new pane has them: normal screen, cursor shown, wrap on,
    // no mouse tracking.
    static constexpr const char* kModesRestored = "alternate=0 cursor=1 wrap=1 mouse=0000\n";
    // Makes the pane columns x rows.
    void Resize(int columns, int rows);
    // Sends sig to the program once it is running (its pid file written);
    // false when it never ran or the signal could not be sent.
    bool Signal(int sig);
    // The settings of the pane's terminal now, as stty -g prints them.
    std::string Settings();

private:
    std::string socket_;
    std::string dir_;
    int rows_ = 25;
};

} // namespace korvane::test
