#pragma once
// A one-line editable text, centred vertically; a text wider than the field slides sideways to
// keep the caret in sight. A tap gives it focus and puts the caret where the finger was; every
// change of its text fires UIControlEventEditingChanged. Enter starts no new line (UITextInput
// has the editing).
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

    void drawRect(CGRect rect) override;
    std::string description() const override;

protected:
    CGPoint textOrigin() const override;
    CGFloat textWidth() const override { return 0; }
    void textInputDidChange(bool textChanged) override;
    void didEndTrackingInside(CGPoint location) override;

private:
    CGFloat scrollX_ = 0; // how far the text has slid left
};
