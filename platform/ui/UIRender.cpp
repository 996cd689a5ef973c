/*
 * Renders view trees into graphics contexts, images and PNG files. drawBody paints one view's
 * background, contents, drawRect output, subviews and border in the view's own coordinates.
 * drawSubtree places each subview with its presentation transform. When a subview has alpha below
 * 1, a mask or a shadow, drawSubtree first renders it into an off-screen image so these effects
 * apply to the whole group. Masks and shadows are applied to 32-bit pixels copied out of that
 * image, which are then turned back into an image. The public entry points lay out the view and
 * draw only its body, so the root's own alpha, transform, mask and shadow are not used.
 */
#include "platform/ui/UIRender.h"

#include "platform/foundation/NSLog.h"
#include "platform/foundation/Paths.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIBezierPath.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Off-screen layers larger than this (in points, per side) are cut down; nothing on a 320-point
// screen needs more, and a runaway frame must not ask for gigabytes.
constexpr CGFloat kMaxLayerSide = 4096;

// A scale of zero or less means the main screen's scale.
CGFloat screenScale(CGFloat scale) { return scale > 0 ? scale : UIScreen::mainScreen()->scale(); }

// The same shape is used for the clip, the background fill and the border, so rounded corners line
// up across all three.
void addViewShape(const CGContextRef& c, CGRect bounds, CGFloat radius) {
    if (radius > 0)
        UIBezierPath::bezierPathWithRoundedRect_cornerRadius(bounds, radius)->addToContext(c);
    else
        CGContextAddRect(c, bounds);
}

// Example: {0, 0, 10, 10} and {5, -5, 10, 10} span x 0 to 15 and y -5 to 10, giving {0, -5, 15,
// 15}.
CGRect unionRect(CGRect a, CGRect b) {
    CGFloat x0 = std::min(a.origin.x, b.origin.x), y0 = std::min(a.origin.y, b.origin.y);
    CGFloat x1 = std::max(CGRectGetMaxX(a), CGRectGetMaxX(b)), y1 = std::max(CGRectGetMaxY(a), CGRectGetMaxY(b));
    return {{x0, y0}, {x1 - x0, y1 - y0}};
}

// Where the view and its visible descendants draw, in the view's coordinates.
CGRect drawnExtent(const UIView& view) {
    CGRect box = view.presentationBounds();
    // A clipping view shows nothing outside its bounds, so its subviews are not visited.
    if (view.clipsToBounds()) return box;
    for (const auto& sub : view.subviews()) {
        if (sub->isHidden() || sub->presentationAlpha() <= 0) continue;
        // Each visible subview's extent is found recursively in its own coordinates and then
        // mapped through its transform into this view's coordinates.
        box = unionRect(box, CGRectApplyAffineTransform(drawnExtent(*sub), sub->presentationTransformToSuperview()));
    }
    return box;
}

// Byte of a 32-bit premultiplied pixel that holds alpha, for the layouts image contexts use.
int alphaByte(CGBitmapInfo info) {
    uint32_t alpha = info & kCGBitmapAlphaInfoMask;
    bool little = (info & kCGBitmapByteOrderMask) == kCGBitmapByteOrder32Little;
    bool first = alpha == kCGImageAlphaPremultipliedFirst || alpha == kCGImageAlphaFirst ||
                 alpha == kCGImageAlphaNoneSkipFirst;
    // Little-endian order reverses the bytes in memory. Premultiplied-first little-endian (BGRA)
    // and premultiplied-last big-endian (RGBA) give 3; first big-endian (ARGB) and last
    // little-endian (ABGR) give 0.
    return first == little ? 3 : 0;
}

struct Pixels {
    size_t width = 0, height = 0, bytesPerRow = 0;
    CGBitmapInfo info = 0;
    std::vector<uint8_t> data;
    // Empty dimensions or cleared data mark pixels that the mask and shadow code must not touch.
    bool usable() const { return width && height && !data.empty(); }
};

Pixels pixelsOf(const std::shared_ptr<UIImage>& image) {
    Pixels p;
    if (!image || !image->CGImage()) return p;
    const CGImageRef& cg = image->CGImage();
    // Only 32-bit pixels are read; any other depth yields unusable Pixels.
    if (cg->bitsPerPixel() != 32) return p;
    p.width = cg->width();
    p.height = cg->height();
    p.bytesPerRow = cg->bytesPerRow();
    p.info = cg->bitmapInfo();
    p.data = CGImageCopyData(cg);
    // The last row needs only width × 4 bytes, not a full bytesPerRow. Example: width 10, height 3
    // and 48 bytes per row need 48 × 2 + 40 = 136 bytes; a shorter copy is discarded.
    if (p.data.size() < p.bytesPerRow * (p.height - 1) + p.width * 4) p.data.clear();
    return p;
}

std::shared_ptr<UIImage> imageOf(Pixels&& p, CGFloat scale) {
    // The pixel data is moved into the new image, so p cannot be used afterwards.
    auto cg = CGImageCreate(p.width, p.height, 8, 32, p.bytesPerRow, CGColorSpaceCreateDeviceRGB(), p.info,
                            std::move(p.data));
    return cg ? UIImage::imageWithCGImage_scale_orientation(cg, scale, UIImageOrientationUp) : nullptr;
}

// Three box passes along rows then columns: close enough to a Gaussian for a shadow.
void blurAlpha(std::vector<float>& a, size_t w, size_t h, int radius) {
    // Three passes are made along rows, then columns, for each pass.
    if (radius <= 0) return;
    std::vector<float> tmp(std::max(w, h));
    for (int pass = 0; pass < 3; ++pass) {
        for (size_t y = 0; y < h; ++y) {
            float sum = 0;
            int n = 0;
            // A sliding sum over x − radius to x + radius: add enters the window and drop leaves
            // it. The sum is always divided by 2 × radius + 1, so pixels beyond the edges count as
            // zero. Example: radius 1 and row [0, 3, 0] give [1, 1, 1].
            for (int x = -radius; x < static_cast<int>(w) + radius; ++x) {
                int add = x + radius, drop = x - radius - 1;
                if (add >= 0 && add < static_cast<int>(w)) sum += a[y * w + static_cast<size_t>(add)], ++n;
                if (drop >= 0 && drop < static_cast<int>(w)) sum -= a[y * w + static_cast<size_t>(drop)], --n;
                if (x >= 0 && x < static_cast<int>(w)) tmp[static_cast<size_t>(x)] = sum / static_cast<float>(2 * radius + 1);
            }
            // Results go to tmp first so that the window reads only unblurred values of the row.
            std::copy(tmp.begin(), tmp.begin() + static_cast<std::ptrdiff_t>(w), a.begin() + static_cast<std::ptrdiff_t>(y * w));
        }
        for (size_t x = 0; x < w; ++x) {
            float sum = 0;
            for (int y = -radius; y < static_cast<int>(h) + radius; ++y) {
                int add = y + radius, drop = y - radius - 1;
                if (add >= 0 && add < static_cast<int>(h)) sum += a[static_cast<size_t>(add) * w + x];
                if (drop >= 0 && drop < static_cast<int>(h)) sum -= a[static_cast<size_t>(drop) * w + x];
                if (y >= 0 && y < static_cast<int>(h)) tmp[static_cast<size_t>(y)] = sum / static_cast<float>(2 * radius + 1);
            }
            for (size_t y = 0; y < h; ++y) a[y * w + x] = tmp[y];
        }
    }
}

// drawBody and drawSubtree call each other, so one has to be declared before both are defined.
void drawSubtree(const std::shared_ptr<UIView>& view, const CGContextRef& c);

// The view's own drawing and its subviews, in the view's coordinates, ignoring its own alpha,
// transform, mask and shadow (the caller applies those).
void drawBody(const std::shared_ptr<UIView>& view, const CGContextRef& c) {
    CGRect b = view->presentationBounds();
    const auto& layer = view->layer();
    CGFloat radius = layer->cornerRadius();

    CGContextSaveGState(c);
    // This clip stays in force through the subviews and is lifted before the border is stroked.
    if (layer->masksToBounds()) {
        CGContextBeginPath(c);
        addViewShape(c, b, radius);
        CGContextClip(c);
    }
    // A fully transparent colour without a pattern is not filled.
    if (const auto& bg = view->backgroundColor(); bg && (bg->alpha() > 0 || bg->patternImage())) {
        CGContextSetFillColorWithColor(c, bg);
        CGContextBeginPath(c);
        addViewShape(c, b, radius);
        CGContextFillPath(c);
    }
    // The inner clip to the bounds covers only the contents image and drawRect; subviews are drawn
    // after it is lifted and can extend past the bounds unless masksToBounds is set.
    CGContextSaveGState(c);
    CGContextClipToRect(c, b);
    if (const auto& contents = layer->contents()) {
        if (auto image = UIImage::imageWithCGImage(contents)) image->drawInRect(b);
    }
    // drawRect finds c through the current-context stack, so c is pushed around the call.
    UIGraphicsPushContext(c);
    view->drawRect(b);
    UIGraphicsPopContext();
    CGContextRestoreGState(c);

    // The list may change under a layout or draw call; keep the views alive while drawing.
    std::vector<std::shared_ptr<UIView>> subviews = view->subviews();
    for (const auto& sub : subviews) drawSubtree(sub, c);
    CGContextRestoreGState(c);

    if (layer->borderWidth() > 0) {
        CGFloat w = layer->borderWidth();
        CGContextSaveGState(c);
        CGContextSetStrokeColorWithColor(c, layer->borderColor());
        CGContextSetLineWidth(c, w);
        CGContextBeginPath(c);
        // The stroke is inset by half its width so it lies inside the bounds, and the radius
        // shrinks by the same amount to keep the corners concentric. Example: width 2 and radius
        // 10 give an inset of 1 and a radius of 9.
        addViewShape(c, CGRectInset(b, w / 2, w / 2), std::max<CGFloat>(0, radius - w / 2));
        CGContextStrokePath(c);
        CGContextRestoreGState(c);
    }
}

// A picture of the view's body over `canvas` (view coordinates).
std::shared_ptr<UIImage> renderBody(const std::shared_ptr<UIView>& view, CGRect canvas, CGFloat scale) {
    // The image context is transparent, not opaque. The translation maps canvas.origin to the
    // image's corner, so areas drawn at negative view coordinates are kept.
    UIGraphicsBeginImageContextWithOptions(canvas.size, false, scale);
    CGContextRef c = UIGraphicsGetCurrentContext();
    std::shared_ptr<UIImage> image;
    if (c) {
        CGContextTranslateCTM(c, -canvas.origin.x, -canvas.origin.y);
        drawBody(view, c);
        image = UIGraphicsGetImageFromCurrentImageContext();
    }
    UIGraphicsEndImageContext();
    return image;
}

// The mask layer's coverage over canvas (view coordinates).
std::shared_ptr<UIImage> renderMask(const CALayer& mask, CGRect canvas, CGFloat scale) {
    UIGraphicsBeginImageContextWithOptions(canvas.size, false, scale);
    CGContextRef c = UIGraphicsGetCurrentContext();
    std::shared_ptr<UIImage> image;
    if (c) {
        CGContextTranslateCTM(c, -canvas.origin.x, -canvas.origin.y);
        CGRect f = mask.frame();
        // A shape layer's path is filled in opaque black at the mask frame's origin, and any other
        // layer draws its contents into its frame. Only the alpha of the result is used.
        if (auto shape = dynamic_cast<const CAShapeLayer*>(&mask)) {
            if (shape->path()) {
                CGContextTranslateCTM(c, f.origin.x, f.origin.y);
                CGContextSetRGBFillColor(c, 0, 0, 0, 1);
                CGContextBeginPath(c);
                shape->path()->addToContext(c);
                CGContextFillPath(c);
            }
        } else if (mask.contents()) {
            if (auto picture = UIImage::imageWithCGImage(mask.contents())) picture->drawInRect(f);
        }
        image = UIGraphicsGetImageFromCurrentImageContext();
    }
    UIGraphicsEndImageContext();
    return image;
}

void applyMask(Pixels& body, const Pixels& mask) {
    // A missing mask, or one whose size differs from the body, erases the body completely.
    if (!mask.usable() || mask.width != body.width || mask.height != body.height) {
        std::fill(body.data.begin(), body.data.end(), 0);
        return;
    }
    int ma = alphaByte(mask.info);
    for (size_t y = 0; y < body.height; ++y) {
        uint8_t* row = body.data.data() + y * body.bytesPerRow;
        const uint8_t* mrow = mask.data.data() + y * mask.bytesPerRow;
        for (size_t x = 0; x < body.width; ++x) {
            unsigned m = mrow[x * 4 + static_cast<size_t>(ma)];
            // All four bytes are scaled by the mask's alpha with rounding, which keeps them
            // premultiplied. Example: byte 200 and mask 128 give (25600 + 127) / 255 = 100.
            for (int k = 0; k < 4; ++k) row[x * 4 + static_cast<size_t>(k)] = static_cast<uint8_t>((row[x * 4 + static_cast<size_t>(k)] * m + 127) / 255);
        }
    }
}

// Puts a blurred, offset, coloured copy of the body's alpha under the body.
void addShadow(Pixels& body, const CALayer& layer, const std::shared_ptr<UIView>& view, CGRect canvas, CGFloat scale) {
    size_t w = body.width, h = body.height;
    std::vector<float> alpha(w * h, 0);
    // A shadow path gives the shadow's shape directly; without one, the body's own alpha casts the
    // shadow.
    if (layer.shadowPath()) {
        UIGraphicsBeginImageContextWithOptions(canvas.size, false, scale);
        if (CGContextRef c = UIGraphicsGetCurrentContext()) {
            CGContextTranslateCTM(c, -canvas.origin.x, -canvas.origin.y);
            CGContextSetRGBFillColor(c, 0, 0, 0, 1);
            CGContextBeginPath(c);
            layer.shadowPath()->addToContext(c);
            CGContextFillPath(c);
            Pixels shape = pixelsOf(UIGraphicsGetImageFromCurrentImageContext());
            if (shape.usable() && shape.width == w && shape.height == h) {
                int a = alphaByte(shape.info);
                for (size_t y = 0; y < h; ++y)
                    for (size_t x = 0; x < w; ++x)
                        alpha[y * w + x] = shape.data[y * shape.bytesPerRow + x * 4 + static_cast<size_t>(a)] / 255.0f;
            }
        }
        UIGraphicsEndImageContext();
    } else {
        int a = alphaByte(body.info);
        for (size_t y = 0; y < h; ++y)
            for (size_t x = 0; x < w; ++x)
                alpha[y * w + x] = body.data[y * body.bytesPerRow + x * 4 + static_cast<size_t>(a)] / 255.0f;
    }
    // The blur uses half of shadowRadius in pixels for each box pass. Example: radius 6 at scale 2
    // gives 6.
    blurAlpha(alpha, w, h, static_cast<int>(std::lround(layer.shadowRadius() * scale / 2)));
    (void)view;

    auto color = layer.shadowColor();
    // The shadow's strength is the layer opacity times the colour's alpha, each clamped to 0–1.
    float opacity = std::clamp(layer.shadowOpacity(), 0.0f, 1.0f) * static_cast<float>(std::clamp(color->alpha(), 0.0, 1.0));
    float rgb[3] = {static_cast<float>(std::clamp(color->red(), 0.0, 1.0)),
                    static_cast<float>(std::clamp(color->green(), 0.0, 1.0)),
                    static_cast<float>(std::clamp(color->blue(), 0.0, 1.0))};
    // The offset is converted to whole pixels so it can shift array indices.
    long dx = std::lround(layer.shadowOffset().width * scale), dy = std::lround(layer.shadowOffset().height * scale);
    int ai = alphaByte(body.info);
    // Colour byte order: with alpha at byte 3 the colour bytes are B, G, R in little-endian
    // first-alpha layouts and R, G, B otherwise; with alpha at byte 0 the reverse of those.
    uint32_t alphaInfo = body.info & kCGBitmapAlphaInfoMask;
    bool little = (body.info & kCGBitmapByteOrderMask) == kCGBitmapByteOrder32Little;
    bool first = alphaInfo == kCGImageAlphaPremultipliedFirst || alphaInfo == kCGImageAlphaNoneSkipFirst;
    int ri, gi, bi;
    if (first && little) ri = 2, gi = 1, bi = 0;       // B G R A
    else if (first) ri = 1, gi = 2, bi = 3;            // A R G B
    else if (little) ri = 3, gi = 2, bi = 1;           // A B G R
    else ri = 0, gi = 1, bi = 2;                       // R G B A
    for (size_t y = 0; y < h; ++y) {
        for (size_t x = 0; x < w; ++x) {
            // Reading from the pixel offset by −dx, −dy moves the shadow by +dx, +dy.
            long sx = static_cast<long>(x) - dx, sy = static_cast<long>(y) - dy;
            float s = 0;
            if (sx >= 0 && sy >= 0 && sx < static_cast<long>(w) && sy < static_cast<long>(h))
                s = alpha[static_cast<size_t>(sy) * w + static_cast<size_t>(sx)] * opacity;
            if (s <= 0) continue;
            uint8_t* p = body.data.data() + y * body.bytesPerRow + x * 4;
            float a = p[ai] / 255.0f;
            float keep = 1 - a; // the shadow shows only where the body lets it through
            // Premultiplied "under" compositing: each byte gains shadow × (1 − a), so a result
            // never exceeds 255. Example: a = 0.5 and s = 0.4 give alpha 0.7, stored as 179.
            p[ai] = static_cast<uint8_t>(std::lround((a + s * keep) * 255));
            p[ri] = static_cast<uint8_t>(std::lround(p[ri] + rgb[0] * s * keep * 255));
            p[gi] = static_cast<uint8_t>(std::lround(p[gi] + rgb[1] * s * keep * 255));
            p[bi] = static_cast<uint8_t>(std::lround(p[bi] + rgb[2] * s * keep * 255));
        }
    }
}

void drawSubtree(const std::shared_ptr<UIView>& view, const CGContextRef& c) {
    if (!view || view->isHidden()) return;
    CGFloat alpha = view->presentationAlpha();
    if (alpha <= 0) return;
    const auto& layer = view->layer();
    bool shadow = layer->shadowOpacity() > 0;
    // Alpha below 1, a mask or a shadow must be applied to the whole subtree at once, so these
    // views are drawn off-screen; all others are drawn directly.
    bool group = alpha < 1 || layer->mask() || shadow;

    CGContextSaveGState(c);
    // The transform is applied before either path, so the off-screen canvas is also placed in the
    // superview's space.
    CGContextConcatCTM(c, view->presentationTransformToSuperview());
    if (!group) {
        drawBody(view, c);
        CGContextRestoreGState(c);
        return;
    }
    CGFloat scale = screenScale(0);
    CGRect canvas = drawnExtent(*view);
    if (shadow) {
        // The canvas grows by twice the shadow radius plus the larger offset component on every
        // side. Example: radius 3 and offset (0, 4) grow it by 10.
        CGFloat grow = layer->shadowRadius() * 2 + std::max(std::fabs(layer->shadowOffset().width),
                                                            std::fabs(layer->shadowOffset().height));
        canvas = CGRectInset(canvas, -grow, -grow);
    }
    // Whole-point edges keep the canvas on the pixel grid; the size cap keeps the origin, so any
    // part past 4096 points is cut off.
    canvas = CGRectIntegral(canvas);
    canvas.size.width = std::min(canvas.size.width, kMaxLayerSide);
    canvas.size.height = std::min(canvas.size.height, kMaxLayerSide);
    if (canvas.size.width <= 0 || canvas.size.height <= 0) {
        CGContextRestoreGState(c);
        return;
    }
    auto body = renderBody(view, canvas, scale);
    // A group that only has alpha below 1 skips the pixel work.
    if (body && (layer->mask() || shadow)) {
        Pixels pixels = pixelsOf(body);
        if (pixels.usable()) {
            if (const auto& mask = layer->mask()) applyMask(pixels, pixelsOf(renderMask(*mask, canvas, scale)));
            if (shadow) addShadow(pixels, *layer, view, canvas, scale);
            // When the pixels cannot be read, the rendered body is drawn without its mask or
            // shadow.
            body = imageOf(std::move(pixels), scale);
        }
    }
    if (body) {
        UIGraphicsPushContext(c);
        // The group alpha is applied once to the finished image, so overlapping subviews do not
        // show through one another.
        body->drawInRect_blendMode_alpha(canvas, kCGBlendModeNormal, alpha);
        UIGraphicsPopContext();
    }
    CGContextRestoreGState(c);
}

} // namespace

void UIViewDrawHierarchy(const std::shared_ptr<UIView>& view, const CGContextRef& c) {
    if (!view || !c) return;
    // Layout runs first so frames are current before anything is drawn.
    view->layoutIfNeeded();
    drawBody(view, c);
}

std::shared_ptr<UIImage> UIViewRenderImage(const std::shared_ptr<UIView>& view, CGFloat scale) {
    if (!view) return nullptr;
    CGRect b = view->bounds();
    if (b.size.width <= 0 || b.size.height <= 0) return nullptr;
    view->layoutIfNeeded();
    bool isWindow = static_cast<bool>(std::dynamic_pointer_cast<UIWindow>(view));
    // A window renders opaque over black; any other view renders over transparency.
    UIGraphicsBeginImageContextWithOptions(b.size, isWindow, screenScale(scale));
    CGContextRef c = UIGraphicsGetCurrentContext();
    std::shared_ptr<UIImage> image;
    if (c) {
        if (isWindow) {
            CGContextSetRGBFillColor(c, 0, 0, 0, 1);
            CGContextFillRect(c, {{0, 0}, b.size});
        }
        CGContextTranslateCTM(c, -b.origin.x, -b.origin.y);
        // A hidden view still produces an image (blank, or black for a window) rather than
        // nullptr.
        if (!view->isHidden()) drawBody(view, c);
        image = UIGraphicsGetImageFromCurrentImageContext();
    }
    UIGraphicsEndImageContext();
    return image;
}

bool UIViewWriteScreenshotPNG(const std::shared_ptr<UIView>& view, const std::string& path, CGFloat scale) {
    auto image = UIViewRenderImage(view, scale);
    std::vector<uint8_t> png = UIImagePNGRepresentation(image);
    // Empty PNG data is logged and reported as false, and the file is left untouched.
    if (png.empty()) {
        NSLog("Screenshot: nothing to write to %s", path.c_str());
        return false;
    }
    // Atomically: a reader never sees half a picture, and a link in the file's place is replaced
    // rather than followed to wherever it points.
    std::string error;
    // The PNG is written with mode 0666; the true argument selects the atomic write described
    // above.
    if (!writeFileContents(path, std::string(png.begin(), png.end()), true, 0666, &error)) {
        NSLog("Screenshot: cannot write %s: %s", path.c_str(), error.c_str());
        return false;
    }
    return true;
}
