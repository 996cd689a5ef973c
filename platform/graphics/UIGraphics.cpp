/*
 * Keeps a per-thread stack of drawing contexts that holds both offscreen image contexts and
 * contexts pushed by the caller, and reports the top one as current. Begin and End pair image
 * contexts, and Push and Pop pair the others. Each pop removes only the kind it matches, so a
 * mismatched call leaves the stack as it was. The two rect helpers draw into whichever context is
 * on top.
 */
#include "platform/graphics/UIGraphics.h"

#include "platform/foundation/NSLog.h"
#include "platform/graphics/CGContextPrivate.h"
#include "platform/graphics/UIImage.h"

#include <atomic>
#include <cmath>
#include <vector>

namespace {

// One stack slot: context is null when an image context could not be made, and scale matters only
// for image contexts.
struct Entry {
    CGContextRef context;
    bool imageContext = false;
    CGFloat scale = 1;
};

// Each thread draws into its own stack of contexts, as the platform keeps them.
std::vector<Entry>& stack() {
    thread_local std::vector<Entry> entries;
    return entries;
}

// Shared by every thread, unlike the stack; it starts at 2 and accepts only finite positive
// values.
std::atomic<double> mainScreenScale{2.0};

} // namespace

void UIGraphicsSetMainScreenScale(CGFloat scale) {
    if (std::isfinite(scale) && scale > 0) mainScreenScale = scale;
}

CGFloat UIGraphicsGetMainScreenScale() { return mainScreenScale; }

// Passes scale 1 explicitly, so this form does not use the main screen scale.
void UIGraphicsBeginImageContext(CGSize size) { UIGraphicsBeginImageContextWithOptions(size, false, 1); }

void UIGraphicsBeginImageContextWithOptions(CGSize size, bool opaque, CGFloat scale) {
    if (!(std::isfinite(scale) && scale > 0)) scale = UIGraphicsGetMainScreenScale();
    Entry entry{nullptr, true, scale};
    const double pw = size.width * scale, ph = size.height * scale;
    // Whole pixels, rounded to the nearest; the base transform stretches the point rectangle by
    // the sub-pixel difference so the drawing covers every pixel and no edge row stays half empty.
    if (std::isfinite(pw) && std::isfinite(ph) && size.width > 0 && size.height > 0 && pw < 32768 && ph < 32768) {
        // Example: 10.3 x 5 points at scale 2 is 20.6 x 10 pixels, made 21 x 10, so the base scale
        // is about 2.039 by 2. A size that rounds to 0 still gets one pixel.
        const double pixelW = std::max(1.0, std::round(pw)), pixelH = std::max(1.0, std::round(ph));
        cairo_matrix_t base;
        cairo_matrix_init_scale(&base, pixelW / size.width, pixelH / size.height);
        entry.context = CGImageContextCreate(static_cast<size_t>(pixelW), static_cast<size_t>(pixelH), opaque, base);
    }
    if (!entry.context)
        NSLog("UIGraphicsBeginImageContext: invalid size %g x %g at scale %g", size.width, size.height, scale);
    // The entry is pushed even when creation failed, so the matching End stays balanced and the
    // current context reads as null meanwhile.
    stack().push_back(std::move(entry));
}

CGContextRef UIGraphicsGetCurrentContext() { return stack().empty() ? nullptr : stack().back().context; }

std::shared_ptr<UIImage> UIGraphicsGetImageFromCurrentImageContext() {
    if (stack().empty() || !stack().back().imageContext) return nullptr;
    const Entry& e = stack().back();
    return UIImage::imageWithCGImage_scale_orientation(CGBitmapContextCreateImage(e.context), e.scale,
                                                       UIImageOrientationUp);
}

void UIGraphicsEndImageContext() {
    if (!stack().empty() && stack().back().imageContext) stack().pop_back();
}

void UIGraphicsPushContext(const CGContextRef& c) { stack().push_back(Entry{c, false, 1}); }

void UIGraphicsPopContext() {
    if (!stack().empty() && !stack().back().imageContext) stack().pop_back();
}

void UIRectFill(CGRect rect) {
    CGContextRef c = UIGraphicsGetCurrentContext();
    if (!c) return;
    CGContextSaveGState(c);
    // Copy mode replaces the pixels, alpha included, instead of blending over them; restoring the
    // state gives the caller back its own blend mode.
    CGContextSetBlendMode(c, kCGBlendModeCopy);
    CGContextFillRect(c, rect);
    CGContextRestoreGState(c);
}

void UIRectFrame(CGRect rect) {
    CGContextRef c = UIGraphicsGetCurrentContext();
    if (!c) return;
    rect = CGRectStandardize(rect);
    // Four one-point bands along the inside of the edges, in the fill colour.
    CGContextFillRect(c, CGRectMake(rect.origin.x, rect.origin.y, rect.size.width, 1));
    CGContextFillRect(c, CGRectMake(rect.origin.x, CGRectGetMaxY(rect) - 1, rect.size.width, 1));
    // The side bands start one point down and are two points shorter, so no corner pixel is filled
    // twice, which would darken the corners with a translucent colour.
    CGContextFillRect(c, CGRectMake(rect.origin.x, rect.origin.y + 1, 1, rect.size.height - 2));
    CGContextFillRect(c, CGRectMake(CGRectGetMaxX(rect) - 1, rect.origin.y + 1, 1, rect.size.height - 2));
}
