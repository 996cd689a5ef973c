/*
 * A one-line text field built on the shared text input. Its text is drawn shifted left by
 * scrollX_, inset by kTextPadding and centred vertically on the font's line height. After each
 * input change, textInputDidChange sends editing changed if the text changed. It then slides
 * scrollX_ to keep the caret in view while focused, or resets it when not. A touch down focuses
 * the field and places the caret; dragging extends the selection.
 */
#include "platform/ui/UITextField.h"

#include "platform/foundation/NSLog.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UITextLayout.h"
#include "platform/ui/UIEvent.h"

#include <algorithm>
#include <cmath>

UITextField::UITextField() : UITextField(CGRectZero) {}

UITextField::UITextField(CGRect frame) : UIControl(frame), UITextInput(false) {}

CGPoint UITextField::textOrigin() const {
    return {kTextPadding - scrollX_, std::floor((bounds().size.height - font()->lineHeight()) / 2)};
}

void UITextField::textInputDidChange(bool textChanged) {
    if (textChanged) sendActionsForControlEvents(UIControlEventEditingChanged);
    if (keepScroll_) return;
    if (!isFirstResponder()) {
        scrollX_ = 0; // a field one is not typing into shows how its text begins
        return;
    }
    // Slide the text so that the caret stays between the paddings.
    const CGFloat visible = std::max<CGFloat>(0, bounds().size.width - 2 * kTextPadding);
    // For example, with 180 visible and the caret at 200 in text coordinates, scrollX_ goes from 0
    // to 20.
    const CGFloat caret = caretRect().origin.x + 1 - textOrigin().x; // in the text's own coordinates
    if (caret - scrollX_ > visible) scrollX_ = caret - visible;
    if (caret < scrollX_) scrollX_ = caret;
    // The upper bound stops scrolling past the farther of the caret and the text's end, leaving no
    // blank gap on the right.
    scrollX_ = std::clamp<CGFloat>(scrollX_, 0, std::max<CGFloat>(0, std::max(caret, textLayout().size().width) - visible));
}

void UITextField::touchesBegan_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) {
    UIControl::touchesBegan_withEvent(touches, event);
    if (!isTracking() || touches.empty()) return;
    const auto& touch = touches.front();
    const CGPoint at = touch->locationInView(selfView());
    // While focusing, any textInputDidChange that runs leaves scrollX_ alone. The tap then lands
    // on the text where it was shown.
    keepScroll_ = true;
    const bool focused = becomeFirstResponder();
    keepScroll_ = false;
    if (focused) touchDownInText(at, touch->tapCount());
}

void UITextField::touchesMoved_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) {
    UIControl::touchesMoved_withEvent(touches, event);
    if (!isTracking() || !isFirstResponder() || touches.empty()) return;
    extendSelectionToPoint(touches.front()->locationInView(selfView()));
}

bool UITextField::keepsTouchFromScrollViews(const std::shared_ptr<UITouch>&) const {
    // While the field is tracking and focused, the touch stays here rather than going to enclosing
    // scroll views, so a drag selects text.
    return isTracking() && isFirstResponder();
}

void UITextField::drawRect(CGRect) {
    const CGRect b = bounds();
    drawTextInput(UIGraphicsGetCurrentContext(), CGRectMake(b.origin.x + kTextPadding - 1, b.origin.y,
                                                            std::max<CGFloat>(0, b.size.width - 2 * kTextPadding + 2),
                                                            b.size.height));
}

std::string UITextField::description() const {
    CGRect f = frame();
    return NSStringWithFormat("<UITextField frame = (%g %g; %g %g) text = '%s'>", f.origin.x, f.origin.y, f.size.width,
                              f.size.height, text().c_str());
}
