/*
 * Keeps at most one busy overlay, tracked by a weak pointer in a function-local static.
 * showInView_withText first drops any current overlay without a fade, then builds a new one sized
 * to the target view's bounds, sets its text, starts its spinner, lays it out, adds it and records
 * it as current. layoutSubviews places the spinner and label inside boxRect, and drawRect fills
 * that same rectangle, so the drawn box and its contents always line up.
 */
#include "platform/components/UIActivityOverlayView.h"

#include "platform/foundation/NSLog.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/ui/UIActivityIndicatorView.h"
#include "platform/ui/UIBezierPath.h"
#include "platform/ui/UILabel.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kFadeSeconds = 0.3;
constexpr CGFloat kBoxMinWidth = 120;
constexpr CGFloat kBoxHeight = 100;

// Weak, so the tracker never keeps an overlay alive by itself; currentOverlay gives nullptr once
// nothing else holds it.
std::weak_ptr<UIActivityOverlayView>& current() {
    static std::weak_ptr<UIActivityOverlayView> overlay;
    return overlay;
}

} // namespace

std::shared_ptr<UIActivityOverlayView> UIActivityOverlayView::currentOverlay() { return current().lock(); }

std::shared_ptr<UIActivityOverlayView> UIActivityOverlayView::showInView_withText(const std::shared_ptr<UIView>& view,
                                                                                  const std::string& text) {
    if (!view) return nullptr;
    removeCurrentOverlay(false);
    auto overlay = std::make_shared<UIActivityOverlayView>(view->bounds());
    overlay->label_->setText(text);
    overlay->indicator_->startAnimating();
    overlay->layoutSubviews();
    view->addSubview(overlay);
    current() = overlay;
    return overlay;
}

void UIActivityOverlayView::removeCurrentOverlay(bool animated) {
    auto overlay = current().lock();
    // Cleared before the fade starts, so a show or remove during the fade leaves the fading
    // overlay alone.
    current().reset();
    if (!overlay) return;
    // Touches reach the screen again at once; the fade is only for the eye.
    overlay->setUserInteractionEnabled(false);
    // With no superview there is nothing to fade, so the overlay is taken away at once.
    if (!animated || !overlay->superview()) {
        overlay->removeFromSuperview();
        return;
    }
    // The completion keeps its own reference, so the overlay lives until the fade has ended.
    UIView::animateWithDuration_animations_completion(
        kFadeSeconds, [&] { overlay->setAlpha(0); }, [overlay](bool) { overlay->removeFromSuperview(); });
}

UIActivityOverlayView::UIActivityOverlayView(CGRect frame) : UITouchSwallowingView(frame) {
    setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    indicator_ = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyleWhiteLarge);
    label_ = std::make_shared<UILabel>();
    label_->setTextColor(UIColor::whiteColor());
    label_->setFont(UIFont::boldSystemFontOfSize(15));
    label_->setTextAlignment(NSTextAlignmentCenter);
}

std::string UIActivityOverlayView::text() const { return label_->text(); }

CGRect UIActivityOverlayView::boxRect() const {
    CGRect b = bounds();
    CGFloat textWidth = label_->text().empty() ? 0 : label_->sizeThatFits(b.size).width;
    // Text width plus 30, at least 120, and no wider than the view minus 40 (but never under 120).
    // For a 320-wide view and 200-wide text: max(120, 230) = 230 and min(230, 280) = 230, so x =
    // floor(90 / 2) = 45. For a 100-wide view the box stays 120 wide and x = -10.
    CGFloat w = std::min(std::max(kBoxMinWidth, textWidth + 30), std::max<CGFloat>(kBoxMinWidth, b.size.width - 40));
    return {{std::floor((b.size.width - w) / 2), std::floor((b.size.height - kBoxHeight) / 2)}, {w, kBoxHeight}};
}

void UIActivityOverlayView::layoutSubviews() {
    if (indicator_->superview().get() != this) addSubview(indicator_);
    if (label_->superview().get() != this) addSubview(label_);
    CGRect box = boxRect();
    CGSize spinner = indicator_->bounds().size;
    // The spinner sits 18 below the box top and the 22-high label at 64, both inside the 100-high
    // box.
    indicator_->setFrame({{CGRectGetMidX(box) - spinner.width / 2, box.origin.y + 18}, spinner});
    label_->setFrame({{box.origin.x + 8, box.origin.y + 64}, {box.size.width - 16, 22}});
}

void UIActivityOverlayView::drawRect(CGRect) {
    CGContextRef c = UIGraphicsGetCurrentContext();
    if (!c) return;
    // Two passes: a light 35% black over the whole view, then a 75% black rounded box.
    CGContextSetRGBFillColor(c, 0, 0, 0, 0.35);
    CGContextFillRect(c, bounds());
    CGContextSetRGBFillColor(c, 0, 0, 0, 0.75);
    CGContextBeginPath(c);
    UIBezierPath::bezierPathWithRoundedRect_cornerRadius(boxRect(), 10)->addToContext(c);
    CGContextFillPath(c);
}

std::string UIActivityOverlayView::description() const {
    return "<UIActivityOverlayView '" + label_->text() + "'>";
}
