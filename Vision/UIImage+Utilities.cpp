/*
 * Splits a picture along a zigzag seam into two clipped halves, crops a picture to fill a size on
 * a transparent canvas (optionally rounded), and draws a line of text onto a picture. Each split
 * half is drawn in its own image context, clipped to a polygon that shares the same seam. The crop
 * computes a cover rectangle and hands the drawing to drawOnTransparentCanvas. The text path
 * renders the picture into a premultiplied bitmap context and draws over it.
 */
#include "Vision/UIImage+Utilities.h"

#include "Vision/TransparentDrawing.h"
#include "platform/components/UIImageRoundedCorner.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIGraphics.h"

#include <cstring>

namespace {

// One half of the split: the path runs from `start` down the zigzag seam to `end`.
std::shared_ptr<UIImage> splitPart(const UIImage& image, CGFloat s, CGPoint start, CGPoint end) {
    const CGSize size = image.size();
    const CGFloat w = size.width, h = size.height;
    // The context is sized in pixels at scale 1; the scale applied next lets the path and the
    // drawing work in points.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(w * s, h * s), false, 1);
    CGContextRef context = UIGraphicsGetCurrentContext();
    CGContextScaleCTM(context, s, s);
    CGContextMoveToPoint(context, start.x, start.y);
    // Eleven seam points alternate about the middle. For w 200 and h 100 they run (90, 0), (110,
    // 10), (90, 20) ... (90, 100), and start and end close the polygon on one side.
    for (int i = 0; i <= 10; ++i) {
        const CGFloat f = i % 2 == 0 ? -1 : 1;
        CGContextAddLineToPoint(context, w / 2 + f * w / 20, i * h / 10);
    }
    CGContextAddLineToPoint(context, end.x, end.y);
    CGContextClosePath(context);
    CGContextClip(context);
    image.drawAtPoint(CGPointMake(0, 0));
    std::shared_ptr<UIImage> drawn = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    // Rewrapped at scale s so that the half keeps the picture's point size.
    return drawn ? UIImage::imageWithCGImage_scale_orientation(drawn->CGImage(), s, UIImageOrientationUp) : nullptr;
}

} // namespace

std::array<std::shared_ptr<UIImage>, 2> UIImage_SplitImageIntoTwoParts::splitImageIntoTwoParts(
    const std::shared_ptr<UIImage>& image) {
    if (!image) return {};
    const CGFloat s = UIGraphicsGetMainScreenScale();
    const CGSize size = image->size();
    return {splitPart(*image, s, CGPointMake(0, 0), CGPointMake(0, size.height)),
            splitPart(*image, s, CGPointMake(size.width, 0), CGPointMake(size.width, size.height))};
}

CGRect UIImage_Cut::coverRect(CGSize picture, CGSize size) {
    const CGFloat a = size.width, b = size.height, w = picture.width, h = picture.height;
    // A 400 x 200 picture in a 100 x 100 size: 1 is not above 2, so it is drawn at (-50, 0) as 200
    // x 100, overflowing by 50 on each side.
    if (a / b > w / h) return CGRectMake(0, (b - a * h / w) / 2, a, a * h / w);
    return CGRectMake((a - b * w / h) / 2, 0, b * w / h, b);
}

std::shared_ptr<UIImage> UIImage_Cut::clipImageWithScaleWithsize(const std::shared_ptr<UIImage>& image, CGSize size) {
    return image ? drawOnTransparentCanvas(image, size, coverRect(image->size(), size)) : nullptr;
}

std::shared_ptr<UIImage> UIImage_Cut::clipImageWithScaleWithsize_roundedCornerImage_borderSize(
    const std::shared_ptr<UIImage>& image, CGSize size, int32_t cornerSize, int32_t borderSize) {
    return roundedCornerImage_borderSize(clipImageWithScaleWithsize(image, size), cornerSize, borderSize);
}

std::shared_ptr<UIImage> UIImage_Text::addText_XPos_YPos_fontName_fontSize_fontColor(
    const std::shared_ptr<UIImage>& image, const std::string& text, int32_t x, int32_t y, const std::string& fontName,
    float fontSize, const std::shared_ptr<UIColor>& fontColor) {
    if (!image) return nullptr;
    const CGSize size = image->size();
    const int W = static_cast<int>(size.width), H = static_cast<int>(size.height);
    if (W <= 0 || H <= 0) return nullptr;
    // The context has its own buffer, 4 bytes per pixel, alpha premultiplied first. The picture is
    // stretched over all of it, so the text coordinates are in truncated points.
    CGContextRef context = CGBitmapContextCreate(nullptr, static_cast<size_t>(W), static_cast<size_t>(H), 8,
                                                 static_cast<size_t>(W) * 4, CGColorSpaceCreateDeviceRGB(),
                                                 kCGImageAlphaPremultipliedFirst);
    if (!context) return nullptr;
    CGContextDrawImage(context, CGRectMake(0, 0, W, H), image->CGImage());
    CGContextSelectFont(context, fontName.c_str(), fontSize, kCGEncodingMacRoman);
    CGContextSetTextDrawingMode(context, kCGTextFill);
    CGContextSetFillColorWithColor(context, fontColor);
    // The bytes up to the first zero, as a C string would end.
    CGContextShowTextAtPoint(context, x, y, text.c_str(), std::strlen(text.c_str()));
    return UIImage::imageWithCGImage(CGBitmapContextCreateImage(context));
}
