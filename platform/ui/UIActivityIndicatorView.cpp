/*
 * Draws a twelve-spoke activity wheel. startAnimating records the main run loop's time and shows
 * the view. drawRect derives the brightest spoke from the time elapsed since then, twelve steps
 * per second, and fades the spokes behind it. stopAnimating and setHidesWhenStopped decide between
 * them whether a stopped wheel stays visible.
 */
#include "platform/ui/UIActivityIndicatorView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIGraphics.h"

#include <cmath>
#include <numbers>

// The large style is 37 by 37 points; the other styles are 20 by 20.
UIActivityIndicatorView::UIActivityIndicatorView(UIActivityIndicatorViewStyle style)
    : UIView(style == UIActivityIndicatorViewStyleWhiteLarge ? CGRectMake(0, 0, 37, 37) : CGRectMake(0, 0, 20, 20)),
      style_(style) {
    setUserInteractionEnabled(false);
    // Starts hidden, matching hidesWhenStopped_'s default of true.
    setHidden(true);
}

void UIActivityIndicatorView::startAnimating() {
    // A repeated start keeps the first start time, so the spin does not jump.
    if (animating_) return;
    animating_ = true;
    startTime_ = NSRunLoop::mainRunLoop().now();
    setHidden(false);
}

void UIActivityIndicatorView::stopAnimating() {
    animating_ = false;
    if (hidesWhenStopped_) setHidden(true);
}

void UIActivityIndicatorView::setHidesWhenStopped(bool hides) {
    hidesWhenStopped_ = hides;
    // While animating, the new setting only takes effect at the next stopAnimating.
    if (!animating_) setHidden(hides);
}

std::shared_ptr<UIColor> UIActivityIndicatorView::color() const {
    if (color_) return color_;
    return style_ == UIActivityIndicatorViewStyleGray ? UIColor::grayColor() : UIColor::whiteColor();
}

void UIActivityIndicatorView::drawRect(CGRect) {
    CGContextRef c = UIGraphicsGetCurrentContext();
    if (!c) return;
    CGRect b = bounds();
    CGPoint mid{CGRectGetMidX(b), CGRectGetMidY(b)};
    CGFloat outer = std::min(b.size.width, b.size.height) / 2;
    CGFloat inner = outer * 0.45;
    auto base = color();
    // The spoke at the head is full colour; the ones behind it fade out.
    int head = animating_ ? static_cast<int>(std::floor((NSRunLoop::mainRunLoop().now() - startTime_) * 12)) % 12 : 0;
    // The line is at least 2 wide; for a 37-point wheel, outer is 18.5 and the width is about 3.3.
    CGContextSetLineWidth(c, std::max<CGFloat>(2, outer * 0.18));
    CGContextSetLineCap(c, kCGLineCapRound);
    for (int i = 0; i < 12; ++i) {
        // Spoke 0 sits at −π/2 and each following spoke is 30° further on.
        double angle = 2 * std::numbers::pi * i / 12 - std::numbers::pi / 2;
        int behind = (head - i + 12) % 12;
        // behind runs from 0 at the head to 11, so alpha falls from 1 to about 0.27.
        CGFloat alpha = 1.0 - behind / 12.0 * 0.8;
        CGContextSetRGBStrokeColor(c, base->red(), base->green(), base->blue(), alpha * base->alpha());
        CGContextMoveToPoint(c, mid.x + inner * std::cos(angle), mid.y + inner * std::sin(angle));
        CGContextAddLineToPoint(c, mid.x + outer * 0.9 * std::cos(angle), mid.y + outer * 0.9 * std::sin(angle));
        CGContextStrokePath(c);
    }
}
