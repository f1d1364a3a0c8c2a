// The program object over an in-memory screen: construction, palettes,
// GetEvent's sources in order, the put-back slot, the idle step, window
// selection keys, cmQuit, and the window and dialog helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "app/desktop.h"
#include "app/program.h"
#include "dialogs/button.h"
#include "dialogs/dialog.h"
#include "dialogs/inputline.h"
#include "dialogs/listbox.h"
#include "drivers/screen.h"
#include "support/pty_terminal.h"
#include "support/screen_fixture.h"
#include "terminal/bytesource.h"
#include "terminal/inputscript.h"
#include "terminal/keyboard.h"
#include "terminal/mouse.h"
#include "objects/stringcollection.h"
#include "views/commandset.h"
#include "views/scrollbar.h"
#include "views/window.h"

using namespace korvane;

namespace {

// Each override notes the call and then lets TProgram do the real work, so the views are built and
// the idle step runs as in a plain program.
class TRecordingProgram : public TProgram {
public:
    int idles = 0;
    std::vector<const char*> made;
    // Application as it was when the first view was made, to show that it is set before any of the
    // Init methods run.
    TProgram* applicationSeen = nullptr;
    void Idle() override
    {
        ++idles;
        TProgram::Idle();
    }
    void InitStatusLine() override
    {
        applicationSeen = Application;
        made.push_back("status");
        TProgram::InitStatusLine();
    }
    void InitMenuBar() override
    {
        made.push_back("menu");
        TProgram::InitMenuBar();
    }
    void InitDeskTop() override
    {
        made.push_back("desktop");
        TProgram::InitDeskTop();
    }
};

// Records the broadcasts it sees; takes cmSelectWindowNum for its number.
class Recorder : public TView {
public:
    // A view takes no broadcasts by default, so evBroadcast has to be added to its mask. The
    // default number 0 is never asked for, as Alt+0 sends no broadcast.
    explicit Recorder(int number = 0) : TView(TRect(1, 1, 5, 3)), number(number)
    {
        EventMask |= evBroadcast;
        Options |= ofSelectable;
    }
    void HandleEvent(TEvent& e) override
    {
        if (e.What == evBroadcast) {
            broadcasts.push_back(e.Command);
            if (e.Command == cmSelectWindowNum) {
                numbers.push_back(int(e.InfoWord));
                // The number is noted before the event is cleared, so a broadcast counts as seen
                // whether or not it is taken. Clearing it is what tells the program that a window
                // answered.
                if (int(e.InfoWord) == number)
                    ClearEvent(e);
            }
        }
        TView::HandleEvent(e);
    }
    int number;
    std::vector<uint32_t> broadcasts;
    std::vector<int> numbers;
};

// A dialog whose Valid answers as told; reports its release.
class Judged : public TDialog {
public:
    Judged(bool valid, bool* freed) : TDialog(TRect(10, 5, 30, 10), u"Judged"), valid(valid), freed(freed) {}
    ~Judged() override
    {
        if (freed)
            *freed = true;
    }
    // cmReleasedFocus has an answer of its own, so a dialog can be valid for insertion and still
    // refuse to give up the focus.
    bool Valid(uint16_t command) override { return command == cmReleasedFocus ? releases : valid; }
    // Expects rec to point to a zero-terminated string, which goes into the log.
    void SetData(void* rec) override
    {
        if (log)
            log->push_back(std::string("set ") + static_cast<const char*>(rec));
    }
    void GetData(void*) override
    {
        if (log)
            log->push_back("get");
    }
    bool valid;
    bool releases = true;
    // Written by the destructor, so it must point to something that outlives the dialog, or be
    // null.
    bool* freed;
    // Null means that data calls are not logged. The vector belongs to the test and must outlive
    // the dialog's use of it.
    std::vector<std::string>* log = nullptr;
};

// Sets up the drivers around a pseudo terminal and an in-memory screen, with a script in place of
// the keyboard. Much of the state involved is global, so SetUp saves what it changes and TearDown
// puts it back; without that, one test's commands, sizes or pending events would show up in the
// next.
class Program : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetDrivers();
        // Saved before anything is initialised or a test can disable commands.
        GetCommands(savedCommands_);
        savedWidth_ = DriverScreenWidth;
        savedHeight_ = DriverScreenHeight;
        savedButtons_ = ButtonCount;
        savedMouse_ = MouseEvents;
        InitDrivers();
        // Closed and opened again so that no system message from before is left in the queue.
        DoneSystemMsg();
        InitSystemMsg();
        InitKeyboard();
        source_ = script_.Source();
        // From here on key bytes come from script_ and not from the terminal. The keyboard is
        // given the address of source_, so TearDown takes it away again while the member still
        // exists.
        SetKeyboardInputSource(&source_);
        ScreenColor = true;
        // Set before the program is built, so that its views are laid out for 80 x 25 whatever
        // size was there before.
        DriverScreenWidth = 80;
        DriverScreenHeight = 25;
        program = new TRecordingProgram;
        program->InitViews();
    }
    void TearDown() override
    {
        // The program goes first, while the keyboard, the message queue and the screen that its
        // views rely on still exist.
        TObject::Free(program);
        SetKeyboardInputSource(nullptr);
        DoneKeyboard();
        DoneSystemMsg();
        SetCommands(savedCommands_);
        CommandSetChanged = false;
        DriverScreenWidth = savedWidth_;
        DriverScreenHeight = savedHeight_;
        ButtonCount = savedButtons_;
        MouseEvents = savedMouse_;
        // The put-back slot is global too: an event that a test never read would be the first one
        // the next test gets.
        PendingEvent.What = evNothing;
        ResetViewState();
        ResetProgramState();
        ResetDrivers();
    }
    // Makes a single call, which may come back with evNothing after an idle step. It does not wait
    // for an event.
    TEvent Next()
    {
        TEvent e;
        program->GetEvent(e);
        return e;
    }

    // Members are built in this order, before SetUp runs, so the terminal type and the locale are
    // in the environment by the time the drivers read them.
    test::ScopedEnv term_{"TERM", "xterm"};
    test::ScopedEnv lang_{"LANG", "C.UTF-8"};
    test::PtyTerminal pty_{80, 25};
    test::MemoryScreen screen{80, 25};
    TScriptedInput script_;
    TKeyboardInputSource source_;
    TRecordingProgram* program = nullptr;

private:
    TCommandSet savedCommands_;
    uint16_t savedWidth_ = 0, savedHeight_ = 0;
    uint8_t savedButtons_ = 0;
    bool savedMouse_ = false;
};

TEST_F(Program, BuildsStatusLineMenuBarDesktopWithTheBarInFront)
{
    EXPECT_EQ(program->applicationSeen, program);
    EXPECT_EQ(Application, program);
    // The order of building is not the order on screen: the menu bar is made second but ends up in
    // front of the other two, as the checks on First and Next show.
    EXPECT_EQ(program->made, (std::vector<const char*>{"status", "menu", "desktop"}));
    ASSERT_TRUE(MenuBar && StatusLine && Desktop);
    EXPECT_EQ(MenuBar->GetBounds(), TRect(0, 0, 80, 1));
    EXPECT_EQ(StatusLine->GetBounds(), TRect(0, 24, 80, 25));
    EXPECT_EQ(Desktop->GetBounds(), TRect(0, 1, 80, 24));
    EXPECT_EQ(program->First(), MenuBar);
    EXPECT_EQ(MenuBar->Next, StatusLine);
    EXPECT_EQ(StatusLine->Next, Desktop);
    // Compared as a whole, so an extra state bit fails the test just as a missing one does.
    EXPECT_EQ(program->State, sfVisible | sfSelected | sfFocused | sfModal | sfExposed);
    EXPECT_EQ(program->Options, 0);
    // The program draws straight into the screen's cells. Its group buffer is the video buffer
    // itself and not a copy.
    EXPECT_EQ(program->Buffer, &EnhancedVideoBuf);
    program->InitViews(); // once only
    EXPECT_EQ(program->made.size(), 3u);

    // The default status line: the exit key and the invisible standard keys.
    EXPECT_EQ(screen.Text(24).substr(0, 12), u" Alt-X Exit ");
    // F10 matches an invisible item of the status line, which puts back cmMenu in place of the
    // key. The command therefore comes out of the next GetEvent and not out of f10.
    TEvent f10 = test::KeyDown(kbF10);
    StatusLine->HandleEvent(f10);
    TEvent put;
    program->GetEvent(put);
    EXPECT_EQ(put.What, evCommand);
    EXPECT_EQ(put.Command, cmMenu);
}

TEST_F(Program, DesktopPatternInPaletteColourOne)
{
    EXPECT_EQ(screen.Text(1), std::u16string(80, u'░'));
    // The map gives attribute 0x71 the letter c, so 80 times c means that the whole row has that
    // one colour.
    EXPECT_EQ(screen.Attrs(12, {{'c', 0x71}}), std::string(80, 'c'));
    AppPalette = apBlackWhite;
    // Changing AppPalette alone paints nothing; the new colours show after a redraw.
    program->Redraw();
    EXPECT_EQ(screen.Attrs(12, {{'b', 0x70}}), std::string(80, 'b'));
    AppPalette = apMonochrome;
    EXPECT_EQ(program->GetPalette(), CAppMonochrome);
    AppPalette = apColor;
    EXPECT_EQ(program->GetPalette(), CAppColor);
    // Entry 0 holds the length, so the colours are at 1 to 127 and index 127 is the last valid
    // one.
    for (const uint8_t* p : {CAppColor, CAppBlackWhite, CAppMonochrome})
        EXPECT_EQ(p[0], 127);
    // A few entries from each end of the tables.
    EXPECT_EQ(CAppColor[2], 0x70);
    EXPECT_EQ(CAppColor[127], 0x00);
    EXPECT_EQ(CAppColor[126], 0x38);
    EXPECT_EQ(CAppBlackWhite[127], 0x00);
    EXPECT_EQ(CAppBlackWhite[76], 0x08);
    EXPECT_EQ(CAppMonochrome[15], 0x00);
    EXPECT_EQ(CAppMonochrome[40], 0x0F);
}

TEST_F(Program, InitScreenFollowsTheScreenShape)
{
    // The shadow is 2 wide from a ratio of columns to rows of 2 up, in whole numbers: 50 / 25 = 2
    // gives 2, while 49 / 25 = 1 gives 1. With 0 rows there is no ratio to take; the wide shadow
    // and the colour palette are expected then, even without colour.
    const struct {
        uint16_t columns, rows;
        bool color;
        int shadowX;
        uint16_t palette;
    } cases[] = {
        {80, 25, true, 2, apColor},  {40, 25, true, 1, apColor},      {50, 25, true, 2, apColor},
        {49, 25, true, 1, apColor},  {80, 25, false, 2, apBlackWhite}, {80, 0, false, 2, apColor},
    };
    for (const auto& c : cases) {
        ScreenWidth = c.columns;
        ScreenHeight = c.rows;
        ScreenColor = c.color;
        // This and the shadow size start out wrong on purpose, so the checks prove that InitScreen
        // sets them.
        ShowMarkers = true;
        ShadowSize = TPoint{9, 9};
        program->InitScreen();
        EXPECT_EQ(ShadowSize, (TPoint{c.shadowX, 1})) << c.columns << "x" << c.rows;
        EXPECT_EQ(AppPalette, c.palette) << c.columns << "x" << c.rows << " colour " << c.color;
        EXPECT_FALSE(ShowMarkers);
        EXPECT_EQ(ScreenMode.Col, c.columns);
    }
    // The table ends with 0 rows and no colour, so a normal screen is set up again before
    // TearDown.
    ScreenWidth = 80;
    ScreenHeight = 25;
    ScreenColor = true;
    program->InitScreen();
}

// The screen as the terminal layer now has it (what a size change leaves).
void ScreenSize(int columns, int rows)
{
    // Changes only the screen's size and its two buffers, which both have to match it. The views
    // keep their old bounds until something makes the program refit, and that is the step under
    // test.
    ScreenWidth = uint16_t(columns);
    ScreenHeight = uint16_t(rows);
    EnhancedVideoBuf.assign(size_t(columns) * rows, TEnhancedVideoCell());
    OldEnhancedVideoBuf.assign(size_t(columns) * rows, TEnhancedVideoCell());
}

TEST_F(Program, SetScreenModeRefitsTheViewsToTheScreen)
{
    ScreenSize(60, 20);
    program->SetScreenMode(0);
    // The driver's size is taken from the screen and not the other way round. Of the 20 rows the
    // two bars take one each, which leaves 18 for the desktop.
    EXPECT_EQ(DriverScreenWidth, 60);
    EXPECT_EQ(DriverScreenHeight, 20);
    EXPECT_EQ(program->GetBounds(), TRect(0, 0, 60, 20));
    EXPECT_EQ(MenuBar->GetBounds(), TRect(0, 0, 60, 1));
    EXPECT_EQ(Desktop->GetBounds(), TRect(0, 1, 60, 19));
    EXPECT_EQ(StatusLine->GetBounds(), TRect(0, 19, 60, 20));
    EXPECT_EQ(Desktop->Background->GetBounds(), TRect(0, 0, 60, 18));
}

// Through sizes too small for the three views and back, every step gives
// the layout a fresh start at that size has, and everything is repainted;
// other children follow their grow modes. (A terminal of 300 columns gives
// a screen of 240.)
TEST_F(Program, ScreenResizedRefitsLikeAFreshStartWithAFullRepaint)
{
    // A 10 x 5 view in the lower right corner that moves with it. Going from 80 x 25 to 120 x 40
    // adds 40 columns and 15 rows, so (70, 20) becomes (110, 35).
    TView* corner = new TView(TRect(70, 20, 80, 25));
    corner->GrowMode = gfGrowAll;
    program->Insert(corner);
    const struct {
        int columns, rows;
    } sizes[] = {{120, 40}, {1, 1}, {240, 100}, {40, 12}, {80, 2}, {80, 25}};
    for (const auto& z : sizes) {
        SCOPED_TRACE(std::to_string(z.columns) + "x" + std::to_string(z.rows));
        ScreenSize(z.columns, z.rows);
        // Counting starts anew at each step, so the single forced update below belongs to this
        // size change alone.
        screen.ResetCounts();
        TEvent e = test::CommandEvent(cmScreenResized);
        // The event carries the columns in Id and the rows in its info number.
        e.Id = uint32_t(z.columns);
        SetInfoNumber(e, uint16_t(z.rows));
        program->HandleEvent(e);
        EXPECT_EQ(e.What, evCommand); // it goes on for the application
        EXPECT_EQ(screen.ForcedUpdates(), 1);
        const int w = z.columns, h = z.rows;
        EXPECT_EQ(program->GetBounds(), TRect(0, 0, w, h));
        EXPECT_EQ(MenuBar->GetBounds(), TRect(0, 0, w, 1));
        EXPECT_EQ(StatusLine->GetBounds(), TRect(0, h - 1, w, h));
        // With 1 or 2 rows the maximum gives the desktop a bottom of 1, equal to its top. It is
        // then empty but never has a negative height.
        EXPECT_EQ(Desktop->GetBounds(), TRect(0, 1, w, std::max(1, h - 1)));
        EXPECT_EQ(Desktop->Background->GetExtent(), Desktop->GetExtent());
        // Among these sizes only 1 x 1 has a ratio below 2. 240 x 100 gives 2 in whole numbers and
        // keeps the wide shadow.
        EXPECT_EQ(ShadowSize.X, w / h < 2 ? 1 : 2);
        // The menu bar and the status line take the first two rows, so there is desktop pattern to
        // look at only from 3 rows up.
        if (h >= 3) {
            EXPECT_EQ(screen.Text(1), std::u16string(size_t(w), u'░'));
        }
        if (w == 120) {
            EXPECT_EQ(corner->GetBounds(), TRect(110, 35, 120, 40));
        }
    }
}

// A size change read from the terminal is fitted as it is read, whatever
// view is on top; the program's HandleEvent does not fit (and repaint) it a
// second time.
TEST_F(Program, ScreenResizedRefitsAsItIsRead)
{
    TSystemEvent resized;
    resized.Msg = SysResize;
    for (TView* top : {static_cast<TView*>(nullptr), static_cast<TView*>(Desktop)}) {
        // The two rounds use different widths, so the second is a real change too and cannot pass
        // on the layout the first one left.
        ScreenSize(top ? 50 : 60, 20);
        TheTopView = top;
        PutSystemMsg(resized);
        screen.ResetCounts();
        TEvent e = Next();
        // Cleared before the checks, so that neither HandleEvent nor TearDown meets a top view
        // that is not really running.
        TheTopView = nullptr;
        EXPECT_EQ(e.What, evCommand);
        EXPECT_EQ(e.Command, cmScreenResized);
        EXPECT_EQ(program->Size, (TPoint{top ? 50 : 60, 20}));
        program->HandleEvent(e);
        EXPECT_EQ(program->Size, (TPoint{top ? 50 : 60, 20}));
        // One update for both the read and HandleEvent: the fitting was done by GetEvent, and
        // HandleEvent must find nothing left to do.
        EXPECT_EQ(screen.ForcedUpdates(), 1);
    }
}

// An open menu would take pasted letters as its hot keys: while one runs,
// pasted text is dropped; typed keys still reach it.
TEST_F(Program, PastedTextNeverReachesAnOpenMenu)
{
    for (TView* top : {static_cast<TView*>(nullptr), static_cast<TView*>(MenuBar)}) {
        // The first x stands between the marks of a bracketed paste, the second comes as a typed
        // key. Both are queued before the first read.
        script_.Add("\x1b[200~x\x1b[201~");
        script_.Add("x");
        TheTopView = top;
        std::vector<TEvent> keys;
        // More reads than there are keys, because some of them may return nothing, such as the one
        // that drops pasted text.
        for (int i = 0; i < 10; ++i)
            if (TEvent e = Next(); e.What == evKeyDown)
                keys.push_back(e);
        TheTopView = nullptr;
        ASSERT_EQ(keys.size(), top ? 1u : 2u);
        // With no menu open the first key is the pasted one. With the menu on top that key is
        // gone, and the typed x is both front and back.
        EXPECT_EQ(IsPastedKey(keys.front()), !top);
        EXPECT_EQ(keys.back().KeyCode, 0x2D78) << "the typed x";
        EXPECT_FALSE(IsPastedKey(keys.back()));
    }
}

// Each source is given one event before the first read, so what comes out shows the order in which
// GetEvent asks them: the put-back slot, the event queue, the keyboard, the mouse and last the
// system messages. The idle step runs only when all of them are empty.
TEST_F(Program, GetEventTakesItsSourcesInOrderThenIdles)
{
    MouseEvents = true;
    ButtonCount = 2;
    TEvent pending = test::CommandEvent(2000);
    program->PutEvent(pending);
    PutEventInQueue(test::CommandEvent(1000));
    script_.Add("a");
    TMouseEvent m;
    m.Buttons = mbLeftButton;
    m.X = 7;
    m.Y = 3;
    // Reported as a move, yet it is read as evMouseDown, because the left button is held now and
    // was not before. The report without buttons further down becomes evMouseUp in the same way.
    m.Action = maMove;
    PutTerminalMouseEvent(m);
    TSystemEvent s;
    s.Msg = SysSetFocus;
    PutSystemMsg(s);

    TEvent e = Next();
    EXPECT_EQ(e.What, evCommand);
    EXPECT_EQ(e.Command, 2000u);
    e = Next();
    EXPECT_EQ(e.What, evCommand);
    EXPECT_EQ(e.Command, 1000u);
    e = Next();
    EXPECT_EQ(e.What, evKeyDown);
    EXPECT_EQ(e.UnicodeChar, u'a');
    e = Next();
    EXPECT_EQ(e.What, evMouseDown);
    EXPECT_EQ(e.Where, (TPoint{7, 3}));
    e = Next();
    EXPECT_EQ(e.What, evBroadcast);
    EXPECT_EQ(e.Command, cmReceivedFocus);
    // Five reads that each found an event must not have idled once.
    EXPECT_EQ(program->idles, 0);

    m.Buttons = 0;
    PutTerminalMouseEvent(m);
    EXPECT_EQ(Next().What, evMouseUp);
    e = Next();
    EXPECT_EQ(e.What, evNothing);
    EXPECT_EQ(program->idles, 1);
}

TEST_F(Program, AltF12RedrawsEverythingBeforeItIsReturned)
{
    // Spoils one row directly in the video buffer, behind the views' backs. Only a full redraw
    // brings the pattern back.
    for (int x = 0; x < 80; ++x)
        EnhancedVideoBuf[CellIndex(unsigned(x), 10)].SetText(u"#");
    screen.ResetCounts();
    script_.Add("\x1b[24;3~");
    TEvent e = Next();
    EXPECT_EQ(e.What, evKeyDown);
    EXPECT_EQ(e.KeyCode, kbAltF12);
    EXPECT_EQ(screen.ForcedUpdates(), 1);
    EXPECT_EQ(screen.Text(10), std::u16string(80, u'░'));
}

TEST_F(Program, PutEventKeepsOnlyTheLastEvent)
{
    TEvent a = test::CommandEvent(3001), b = test::CommandEvent(3002);
    program->PutEvent(a);
    // There is one slot and no queue, so this overwrites the first event. 3001 is lost, and the
    // second read finds nothing and idles.
    program->PutEvent(b);
    TEvent e = Next();
    EXPECT_EQ(e.Command, 3002u);
    EXPECT_EQ(Next().What, evNothing);
    EXPECT_EQ(program->idles, 1);
}

TEST_F(Program, IdleBroadcastsAChangedCommandSetOnce)
{
    Recorder* r = new Recorder;
    Desktop->Insert(r);
    // Cleared first, as building the program may have changed the command set already.
    CommandSetChanged = false;
    DisableCommands(TCommandSet{cmTile});
    EXPECT_TRUE(CommandSetChanged);
    program->Idle();
    EXPECT_FALSE(CommandSetChanged);
    // The first Idle sent the broadcast and reset the flag, so this one must stay silent.
    program->Idle();
    int seen = 0;
    for (uint32_t c : r->broadcasts)
        seen += c == cmCommandSetChanged;
    EXPECT_EQ(seen, 1);
}

TEST_F(Program, IdleLetsTheStatusLineFollowTheHelpContext)
{
    // Setting a context does not touch the status line by itself. It takes up the new one at the
    // next idle step.
    Desktop->HelpCtx = 0x1234;
    EXPECT_EQ(StatusLine->HelpCtx, 0);
    program->Idle();
    EXPECT_EQ(StatusLine->HelpCtx, 0x1234);
}

TEST_F(Program, AltDigitsSelectNumberedWindows)
{
    Recorder* three = new Recorder(3);
    Desktop->Insert(three);
    // Alt+1 to Alt+9 send the broadcast and Alt+0 does not. The key is used up only if a window
    // answers: 3 has one, while 5 goes out, finds no taker and leaves the event for others.
    const struct {
        char16_t digit;
        bool broadcast;
        bool taken;
    } cases[] = {{u'3', true, true}, {u'5', true, false}, {u'1', true, false}, {u'9', true, false}, {u'0', false, false}};
    for (const auto& c : cases) {
        three->numbers.clear();
        TEvent e = test::KeyDown(GetAltCode(c.digit), kbAltShift);
        // Kept because HandleEvent may change the event; a key that nobody took must still have
        // its code.
        const uint16_t code = e.KeyCode;
        program->HandleEvent(e);
        EXPECT_EQ(!three->numbers.empty(), c.broadcast) << char(c.digit);
        if (c.broadcast) {
            // The broadcast carries the window number and not the character: '3' - '0' = 3.
            EXPECT_EQ(three->numbers.front(), c.digit - u'0');
        }
        EXPECT_EQ(e.What, c.taken ? evNothing : evKeyDown) << char(c.digit);
        if (!c.taken) {
            EXPECT_EQ(e.KeyCode, code);
        }
    }
}

TEST_F(Program, QuitEndsTheLoop)
{
    TEvent e = test::CommandEvent(cmQuit);
    program->HandleEvent(e);
    EXPECT_EQ(e.What, evNothing);
    EXPECT_EQ(program->EndState, cmQuit);
    // Reset by hand, since here HandleEvent was called without a loop that would do it.
    program->EndState = 0;

    // The whole loop: a put-back cmQuit ends Run.
    TEvent quit = test::CommandEvent(cmQuit);
    program->PutEvent(quit);
    program->Run();
    // That Run returned at all shows that the command ended it. It leaves EndState at 0, ready for
    // another run.
    EXPECT_EQ(program->EndState, 0);
}

TEST_F(Program, ValidViewAndInsertWindowFreeRejectedViews)
{
    EXPECT_EQ(program->ValidView(nullptr), nullptr);
    bool freed = false;
    Judged* good = new Judged(true, &freed);
    EXPECT_EQ(program->ValidView(good), good);
    EXPECT_FALSE(freed);
    // From here on the desktop owns the window and frees it.
    EXPECT_EQ(program->InsertWindow(good), good);
    EXPECT_EQ(good->Owner, Desktop);

    bool badFreed = false;
    // Whoever passes a view in gives it up: a rejected one is freed and null comes back, so the
    // caller must use the result and not the old pointer.
    EXPECT_EQ(program->ValidView(new Judged(false, &badFreed)), nullptr);
    EXPECT_TRUE(badFreed);
    badFreed = false;
    EXPECT_EQ(program->InsertWindow(new Judged(false, &badFreed)), nullptr);
    EXPECT_TRUE(badFreed);

    // The current window will not let the focus go: a new one is refused.
    good->Options |= ofValidate;
    // From now on the window refuses cmReleasedFocus while it stays valid for other commands. With
    // ofValidate set it is asked before the focus may leave it.
    good->releases = false;
    good->Select();
    EXPECT_FALSE(program->CanMoveFocus());
    bool refused = false;
    // The new dialog itself is valid. It is refused because the focus cannot move to it, and it is
    // freed all the same.
    EXPECT_EQ(program->InsertWindow(new Judged(true, &refused)), nullptr);
    EXPECT_TRUE(refused);
    good->freed = nullptr; // freed with the desktop, after this frame is gone
}

TEST_F(Program, ExecuteDialogLoadsRunsStoresAndFrees)
{
    // Data is loaded before the dialog runs and stored after it, except on cmCancel, which leaves
    // the record alone. Without a record neither call is made.
    const struct {
        uint16_t ending;
        bool withData;
        std::vector<std::string> log;
    } cases[] = {
        {cmOK, true, {"set rec", "get"}},
        {cmCancel, true, {"set rec"}},
        {cmOK, false, {}},
    };
    for (const auto& c : cases) {
        bool freed = false;
        std::vector<std::string> log;
        Judged* d = new Judged(true, &freed);
        d->log = &log;
        TEvent end = test::CommandEvent(c.ending);
        // Put back before the dialog starts, so it is the first event the dialog's own loop reads,
        // and it ends that loop with this command.
        program->PutEvent(end);
        char rec[] = "rec";
        EXPECT_EQ(program->ExecuteDialog(d, c.withData ? rec : nullptr), c.ending);
        EXPECT_TRUE(freed);
        EXPECT_EQ(log, c.log) << c.ending;
    }
    bool freed = false;
    std::vector<std::string> log;
    Judged* bad = new Judged(false, &freed);
    bad->log = &log;
    char rec[] = "rec";
    EXPECT_EQ(program->ExecuteDialog(bad, rec), cmCancel);
    EXPECT_TRUE(freed);
    // A dialog that is not valid never runs: it is freed before any data is loaded, and the answer
    // is cmCancel.
    EXPECT_TRUE(log.empty());
}

} // namespace

namespace {

// A program whose events come, one at a time, through its own GetEvent
// (from the event queue); a resize step changes the screen's size and
// reports it as the terminal does, a check step looks at the program in
// the middle of whatever loop reads the events.
class TTrackedProgram : public TProgram {
public:
    // A step is of one kind. If check is set it is a check, otherwise a resize.X above 0 makes it
    // a size change, and otherwise its event is sent.
    struct Step {
        TEvent event;
        TPoint resize{};
        std::function<void()> check;
    };
    std::deque<Step> steps;

    void GetEvent(TEvent& event) override
    {
        // Checks use up no read. They run one after another, in the middle of the caller's loop,
        // and the same call then goes on to the next real step.
        while (!steps.empty() && steps.front().check) {
            Step s = std::move(steps.front());
            steps.pop_front();
            s.check();
        }
        if (steps.empty()) {
            // Running out is reported only the first time, however often the loop asks again. A
            // loop that will not end even then is stopped after 1000 reads, so that the test run
            // cannot hang.
            if (++dry_ == 1)
                ADD_FAILURE() << "the steps ran out";
            if (dry_ > 1000)
                std::abort();
            // Whatever loop runs ends: a release, Enter, and cmQuit.
            static const TEvent ends[] = {test::Mouse(evMouseUp, 0, 0, 0), test::KeyDown(kbEnter)};
            event = ends[dry_ % 2];
            return;
        }
        Step s = std::move(steps.front());
        steps.pop_front();
        if (s.resize.X > 0) {
            // First the screen changes and then the message is queued, since the program fits its
            // views to the screen as it finds it when it reads the message.
            ScreenSize(s.resize.X, s.resize.Y);
            TSystemEvent resized;
            resized.Msg = SysResize;
            resized.NewWidth = s.resize.X;
            resized.NewHeight = s.resize.Y;
            PutSystemMsg(resized);
        } else {
            PutEventInQueue(s.event);
        }
        // The step has gone into a queue, and the real GetEvent takes it out again, so a size
        // change passes through the same fitting code as in a running program.
        TProgram::GetEvent(event);
    }
    // Does nothing, so a read without an event neither waits nor sends broadcasts.
    void Idle() override {}

private:
    int dry_ = 0;
};

} // namespace

// Every loop that tracks the mouse or the keyboard reads its events through
// the program; a size change read there is fitted at once, not lost.
TEST_F(Program, AResizeDuringATrackingLoopIsFittedAtOnce)
{
    // The fixture's program is replaced by the tracked one. The pointer is cleared so that
    // TearDown does not free it a second time.
    TObject::Free(program);
    program = nullptr;
    auto* tracked = new TTrackedProgram;
    tracked->InitViews();
    using Step = TTrackedProgram::Step;
    auto ev = [](const TEvent& e) { return Step{e, {}, nullptr}; };
    const Step resize{TEvent(), TPoint{60, 20}, nullptr};
    bool looked = false;
    bool dragged = false;
    // Runs inside the tracking loop, right after the size change was read. It notes that it ran
    // and whether the window is being dragged, and expects the new layout to be complete already.
    const Step check{TEvent(), {}, [&] {
                         looked = true;
                         dragged = Desktop->Current && Desktop->Current->GetState(sfDragging);
                         EXPECT_EQ(tracked->Size, (TPoint{60, 20}));
                         EXPECT_EQ(StatusLine->GetBounds(), TRect(0, 19, 60, 20));
                         EXPECT_EQ(Desktop->GetBounds(), TRect(0, 1, 60, 19));
                     }};
    using test::Mouse;
    // A window (or dialog) on the desktop at (10, 3)-(50, 15): screen rows
    // 4 to 15.
    struct Case {
        const char* name;
        // Adds the control to be tracked, or is null when the window itself is.
        std::function<void(TWindow*)> fill;
        bool dialog;
        bool drags; // the window itself is moved or resized
        // Goes straight to HandleEvent, which starts the tracking loop; that loop then reads the
        // steps.
        TEvent start;
        std::vector<Step> steps;
    } cases[] = {
        {"window drag by the title", nullptr, false, true, Mouse(evMouseDown, 20, 4),
         {ev(Mouse(evMouseMove, 21, 5)), resize, check, ev(Mouse(evMouseMove, 78, 23)), ev(Mouse(evMouseUp, 78, 23, 0))}},
        {"resize corner", nullptr, false, true, Mouse(evMouseDown, 49, 15),
         {ev(Mouse(evMouseMove, 45, 14)), resize, check, ev(Mouse(evMouseUp, 45, 14, 0))}},
        {"scroll thumb",
         [](TWindow* w) {
             TScrollBar* bar = w->StandardScrollBar(sbVertical);
             // Value 0 of 0 to 100 puts the thumb right below the upper arrow. The arrow is on
             // window row 1, which is screen row 5, so the thumb is at row 6, where the mouse goes
             // down.
             bar->SetParams(0, 0, 100, 10, 1);
         },
         false, false, Mouse(evMouseDown, 49, 6),
         {ev(Mouse(evMouseMove, 49, 8)), resize, check, ev(Mouse(evMouseMove, 49, 9)), ev(Mouse(evMouseUp, 49, 9, 0))}},
        {"button", [](TWindow* w) { w->Insert(new TButton(TRect(2, 2, 12, 4), u"~O~K", cmOK, bfNormal)); }, true, false,
         Mouse(evMouseDown, 15, 6), {resize, check, ev(Mouse(evMouseUp, 15, 6, 0))}},
        {"list box",
         [](TWindow* w) {
             // Window position (2, 2) is screen column 12, row 6, so the mouse goes down on the
             // first item and moves to the second on row 7.
             auto* list = new TListBox(TRect(2, 2, 20, 8), 1, nullptr);
             w->Insert(list);
             // Each string is inserted at Count, that is at the end, so the rows have the order in
             // which the strings are listed.
             auto* items = new TUnicodeStringCollection(4, 4);
             for (const char16_t* s : {u"Зебра", u"林檎", u"Third"})
                 items->AtInsert(items->Count, s);
             list->NewList(items);
         },
         true, false, Mouse(evMouseDown, 14, 6), {ev(Mouse(evMouseMove, 14, 7)), resize, check, ev(Mouse(evMouseUp, 14, 7, 0))}},
        {"input line",
         [](TWindow* w) {
             auto* line = new TInputLine(TRect(2, 2, 30, 3), 40);
             w->Insert(line);
             std::u16string text = u"some text to select";
             line->SetData(&text);
         },
         true, false, Mouse(evMouseDown, 14, 6), {ev(Mouse(evMouseMove, 18, 6)), resize, check, ev(Mouse(evMouseUp, 18, 6, 0))}},
        {"keyboard move (Ctrl+F5)", nullptr, false, true, test::CommandEvent(cmResize),
         {ev(test::KeyDown(kbRight)), resize, check, ev(test::KeyDown(kbRight)), ev(test::KeyDown(kbEnter))}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before has left a 60 x 20 screen. The full size has to be back, and the views
        // fitted to it, before the next window goes in at its fixed place.
        ScreenSize(80, 25);
        DriverScreenWidth = 80;
        DriverScreenHeight = 25;
        tracked->FitToTerminal();
        TWindow* w = c.dialog ? new TDialog(TRect(10, 3, 50, 15), u"Dialog")
                              : new TWindow(TRect(10, 3, 50, 15), u"Window", 1);
        if (c.fill)
            c.fill(w);
        Desktop->Insert(w);
        looked = false;
        tracked->steps.assign(c.steps.begin(), c.steps.end());
        TEvent e = c.start;
        // Returns only when the tracking loop has ended, so the looks, the resize and the release
        // have all happened inside this one call.
        tracked->HandleEvent(e);
        EXPECT_TRUE(looked);
        // The check ran inside the loop: a window drag is still going.
        EXPECT_EQ(dragged, c.drags);
        // Nothing may be left over: a loop that gave up when the size changed would leave its last
        // moves and the release unread.
        EXPECT_TRUE(tracked->steps.empty());
        EXPECT_EQ(tracked->Size, (TPoint{60, 20}));
        EXPECT_EQ(StatusLine->GetBounds(), TRect(0, 19, 60, 20));
        // A drag goes on within the new desktop, not the old one.
        EXPECT_LT(w->Origin.X, Desktop->Size.X);
        EXPECT_LT(w->Origin.Y, Desktop->Size.Y);
        // Frees the window and so takes it off the desktop, which the next case needs empty.
        TObject::Free(w);
        PendingEvent.What = evNothing; // the button's command
    }
    // The fixture does not know this program, so it is freed here, before TearDown closes the
    // drivers.
    TObject::Free(tracked);
}
