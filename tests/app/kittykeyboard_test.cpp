// An application on a terminal that answers the kitty keyboard query: the
// protocol is pushed at start and popped at the end, and its Esc closes a
// dialog at once.
#include <gtest/gtest.h>

#include <string>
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

} // namespace
