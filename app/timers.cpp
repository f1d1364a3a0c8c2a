/*
 * Keeps timers in an unsorted list and scans it for the earliest due time. Due times are absolute,
 * so every now passed in must come from the same clock. A serving pass takes Mark once and then
 * calls TakeDue until it returns 0; timers set meanwhile carry a serial at or above the mark and
 * wait for the next pass.
 */
#include "app/timers.h"

#include <algorithm>
#include <ctime>

namespace korvane {

namespace {

int64_t MonotonicMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// The one setting, a test seam: the clock the timers read. The timers
// themselves belong to their program (TTimerList).
struct TTimerSettings {
    TTimerClock clock = MonotonicMs;
};
TTimerSettings Ts;
TTimerClock& timerClock = Ts.clock;

} // namespace

void SetTimerClock(TTimerClock clock) { timerClock = clock ? clock : MonotonicMs; }

int64_t TimerClockMs() { return timerClock(); }

uint32_t TTimerList::Set(int64_t now, uint32_t ms, uint32_t period)
{
    auto inUse = [&](uint32_t id) {
        return std::any_of(timers_.begin(), timers_.end(), [id](const TTimer& t) { return t.id == id; });
    };
    // After 0xFFFFFFFF the counter wraps to 0, which is skipped because TakeDue returns 0 for
    // none.
    do
        ++lastId_;
    while (lastId_ == 0 || inUse(lastId_));
    timers_.push_back(TTimer{lastId_, now + ms, period, serial_++});
    return lastId_;
}

bool TTimerList::Kill(uint32_t id)
{
    auto it = std::find_if(timers_.begin(), timers_.end(), [id](const TTimer& t) { return t.id == id; });
    if (it == timers_.end())
        return false;
    timers_.erase(it);
    return true;
}

int64_t TTimerList::DueIn(int64_t now) const
{
    int64_t first = -1;
    for (const TTimer& t : timers_) {
        // An overdue timer counts as 0, which keeps -1 free to mean no timer.
        const int64_t in = std::max<int64_t>(t.due - now, 0);
        if (first < 0 || in < first)
            first = in;
    }
    return first;
}

uint32_t TTimerList::TakeDue(int64_t now, uint64_t mark)
{
    TTimer* first = nullptr;
    for (TTimer& t : timers_)
        if (t.serial < mark && t.due <= now && (!first || t.due < first->due))
            first = &t;
    if (!first)
        return 0;
    // Copied first, since the erase below invalidates the pointer.
    const uint32_t id = first->id;
    if (first->period == 0) {
        timers_.erase(timers_.begin() + (first - timers_.data()));
        return id;
    }
    // The next due time on the period's grid after now.
    const int64_t missed = (now - first->due) / first->period;
    // With due 100, period 50 and now 260, missed is 3 and the next due time is 300.
    first->due += (missed + 1) * int64_t(first->period);
    return id;
}

} // namespace korvane
