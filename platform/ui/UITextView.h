#pragma once
// A scrolling, editable block of text: lines wrap at the view's width, Enter starts a new one,
// and a text taller than the view scrolls inside it, following the caret while it is typed into.
// A finger down on the text gives it focus and puts the caret there (a double tap selects the
// word there), and dragged on selects; a finger that begins in the room below the text drags
// the content, and a tap there gives focus with the caret nearest to it (UITextInput has the
// editing).
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UITextInput.h"

class UITextView : public UIScrollView, public UITextInput {
public:
    // Between the view's edges and its text.
    static constexpr CGFloat kTextInset = 6;

    UITextView();
    explicit UITextView(CGRect frame);

    // The width the text wraps at: the view's, less the insets.
    CGFloat textContainerWidth() const;
    // What the text needs at size.width to show whole, insets included.
    CGSize sizeThatFits(CGSize size) const override;

    bool canBecomeFirstResponder() const override { return isEditable(); }
    void firstResponderDidChange(bool isFirstResponder) override { focusDidChange(isFirstResponder); }

    void layoutSubviews() override;
    void drawRect(CGRect rect) override;
    void touchesBegan_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
    void touchesMoved_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
    void touchesEnded_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
    void touchesCancelled_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
    bool keepsTouchFromScrollViews(const std::shared_ptr<UITouch>& touch) const override;
    std::string description() const override;

protected:
    CGPoint textOrigin() const override { return {kTextInset, kTextInset}; }
    CGFloat textWidth() const override { return textContainerWidth(); }
    void textInputDidChange(bool textChanged) override;

private:
    void updateContentSize();
    // Whether the touch is the finger that selects.
    bool isSelecting(const UITouchSet& touches) const;

    std::weak_ptr<UITouch> selectingTouch_;
};
