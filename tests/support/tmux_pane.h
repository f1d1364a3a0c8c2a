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

// The program started from a script in an 80 x 25 pane (session "demo"):
// the script notes the pane's terminal settings before and after the run
// and the exit status.
class TmuxPane {
public:
    TmuxPane(const std::string& program, const std::string& term, const std::string& lang,
             bool outputToFile = false);
    ~TmuxPane();
    TmuxPane(const TmuxPane&) = delete;
    TmuxPane& operator=(const TmuxPane&) = delete;

    std::string Tmux(std::vector<std::string> args, bool capture = false);

    // The pane's rows, trailing blanks removed.
    Screen Rows();
    // The pane's rows with their colours as escape sequences (capture-pane
    // -e), from row first to row last.
    std::string ColouredRows(int first = 0, int last = 24);

    // Polls until test accepts the screen; false on time-out. Either way
    // the last screen goes to last.
    bool WaitFor(const std::function<bool(const Screen&)>& test, Screen* last = nullptr);
    bool WaitForRow(int y, const std::string& text, Screen* last = nullptr);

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

private:
    std::string socket_;
    std::string dir_;
};

} // namespace korvane::test
