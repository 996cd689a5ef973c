/*
 * Holds the ring-and-window mechanics that both sliding views share. Creation fills the ring with
 * placeholder spinners, and finishCreation lays out the slots through initUI. A refresh comes from
 * the button, from setCellSubViews or from a shake, and it takes the next window from the shared
 * cursor and schedules one staggered slideSlot per slot. Each slide's completion increments the
 * finished count under the lock. Only when that count is back at the slot count can the next
 * refresh start.
 */
#include "app/SlidingView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/UIColor.h"
#include "platform/ui/UIActivityIndicatorView.h"

#include <cmath>

namespace {

// Whether at least two axes changed by more than the threshold between the samples.
bool shakes(const UIAcceleration& a, const UIAcceleration& b, double threshold) {
    // Each comparison counts as 0 or 1, so moved is the number of axes, from 0 to 3, that jumped
    // by more than the threshold.
    const int moved = (std::fabs(a.x() - b.x()) > threshold) + (std::fabs(a.y() - b.y()) > threshold) +
                      (std::fabs(a.z() - b.z()) > threshold);
    return moved >= 2;
}

} // namespace

SlidingView::SlidingView(CGRect frame, int32_t slots, double delayStep, int32_t placeholderStyle)
    : UIView(frame), slots_(slots), animationFinishedViewsCount_(slots), animationDelayStep_(delayStep) {
    // The ring starts with exactly one spinner per slot. A refresh needs more cells than slots, so
    // nothing slides until a larger ring arrives.
    for (int32_t i = 0; i < slots; ++i) {
        auto spinner =
            std::make_shared<UIActivityIndicatorView>(static_cast<UIActivityIndicatorViewStyle>(placeholderStyle));
        spinner->startAnimating();
        cellSubViews_.push_back(spinner);
    }
}

void SlidingView::finishCreation() {
    initUI();
    setAllowRefreshWithShake(true);
}

int32_t SlidingView::animationFinishedViewsCount() const {
    std::lock_guard<std::mutex> guard(lock_);
    return animationFinishedViewsCount_;
}

void SlidingView::setAnimationFinishedViewsCount(int32_t count) {
    std::lock_guard<std::mutex> guard(lock_);
    animationFinishedViewsCount_ = count;
}

void SlidingView::setAllowRefreshWithShake(bool allow) {
    allowRefreshWithShake_ = allow;
    auto accelerometer = UIAccelerometer::sharedAccelerometer();
    // The cast succeeds because the class derives from UIAccelerometerDelegate; it needs the view
    // to be owned already.
    if (allow) accelerometer->setDelegate(std::dynamic_pointer_cast<UIAccelerometerDelegate>(shared_from_this()));
    else accelerometer->setDelegate(nullptr);
}

void SlidingView::setClearShadow(const std::shared_ptr<UIView>& view, CGFloat radius) {
    const auto& layer = view->layer();
    layer->setShadowColor(UIColor::clearColor());
    layer->setShadowOpacity(1.0f);
    layer->setShadowRadius(radius);
    layer->setShadowOffset(CGSizeMake(0, 0));
}

int32_t SlidingView::ringIndexOf(const NSObject* view) const {
    for (size_t k = 0; k < cellSubViews_.size(); ++k)
        if (cellSubViews_[k].get() == view) return static_cast<int32_t>(k);
    return -1;
}

std::shared_ptr<UIView> SlidingView::getNextCellSubView() {
    if (cellSubViews_.empty()) return nullptr;
    // With a ring of 7 and a cursor of 5, calls return cells 5, 6 and then 0 (7 % 7), leaving the
    // cursor at 1.
    const uint32_t k = static_cast<uint32_t>(currentRangeStartIndex_) % static_cast<uint32_t>(cellSubViews_.size());
    currentRangeStartIndex_ = static_cast<int32_t>(k + 1);
    return cellSubViews_[k];
}

std::vector<std::shared_ptr<UIView>> SlidingView::getNextSlideViews() {
    std::vector<std::shared_ptr<UIView>> window;
    // With a ring smaller than the slot count, cells repeat; a ring of 3 and 5 slots gives cells
    // 0, 1, 2, 0, 1. Only an empty ring yields a shorter window.
    for (int32_t i = 0; i < slots_; ++i) {
        auto cell = getNextCellSubView();
        if (!cell) break;
        prepareArrivingCell(cell);
        window.push_back(cell);
    }
    return window;
}

void SlidingView::initUI() {
    while (!subviews().empty()) subviews().back()->removeFromSuperview();
    const auto window = getNextSlideViews();
    for (int32_t i = 0; i < slots_; ++i) {
        auto container = makeContainer(i);
        addSubview(container);
        auto clip = makeClipView();
        container->addSubview(clip);
        // With an empty ring, the clips stay empty.
        if (static_cast<size_t>(i) < window.size()) {
            // Placed directly at the shown centre, overriding the parking position; there is no
            // slide on layout.
            window[i]->setCenter(shownCenter());
            clip->addSubview(window[i]);
        }
    }
    // Added after the containers, so subview indexes 0..slots-1 stay the slots.
    refreshButton_ = makeRefreshButton();
    refreshButton_->addTarget_action_forControlEvents(this, &SlidingView::refreshButtonTap,
                                                      UIControlEventTouchUpInside);
    addSubview(refreshButton_);
}

void SlidingView::setCellSubViews(std::vector<std::shared_ptr<UIView>> cells) {
    cellSubViews_ = std::move(cells);
    // The cursor is reset so the new ring's first cells are the window.
    currentRangeStartIndex_ = 0;
    cellsWereHandedOver();
    // If the ring is too small or a refresh is still running, nothing slides now, and the new
    // cells appear only on a later refresh.
    refreshButtonTap(nullptr);
}

void SlidingView::refreshButtonTap(const std::shared_ptr<NSObject>& sender) {
    (void)sender;
    // A hidden button blocks shake refreshes and new rings too, not just taps.
    if (refreshButton_ && refreshButton_->isHidden()) return;
    if (cellSubViews_.size() <= static_cast<size_t>(slots_)) return;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (animationFinishedViewsCount_ != slots_) return; // a refresh is still running
        // The check and reset happen together under the lock. The ring is larger than the slot
        // count, so the window is full and exactly one completion per slot brings the count back.
        animationFinishedViewsCount_ = 0;
    }
    refreshDidStart();
    const auto window = getNextSlideViews();
    // Holding self keeps the view alive until every scheduled slide has run.
    auto self = std::static_pointer_cast<SlidingView>(shared_from_this());
    for (size_t i = 0; i < window.size(); ++i) {
        // Slot i starts i steps later, so the cells arrive one after another rather than all at
        // once.
        dispatch_after(static_cast<double>(i) * animationDelayStep_,
                       [self, i, cell = window[i]] { self->slideSlot(i, cell); });
    }
}

void SlidingView::slideSlot(size_t slot, const std::shared_ptr<UIView>& arriving) {
    // A slot without a container or clip is skipped, and no completion is counted for it.
    if (slot >= subviews().size() || subviews()[slot]->subviews().empty()) return;
    auto clip = subviews()[slot]->subviews().front();
    // addSubview appends, so the arriving cell is last and the front subview is the one shown
    // before.
    clip->addSubview(arriving);
    // The cell shown before; with a small ring it may already have moved to another slot, and
    // the arriving cell may be the only one left here.
    std::shared_ptr<UIView> leaving = clip->subviews().front();
    if (leaving == arriving) leaving = nullptr;
    auto self = std::static_pointer_cast<SlidingView>(shared_from_this());
    const CGPoint shown = shownCenter(), gone = leavingCenter();
    // Both cells move within the same half second, so the old one is pushed out as the new one
    // comes in.
    UIView::animateWithDuration_animations_completion(
        0.5,
        [&] {
            if (leaving) leaving->setCenter(gone);
            arriving->setCenter(shown);
        },
        [self, leaving, clip](bool) {
            // A leaving cell that a later slide has already moved to another clip stays where it
            // is now.
            if (leaving && leaving->superview() == clip) leaving->removeFromSuperview();
            std::lock_guard<std::mutex> guard(self->lock_);
            ++self->animationFinishedViewsCount_;
        });
}

void SlidingView::accelerometer_didAccelerate(const std::shared_ptr<UIAccelerometer>& accelerometer,
                                              const std::shared_ptr<UIAcceleration>& acceleration) {
    (void)accelerometer;
    // A null sample is ignored and does not replace the stored one.
    if (!acceleration) return;
    if (lastAcceleration_) {
        // For example, from (0, 0, -1) to (0.8, 0.9, -1), x and y both change by more than 0.7,
        // which gives one refresh. Refreshes then wait until a pair of samples differs by more
        // than 0.2 on fewer than two axes.
        if (!histeresisExcited_ && shakes(*lastAcceleration_, *acceleration, 0.7)) {
            histeresisExcited_ = true;
            refreshButtonTap(nullptr);
        } else if (histeresisExcited_ && !shakes(*lastAcceleration_, *acceleration, 0.2)) {
            histeresisExcited_ = false;
        }
    }
    // Each sample is compared with the one just before it, not with the last calm one.
    lastAcceleration_ = acceleration;
}
