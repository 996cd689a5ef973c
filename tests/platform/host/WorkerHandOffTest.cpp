// runUntilIdle waits for worker threads and runs what they hand back, so a test sees the
// screen after background work as a person would after waiting.
#include "platform/foundation/RunLoop.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/UIKit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

TEST(WorkerHandOff, RunUntilIdleWaitsForWorkersAndWhatTheyHandBack) {
    HeadlessHost host;
    auto screen = std::make_shared<UIViewController>();
    host.launchWithRootViewController(screen);
    auto label = std::make_shared<UILabel>(CGRectMake(0, 0, 100, 20));
    screen->view()->addSubview(label);

    std::atomic<bool> workerSawLabel{false};
    NSThread::detachNewThread([label, &workerSawLabel] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::string seen;
        performOnMainThread([&] { label->setText("done"); seen = label->text(); }, true);
        workerSawLabel = seen == "done";
        // A second hand-back without waiting is run too.
        performOnMainThread([label] { label->setTextColor(UIColor::redColor()); }, false);
    });
    EXPECT_EQ(label->text(), "") << "nothing has come back yet";
    host.driver().runUntilIdle();
    EXPECT_EQ(label->text(), "done");
    EXPECT_TRUE(workerSawLabel);
    EXPECT_EQ(label->textColor()->red(), 1);
}

} // namespace
