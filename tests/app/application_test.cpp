// The application object on a pseudo-terminal: what its construction starts
// and its Done stops, the shadow size for the screen's shape, and running a
// shell in between.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "app/msgtext.h"
#include "app/program.h"
#include "dialogs/historystore.h"
#include "drivers/screen.h"
#include "support/pty_terminal.h"
#include "terminal/keyboard.h"
#include "terminal/video.h"
#include "views/clipboard.h"
#include "views/commandset.h"
#include "views/editor.h"

using namespace korvane;

namespace {

// Compares the four flag words and the control characters. The line speeds are left out, so a
// change in them alone would go unnoticed.
bool SameSettings(const termios& a, const termios& b)
{
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
}

// A file that cannot be opened gives an empty string rather than a failure, so callers compare the
// text or look for something in it.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Fixes the environment before a test makes its terminal. The byte sequences looked for below,
// such as the repeat code after the desktop pattern, depend on TERM, so the caller's own setting
// must not leak in.
class AppOnPty : public ::testing::Test {
protected:
    test::ScopedEnv term_{"TERM", "xterm-256color"};
    test::ScopedEnv lang_{"LANG", "C.UTF-8"};
    test::ScopedEnv tmux_{"TMUX", nullptr};
};

TEST_F(AppOnPty, StartsTheTerminalAndDoneRestoresIt)
{
    test::PtyTerminal pty(80, 25);
    const termios before = pty.Settings();
    const std::u16string savedTitle = sInformation;
    // Replaced before the application is made: the check on MsgBoxTitle[2] shows that start-up
    // takes the text as it is then. It is a global, so the saved value is put back after the run.
    sInformation = u"Info (replaced)";

    TApplication* app = new TApplication;
    app->InitViews();
    EXPECT_EQ(Application, app);
    EXPECT_TRUE(ScreenDriverStarted());
    EXPECT_TRUE(KeyboardStarted());
    EXPECT_TRUE(SysErrActive);
    EXPECT_NE(HistoryBlock, nullptr);
    EXPECT_EQ(MsgBoxTitle[2], u"Info (replaced)");
    EXPECT_EQ(GetCursorType(), crHidden);
    EXPECT_EQ(ShadowSize, (TPoint{2, 1}));
    EXPECT_EQ(AppPalette, apColor);
    EXPECT_EQ(app->GetBounds(), TRect(0, 0, 80, 25));
    EXPECT_FALSE(SameSettings(pty.Settings(), before)); // raw mode
    app->Redraw();
    // Takes the start-up bytes off the terminal, so that the last check searches only what
    // shutting down wrote. One printed pattern character and 79 repeats make up the 80 columns.
    const std::string out = pty.Drain();
    EXPECT_NE(out.find("\x1b[?1049h"), std::string::npos);
    // The desktop pattern: each row printed once and repeated (REP).
    EXPECT_NE(out.find("░\x1b[79b"), std::string::npos);

    TObject::Free(app);
    sInformation = savedTitle;
    EXPECT_EQ(Application, nullptr);
    EXPECT_EQ(Desktop, nullptr);
    EXPECT_EQ(MenuBar, nullptr);
    EXPECT_EQ(StatusLine, nullptr);
    EXPECT_FALSE(ScreenDriverStarted());
    EXPECT_FALSE(KeyboardStarted());
    EXPECT_FALSE(SysErrActive);
    EXPECT_EQ(HistoryBlock, nullptr);
    EXPECT_TRUE(SameSettings(pty.Settings(), before));
    EXPECT_NE(pty.Drain().find("\x1b[?1049l"), std::string::npos);
}

// A second application in the process starts as the first did: the same
// bytes to the terminal, and none of the first one's events, history,
// clipboard or search, whatever it left when it ended.
TEST_F(AppOnPty, ASecondRunStartsLikeTheFirst)
{
    test::PtyTerminal pty(80, 25);
    const termios before = pty.Settings();
    std::string starts[2];
    for (int run = 0; run < 2; ++run) {
        TApplication* app = new TApplication;
        app->InitViews();
        EXPECT_EQ(HistoryCount(1), 0) << run;
        EXPECT_EQ(EventsInQueue(), 0) << run;
        EXPECT_EQ(PendingEvent.What, evNothing) << run;
        EXPECT_EQ(TheTopView, nullptr) << run;
        EXPECT_FALSE(ClipboardHasText()) << run;
        EXPECT_EQ(EditorSearch.Find, u"") << run;
        app->Redraw();
        // Captured before the run leaves anything behind, so the two strings hold start-up and
        // first drawing only.
        starts[run] = pty.Drain();
        // What a run leaves: a remembered text, a queued and a put-back
        // event, a text cut, a search.
        HistoryAdd(1, u"first run");
        SetClipboardText(std::string_view("cut in the first run"));
        EditorSearch.Find = u"needle";
        TEvent e;
        e.What = evCommand;
        e.Command = 1000;
        PutEventInQueue(e);
        // Nothing handles events between here and the end of the run, so both the queued and the
        // put-back event are still waiting when the application is freed. The checks at the top of
        // the next pass would find them if they survived.
        app->PutEvent(e);
        TObject::Free(app);
        EXPECT_TRUE(SameSettings(pty.Settings(), before)) << run;
        // Throws away the shut-down bytes; left in place, they would come first in the next run's
        // capture and the two starts would differ.
        pty.Drain();
    }
    EXPECT_EQ(starts[1], starts[0]);
    ResetCommandSet(); // the cut enabled cmPaste
}

TEST_F(AppOnPty, NarrowScreenHasNarrowShadows)
{
    test::PtyTerminal pty(40, 25);
    TApplication* app = new TApplication;
    app->InitViews();
    EXPECT_EQ(ShadowSize, (TPoint{1, 1}));
    // The desktop has rows 1 to 23 of the 25: the first and the last row stay outside it.
    EXPECT_EQ(Desktop->GetBounds(), TRect(0, 1, 40, 24));
    pty.Drain();
    TObject::Free(app);
    // ShadowSize is a global, so the usual value is put back for tests that run later in the same
    // process.
    ShadowSize = TPoint{2, 1};
}

TEST(Shell, ShellPathFallsBackToBinSh)
{
    const struct {
        const char* value;
        const char* shell;
    } cases[] = {{nullptr, "/bin/sh"}, {"", "/bin/sh"}, {"/usr/bin/zsh", "/usr/bin/zsh"}};
    for (const auto& c : cases) {
        // Lives for one pass of the loop, so each value is undone before the next is set. A null
        // value stands for an unset variable.
        test::ScopedEnv shell("SHELL", c.value);
        EXPECT_STREQ(ShellPath(), c.shell) << (c.value ? c.value : "(unset)");
    }
}

TEST(Shell, RunProgramPassesNoArgumentsAndReportsTheStatus)
{
    // An array and not a pointer to a literal, because mkdtemp writes the name it chose over the
    // six X characters.
    char dir[] = "/tmp/korvane-shell-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string script = std::string(dir) + "/sh";
    const std::string out = std::string(dir) + "/out";
    {
        // The inner scope closes the stream before the script is run. Until then the text may
        // still be in the buffer, and Linux refuses to execute a file that is open for writing.
        std::ofstream s(script);
        s << "#!/bin/sh\necho \"$# $0\" > \"" << out << "\"\nexit 7\n";
    }
    chmod(script.c_str(), 0700);
    EXPECT_EQ(RunProgram(script.c_str()), 7);
    // With no arguments $# is 0 and $0 is the script's path. An argument passed by mistake would
    // change the first number.
    EXPECT_EQ(ReadFile(out), "0 " + script + "\n");
    EXPECT_EQ(RunProgram((std::string(dir) + "/missing").c_str()), -1);
    unlink(out.c_str());
    unlink(script.c_str());
    rmdir(dir);
}

TEST_F(AppOnPty, DosShellRunsTheShellOnTheRestoredTerminalAndComesBack)
{
    test::PtyTerminal pty(80, 25);
    char dir[] = "/tmp/korvane-shell-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string script = std::string(dir) + "/sh";
    const std::string out = std::string(dir) + "/out";
    {
        std::ofstream s(script);
        // The first output line is the argument count, the second the terminal's settings in the
        // form stty -g prints. stty works on its standard input, hence the redirection from the
        // path in KV_PTY.
        s << "#!/bin/sh\necho \"$#\" > \"$KV_OUT\"\nstty -g < \"$KV_PTY\" >> \"$KV_OUT\"\n";
    }
    chmod(script.c_str(), 0700);
    test::ScopedEnv shell("SHELL", script.c_str());
    test::ScopedEnv outEnv("KV_OUT", out.c_str());
    test::ScopedEnv ptyEnv("KV_PTY", ttyname(pty.Slave()));

    // The settings the shell should find: those of the terminal before the
    // application started.
    ASSERT_EQ(RunProgram(script.c_str()), 0);
    // Read before the application starts, because the script's first redirection empties the file
    // on its next run.
    const std::string expected = ReadFile(out);
    // Guards the later comparison: without it, two empty results would count as equal.
    ASSERT_NE(expected.find('\n'), std::string::npos);

    TApplication* app = new TApplication;
    app->InitViews();
    struct sigaction intBefore {};
    // Asked after start-up, so this is the handler in force while the application runs, the one
    // that has to be back after the shell.
    sigaction(SIGINT, nullptr, &intBefore);
    // Clears the start-up bytes, which contain an alternate-screen switch of their own that the
    // search below must not meet.
    pty.Drain();

    testing::internal::CaptureStdout();
    TEvent e;
    e.What = evCommand;
    e.Command = cmDosShell;
    app->HandleEvent(e);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(e.What, evNothing);
    EXPECT_EQ(printed, "Type EXIT to return...\n");
    EXPECT_EQ(ReadFile(out), expected);
    EXPECT_EQ(expected.substr(0, 2), "0\n");

    // Back: terminal started again and everything drawn.
    EXPECT_TRUE(ScreenDriverStarted());
    EXPECT_TRUE(KeyboardStarted());
    EXPECT_TRUE(SysErrActive);
    EXPECT_EQ(GetCursorType(), crHidden);
    const std::string bytes = pty.Drain();
    const size_t left = bytes.find("\x1b[?1049l");
    ASSERT_NE(left, std::string::npos);
    // Each search begins where the one before it matched, which checks the order as well: leave
    // the alternate screen, enter it again, then draw the desktop.
    const size_t back = bytes.find("\x1b[?1049h", left);
    ASSERT_NE(back, std::string::npos);
    EXPECT_NE(bytes.find("░\x1b[79b", back), std::string::npos); // the desktop drawn again
    struct sigaction intAfter {};
    sigaction(SIGINT, nullptr, &intAfter);
    EXPECT_EQ(intAfter.sa_handler, intBefore.sa_handler);

    TObject::Free(app);
    pty.Drain();
    unlink(out.c_str());
    unlink(script.c_str());
    // rmdir removes only an empty directory, so both files are unlinked first.
    rmdir(dir);
}

} // namespace
