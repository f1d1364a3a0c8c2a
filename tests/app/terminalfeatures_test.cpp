// An application on terminals that answer the start-up queries: the kitty
// keyboard protocol pushed at start, popped at the end, its Esc closing a
// dialog at once; focus reports as the focus broadcasts.
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <unistd.h>

#include "app/program.h"
#include "dialogs/dialog.h"
#include "support/pty_terminal.h"
#include "terminal/keyboard.h"
#include "terminal/profile.h"
#include "drivers/commands.h"

using namespace korvane;

namespace {

void Type(test::PtyTerminal& pty, const std::string& bytes)
{
    ASSERT_EQ(ssize_t(bytes.size()), write(pty.Master(), bytes.data(), bytes.size()));
}

TEST(KittyKeyboard, PushedAtStartPoppedAtEndAndItsEscClosesADialog)
{
    test::ScopedEnv term("TERM", "xterm-kitty"), lang("LANG", "C.UTF-8"), colorTerm("COLORTERM", "truecolor");
    test::PtyTerminal pty(80, 25);
    // kitty's answers to the start-up batch, waiting when it is asked.
    Type(pty, "\e[?0u\eP>|kitty(0.26.5)\e\\\e[?2026;2$y\e[?69;0$y\e[?62;c");
    TApplication* app = new TApplication;
    app->InitViews();
    EXPECT_TRUE(TerminalProfile().KittyKeyboard);
    EXPECT_NE(pty.Drain().find("\e[>1u"), std::string::npos);

    // Esc, and at once a letter: with the protocol they are two keys, not
    // Alt+X, and the Esc closes the dialog.
    Type(pty, "\e[27ux");
    TDialog* d = new TDialog(TRect(10, 5, 40, 12), u"Kitty");
    EXPECT_EQ(cmCancel, Desktop->ExecView(d));
    TObject::Free(d);
    TEvent e;
    for (int i = 0; i < 50 && e.What != evKeyDown; ++i) {
        e.What = evNothing;
        app->GetEvent(e);
    }
    ASSERT_EQ(evKeyDown, e.What);
    EXPECT_EQ(0x2D78, e.KeyCode);

    pty.Drain();
    TObject::Free(app);
    EXPECT_NE(pty.Drain().find("\e[<u"), std::string::npos);
}

TEST(FocusReports, SwitchedOnAndArriveAsTheFocusBroadcasts)
{
    test::ScopedEnv term("TERM", "xterm-256color"), lang("LANG", "C.UTF-8"), colorTerm("COLORTERM", "");
    test::PtyTerminal pty(80, 25);
    Type(pty, "\e[?1004;2$y\e[?1;2c");
    TApplication* app = new TApplication;
    app->InitViews();
    EXPECT_NE(pty.Drain().find("\e[?1004h"), std::string::npos);

    Type(pty, "\e[O\e[I");
    std::vector<uint16_t> got;
    for (int i = 0; i < 200 && got.size() < 2; ++i) {
        TEvent e;
        app->GetEvent(e);
        if (e.What == evBroadcast && (e.Command == cmReleasedFocus || e.Command == cmReceivedFocus))
            got.push_back(e.Command);
        else if (e.What == evKeyDown)
            ADD_FAILURE() << "a focus report became a key";
    }
    EXPECT_EQ((std::vector<uint16_t>{cmReleasedFocus, cmReceivedFocus}), got);

    pty.Drain();
    TObject::Free(app);
    EXPECT_NE(pty.Drain().find("\e[?1004l"), std::string::npos);
}

} // namespace
