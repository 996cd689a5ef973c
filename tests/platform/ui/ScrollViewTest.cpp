// Scroll views: a finger that moves over the content drags it (taking the touch from the
// control it began on); paging settles on whole pages; a plain scroll view springs back inside
// its content; taps pass on.
#include "UITestSupport.h"

#include <gtest/gtest.h>

namespace {

class Recorder : public UIScrollViewDelegate {
public:
    std::vector<std::string> calls;
    void scrollViewWillBeginDragging(const std::shared_ptr<UIScrollView>&) override { calls.push_back("begin"); }
    void scrollViewDidEndDecelerating(const std::shared_ptr<UIScrollView>&) override { calls.push_back("rest"); }
};

class ScrollViews : public ::testing::Test {
protected:
    void SetUp() override {
        screen = std::make_shared<RecordingScreen>();
        host.launchWithRootViewController(screen);
        scroll = std::make_shared<UIScrollView>(CGRectMake(0, 0, 320, 400));
        scroll->setDelegate(recorder);
        screen->view()->addSubview(scroll);
    }
    HeadlessHost host;
    std::shared_ptr<RecordingScreen> screen;
    std::shared_ptr<UIScrollView> scroll;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(ScrollViews, PagingSettlesOnTheNextPageOrBack) {
    scroll->setPagingEnabled(true);
    scroll->setContentSize({320 * 3, 400});
    auto& ui = host.driver();
    struct Case {
        CGFloat from, to, expected;
    } cases[] = {
        {300, 200, 320},  // a third of a page to the left: next page
        {300, 280, 320},  // a short flick still turns (more than 15% of a page)
        {100, 80, 320},   // too little: stays
        {100, 300, 0},    // back to the first page
        {10, 300, 0},     // no page before the first
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        ui.drag({c.from, 200}, {c.to, 200});
        ui.advance(0.5);
        EXPECT_EQ(scroll->contentOffset().x, c.expected);
    }
    scroll->setContentOffset({640, 0});
    ui.drag({300, 200}, {100, 200});
    ui.advance(0.5);
    EXPECT_EQ(scroll->contentOffset().x, 640) << "no page after the last";
    EXPECT_EQ(recorder->calls.front(), "begin");
}

TEST_F(ScrollViews, ADragFromAButtonScrollsAndCancelsTheButton) {
    scroll->setContentSize({320, 1200});
    auto button = std::make_shared<UIButton>(CGRectMake(0, 0, 320, 100));
    int taps = 0;
    button->addHandler_forControlEvents([&](const auto&) { ++taps; }, UIControlEventTouchUpInside);
    scroll->addSubview(button);
    auto& ui = host.driver();

    ui.drag({160, 90}, {160, 40});
    EXPECT_EQ(taps, 0);
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_EQ(scroll->contentOffset().y, 50);
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"begin"}) << "no settling inside the content";

    ui.tapAt({160, 30});
    EXPECT_EQ(taps, 1) << "a tap still reaches the button";

    // Past the end the content springs back.
    ui.drag({160, 40}, {160, 240});
    EXPECT_EQ(scroll->contentOffset().y, 0) << "the settled offset is the model at once";
    EXPECT_LT(scroll->presentationBounds().origin.y, 0) << "the screen still shows the overshoot";
    ui.advance(0.5);
    EXPECT_EQ(scroll->presentationBounds().origin.y, 0);
    EXPECT_EQ(scroll->contentOffset().y, 0);
    EXPECT_EQ(recorder->calls.back(), "rest");
}

TEST_F(ScrollViews, NothingScrollsWhenTheContentFitsOrScrollingIsOff) {
    scroll->setContentSize({320, 400});
    auto& ui = host.driver();
    ui.drag({160, 300}, {160, 100});
    EXPECT_EQ(scroll->contentOffset().y, 0);
    EXPECT_EQ(screen->touches.front(), "began") << "taps and drags that do not scroll pass on";

    scroll->setContentSize({320, 2000});
    scroll->setScrollEnabled(false);
    ui.drag({160, 300}, {160, 100});
    EXPECT_EQ(scroll->contentOffset().y, 0);
}

TEST_F(ScrollViews, SubviewsShowAndTakeTouchesWhereTheOffsetPutsThem) {
    scroll->setContentSize({320, 2000});
    auto row = std::make_shared<UIView>(CGRectMake(0, 500, 320, 50));
    scroll->addSubview(row);
    scroll->setContentOffset({0, 480});
    EXPECT_EQ(screen->view()->hitTest_withEvent({10, 30}, nullptr), row);
    EXPECT_EQ(row->convertPoint_toView({0, 0}, nullptr), CGPointMake(0, 20));
}

} // namespace
