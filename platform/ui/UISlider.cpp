/*
 * Keeps the slider's value inside its range and turns a finger's horizontal position into a value.
 * A touch that begins or moves goes to follow, which maps x onto a track inset by half a thumb at
 * each end. It fires value changed only when the clamped value actually moved. drawRect uses the
 * same thumb size and inset, so the thumb is drawn where a touch at that value would land.
 */
#include "platform/ui/UISlider.h"

#include "platform/graphics/UIGraphics.h"
#include "platform/ui/UIEvent.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr CGFloat kThumb = 28;

} // namespace

void UISlider::setValue_animated(float value, bool animated) {
    (void)animated;
    if (!std::isfinite(value)) return;
    // Non-finite values are dropped. The upper bound is never below the minimum, so a maximum set
    // under the minimum pins the value to the minimum instead of handing std::clamp an inverted
    // range.
    value_ = std::clamp(value, minimumValue_, std::max(minimumValue_, maximumValue_));
}

void UISlider::setMinimumValue(float value) {
    if (!std::isfinite(value)) return;
    minimumValue_ = value;
    // Setting the current value again re-clamps it into the new range. No value changed event is
    // sent from here.
    setValue(value_);
}

void UISlider::setMaximumValue(float value) {
    if (!std::isfinite(value)) return;
    maximumValue_ = value;
    setValue(value_);
}

void UISlider::follow(const UITouchSet& touches) {
    if (touches.empty()) return;
    const CGFloat x = touches.front()->locationInView(selfView()).x;
    // For example, width 228 gives a track of 200, and a touch at x 114 gives (114 - 14) / 200 =
    // 0.5, so a 0..1 slider moves to 0.5. A width of 28 or less uses 1, so the division never sees
    // zero.
    const CGFloat track = std::max<CGFloat>(1, bounds().size.width - kThumb);
    const float fraction = static_cast<float>(std::clamp<CGFloat>((x - kThumb / 2) / track, 0, 1));
    const float before = value_;
    setValue(minimumValue_ + fraction * (maximumValue_ - minimumValue_));
    // A drag that stays past either end clamps to the same value again and fires nothing.
    if (value_ != before) sendActionsForControlEvents(UIControlEventValueChanged);
}

void UISlider::touchesBegan_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) {
    UIControl::touchesBegan_withEvent(touches, event);
    follow(touches);
}

void UISlider::touchesMoved_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) {
    UIControl::touchesMoved_withEvent(touches, event);
    follow(touches);
}

void UISlider::drawRect(CGRect rect) {
    (void)rect;
    CGContextRef c = UIGraphicsGetCurrentContext();
    const CGSize size = bounds().size;
    const float span = maximumValue_ - minimumValue_;
    // With an empty or inverted range the thumb sits at the left end.
    const CGFloat fraction = span > 0 ? (value_ - minimumValue_) / span : 0;
    const CGFloat thumbX = kThumb / 2 + fraction * std::max<CGFloat>(0, size.width - kThumb);
    CGContextSetRGBFillColor(c, 0.72, 0.72, 0.74, 1);
    CGContextFillRect(c, CGRectMake(kThumb / 2, size.height / 2 - 1, size.width - kThumb, 2));
    CGContextSetRGBFillColor(c, 0, 0.48, 1, 1);
    CGContextFillRect(c, CGRectMake(kThumb / 2, size.height / 2 - 1, thumbX - kThumb / 2, 2));
    CGContextSetRGBFillColor(c, 1, 1, 1, 1);
    CGContextSetRGBStrokeColor(c, 0.6, 0.6, 0.6, 1);
    const CGRect thumb = CGRectMake(thumbX - kThumb / 2, size.height / 2 - kThumb / 2, kThumb, kThumb);
    CGContextFillEllipseInRect(c, thumb);
    CGContextStrokeEllipseInRect(c, thumb);
}
