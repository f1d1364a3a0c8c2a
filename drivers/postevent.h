#pragma once
// Events handed to the event loop from any thread: a bounded first-in
// first-out queue behind a lock, read by the loop (TProgram::GetEvent) one
// event per pass. Posting wakes the loop's wait at once (terminal/wakeup.h).
// Not for signal handlers (the queue takes a lock).
#include <cstddef>

#include "drivers/event.h"

namespace korvane {

constexpr size_t PostedEventCapacity = 1024;

// Queues a copy of event and wakes the loop; false, with nothing queued,
// when the queue holds PostedEventCapacity events already (the caller may
// try again once the loop has taken some). Thread-safe.
bool PostEventToLoop(const TEvent& event);
// The oldest posted event, taken from the queue; false (event untouched)
// when there is none. Thread-safe.
bool TakePostedEvent(TEvent& event);
// Events waiting.
size_t PostedEventCount();
// Drops every waiting event (the program's Done; tests).
void ClearPostedEvents();

} // namespace korvane
