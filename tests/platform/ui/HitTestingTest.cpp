// Touches go to the deepest visible, interactive view under the finger, and what a view does not
// handle climbs the responder chain (view -> its screen -> super view).
#include "UITestSupport.h"

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh host with a RecordingScreen whose view is root. The add helper creates a
// view of type V and puts it in parent, or in root when parent is null.
class HitTesting : public ::testing::Test {
protected:
    void SetUp() override {
        screen = std::make_shared<RecordingScreen>();
        host.launchWithRootViewController(screen);
        root = screen->view();
    }
    template <class V>
    std::shared_ptr<V> add(CGRect frame, std::shared_ptr<UIView> parent = nullptr) {
        auto v = std::make_shared<V>(frame);
        (parent ? parent : root)->addSubview(v);
        return v;
    }
    HeadlessHost host;
    std::shared_ptr<RecordingScreen> screen;
    std::shared_ptr<UIView> root;
};

// The picture covers (50,200) and the label is found by its text. Neither takes touches, so both
// gestures reach the screen.
TEST_F(HitTesting, ImageViewsAndLabelsPassTouchesToTheScreenBehindThem) {
    auto picture = add<UIImageView>(CGRectMake(0, 44, 320, 392));
    auto caption = add<UILabel>(CGRectMake(0, 100, 100, 20));
    caption->setText("Cut out");
    auto& ui = host.driver();

    ui.drag({50, 200}, {80, 230}, 3);
    ui.tap("Cut out");
    // A drag in 3 steps gives began, three moves and ended; the tap on the label adds began and
    // ended.
    EXPECT_EQ(screen->touches, (std::vector<std::string>{"began", "moved", "moved", "moved", "ended", "began", "ended"}));
    // The screen gets the points in its own view's coordinates.
    EXPECT_EQ(screen->touchPoints.front().x, 50);
    EXPECT_EQ(screen->touchPoints.front().y, 200);
    EXPECT_EQ(root->hitTest_withEvent({50, 200}, nullptr), root);
}

// Screen rects: back spans 0..200, middle 50..150, front 90..110. The sibling spans 100..200 and
// was added last to root, so it lies in front of back and middle there.
TEST_F(HitTesting, FindsTheDeepestFrontMostViewThatTakesTouches) {
    auto back = add<UIView>(CGRectMake(0, 0, 200, 200));
    auto middle = add<UIView>(CGRectMake(50, 50, 100, 100), back);
    auto front = add<UIView>(CGRectMake(40, 40, 20, 20), middle); // at (90, 90) on screen
    auto sibling = add<UIView>(CGRectMake(100, 100, 100, 100));   // over back's corner

    EXPECT_EQ(root->hitTest_withEvent({95, 95}, nullptr), front);
    EXPECT_EQ(root->hitTest_withEvent({60, 60}, nullptr), middle);
    EXPECT_EQ(root->hitTest_withEvent({120, 120}, nullptr), sibling);
    EXPECT_EQ(root->hitTest_withEvent({10, 10}, nullptr), back);

    struct Case {
        const char* what;
        std::function<void()> change;
        std::shared_ptr<UIView> expected;
    } cases[] = {
        {"hidden", [&] { front->setHidden(true); }, middle},
        {"transparent", [&] { front->setAlpha(0.005); }, middle},
        {"not interactive", [&] { front->setUserInteractionEnabled(false); }, middle},
        {"parent not interactive", [&] { middle->setUserInteractionEnabled(false); }, back},
    };
    // The cases share front and middle, so every flag is reset before each change. That way only
    // one change is in force at a time.
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        front->setHidden(false);
        front->setAlpha(1);
        front->setUserInteractionEnabled(true);
        middle->setUserInteractionEnabled(true);
        c.change();
        EXPECT_EQ(root->hitTest_withEvent({95, 95}, nullptr), c.expected);
    }
}

// overhang covers screen 80..140, beyond its parent's 0..100. At (90,90) the point lies in both;
// at (120,120) it lies only in overhang, and root gets it.
TEST_F(HitTesting, SubviewsOutsideTheirParentTakeNoTouchesThere) {
    auto parent = add<UIView>(CGRectMake(0, 0, 100, 100));
    auto overhang = add<UIView>(CGRectMake(80, 80, 60, 60), parent);
    EXPECT_EQ(root->hitTest_withEvent({90, 90}, nullptr), overhang);
    EXPECT_EQ(root->hitTest_withEvent({120, 120}, nullptr), root);
}

// Turning the 100x20 box a quarter turn about its centre (150,110) makes it cover x 140..160 and y
// 60..160. So (150,70) is on it, while (190,110), inside the unturned box, is not.
TEST_F(HitTesting, TransformedViewsAreHitWhereTheyShow) {
    auto box = add<UIView>(CGRectMake(100, 100, 100, 20));
    box->setTransform(CGAffineTransformMakeRotation(M_PI / 2)); // now 20 wide, 100 high about (150, 110)
    EXPECT_EQ(root->hitTest_withEvent({150, 70}, nullptr), box);
    EXPECT_EQ(root->hitTest_withEvent({190, 110}, nullptr), root);
    CGRect f = box->frame();
    EXPECT_NEAR(f.origin.x, 140, 1e-9);
    EXPECT_NEAR(f.size.height, 100, 1e-9);
    // The top end of the turned box, (150,60) in the window, maps back to local (0,10): the left
    // end of the unturned box, halfway down its 20-point height.
    CGPoint p = box->convertPoint_fromView({150, 60}, nullptr);
    EXPECT_NEAR(p.x, 0, 1e-9);
    EXPECT_NEAR(p.y, 10, 1e-9);
}

// A view scaled flat shows nothing, so nothing can land on it, wherever the finger is.
TEST_F(HitTesting, ViewsScaledToNothingTakeNoTouches) {
    auto box = add<UIView>(CGRectMake(0, 0, 200, 200));
    const struct {
        const char* what;
        CGAffineTransform transform;
    } cases[] = {
        {"scaled to a point", CGAffineTransformMakeScale(0, 0)},
        {"scaled to a vertical line", CGAffineTransformMakeScale(0, 1)},
        {"scaled to a horizontal line", CGAffineTransformMakeScale(1, 0)},
    };
    // The three points cover the middle, another point inside the 200x200 box, and a point outside
    // it. None may land on a box with a zero scale on either axis.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        box->setTransform(c.transform);
        for (CGPoint p : {CGPointMake(100, 100), CGPointMake(150, 120), CGPointMake(300, 400)})
            EXPECT_EQ(root->hitTest_withEvent(p, nullptr), root) << p.x << ", " << p.y;
    }
    // Undoing the transform makes the same point hit the box again, so the earlier misses came
    // from the scale alone.
    box->setTransform(CGAffineTransformIdentity);
    EXPECT_EQ(root->hitTest_withEvent({150, 120}, nullptr), box);
}

// The button covers (0,0) to (100,100). The touch belongs to the view it began on for its whole
// life, whatever the finger moves over.
TEST_F(HitTesting, ATouchStaysWithTheViewItBeganOn) {
    auto control = add<UIButton>(CGRectMake(0, 0, 100, 100));
    int taps = 0, downs = 0;
    control->addHandler_forControlEvents([&](const auto&) { ++downs; }, UIControlEventTouchDown);
    control->addHandler_forControlEvents([&](const auto&) { ++taps; }, UIControlEventTouchUpInside);
    auto& ui = host.driver();

    // Touch-down fires once, but lifting at (250,300), outside the button, is not a
    // touch-up-inside, so taps stays 0.
    ui.drag({50, 50}, {250, 300});
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(taps, 0) << "lifting outside is no tap";
    EXPECT_TRUE(screen->touches.empty()) << "a control keeps its touches";

    ui.touchDown({50, 50});
    ui.touchMove({250, 300});
    ui.touchMove({60, 60});
    ui.touchUp({60, 60});
    EXPECT_EQ(taps, 1) << "a touch that comes back inside is a tap";

    // This touch begins on the screen and ends over the button; the button never sees it.
    ui.drag({250, 300}, {50, 50});
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(screen->touches.back(), "ended") << "a touch that began on the screen stays with it over the control";
}

TEST_F(HitTesting, EveryFingerIsInTheEventAndEachViewHearsItsOwn) {
    // Logs, per touchesBegan call, how many touches this view got and how many the event holds in
    // all.
    struct Recorder : UIView {
        using UIView::UIView;
        std::vector<size_t> all, mine;
        void touchesBegan_withEvent(const UITouchSet& t, const std::shared_ptr<UIEvent>& e) override {
            mine.push_back(t.size());
            all.push_back(e->allTouches().size());
        }
    };
    auto left = add<Recorder>(CGRectMake(0, 0, 160, 500));
    auto right = add<Recorder>(CGRectMake(160, 0, 160, 500));
    // Fingers 0 and 2 land on left (x 10 and 20) and finger 1 on right (x 200). Left hears two at
    // once and right one, while the event carries all three.
    host.driver().sendTouches({{0, UITouchPhaseBegan, {10, 10}}, {1, UITouchPhaseBegan, {200, 10}},
                               {2, UITouchPhaseBegan, {20, 20}}});
    EXPECT_EQ(left->mine, std::vector<size_t>{2});
    EXPECT_EQ(right->mine, std::vector<size_t>{1});
    EXPECT_EQ(left->all, std::vector<size_t>{3});
    EXPECT_EQ(host.window()->activeTouchCount(), 3u);
    // Cancelling ends every active touch, so the window then counts none.
    host.window()->cancelAllTouches();
    EXPECT_EQ(host.window()->activeTouchCount(), 0u);
}

// Finger 4's up and move before any down are dropped, as is the second down while it is already
// down. Only the first down and the up reach the screen.
TEST_F(HitTesting, FingersThatAreNotDownAreIgnored) {
    auto& ui = host.driver();
    ui.touchUp({10, 10}, 4);
    ui.touchMove({10, 10}, 4);
    ui.touchDown({10, 10}, 4);
    ui.touchDown({20, 20}, 4);
    ui.touchUp({20, 20}, 4);
    EXPECT_EQ(screen->touches, (std::vector<std::string>{"began", "ended"}));
}

} // namespace
