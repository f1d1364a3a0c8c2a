// The clipboard's copy to the terminal's own clipboard (OSC 52).
#include <gtest/gtest.h>

#include <string>

#include "support/pty_terminal.h"
#include "terminal/termdriver.h"
#include "terminal/video.h"
#include "views/clipboard.h"

namespace korvane {
namespace {

using test::PtyTerminal;
using test::ScopedEnv;

// What the terminal receives when text is set on a screen started on TERM.
std::string SentOnCopy(const char* term, std::string_view text)
{
    ScopedEnv termEnv("TERM", term), lang("LANG", "C.UTF-8"), font("CONSOLEFONT_CP", nullptr);
    PtyTerminal pty(40, 10);
    InstallTerminalDriver();
    InitEnhancedVideo();
    pty.Drain();
    SetClipboardText(text);
    std::string sent = pty.Drain();
    DoneEnhancedVideo();
    ClearClipboard();
    return sent;
}

TEST(ClipboardTest, CopyReachesTheTerminalClipboard)
{
    // Base64 of the UTF-8 text, between OSC 52 for the clipboard and BEL.
    EXPECT_EQ(SentOnCopy("xterm-256color", "h\xC3\xA9llo"), "\e]52;c;aMOpbGxv\a");
    EXPECT_EQ(SentOnCopy("tmux-256color", "a\r\nb"), "\e]52;c;YQ0KYg==\a");
    // Not on the Linux console, and not an empty text.
    EXPECT_EQ(SentOnCopy("linux", "hello"), "");
    EXPECT_EQ(SentOnCopy("xterm", ""), "");
    // Texts too long for terminals to take stay in the program.
    EXPECT_EQ(SentOnCopy("xterm", std::string(kMaxTerminalClipboard + 1, 'x')), "");
    EXPECT_EQ(ClipboardText(), "");
}

TEST(ClipboardTest, NothingIsSentWithoutTheScreen)
{
    // No terminal driver running (as in the in-memory tests).
    ScopedEnv termEnv("TERM", "xterm");
    PtyTerminal pty(40, 10);
    SetClipboardText(std::string_view("text"));
    EXPECT_EQ(pty.Drain(), "");
    ClearClipboard();
}

TEST(ClipboardTest, Base64)
{
    struct Case { const char* in; const char* out; } cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xFF\xFE\xFD", "//79"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Base64(c.in), c.out) << c.in;
}

} // namespace
} // namespace korvane
