// The view tree: geometry kept consistent between frame, bounds and center, and the order of
// subviews under every operation that changes it.
#include "UITestSupport.h"

#include <gtest/gtest.h>

namespace {

// Tags come out in subviews() order, back to front, so each expectation below reads as a stacking
// order.
std::vector<int32_t> tags(const std::shared_ptr<UIView>& parent) {
    std::vector<int32_t> out;
    for (auto& v : parent->subviews()) out.push_back(v->tag());
    return out;
}

// Only the tag identifies these views; their 10×10 frame plays no part in the ordering checks.
std::shared_ptr<UIView> tagged(int32_t tag) {
    auto v = std::make_shared<UIView>(CGRectMake(0, 0, 10, 10));
    v->setTag(tag);
    return v;
}

// The centre follows from the frame: (10 + 100/2, 20 + 50/2) = (60, 45), and bounds keep the size
// at origin zero.
TEST(ViewTree, FrameBoundsAndCenterStayInStep) {
    auto v = std::make_shared<UIView>(CGRectMake(10, 20, 100, 50));
    EXPECT_EQ(v->bounds(), CGRectMake(0, 0, 100, 50));
    EXPECT_EQ(v->center(), CGPointMake(60, 45));
    v->setCenter({0, 0});
    EXPECT_EQ(v->frame(), CGRectMake(-50, -25, 100, 50));
    // The centre stays at (0,0), so a 20×10 size gives a frame origin of (-10,-5); the bounds
    // origin of (5,5) does not move the frame.
    v->setBounds(CGRectMake(5, 5, 20, 10));
    EXPECT_EQ(v->frame(), CGRectMake(-10, -5, 20, 10));
    // The size flips to 20×10 and the origin shifts back by it: (30-20, 40-10) = (10,30).
    v->setFrame(CGRectMake(30, 40, -20, -10)); // a negative size is normalised
    EXPECT_EQ(v->frame(), CGRectMake(10, 30, 20, 10));
    // Scaling by 2 about the centre (20,35) gives a 40×20 frame at (0,25), while the bounds keep
    // the untransformed size.
    v->setTransform(CGAffineTransformMakeScale(2, 2));
    EXPECT_EQ(v->frame(), CGRectMake(0, 25, 40, 20));
    EXPECT_EQ(v->bounds().size, CGSizeMake(20, 10));
}

TEST(ViewTree, SubviewOrderFollowsEveryOperation) {
    auto parent = std::make_shared<UIView>(CGRectMake(0, 0, 100, 100));
    auto a = tagged(1), b = tagged(2), c = tagged(3), d = tagged(4);
    parent->addSubview(a);
    parent->addSubview(b);
    parent->addSubview(c);
    EXPECT_EQ(tags(parent), (std::vector<int32_t>{1, 2, 3}));
    parent->insertSubview_atIndex(d, 1);
    EXPECT_EQ(tags(parent), (std::vector<int32_t>{1, 4, 2, 3}));
    // The front is the end of the list, so a moves from index 0 to last.
    parent->bringSubviewToFront(a);
    EXPECT_EQ(tags(parent), (std::vector<int32_t>{4, 2, 3, 1}));
    parent->sendSubviewToBack(c);
    EXPECT_EQ(tags(parent), (std::vector<int32_t>{3, 4, 2, 1}));
    // c is at index 0, so a goes before it and becomes the backmost.
    parent->insertSubview_belowSubview(a, c);
    EXPECT_EQ(tags(parent), (std::vector<int32_t>{1, 3, 4, 2}));
    parent->insertSubview_aboveSubview(c, b);
    EXPECT_EQ(tags(parent), (std::vector<int32_t>{1, 4, 2, 3}));
    parent->addSubview(a); // adding again moves it to the front
    EXPECT_EQ(tags(parent), (std::vector<int32_t>{4, 2, 3, 1}));
    b->removeFromSuperview();
    EXPECT_EQ(tags(parent), (std::vector<int32_t>{4, 3, 1}));
    EXPECT_FALSE(b->superview());
    // An index past the end appends rather than failing.
    parent->insertSubview_atIndex(b, 99);
    EXPECT_EQ(tags(parent), (std::vector<int32_t>{4, 3, 1, 2}));

    auto other = std::make_shared<UIView>();
    other->addSubview(c); // moving to another parent takes it out of the first
    EXPECT_EQ(tags(parent), (std::vector<int32_t>{4, 1, 2}));
    EXPECT_EQ(c->superview(), other);
    EXPECT_EQ(parent->viewWithTag(2), b);
    EXPECT_FALSE(parent->viewWithTag(3));
}

TEST(ViewTree, AViewCannotContainItself) {
    auto outer = std::make_shared<UIView>();
    auto inner = std::make_shared<UIView>();
    outer->addSubview(inner);
    // Adding an ancestor or the view itself throws, and the failed call leaves the existing parent
    // link intact.
    EXPECT_THROW(inner->addSubview(outer), NSException);
    EXPECT_THROW(outer->addSubview(outer), NSException);
    EXPECT_EQ(inner->superview(), outer);
}

TEST(ViewTree, ASubviewDoesNotKeepItsParentAlive) {
    auto child = std::make_shared<UIView>();
    {
        auto parent = std::make_shared<UIView>();
        parent->addSubview(child);
    }
    // The superview link does not own the parent, so it reads empty once the parent is destroyed.
    EXPECT_FALSE(child->superview());
}

TEST(ViewTree, ConvertsPointsAndRectsBetweenViews) {
    HeadlessHost host;
    auto screen = std::make_shared<RecordingScreen>();
    host.launchWithRootViewController(screen);
    auto a = std::make_shared<UIView>(CGRectMake(10, 20, 100, 100));
    auto b = std::make_shared<UIView>(CGRectMake(5, 5, 50, 50));
    screen->view()->addSubview(a);
    a->addSubview(b);
    // nullptr means window coordinates: b's origin (5,5) plus a's (10,20) plus (1,2) gives
    // (16,27), so the screen's view must sit at the window origin.
    EXPECT_EQ(b->convertPoint_toView({1, 2}, nullptr), CGPointMake(16, 27));
    EXPECT_EQ(b->convertPoint_toView({1, 2}, a), CGPointMake(6, 7));
    EXPECT_EQ(a->convertPoint_fromView({1, 2}, b), CGPointMake(6, 7));
    // Rect conversion moves only the origin: (0,0) becomes (15,25), and the 10×10 size is
    // unchanged.
    EXPECT_EQ(b->convertRect_toView(CGRectMake(0, 0, 10, 10), nullptr), CGRectMake(15, 25, 10, 10));
    EXPECT_EQ(b->convertRect_fromView(CGRectMake(15, 25, 10, 10), nullptr), CGRectMake(0, 0, 10, 10));
    EXPECT_EQ(b->window(), host.window());
}

TEST(ViewTree, TheScreenIs320PointsWideAndOneOfTwoHeights) {
    for (CGFloat h : {480.0, 568.0}) {
        // Each host sets the main screen's height; only 480 and 568 are accepted, and 500 throws
        // below.
        HeadlessHost host({.screenHeight = h});
        EXPECT_EQ(UIScreen::mainScreen()->bounds(), CGRectMake(0, 0, 320, h));
        EXPECT_EQ(UIScreen::mainScreen()->scale(), 2);
        EXPECT_EQ(host.window()->bounds().size.height, h);
    }
    EXPECT_THROW(UIScreen::setMainScreenHeight(500), NSException);
    HeadlessHost host({.systemVersion = "6.1"});
    EXPECT_EQ(UIDevice::currentDevice()->systemVersion(), "6.1");
    EXPECT_EQ(UI_USER_INTERFACE_IDIOM(), UIUserInterfaceIdiomPhone);
}

} // namespace
