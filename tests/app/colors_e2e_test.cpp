// korvane-colors on a pseudo-terminal: the colour encodings it writes
// follow what the terminal has (direct colour, 256 colours or sixteen).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <regex>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "support/pty_terminal.h"

namespace {

// Runs korvane-colors on a 100 x 30 terminal until it has drawn, quits it
// with Alt+X and gives back all it wrote.
std::string ColorsOutput(const char* term, const char* colorTerm)
{
    int master = -1, slave = -1;
    winsize ws{};
    ws.ws_col = 100;
    ws.ws_row = 30;
    if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0)
        return "openpty failed";
    const pid_t pid = fork();
    if (pid == 0) {
        close(master);
        korvane::test::UseAsChildTerminal(slave, true, term, "C.UTF-8");
        if (colorTerm)
            setenv("COLORTERM", colorTerm, 1);
        alarm(20);
        execl(KORVANE_COLORS_PATH, KORVANE_COLORS_PATH, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(slave);
    std::string out = korvane::test::ReadUntilQuiet(master, 700);
    const char quit[] = "\ex";
    if (write(master, quit, 2) != 2)
        kill(pid, SIGTERM);
    out += korvane::test::ReadUntilQuiet(master, 700);
    int status = 0;
    waitpid(pid, &status, 0);
    close(master);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        out += "\n[korvane-colors did not exit cleanly]";
    return out;
}

// The SGR sequences' parameter lists in bytes.
bool HasParams(const std::string& bytes, const std::regex& params)
{
    static const std::regex sgr("\x1b\\[([0-9;]*)m");
    for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), sgr); it != std::sregex_iterator(); ++it)
        if (std::regex_search((*it)[1].str(), params))
            return true;
    return false;
}

TEST(ColorsE2E, EncodingFollowsTheTerminal)
{
    const std::regex direct("(^|;)[34]8;2;"), indexed("(^|;)[34]8;5;");
    struct Case { const char* term; const char* colorTerm; bool direct, indexed; } cases[] = {
        {"xterm-256color", "truecolor", true, true},
        {"xterm-256color", nullptr, false, true},
        {"xterm", nullptr, false, false},
    };
    for (const Case& c : cases) {
        const std::string out = ColorsOutput(c.term, c.colorTerm);
        const std::string name = std::string(c.term) + " " + (c.colorTerm ? c.colorTerm : "");
        EXPECT_EQ(out.find("[korvane-colors did not exit"), std::string::npos) << name;
        ASSERT_NE(out.find("24-bit colour"), std::string::npos) << name;
        EXPECT_EQ(HasParams(out, direct), c.direct) << name;
        // The 256 colours are sent as palette indices where the terminal may
        // have them; on TERM=xterm only the 16-colour codes go out.
        if (c.term == std::string("xterm-256color"))
            EXPECT_TRUE(HasParams(out, indexed)) << name;
        else
            EXPECT_FALSE(HasParams(out, indexed)) << name;
        EXPECT_TRUE(HasParams(out, std::regex("(^|;)4[0-7](;|$)"))) << name;
    }
}

} // namespace
