/*
 * Picks navigation bar background pictures for the sharing component's screens, and on iPad gives
 * them a white, shadowed title label. Both delegate callbacks end in setBarBackground. It finds
 * the screen's navigation controller and sets the picture that navigationBarBackgroundName chooses
 * from the idiom, screen height and orientation.
 */
#include "share/AGViewDelegate.h"

#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIToolbar.h"

namespace {

bool isLandscape(UIInterfaceOrientation orientation) {
    return orientation == UIInterfaceOrientationLandscapeRight || orientation == UIInterfaceOrientationLandscapeLeft;
}

void setBarBackground(const std::shared_ptr<UIViewController>& viewController, UIInterfaceOrientation orientation) {
    auto navigation = viewController ? viewController->navigationController() : nullptr;
    if (!navigation) return; // a screen outside a navigation controller has no bar to dress
    // The main screen's height is passed whole, so only an exact match with the check below picks
    // the tall picture.
    const std::string name = AGViewDelegate::navigationBarBackgroundName(
        UI_USER_INTERFACE_IDIOM(), UIScreen::mainScreen()->bounds().size.height, orientation);
    navigation->navigationBar()->setBackgroundImage_forBarMetrics(UIImage::imageNamed(name), UIBarMetricsDefault);
}

} // namespace

std::string AGViewDelegate::navigationBarBackgroundName(UIUserInterfaceIdiom idiom, CGFloat screenHeight,
                                                        UIInterfaceOrientation orientation) {
    if (idiom == UIUserInterfaceIdiomPad)
        return isLandscape(orientation) ? "iPadLandscapeNavigationBarBG.png" : "iPadNavigationBarBG.png";
    if (!isLandscape(orientation)) return "iPhoneNavigationBarBG.png";
    // For example, an iPhone in landscape left (4) with a 568-point-high screen gets the -568h
    // picture; at 480 points it gets the plain landscape one.
    return screenHeight == 568 ? "iPhoneLandscapeNavigationBarBG-568h.png" : "iPhoneLandscapeNavigationBarBG.png";
}

void AGViewDelegate::viewOnWillDisplay_shareType(const std::shared_ptr<UIViewController>& viewController,
                                                 int32_t shareType) {
    (void)shareType;
    if (!viewController) return;
    if (UI_USER_INTERFACE_IDIOM() == UIUserInterfaceIdiomPad) {
        // The label is set as the title view before its text is set, and sized to fit only once it
        // has the title.
        auto label = std::make_shared<UILabel>();
        label->setBackgroundColor(UIColor::clearColor());
        label->setTextColor(UIColor::whiteColor());
        label->setShadowColor(UIColor::grayColor());
        label->setFont(UIFont::systemFontOfSize(22));
        viewController->navigationItem()->setTitleView(label);
        label->setText(viewController->title());
        label->sizeToFit();
    }
    // interfaceOrientation always reports portrait, so a screen shown first gets the portrait
    // picture; the rotation callback swaps it later.
    setBarBackground(viewController, viewController->interfaceOrientation());
}

void AGViewDelegate::view_autorotateToInterfaceOrientation_shareType(const std::shared_ptr<UIViewController>& viewController,
                                                                     UIInterfaceOrientation orientation, int32_t shareType) {
    (void)shareType;
    // Uses the orientation being rotated to, not the controller's own.
    setBarBackground(viewController, orientation);
}
