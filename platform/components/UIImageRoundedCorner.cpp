#include "platform/components/UIImageRoundedCorner.h"

#include "platform/graphics/UIGraphics.h"

#include <algorithm>

std::shared_ptr<UIImage> roundedCornerImage_borderSize(const std::shared_ptr<UIImage>& image, int32_t cornerSize,
                                                       int32_t borderSize) {
    if (!image) return nullptr;
    const CGSize size = image->size();
    if (!(size.width > 0 && size.height > 0)) return nullptr;
    const CGFloat border = std::max<CGFloat>(0, borderSize);
    const CGRect inner = CGRectMake(border, border, size.width - 2 * border, size.height - 2 * border);
    UIGraphicsBeginImageContextWithOptions(size, false, image->scale());
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (inner.size.width > 0 && inner.size.height > 0) {
        const CGFloat radius = std::clamp<CGFloat>(cornerSize, 0, std::min(inner.size.width, inner.size.height) / 2);
        const CGFloat left = inner.origin.x, top = inner.origin.y;
        const CGFloat right = left + inner.size.width, bottom = top + inner.size.height;
        CGContextBeginPath(context);
        CGContextMoveToPoint(context, left + radius, top);
        CGContextAddArcToPoint(context, right, top, right, bottom, radius);
        CGContextAddArcToPoint(context, right, bottom, left, bottom, radius);
        CGContextAddArcToPoint(context, left, bottom, left, top, radius);
        CGContextAddArcToPoint(context, left, top, right, top, radius);
        CGContextClosePath(context);
        CGContextClip(context);
        image->drawInRect(CGRectMake(0, 0, size.width, size.height));
    }
    std::shared_ptr<UIImage> rounded = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return rounded;
}
