// Animations run on the run loop's clock: with the manual clock they move only when time
// advances, and their completions run once the clock passes their end.
#include "UITestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class Animations : public ::testing::Test {
protected:
    void SetUp() override {
        screen = std::make_shared<RecordingScreen>();
        host.launchWithRootViewController(screen);
        box = std::make_shared<UIView>(CGRectMake(0, 0, 100, 100));
        screen->view()->addSubview(box);
    }
    HeadlessHost host;
    std::shared_ptr<RecordingScreen> screen;
    std::shared_ptr<UIView> box;
};

// The box starts at frame (0,0,100,100), so its centre is (50,50). The target frame
// (100,200,50,50) has centre (125,225). That is 75 points to travel on x, 175 on y, with width
// going from 100 to 50.
TEST_F(Animations, ModelChangesAtOncePresentationFollowsTheClockCompletionAtTheEnd) {
    std::vector<bool> done;
    UIView::animateWithDuration_delay_options_animations_completion(
        1.0, 0, UIViewAnimationOptionCurveLinear,
        [&] {
            box->setFrame(CGRectMake(100, 200, 50, 50));
            box->setAlpha(0);
        },
        [&](bool finished) { done.push_back(finished); });
    auto& ui = host.driver();
    EXPECT_EQ(box->frame(), CGRectMake(100, 200, 50, 50));
    EXPECT_EQ(box->alpha(), 0);
    // No time has passed on the manual clock, so what shows is still the starting centre, while
    // frame() already reads the target.
    EXPECT_EQ(box->presentationCenter(), CGPointMake(50, 50));
    EXPECT_TRUE(box->hasRunningAnimations());

    // A quarter of a linear 1-second animation: x = 50 + 0.25*75 = 68.75, alpha = 1 - 0.25 = 0.75,
    // and width = 100 - 0.25*50 = 87.5.
    ui.advance(0.25);
    EXPECT_NEAR(box->presentationCenter().x, 50 + 0.25 * 75, 1e-9);
    EXPECT_NEAR(box->presentationAlpha(), 0.75, 1e-9);
    EXPECT_NEAR(box->presentationBounds().size.width, 87.5, 1e-9);
    ui.runUntilIdle();
    EXPECT_TRUE(done.empty()) << "running the loop does not move the manual clock";

    // 0.25 + 0.74 = 0.99 s is still short of the 1-second end, so the completion must not have run
    // yet.
    ui.advance(0.74);
    EXPECT_TRUE(done.empty());
    // The clock is now at 1.01 s, past the end, so the completion runs once with finished = true
    // and the presentation settles on the model centre.
    ui.advance(0.02);
    EXPECT_EQ(done, std::vector<bool>{true});
    EXPECT_FALSE(box->hasRunningAnimations());
    EXPECT_EQ(box->presentationCenter(), CGPointMake(125, 225));
}

// Alpha animates from 1 to 0, so 1 - presentationAlpha is the progress the curve has reached. The
// expected values equal t², 1-(1-t)² and 3t²-2t³ at the sampled times. With a 0.5 s delay, 0.25 s
// in shows no movement, and 1.0 s in is half of the 1-second run.
TEST_F(Animations, CurvesAndDelaysShapeTheProgress) {
    struct Case {
        UIViewAnimationOptions curve;
        double delay, at, expected;
    } cases[] = {
        {UIViewAnimationOptionCurveLinear, 0, 0.5, 0.5},
        {UIViewAnimationOptionCurveEaseIn, 0, 0.5, 0.25},
        {UIViewAnimationOptionCurveEaseOut, 0, 0.5, 0.75},
        {UIViewAnimationOptionCurveEaseInOut, 0, 0.5, 0.5},
        {UIViewAnimationOptionCurveEaseInOut, 0, 0.25, 0.15625},
        {UIViewAnimationOptionCurveLinear, 0.5, 0.25, 0},
        {UIViewAnimationOptionCurveLinear, 0.5, 1.0, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "curve " << (c.curve >> 16) << " delay " << c.delay << " at " << c.at);
        // Each case begins from an alpha of 1 so that its progress is measured from the same
        // start.
        box->setAlpha(1);
        UIView::animateWithDuration_delay_options_animations_completion(1.0, c.delay, c.curve, [&] { box->setAlpha(0); },
                                                                        nullptr);
        host.driver().advance(c.at);
        EXPECT_NEAR(1 - box->presentationAlpha(), c.expected, 1e-9);
        // Two seconds covers the longest delay plus duration (0.5 + 1), so each animation has
        // finished before the next case sets alpha again.
        host.driver().advance(2);
    }
}

// The first animation moves the centre x from 50 to 150; halfway through it shows 100. The second
// animation must start from that shown value, not from the model's 150.
TEST_F(Animations, ALaterAnimationOfTheSamePropertyTakesOverFromWhereItShows) {
    std::vector<bool> first, second;
    UIView::animateWithDuration_delay_options_animations_completion(
        1.0, 0, UIViewAnimationOptionCurveLinear, [&] { box->setCenter({150, 50}); },
        [&](bool f) { first.push_back(f); });
    host.driver().advance(0.5);
    UIView::animateWithDuration_delay_options_animations_completion(
        1.0, 0, UIViewAnimationOptionCurveLinear, [&] { box->setCenter({100, 50}); },
        [&](bool f) { second.push_back(f); });
    EXPECT_NEAR(box->presentationCenter().x, 100, 1e-9) << "starts from where the first had got to";
    // Time is now 1.1 s past the first start, beyond its end. Because it was taken over, it
    // reports finished = false rather than true.
    host.driver().advance(0.6);
    EXPECT_EQ(first, std::vector<bool>{false});
    // The second animation has now run 1.1 s of its 1-second duration, so it completes with
    // finished = true.
    host.driver().advance(0.5);
    EXPECT_EQ(second, std::vector<bool>{true});
    EXPECT_EQ(box->center(), CGPointMake(100, 50));
}

// A plain set made while an animation of the same property runs ends it, and the shown value jumps
// to the new one.
TEST_F(Animations, ASetOutsideAnAnimationStopsItWhereTheNewValueIs) {
    UIView::animateWithDuration_animations(1.0, [&] { box->setAlpha(0); });
    box->setAlpha(0.5);
    EXPECT_EQ(box->presentationAlpha(), 0.5);
}

// Halfway through, the shown transform must be a rotation by π/4 with unit scale. A blend of the
// matrix entries would give hypot(0.5, 0.5) ≈ 0.707 instead of 1.
TEST_F(Animations, TurnsKeepTheSizeWhileTheyTurn) {
    UIView::animateWithDuration_delay_options_animations_completion(
        1.0, 0, UIViewAnimationOptionCurveLinear, [&] { box->setTransform(CGAffineTransformMakeRotation(M_PI / 2)); },
        nullptr);
    host.driver().advance(0.5);
    CGAffineTransform t = box->presentationTransform();
    EXPECT_NEAR(std::hypot(t.a, t.b), 1, 1e-9);
    EXPECT_NEAR(std::atan2(t.b, t.a), M_PI / 4, 1e-9);
}

// A zero-duration animation applies its value to the presentation at once, but its completion
// waits for the next pass of the run loop.
TEST_F(Animations, ZeroDurationsCompleteOnTheNextPassAndBeginCommitCallsTheDelegate) {
    bool done = false;
    UIView::animateWithDuration_animations_completion(0, [&] { box->setAlpha(0.2); }, [&](bool) { done = true; });
    EXPECT_FALSE(done);
    EXPECT_EQ(box->presentationAlpha(), 0.2);
    host.driver().runUntilIdle();
    EXPECT_TRUE(done);

    // Counts calls to the selector given as the old-style animation block's did-stop callback.
    struct Stopper : NSObject {
        int stops = 0;
        void stopped() { ++stops; }
    };
    auto stopper = std::make_shared<Stopper>();
    // Between begin and commit, the property sets below are collected into one animation using the
    // duration, curve and delegate set in between.
    UIView::beginAnimations_context("turn", nullptr);
    UIView::setAnimationDuration(0.15);
    UIView::setAnimationCurve(UIViewAnimationCurveLinear);
    UIView::setAnimationDelegate(stopper);
    UIView::setAnimationDidStopSelector(&Stopper::stopped);
    box->setTransform(CGAffineTransformMakeRotation(0.5));
    UIView::commitAnimations();
    // At 0.1 s the 0.15 s animation is still running; by 0.2 s it has ended and the delegate has
    // been told exactly once.
    host.driver().advance(0.1);
    EXPECT_EQ(stopper->stops, 0);
    host.driver().advance(0.1);
    EXPECT_EQ(stopper->stops, 1);
}

} // namespace
