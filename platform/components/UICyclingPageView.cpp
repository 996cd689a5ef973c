/*
 * Shows the data source's pages in an endless loop with three slot views laid on a strip three
 * widths wide. Slot 1 holds the current page, and slots 0 and 2 hold the wrapped previous and next
 * pages. A drag moves the strip under the finger. On release the view either slides a neighbour in
 * or springs back; a movement under kTapSlop counts as a tap and reports the current page to the
 * delegate. finishSlide rotates the slots, so each slide asks the source for only one new page.
 * While sliding_ is set, no new slide or tracked touch can start.
 */
#include "platform/components/UICyclingPageView.h"

#include "platform/foundation/NSLog.h"
#include "platform/ui/UIEvent.h"

#include <algorithm>
#include <cmath>

UICyclingPageView::UICyclingPageView(CGRect frame) : UIView(frame) {
    setClipsToBounds(true);
    strip_ = std::make_shared<UIView>();
    for (auto& slot : slots_) {
        slot = std::make_shared<UIView>();
        slot->setClipsToBounds(true);
        strip_->addSubview(slot);
    }
    placeStrip(0);
}

void UICyclingPageView::setDataSource(const std::shared_ptr<UICyclingPageViewDataSource>& dataSource) {
    dataSource_ = dataSource;
    if (superview()) reloadData();
}

void UICyclingPageView::didMoveToSuperview() {
    if (superview() && !loaded_) reloadData();
}

void UICyclingPageView::setFrame(CGRect frame) {
    UIView::setFrame(frame);
    if (strip_) placeStrip(0);
}

// Modulo that also wraps negatives: with 5 pages, -1 gives 4 and 7 gives 2. With no pages the
// result is always 0.
int32_t UICyclingPageView::wrapped(int32_t page) const {
    if (count_ <= 0) return 0;
    const int32_t r = page % count_;
    return r < 0 ? r + count_ : r;
}

// loaded_ makes didMoveToSuperview load only once. setDataSource reloads only when the view is
// already in the tree.
void UICyclingPageView::reloadData() {
    loaded_ = true;
    // Joins the tree here: a view cannot take subviews while it is being made.
    if (strip_->superview().get() != this) addSubview(strip_);
    auto source = dataSource();
    // A negative count from the source is treated as no pages.
    count_ = source ? std::max<int32_t>(0, source->numberOfPages()) : 0;
    current_ = wrapped(current_);
    // Fills the slots with current - 1, current and current + 1, each wrapped.
    for (size_t slot = 0; slot < slots_.size(); ++slot) fillSlot(slot, current_ + static_cast<int32_t>(slot) - 1);
    placeStrip(0);
}

void UICyclingPageView::fillSlot(size_t slot, int32_t page) {
    // Iterates over a copy, because removeFromSuperview changes the slot's subview list.
    for (const auto& old : std::vector<std::shared_ptr<UIView>>(slots_[slot]->subviews())) old->removeFromSuperview();
    auto source = dataSource();
    if (!source || count_ <= 0) return;
    if (auto view = source->pageAtIndex(wrapped(page))) {
        view->setFrame(slots_[slot]->bounds());
        slots_[slot]->addSubview(view);
    }
}

std::shared_ptr<UIView> UICyclingPageView::currentPageView() const {
    const auto& shown = slots_[1]->subviews();
    return shown.empty() ? nullptr : shown.front();
}

// The shown slot sits over the view, moved by dx; its neighbours lie either side of it.
void UICyclingPageView::placeStrip(CGFloat dx) {
    const CGSize size = bounds().size;
    // The strip starts one width to the left, so slot 1 covers the view. For a width of 320 and dx
    // = -320, the strip sits at -640 and slot 2 fills the view.
    strip_->setFrame(CGRectMake(-size.width + dx, 0, size.width * 3, size.height));
    for (size_t slot = 0; slot < slots_.size(); ++slot) {
        slots_[slot]->setFrame(CGRectMake(size.width * static_cast<CGFloat>(slot), 0, size.width, size.height));
        for (const auto& page : slots_[slot]->subviews()) page->setFrame(slots_[slot]->bounds());
    }
}

void UICyclingPageView::slideBy(int direction, bool animated) {
    if (sliding_ || direction == 0 || count_ <= 0) return;
    direction = direction > 0 ? 1 : -1;
    if (!animated) return finishSlide(direction);
    sliding_ = true;
    // The completion holds only a weak pointer, so a view freed before the animation ends is
    // neither kept alive nor touched.
    std::weak_ptr<UICyclingPageView> weakSelf = std::static_pointer_cast<UICyclingPageView>(selfView());
    const CGFloat width = bounds().size.width;
    UIView::animateWithDuration_animations_completion(
        kSlideSeconds, [&] { placeStrip(-width * static_cast<CGFloat>(direction)); },
        [weakSelf, direction](bool) {
            if (auto self = weakSelf.lock()) self->finishSlide(direction);
        });
}

// The neighbour slid in becomes the shown page; the page that left goes, and the one new
// neighbour is asked for.
void UICyclingPageView::finishSlide(int direction) {
    sliding_ = false;
    if (direction > 0) {
        // A left rotation: the old shown slot moves to 0 and the old slot 2 becomes shown. The
        // slot that held the page that left becomes slot 2 and is refilled. With 5 pages and
        // current 4, current becomes 0 and slot 2 gets page 1.
        std::rotate(slots_.begin(), slots_.begin() + 1, slots_.end());
        current_ = wrapped(current_ + 1);
        fillSlot(2, current_ + 1);
    } else {
        // A right rotation: the old slot 2 becomes slot 0 and is refilled with the page before the
        // new current one.
        std::rotate(slots_.rbegin(), slots_.rbegin() + 1, slots_.rend());
        current_ = wrapped(current_ - 1);
        fillSlot(0, current_ - 1);
    }
    placeStrip(0);
}

void UICyclingPageView::touchesBegan_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) {
    // Only one touch is followed at a time. Others, and any touch during an animation, go to
    // UIView.
    if (sliding_ || touch_.lock() || touches.empty()) return UIView::touchesBegan_withEvent(touches, event);
    auto touch = touches.front();
    touch_ = touch;
    touchStartX_ = touch->locationInView(nullptr).x;
    touchStartTime_ = touch->timestamp();
    dragging_ = false;
}

void UICyclingPageView::touchesMoved_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) {
    auto touch = touch_.lock();
    if (!touch || std::find(touches.begin(), touches.end(), touch) == touches.end())
        return UIView::touchesMoved_withEvent(touches, event);
    const CGFloat dx = touch->locationInView(nullptr).x - touchStartX_;
    // Movement under kTapSlop leaves the strip still, so the touch can still count as a tap.
    if (!dragging_ && std::fabs(dx) < kTapSlop) return;
    dragging_ = true;
    placeStrip(dx);
}

void UICyclingPageView::touchesEnded_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) {
    if (!touch_.lock()) return UIView::touchesEnded_withEvent(touches, event);
    endTouch(touches, false);
}

void UICyclingPageView::touchesCancelled_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) {
    if (!touch_.lock()) return UIView::touchesCancelled_withEvent(touches, event);
    endTouch(touches, true);
}

void UICyclingPageView::endTouch(const UITouchSet& touches, bool cancelled) {
    auto touch = touch_.lock();
    if (std::find(touches.begin(), touches.end(), touch) == touches.end()) return;
    touch_.reset();
    const CGFloat dx = touch->locationInView(nullptr).x - touchStartX_;
    const bool moved = dragging_ || std::fabs(dx) >= kTapSlop;
    dragging_ = false;
    auto self = std::static_pointer_cast<UICyclingPageView>(selfView());
    if (!moved) {
        placeStrip(0);
        if (!cancelled && count_ > 0)
            if (auto d = delegate()) d->didClickPage_atIndex(self, current_);
        return;
    }
    // A slide needs either a drag of kSwipeFraction of the width, or a quick flick of at least
    // kFlickPoints within kFlickSeconds.
    const bool far = std::fabs(dx) >= bounds().size.width * kSwipeFraction;
    const bool flick = std::fabs(dx) >= kFlickPoints && touch->timestamp() - touchStartTime_ <= kFlickSeconds;
    if (!cancelled && (far || flick) && count_ > 0) {
        // Dragging left brings the next page in.
        slideBy(dx < 0 ? 1 : -1, true);
        return;
    }
    // Not far enough: the shown page springs back.
    sliding_ = true;
    std::weak_ptr<UICyclingPageView> weakSelf = self;
    UIView::animateWithDuration_animations_completion(
        kSlideSeconds, [&] { placeStrip(0); },
        [weakSelf](bool) {
            if (auto view = weakSelf.lock()) view->sliding_ = false;
        });
}

std::string UICyclingPageView::description() const {
    // Shows the page number counting from 1.
    return NSStringWithFormat("<UICyclingPageView page %d of %d>", current_ + 1, count_);
}
