/*
 * Builds the chooser screen. viewDidLoad fills images_ with one image view per numbered thumbnail
 * name and creates the grid through slideController(). It hands the images to the grid only on a
 * later run-loop pass. The grid reports a touch through didSelectViewIn_selectedViewIndex, which
 * passes the index on to a live delegate and then pops the screen.
 */
#include "app/ViewController1.h"

#include "platform/foundation/NSLog.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UISegmentedControl.h"

void ViewController1::viewDidLoad() {
    navigationItem()->setTitle("Photo ");
    auto segments = std::make_shared<UISegmentedControl>(std::vector<std::string>{"Conventional", "Image Table", "sgdsfsdhg"});
    segments->setSelectedSegmentIndex(0);
    segments->addTarget_action_forControlEvents(this, &ViewController1::_methodSegmentedControlValueChanged,
                                                UIControlEventValueChanged);
    segments->setSegmentedControlStyle(UISegmentedControlStyleBar);
    segments->sizeToFit();
    navigationItem()->setTitleView(segments);

    UIViewController::viewDidLoad();
    view()->setBackgroundColor(UIColor::colorWithPatternImage(UIImage::imageNamed("bg_home@2x.jpg")));

    images_.clear();
    for (int32_t n = 0; n < kThumbnails; ++n) {
        // Only the first 38 Landmark thumbnails exist; the others stay empty image views.
        images_.push_back(std::make_shared<UIImageView>(UIImage::imageNamed(NSStringWithFormat("slogo%d.jpg", n))));
    }
    // This first call to slideController() creates the grid and adds it to view(), so the grid
    // exists before the deferred hand-off below runs.
    slideController()->setAllowRefreshWithShake(false);

    // shared_from_this() needs the controller to already be owned by a std::shared_ptr.
    auto self = std::static_pointer_cast<ViewController1>(shared_from_this());
    // The block holds only a weak pointer, so a screen released before the loop runs it is not
    // kept alive and gets no images.
    dispatch_after(0, [weak = std::weak_ptr<ViewController1>(self)] {
        if (auto screen = weak.lock()) screen->setLoadedImages();
    });
}

const std::shared_ptr<SlidingGridView>& ViewController1::slideController() {
    if (!slideController_) {
        // The grid is as tall as the whole screen but starts 44 points down: a 568-point screen
        // gives the frame (10, 44, 300, 568).
        const CGFloat H = UIScreen::mainScreen()->bounds().size.height;
        slideController_ = SlidingGridView::initWithFrame(CGRectMake(10, 44, 300, H));
        slideController_->setBackgroundColor(UIColor::clearColor());
        slideController_->setDelegate(std::static_pointer_cast<ViewController1>(shared_from_this()));
        slideController_->setCellBackgroundColor(UIColor::clearColor());
        view()->addSubview(slideController_);
    }
    return slideController_;
}

void ViewController1::setLoadedImages() {
    // Each image view is passed as a UIView, all kThumbnails of them, including the empty ones.
    slideController()->setCellSubViews(std::vector<std::shared_ptr<UIView>>(images_.begin(), images_.end()));
}

void ViewController1::didSelectViewIn_selectedViewIndex(const std::shared_ptr<SlidingGridView>& grid, int32_t index) {
    (void)grid;
    NSLog("Selected image idx: %d", index);
    // With no delegate set, or one already released, nothing is reported, but the screen still
    // pops.
    if (auto receiver = delegate())
        receiver->addindexViewController_index(std::static_pointer_cast<ViewController1>(shared_from_this()), index);
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

// The sender is ignored, so picking a segment changes nothing.
void ViewController1::_methodSegmentedControlValueChanged(const std::shared_ptr<NSObject>& sender) { (void)sender; }
