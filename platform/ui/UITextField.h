#pragma once
// A one-line editable text, centred vertically; a text wider than
// the field slides sideways to keep the caret in sight while it has focus, and shows its start
// without. A finger down gives it focus and puts the caret where it is (a double tap selects the
// word there), and dragged on selects; every change of its text fires
// UIControlEventEditingChanged. Enter starts no new line (UITextInput has the editing).
#include "platform/ui/UIControl.h"
#include "platform/ui/UITextInput.h"

inline constexpr UIControlEvents UIControlEventEditingChanged = 1 << 17;  // 131072

class UITextField : public UIControl, public UITextInput {
public:
    // Between the field's sides and its text.
    static constexpr CGFloat kTextPadding = 2;

    UITextField();
    explicit UITextField(CGRect frame);

    bool canBecomeFirstResponder() const override { return isEditable() && isEnabled(); }
    void firstResponderDidChange(bool isFirstResponder) override { focusDidChange(isFirstResponder); }

    void touchesBegan_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
    void touchesMoved_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
    bool keepsTouchFromScrollViews(const std::shared_ptr<UITouch>& touch) const override;
    void drawRect(CGRect rect) override;
    std::string description() const override;

protected:
    CGPoint textOrigin() const override;
    CGFloat textWidth() const override { return 0; }
    void textInputDidChange(bool textChanged) override;

private:
    CGFloat scrollX_ = 0; // how far the text has slid left
    bool keepScroll_ = false; // while focus comes with a finger on the text as it shows
};
