/*
 * Tests that NSNotificationCenter runs an observer's block on the thread that posts, not the main
 * thread. It also tests that observers added, removed or destroyed on some threads while other
 * threads post cause no crash or race. Once every observer is gone, a post must reach no block at
 * all.
 */
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(NotificationThreads, DeliveryHappensOnThePostingThread) {
    // Makes isMainThread() true on the test's own thread, so a false result inside the block means
    // it ran elsewhere.
    NSRunLoop::mainRunLoop().adoptCurrentThreadAsMain();
    NSNotificationCenter center;
    struct Observer : NSObject {} observer;
    std::thread::id deliveredOn;
    // Starts true so that a block that never runs also fails the EXPECT_FALSE below.
    bool deliveredOnMain = true;
    center.addObserver_selector_name_object(
        &observer,
        [&](const NSNotificationPtr&) {
            deliveredOn = std::this_thread::get_id();
            deliveredOnMain = isMainThread();
        },
        "fromWorker", nullptr);
    std::thread::id workerId;
    std::thread worker([&] {
        workerId = std::this_thread::get_id();
        center.postNotificationName_object("fromWorker", nullptr);
    });
    // Joining before reading the captured values orders the worker's writes before the checks.
    worker.join();
    EXPECT_EQ(deliveredOn, workerId);
    EXPECT_FALSE(deliveredOnMain);
}

// Observers come and go on some threads while others post; every delivery reaches a live
// registration and nothing races.
TEST(NotificationThreads, ConcurrentPostsAndRegistrationsAreSafe) {
    NSNotificationCenter center;
    std::atomic<int> delivered{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 300; ++i) {
                // Each observer lives only for one loop pass; an unremoved one is destroyed with
                // its shared_ptr while its registration remains.
                auto observer = std::make_shared<NSString>("observer");
                center.addObserver_selector_name_object(
                    observer.get(), [&](const NSNotificationPtr&) { ++delivered; }, "tick", nullptr);
                if (i % 2) center.removeObserver(observer.get()); // the rest just die
            }
        });
    }
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back([&] {
            while (!stop) center.postNotificationName_object("tick", nullptr);
        });
    }
    // The registering threads are joined before stop is set, so posts keep running for the whole
    // registration churn.
    threads[0].join();
    threads[1].join();
    stop = true;
    threads[2].join();
    threads[3].join();
    // All observers are gone by now, removed or destroyed.
    int before = delivered;
    // This post comes after every observer was removed or destroyed, so the count must not move.
    center.postNotificationName_object("tick", nullptr);
    EXPECT_EQ(delivered.load(), before);
}

} // namespace
