#include "platform/ui/UITextView.h"

#include "platform/foundation/NSLog.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UITextLayout.h"
#include "platform/ui/UIEvent.h"

#include <algorithm>
#include <cmath>

UITextView::UITextView() : UITextView(CGRectZero) {}

UITextView::UITextView(CGRect frame) : UIScrollView(frame), UITextInput(true) {}

CGFloat UITextView::textContainerWidth() const { return std::max<CGFloat>(1, bounds().size.width - 2 * kTextInset); }

CGSize UITextView::sizeThatFits(CGSize size) const {
    const CGFloat width = std::max<CGFloat>(1, size.width - 2 * kTextInset);
    const CGSize text = UITextLayout(this->text(), font(), width).size();
    return CGSizeMake(size.width, std::ceil(text.height + 2 * kTextInset));
}

void UITextView::updateContentSize() {
    const CGFloat height = std::ceil(textLayout().size().height + 2 * kTextInset);
    setContentSize(CGSizeMake(bounds().size.width, height));
}

void UITextView::layoutSubviews() {
    UIScrollView::layoutSubviews();
    updateContentSize();
}

void UITextView::textInputDidChange(bool) {
    updateContentSize();
    CGPoint offset = contentOffset();
    if (isFirstResponder()) {
        // The caret stays in sight, with the inset around it.
        const CGRect caret = caretRect();
        const CGFloat height = bounds().size.height;
        if (caret.origin.y - kTextInset < offset.y) offset.y = caret.origin.y - kTextInset;
        else if (CGRectGetMaxY(caret) + kTextInset > offset.y + height) offset.y = CGRectGetMaxY(caret) + kTextInset - height;
    }
    offset.y = std::clamp<CGFloat>(offset.y, 0, maximumContentOffset().y);
    setContentOffset(offset);
}

void UITextView::drawRect(CGRect) { drawTextInput(UIGraphicsGetCurrentContext(), bounds()); }

void UITextView::touchesEnded_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) {
    const bool dragged = isDragging();
    UIScrollView::touchesEnded_withEvent(touches, event);
    if (dragged || touches.empty() || touches.front()->view().get() != this) return;
    // A tap: focus, and the caret where the finger was.
    if (!becomeFirstResponder()) return;
    placeCaretAtPoint(touches.front()->locationInView(selfView()));
}

std::string UITextView::description() const {
    CGRect f = frame();
    return NSStringWithFormat("<UITextView frame = (%g %g; %g %g) text = '%s'>", f.origin.x, f.origin.y, f.size.width,
                              f.size.height, text().c_str());
}
