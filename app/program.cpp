#include "app/program.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/msgbox.h"
#include "app/msgtext.h"
#include "app/stdmenus.h"
#include "dialogs/button.h"
#include "dialogs/historystore.h"
#include "drivers/eventwait.h"
#include "drivers/postevent.h"
#include "drivers/screen.h"
#include "drivers/suspend.h"
#include "terminal/keyboard.h"
#include "terminal/mouse.h"
#include "terminal/termdriver.h"
#include "terminal/termio.h"
#include "views/clipboard.h"
#include "views/commandset.h"
#include "views/editor.h"
#include "views/textviewer.h"

extern char** environ;

namespace korvane {

namespace {

// The program object, its three views, the event put back and the palette
// chosen: one of each per process, and all of it run-time state (the
// palette too: the program's InitScreen chooses it from the screen mode).
// The construction of a program starts it afresh when no other program is
// there, so that nothing of an earlier program run in the process is seen.
struct TProgramState {
    TProgram* Application = nullptr;
    TDeskTop* Desktop = nullptr;
    TMenuView* MenuBar = nullptr;
    TStatusLine* StatusLine = nullptr;
    TEvent PendingEvent;
    uint16_t AppPalette = apColor;
};
TProgramState Ps;

} // namespace

TProgram*& Application = Ps.Application;
TDeskTop*& Desktop = Ps.Desktop;
TMenuView*& MenuBar = Ps.MenuBar;
TStatusLine*& StatusLine = Ps.StatusLine;
TEvent& PendingEvent = Ps.PendingEvent;
uint16_t& AppPalette = Ps.AppPalette;

void ResetProgramState()
{
    Ps = TProgramState{};
    ResetMsgBoxTexts();
    SetTimerClock(nullptr);
}

// clang-format off
const uint8_t CAppColor[128] = {
    127,
    0x71, 0x70, 0x78, 0x74, 0x20, 0x28, 0x24, 0x17, 0x1F, 0x1A, 0x31, 0x31, 0x1E, 0x71, 0x1F, 0x37,
    0x3F, 0x3A, 0x13, 0x13, 0x3E, 0x21, 0x3F, 0x70, 0x7F, 0x7A, 0x13, 0x13, 0x70, 0x7F, 0x7E, 0x70,
    0x7F, 0x7A, 0x13, 0x13, 0x70, 0x70, 0x7F, 0x7E, 0x20, 0x2B, 0x2F, 0x78, 0x2E, 0x70, 0x30, 0x3F,
    0x3E, 0x1F, 0x2F, 0x1A, 0x20, 0x72, 0x31, 0x31, 0x30, 0x2F, 0x3E, 0x31, 0x13, 0x38, 0x00, 0x17,
    0x1F, 0x1A, 0x71, 0x71, 0x1E, 0x17, 0x1F, 0x1E, 0x20, 0x2B, 0x2F, 0x78, 0x2E, 0x10, 0x30, 0x3F,
    0x3E, 0x70, 0x2F, 0x7A, 0x20, 0x12, 0x31, 0x31, 0x30, 0x2F, 0x3E, 0x31, 0x13, 0x38, 0x00, 0x37,
    0x3F, 0x3A, 0x13, 0x13, 0x3E, 0x30, 0x3F, 0x3E, 0x20, 0x2B, 0x2F, 0x78, 0x2E, 0x30, 0x70, 0x7F,
    0x7E, 0x1F, 0x2F, 0x1A, 0x20, 0x32, 0x31, 0x71, 0x70, 0x2F, 0x7E, 0x71, 0x13, 0x38, 0x00,
};

const uint8_t CAppBlackWhite[128] = {
    127,
    0x70, 0x70, 0x78, 0x7F, 0x07, 0x07, 0x0F, 0x07, 0x0F, 0x07, 0x70, 0x70, 0x07, 0x70, 0x0F, 0x07,
    0x0F, 0x07, 0x70, 0x70, 0x07, 0x70, 0x0F, 0x70, 0x7F, 0x7F, 0x70, 0x07, 0x70, 0x07, 0x0F, 0x70,
    0x7F, 0x7F, 0x70, 0x07, 0x70, 0x70, 0x7F, 0x7F, 0x07, 0x0F, 0x0F, 0x78, 0x0F, 0x78, 0x07, 0x0F,
    0x0F, 0x0F, 0x70, 0x0F, 0x07, 0x70, 0x70, 0x70, 0x07, 0x70, 0x0F, 0x07, 0x07, 0x78, 0x00, 0x07,
    0x0F, 0x0F, 0x07, 0x70, 0x07, 0x07, 0x0F, 0x0F, 0x70, 0x78, 0x7F, 0x08, 0x7F, 0x08, 0x70, 0x7F,
    0x7F, 0x7F, 0x0F, 0x70, 0x70, 0x07, 0x70, 0x70, 0x70, 0x07, 0x7F, 0x70, 0x07, 0x78, 0x00, 0x70,
    0x7F, 0x7F, 0x70, 0x07, 0x70, 0x70, 0x7F, 0x7F, 0x07, 0x0F, 0x0F, 0x78, 0x0F, 0x78, 0x07, 0x0F,
    0x0F, 0x0F, 0x70, 0x0F, 0x07, 0x70, 0x70, 0x70, 0x07, 0x70, 0x0F, 0x07, 0x07, 0x78, 0x00,
};

const uint8_t CAppMonochrome[128] = {
    127,
    0x70, 0x07, 0x07, 0x0F, 0x70, 0x70, 0x70, 0x07, 0x0F, 0x07, 0x70, 0x70, 0x07, 0x70, 0x00, 0x07,
    0x0F, 0x07, 0x70, 0x70, 0x07, 0x70, 0x00, 0x70, 0x70, 0x70, 0x07, 0x07, 0x70, 0x07, 0x00, 0x70,
    0x70, 0x70, 0x07, 0x07, 0x70, 0x70, 0x70, 0x0F, 0x07, 0x07, 0x0F, 0x70, 0x0F, 0x70, 0x07, 0x0F,
    0x0F, 0x07, 0x70, 0x07, 0x07, 0x70, 0x07, 0x07, 0x07, 0x70, 0x0F, 0x07, 0x07, 0x70, 0x00, 0x70,
    0x70, 0x70, 0x07, 0x07, 0x70, 0x70, 0x70, 0x0F, 0x07, 0x07, 0x0F, 0x70, 0x0F, 0x70, 0x07, 0x0F,
    0x0F, 0x07, 0x70, 0x07, 0x07, 0x70, 0x07, 0x07, 0x07, 0x70, 0x0F, 0x07, 0x07, 0x70, 0x00, 0x70,
    0x70, 0x70, 0x07, 0x07, 0x70, 0x70, 0x70, 0x0F, 0x07, 0x07, 0x0F, 0x70, 0x0F, 0x70, 0x07, 0x0F,
    0x0F, 0x07, 0x70, 0x07, 0x07, 0x70, 0x07, 0x07, 0x07, 0x70, 0x0F, 0x07, 0x07, 0x70, 0x00,
};
// clang-format on

namespace {

TRect ScreenBounds() { return TRect(0, 0, DriverScreenWidth, DriverScreenHeight); }

// Brings the running screen's size and cell buffers to the terminal's size;
// the drivers' screen size follows.
void FollowTerminalSize()
{
    if (EnhancedVideoStarted()) {
        // The size can change again between the query and the switch,
        // which then refuses; the next query sees the newer size.
        for (int tries = 0; tries < 3; ++tries) {
            int columns = 0, rows = 0;
            if (!TermGetSize(columns, rows) || columns <= 0 || rows <= 0)
                break;
            TVideoMode mode;
            mode.Col = uint16_t(columns > 0xFFFF ? 0xFFFF : columns);
            mode.Row = uint16_t(rows > 0xFFFF ? 0xFFFF : rows);
            mode.Color = ScreenColor;
            if (SetVideoMode(mode))
                break;
        }
    }
    DriverScreenWidth = ScreenWidth;
    DriverScreenHeight = ScreenHeight;
}

} // namespace

// ---- TProgram ----------------------------------------------------------------------

TProgram::TProgram() : TProgram(ScreenBounds()) {}

TProgram::TProgram(const TRect& bounds) : TGroup(bounds)
{
    if (!Application) {
        // What an earlier program run in the process left: its objects, its
        // cut text and its last search (the editors' dialog hook is a
        // setting and stays).
        Ps = TProgramState{};
        ResetClipboardState();
        EditorSearch = TFindDialogRec{};
    }
    Application = this;
    InitScreen();
    State = sfVisible | sfSelected | sfFocused | sfModal | sfExposed;
    Options = 0;
    Size = TPoint{bounds.B.X - bounds.A.X, bounds.B.Y - bounds.A.Y};
    PendingEvent.What = evNothing;
    InstallErrorBox();
}

void TProgram::InitViews()
{
    if (viewsMade_)
        return;
    viewsMade_ = true;
    InitStatusLine();
    InitMenuBar();
    InitDeskTop();
    if (Desktop)
        Insert(Desktop);
    if (StatusLine)
        Insert(StatusLine);
    if (MenuBar)
        Insert(MenuBar);
}

void TProgram::Done()
{
    // The screen's cells are not the group's to release.
    if (Buffer == &EnhancedVideoBuf)
        Buffer = nullptr;
    Destroy(Desktop);
    Destroy(MenuBar);
    Destroy(StatusLine);
    commandCallbacks_.clear();
    timers_.Clear();
    ClearPostedEvents();
    ClearEventQueue();
    DropPressCallback();
    if (Application == this)
        Application = nullptr;
    TGroup::Done();
}

PPalette TProgram::GetPalette() const
{
    switch (AppPalette) {
    case apBlackWhite:
        return CAppBlackWhite;
    case apMonochrome:
        return CAppMonochrome;
    default:
        return CAppColor;
    }
}

void TProgram::GetEvent(TEvent& event)
{
    if (ServiceSuspend())
        FitToTerminal();
    resizeFitted_ = false;
    event.What = evNothing;
    if (PendingEvent.What != evNothing) {
        event = PendingEvent;
        PendingEvent.What = evNothing;
        return;
    }
    DeliverTimers();
    GetEventFromQueue(event);
    if (event.What != evNothing)
        return;
    if (TakePostedEvent(event))
        return;
    GetKeyEvent(event);
    if (event.What != evNothing) {
        if (event.What == evKeyDown && event.KeyCode == kbAltF12)
            Redraw();
        // An open menu takes letters as its hot keys: pasted text is not
        // meant for it.
        if (IsPastedKey(event) && dynamic_cast<TMenuView*>(TopView()))
            event.What = evNothing;
        return;
    }
    GetMouseEvent(event);
    if (event.What != evNothing)
        return;
    GetSystemEvent(event);
    if (event.What != evNothing) {
        if (event.What == evCommand && event.Command == cmScreenResized) {
            FitToTerminal();
            resizeFitted_ = true;
        }
        return;
    }
    Idle();
    event.What = evNothing;
}

void TProgram::PutEvent(TEvent& event) { PendingEvent = event; }

void TProgram::HandleEvent(TEvent& event)
{
    if (event.What == evCommand && event.Command == cmScreenResized && !resizeFitted_)
        FitToTerminal();
    resizeFitted_ = false;
    if (event.What == evKeyDown) {
        const char16_t c = GetAltChar(event.KeyCode);
        if (c >= u'1' && c <= u'9') {
            void* n = reinterpret_cast<void*>(uintptr_t(c - u'0'));
            if (Message(Desktop, evBroadcast, cmSelectWindowNum, n))
                ClearEvent(event);
        }
    }
    TGroup::HandleEvent(event);
    if (event.What == evCommand) {
        auto bound = commandCallbacks_.find(event.Command);
        if (bound != commandCallbacks_.end()) {
            // A copy: the callback may bind or unbind commands.
            std::function<void()> callback = bound->second;
            ClearEvent(event);
            callback();
            return;
        }
    }
    if (event.What == evCommand && event.Command == cmQuit) {
        EndModal(cmQuit);
        ClearEvent(event);
    }
}

void TProgram::Run()
{
    InitViews();
    Execute();
}

void TProgram::Idle()
{
    if (StatusLine)
        StatusLine->Update();
    if (CommandSetChanged) {
        // Cleared first, so that a change made while the broadcast runs is
        // announced by the next idle step.
        CommandSetChanged = false;
        Message(this, evBroadcast, cmCommandSetChanged, nullptr);
    }
    TTextViewer::PollFollowing();
    WaitForEvents(IdleWait());
}

void TProgram::EventUnhandled(TEvent& event)
{
    if (std::function<void()> callback = TakePressCallback(event)) {
        ClearEvent(event);
        callback();
        return;
    }
    TGroup::EventUnhandled(event);
}

void TProgram::OnCommand(uint16_t command, std::function<void()> fn)
{
    if (fn)
        commandCallbacks_[command] = std::move(fn);
    else
        commandCallbacks_.erase(command);
}

uint32_t TProgram::SetTimer(uint32_t ms, uint32_t period) { return timers_.Set(TimerClockMs(), ms, period); }

bool TProgram::KillTimer(uint32_t id) { return timers_.Kill(id); }

void TProgram::DeliverTimers()
{
    if (timers_.Count() == 0)
        return;
    const uint64_t mark = timers_.Mark();
    const int64_t now = TimerClockMs();
    while (const uint32_t id = timers_.TakeDue(now, mark))
        MessageId(this, evBroadcast, cmTimerExpired, id, 0, nullptr);
}

bool TProgram::PostEvent(const TEvent& event) { return PostEventToLoop(event); }

int TProgram::IdleWait()
{
    int wait = IdleWaitMs < 0 ? -1 : IdleWaitMs;
    if (wait < 0 && (MouseButtonHeld() || CurrentMouseMode() == mmGpm))
        wait = DefaultIdleWaitMs;
    // A viewer following its file looks at it once a second.
    if (wait < 0 && TTextViewer::AnyFollowing())
        wait = FollowPollMs;
    const int64_t due = timers_.DueIn(TimerClockMs());
    if (due >= 0 && (wait < 0 || due < wait))
        wait = int(due);
    return wait;
}

void TProgram::InitScreen()
{
    GetVideoMode(ScreenMode);
    if (ScreenMode.Row == 0) {
        ShadowSize.X = 2;
        AppPalette = apColor;
    } else {
        ShadowSize.X = ScreenMode.Col / ScreenMode.Row < 2 ? 1 : 2;
        AppPalette = ScreenMode.Color ? apColor : apBlackWhite;
    }
    ShadowSize.Y = 1;
    ShowMarkers = false;
    Buffer = &EnhancedVideoBuf;
}

void TProgram::InitDeskTop()
{
    TRect r = GetExtent();
    if (MenuBar)
        r.A.Y += 1;
    if (StatusLine)
        r.B.Y -= 1;
    Desktop = new TDeskTop(r);
}

void TProgram::OutOfMemory() {}

void TProgram::InitMenuBar()
{
    TRect r = GetExtent();
    r.B.Y = r.A.Y + 1;
    MenuBar = new TMenuBar(r, nullptr);
}

void TProgram::InitStatusLine()
{
    TRect r = GetExtent();
    r.A.Y = r.B.Y - 1;
    StatusLine = new TStatusLine(
        r, NewStatusDef(0, 0xFFFF, NewStatusKey(u"~Alt-X~ Exit", kbAltX, cmQuit, StdStatusKeys(nullptr)),
                        nullptr));
}

bool TProgram::CanMoveFocus() { return !Desktop || Desktop->Valid(cmReleasedFocus); }

TView* TProgram::ValidView(TView* p)
{
    if (!p)
        return nullptr;
    if (!p->Valid(cmValid)) {
        TObject::Free(p);
        return nullptr;
    }
    return p;
}

TWindow* TProgram::InsertWindow(TWindow* p)
{
    if (!ValidView(p))
        return nullptr;
    if (CanMoveFocus() && Desktop) {
        Desktop->Insert(p);
        return p;
    }
    TObject::Free(p);
    return nullptr;
}

uint16_t TProgram::ExecuteDialog(TDialog* dialog, void* data)
{
    if (!ValidView(dialog))
        return cmCancel;
    if (data)
        dialog->SetData(data);
    dialog->SelectDefault();
    TGroup* host = Desktop ? static_cast<TGroup*>(Desktop) : this;
    const uint16_t result = host->ExecView(dialog);
    if (result != cmCancel && data)
        dialog->GetData(data);
    TObject::Free(dialog);
    return result;
}

void TProgram::FitToScreen()
{
    const TRect bounds = ScreenBounds();
    const TPoint delta{bounds.B.X - Size.X, bounds.B.Y - Size.Y};
    SetBounds(bounds);
    Clip = GetExtent();
    // The menu bar, status line and desktop are laid out afresh rather than
    // grown: growing them through a screen too small for them would not
    // give their places back when it grows again.
    const int top = MenuBar ? std::min(MenuBar->Size.Y, Size.Y) : 0;
    const int bottom = StatusLine ? std::min(StatusLine->Size.Y, Size.Y) : 0;
    Lock();
    ForEach([&](TView* p) {
        TRect r;
        if (p == MenuBar)
            r = TRect(0, 0, Size.X, top);
        else if (p == StatusLine)
            r = TRect(0, Size.Y - bottom, Size.X, Size.Y);
        else if (p == Desktop)
            r = TRect(0, top, Size.X, std::max(top, Size.Y - bottom));
        else
            p->CalcBounds(r, delta);
        p->ChangeBounds(r);
    });
    Unlock();
}

void TProgram::SetScreenMode(uint16_t)
{
    HideMousePointer();
    FollowTerminalSize();
    InitScreen();
    FitToScreen();
    ShowMousePointer();
}

void TProgram::FitToTerminal()
{
    SetScreenMode(0);
    // The terminal may show anything now (a resize, a shell after a
    // suspend): the next update sets every mode and cell again.
    InvalidateTerminalState();
    Redraw();
}

void TProgram::SetScreenVideoMode(const TVideoMode& mode)
{
    HideMousePointer();
    SetVideoMode(mode);
    InitScreen();
    // The drivers keep the full size (wider than 255 cells included).
    DriverScreenWidth = ScreenWidth;
    DriverScreenHeight = ScreenHeight;
    FitToScreen();
    ShowMousePointer();
}

// ---- TApplication ------------------------------------------------------------------

namespace {

// The screen cannot start: the general line on standard output, the reason
// on standard error (where it is read even when the output goes to a file).
[[noreturn]] void VideoInitializationFailed(int32_t code)
{
    PrintStr("Video initialization failed.\n");
    const std::string reason = StartupErrorText(code);
    if (!reason.empty())
        std::fprintf(stderr, "%s\n", reason.c_str());
    std::exit(1);
}

} // namespace

TRect TApplication::StartDrivers()
{
    InitDrivers();
    // Before the keyboard's raw mode or any byte for the screen: a
    // terminal that cannot run the screen is left as it is.
    if (const int32_t code = CheckTerminalUsable())
        VideoInitializationFailed(code);
    InitKeyboard();
    if (!InitScreenDriver()) {
        DoneKeyboard();
        VideoInitializationFailed(ErrorCode);
    }
    InitEvents();
    InitSysError();
    InitHistory();
    return ScreenBounds();
}

TApplication::TApplication() : TProgram(StartDrivers())
{
    InitMsgBox();
    SetCursorType(crHidden);
    SetMouseXY(1, 1);
    SetSuspendServiced(true);
}

void TApplication::Done()
{
    SetSuspendServiced(false);
    TProgram::Done();
    DoneHistory();
    DoneSysError();
    DoneEvents();
    DoneScreenDriver();
    DoneKeyboard();
}

void TApplication::HandleEvent(TEvent& event)
{
    TProgram::HandleEvent(event);
    if (event.What != evCommand)
        return;
    switch (event.Command) {
    case cmTile:
        Tile();
        ClearEvent(event);
        break;
    case cmCascade:
        Cascade();
        ClearEvent(event);
        break;
    case cmDosShell:
        DosShell();
        ClearEvent(event);
        break;
    default:
        break;
    }
}

TRect TApplication::GetTileRect() { return Desktop ? Desktop->GetExtent() : GetExtent(); }

void TApplication::WriteShellMsg() { PrintStr("Type EXIT to return...\n"); }

void TApplication::Tile()
{
    if (Desktop)
        Desktop->Tile(GetTileRect());
}

void TApplication::Cascade()
{
    if (Desktop)
        Desktop->Cascade(GetTileRect());
}

void TApplication::DosShell()
{
    DoneSysError();
    DoneEvents();
    DoneScreenDriver();
    DoneKeyboard();
    WriteShellMsg();
    // While the shell runs the terminal is its own: a stop is not ours to
    // serve.
    SetSuspendServiced(false);
    RunProgram(ShellPath());
    SetSuspendServiced(true);
    InitKeyboard();
    InitScreenDriver();
    SetCursorType(crHidden);
    InitScreen();
    InitEvents();
    InitSysError();
    Redraw();
}

const char* ShellPath()
{
    const char* shell = std::getenv("SHELL");
    return shell && *shell ? shell : "/bin/sh";
}

int RunProgram(const char* path)
{
    // Like a terminal's own job control: while the child runs, the keys
    // that interrupt or quit it must not end this program.
    struct sigaction ignore {}, oldInt {}, oldQuit {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &oldInt);
    sigaction(SIGQUIT, &ignore, &oldQuit);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults, none;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGQUIT);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    char* argv[] = {const_cast<char*>(path), nullptr};
    pid_t pid = -1;
    int status = -1;
    if (posix_spawn(&pid, path, nullptr, &attr, argv, environ) == 0) {
        int st = 0;
        pid_t r;
        do
            r = waitpid(pid, &st, 0);
        while (r < 0 && errno == EINTR);
        if (r == pid)
            status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + (WIFSIGNALED(st) ? WTERMSIG(st) : 0);
    }
    posix_spawnattr_destroy(&attr);

    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGQUIT, &oldQuit, nullptr);
    return status;
}

} // namespace korvane
