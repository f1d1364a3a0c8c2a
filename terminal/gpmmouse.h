#pragma once
// The console mouse daemon (gpm), reached through libgpm: the connection
// (move, drag, press and release events, no modifiers), its events turned
// into TMouseEvent records, and the pointer state they leave. Used by the
// mouse driver only when the terminal has no mouse tracking and
// ConsoleNumber is known.
//
// Testing: SetGpmLibrary replaces the library calls with a fake daemon
// that hands out the library's own Gpm_Event records.
#include <gpm.h>

#include "terminal/mouse.h"

namespace korvane {

struct TGpmLibrary {
    int (*Open)(Gpm_Connect* Connect, int Flag); // Gpm_Open
    int (*Close)();                              // Gpm_Close
    int (*GetEvent)(Gpm_Event* Event);           // Gpm_GetEvent: 1, 0 at the end, -1 on error
    int (*GetSnapshot)(Gpm_Event* Event);        // Gpm_GetSnapshot: the button count
    // Waits at most TimeoutMs for the connection to be readable; true when
    // an event (or the end) is waiting.
    bool (*Wait)(int TimeoutMs);
};
// nullptr puts libgpm back. The connection is forgotten, not closed.
void SetGpmLibrary(const TGpmLibrary* Library);
// Closes the connection and puts libgpm back: the gpm side as at program
// start (for tests, with the mouse's reset).
void ResetGpmState();

// The events the connection asks for: move, drag, press, release.
constexpr unsigned short GpmEventMask = GPM_MOVE | GPM_DRAG | GPM_DOWN | GPM_UP;

// Connects (when not connected yet); true when connected.
bool GpmOpen();
void GpmClose();
bool GpmIsOpen();
// Reads the pointer with the snapshot request into the last gpm state.
void GpmReadSnapshot();
// Drops waiting events and answers the daemon's button count (15 when it
// reports none); 0 when the connection fails.
uint8_t GpmButtonCount();
// Waits at most 1 ms; with an event there, reads and converts it into e,
// which becomes the last gpm state, and answers true.
bool GpmPoll(TMouseEvent& e);
// Waits for one event and converts it; false when the read fails.
bool GpmRead(TMouseEvent& e);
// The last converted event (position and buttons held).
const TMouseEvent& GpmLastState();

// One daemon event against the last gpm state: 0-based cell, buttons held,
// move / press / release.
TMouseEvent GpmConvertEvent(const Gpm_Event& Event, const TMouseEvent& Last);

} // namespace korvane
