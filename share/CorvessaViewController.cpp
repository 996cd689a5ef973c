/*
 * Builds the first-run guide and slides it over the main window. sharedGuide makes the single
 * instance, and asking for its view runs viewDidLoad. That fills a paging scroll view with five
 * picture pages and puts the enter button on the last. showGuide and hideGuide start a slide
 * between onscreenFrame and offscreenFrame. animating_ stays set until guideShown or guideHidden
 * runs, which rejects overlapping requests. guideHidden also takes the view out of the window.
 * Pressing the button hides the guide and records firstLaunch as false.
 */
#include "share/CorvessaViewController.h"

#include "app/BarCaptions.h"
#include "platform/components/UIFlatButton.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/ProcessState.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UIWindow.h"

#include <array>

namespace {

constexpr int kPageCount = 5;
// Picture names per page; the first set is used when isForeignMode is true.
constexpr std::array<const char*, kPageCount> kForeignPages = {"111", "112", "113", "114", "115"};
constexpr std::array<const char*, kPageCount> kPages = {"1", "2", "3", "4", "5"};

// The page pictures are drawn for the screen's pixels: as a pattern they must tile at the page's
// width, not at one point per pixel (which would show a quarter of the picture).
std::shared_ptr<UIImage> pictureAtPageWidth(const std::shared_ptr<UIImage>& picture, CGFloat pageWidth) {
    // The picture's width in pixels. For example, a picture of 640 points at scale 1, on a
    // 320-point page, is rebuilt at scale 2, so it measures 320 points and one tile covers the
    // page.
    const CGFloat width = picture->size().width * picture->scale();
    // Narrow pictures and a non-positive page width, which would divide by zero or below, keep the
    // picture as it is.
    if (pageWidth <= 0 || width <= pageWidth) return picture;
    return UIImage::imageWithCGImage_scale_orientation(picture->CGImage(), width / pageWidth,
                                                       picture->imageOrientation());
}

}  // namespace

std::shared_ptr<CorvessaViewController> CorvessaViewController::sharedGuide() {
    // Made on first use under the instance's lock; a new run (a process-state reset) makes another.
    static SharedInstance<CorvessaViewController> guide([] {
        auto made = std::make_shared<CorvessaViewController>();
        // initWithNibName_bundle asks for the view, so the view loads and viewDidLoad builds the
        // pages during creation.
        made->initWithNibName_bundle("", "");
        return made;
    });
    return guide.get();
}

void CorvessaViewController::show() {
    auto guide = sharedGuide();
    // Resetting the offset makes each showing start at the first page.
    if (guide->pageScroll()) guide->pageScroll()->setContentOffset(CGPointMake(0, 0));
    guide->showGuide();
}

void CorvessaViewController::hide() { sharedGuide()->hideGuide(); }

void CorvessaViewController::initWithNibName_bundle(const std::string& nibName, const std::string& bundle) {
    (void)nibName;
    (void)bundle;
    // view() loads the view, running viewDidLoad, before the background is set.
    view()->setBackgroundColor(UIColor::whiteColor());
}

void CorvessaViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    const bool foreign = isForeignMode();
    auto root = view();
    const CGSize size = root->bounds().size;
    const CGFloat H = UIScreen::mainScreen()->bounds().size.height;

    pageScroll_ = std::make_shared<UIScrollView>(CGRectMake(0, 0, 320, H));
    pageScroll_->setPagingEnabled(true);
    // The content is five root widths wide; paging snaps the scroll to one whole page.
    pageScroll_->setContentSize(CGSizeMake(size.width * kPageCount, size.height));
    root->addSubview(pageScroll_);
    registerOutlet("pageScroll", pageScroll_);

    for (int i = 0; i < kPageCount; ++i) {
        // Pages sit side by side at x = width * i; at 320 points the last starts at 1280.
        auto page = std::make_shared<UIView>(CGRectMake(size.width * i, 0, size.width, size.height));
        if (auto picture = UIImage::imageNamed(foreign ? kForeignPages[i] : kPages[i]))
            page->setBackgroundColor(UIColor::colorWithPatternImage(pictureAtPageWidth(picture, size.width)));
        pageScroll_->addSubview(page);
        // Only the last page goes on to get the enter button.
        if (i != kPageCount - 1) continue;

        // The disabled-state colours are set through UIFlatButton::appearance() before
        // welcomebutton_ is made.
        UIFlatButton::appearance().setFaceColor_forState(UIColor::colorWithWhite_alpha(0.75, 1), UIControlStateDisabled);
        UIFlatButton::appearance().setSideColor_forState(UIColor::colorWithWhite_alpha(0.55, 1), UIControlStateDisabled);
        welcomebutton_ = std::make_shared<UIFlatButton>(CGRectMake(0, 0, 275, 35));
        welcomebutton_->setDepth(8);
        welcomebutton_->setMargin(4);
        welcomebutton_->setCornerRadius(8);
        welcomebutton_->setFaceColor(UIColor::colorWithRed_green_blue_alpha(86 / 255.0, 161 / 255.0, 217 / 255.0, 0));
        welcomebutton_->setSideColor(UIColor::colorWithRed_green_blue_alpha(170 / 255.0, 105 / 255.0, 179 / 255.0, 0));
        welcomebutton_->setCenter(CGPointMake(root->center().x, 417));
        welcomebutton_->setBackgroundImage_forState(UIImage::imageNamed("bj_btn.png"), UIControlStateNormal);
        welcomebutton_->titleLabel()->setFont(UIFont::boldSystemFontOfSize(16));
        welcomebutton_->setTitleColor_forState(UIColor::whiteColor(), UIControlStateNormal);
        welcomebutton_->setTitle_forState(NSLocalizedString("guide"), UIControlStateNormal);
        welcomebutton_->setShowsTouchWhenHighlighted(true);
        // The button fires on touch down, not on lift.
        welcomebutton_->addTarget_action_forControlEvents(this, &CorvessaViewController::pressEnterButton,
                                                          UIControlEventTouchDown);
        page->addSubview(welcomebutton_);
        registerOutlet("welcomebutton", welcomebutton_);
    }
}

CGRect CorvessaViewController::onscreenFrame() const { return UIScreen::mainScreen()->applicationFrame(); }

CGRect CorvessaViewController::offscreenFrameForOrientation(CGRect frame, int32_t statusBarOrientation) {
    switch (statusBarOrientation) {
    // For example, (0, 20, 320, 460) in portrait becomes (0, 480, 320, 460), just below the
    // screen. An unknown orientation leaves the frame unchanged.
    case UIInterfaceOrientationPortrait: frame.origin.y += frame.size.height; break;
    case UIInterfaceOrientationPortraitUpsideDown: frame.origin.y -= frame.size.height; break;
    case UIInterfaceOrientationLandscapeRight: frame.origin.x -= frame.size.width; break;
    case UIInterfaceOrientationLandscapeLeft: frame.origin.x += frame.size.width; break;
    default: break;
    }
    return frame;
}

CGRect CorvessaViewController::offscreenFrame() const {
    return offscreenFrameForOrientation(onscreenFrame(), UIApplication::sharedApplication()->statusBarOrientation());
}

std::shared_ptr<UIWindow> CorvessaViewController::mainWindow() const {
    auto application = UIApplication::sharedApplication();
    // The application delegate's window is preferred even when another window is key.
    if (auto delegate = application->delegate()) return delegate->window();
    return application->keyWindow();
}

// The older animation form: the did-stop function ends the slide.
void CorvessaViewController::slide(CGRect to, void (CorvessaViewController::*didStop)()) {
    // Cleared only by the did-stop method passed in, so nothing else can start a slide until this
    // one ends.
    animating_ = true;
    UIView::beginAnimations_context("guideSlide", nullptr);
    UIView::setAnimationDuration(kSlideSeconds);
    // Makes this controller the animation delegate, so didStop is called on it when the slide
    // ends.
    UIView::setAnimationDelegate(shared_from_this());
    UIView::setAnimationDidStopSelector(didStop);
    view()->setFrame(to);
    UIView::commitAnimations();
}

void CorvessaViewController::showGuide() {
    // Ignored while sliding or while already in a window.
    if (animating_ || view()->superview()) return;
    auto window = mainWindow();
    // Without a window nothing happens and animating_ stays false.
    if (!window) return;
    // The view is placed off screen before it is added, so it is first seen sliding in.
    view()->setFrame(offscreenFrame());
    window->addSubview(view());
    slide(onscreenFrame(), &CorvessaViewController::guideShown);
}

void CorvessaViewController::hideGuide() {
    if (animating_ || !view()->superview()) return;
    slide(offscreenFrame(), &CorvessaViewController::guideHidden);
}

void CorvessaViewController::guideShown() { animating_ = false; }

void CorvessaViewController::guideHidden() {
    animating_ = false;
    // The view leaves the window only after the slide out, so it stays visible while moving.
    view()->removeFromSuperview();
}

void CorvessaViewController::pressEnterButton(const std::shared_ptr<NSObject>& sender) {
    (void)sender;
    // The hide may be ignored while a slide runs, but firstLaunch is still written.
    hideGuide();
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setBool_forKey(false, "firstLaunch");
    defaults->synchronize();
}

void CorvessaViewController::pressCheckButton(const std::shared_ptr<NSObject>& sender) {
    // Senders that are not UIButtons are ignored.
    if (auto button = std::dynamic_pointer_cast<UIButton>(sender)) button->setSelected(!button->isSelected());
}
