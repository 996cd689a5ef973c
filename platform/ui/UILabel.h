#pragma once
// A label: one block of text, centred vertically in its bounds. Labels take no touches, so a
// touch on one goes to what lies behind it.
#include "platform/graphics/UIStringDrawing.h"
#include "platform/ui/UIView.h"

#include <string>

class UIFont;
class UIColor;

class UILabel : public UIView {
public:
    UILabel();
    explicit UILabel(CGRect frame);

    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }
    // System font of 17 points when never set.
    std::shared_ptr<UIFont> font() const;
    void setFont(std::shared_ptr<UIFont> font) { font_ = std::move(font); }
    // Black when never set.
    std::shared_ptr<UIColor> textColor() const;
    void setTextColor(std::shared_ptr<UIColor> color) { textColor_ = std::move(color); }
    NSTextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(NSTextAlignment alignment) { alignment_ = alignment; }
    NSLineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(NSLineBreakMode mode) { lineBreakMode_ = mode; }
    int32_t numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int32_t lines) { numberOfLines_ = lines < 0 ? 0 : lines; }
    // A shadow copy of the text drawn at shadowOffset under it; none when no colour is set.
    const std::shared_ptr<UIColor>& shadowColor() const { return shadowColor_; }
    void setShadowColor(std::shared_ptr<UIColor> color) { shadowColor_ = std::move(color); }
    CGSize shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(CGSize offset) { shadowOffset_ = offset; }

    CGSize sizeThatFits(CGSize size) const override;
    void drawRect(CGRect rect) override;
    std::string description() const override;

    // Where the text is drawn in the label's bounds (empty text: a zero-size rectangle).
    CGRect textRect() const;

private:
    UITextStyle style() const;

    std::string text_;
    std::shared_ptr<UIFont> font_;
    std::shared_ptr<UIColor> textColor_;
    NSTextAlignment alignment_ = NSTextAlignmentLeft;
    NSLineBreakMode lineBreakMode_ = NSLineBreakByTruncatingTail;
    int32_t numberOfLines_ = 1;
    std::shared_ptr<UIColor> shadowColor_;
    CGSize shadowOffset_{0, -1};
};
