// The output side's state: what a start puts back, what it keeps, and the
// reset to the program's start.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "output_fixture.h"
#include "support/pty_terminal.h"
#include "terminal/clusterout.h"
#include "terminal/colour.h"
#include "terminal/termdriver.h"
#include "terminal/termio.h"
#include "terminal/vcsa.h"
#include "terminal/video.h"

namespace korvane {
namespace {

using test::OutputStateGuard;
using test::PtyTerminal;
using test::ScopedEnv;

TErrorHandlerReturnValue RetryingHandler(int32_t, void*) { return errRetry; }
bool NoDevice() { return false; }

// A frame of one changed cell and the bytes it sends.
std::string OneCellFrame(PtyTerminal& pty, void (*put)())
{
    put();
    UpdateScreen(false);
    return pty.Drain();
}

// Through either start, cell or legacy.
TEST(VideoState, ASecondStartBeginsLikeTheFirst)
{
    const struct {
        const char* start;
        void (*init)();
        void (*done)();
        void (*put)();
    } starts[] = {
        {"cells", InitEnhancedVideo, DoneEnhancedVideo, [] { EnhancedVideoBuf[CellIndex(2, 1)].SetText(u"x"); }},
        {"legacy", InitVideo, DoneVideo, [] { VideoBuf[CellIndex(2, 1)] = 0x0778; }},
    };
    for (const auto& s : starts) {
        SCOPED_TRACE(s.start);
        OutputStateGuard output;
        ScopedEnv term("TERM", "xterm"), lang("LANG", "C.UTF-8"), font("CONSOLEFONT_CP", nullptr);
        PtyTerminal pty(20, 5);
        s.init();
        const std::string startup = pty.Drain();
        const std::string frame = OneCellFrame(pty, s.put);
        ASSERT_NE(std::string::npos, frame.find('x'));
        // A run that ends in the middle of things: an update lock left
        // taken, the cursor moved and shaped, an error noted.
        LockScreenUpdate();
        SetCursorPos(7, 3);
        SetCursorType(crBlock);
        ErrorInfo = &pty;
        s.done();
        pty.Drain();

        s.init();
        EXPECT_EQ(startup, pty.Drain());
        EXPECT_EQ(0, GetLockScreenCount());
        EXPECT_EQ(0, CursorX);
        EXPECT_EQ(0, CursorY);
        EXPECT_EQ(nullptr, ErrorInfo);
        EXPECT_EQ(frame, OneCellFrame(pty, s.put));
        s.done();
    }
}

TEST(VideoState, AStartKeepsWhatWasSetBeforeIt)
{
    OutputStateGuard output;
    ScopedEnv term("TERM", "xterm"), lang("LANG", "C.UTF-8");
    PtyTerminal pty(20, 5);
    ErrorHandler = RetryingHandler;
    TConsoleDeviceHooks hooks;
    hooks.Open = NoDevice;
    ConsoleDeviceHooks = hooks;
    InitEnhancedVideo();
    ASSERT_TRUE(EnhancedVideoStarted());
    EXPECT_EQ(RetryingHandler, ErrorHandler);
    EXPECT_EQ(NoDevice, ConsoleDeviceHooks.Open);
    EXPECT_EQ(nullptr, ConsoleDeviceHooks.Update);
    DoneEnhancedVideo();
}

// A mode the terminal cannot take, asked for before the start: the screen
// starts at the terminal's size with buffers of that size.
TEST(VideoState, ARefusedModeFromBeforeTheStartStillSizesTheBuffers)
{
    OutputStateGuard output;
    ScopedEnv term("TERM", "xterm"), lang("LANG", "C.UTF-8");
    PtyTerminal pty(20, 5);
    ASSERT_TRUE(SetVideoMode(TVideoMode{100, 30, true})); // kept for the start
    InitEnhancedVideo();
    ASSERT_TRUE(EnhancedVideoStarted());
    EXPECT_EQ(20, ScreenWidth);
    EXPECT_EQ(5, ScreenHeight);
    EXPECT_EQ(size_t(20 * 5), EnhancedVideoBuf.size());
    EXPECT_EQ(size_t(20 * 5), OldEnhancedVideoBuf.size());
    DoneEnhancedVideo();
}

// Whatever a test changed, ResetVideoState leaves the output side as the
// program started with it.
TEST(VideoState, ResetPutsBackTheProgramStart)
{
    static TColourTheme theme;
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"started on the Linux console and left running",
         [] {
             ScopedEnv term("TERM", "linux"), lang("LANG", "C"), font("CONSOLEFONT_CP", nullptr);
             InitEnhancedVideo();
             ASSERT_EQ(ttLinux, TerminalTable);
             ASSERT_EQ(437, OutputCodePage);
             ASSERT_FALSE(output::LineDrawOn.empty());
             LockScreenUpdate();
         }},
        {"another driver, handler and pending mode",
         [] {
             TVideoDriver none;
             ASSERT_TRUE(SetVideoDriver(none));
             ASSERT_TRUE(SetVideoMode(TVideoMode{100, 30, true}));
             ErrorHandler = RetryingHandler;
         }},
        {"buffers, sizes, theme, system events and hooks set by hand",
         [] {
             ScreenWidth = 50;
             ScreenHeight = 4;
             ScreenColor = true;
             EnhancedVideoBuf.assign(200, TEnhancedVideoCell());
             SetColourTheme(&theme);
             InitSystemMsg();
             PutSystemMsg(TSystemEvent{SysClose});
             ConsoleDeviceHooks = TConsoleDeviceHooks{};
             TerminalKind = tmCons;
             BrightViaBold = false;
             OutputColourDepth = cdDirect;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResetVideoState();
        {
            PtyTerminal pty(30, 6); // the terminal of a screen left started
            c.change();
            ResetVideoState();
        }
        EXPECT_FALSE(EnhancedVideoStarted());
        EXPECT_EQ(0, ScreenWidth);
        EXPECT_EQ(0, ScreenHeight);
        EXPECT_FALSE(ScreenColor);
        EXPECT_TRUE(EnhancedVideoBuf.empty());
        EXPECT_TRUE(OldEnhancedVideoBuf.empty());
        EXPECT_EQ(nullptr, VideoBuf);
        EXPECT_EQ(0, GetLockScreenCount());
        EXPECT_EQ(DefaultErrorHandler, ErrorHandler);
        EXPECT_EQ(nullptr, ActiveColourTheme);
        EXPECT_EQ(437, ActiveCodePage);
        TSystemEvent e;
        EXPECT_FALSE(PollSystemMsg(e));
        // The escape-sequence driver is installed, reporting underline,
        // blink and colour, and its state is forgotten.
        EXPECT_EQ(7, GetCapabilities());
        EXPECT_EQ(cpUnderLine | cpBlink | cpColor, GetCapabilities());
        EXPECT_EQ(cpLatin1, OutputCodePage);
        EXPECT_EQ(ttVt100, TerminalTable);
        EXPECT_EQ(tmOrdinary, TerminalKind);
        EXPECT_TRUE(BrightViaBold);
        EXPECT_FALSE(BrightViaHighCodes);
        EXPECT_EQ(cd16, OutputColourDepth);
        EXPECT_TRUE(output::LineDrawOn.empty());
        EXPECT_EQ(ConsoleDeviceOpen, ConsoleDeviceHooks.Open);
        EXPECT_EQ(ConsoleDeviceUpdate, ConsoleDeviceHooks.Update);
        // And the next start takes the terminal's size, no mode pending.
        ScopedEnv term("TERM", "xterm"), lang("LANG", "C.UTF-8");
        PtyTerminal pty(20, 5);
        InitEnhancedVideo();
        EXPECT_EQ(20, ScreenWidth);
        EXPECT_EQ(size_t(20 * 5), EnhancedVideoBuf.size());
        DoneEnhancedVideo();
    }
}

} // namespace
} // namespace korvane
