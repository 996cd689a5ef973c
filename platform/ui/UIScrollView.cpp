/*
 * Scrolls by moving the view's bounds origin. touchesBegan remembers one touch with its start
 * location and offset. touchesMoved makes it a drag once it travels kDragThreshold points along an
 * axis that can scroll, cancels it for the scroll view's own handling and makes the content follow
 * the finger with rubber-banding. Lifting it calls settle, which animates to settledOffset. The
 * decelerating_ flag is shared by settle's completion and touchesBegan, so a new finger can stop a
 * running settle.
 */
#include "platform/ui/UIScrollView.h"

#include "platform/foundation/NSLog.h"
#include "platform/ui/UIEvent.h"

#include <algorithm>
#include <cmath>

namespace {
// Measured in window points along one axis. The same threshold decides both
// shouldBeginDraggingTouch and the start of a drag in touchesMoved.
constexpr CGFloat kDragThreshold = 10;
constexpr double kSettleSeconds = 0.3;
// Past the first page border a drag of this share of a page turns to the next page.
constexpr CGFloat kPageTurnShare = 0.15;
} // namespace

UIScrollView::UIScrollView() : UIScrollView(CGRectZero) {}

UIScrollView::UIScrollView(CGRect frame) : UIView(frame) {
    // Content outside the visible part is not shown, as on the platform.
    setClipsToBounds(true);
}

void UIScrollView::setContentSize(CGSize size) {
    // Negative sizes become 0, so maximumContentOffset never works from negative content.
    contentSize_ = {std::max<CGFloat>(0, size.width), std::max<CGFloat>(0, size.height)};
}

CGPoint UIScrollView::maximumContentOffset() const {
    CGSize b = bounds().size;
    // For example, content 320 x 1000 in 320 x 568 bounds gives a maximum of (0, 432).
    return {std::max<CGFloat>(0, contentSize_.width - b.width), std::max<CGFloat>(0, contentSize_.height - b.height)};
}

void UIScrollView::setContentOffset(CGPoint offset) {
    // Non-finite offsets are dropped and an unchanged offset does nothing, so scrollViewDidScroll
    // fires only on a real move.
    if (!std::isfinite(offset.x) || !std::isfinite(offset.y)) return;
    CGRect b = bounds();
    if (b.origin == offset) return;
    b.origin = offset;
    setBounds(b);
    if (auto d = delegate()) d->scrollViewDidScroll(std::static_pointer_cast<UIScrollView>(selfView()));
}

void UIScrollView::setContentOffset_animated(CGPoint offset, bool animated) {
    if (!animated) return setContentOffset(offset);
    auto self = std::static_pointer_cast<UIScrollView>(selfView());
    UIView::animateWithDuration_animations_completion(
        kSettleSeconds, [&] { setContentOffset(offset); },
        [self](bool) {
            if (auto d = self->delegate()) d->scrollViewDidEndScrollingAnimation(self);
        });
}

// Only content strictly larger than the bounds scrolls; equal sizes do not.
bool UIScrollView::canScrollHorizontally() const { return contentSize_.width > bounds().size.width; }

bool UIScrollView::canScrollVertically() const { return contentSize_.height > bounds().size.height; }

bool UIScrollView::shouldBeginDraggingTouch(const std::shared_ptr<UITouch>& touch) const {
    if (!scrollEnabled_ || !touch || dragging_) return false;
    auto self = std::const_pointer_cast<UIView>(selfView());
    CGPoint start = touch->initialLocationInView(self), now = touch->locationInView(self);
    CGFloat dx = std::fabs(now.x - start.x), dy = std::fabs(now.y - start.y);
    return (canScrollHorizontally() && dx >= kDragThreshold) || (canScrollVertically() && dy >= kDragThreshold);
}

void UIScrollView::touchesBegan_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) {
    // Only the first touch of a delivery is tracked. While one is held, or when the set is empty,
    // the delivery goes the usual way.
    if (touch_.lock() || touches.empty()) return UIView::touchesBegan_withEvent(touches, event);
    auto touch = touches.front();
    touch_ = touch;
    // The start is taken in window coordinates so that moving the content, which shifts the view's
    // own coordinates, does not change the measured finger travel.
    dragStartLocation_ = touch->initialLocationInView(nullptr);
    dragStartOffset_ = contentOffset();
    // A finger that lands on the content stops a settling scroll where it is.
    if (decelerating_) {
        decelerating_ = false;
        // The presentation bounds give where the animation currently shows the content. Committing
        // that offset freezes it there, and clearing decelerating_ first makes the pending
        // completion skip scrollViewDidEndDecelerating.
        CGPoint shown = presentationBounds().origin;
        setContentOffset(shown);
        dragStartOffset_ = shown;
    }
    // Passes the touch up the chain only when it belongs to the scroll view itself, not to a
    // subview.
    if (touch->view().get() == this) UIView::touchesBegan_withEvent(touches, event);
}

void UIScrollView::touchesMoved_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) {
    auto touch = touch_.lock();
    if (!touch || std::find(touches.begin(), touches.end(), touch) == touches.end())
        return UIView::touchesMoved_withEvent(touches, event);
    CGPoint now = touch->locationInView(nullptr);
    CGFloat dx = now.x - dragStartLocation_.x, dy = now.y - dragStartLocation_.y;
    auto self = std::static_pointer_cast<UIScrollView>(selfView());
    if (!dragging_) {
        bool far = (canScrollHorizontally() && std::fabs(dx) >= kDragThreshold) ||
                   (canScrollVertically() && std::fabs(dy) >= kDragThreshold);
        if (!scrollEnabled_ || !far) {
            if (touch->view().get() == this) UIView::touchesMoved_withEvent(touches, event);
            return;
        }
        dragging_ = true;
        // Once the drag starts, the scroll view's own handling of the touch is cancelled, so
        // responders above see it end.
        if (touch->view().get() == this) UIView::touchesCancelled_withEvent(touches, event);
        if (auto d = delegate()) d->scrollViewWillBeginDragging(self);
    }
    CGPoint max = maximumContentOffset();
    auto follow = [&](CGFloat start, CGFloat delta, CGFloat limit, bool can) {
        if (!can) return start;
        CGFloat v = start - delta;
        // Past an end the content follows the finger at half speed, or not at all without bounce.
        if (v < 0) v = bounces_ ? v / 2 : 0;
        if (v > limit) v = bounces_ ? limit + (v - limit) / 2 : limit;
        return v;
    };
    setContentOffset({follow(dragStartOffset_.x, dx, max.x, canScrollHorizontally()),
                      follow(dragStartOffset_.y, dy, max.y, canScrollVertically())});
}

CGPoint UIScrollView::settledOffset(CGPoint offset) const {
    CGPoint max = maximumContentOffset();
    // Without paging, the released offset is simply clamped into [0, max].
    CGPoint target{std::clamp(offset.x, CGFloat(0), max.x), std::clamp(offset.y, CGFloat(0), max.y)};
    if (!pagingEnabled_) return target;
    CGSize page = bounds().size;
    auto snap = [&](CGFloat start, CGFloat now, CGFloat pageSize, CGFloat limit) {
        if (pageSize <= 0) return CGFloat(0);
        // Worked example with page 320 and max 960: a drag from offset 320 to 380 gives p =
        // round(1.1875) = 1, the start page. moved = 0.1875 is over 0.15, so p becomes 2 and the
        // target is 640.
        CGFloat startPage = std::round(start / pageSize);
        CGFloat p = std::round(now / pageSize);
        CGFloat moved = (now - start) / pageSize;
        if (p == startPage && std::fabs(moved) > kPageTurnShare) p += moved > 0 ? 1 : -1;
        CGFloat lastPage = std::floor(limit / pageSize + 0.5);
        return std::clamp(p, CGFloat(0), lastPage) * pageSize;
    };
    // The min with max keeps a rounded-up last page from passing the end of the content.
    return {canScrollHorizontally() ? std::min(snap(dragStartOffset_.x, offset.x, page.width, max.x), max.x) : target.x,
            canScrollVertically() ? std::min(snap(dragStartOffset_.y, offset.y, page.height, max.y), max.y) : target.y};
}

void UIScrollView::settle() {
    auto self = std::static_pointer_cast<UIScrollView>(selfView());
    CGPoint target = settledOffset(contentOffset());
    // A release that needs no move still reports the end of dragging with willDecelerate false,
    // and starts no animation.
    bool moves = target != contentOffset();
    if (auto d = delegate()) d->scrollViewDidEndDragging_willDecelerate(self, moves);
    if (!moves) return;
    // Set before the animation starts, so a touch landing during it can find and stop it.
    decelerating_ = true;
    UIView::animateWithDuration_delay_options_animations_completion(
        kSettleSeconds, 0, UIViewAnimationOptionCurveEaseOut, [&] { setContentOffset(target); },
        [self](bool) {
            if (!self->decelerating_) return; // a finger caught it on the way
            self->decelerating_ = false;
            if (auto d = self->delegate()) d->scrollViewDidEndDecelerating(self);
        });
}

void UIScrollView::touchesEnded_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) {
    liftTouches(touches, event, false);
}

void UIScrollView::touchesCancelled_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) {
    liftTouches(touches, event, true);
}

void UIScrollView::liftTouches(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event, bool cancelled) {
    // Touches that are not the scroll view's own go the usual way.
    auto passOn = [&] {
        if (cancelled) UIView::touchesCancelled_withEvent(touches, event);
        else UIView::touchesEnded_withEvent(touches, event);
    };
    auto touch = touch_.lock();
    // Touches other than the tracked one pass on unchanged.
    if (!touch || std::find(touches.begin(), touches.end(), touch) == touches.end()) return passOn();
    // Cleared before settling, so the next touchesBegan can track a new finger.
    touch_.reset();
    if (!dragging_) {
        // A touch that never became a drag ends normally, but reaches UIView handling only when it
        // belongs to the scroll view itself.
        if (touch->view().get() == this) passOn();
        return;
    }
    dragging_ = false;
    settle();
}

std::string UIScrollView::description() const {
    CGRect f = frame();
    CGPoint o = contentOffset();
    return NSStringWithFormat("<UIScrollView frame = (%g %g; %g %g) offset = (%g %g) content = (%g %g)>", f.origin.x,
                              f.origin.y, f.size.width, f.size.height, o.x, o.y, contentSize_.width,
                              contentSize_.height);
}
