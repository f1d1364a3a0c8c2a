#pragma once
// A program of this project in the headless xterm.js terminal: the program
// runs on a pseudo-terminal whose output is fed to the emulator, and the
// emulator's answers (to the program's requests) go back as the terminal's
// input, as in VS Code's terminal. The counterpart of TmuxPane for
// end-to-end tests that compare every cell with its colours.
#include <initializer_list>
#include <string>
#include <sys/types.h>

#include "support/xtermjs_screen.h"

namespace korvane::test {

class XtermJsPane {
public:
    XtermJsPane(const std::string& program, const std::string& term, const std::string& lang, int columns = 80,
                int rows = 25);
    ~XtermJsPane();
    XtermJsPane(const XtermJsPane&) = delete;
    XtermJsPane& operator=(const XtermJsPane&) = delete;

    // Feeds what the program wrote since the last call, answers it and
    // reads the screen.
    const XtermJsScreen& Screen();
    // Bytes typed as they are.
    void Type(const std::string& bytes);
    // Keys by tmux's names (those the tests use: letters, M-x, F1..F12
    // with S- and C-, the arrows with S-, Enter, Tab, Escape).
    void Keys(std::initializer_list<std::string> keys);
    // The program's exit status once it has ended, or -1 on time-out.
    int ExitStatus();

private:
    void Pump();

    XtermJsScreen screen_;
    int master_ = -1;
    pid_t pid_ = -1;
    int status_ = -1;
};

// The bytes an xterm sends for a key named as tmux names it; throws
// std::invalid_argument for a name it does not know.
std::string XtermKeyBytes(const std::string& name);

} // namespace korvane::test
