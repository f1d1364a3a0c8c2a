// The start-up query batch against pty peers that answer like real
// terminals, and what the profile and the key reader make of the answers.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <unistd.h>

#include "output_fixture.h"
#include "support/pty_terminal.h"
#include "terminal/keyboard.h"
#include "terminal/profile.h"
#include "terminal/termdriver.h"
#include "terminal/termio.h"
#include "terminal/video.h"

namespace korvane {
namespace {

using test::PtyTerminal;
using test::ScopedEnv;

// The keyboard and the screen on a pty whose peer has already typed
// `answers` when the screen starts (so that they wait in the input).
class Peer {
public:
    explicit Peer(const std::string& answers, const char* term = "xterm-256color")
        : term_("TERM", term), lang_("LANG", "C.UTF-8"), colorTerm_("COLORTERM", ""), pty_(20, 4)
    {
        ResetTerminalProfile();
        InitKeyboard();
        Type(answers);
        const auto start = std::chrono::steady_clock::now();
        InitEnhancedVideo();
        waitedMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                       .count();
        startup = pty_.Drain();
    }
    ~Peer()
    {
        DoneEnhancedVideo();
        DoneKeyboard();
        ResetTerminalProfile();
    }
    void Type(const std::string& bytes)
    {
        if (!bytes.empty())
            ASSERT_EQ(ssize_t(bytes.size()), write(pty_.Master(), bytes.data(), bytes.size()));
    }
    // The first key read that is not Nil, or Nil when none comes.
    TEnhancedKeyEvent ReadKey()
    {
        while (WaitForInput(300)) {
            TEnhancedKeyEvent e = GetEnhancedKeyEvent();
            if (!(e == NilEnhancedKeyEvent))
                return e;
        }
        return NilEnhancedKeyEvent;
    }
    std::string Shutdown()
    {
        DoneEnhancedVideo();
        std::string out = pty_.Drain();
        InitEnhancedVideo();
        pty_.Drain();
        return out;
    }
    PtyTerminal& Pty() { return pty_; }
    std::string startup;
    long waitedMs = 0;

private:
    korvane::test::OutputStateGuard output_; // outlives the pty
    ScopedEnv term_, lang_, colorTerm_;
    PtyTerminal pty_;
};

bool Has(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

constexpr const char* kBatch = "\e[?2026$p\e[?69$p\e[?2004$p\e[?1004$p\e[?u\e[>0q\e[c";

} // namespace

TEST(TerminalQueryBatch, AskedOnceAtStartWhileTheInputDoesNotEcho)
{
    Peer p("\e[?62;c");
    EXPECT_TRUE(Has(p.startup, kBatch));
    EXPECT_EQ(p.startup.find("\e[c"), p.startup.rfind("\e[c"));
    // Not on a family that does not answer.
    Peer vt("", "vt100");
    EXPECT_FALSE(Has(vt.startup, "\e[c"));
}

TEST(TerminalQueryBatch, WhatEachPeerSaysGoesIntoTheProfile)
{
    struct Case {
        const char* name;
        const char* answers;
        bool sync;
        int margins;
        bool kitty;
        const char* version;
        bool focusOn;
    } cases[] = {
        {"kitty", "\e[?0u\eP>|kitty(0.26.5)\e\\\e[?2026;2$y\e[?69;0$y\e[?62;c", true, 0, true, "kitty(0.26.5)", true},
        {"xterm.js", "\e[?2026;2$y\e[?69;0$y\e[?2004;2$y\e[?1004;2$y\e[?1;2c", true, 0, false, "", true},
        {"xterm", "\e[?2026;0$y\e[?69;2$y\e[?2004;2$y\e[?1004;2$y\eP>|XTerm(379)\e\\\e[?64;1;2;6;9;15;18;21;22c",
         false, 2, false, "XTerm(379)", true},
        {"only DA1", "\e[?62;c", false, 0, false, "", true},
        {"no focus reports", "\e[?1004;0$y\e[?62;c", false, 0, false, "", false},
    };
    for (const Case& c : cases) {
        Peer p(c.answers);
        const TTerminalProfile& t = TerminalProfile();
        EXPECT_TRUE(t.AttributesAnswered) << c.name;
        EXPECT_EQ(c.sync, t.SynchronizedOutput) << c.name;
        EXPECT_EQ(c.margins, t.LeftRightMargins) << c.name;
        EXPECT_EQ(c.kitty, t.KittyKeyboard) << c.name;
        EXPECT_EQ(c.version, t.Version) << c.name;
        // The kitty keyboard protocol is pushed only where it answered;
        // focus reports go on unless the terminal said it lacks them.
        EXPECT_EQ(c.kitty, Has(p.startup, "\e[>1u")) << c.name;
        EXPECT_EQ(c.focusOn, Has(p.startup, "\e[?1004h")) << c.name;
        // No answer is a key: the first key is what was typed next.
        p.Type("x");
        EXPECT_EQ(u'x', p.ReadKey().UnicodeChar) << c.name;
    }
}

TEST(TerminalQueryBatch, APeerThatNeverAnswersIsGivenUpAfterTheWait)
{
    Peer p("");
    EXPECT_GE(p.waitedMs, 90);
    EXPECT_FALSE(TerminalProfile().AttributesAnswered);
    EXPECT_FALSE(TerminalProfile().KittyKeyboard);
    EXPECT_FALSE(Has(p.startup, "\e[>1u"));
    // The answers arrive late: read and dropped, with the keys around them kept.
    p.Type("a\e[?0u\eP>|kitty(0.26.5)\e\\\e[?2026;2$y\e[?62;cb");
    EXPECT_EQ(u'a', p.ReadKey().UnicodeChar);
    EXPECT_EQ(u'b', p.ReadKey().UnicodeChar);
    EXPECT_EQ("kitty(0.26.5)", TerminalProfile().Version);
}

TEST(TerminalQueryBatch, KeysTypedAheadAndSplitAnswersSurvive)
{
    // A key typed before the answers ends the wait and stays a key.
    {
        Peer p("q\e[?0u\e[?62;c");
        EXPECT_EQ(u'q', p.ReadKey().UnicodeChar);
        p.Type("z");
        EXPECT_EQ(u'z', p.ReadKey().UnicodeChar);
    }
    // An answer split across reads within the wait is still taken.
    korvane::test::OutputStateGuard output;
    ScopedEnv term("TERM", "xterm-256color"), lang("LANG", "C.UTF-8");
    PtyTerminal pty(20, 4);
    ResetTerminalProfile();
    InitKeyboard();
    ASSERT_EQ(4, write(pty.Master(), "\e[?0", 4));
    std::thread later([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_EQ(6, write(pty.Master(), "u\e[?1c", 6));
    });
    InitEnhancedVideo();
    later.join();
    EXPECT_TRUE(TerminalProfile().KittyKeyboard);
    EXPECT_TRUE(TerminalProfile().AttributesAnswered);
    DoneEnhancedVideo();
    DoneKeyboard();
    ResetTerminalProfile();
}

TEST(TerminalQueryBatch, WhatStartUpSwitchedOnIsUndone)
{
    Peer p("\e[?0u\e[?62;c");
    ASSERT_TRUE(Has(p.startup, "\e[>1u\e[?1004h"));
    // The emergency restore of a crash pops and switches focus reports off.
    TermEmergencyRestore();
    EXPECT_TRUE(Has(p.Pty().Drain(), "\e[?1004l\e[<u"));
    // So does shut-down (also the suspend's).
    EXPECT_TRUE(Has(p.Shutdown(), "\e[?1004l\e[<u"));
}

} // namespace korvane
