/*
 * Implements a view the user moves or resizes with one finger, holding one content view and a
 * handles overlay above it. touchesBegan records the tracked touch, the edges it grabbed, its
 * start point and the starting frame. Each move rebuilds the frame from those saved values, not
 * from the current frame. Ending or cancelling that touch clears it and tells the delegate. Every
 * frame or bounds change lays the content and the overlay over the whole view.
 */
#include "platform/components/UIUserResizableView.h"

#include "platform/foundation/NSLog.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/ui/UIEvent.h"

#include <algorithm>
#include <cmath>

namespace {

// Edge strip, in points, that resizes rather than moves; anchorAt caps it at a third of the view's
// size.
constexpr CGFloat kBorderBand = 20;
constexpr CGFloat kGripRadius = 4.5;

// The frame and grips drawn over the content while handles show.
class ResizeHandlesView : public UIView {
public:
    using UIView::UIView;
    // Strokes the inset frame in white, then in half-transparent black one point inside it. Grips
    // go at the four corners and the four edge midpoints; i == 1, j == 1 is the centre and is
    // skipped.
    void drawRect(CGRect) override {
        CGContextRef c = UIGraphicsGetCurrentContext();
        if (!c) return;
        CGRect b = CGRectInset(bounds(), kGripRadius, kGripRadius);
        CGContextSetLineWidth(c, 1);
        CGContextSetRGBStrokeColor(c, 1, 1, 1, 0.9);
        CGContextStrokeRect(c, b);
        CGContextSetRGBStrokeColor(c, 0, 0, 0, 0.5);
        CGContextStrokeRect(c, CGRectInset(b, 1, 1));
        CGFloat xs[3] = {CGRectGetMinX(b), CGRectGetMidX(b), CGRectGetMaxX(b)};
        CGFloat ys[3] = {CGRectGetMinY(b), CGRectGetMidY(b), CGRectGetMaxY(b)};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                if (i == 1 && j == 1) continue;
                CGRect grip{{xs[i] - kGripRadius, ys[j] - kGripRadius}, {2 * kGripRadius, 2 * kGripRadius}};
                CGContextSetRGBFillColor(c, 0.15, 0.45, 0.95, 1);
                CGContextFillEllipseInRect(c, grip);
                CGContextSetRGBStrokeColor(c, 1, 1, 1, 1);
                CGContextStrokeEllipseInRect(c, grip);
            }
    }
};

} // namespace

UIUserResizableView::UIUserResizableView(CGRect frame) : UIView(frame) {}

// Creates the overlay once, ignoring touches so they reach this view, and hidden unless handles
// are already on. Bringing it to the front on every call keeps content inserted at index 0 beneath
// it.
void UIUserResizableView::ensureHandles() {
    if (!handles_) {
        handles_ = std::make_shared<ResizeHandlesView>(bounds());
        handles_->setUserInteractionEnabled(false);
        handles_->setHidden(!handlesShown_);
    }
    if (handles_->superview().get() != this) addSubview(handles_);
    bringSubviewToFront(handles_);
}

// Old content is removed only when a different view replaces it. A null view just empties the slot
// but still makes the overlay.
void UIUserResizableView::setContentView(const std::shared_ptr<UIView>& view) {
    if (contentView_ && contentView_ != view) contentView_->removeFromSuperview();
    contentView_ = view;
    if (view) {
        view->setFrame(bounds());
        insertSubview_atIndex(view, 0);
    }
    ensureHandles();
}

void UIUserResizableView::showEditingHandles() {
    handlesShown_ = true;
    ensureHandles();
    handles_->setHidden(false);
}

void UIUserResizableView::hideEditingHandles() {
    handlesShown_ = false;
    if (handles_) handles_->setHidden(true);
}

bool UIUserResizableView::isShowingEditingHandles() const { return handlesShown_; }

// Lays out at once, so content and overlay follow every drag step.
void UIUserResizableView::setFrame(CGRect frame) {
    UIView::setFrame(frame);
    layoutSubviews();
}

void UIUserResizableView::setBounds(CGRect bounds) {
    UIView::setBounds(bounds);
    layoutSubviews();
}

void UIUserResizableView::layoutSubviews() {
    if (contentView_) contentView_->setFrame(bounds());
    if (handles_) handles_->setFrame(bounds());
}

// A band is at most a third of the size, so left and right, or top and bottom, never both hold;
// all four edges come only from the middle case. Example: width 45 gives bandX 15, so x 10 grabs
// the left edge and x 20 moves the view.
UIUserResizableView::Anchor UIUserResizableView::anchorAt(CGPoint p) const {
    CGRect b = bounds();
    // On a small view the band shrinks so that the middle still moves the view.
    CGFloat bandX = std::min(kBorderBand, b.size.width / 3), bandY = std::min(kBorderBand, b.size.height / 3);
    Anchor a;
    a.left = p.x < b.origin.x + bandX;
    a.right = p.x > CGRectGetMaxX(b) - bandX;
    a.top = p.y < b.origin.y + bandY;
    a.bottom = p.y > CGRectGetMaxY(b) - bandY;
    if (!a.left && !a.right && !a.top && !a.bottom) return {true, true, true, true};
    return a;
}

void UIUserResizableView::touchesBegan_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>&) {
    // touch_ is weak, so a touch object that has gone away no longer blocks new ones.
    if (touch_.lock() || touches.empty()) return; // one finger at a time
    auto touch = touches.front();
    auto self = std::static_pointer_cast<UIUserResizableView>(selfView());
    touch_ = touch;
    anchor_ = anchorAt(touch->locationInView(self));
    // Taken in super view coordinates, like the frame being changed, because this view's own
    // coordinates shift as it moves during the drag.
    touchStart_ = touch->locationInView(superview());
    frameStart_ = frame();
    if (auto d = delegate()) d->userResizableViewDidBeginEditing(self);
    showEditingHandles();
}

void UIUserResizableView::touchesMoved_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>&) {
    auto touch = touch_.lock();
    if (!touch || std::find(touches.begin(), touches.end(), touch) == touches.end()) return;
    auto parent = superview();
    CGPoint now = touch->locationInView(parent);
    CGFloat dx = now.x - touchStart_.x, dy = now.y - touchStart_.y;
    // Without a super view, or with the limit off, these bounds are too wide for the clamps below
    // to bite.
    CGRect limits = parent && preventsOutside_ ? parent->bounds() : CGRect{{-1e9, -1e9}, {2e9, 2e9}};
    CGFloat x0 = frameStart_.origin.x, y0 = frameStart_.origin.y;
    CGFloat x1 = CGRectGetMaxX(frameStart_), y1 = CGRectGetMaxY(frameStart_);

    if (anchor_.moves()) {
        CGFloat w = frameStart_.size.width, h = frameStart_.size.height;
        // The upper bound never falls below the lower, so std::clamp stays valid when the view is
        // wider than the limits. Example: limits 0 to 320, width 100, x0 50, dx 300 gives
        // clamp(350, 0, 220) = 220.
        CGFloat x = std::clamp(x0 + dx, CGRectGetMinX(limits), std::max(CGRectGetMinX(limits), CGRectGetMaxX(limits) - w));
        CGFloat y = std::clamp(y0 + dy, CGRectGetMinY(limits), std::max(CGRectGetMinY(limits), CGRectGetMaxY(limits) - h));
        setFrame({{x, y}, {w, h}});
        return;
    }
    // Each dragged edge follows the finger, stopping at the super view's edge and at the
    // minimum size measured from the opposite edge.
    // The minimum size wins over the edge when both cannot hold (a view made smaller than the minimum).
    if (anchor_.left) x0 = std::min(std::max(x0 + dx, CGRectGetMinX(limits)), x1 - minWidth_);
    if (anchor_.right) x1 = std::max(std::min(x1 + dx, CGRectGetMaxX(limits)), x0 + minWidth_);
    if (anchor_.top) y0 = std::min(std::max(y0 + dy, CGRectGetMinY(limits)), y1 - minHeight_);
    if (anchor_.bottom) y1 = std::max(std::min(y1 + dy, CGRectGetMaxY(limits)), y0 + minHeight_);
    setFrame({{x0, y0}, {std::max<CGFloat>(0, x1 - x0), std::max<CGFloat>(0, y1 - y0)}});
}

// Ends only on the tracked touch. The handles stay shown, and clearing touch_ lets the next finger
// begin.
void UIUserResizableView::endEditing(const UITouchSet& touches) {
    auto touch = touch_.lock();
    if (!touch || std::find(touches.begin(), touches.end(), touch) == touches.end()) return;
    touch_.reset();
    if (auto d = delegate()) d->userResizableViewDidEndEditing(std::static_pointer_cast<UIUserResizableView>(selfView()));
}

void UIUserResizableView::touchesEnded_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>&) {
    endEditing(touches);
}

void UIUserResizableView::touchesCancelled_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>&) {
    endEditing(touches);
}

std::string UIUserResizableView::description() const {
    CGRect f = frame();
    return NSStringWithFormat("<UIUserResizableView frame = (%g %g; %g %g)>", f.origin.x, f.origin.y, f.size.width,
                              f.size.height);
}
