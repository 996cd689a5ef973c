// The tutorial as the application shows it: Help on the editor opens it, swipes cycle through its
// five pictures in the language mode's set, taps hide and show the navigation bar.
#include "share/XLViewController.h"

#include "app/ViewController.h"
#include "platform/components/UICyclingPageView.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIKit.h"
#include "tests/app/StartupTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

class TutorialTest : public ::testing::Test {
protected:
    // The application in the language, past its first launch, with the tutorial opened by Help.
    void open(const char* language) {
        lang_.emplace("PELLORA_LANG", language);
        NSBundle::mainBundle().reloadStringTables();
        markAsReturningUser();
        host_ = std::make_unique<HeadlessHost>();
        ASSERT_TRUE(host_->launch(std::make_shared<AppDelegate>(), MainStoryboard()));
        navigation = std::dynamic_pointer_cast<UINavigationController>(host_->window()->rootViewController());
        ASSERT_TRUE(navigation);
        ui().tap("helpButton");
        ui().advance(1);
        tutorial = std::dynamic_pointer_cast<XLViewController>(navigation->topViewController());
        ASSERT_TRUE(tutorial);
        pages = std::dynamic_pointer_cast<UICyclingPageView>(tutorial->outlet("pageView"));
        ASSERT_TRUE(pages);
    }
    void TearDown() override {
        host_.reset();
        lang_.reset();
        NSBundle::mainBundle().reloadStringTables();
    }

    UIDriver& ui() { return host_->driver(); }
    std::shared_ptr<UIImage> shownPicture() const {
        auto page = std::dynamic_pointer_cast<UIImageView>(pages->currentPageView());
        return page ? page->image() : nullptr;
    }
    void swipe(bool forward) {
        ui().drag(forward ? CGPointMake(280, 300) : CGPointMake(40, 300), forward ? CGPointMake(40, 300) : CGPointMake(280, 300), 8);
        ui().advance(1);
    }
    // Where a view is on the screen.
    static CGRect onScreen(const std::shared_ptr<UIView>& view) { return view->convertRect_toView(view->bounds(), nullptr); }
    // Nothing of the shown page sits under the navigation bar while the bar shows; without the
    // bar the page fills the screen. Either way it is the screen's size, as its picture is.
    void expectPagesClearOfTheBar() {
        const CGRect screen = tutorial->view()->bounds();
        auto page = pages->currentPageView();
        ASSERT_TRUE(page);
        for (const auto& view : {std::static_pointer_cast<UIView>(pages), page}) {
            const CGRect at = onScreen(view);
            EXPECT_EQ(at.size, screen.size) << view->description();
            if (navigation->isNavigationBarHidden()) EXPECT_EQ(at.origin, screen.origin) << view->description();
            else EXPECT_EQ(CGRectGetMinY(at), CGRectGetMaxY(onScreen(navigation->navigationBar()))) << view->description();
        }
    }
    void screenshot(const std::string& name) {
        if (const char* dir = std::getenv("PELLORA_SCREENSHOT_DIR")) ui().screenshot(std::string(dir) + "/" + name);
    }

    ScratchFolder folder;
    StartupHome home{folder.path()};
    std::optional<ScopedEnv> lang_;
    std::unique_ptr<HeadlessHost> host_;
    std::shared_ptr<UINavigationController> navigation;
    std::shared_ptr<XLViewController> tutorial;
    std::shared_ptr<UICyclingPageView> pages;
};

struct ModeCase {
    const char* language;
    const char* first;  // page 0's picture
    const char* last;   // page 4's
};
void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.language; }

class TutorialPictures : public TutorialTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(TutorialPictures, CycleInTheLanguageModesSetPastEitherEnd) {
    const ModeCase& c = GetParam();
    open(c.language);
    EXPECT_EQ(tutorial->navigationItem()->title(), NSLocalizedString("guide"));
    EXPECT_NE(NSLocalizedString("guide"), "guide");
    EXPECT_EQ(tutorial->view()->subviews().front(), pages) << "behind the scene's own controls";
    ASSERT_FALSE(navigation->isNavigationBarHidden());
    expectPagesClearOfTheBar();
    const auto first = UIImage::imageNamed(c.first), last = UIImage::imageNamed(c.last);
    ASSERT_TRUE(first && last);
    EXPECT_EQ(shownPicture(), first);
    screenshot(std::string("tutorial-") + c.language + "-page0.png");

    swipe(false);
    EXPECT_EQ(pages->currentPage(), 4);
    EXPECT_EQ(shownPicture(), last) << "back from the first page comes the last";
    expectPagesClearOfTheBar();
    screenshot(std::string("tutorial-") + c.language + "-page4.png");
    swipe(true);
    EXPECT_EQ(pages->currentPage(), 0);
    EXPECT_EQ(shownPicture(), first) << "on from the last page comes the first";
    for (int i = 1; i <= 4; ++i) swipe(true);
    EXPECT_EQ(shownPicture(), last);
    swipe(true);
    EXPECT_EQ(shownPicture(), first);
}

INSTANTIATE_TEST_SUITE_P(Modes, TutorialPictures,
                         ::testing::Values(ModeCase{"en", "111.png", "555.png"}, ModeCase{"zh-Hans", "1.png", "5.png"}),
                         [](const auto& info) { return std::string(info.param.language == std::string("en") ? "Foreign" : "Chinese"); });

TEST_F(TutorialTest, TwoTapsHideAndBringBackTheNavigationBar) {
    open("en");
    ASSERT_FALSE(navigation->isNavigationBarHidden()) << "the editor shows it when it leaves";
    ui().tapAt({160, 300});
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    EXPECT_FALSE(navigation->navigationBar()->hasRunningAnimations()) << "without animation";
    expectPagesClearOfTheBar();
    ui().tapAt({160, 300});
    EXPECT_FALSE(navigation->isNavigationBarHidden());
    expectPagesClearOfTheBar();
    EXPECT_EQ(pages->currentPage(), 0) << "a tap turns no page";

    // Hidden when the user leaves: the editor hides it again anyway.
    ui().tapAt({160, 300});
    navigation->popViewControllerAnimated(true);
    ui().advance(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<ViewController>(navigation->topViewController()));
}

TEST_F(TutorialTest, TurnsToEveryOrientationButUpsideDown) {
    auto screen = std::make_shared<XLViewController>();
    const std::pair<UIInterfaceOrientation, bool> table[] = {{UIInterfaceOrientationPortrait, true},
                                                             {UIInterfaceOrientationPortraitUpsideDown, false},
                                                             {UIInterfaceOrientationLandscapeRight, true},
                                                             {UIInterfaceOrientationLandscapeLeft, true}};
    for (const auto& [orientation, turns] : table)
        EXPECT_EQ(screen->shouldAutorotateToInterfaceOrientation(orientation), turns) << orientation;
}

TEST_F(TutorialTest, AMissingPictureGivesAnEmptyPage) {
    ScratchFolder noPictures;
    NSBundle::mainBundle().setResourcePath(noPictures.path());
    open("en");
    NSBundle::mainBundle().setResourcePath("");
    auto page = std::dynamic_pointer_cast<UIImageView>(pages->currentPageView());
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->image());
    EXPECT_EQ(page->frame(), pages->bounds());
    EXPECT_TRUE(host_->window()->alerts().empty());
    swipe(true);
    EXPECT_EQ(pages->currentPage(), 1) << "an empty page still turns";
}

// The pictures are drawn for the whole screen, and the screen is shorter below the bar. A round
// disc in a fixture picture stays round on screen, with the bar and without it, and the picture's
// top is never cut off.
TEST_F(TutorialTest, PagesKeepThePicturesProportions) {
    ScratchFolder resources;
    {
        // A 640 x 1136 picture, as the tutorial's are: white with a black disc 400 across in the middle.
        UIGraphicsBeginImageContextWithOptions(CGSizeMake(640, 1136), true, 1);
        CGContextRef c = UIGraphicsGetCurrentContext();
        CGContextSetRGBFillColor(c, 1, 1, 1, 1);
        CGContextFillRect(c, CGRectMake(0, 0, 640, 1136));
        CGContextSetRGBFillColor(c, 0, 0, 0, 1);
        CGContextFillEllipseInRect(c, CGRectMake(120, 368, 400, 400));
        const std::vector<uint8_t> png = UIImagePNGRepresentation(UIGraphicsGetImageFromCurrentImageContext());
        UIGraphicsEndImageContext();
        // Under both names of the first page: a folder without string tables need not be in foreign mode.
        for (const char* name : {"1.png", "111.png"})
            ASSERT_TRUE(writeFileContents(resources / name, std::string(png.begin(), png.end()), false));
    }
    struct Restore {
        ~Restore() { NSBundle::mainBundle().setResourcePath(""); }
    } restore;
    NSBundle::mainBundle().setResourcePath(resources.path());
    open("en");

    for (const bool barHidden : {false, true}) {
        SCOPED_TRACE(barHidden ? "without the bar" : "with the bar");
        if (navigation->isNavigationBarHidden() != barHidden) ui().tapAt({160, 300});
        ASSERT_EQ(navigation->isNavigationBarHidden(), barHidden);
        ui().advance(1);
        screenshot(std::string("tutorial-proportions-") + (barHidden ? "nobar" : "bar") + ".png");

        // The disc's extent in screen pixels, looked for below the bar only (its title is dark too).
        const auto picture = ui().snapshot();
        const CGImageRef& bitmap = picture->CGImage();
        const CGFloat scale = picture->scale();
        const CGRect page = CGRectIntersection(onScreen(pages->currentPageView()), host_->window()->bounds());
        int left = INT32_MAX, right = -1, top = INT32_MAX, bottom = -1;
        for (int y = static_cast<int>(CGRectGetMinY(page) * scale); y < static_cast<int>(CGRectGetMaxY(page) * scale); ++y) {
            for (int x = static_cast<int>(CGRectGetMinX(page) * scale); x < static_cast<int>(CGRectGetMaxX(page) * scale); ++x) {
                const uint8_t* p = bitmap->bytes() + static_cast<size_t>(y) * bitmap->bytesPerRow() + static_cast<size_t>(x) * 4;
                if (p[0] >= 128) continue;
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
        }
        ASSERT_GE(right, 0) << "no disc on screen";
        // Filled across the width: 640 picture pixels on 320 points, so the disc is 200 points across.
        EXPECT_NEAR(right - left + 1, 200 * scale, 2);
        EXPECT_NEAR(bottom - top + 1, right - left + 1, 2) << "the disc is squeezed";
        // 368 picture pixels, 184 points, from the picture's top to the disc's, counted from the page's top.
        EXPECT_NEAR(top, (CGRectGetMinY(page) + 184) * scale, 2) << "the picture's top is cut off";
    }
}

TEST_F(TutorialTest, PictureNamesFollowTheModeForAnyPage) {
    EXPECT_EQ(XLViewController::pictureNameForPage(0, true), "111.png");
    EXPECT_EQ(XLViewController::pictureNameForPage(4, true), "555.png");
    EXPECT_EQ(XLViewController::pictureNameForPage(4, false), "5.png");
    EXPECT_EQ(XLViewController::pictureNameForPage(9, true), "1110.png");
}

TEST_F(TutorialTest, UnwiredActionsOpenAnEditorAndTheVideoAddress) {
    open("zh-Hans");
    std::vector<std::string> opened;
    UIApplication::sharedApplication()->setOpenURLHandler([&](const std::shared_ptr<NSURL>& url) {
        opened.push_back(url->absoluteString());
        return true;
    });
    tutorial->VideoTutoria(nullptr);
    EXPECT_EQ(opened, std::vector<std::string>{NSLocalizedString("videoaddress")});

    tutorial->tipsButtonTouchDown(nullptr);
    ui().advance(1);
    auto editor = std::dynamic_pointer_cast<ViewController>(tutorial->presentedViewController());
    ASSERT_TRUE(editor);
    EXPECT_EQ(ui().topViewController(), std::static_pointer_cast<UIViewController>(editor));
    EXPECT_TRUE(editor->isViewLoaded());
}

}  // namespace
