// The first-run guide: its slides in and out over the window, the requests it ignores, where it
// waits off screen for each status-bar orientation, its pages and the enter button.
#include "share/CorvessaViewController.h"

#include "platform/components/UIFlatButton.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIKit.h"
#include "tests/app/StartupTestSupport.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// Fixture for the shared guide. Each test launches a headless host whose root is a bare view
// controller, inside a scratch home, so the guide has a window to slide over. The helpers below
// all reach the guide through the static shared instance, so they see the same view however many
// times they are called in a test.
class GuideTest : public ::testing::Test {
protected:
    void SetUp() override { host.launchWithRootViewController(std::make_shared<UIViewController>()); }

    std::shared_ptr<UIView> guideView() { return CorvessaViewController::sharedGuide()->view(); }
    // Only a direct child of the host window counts. A guide view nested under some other view
    // would read as not in the window.
    bool inWindow() { return guideView()->superview() == std::static_pointer_cast<UIView>(host.window()); }
    // Counts the window's direct subviews that are the guide view, so a second show that added it
    // again would give 2 rather than the expected 1.
    size_t guidesInWindow() {
        size_t n = 0;
        for (const auto& v : host.window()->subviews()) n += v == guideView();
        return n;
    }
    // Top edge as drawn now: the presentation centre's y minus half the bounds height. This
    // follows a slide while it is under way rather than the final frame. For example, a centre of
    // 284 with a height of 568 gives 0, fully shown.
    CGFloat shownY() { return guideView()->presentationCenter().y - guideView()->bounds().size.height / 2; }

    // Members are built in declaration order. The folder comes first, so home can take its path,
    // and host comes before ui, which binds a reference to host's driver.
    ScratchFolder folder;
    StartupHome home{folder.path()};
    HeadlessHost host;
    UIDriver& ui = host.driver();
};

// With the 320 by 568 screen in portrait, the guide rests at y 568 and slides to y 0. At 0.2 s its
// top lies strictly between the two, and by 0.45 s the slide has ended, both going in and going
// out.
TEST_F(GuideTest, InPortraitSlidesUpFromBelowAndBackDown) {
    auto guide = CorvessaViewController::sharedGuide();
    EXPECT_FALSE(guideView()->superview()) << "made off screen";
    CorvessaViewController::show();
    EXPECT_TRUE(inWindow());
    EXPECT_TRUE(guide->animating());
    ui.advance(0.2);
    EXPECT_GT(shownY(), 0);
    EXPECT_LT(shownY(), 568);
    ui.advance(0.25);
    EXPECT_FALSE(guide->animating());
    EXPECT_EQ(guideView()->frame(), CGRectMake(0, 0, 320, 568));
    EXPECT_EQ(shownY(), 0);
    // The screenshot is taken only when the environment variable names a folder. The outcome is
    // the same without it.
    if (const char* dir = std::getenv("PELLORA_SCREENSHOT_DIR")) ui.screenshot(std::string(dir) + "/guide-page0.png");

    CorvessaViewController::hide();
    EXPECT_TRUE(guide->animating());
    ui.advance(0.2);
    EXPECT_GT(shownY(), 0);
    EXPECT_LT(shownY(), 568);
    EXPECT_TRUE(inWindow()) << "still sliding";
    ui.advance(0.25);
    EXPECT_FALSE(guide->animating());
    // Once hidden, the view leaves the window but keeps the frame below the screen, which is where
    // the next show starts from.
    EXPECT_FALSE(guideView()->superview());
    EXPECT_EQ(guideView()->frame(), CGRectMake(0, 568, 320, 568));
}

// A hide while already off screen starts nothing. A show or hide during a slide in, and a show
// during a slide out, leave that slide running to its end. A show while fully on screen is also a
// no-op.
TEST_F(GuideTest, RequestsWhileSlidingOnScreenOrOffScreenAreIgnored) {
    auto guide = CorvessaViewController::sharedGuide();
    CorvessaViewController::hide();  // off screen
    EXPECT_FALSE(guide->animating());
    EXPECT_FALSE(guideView()->superview());

    CorvessaViewController::show();
    ui.advance(0.2);
    // The midway top edge is kept so the test can prove that the requests that follow neither
    // restarted nor reversed the slide.
    const CGFloat halfway = shownY();
    CorvessaViewController::show();  // sliding in
    CorvessaViewController::hide();
    EXPECT_EQ(guidesInWindow(), 1u);
    EXPECT_EQ(shownY(), halfway) << "the slide goes on as it was";
    ui.advance(0.25);
    EXPECT_EQ(guideView()->frame(), guide->onscreenFrame());

    CorvessaViewController::show();  // on screen
    EXPECT_FALSE(guide->animating());
    EXPECT_EQ(guidesInWindow(), 1u);
    EXPECT_EQ(guideView()->frame(), guide->onscreenFrame());

    CorvessaViewController::hide();
    ui.advance(0.2);
    CorvessaViewController::show();  // sliding out
    ui.advance(0.25);
    EXPECT_FALSE(guideView()->superview()) << "the hide ran to its end";
}

// The waiting frame is one screen away, on the side the status-bar orientation gives: below,
// above, left or right. The values 0 and 7, which are none of the four named orientations, give
// the on-screen frame at the origin.
TEST_F(GuideTest, WaitsOffScreenOnTheSideTheStatusBarOrientationGives) {
    struct Case {
        int32_t orientation;
        CGRect frame;
    };
    const Case table[] = {{UIInterfaceOrientationPortrait, CGRectMake(0, 568, 320, 568)},
                          {UIInterfaceOrientationPortraitUpsideDown, CGRectMake(0, -568, 320, 568)},
                          {UIInterfaceOrientationLandscapeRight, CGRectMake(-320, 0, 320, 568)},
                          {UIInterfaceOrientationLandscapeLeft, CGRectMake(320, 0, 320, 568)},
                          {0, CGRectMake(0, 0, 320, 568)},
                          {7, CGRectMake(0, 0, 320, 568)}};
    auto guide = CorvessaViewController::sharedGuide();
    EXPECT_EQ(guide->onscreenFrame(), UIScreen::mainScreen()->applicationFrame());
    for (const auto& c : table) {
        UIApplication::sharedApplication()->setStatusBarOrientation(c.orientation);
        EXPECT_EQ(guide->offscreenFrame(), c.frame) << c.orientation;
    }
    // And it starts its slide there.
    UIApplication::sharedApplication()->setStatusBarOrientation(UIInterfaceOrientationLandscapeRight);
    // In landscape right the slide starts with its centre at x −160 (−320 + 160) and ends at 160.
    // So 0.2 s in, the centre lies strictly between those two.
    CorvessaViewController::show();
    ui.advance(0.2);
    EXPECT_LT(guideView()->presentationCenter().x, 160);
    EXPECT_GT(guideView()->presentationCenter().x, -160);
}

// Each drag from x 280 to x 40 turns one page. Four drags move the offset from 0 to 1280 (4 ×
// 320), the fifth page, where the enter button is.
TEST_F(GuideTest, TheEnterButtonOnTheLastPageHidesTheGuideAndRecordsItWasSeen) {
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setBool_forKey(true, "firstLaunch");
    CorvessaViewController::show();
    ui.advance(0.5);
    auto guide = CorvessaViewController::sharedGuide();
    for (int i = 0; i < 4; ++i) {
        ui.drag({280, 300}, {40, 300}, 8);
        ui.advance(0.5);
    }
    EXPECT_EQ(guide->pageScroll()->contentOffset(), CGPointMake(1280, 0));
    auto button = guide->welcomebutton();
    ASSERT_TRUE(button);
    ASSERT_TRUE(UIDriver::isShowing(button));
    if (const char* dir = std::getenv("PELLORA_SCREENSHOT_DIR")) ui.screenshot(std::string(dir) + "/guide-page4.png");
    // The hide starts on touch down: the guide is already animating before the finger is lifted.
    ui.touchDown(UIDriver::centerOnScreen(button));  // it answers the touch going down
    EXPECT_TRUE(guide->animating());
    ui.touchUp(UIDriver::centerOnScreen(button));
    ui.advance(0.5);
    EXPECT_FALSE(guideView()->superview());
    // Reloading the defaults from storage shows the false value was persisted. The key exists,
    // which separates a stored false from a key that was never written.
    NSUserDefaults::resetStandardUserDefaults();
    EXPECT_TRUE(NSUserDefaults::standardUserDefaults()->objectForKey("firstLaunch"));
    EXPECT_FALSE(NSUserDefaults::standardUserDefaults()->boolForKey("firstLaunch")) << "written to disk";

    CorvessaViewController::show();
    EXPECT_EQ(guide->pageScroll()->contentOffset(), CGPointMake(0, 0)) << "showing again starts at the first page";
}

struct GuideLanguage {
    const char* language;
    std::array<const char*, 5> pages;  // the pictures of the language's mode
};

class GuidePages : public GuideTest, public ::testing::WithParamInterface<GuideLanguage> {
protected:
    // The language variable is set while the fixture is being built. That is before SetUp launches
    // the host, so the guide is made in this language.
    ScopedEnv lang_{"PELLORA_LANG", GetParam().language};
};

TEST_P(GuidePages, FivePagesOfTheModesPicturesAndTheEnterButton) {
    auto guide = CorvessaViewController::sharedGuide();
    const auto& pages = guide->pageScroll()->subviews();
    ASSERT_EQ(pages.size(), 5u);
    const auto& names = GetParam().pages;
    for (size_t i = 0; i < pages.size(); ++i) {
        // Page i sits at x = 320·i. So the five pages span 1600 points, which is the content size
        // checked below.
        EXPECT_EQ(pages[i]->frame(), CGRectMake(320.0 * i, 0, 320, 568));
        ASSERT_TRUE(pages[i]->backgroundColor());
        const auto pattern = pages[i]->backgroundColor()->patternImage();
        ASSERT_TRUE(pattern);
        EXPECT_EQ(pattern->CGImage(), UIImage::imageNamed(names[i])->CGImage()) << i;
        EXPECT_EQ(pattern->size(), CGSizeMake(320, 568)) << "one picture fills one page";
    }
    EXPECT_EQ(guide->pageScroll()->contentSize(), CGSizeMake(1600, 568));
    EXPECT_TRUE(guide->pageScroll()->isPagingEnabled());
    auto button = guide->welcomebutton();
    EXPECT_EQ(button->superview(), pages[4]);
    // The button is 275 by 35, centred at (160, 417): its origin is (22.5, 399.5).
    EXPECT_EQ(button->frame(), CGRectMake(160 - 137.5, 417 - 17.5, 275, 35));
    EXPECT_EQ(button->depth(), 8);
    EXPECT_EQ(button->cornerRadius(), 8);
    // The width is 275 − 2·4 = 267. The height is 35 − 2·4 − 8 = 19, since the depth takes a
    // further 8 from the face.
    EXPECT_EQ(button->faceRect(), CGRectMake(4, 4, 267, 19)) << "a margin of 4 all round, raised by the depth of 8";
    EXPECT_EQ(button->titleForState(UIControlStateNormal), NSLocalizedString("guide"));
    EXPECT_EQ(button->backgroundImageForState(UIControlStateNormal), UIImage::imageNamed("bj_btn.png"));
    EXPECT_TRUE(button->showsTouchWhenHighlighted());
    EXPECT_EQ(UIFlatButton::appearance().faceColorForState(UIControlStateDisabled)->description(),
              UIColor::colorWithWhite_alpha(0.75, 1)->description());
}

INSTANTIATE_TEST_SUITE_P(Languages, GuidePages,
                         ::testing::Values(GuideLanguage{"en", {"111", "112", "113", "114", "115"}},
                                           GuideLanguage{"zh-Hans", {"1", "2", "3", "4", "5"}}),
                         [](const ::testing::TestParamInfo<GuideLanguage>& info) {
                             // Only the code "en" gives English. Every other code is named
                             // Chinese.
                             return std::string(info.param.language == std::string("en") ? "English" : "Chinese");
                         });

}  // namespace
