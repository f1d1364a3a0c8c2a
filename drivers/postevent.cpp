#include "drivers/postevent.h"

#include <array>
#include <mutex>

#include "terminal/wakeup.h"

namespace korvane {

namespace {

// Run-time state only: the events posted and not yet taken. A function's
// static, made on first use, so that a thread may post before or during the
// static set-up of others; ClearPostedEvents empties it (the program's end
// and ResetDrivers do).
struct TPostedQueue {
    std::mutex lock;
    std::array<TEvent, PostedEventCapacity> events;
    size_t take = 0;
    size_t count = 0;
};

TPostedQueue& Queue()
{
    static TPostedQueue queue;
    return queue;
}

} // namespace

bool PostEventToLoop(const TEvent& event)
{
    WakeupFd(); // made before the first wake, on whichever thread posts first
    TPostedQueue& q = Queue();
    {
        std::lock_guard<std::mutex> hold(q.lock);
        if (q.count == PostedEventCapacity)
            return false;
        q.events[(q.take + q.count) % PostedEventCapacity] = event;
        ++q.count;
    }
    Wake();
    return true;
}

bool TakePostedEvent(TEvent& event)
{
    TPostedQueue& q = Queue();
    std::lock_guard<std::mutex> hold(q.lock);
    if (q.count == 0)
        return false;
    event = q.events[q.take];
    q.take = (q.take + 1) % PostedEventCapacity;
    --q.count;
    return true;
}

size_t PostedEventCount()
{
    TPostedQueue& q = Queue();
    std::lock_guard<std::mutex> hold(q.lock);
    return q.count;
}

void ClearPostedEvents()
{
    TPostedQueue& q = Queue();
    std::lock_guard<std::mutex> hold(q.lock);
    q.take = q.count = 0;
}

} // namespace korvane
