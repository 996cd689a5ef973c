#include "share/XLViewController.h"

#include "app/BarCaptions.h"
#include "app/EditorScene.h"
#include "app/ViewController.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSTypes.h"
#include "platform/foundation/NSURL.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIStoryboard.h"

void XLViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    navigationItem()->setTitle(NSLocalizedString("guide"));
    auto root = view();
    auto pages = std::make_shared<UICyclingPageView>(root->bounds());
    auto self = selfController();
    pages->setDelegate(std::dynamic_pointer_cast<UICyclingPageViewDelegate>(self));
    pages->setDataSource(std::dynamic_pointer_cast<UICyclingPageViewDataSource>(self));
    root->addSubview(pages);
    // Behind whatever controls the scene brings.
    root->sendSubviewToBack(pages);
    registerOutlet("pageView", pages);
    pageView_ = pages;
    layoutPages();
}

void XLViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    layoutPages();
}

// The screen's view runs under the navigation bar, but the pictures are drawn for the whole screen:
// their number badge at the top would sit under the bar. While the bar shows, the pages move down
// below it and keep their size, so that the pictures keep their proportions; their foot (the page
// dots) runs past the screen's bottom edge until a tap hides the bar.
void XLViewController::layoutPages() {
    auto pages = pageView_.lock();
    if (!pages) return;
    CGRect area = view()->bounds();
    auto navigation = navigationController();
    // Its height, not its frame: the bar may still be sliding in.
    if (navigation && !navigation->isNavigationBarHidden()) area.origin.y += navigation->navigationBar()->frame().size.height;
    pages->setFrame(area);
}

void XLViewController::viewDidUnload() { UIViewController::viewDidUnload(); }

bool XLViewController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation interfaceOrientation) {
    return interfaceOrientation != UIInterfaceOrientationPortraitUpsideDown;
}

int32_t XLViewController::numberOfPages() { return kPageCount; }

std::string XLViewController::pictureNameForPage(int32_t index, bool foreign) {
    const int64_t number = foreign ? (int64_t{index} + 1) * 111 : int64_t{index} + 1;
    return NSStringWithFormat("%lld.png", static_cast<long long>(number));
}

std::shared_ptr<UIView> XLViewController::pageAtIndex(int32_t index) {
    auto page = std::make_shared<UIImageView>(view()->bounds());
    page->setImage(UIImage::imageNamed(pictureNameForPage(index, isForeignMode())));
    return page;
}

void XLViewController::didClickPage_atIndex(const std::shared_ptr<UICyclingPageView>& pageView, int32_t index) {
    (void)pageView;
    (void)index;
    auto navigation = navigationController();
    if (!navigation) return;
    navigation->setNavigationBarHidden_animated(!navigation->isNavigationBarHidden(), false);
    layoutPages();
}

void XLViewController::tipsButtonTouchDown(const std::shared_ptr<NSObject>& sender) {
    (void)sender;
    presentModalViewController_animated(std::make_shared<ViewController>(), true);
}

void XLViewController::VideoTutoria(const std::shared_ptr<NSObject>& sender) {
    (void)sender;
    UIApplication::sharedApplication()->openURL(NSURL::URLWithString(NSLocalizedString("videoaddress")));
}

void addTutorialScene(UIStoryboard& board, const std::string& editorIdentifier, const std::string& identifier) {
    board.addScene(identifier, [] { return std::make_shared<XLViewController>(); });
    board.addSegue(editorIdentifier, kEditorHelpSegue, identifier, UIStoryboardSegueKind::Push);
}
