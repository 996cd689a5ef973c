/*
 * Implements the main run loop as one mutex-guarded state: a queue of posted tasks, a map of
 * one-shot timers ordered by fire date and then by scheduling order, the clock (monotonic time
 * plus an offset, or a frozen manual value), and a count of live workers. Any thread can post
 * tasks or schedule timers; doing so notifies the condition variable and calls the host's wake
 * handler. Only the main thread drains the work, through runOne, which takes a queued task before
 * a due timer. Workers started by NSThread raise the worker count before they start and lower it
 * when they end, so runUntilIdle(true) and the exit handler can wait for them. Tasks that are
 * dropped instead of run are destroyed after the lock is released, since their destructors may
 * release a worker blocked in performOnMainThread or post again.
 */
#include "platform/foundation/RunLoop.h"

#include "platform/foundation/NSException.h"
#include "platform/foundation/NSLog.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// True on the threads NSThread started.
thread_local bool workerThread = false;

// The first detachNewThread registers this with atexit; it runs the shutdown on whichever thread
// called exit(), which may itself be a worker.
void endWorkersAtExit() { NSRunLoop::mainRunLoop().endWorkersForExit(); }

using SteadyClock = std::chrono::steady_clock;

// Seconds since the first call. The epoch is a function-local static, fixed by that first call,
// which the NSRunLoop constructor makes.
double steadySeconds() {
    static const SteadyClock::time_point epoch = SteadyClock::now();
    return std::chrono::duration<double>(SteadyClock::now() - epoch).count();
}

// Delays come from callers' arithmetic; NaN would break the timer order, so it counts as 0.
double sanitizedDelay(double seconds) { return seconds > 0 ? seconds : 0.0; }

// Lets a worker blocked in performOnMainThread go once its task has run on the main thread, or
// has been dropped by reset(); the signal comes from the destructor so both paths release it.
struct Completion {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;

    // The predicate covers spurious wakeups and a signal that came before the wait began.
    void wait() {
        std::unique_lock<std::mutex> lock(mutex);
        cv.wait(lock, [this] { return done; });
    }
};

// Non-copyable, so performOnMainThread holds it through a shared_ptr: std::function needs a
// copyable callable, and the signal then fires once, when the last copy of the posted lambda is
// destroyed.
struct SignalOnDestroy {
    explicit SignalOnDestroy(std::shared_ptr<Completion> c) : completion(std::move(c)) {}
    SignalOnDestroy(const SignalOnDestroy&) = delete;
    SignalOnDestroy& operator=(const SignalOnDestroy&) = delete;
    std::shared_ptr<Completion> completion;
    ~SignalOnDestroy() {
        {
            // done is set under the mutex so a waiter cannot test it and fall asleep between the
            // write and the notify.
            std::lock_guard<std::mutex> lock(completion->mutex);
            completion->done = true;
        }
        completion->cv.notify_all();
    }
};

} // namespace

NSRunLoop& NSRunLoop::mainRunLoop() {
    // Never destroyed: detached workers may still post while the process exits.
    static NSRunLoop* loop = new NSRunLoop();
    return *loop;
}

// The constructing thread becomes the main thread, and calling steadySeconds() here fixes the
// clock's epoch when the loop is created.
NSRunLoop::NSRunLoop() : mainThread_(std::this_thread::get_id()) { steadySeconds(); }

void NSRunLoop::adoptCurrentThreadAsMain() {
    std::lock_guard<std::mutex> lock(mutex_);
    mainThread_ = std::this_thread::get_id();
}

bool NSRunLoop::isMainThread() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return mainThread_ == std::this_thread::get_id();
}

void NSRunLoop::requireMainThread(const char* operation) const {
    if (!isMainThread())
        throw NSException(NSInternalInconsistencyException,
                          std::string(operation) + " must be called on the main thread");
}

// The handler is copied under the lock and called outside it, so a handler that calls back into
// the loop does not block on mutex_, and setWakeHandler can replace it in the meantime.
void NSRunLoop::wake() {
    std::function<void()> handler;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        handler = wakeHandler_;
    }
    workAdded_.notify_all();
    if (handler) handler();
}

// An empty task is ignored. While exiting_ is set the task is not queued, so task stays non-null;
// that is also what decides whether to wake.
void NSRunLoop::post(NSTask task) {
    if (!task) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!exiting_) {
            tasks_.push_back(std::move(task));
            task = nullptr;
        }
    }
    if (!task) wake();
    // else: dropped here, outside the lock; its destructor may release a waiting worker
}

// Caller holds mutex_. Real time is steadySeconds() plus realOffset_, which only ever grows, so
// switching back from the manual clock never moves time backwards.
double NSRunLoop::nowLocked() const {
    return manualClock_ ? manualNow_ : steadySeconds() + realOffset_;
}

double NSRunLoop::now() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return nowLocked();
}

// Freezes the clock at the value now() has at the switch, so time stays continuous. A second call
// changes nothing.
void NSRunLoop::useManualClock() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (manualClock_) return;
    manualNow_ = nowLocked();
    manualClock_ = true;
}

void NSRunLoop::useRealClock() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!manualClock_) return;
    // Example: manual clock at 100, steadySeconds() at 40, offset 0: the offset becomes 60 and
    // now() carries on from 100. If the manual clock was behind real time, the offset is kept and
    // the clock jumps forward to real time.
    realOffset_ = std::max(realOffset_, manualNow_ - steadySeconds());
    manualClock_ = false;
}

bool NSRunLoop::isManualClock() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return manualClock_;
}

NSRunLoop::TimerKey NSRunLoop::addTimerLocked(double fireDate, std::shared_ptr<NSTimer> timer) {
    // The order number breaks ties: two timers both due at 5.0, scheduled third and fourth, fire
    // in that order. The key is stored in the timer so invalidate can find its entry.
    TimerKey key{fireDate, nextTimerOrder_++};
    timer->key_ = key;
    timers_.emplace(key, std::move(timer));
    return key;
}

// A queued task always goes before a timer, so a due timer waits until the task queue is empty. A
// fired timer is marked invalid and its task is taken before the lock is released, so an
// invalidate() from the task itself returns early.
bool NSRunLoop::runOne(double dueBy) {
    NSTask task;
    std::shared_ptr<NSTimer> fired; // keeps the timer alive while its task runs
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!tasks_.empty()) {
            task = std::move(tasks_.front());
            tasks_.pop_front();
        } else if (!timers_.empty() && timers_.begin()->first.first <= dueBy) {
            auto it = timers_.begin();
            fired = std::move(it->second);
            timers_.erase(it);
            fired->valid_ = false;
            task = std::move(fired->task_);
            fired->task_ = nullptr;
        } else {
            return false;
        }
    }
    // Only the task's run time is measured, outside the lock. longestTask_ keeps the maximum until
    // takeLongestTaskSeconds reads and clears it.
    const double started = steadySeconds();
    task();
    const double took = steadySeconds() - started;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        longestTask_ = std::max(longestTask_, took);
    }
    return true;
}

size_t NSRunLoop::runUntilIdle(bool waitForWorkers) {
    requireMainThread("runUntilIdle");
    size_t count = 0;
    // Each pass drains everything ready. now() is read again for each item, so real-clock timers
    // that come due during a long task run in the same pass.
    for (;;) {
        while (runOne(now())) ++count;
        if (!waitForWorkers) break;
        std::unique_lock<std::mutex> lock(mutex_);
        auto ready = [this] {
            return !tasks_.empty() ||
                   (!timers_.empty() && timers_.begin()->first.first <= nowLocked());
        };
        // Work that arrived after the drain runs before any waiting. The loop returns once nothing
        // is ready and no worker is live.
        if (ready()) continue;
        if (liveWorkers_ == 0) break;
        // A worker may hand work back; real-clock timers coming due also end the wait.
        if (!manualClock_ && !timers_.empty()) {
            // On the real clock the wait is capped at the earliest timer's fire date, so the timer
            // runs when due. On the manual clock time stands still while waiting, so only a post
            // or the last worker ending can end the wait.
            double wait = timers_.begin()->first.first - nowLocked();
            workAdded_.wait_for(lock, std::chrono::duration<double>(wait),
                                [&] { return ready() || liveWorkers_ == 0; });
        } else {
            workAdded_.wait(lock, [&] { return ready() || liveWorkers_ == 0; });
        }
    }
    return count;
}

// Example: maxSeconds 1 with a real-clock timer due in 0.25 s waits at most 0.25 s. A negative or
// NaN maxSeconds waits not at all and just reports whether work is ready. An infinite maxSeconds
// with no real-clock timer waits untimed for a post.
bool NSRunLoop::waitForWork(double maxSeconds) {
    requireMainThread("waitForWork");
    std::unique_lock<std::mutex> lock(mutex_);
    double wait = sanitizedDelay(maxSeconds);
    if (!manualClock_ && !timers_.empty())
        wait = std::min(wait, std::max(0.0, timers_.begin()->first.first - nowLocked()));
    auto ready = [this] {
        return !tasks_.empty() ||
               (!timers_.empty() && timers_.begin()->first.first <= nowLocked());
    };
    if (std::isfinite(wait))
        workAdded_.wait_for(lock, std::chrono::duration<double>(wait), ready);
    else
        workAdded_.wait(lock, ready);
    return ready();
}

// Example: manual clock at 10, advance(0.5), timers at 10.2 and 10.4. Ready tasks run at 10. The
// clock steps to 10.2 and that timer fires, then steps to 10.4 for the next one. With no timer due
// by 10.5, the clock is set to 10.5. Tasks a fired timer posts run at that timer's time.
void NSRunLoop::advance(double seconds) {
    requireMainThread("advance");
    if (std::isnan(seconds) || seconds < 0)
        throw NSException(NSInvalidArgumentException, "advance needs a non-negative time");
    double target;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!manualClock_)
            throw NSException(NSInternalInconsistencyException, "advance needs the manual clock");
        target = manualNow_ + seconds;
    }
    for (;;) {
        while (runOne(now())) {
        }
        std::lock_guard<std::mutex> lock(mutex_);
        if (!manualClock_) return; // a task went back to the real clock
        if (timers_.empty() || timers_.begin()->first.first > target) {
            // max keeps the clock from going back if a task moved it past target in the meantime,
            // through a nested advance or a switch to the real clock and back.
            manualNow_ = std::max(manualNow_, target);
            break;
        }
        // Step time to the next timer so it sees its own fire date as now().
        manualNow_ = std::max(manualNow_, timers_.begin()->first.first);
    }
    // A last drain at the final time, for tasks posted after the last pass.
    while (runOne(now())) {
    }
}

std::optional<double> NSRunLoop::secondsUntilNextTimer() const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (timers_.empty()) return std::nullopt;
    return std::max(0.0, timers_.begin()->first.first - nowLocked());
}

bool NSRunLoop::hasReadyWork() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return !tasks_.empty() || (!timers_.empty() && timers_.begin()->first.first <= nowLocked());
}

size_t NSRunLoop::pendingTaskCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return tasks_.size();
}

size_t NSRunLoop::pendingTimerCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return timers_.size();
}

int NSRunLoop::liveWorkerCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return liveWorkers_;
}

// std::exchange reads the maximum and resets it in one locked step, so no measured task is lost
// between the read and the clear.
double NSRunLoop::takeLongestTaskSeconds() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(longestTask_, 0.0);
}

void NSRunLoop::setWakeHandler(std::function<void()> handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    wakeHandler_ = std::move(handler);
}

// Swapping into locals empties the shared queue and map under the lock. The locals, including the
// timer tasks moved out of their timers, are destroyed on return, after the lock_guard's scope has
// closed. Each timer is marked invalid, so a later invalidate() on it returns early.
void NSRunLoop::reset() {
    // Dropped tasks are destroyed outside the lock: their destructors may release waiting
    // workers or post again.
    std::deque<NSTask> tasks;
    std::map<TimerKey, std::shared_ptr<NSTimer>> timers;
    std::vector<NSTask> timerTasks;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        tasks.swap(tasks_);
        timers.swap(timers_);
        for (auto& [key, timer] : timers) {
            timer->valid_ = false;
            timerTasks.push_back(std::move(timer->task_));
            timer->task_ = nullptr;
        }
        if (manualClock_) {
            realOffset_ = std::max(realOffset_, manualNow_ - steadySeconds());
            manualClock_ = false;
        }
    }
}

// Setting exiting_ first makes every later post drop its task, so once the queue is cleared no
// hand-back is left for a worker blocked in performOnMainThread. self is 1 when exit() was called
// on a worker thread, which would otherwise wait for its own end. endWorkerActivity's notify wakes
// this wait.
void NSRunLoop::endWorkersForExit() {
    std::deque<NSTask> tasks;
    std::unique_lock<std::mutex> lock(mutex_);
    exiting_ = true;
    tasks.swap(tasks_);
    lock.unlock();
    tasks.clear(); // releases workers waiting on a hand-back
    lock.lock();
    const int self = workerThread ? 1 : 0;
    workAdded_.wait(lock, [&] { return liveWorkers_ <= self; });
}

// The timer and its task are moved into locals so their destructors run after the lock is
// released. A key that is already gone, because the timer fired or was reset, returns quietly.
void NSRunLoop::removeTimer(const TimerKey& key) {
    std::shared_ptr<NSTimer> timer;
    NSTask task;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = timers_.find(key);
        if (it == timers_.end()) return;
        timer = std::move(it->second);
        timers_.erase(it);
        timer->valid_ = false;
        task = std::move(timer->task_);
        timer->task_ = nullptr;
    }
}

void NSRunLoop::beginWorkerActivity() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++liveWorkers_;
}

void NSRunLoop::endWorkerActivity() {
    // The host hears of it before the loop can see the count drop and return from its wait.
    std::function<void()> handler;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        handler = wakeHandler_;
    }
    if (handler) handler();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        --liveWorkers_;
    }
    // The notify follows the decrement, so runUntilIdle and endWorkersForExit see the new count
    // when they wake.
    workAdded_.notify_all();
}

// ---- NSTimer ----

std::shared_ptr<NSTimer> NSTimer::scheduledTimerWithTimeInterval(double seconds, NSTask task) {
    // The fire date is read from the loop's clock under the same lock as the insert, so a
    // concurrent advance cannot slip between them. A NaN or negative delay counts as 0.
    NSRunLoop& loop = NSRunLoop::mainRunLoop();
    std::shared_ptr<NSTimer> timer;
    {
        std::lock_guard<std::mutex> lock(loop.mutex_);
        timer = std::make_shared<NSTimer>(loop.nowLocked() + sanitizedDelay(seconds),
                                          std::move(task));
        loop.addTimerLocked(timer->fireDate_, timer);
    }
    loop.wake();
    return timer;
}

// The key is read under the lock, then removeTimer locks again. If the timer fires in between,
// removeTimer finds no entry and does nothing.
void NSTimer::invalidate() {
    NSRunLoop& loop = NSRunLoop::mainRunLoop();
    std::pair<double, uint64_t> key;
    {
        std::lock_guard<std::mutex> lock(loop.mutex_);
        if (!valid_) return;
        key = key_;
    }
    loop.removeTimer(key);
}

bool NSTimer::isValid() const {
    std::lock_guard<std::mutex> lock(NSRunLoop::mainRunLoop().mutex_);
    return valid_;
}

std::string NSTimer::description() const {
    return NSStringWithFormat("<NSTimer fireDate %.3f>", fireDate_);
}

// ---- threads and the main queue ----

void NSThread::detachNewThread(NSTask task) {
    // The static local makes the atexit registration happen once, on the first call.
    NSRunLoop& loop = NSRunLoop::mainRunLoop();
    // Registered after the state the workers use exists, so it runs before that state's
    // destructors.
    static const bool guarded = std::atexit(endWorkersAtExit) == 0;
    (void)guarded;
    // The worker is counted before its thread exists, so runUntilIdle(true) cannot see zero
    // workers before the thread has started. If std::thread throws, the count is taken back before
    // rethrowing.
    loop.beginWorkerActivity();
    try {
        std::thread([body = std::move(task)]() mutable {
            // Marks this thread so that endWorkersForExit, when exit() is called here, does not
            // wait for itself.
            workerThread = true;
            struct End {
                ~End() { NSRunLoop::mainRunLoop().endWorkerActivity(); }
            } end; // declared first so it runs after the task and its captures are gone
            // Without the swap, the captured task would live until std::thread's copy of the
            // callable is destroyed, after the function body and End have finished.
            NSTask local;
            local.swap(body);
            if (local) local();
        }).detach();
    } catch (...) {
        loop.endWorkerActivity();
        throw;
    }
}

bool NSThread::isMainThread() { return NSRunLoop::mainRunLoop().isMainThread(); }

bool isMainThread() { return NSRunLoop::mainRunLoop().isMainThread(); }

// Without waitUntilDone it only posts. On the main thread the task runs inline, since the loop
// cannot run a task while blocked waiting for it. From a worker, the task is posted together with
// a SignalOnDestroy, and the worker wakes once that lambda is destroyed, whether it ran or was
// dropped by reset or at exit.
void performOnMainThread(NSTask task, bool waitUntilDone) {
    if (!task) return;
    NSRunLoop& loop = NSRunLoop::mainRunLoop();
    if (!waitUntilDone) {
        loop.post(std::move(task));
        return;
    }
    if (loop.isMainThread()) {
        task();
        return;
    }
    auto completion = std::make_shared<Completion>();
    auto signal = std::make_shared<SignalOnDestroy>(completion);
    loop.post([task = std::move(task), signal = std::move(signal)]() mutable {
        task();
        // The task's captures are released right after it runs, while the signal is still held.
        // They are therefore gone before the worker resumes, whatever order the closure's members
        // are destroyed in.
        task = nullptr;
    });
    completion->wait();
}

// The returned timer is not kept; the loop's map holds it until it fires.
void dispatch_after(double seconds, NSTask task) {
    if (!task) return;
    NSTimer::scheduledTimerWithTimeInterval(seconds, std::move(task));
}
