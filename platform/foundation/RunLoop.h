#pragma once
// The main thread's run loop, worker threads, timers and the clock.
//
// Usage:
//   NSRunLoop& loop = NSRunLoop::mainRunLoop();   // the first caller's thread is the main thread
//   loop.adoptCurrentThreadAsMain();              // a host running the loop elsewhere claims it
//
//   loop.post([] { ... });                         // runs on the main thread, later
//   performOnMainThread([&] { ... }, true);        // from a worker: blocks the worker until the
//                                                  // main loop has run it; on the main thread
//                                                  // with wait it runs inline
//   dispatch_after(0.3, [] { ... });               // main queue, after 0.3 s of loop time
//   auto t = NSTimer::scheduledTimerWithTimeInterval(2.0, [] { ... });  // one-shot
//   t->invalidate();                               // never fires after this
//   NSThread::detachNewThread([] { ... });         // a detached worker thread
//
//   loop.runUntilIdle();                           // main thread: run ready tasks and due timers
//   loop.runUntilIdle(true);                       // ...and wait for our workers to finish and
//                                                  // for whatever they hand back
//
// Time. now() is seconds on the loop's clock. The clock is real (monotonic) by default; tests and
// the headless host switch to a manual clock, which moves only through advance(seconds):
//   loop.useManualClock();
//   loop.advance(0.5);   // fires timers due within the 0.5 s in fire-date order, each with now()
//                        // set to its fire date, running posted tasks in between
// Animations should read now() for their progress and schedule their completion as a timer, so
// that advancing the manual clock finishes them.
//
// A window host waits for work with waitForWork(maxSeconds) between its own event polls and may
// set a wake handler that is called (on any thread) whenever work is added.
//
// Everything here is safe to call from any thread except runUntilIdle, advance and waitForWork,
// which belong to the main thread (calling them elsewhere throws NSException).
//
// Ending the process. Workers use process-wide state (the cut workspace, the image library's);
// exit() must not destroy it under them. Hosts wait for their workers before they return; for an
// exit() nobody planned (a library giving up, say), the first worker started registers an exit
// handler that drops every hand-back still to come and waits for the workers to end, before the
// static destructors run.
#include "platform/foundation/NSObject.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

using NSTask = std::function<void()>;

class NSTimer;

class NSRunLoop {
public:
    // The one main run loop; created on first use by the calling thread, which becomes the main
    // thread. It lives for the whole process.
    static NSRunLoop& mainRunLoop();

    // Makes the calling thread the main thread (for a host that runs the loop on its own thread).
    void adoptCurrentThreadAsMain();
    bool isMainThread() const;

    // Queues a task for the main thread. Safe from any thread.
    void post(NSTask task);

    // Runs queued tasks and due timers until none is ready; with waitForWorkers it also keeps
    // waiting while worker threads started through NSThread are alive, since they may hand work
    // back. Returns how many tasks and timers ran. Main thread only.
    size_t runUntilIdle(bool waitForWorkers = false);

    // Blocks the main thread until a task is queued, a timer comes due (real clock), or
    // maxSeconds pass. Returns true when work is ready. Main thread only.
    bool waitForWork(double maxSeconds);

    // Clock.
    double now() const;
    void useManualClock();   // freezes time at its current value
    void useRealClock();     // time runs again, never going backwards
    bool isManualClock() const;
    // Moves the manual clock forward, firing due timers in order (main thread only).
    void advance(double seconds);

    // Seconds until the earliest pending timer is due (0 when overdue), none when there is none.
    std::optional<double> secondsUntilNextTimer() const;
    bool hasReadyWork() const;
    size_t pendingTaskCount() const;
    size_t pendingTimerCount() const;
    int liveWorkerCount() const;
    // A long-lived thread of its own (not one NSThread started) that has taken a request whose
    // answer it will hand back counts as a live worker from begin to end, so runUntilIdle(true)
    // waits for that answer as it waits for NSThread's workers. Safe from any thread; one end
    // for each begin, after the answer is posted.
    void beginWorkerActivity();
    void endWorkerActivity();
    // The longest a single task or timer has held the main thread since the last call, in
    // seconds; starts again from 0. For measuring how smooth the loop stays under load.
    double takeLongestTaskSeconds();

    // Called whenever a task or timer is added, from the adding thread; for a host whose event
    // wait must be woken. Empty by default.
    void setWakeHandler(std::function<void()> handler);

    // Drops every queued task and pending timer (a worker waiting on one is released without it
    // running) and returns to the real clock. For tests that share the process.
    void reset();

    // The process is ending: from now on tasks are dropped instead of queued (releasing workers
    // that wait on them), and this returns once every worker but the calling thread has ended.
    void endWorkersForExit();

private:
    friend class NSTimer;
    friend class NSThread;

    NSRunLoop();
    NSRunLoop(const NSRunLoop&) = delete;
    NSRunLoop& operator=(const NSRunLoop&) = delete;

    using TimerKey = std::pair<double, uint64_t>; // fire date, order of scheduling

    void requireMainThread(const char* operation) const;
    double nowLocked() const;
    TimerKey addTimerLocked(double fireDate, std::shared_ptr<NSTimer> timer);
    void removeTimer(const TimerKey& key);
    void wake();
    // Runs one ready item (a queued task first, else the earliest timer due at the given time).
    bool runOne(double dueBy);

    mutable std::mutex mutex_;
    std::condition_variable workAdded_;
    std::deque<NSTask> tasks_;
    std::map<TimerKey, std::shared_ptr<NSTimer>> timers_;
    uint64_t nextTimerOrder_ = 0;
    bool manualClock_ = false;
    double manualNow_ = 0;
    double realOffset_ = 0; // added to the monotonic clock so time never runs backwards
    int liveWorkers_ = 0;
    double longestTask_ = 0;
    bool exiting_ = false;
    std::function<void()> wakeHandler_;
    std::thread::id mainThread_;
};

// One-shot timer on the main run loop. The run loop keeps the timer until it fires or is
// invalidated; callers may keep a reference to invalidate it.
class NSTimer : public NSObject {
public:
    static std::shared_ptr<NSTimer> scheduledTimerWithTimeInterval(double seconds, NSTask task);

    void invalidate();
    bool isValid() const;
    double fireDate() const { return fireDate_; }
    std::string description() const override;

    // Made through scheduledTimerWithTimeInterval only.
    NSTimer(double fireDate, NSTask task) : fireDate_(fireDate), task_(std::move(task)) {}

private:
    friend class NSRunLoop;
    double fireDate_;
    NSTask task_;              // touched under the run loop's lock only
    bool valid_ = true;        // likewise
    std::pair<double, uint64_t> key_{};
};

class NSThread {
public:
    // Starts a detached worker thread running the task.
    static void detachNewThread(NSTask task);
    static bool isMainThread();
};

bool isMainThread();

// Has the main thread run the task. With waitUntilDone the caller blocks until it has run (on
// the main thread itself the task runs at once); without, it is queued.
void performOnMainThread(NSTask task, bool waitUntilDone);

// Runs the task on the main queue once the loop's clock has moved on by seconds (0 or less: on
// the next pass of the loop).
void dispatch_after(double seconds, NSTask task);
