// The window host on SDL's display-less driver: what fails in one touch or task is logged and
// the screen goes on.
#include "platform/foundation/RunLoop.h"
#include "platform/host/WindowHost.h"
#include "platform/ui/UIKit.h"
#include "tests/platform/foundation/FoundationTestSupport.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <new>

namespace {

class Screen : public UIViewController {
public:
    int taps = 0;
    void viewDidLoad() override {
        auto failing = std::make_shared<UIButton>();
        failing->setFrame(CGRectMake(20, 100, 100, 44));
        failing->addHandler_forControlEvents([](const std::shared_ptr<NSObject>&) { throw std::bad_alloc(); },
                                             UIControlEventTouchUpInside);
        auto working = std::make_shared<UIButton>();
        working->setFrame(CGRectMake(20, 200, 100, 44));
        working->addHandler_forControlEvents([this](const std::shared_ptr<NSObject>&) { ++taps; },
                                             UIControlEventTouchUpInside);
        view()->addSubview(failing);
        view()->addSubview(working);
    }
};

void pushClick(int x, int y) {
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event event{};
        event.type = type;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = x;
        event.button.y = y;
        SDL_PushEvent(&event);
    }
}

TEST(WindowHost, AFailingTouchTaskOrTimerIsLoggedAndTheScreenGoesOn) {
    ScopedEnv driver("SDL_VIDEODRIVER", "dummy");
    std::string why;
    auto host = WindowHost::open({.screenHeight = 568, .scale = 1}, &why);
    if (!host) GTEST_SKIP() << why;
    auto screen = std::make_shared<Screen>();
    auto board = std::make_shared<UIStoryboard>();
    board->addScene("main", [screen] { return screen; });
    board->setInitialScene("main");
    host->launch(nullptr, board);

    LogCapture log;
    bool ranAfter = false;
    pushClick(70, 122);
    NSRunLoop::mainRunLoop().post([] { throw std::bad_alloc(); });
    dispatch_after(0, [] { throw std::bad_alloc(); });
    NSRunLoop::mainRunLoop().post([&] { ranAfter = true; });
    for (int round = 0; round < 5; ++round) ASSERT_TRUE(host->pumpOnce(0));

    EXPECT_TRUE(ranAfter) << "the work behind a failed task still runs";
    EXPECT_TRUE(log.contains("Window: a touch failed")) << ::testing::PrintToString(log.lines());
    EXPECT_TRUE(log.contains("Window: a run-loop task failed")) << ::testing::PrintToString(log.lines());
    // The screen still answers touches.
    pushClick(70, 222);
    ASSERT_TRUE(host->pumpOnce(0));
    EXPECT_EQ(screen->taps, 1);
}

} // namespace
