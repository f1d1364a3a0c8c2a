// Events posted from other threads through the real loop's GetEvent: all
// of them arrive, each thread's in the order it posted them, with the wait
// without limit ended by each post; a full queue refuses and says so; at
// rest the loop waits once and wakes for nothing else.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "app/program.h"
#include "drivers/eventwait.h"
#include "drivers/postevent.h"
#include "support/scripted_program.h"
#include "terminal/wakeup.h"

using namespace korvane;
using namespace korvane::test;

namespace {

enum : uint16_t { cmPosted = 1100, cmLast = 1101 };

class PostEvent : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearPostedEvents();
        IdleWaitMs = -1;
    }
    void TearDown() override
    {
        IdleWaitMs = DefaultIdleWaitMs;
        ClearPostedEvents();
    }
};

TEST_F(PostEvent, TenThousandFromFourThreadsArriveInPerThreadOrder)
{
    ProgramScene<TProgram> p; // the real GetEvent and idle wait
    constexpr int kThreads = 4, kEach = 2500;
    std::atomic<int> refused{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &refused] {
            for (int i = 0; i < kEach; ++i) {
                TEvent e;
                e.What = evCommand;
                e.Command = cmPosted;
                e.Id = uint32_t(t);
                e.InfoLong = uint32_t(i);
                while (!TProgram::PostEvent(e)) {
                    ++refused;
                    std::this_thread::yield();
                }
            }
        });
    // Once every thread is done, one more event: a lost one shows as this
    // arriving too early, rather than as a loop that waits for ever.
    std::thread last([&] {
        for (std::thread& t : threads)
            t.join();
        TEvent e;
        e.What = evCommand;
        e.Command = cmLast;
        while (!TProgram::PostEvent(e))
            std::this_thread::yield();
    });
    std::vector<uint32_t> next(kThreads, 0);
    int got = 0;
    for (;;) {
        TEvent e;
        p.program->GetEvent(e);
        if (e.What == evNothing)
            continue;
        ASSERT_EQ(e.What, evCommand);
        if (e.Command == cmLast)
            break;
        ASSERT_EQ(e.Command, cmPosted);
        ASSERT_LT(e.Id, uint32_t(kThreads));
        ASSERT_EQ(e.InfoLong, next[e.Id]) << "thread " << e.Id;
        ++next[e.Id];
        ++got;
    }
    last.join();
    EXPECT_EQ(got, kThreads * kEach);
    EXPECT_EQ(PostedEventCount(), 0u);
}

TEST_F(PostEvent, AFullQueueRefusesAndKeepsWhatItHas)
{
    TEvent e;
    e.What = evCommand;
    e.Command = cmPosted;
    for (size_t i = 0; i < PostedEventCapacity; ++i) {
        e.InfoLong = uint32_t(i);
        ASSERT_TRUE(TProgram::PostEvent(e)) << i;
    }
    e.InfoLong = 99999;
    EXPECT_FALSE(TProgram::PostEvent(e));
    TEvent got;
    ASSERT_TRUE(TakePostedEvent(got));
    EXPECT_EQ(got.InfoLong, 0u);
    EXPECT_TRUE(TProgram::PostEvent(e)); // room again
    EXPECT_EQ(PostedEventCount(), PostedEventCapacity);
}

TEST_F(PostEvent, AtRestTheLoopWaitsOnceUntilThePost)
{
    ProgramScene<TProgram> p;
    WaitForFdOrWakeup(-1, 0); // a wake-up left by another test
    std::thread poster([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        TEvent e;
        e.What = evCommand;
        e.Command = cmPosted;
        TProgram::PostEvent(e);
    });
    const unsigned long waits = WaitsMade();
    TEvent e;
    int passes = 0;
    do {
        p.program->GetEvent(e);
        ++passes;
    } while (e.What == evNothing);
    poster.join();
    EXPECT_EQ(e.Command, cmPosted);
    // With a 10 ms idle step this would be some thirty waits.
    EXPECT_EQ(WaitsMade() - waits, 1u);
    EXPECT_EQ(passes, 2);
}

} // namespace
