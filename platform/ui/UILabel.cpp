/*
 * Measures and draws a label's text using one style built from its settings, with a 17-point
 * system font and black standing in for unset ones. sizeThatFits, textRect and drawRect all
 * measure through that same style, so the size a label asks for matches what it draws.
 */
#include "platform/ui/UILabel.h"

#include "platform/foundation/NSLog.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIGraphics.h"

#include <cmath>

UILabel::UILabel() : UILabel(CGRectZero) {}

UILabel::UILabel(CGRect frame) : UIView(frame) { setUserInteractionEnabled(false); }

std::shared_ptr<UIFont> UILabel::font() const { return font_ ? font_ : UIFont::systemFontOfSize(17); }

std::shared_ptr<UIColor> UILabel::textColor() const { return textColor_ ? textColor_ : UIColor::blackColor(); }

UITextStyle UILabel::style() const {
    UITextStyle s;
    s.font = font();
    s.color = textColor();
    s.alignment = alignment_;
    s.lineBreakMode = lineBreakMode_;
    s.numberOfLines = numberOfLines_;
    return s;
}

CGSize UILabel::sizeThatFits(CGSize size) const {
    if (text_.empty()) return CGSizeZero;
    // Single-line labels measure with width 0 instead of the offered width; multi-line labels wrap
    // within the offered width.
    CGFloat width = numberOfLines_ == 1 ? 0 : size.width;
    return UITextMeasure(text_, style(), width);
}

CGRect UILabel::textRect() const {
    CGRect b = bounds();
    if (text_.empty()) return {{0, 0}, {0, 0}};
    // Multi-line text is measured against the bounds' width and height; a single line is measured
    // with a height limit of 0.
    CGSize size = UITextMeasure(text_, style(), b.size.width, numberOfLines_ == 1 ? 0 : b.size.height);
    // Vertically centred; a block taller than the label is clipped evenly at both ends.
    CGFloat y = b.origin.y + std::floor((b.size.height - size.height) / 2);
    // The rectangle spans the full bounds width, so horizontal alignment is left to the text
    // drawing. Example: bounds height 44 and text height 21 give y = floor(11.5) = 11.
    return {{b.origin.x, y}, {b.size.width, size.height}};
}

void UILabel::drawRect(CGRect) {
    if (text_.empty()) return;
    CGContextRef c = UIGraphicsGetCurrentContext();
    if (!c) return;
    CGRect r = textRect();
    // The state is saved so the clip to the bounds is undone at the end and does not affect later
    // drawing in the same context.
    CGContextSaveGState(c);
    CGContextClipToRect(c, bounds());
    // The shadow copy is drawn first, so the text is painted over it.
    if (shadowColor_) {
        UITextStyle shadow = style();
        shadow.color = shadowColor_;
        UITextDraw(c, text_, CGRectOffset(r, shadowOffset_.width, shadowOffset_.height), shadow);
    }
    UITextDraw(c, text_, r, style());
    CGContextRestoreGState(c);
}

std::string UILabel::description() const {
    CGRect f = frame();
    return NSStringWithFormat("<UILabel frame = (%g %g; %g %g) text = '%s'>", f.origin.x, f.origin.y, f.size.width,
                              f.size.height, text_.c_str());
}
