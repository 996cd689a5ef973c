#pragma once
// Text measuring and drawing with Pango (shaping, font fallback, CJK).
//
// Text is laid out from the top of the rectangle in y-down user space, so it draws upright in
// image contexts and views; in a y-up bitmap context it comes out mirrored, as on the platform.
#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGGeometry.h"

#include <cstdint>
#include <memory>
#include <string>

class UIFont;
class UIColor;

enum NSTextAlignment : int32_t {
    NSTextAlignmentLeft = 0,
    NSTextAlignmentCenter = 1,
    NSTextAlignmentRight = 2,
};

enum NSLineBreakMode : int32_t {
    NSLineBreakByWordWrapping = 0,
    NSLineBreakByCharWrapping = 1,
    NSLineBreakByClipping = 2,
    NSLineBreakByTruncatingHead = 3,
    NSLineBreakByTruncatingTail = 4,
    NSLineBreakByTruncatingMiddle = 5,
};

// How a block of text is set. numberOfLines 0 means as many as fit; wrapping modes break lines
// at the width (words first, a word longer than the line by characters), truncating modes wrap
// the same way and put "…" in the last line that is shown, clipping keeps whole lines.
struct UITextStyle {
    std::shared_ptr<UIFont> font;   // nullptr: system font of 17 points
    std::shared_ptr<UIColor> color; // nullptr: the context's fill colour
    NSTextAlignment alignment = NSTextAlignmentLeft;
    NSLineBreakMode lineBreakMode = NSLineBreakByTruncatingTail;
    int32_t numberOfLines = 1;
};

// Size in points of the text laid out within maxWidth (0 or less: unlimited) and, when
// maxHeight > 0, only the whole lines that fit in it. Both sides rounded up to whole points.
CGSize UITextMeasure(const std::string& text, const UITextStyle& style, CGFloat maxWidth, CGFloat maxHeight = 0);

// Draws the text into rect of c (clipped to it) from its top edge, aligned within its width.
// Returns the size drawn, as UITextMeasure gives it for the rectangle.
CGSize UITextDraw(const CGContextRef& c, const std::string& text, CGRect rect, const UITextStyle& style);

// The platform's string drawing into the current UIGraphics context with its fill colour.
CGSize sizeWithFont(const std::string& text, const std::shared_ptr<UIFont>& font);
CGSize sizeWithFont_constrainedToSize_lineBreakMode(const std::string& text, const std::shared_ptr<UIFont>& font,
                                                    CGSize size, NSLineBreakMode lineBreakMode);
CGSize drawAtPoint_withFont(const std::string& text, CGPoint point, const std::shared_ptr<UIFont>& font);
CGSize drawInRect_withFont_lineBreakMode_alignment(const std::string& text, CGRect rect,
                                                   const std::shared_ptr<UIFont>& font,
                                                   NSLineBreakMode lineBreakMode, NSTextAlignment alignment);
