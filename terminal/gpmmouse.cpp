#include "terminal/gpmmouse.h"

#include <cerrno>
#include <poll.h>

namespace korvane {

namespace {

bool LibraryWait(int timeoutMs)
{
    if (gpm_fd < 0)
        return false;
    pollfd p{};
    p.fd = gpm_fd;
    p.events = POLLIN;
    return ::poll(&p, 1, timeoutMs) > 0;
}

const TGpmLibrary RealLibrary{Gpm_Open, Gpm_Close, Gpm_GetEvent, Gpm_GetSnapshot, LibraryWait};

// The gpm side's state. The library calls are a setting (a test puts a
// fake daemon there, SetGpmLibrary); the connection and the last pointer
// state are run-time state, begun anew by every GpmOpen that connects.
// ResetGpmState puts both back as at program start.
struct TGpmState {
    TGpmLibrary Library = RealLibrary;
    bool Connected = false;
    TMouseEvent Last{};
};
TGpmState Gs;

TGpmLibrary& library = Gs.Library;
bool& connected = Gs.Connected;
TMouseEvent& last = Gs.Last;

// Events waiting when the button count is asked for are dropped, but never
// more than this many: a daemon that keeps sending cannot hold the
// program up.
constexpr int MaxDiscarded = 256;

// One event from the daemon; a connection that has ended or failed is
// closed, so it is not polled again.
bool ReadEvent(Gpm_Event& ev)
{
    ev = Gpm_Event{};
    int r = library.GetEvent(&ev);
    if (r == 1)
        return true;
    if (r == 0 || (errno != EINTR && errno != EAGAIN))
        GpmClose();
    return false;
}

} // namespace

void SetGpmLibrary(const TGpmLibrary* lib)
{
    library = lib ? *lib : RealLibrary;
    connected = false;
    last = TMouseEvent{};
}

void ResetGpmState()
{
    GpmClose();
    Gs = TGpmState{};
}

bool GpmOpen()
{
    if (connected)
        return true;
    Gpm_Connect conn{};
    conn.eventMask = GpmEventMask;
    conn.defaultMask = 0;
    conn.minMod = 0;
    conn.maxMod = 0;
    int fd = library.Open(&conn, 0);
    if (fd == -2) {
        // The library would speak the xterm protocol on standard input;
        // terminal tracking is the mouse driver's own business.
        library.Close();
        return false;
    }
    if (fd < 0)
        return false;
    connected = true;
    last = TMouseEvent{};
    return true;
}

void GpmClose()
{
    if (!connected)
        return;
    connected = false;
    library.Close();
}

bool GpmIsOpen() { return connected; }

void GpmReadSnapshot()
{
    if (!connected)
        return;
    Gpm_Event ev{};
    if (library.GetSnapshot(&ev) >= 0) {
        // The snapshot tells where the pointer is and what is held, not
        // what happened.
        ev.type = GPM_MOVE;
        last = GpmConvertEvent(ev, last);
    }
}

uint8_t GpmButtonCount()
{
    if (!GpmOpen())
        return 0;
    for (int i = 0; i < MaxDiscarded && connected && library.Wait(0); ++i) {
        Gpm_Event ev;
        ReadEvent(ev);
    }
    if (!connected)
        return 0;
    Gpm_Event ev{};
    int n = library.GetSnapshot(&ev);
    if (n < 0) {
        GpmClose();
        return 0;
    }
    return n == 0 ? 15 : uint8_t(n > 255 ? 255 : n);
}

bool GpmPoll(TMouseEvent& e) { return connected && library.Wait(1) && GpmRead(e); }

bool GpmRead(TMouseEvent& e)
{
    if (!connected)
        return false;
    Gpm_Event ev;
    if (!ReadEvent(ev))
        return false;
    last = e = GpmConvertEvent(ev, last);
    return true;
}

const TMouseEvent& GpmLastState() { return last; }

TMouseEvent GpmConvertEvent(const Gpm_Event& ev, const TMouseEvent& previous)
{
    TMouseEvent e;
    e.X = ev.x > 0 ? uint16_t(ev.x - 1) : 0;
    e.Y = ev.y > 0 ? uint16_t(ev.y - 1) : 0;
    uint16_t buttons = 0;
    if (ev.buttons & GPM_B_LEFT)
        buttons |= mbLeft;
    if (ev.buttons & GPM_B_RIGHT)
        buttons |= mbRight;
    if (ev.buttons & GPM_B_MIDDLE)
        buttons |= mbMiddle;
    e.Buttons = buttons;
    switch (unsigned(ev.type) & 0x0F) {
    case GPM_DOWN:
        e.Action = maPress;
        break;
    case GPM_UP:
        // The event names the buttons let go; what stays held is the rest.
        e.Buttons = uint16_t(buttons ^ previous.Buttons);
        e.Action = buttons ? maRelease : maMove;
        break;
    default: // move, drag and anything else
        e.Action = maMove;
        break;
    }
    return e;
}

} // namespace korvane
