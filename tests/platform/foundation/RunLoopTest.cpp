/*
 * Exercises the main run loop: tasks posted from workers or from the main thread, timers and
 * delayed blocks, mostly under a manual clock that the tests move forward by hand. Every test runs
 * on one shared loop object, so the fixture makes the test thread the main thread, clears queued
 * work and picks the manual clock before each test. It clears the loop again afterwards so no task
 * or timer leaks into the next test. Workers started with NSThread::detachNewThread are counted by
 * the loop, and runUntilIdle(true) keeps running until they have all ended.
 */
#include "platform/foundation/RunLoop.h"

#include "platform/foundation/NSException.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

class RunLoopTest : public ::testing::Test {
protected:
    // Adopting comes first, so the reset and clock calls after it come from the thread the loop
    // treats as main.
    void SetUp() override {
        loop.adoptCurrentThreadAsMain();
        loop.reset();
        loop.useManualClock();
    }
    void TearDown() override { loop.reset(); }

    // A reference to the single shared loop, which is why both SetUp and TearDown reset it.
    NSRunLoop& loop = NSRunLoop::mainRunLoop();
};

// The graph-cut hand-off: each worker has the main thread do something with its result and reads
// back what the main thread made of it once performOnMainThread returns.
TEST_F(RunLoopTest, WorkersWaitingOnTheMainThreadSeeItsResult) {
    constexpr int kWorkers = 4;
    constexpr int kRounds = 50;
    // A plain int is enough only because main-thread tasks alone touch it; a block run on a worker
    // would race here, and offMainTasks counts any such case.
    int mainTotal = 0; // touched only on the main thread
    // Each worker writes only its own slots w * kRounds + r, so no lock is needed; -1 marks a slot
    // never written.
    std::vector<int> seen(kWorkers * kRounds, -1);
    std::atomic<int> offMainTasks{0};

    for (int w = 0; w < kWorkers; ++w) {
        // w is copied because the loop variable moves on; the by-reference captures stay valid
        // because runUntilIdle(true) returns only after the workers end.
        NSThread::detachNewThread([&, w] {
            EXPECT_FALSE(isMainThread());
            for (int r = 0; r < kRounds; ++r) {
                int handedBack = -1;
                // With wait set to true the worker blocks until the main loop has run the block,
                // so reading handedBack, a local on the worker's stack, afterwards sees what the
                // main thread wrote.
                performOnMainThread(
                    [&] {
                        if (!isMainThread()) ++offMainTasks;
                        mainTotal += 1;
                        handedBack = mainTotal;
                    },
                    true);
                seen[w * kRounds + r] = handedBack;
            }
        });
    }
    // A worker's next request arrives only after its previous one ran, so the loop must keep
    // waiting on live workers rather than stop at the first empty queue.
    loop.runUntilIdle(true);

    EXPECT_EQ(loop.liveWorkerCount(), 0);
    EXPECT_EQ(offMainTasks.load(), 0);
    EXPECT_EQ(mainTotal, kWorkers * kRounds);
    // Sized 201 so a value indexes its own slot, with slot 0 unused; each count 1..200 must be
    // handed to exactly one waiter.
    std::vector<bool> used(kWorkers * kRounds + 1, false);
    for (int v : seen) {
        ASSERT_GE(v, 1);
        ASSERT_LE(v, kWorkers * kRounds);
        EXPECT_FALSE(used[v]) << "two workers saw the same main-thread result " << v;
        used[v] = true;
    }
}

// On the main thread a waiting call runs its block at once, while the non-waiting call and post
// queue in order; runUntilIdle returns the number of tasks it ran, here 2.
TEST_F(RunLoopTest, WaitingOnTheMainThreadRunsInlineAndQueuedTasksRunInOrder) {
    std::vector<std::string> log;
    performOnMainThread([&] { log.push_back("queued 1"); }, false);
    performOnMainThread([&] { log.push_back("inline"); }, true);
    loop.post([&] { log.push_back("queued 2"); });
    EXPECT_EQ(log, std::vector<std::string>{"inline"});
    EXPECT_EQ(loop.runUntilIdle(), 2u);
    EXPECT_EQ(log, (std::vector<std::string>{"inline", "queued 1", "queued 2"}));
}

// The release flag keeps the worker from posting before the first call, so that call runs nothing
// and returns 0 while the worker is still counted live.
TEST_F(RunLoopTest, RunUntilIdleWithoutWaitingLeavesWorkersAlone) {
    std::atomic<bool> release{false};
    std::atomic<bool> ran{false};
    NSThread::detachNewThread([&] {
        while (!release) std::this_thread::yield();
        performOnMainThread([&] { ran = true; }, false);
    });
    EXPECT_EQ(loop.runUntilIdle(false), 0u);
    EXPECT_EQ(loop.liveWorkerCount(), 1);
    release = true;
    loop.runUntilIdle(true);
    EXPECT_TRUE(ran);
}

// Timers and delayed blocks are scheduled out of order and fire sorted by due time; at a tie,
// d0.10 fires before t0.10 because it was scheduled first. Even a zero delay waits for the loop to
// run.
TEST_F(RunLoopTest, TimersAndDelayedTasksFireInTimeOrderOnlyWhenDue) {
    struct Case {
        double delay;
        bool timer; // NSTimer, else dispatch_after
        const char* name;
    };
    const Case cases[] = {{0.30, true, "t0.30"},   {0.10, false, "d0.10"}, {1.00, false, "d1.00"},
                          {0.10, true, "t0.10"},   {0.25, false, "d0.25"}, {0.00, false, "d0.00"},
                          {2.50, true, "t2.50"}};
    const double start = loop.now();
    std::vector<std::string> fired;
    std::vector<double> firedAt;
    for (const Case& c : cases) {
        auto record = [&, name = c.name] {
            fired.push_back(name);
            firedAt.push_back(loop.now() - start);
        };
        if (c.timer) NSTimer::scheduledTimerWithTimeInterval(c.delay, record);
        else dispatch_after(c.delay, record);
    }

    loop.runUntilIdle();
    EXPECT_EQ(fired, std::vector<std::string>{"d0.00"});
    // 0.099 stops just short of 0.1; the next 0.001 reaches exactly 0.1, so a due time equal to
    // the clock counts as due.
    loop.advance(0.099);
    EXPECT_EQ(fired.size(), 1u) << "nothing is due before 0.1 s";
    loop.advance(0.001);
    EXPECT_EQ(fired, (std::vector<std::string>{"d0.00", "d0.10", "t0.10"}));
    // The clock reaches 1.0, so d0.25, t0.30 and d1.00 fire and only t2.50 stays pending.
    loop.advance(0.9);
    EXPECT_EQ(fired, (std::vector<std::string>{"d0.00", "d0.10", "t0.10", "d0.25", "t0.30",
                                               "d1.00"}));
    EXPECT_EQ(loop.pendingTimerCount(), 1u);
    loop.advance(10);
    ASSERT_EQ(fired.size(), 7u);
    EXPECT_EQ(fired.back(), "t2.50");

    // Each one saw its own fire date as the time.
    const double expectedAt[] = {0.0, 0.1, 0.1, 0.25, 0.3, 1.0, 2.5};
    // The clock inside a callback is that callback's fire date, not the end of the advance:
    // advance(10) ends at 11.0, yet t2.50 saw 2.5.
    for (size_t i = 0; i < firedAt.size(); ++i) EXPECT_NEAR(firedAt[i], expectedAt[i], 1e-9) << i;
    EXPECT_NEAR(loop.now() - start, 11.0, 1e-9);
}

// advance(0.4) from 0: "first" fires at 0.1 and its posted task runs before "at 0.2". A chained
// delay counts from 0.1, so 0.1 + 0.2 = 0.3 fires in the same advance, while 0.1 + 0.5 = 0.6 waits
// for the next advance, which ends at 0.6.
TEST_F(RunLoopTest, WorkScheduledWhileAdvancingRunsWithinTheSameAdvance) {
    std::vector<std::string> fired;
    dispatch_after(0.1, [&] {
        fired.push_back("first");
        loop.post([&] { fired.push_back("posted by first"); });
        dispatch_after(0.2, [&] { fired.push_back("chained at 0.3"); });
        dispatch_after(0.5, [&] { fired.push_back("chained at 0.6"); });
    });
    dispatch_after(0.2, [&] { fired.push_back("at 0.2"); });
    loop.advance(0.4);
    EXPECT_EQ(fired, (std::vector<std::string>{"first", "posted by first", "at 0.2",
                                               "chained at 0.3"}));
    loop.advance(0.2);
    EXPECT_EQ(fired.back(), "chained at 0.6");
}

// Invalidating twice is allowed, a fired one-shot timer is no longer valid, and pendingTimerCount
// counts neither kind.
TEST_F(RunLoopTest, InvalidatedTimerNeverFires) {
    int fired = 0;
    auto kept = NSTimer::scheduledTimerWithTimeInterval(1.0, [&] { ++fired; });
    auto dropped = NSTimer::scheduledTimerWithTimeInterval(1.0, [&] { fired += 100; });
    EXPECT_TRUE(dropped->isValid());
    dropped->invalidate();
    dropped->invalidate(); // twice is harmless
    EXPECT_FALSE(dropped->isValid());
    loop.advance(2.0);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(kept->isValid()) << "a one-shot timer is done once it fired";
    kept->invalidate();
    EXPECT_EQ(loop.pendingTimerCount(), 0u);
}

// Both timers are due at 1.0; the first fires first and invalidates the second, which must then be
// skipped although it is already due in the same advance. second is assigned before advance, so
// the block sees it set.
TEST_F(RunLoopTest, TimerCanInvalidateAnotherDueAtTheSameMoment) {
    int fired = 0;
    std::shared_ptr<NSTimer> second;
    NSTimer::scheduledTimerWithTimeInterval(1.0, [&] { second->invalidate(); });
    second = NSTimer::scheduledTimerWithTimeInterval(1.0, [&] { ++fired; });
    loop.advance(1.0);
    EXPECT_EQ(fired, 0);
}

// Spinning until the task is queued makes reset hit the waiting worker; reset drops the task but
// wakes the waiter, and runUntilIdle(true) then waits for the worker to end.
TEST_F(RunLoopTest, ResetReleasesAWaitingWorkerWithoutRunningItsTask) {
    std::atomic<bool> returned{false};
    bool ran = false;
    NSThread::detachNewThread([&] {
        performOnMainThread([&] { ran = true; }, true);
        returned = true;
    });
    while (loop.pendingTaskCount() == 0) std::this_thread::yield();
    EXPECT_FALSE(returned);
    loop.reset();
    loop.runUntilIdle(true);
    EXPECT_TRUE(returned);
    EXPECT_FALSE(ran);
}

// The task's exception leaves runUntilIdle on the main thread, yet the waiting worker is still
// released; the second call waits for it to end.
TEST_F(RunLoopTest, TaskExceptionStillReleasesTheWaitingWorker) {
    std::atomic<bool> returned{false};
    NSThread::detachNewThread([&] {
        performOnMainThread([] { throw std::runtime_error("task failed"); }, true);
        returned = true;
    });
    while (loop.pendingTaskCount() == 0) std::this_thread::yield();
    EXPECT_THROW(loop.runUntilIdle(), std::runtime_error);
    loop.runUntilIdle(true);
    EXPECT_TRUE(returned);
}

// runUntilIdle and advance from a worker each throw NSException; on the main thread a negative
// advance, and any advance under the real clock, throw too.
TEST_F(RunLoopTest, MainThreadOperationsRefuseOtherThreadsAndMisuse) {
    std::atomic<int> refused{0};
    NSThread::detachNewThread([&] {
        try {
            NSRunLoop::mainRunLoop().runUntilIdle();
        } catch (const NSException&) {
            ++refused;
        }
        try {
            NSRunLoop::mainRunLoop().advance(1);
        } catch (const NSException&) {
            ++refused;
        }
    });
    loop.runUntilIdle(true);
    EXPECT_EQ(refused.load(), 2);
    EXPECT_THROW(loop.advance(-1), NSException);
    loop.useRealClock();
    EXPECT_THROW(loop.advance(1), NSException);
}

// Adoption moves main-thread identity to the host thread, so the test thread stops being main;
// adopting again at the end lets TearDown's reset run from the main thread.
TEST_F(RunLoopTest, HostCanAdoptAnotherThreadAsMain) {
    std::atomic<bool> workerWasMain{false};
    std::atomic<bool> testThreadWasMain{true};
    std::thread host([&] {
        loop.adoptCurrentThreadAsMain();
        workerWasMain = isMainThread();
        loop.post([] {});
        loop.runUntilIdle();
    });
    host.join();
    testThreadWasMain = isMainThread();
    EXPECT_TRUE(workerWasMain);
    EXPECT_FALSE(testThreadWasMain);
    loop.adoptCurrentThreadAsMain();
    EXPECT_TRUE(isMainThread());
}

// After the manual clock reaches 1000, switching to the real clock does not move now() backwards;
// the zero delay fires, the hour-long one stays pending with most of its 3600 s left.
TEST_F(RunLoopTest, RealClockRunsAndNeverGoesBackAfterManualTime) {
    loop.advance(1000);
    const double manual = loop.now();
    loop.useRealClock();
    EXPECT_GE(loop.now(), manual);

    bool soon = false, later = false;
    dispatch_after(0, [&] { soon = true; });
    dispatch_after(3600, [&] { later = true; });
    loop.runUntilIdle();
    EXPECT_TRUE(soon);
    EXPECT_FALSE(later);
    ASSERT_TRUE(loop.secondsUntilNextTimer().has_value());
    EXPECT_GT(*loop.secondsUntilNextTimer(), 3000);

    // A posted task ends the host's wait early; with nothing to do the wait times out.
    EXPECT_FALSE(loop.waitForWork(0.01));
    // The post is joined before the wait, so work is already queued and the 3600 s wait ends at
    // once.
    std::thread([] { NSRunLoop::mainRunLoop().post([] {}); }).join();
    EXPECT_TRUE(loop.waitForWork(3600));
}

// The handler is called from worker threads too, hence the atomic counter; it is cleared before
// wakes is read.
TEST_F(RunLoopTest, WakeHandlerHearsWorkFromOtherThreads) {
    std::atomic<int> wakes{0};
    loop.setWakeHandler([&] { ++wakes; });
    NSThread::detachNewThread([] { performOnMainThread([] {}, false); });
    loop.runUntilIdle(true);
    loop.setWakeHandler(nullptr);
    EXPECT_GE(wakes.load(), 2); // the posted task and the worker's end
}

TEST_F(RunLoopTest, TellsTheLongestTaskOnceAndStartsAgain) {
    // Clears any earlier reading: takeLongestTaskSeconds reports the longest task since the last
    // call, then starts again at 0.
    loop.takeLongestTaskSeconds();
    loop.post([] {});
    loop.post([] { std::this_thread::sleep_for(std::chrono::milliseconds(30)); });
    dispatch_after(1, [] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); });
    loop.runUntilIdle();
    EXPECT_GE(loop.takeLongestTaskSeconds(), 0.03);
    EXPECT_EQ(loop.takeLongestTaskSeconds(), 0);
    loop.advance(1);
    EXPECT_GE(loop.takeLongestTaskSeconds(), 0.05) << "timers count too";
}

} // namespace
