// The sharing views' styling delegate: the bar picture by device, screen and orientation, the
// iPad title label, and what the result logger writes for each state.
#include "platform/foundation/NSLog.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIKit.h"
#include "share/AGViewDelegate.h"
#include "share/ShareResultLogger.h"
#include "tests/platform/foundation/FoundationTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Puts the device and screen back as they were.
struct DeviceScope {
    // Phone and 568 are the values the other tests expect to find.
    ~DeviceScope() {
        UIDevice::currentDevice()->setUserInterfaceIdiom(UIUserInterfaceIdiomPhone);
        UIScreen::setMainScreenHeight(568);
    }
};

// A pure function of idiom, screen height and orientation; each case fixes one combination.
TEST(AGViewDelegate, PictureByDeviceScreenAndOrientation) {
    struct Case {
        UIUserInterfaceIdiom idiom;
        CGFloat height;
        UIInterfaceOrientation orientation;
        const char* picture;
    };
    // On iPad, landscape gets the landscape picture at either height. On phone, landscape adds the
    // -568h suffix only at 568. Portrait, upside down and orientation 0 all get the portrait
    // picture.
    const Case cases[] = {
        {UIUserInterfaceIdiomPad, 568, UIInterfaceOrientationPortrait, "iPadNavigationBarBG.png"},
        {UIUserInterfaceIdiomPad, 568, UIInterfaceOrientationLandscapeLeft, "iPadLandscapeNavigationBarBG.png"},
        {UIUserInterfaceIdiomPad, 480, UIInterfaceOrientationLandscapeRight, "iPadLandscapeNavigationBarBG.png"},
        {UIUserInterfaceIdiomPad, 568, UIInterfaceOrientationPortraitUpsideDown, "iPadNavigationBarBG.png"},
        {UIUserInterfaceIdiomPhone, 568, UIInterfaceOrientationLandscapeRight, "iPhoneLandscapeNavigationBarBG-568h.png"},
        {UIUserInterfaceIdiomPhone, 568, UIInterfaceOrientationLandscapeLeft, "iPhoneLandscapeNavigationBarBG-568h.png"},
        {UIUserInterfaceIdiomPhone, 480, UIInterfaceOrientationLandscapeRight, "iPhoneLandscapeNavigationBarBG.png"},
        {UIUserInterfaceIdiomPhone, 568, UIInterfaceOrientationPortrait, "iPhoneNavigationBarBG.png"},
        {UIUserInterfaceIdiomPhone, 568, UIInterfaceOrientationPortraitUpsideDown, "iPhoneNavigationBarBG.png"},
        {UIUserInterfaceIdiomPhone, 480, static_cast<UIInterfaceOrientation>(0), "iPhoneNavigationBarBG.png"},
    };
    // The case's values are printed with any mismatch.
    for (const auto& c : cases)
        EXPECT_EQ(AGViewDelegate::navigationBarBackgroundName(c.idiom, c.height, c.orientation), c.picture)
            << c.idiom << " " << c.height << " " << c.orientation;
}

// Through a screen inside a navigation controller, as the sharing component shows its views.
TEST(AGViewDelegate, DressesTheBarAndOnIPadTheTitle) {
    // The destructor resets the device even when an ASSERT ends the test early.
    DeviceScope restore;
    auto delegate = std::make_shared<AGViewDelegate>();
    auto shown = [](const std::shared_ptr<UINavigationController>& navigation) {
        return navigation->navigationBar()->backgroundImageForBarMetrics(UIBarMetricsDefault);
    };
    struct Case {
        UIUserInterfaceIdiom idiom;
        CGFloat height;
        UIInterfaceOrientation turnedTo;
        const char* onDisplay;
        const char* afterTurn;
    };
    // When shown, the bar always has its idiom's portrait picture. Only the turn brings in the
    // landscape or -568h picture.
    const Case cases[] = {
        {UIUserInterfaceIdiomPhone, 568, UIInterfaceOrientationLandscapeRight, "iPhoneNavigationBarBG.png",
         "iPhoneLandscapeNavigationBarBG-568h.png"},
        {UIUserInterfaceIdiomPhone, 480, UIInterfaceOrientationLandscapeLeft, "iPhoneNavigationBarBG.png",
         "iPhoneLandscapeNavigationBarBG.png"},
        {UIUserInterfaceIdiomPhone, 568, UIInterfaceOrientationPortraitUpsideDown, "iPhoneNavigationBarBG.png",
         "iPhoneNavigationBarBG.png"},
        {UIUserInterfaceIdiomPad, 568, UIInterfaceOrientationLandscapeLeft, "iPadNavigationBarBG.png",
         "iPadLandscapeNavigationBarBG.png"},
    };
    for (const auto& c : cases) {
        UIDevice::currentDevice()->setUserInterfaceIdiom(c.idiom);
        UIScreen::setMainScreenHeight(c.height);
        // A fresh screen and navigation controller for each case, so no bar picture or label
        // carries over.
        auto screen = std::make_shared<UIViewController>();
        screen->setTitle("Sina Weibo");
        auto navigation = UINavigationController::withRootViewController(screen);
        // This check is made with a null expectation ruled out on the next line, so a missing
        // picture is reported there even if imageNamed also returned null.
        delegate->viewOnWillDisplay_shareType(screen, 1);
        EXPECT_EQ(shown(navigation), UIImage::imageNamed(c.onDisplay)) << c.onDisplay;
        ASSERT_TRUE(shown(navigation));

        // The title view is read as a UILabel: present on iPad and expected null on phone.
        auto label = std::dynamic_pointer_cast<UILabel>(screen->navigationItem()->titleView());
        if (c.idiom == UIUserInterfaceIdiomPad) {
            ASSERT_TRUE(label);
            EXPECT_EQ(label->text(), "Sina Weibo");
            EXPECT_EQ(label->font()->pointSize(), 22);
            EXPECT_GT(label->frame().size.width, 0) << "sized to fit its text";
        } else {
            EXPECT_FALSE(label) << "no title label on a phone";
        }
        delegate->view_autorotateToInterfaceOrientation_shareType(screen, c.turnedTo, 1);
        EXPECT_EQ(shown(navigation), UIImage::imageNamed(c.afterTurn)) << c.afterTurn;
        // After turning, iPad still has a title view and phone still has none.
        EXPECT_EQ(screen->navigationItem()->titleView() == nullptr, c.idiom != UIUserInterfaceIdiomPad) << "turning keeps the label";
    }
    // A screen outside a navigation controller has no bar: nothing happens.
    auto alone = std::make_shared<UIViewController>();
    // There are no expectations here: the test passes if neither call fails on a screen without a
    // bar, or on a null screen.
    delegate->viewOnWillDisplay_shareType(alone, 1);
    delegate->view_autorotateToInterfaceOrientation_shareType(alone, UIInterfaceOrientationLandscapeLeft, 1);
    delegate->viewOnWillDisplay_shareType(nullptr, 1);
}

TEST(ShareResultLogger, OneLinePerSuccessOrFailureInEitherWording) {
    struct Case {
        ShareResultTexts texts;
        int32_t state;
        std::vector<std::string> lines;
    };
    // Success is 发表成功 in FamilyA and 分享成功 in FamilyB. A failure line adds the code and the
    // description in each family's own wording. Any state other than 1 or 2 writes nothing, for
    // example 0, 3 and 42.
    const Case cases[] = {
        {ShareResultTexts::FamilyA, 1, {"发表成功"}},
        {ShareResultTexts::FamilyA, 2, {"发布失败!error code == 20017, error code == token expired: 过期"}},
        {ShareResultTexts::FamilyB, 1, {"分享成功"}},
        {ShareResultTexts::FamilyB, 2, {"分享失败,错误码:20017,错误描述:token expired: 过期"}},
        {ShareResultTexts::FamilyA, 0, {}},
        {ShareResultTexts::FamilyA, 3, {}},
        {ShareResultTexts::FamilyB, 0, {}},
        {ShareResultTexts::FamilyB, 3, {}},
        {ShareResultTexts::FamilyB, 42, {}},
    };
    // One error is shared by all the cases. Only the failure lines show it, for example code
    // 20017.
    const auto error = std::make_shared<ShareError>(20017, "token expired: 过期");
    for (const auto& c : cases) {
        // A fresh capture for each case, so each case sees only its own line.
        LogCapture console;
        shareResultLogger(c.texts)(1, c.state, nullptr, error, true);
        EXPECT_EQ(console.lines(), c.lines) << c.state;
    }
    // A failure reported without an error object still writes its one line.
    LogCapture console;
    // With no error object, the FamilyB line reports code 0 and the description (null).
    shareResultLogger(ShareResultTexts::FamilyB)(1, 2, nullptr, nullptr, true);
    EXPECT_TRUE(console.contains("分享失败,错误码:0,错误描述:(null)"));
}

} // namespace
