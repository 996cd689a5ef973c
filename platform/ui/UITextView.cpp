/*
 * Hosts a multi-line UITextInput inside a UIScrollView: the text is drawn offset by kTextInset,
 * the content size follows the laid-out text after each layout pass and each edit, and while the
 * view is focused it scrolls to keep the caret within the inset. A touch that starts on the text's
 * lines is claimed as the selecting touch, which places the caret and selects by dragging, and is
 * kept from enclosing scroll views. Other touches go to the scroll view, and one of them that ends
 * without dragging focuses the view and places the caret.
 */
#include "platform/ui/UITextView.h"

#include "platform/foundation/NSLog.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UITextLayout.h"
#include "platform/ui/UIEvent.h"

#include <algorithm>
#include <cmath>

UITextView::UITextView() : UITextView(CGRectZero) {}

UITextView::UITextView(CGRect frame) : UIScrollView(frame), UITextInput(true) {}

// Kept at 1 or more so a narrow view still lays out; a view 100 wide wraps at 88.
CGFloat UITextView::textContainerWidth() const { return std::max<CGFloat>(1, bounds().size.width - 2 * kTextInset); }

CGSize UITextView::sizeThatFits(CGSize size) const {
    const CGFloat width = std::max<CGFloat>(1, size.width - 2 * kTextInset);
    // Uses a fresh layout of the committed text at the proposed width rather than the cached one;
    // the width returned is the one given.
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

// Every change updates the size and the scroll position, whether or not the text itself changed.
void UITextView::textInputDidChange(bool) {
    updateContentSize();
    CGPoint offset = contentOffset();
    if (isFirstResponder()) {
        // The caret stays in sight, with the inset around it.
        const CGRect caret = caretRect();
        const CGFloat height = bounds().size.height;
        // For example, with a view 100 high at offset 0 and a caret 20 high at y 110, the bottom
        // 130 plus 6 passes 100, so the offset becomes 36.
        if (caret.origin.y - kTextInset < offset.y) offset.y = caret.origin.y - kTextInset;
        else if (CGRectGetMaxY(caret) + kTextInset > offset.y + height) offset.y = CGRectGetMaxY(caret) + kTextInset - height;
    }
    // Clamped even when unfocused, so that text which shrank leaves no offset past the content.
    offset.y = std::clamp<CGFloat>(offset.y, 0, maximumContentOffset().y);
    setContentOffset(offset);
}

void UITextView::drawRect(CGRect) { drawTextInput(UIGraphicsGetCurrentContext(), bounds()); }

bool UITextView::isSelecting(const UITouchSet& touches) const {
    auto touch = selectingTouch_.lock();
    return touch && std::find(touches.begin(), touches.end(), touch) != touches.end();
}

bool UITextView::keepsTouchFromScrollViews(const std::shared_ptr<UITouch>& touch) const {
    return touch && touch == selectingTouch_.lock();
}

void UITextView::touchesBegan_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) {
    // Only one selecting touch at a time, only the first touch of the set, and only when it began
    // on this view itself.
    if (!touches.empty() && !selectingTouch_.lock() && touches.front()->view().get() == this && canBecomeFirstResponder()) {
        const auto& touch = touches.front();
        const CGPoint at = touch->locationInView(selfView());
        if (isPointInText(at)) {
            // The touch is claimed even if focus is refused; its moves then change nothing,
            // because isFirstResponder is false.
            selectingTouch_ = touch;
            if (becomeFirstResponder()) touchDownInText(at, touch->tapCount());
            return;
        }
    }
    UIScrollView::touchesBegan_withEvent(touches, event);
}

void UITextView::touchesMoved_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) {
    if (!isSelecting(touches)) return UIScrollView::touchesMoved_withEvent(touches, event);
    if (isFirstResponder()) extendSelectionToPoint(selectingTouch_.lock()->locationInView(selfView()));
}

void UITextView::touchesCancelled_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) {
    if (!isSelecting(touches)) return UIScrollView::touchesCancelled_withEvent(touches, event);
    selectingTouch_.reset();
}

void UITextView::touchesEnded_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) {
    if (isSelecting(touches)) {
        selectingTouch_.reset();
        return;
    }
    // Read before the scroll view handles the end of the touch, which may clear its dragging
    // state.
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
