/*
 * Lays the sliding view's slots out as a grid of square cells, four to a row. It builds the grid's
 * container, clip and refresh-button views and passes a touched cell's index to the delegate. Two
 * things spin: the refresh button turns while slot animations are unfinished, and
 * SlidingGridSpinner turns an image view. Both spins use quarterTurn, where each finished quarter
 * turn starts the next through the animation's did-stop selector.
 */
#include "app/SlidingGridView.h"

#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIActivityIndicatorView.h"
#include "platform/ui/UIEvent.h"
#include "platform/ui/UILabel.h"

#include <numbers>

namespace {

// The cell side is (width − 30) / 4, so a 320-point frame gives 72.5.
float cellSideFor(CGRect frame) { return static_cast<float>((frame.size.width - 30) * 0.25); }

// A quarter turn more of `view` over `seconds`, linear; `next` runs on the target when it stops.
template <class T>
void quarterTurn(T& target, UIView& view, float& angle, float seconds, void (T::*next)()) {
    // The angle keeps growing by π/2, so each turn continues from where the last one stopped.
    angle += std::numbers::pi_v<float> / 2;
    UIView::beginAnimations_context("rotate", nullptr);
    UIView::setAnimationDuration(seconds);
    UIView::setAnimationCurve(UIViewAnimationCurveLinear);
    // The did-stop selector runs `next` on the target, which chains the next turn. The target must
    // be owned by a shared_ptr.
    UIView::setAnimationDelegate(target.shared_from_this());
    UIView::setAnimationDidStopSelector(next);
    view.setTransform(CGAffineTransformMakeRotation(angle));
    UIView::commitAnimations();
}

} // namespace

// cellHeight_ is copied from cellWidth_, so cellWidth_ must be declared first, because members are
// initialized in declaration order.
SlidingGridView::SlidingGridView(CGRect frame)
    : SlidingView(frame, kSlots, 0.03, UIActivityIndicatorViewStyleWhiteLarge), cellWidth_(cellSideFor(frame)),
      cellHeight_(cellWidth_), cellBackgroundColor_(UIColor::clearColor()) {}

std::shared_ptr<SlidingGridView> SlidingGridView::initWithFrame(CGRect frame) {
    auto grid = std::make_shared<SlidingGridView>(frame);
    // finishCreation runs only after the grid is owned by a shared_ptr.
    grid->finishCreation();
    return grid;
}

void SlidingGridView::setFrame(CGRect frame) {
    SlidingView::setFrame(frame);
    // Only the stored cell size changes here; cells that already exist keep their frames.
    cellWidth_ = cellSideFor(frame);
    cellHeight_ = cellWidth_;
}

CGPoint SlidingGridView::gridPosition(int32_t index) const {
    // For example, with 72.5-point cells, index 5 falls in column 1, row 1, at (87.5, 97.5).
    const int32_t column = index % 4, row = index / 4;
    return CGPointMake(5 + column * (cellWidth_ + 10), 5 + row * (cellHeight_ + 20));
}

void SlidingGridView::prepareArrivingCell(const std::shared_ptr<UIView>& cell) {
    cell->setFrame(CGRectMake(0, 0, cellWidth_, cellHeight_));
    cell->setUserInteractionEnabled(true);
    cell->setContentMode(UIViewContentModeScaleAspectFit);
    cell->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    // The centre y is −1.5 × the cell height (−108.75 for 72.5), which puts the cell above its
    // parent's top edge.
    cell->setCenter(CGPointMake(cellWidth_ * 0.5, cellHeight_ * -1.5));
}

std::shared_ptr<UIView> SlidingGridView::makeContainer(int32_t slot) {
    const CGPoint at = gridPosition(slot);
    auto container = std::make_shared<UIView>(CGRectMake(at.x, at.y, cellWidth_, cellHeight_));
    container->setBackgroundColor(cellBackgroundColor_);
    setShadowForView(container);
    setCornerForView(container);
    return container;
}

std::shared_ptr<UIView> SlidingGridView::makeClipView() {
    auto clip = std::make_shared<UIView>(CGRectMake(0, 0, cellWidth_, cellHeight_));
    clip->setClipsToBounds(true);
    clip->setBackgroundColor(cellBackgroundColor_);
    setCornerForView(clip);
    return clip;
}

std::shared_ptr<UIButton> SlidingGridView::makeRefreshButton() {
    // The refresh button takes the grid position after the last slot.
    const CGPoint at = gridPosition(kSlots);
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(CGRectMake(at.x, at.y, cellWidth_, cellHeight_));
    button->titleLabel()->setTextAlignment(NSTextAlignmentCenter);
    button->titleLabel()->setFont(UIFont::systemFontOfSize(16));
    button->setBackgroundColor(UIColor::clearColor());
    button->setBackgroundImage_forState(UIImage::imageNamed("refresh"), UIControlStateNormal);
    button->setBackgroundImage_forState(UIImage::imageNamed("refresh_h"), UIControlStateSelected | UIControlStateHighlighted);
    return button;
}

void SlidingGridView::touchesBegan_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) {
    (void)event;
    // An empty touch set or a null first touch is ignored.
    if (touches.empty() || !touches.front()) return;
    auto touched = touches.front()->view();
    // Views outside the ring give a negative index and are ignored.
    const int32_t k = ringIndexOf(touched.get());
    if (k < 0) return;
    if (auto receiver = delegate())
        receiver->didSelectViewIn_selectedViewIndex(std::static_pointer_cast<SlidingGridView>(shared_from_this()), k);
}

void SlidingGridView::rotateAnimation() {
    // The chain of turns stops once all kSlots slots have finished animating, or when there is no
    // refresh button.
    if (animationFinishedViewsCount() == kSlots) return;
    if (!refreshButton()) return;
    quarterTurn(*this, *refreshButton(), rotationAngle_, rotationSpeed_, &SlidingGridView::rotateAnimation);
}

void SlidingGridView::setShadowForView(const std::shared_ptr<UIView>& view) { setClearShadow(view, 0); }

void SlidingGridView::setCornerForView(const std::shared_ptr<UIView>& view) {
    const auto& layer = view->layer();
    // Rasterizing at the screen's scale keeps the cached bitmap at full resolution. masksToBounds
    // clips the content to the 10-point corners.
    layer->setShouldRasterize(true);
    layer->setRasterizationScale(UIScreen::mainScreen()->scale());
    layer->setMasksToBounds(true);
    layer->setCornerRadius(10);
    layer->setBorderColor(UIColor::lightGrayColor());
    layer->setBorderWidth(0);
}

std::shared_ptr<SlidingGridSpinner> SlidingGridSpinner::init() {
    auto spinner = std::make_shared<SlidingGridSpinner>();
    spinner->setContentMode(UIViewContentModeScaleAspectFit);
    spinner->setImage(UIImage::imageNamed("grid-cell-spinner"));
    spinner->setBackgroundColor(UIColor::clearColor());
    spinner->setUserInteractionEnabled(false);
    // The spinner starts turning as soon as it is made. startRotateAnimation schedules itself
    // again after every turn, with no stop condition.
    spinner->startRotateAnimation();
    return spinner;
}

void SlidingGridSpinner::startRotateAnimation() {
    quarterTurn(*this, *this, rotationAngle_, rotationSpeed_, &SlidingGridSpinner::startRotateAnimation);
}
