#pragma once
// Timers of the program (TProgram::SetTimer, KillTimer): a list of due
// times on a millisecond clock. A periodic timer is due again a whole period
// after the time it was due, not after the time it was served, so a late
// loop does not make it drift; periods the loop missed altogether are
// skipped, not made up in a burst.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace korvane {

// The clock timers run by, in milliseconds: the monotonic clock unless
// replaced (tests); nullptr restores it.
using TTimerClock = int64_t (*)();
void SetTimerClock(TTimerClock clock);
int64_t TimerClockMs();

class TTimerList {
public:
    // A timer first due ms after now, then every period ms (0: once).
    // Its id, never 0 and not one in use.
    uint32_t Set(int64_t now, uint32_t ms, uint32_t period);
    // False when id is no timer (any more).
    bool Kill(uint32_t id);
    // Milliseconds until the first timer is due (0 when one is), -1 when
    // there is none.
    int64_t DueIn(int64_t now) const;
    // The serial the next timer set gets: timers set from now on are not
    // taken by a TakeDue given this mark.
    uint64_t Mark() const { return serial_; }
    // The id of the timer due first at now among those set before mark,
    // rescheduled (periodic) or removed (once); 0 when none is due.
    uint32_t TakeDue(int64_t now, uint64_t mark);
    size_t Count() const { return timers_.size(); }
    void Clear() { timers_.clear(); }

private:
    struct TTimer {
        uint32_t id;
        int64_t due;
        uint32_t period;
        uint64_t serial;
    };
    std::vector<TTimer> timers_;
    uint32_t lastId_ = 0;
    uint64_t serial_ = 0;
};

} // namespace korvane
