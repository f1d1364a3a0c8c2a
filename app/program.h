#pragma once
// The program and the application object.
//
// TProgram is the root of the view tree: a group covering the whole screen
// that owns the desktop, the menu bar and the status line, runs the modal
// event loop of the whole program and is the one object that reads the event
// drivers. TApplication adds the start-up and shut-down of the terminal and
// the tile, cascade and shell commands.
//
// An application derives from TApplication, overrides InitMenuBar,
// InitStatusLine (and whatever else it needs), constructs one instance, calls
// Run and then Done:
//
//   class TMyApp : public TApplication {
//   public:
//       TMyApp() { InitViews(); }
//       void InitMenuBar() override;
//   };
//
// A base constructor runs before the derived object exists, so the virtual
// Init* operations reach an application's overrides only once its own
// constructor runs: the views are therefore made by InitViews, which the
// most-derived constructor calls at its end (Run calls it when nobody did).
#include <cstdint>
#include <functional>
#include <map>

#include "app/timers.h"

#include "app/desktop.h"
#include "dialogs/dialog.h"
#include "drivers/event.h"
#include "menus/menuview.h"
#include "menus/statusline.h"
#include "terminal/video.h"
#include "views/group.h"
#include "views/window.h"

namespace korvane {

class TProgram;

// Application palettes, selected by AppPalette.
enum : uint16_t {
    apColor = 0,
    apBlackWhite = 1,
    apMonochrome = 2,
};

// ---- Globals (one of each per process) --------------------------------------------

// The program object: set during its construction, nil after its Done.
extern TProgram*& Application;
// Set by InitDeskTop, InitMenuBar and InitStatusLine.
extern TDeskTop*& Desktop;
extern TMenuView*& MenuBar;
extern TStatusLine*& StatusLine;
// The one event put back by PutEvent; What = evNothing when empty.
extern TEvent& PendingEvent;
extern uint16_t& AppPalette;
// Forgets the objects above and the event put back; the palette is apColor
// again. The program's own objects are not freed. The message-box texts get
// their built-in values back (ResetMsgBoxTexts) and the timers the
// monotonic clock. A program constructed while no other is there starts
// with the objects above and the put-back event as this reset leaves them,
// an empty clipboard and no search remembered by the editors.
void ResetProgramState();

// The three palettes, 127 entries each, length-prefixed.
extern const uint8_t CAppColor[128];
extern const uint8_t CAppBlackWhite[128];
extern const uint8_t CAppMonochrome[128];

// The longest idle wait while a text viewer follows its file.
constexpr int FollowPollMs = 1000;

class TProgram : public TGroup {
public:
    // A group of the screen's size (DriverScreenWidth by DriverScreenHeight)
    // that draws straight into the screen's cell buffer; visible, selected,
    // focused, modal and exposed. Refused input in dialog controls is shown
    // in error boxes from now on.
    TProgram();

    // Frees the desktop, the menu bar and the status line; Application
    // becomes nil. The events still waiting (queued, posted) are dropped.
    void Done() override;
    // The palette AppPalette selects.
    PPalette GetPalette() const override;
    // The next event, without waiting: the put-back event (then timers that
    // are due, DeliverTimers), the event queue, one posted event
    // (PostEvent), the keyboard (Alt+F12 first redraws everything), the mouse, system
    // events; when all are empty, the idle step and evNothing. Pasted text
    // read while a menu runs is dropped (a menu would take its letters as
    // hot keys). A stop and
    // continue of the process (job control) is served first: the terminal
    // is handed back while stopped, and taken again and fully repainted
    // after. A cmScreenResized read from the system re-fits the program at
    // once, whatever loop asked: a modal view's, or a view tracking the
    // mouse or the keyboard (a drag, a held button), which does not hand the
    // event on.
    void GetEvent(TEvent& event) override;
    // Replaces the put-back event.
    void PutEvent(TEvent& event) override;
    // Alt+1..9 select a window; cmScreenResized re-fits the program to the
    // terminal (FitToTerminal) unless GetEvent just did for it, and goes on
    // through the views unhandled, so that they and the application see it
    // too. A command the views leave unhandled runs the callback bound to it
    // (OnCommand) and is handled; cmQuit, when nothing is bound to it, ends
    // the loop.
    void HandleEvent(TEvent& event) override;
    // A button's command that comes back unhandled from the loop that runs
    // (the program's or a modal view's) runs the button's OnPress.
    void EventUnhandled(TEvent& event) override;

    // ---- New virtual operations ----
    // Runs the program modally until something ends it (cmQuit).
    virtual void Run();
    // The status line follows the top view's help context, a changed set
    // of enabled commands is broadcast as cmCommandSetChanged, then a pause
    // of IdleWait() ms (10 by default) that ends early on terminal input, a
    // posted event or a signal (drivers/eventwait.h).
    virtual void Idle();
    // Shadow size, palette and draw buffer for the screen mode in force.
    virtual void InitScreen();
    // The extent less the menu bar's and status line's rows.
    virtual void InitDeskTop();
    virtual void OutOfMemory();
    // An empty one-row menu bar at the top.
    virtual void InitMenuBar();
    // "~Alt-X~ Exit" and the standard status keys on the bottom row.
    virtual void InitStatusLine();

    // Status line, menu bar and desktop through the Init* operations, then
    // inserted: desktop, status line, menu bar (the bar in front). Runs
    // once; later calls do nothing.
    void InitViews();

    // The desktop's Valid(cmReleasedFocus); true without a desktop.
    bool CanMoveFocus();
    // The view when Valid(cmValid) accepts it; otherwise it is freed and
    // nil is the answer. Nil for nil.
    TView* ValidView(TView* p);
    // Inserts a valid window into the desktop and returns it; frees it and
    // answers nil when it is not valid, the focus cannot move or there is
    // no desktop.
    TWindow* InsertWindow(TWindow* p);
    // Runs a dialog modally on the desktop, loading it from data first and
    // storing it back unless cancelled, frees it and returns the command
    // that ended it (cmCancel for an invalid dialog).
    uint16_t ExecuteDialog(TDialog* dialog, void* data);
    // Re-fits the program to the screen as it now is. The mode is not used.
    // The screen takes the terminal's size first (its cell buffers too,
    // while it runs); then the shadow size and palette follow, the program
    // takes the screen's bounds, the menu bar the top row and the status
    // line the bottom row (each keeping its height), the desktop the rows
    // between them, and every other child follows its grow mode.
    void SetScreenMode(uint16_t mode);
    // SetScreenMode, then a full repaint of the whole screen, so that nothing
    // of the old size stays on the terminal.
    void FitToTerminal();
    // Switches the terminal to mode and re-fits the program.
    void SetScreenVideoMode(const TVideoMode& mode);

    // ---- Callbacks, timers and posted events ----
    // Binds fn to a command: when the command comes to the program's
    // HandleEvent unhandled by the views (as a command the application's
    // own HandleEvent would act on), fn runs and the command is handled.
    // One callback per command; a later one replaces it, an empty fn
    // unbinds. Only commands 0 to 255 can be disabled (DisableCommands):
    // bind application commands from 100 to 255 to have menus and the
    // status line grey them out, from 1000 up when they are always on.
    void OnCommand(uint16_t command, std::function<void()> fn);
    // Starts a timer due ms milliseconds from now, then every period ms
    // (0: once); its id, never 0. When due it is broadcast to the program as
    // cmTimerExpired with the id in Id, on the loop's thread, also while a
    // modal view (a dialog, a menu) runs its own loop. A periodic timer does
    // not drift: it is due on its grid of periods from the start, and a
    // period the loop missed altogether is skipped.
    uint32_t SetTimer(uint32_t ms, uint32_t period = 0);
    // Stops a timer; false when id is no running timer. A one-shot timer
    // that has been broadcast has stopped.
    bool KillTimer(uint32_t id);
    // Broadcasts cmTimerExpired for every timer due now, in the order they
    // fall due; timers set by a receiver wait for the next call. GetEvent
    // calls it.
    void DeliverTimers();
    // Hands event to the loop from any thread (not from a signal handler):
    // it is queued and the loop's wait ends at once; GetEvent returns the
    // posted events one per pass, in the order they were posted, and they
    // are routed like any other event. False, with nothing queued, when
    // PostedEventCapacity events are waiting: the caller can try again
    // later. Waiting events are dropped by the program's Done.
    static bool PostEvent(const TEvent& event);
    // The idle step's wait in milliseconds (below 0: without limit):
    // IdleWaitMs, cut to the next timer, to the default idle step while a
    // mouse button is held or the console mouse daemon is read, and to
    // FollowPollMs while a text viewer follows its file.
    int IdleWait();

protected:
    // For TApplication: the drivers have been started by the time the
    // bounds are computed.
    explicit TProgram(const TRect& bounds);

private:
    // The program and its children to the screen size the drivers hold.
    void FitToScreen();
    bool viewsMade_ = false;
    // The event GetEvent handed out last was a size change it has fitted.
    bool resizeFitted_ = false;
    std::map<uint32_t, std::function<void()>> commandCallbacks_;
    TTimerList timers_;
};

class TApplication : public TProgram {
public:
    // Starts the keyboard, the screen (on failure: keyboard stopped,
    // "Video initialization failed." on standard output and the reason -
    // which of standard input and output is not a terminal, or a TERM that
    // cannot place the cursor - on standard error, exit code 1; a terminal
    // found unusable before start-up is not touched at all),
    // events, system-error handling and the history store; then the
    // program group; then the message-box texts; the cursor is hidden.
    // From then on the event loop serves stops and continues of the process
    // (drivers/suspend.h).
    TApplication();

    // Stops serving stops and continues; the program's Done, then history,
    // system-error handling, events, the screen and the keyboard are
    // stopped, in this order.
    void Done() override;
    // cmTile, cmCascade and cmDosShell.
    void HandleEvent(TEvent& event) override;

    // ---- New virtual operations ----
    // The area Tile and Cascade use: the desktop's extent, or the
    // application's own when there is no desktop.
    virtual TRect GetTileRect();
    // "Type EXIT to return..." on standard output.
    virtual void WriteShellMsg();

    void Tile();
    void Cascade();
    // Stops the terminal, runs the user's shell ($SHELL, else /bin/sh) with
    // no arguments, waits for it and starts the terminal again. While the
    // shell runs a stop of this process is not served (it stops at once).
    void DosShell();

private:
    static TRect StartDrivers();
};

// The shell DosShell runs: $SHELL, or "/bin/sh" when it is unset or empty.
const char* ShellPath();
// Runs path with no arguments (argv = {path}) as a child process and waits
// for it; Ctrl+C and Ctrl+\ reach the child only. The child's exit status,
// or -1 when it could not be started.
int RunProgram(const char* path);

} // namespace korvane
