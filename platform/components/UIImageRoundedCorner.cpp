/*
 * Redraws the picture into a new transparent context of its own size and scale, clipped to a
 * rounded rectangle inset by the border.
 */
#include "platform/components/UIImageRoundedCorner.h"

#include "platform/graphics/UIGraphics.h"
#include "platform/ui/UIBezierPath.h"

#include <algorithm>

std::shared_ptr<UIImage> roundedCornerImage_borderSize(const std::shared_ptr<UIImage>& image, int32_t cornerSize,
                                                       int32_t borderSize) {
    if (!image) return nullptr;
    const CGSize size = image->size();
    if (!(size.width > 0 && size.height > 0)) return nullptr;
    const CGFloat border = std::max<CGFloat>(0, borderSize);
    // For a 100x60 picture with border 5, the inner rectangle is 90x50 at (5,5), and the radius is
    // cut to at most 25.
    const CGRect inner = CGRectMake(border, border, size.width - 2 * border, size.height - 2 * border);
    UIGraphicsBeginImageContextWithOptions(size, false, image->scale());
    CGContextRef context = UIGraphicsGetCurrentContext();
    // A border of half the shorter side or more leaves no inner area; nothing is drawn, and the
    // result is an entirely transparent picture of the original size.
    if (inner.size.width > 0 && inner.size.height > 0) {
        // Clamped to the shorter side here: the path would round a long side's corners further.
        const CGFloat radius = std::clamp<CGFloat>(cornerSize, 0, std::min(inner.size.width, inner.size.height) / 2);
        CGContextBeginPath(context);
        UIBezierPath::bezierPathWithRoundedRect_cornerRadius(inner, radius)->addToContext(context);
        CGContextClip(context);
        // The whole picture is drawn at full size, so the border hides its edges rather than
        // shrinking it.
        image->drawInRect(CGRectMake(0, 0, size.width, size.height));
    }
    std::shared_ptr<UIImage> rounded = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return rounded;
}
