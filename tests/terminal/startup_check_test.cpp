// Whether the screen can start: asked before anything touches the terminal,
// it names which of standard input and output is not a terminal, and refuses
// terminal types that cannot place the cursor, naming TERM.
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "support/pty_terminal.h"
#include "terminal/termio.h"
#include "terminal/video.h"

using namespace korvane;

TEST(StartupCheck, TellsWhatKeepsTheScreenFromStarting)
{
    const struct {
        const char* name;
        bool inputTerminal, outputTerminal;
        const char* term; // nullptr: unset
        int32_t code;
        const char* words; // in the reason
    } cases[] = {
        {"a terminal", true, true, "xterm-256color", 0, ""},
        {"vt100", true, true, "vt100", 0, ""},
        {"TERM unset", true, true, nullptr, 0, ""},
        {"a name that only starts like dumb", true, true, "dumbo", 0, ""},
        {"input from a pipe", false, true, "xterm", errVioNotTerminal, "Standard input is not a terminal"},
        {"output to a pipe", true, false, "xterm", errVioOutputNotTerminal, "Standard output is not a terminal"},
        {"neither, input first", false, false, "xterm", errVioNotTerminal, "Standard input"},
        {"TERM=dumb", true, true, "dumb", errVioNoCursorAddressing, "TERM=dumb "},
        {"TERM=dumb-emacs-ansi", true, true, "dumb-emacs-ansi", errVioNoCursorAddressing, "TERM=dumb-emacs-ansi "},
        {"TERM=unknown", true, true, "unknown", errVioNoCursorAddressing, "TERM=unknown "},
        {"TERM=lpr", true, true, "lpr", errVioNoCursorAddressing, "TERM=lpr "},
    };
    for (const auto& c : cases) {
        test::PtyTerminal pty(80, 25);
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        test::ScopedEnv term("TERM", c.term);
        if (!c.inputTerminal)
            TerminalInputFd = pipeFds[0];
        if (!c.outputTerminal)
            TerminalOutputFd = pipeFds[1];
        const int32_t code = CheckTerminalUsable();
        EXPECT_EQ(code, c.code) << c.name;
        EXPECT_NE(StartupErrorText(code).find(c.words), std::string::npos) << c.name << ": " << StartupErrorText(code);
        // Nothing was sent to the terminal.
        EXPECT_EQ(pty.Drain(), "") << c.name;
        TerminalInputFd = pty.Slave();
        TerminalOutputFd = pty.Slave();
        close(pipeFds[0]);
        close(pipeFds[1]);
    }
    EXPECT_EQ(StartupErrorText(0), "");
}
