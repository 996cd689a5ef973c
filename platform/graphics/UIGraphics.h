#pragma once
// Image contexts and the current drawing context, per thread.
//
// An image context is y-down with the origin at the top-left, measured in points; its bitmap has
// size x scale pixels, each side rounded to the nearest whole pixel (at least one), and the point
// rectangle is stretched by the sub-pixel difference so that it covers the bitmap exactly.
#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGGeometry.h"

#include <memory>

class UIImage;

// Scale 0 means the main screen's scale (see UIGraphicsSetMainScreenScale). A size that is not
// positive gives no context (UIGraphicsGetCurrentContext returns nullptr) and a log line; the
// matching UIGraphicsEndImageContext is still expected.
void UIGraphicsBeginImageContext(CGSize size); // opaque NO, scale 1
void UIGraphicsBeginImageContextWithOptions(CGSize size, bool opaque, CGFloat scale);
// The innermost image context or pushed context of this thread; nullptr when there is none.
CGContextRef UIGraphicsGetCurrentContext();
// The current image context's content as a picture of the context's scale, orientation up.
std::shared_ptr<UIImage> UIGraphicsGetImageFromCurrentImageContext();
void UIGraphicsEndImageContext();

// Makes any context the current one (views draw this way); pops restore the previous one.
void UIGraphicsPushContext(const CGContextRef& c);
void UIGraphicsPopContext();

// Fills rect in the current context with its fill colour, replacing what was there (copy mode).
void UIRectFill(CGRect rect);
// Strokes a one-point frame just inside rect with the current fill colour.
void UIRectFrame(CGRect rect);

// The scale that image contexts of scale 0 use: the main screen's pixels per point (default 2).
void UIGraphicsSetMainScreenScale(CGFloat scale);
CGFloat UIGraphicsGetMainScreenScale();
