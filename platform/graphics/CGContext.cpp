/*
 * Draws into a bitmap through Cairo, smoothing large picture downscales with OpenCV and laying out
 * text with Pango. A CGContext holds a pixel buffer, either the caller's or its own. When that
 * buffer has Cairo's 32-bit layout and a usable row stride, a Cairo surface draws straight into
 * it; otherwise drawing goes to a scratch ARGB32 surface. The free functions translate calls into
 * Cairo path, matrix and clip operations. Painting goes through CGContext::paint, which limits the
 * work to a device box cut by the clip and converts scratch pixels in before drawing and back out
 * after. Drawing state lives partly in Cairo and partly in `gs`, and CGContextSaveGState and
 * CGContextRestoreGState push and pop both together.
 */
#include "platform/graphics/CGContext.h"

#include "platform/foundation/NSLog.h"
#include "platform/graphics/CGContextPrivate.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIImage.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <pango/pangocairo.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace {

constexpr double kPi = 3.14159265358979323846;

// NaN is tested first because std::clamp returns NaN unchanged, since every comparison with it is
// false; NaN is mapped to 0.
inline double clamp01(double v) { return std::isnan(v) ? 0 : std::clamp(v, 0.0, 1.0); }
// Path calls use this to drop points with a NaN or infinite coordinate without any message.
inline bool finite(double a, double b) { return std::isfinite(a) && std::isfinite(b); }

} // namespace

// ---- The context object ----

CGContext::CGContext(uint8_t* buffer, size_t w, size_t h, size_t rowBytes, const CGPixelLayout& pixelLayout,
                     CGColorSpaceRef colorSpace, CGBitmapInfo bitmapInfo, cairo_matrix_t baseTransform)
    : data(buffer), width(w), height(h), bytesPerRow(rowBytes), layout(pixelLayout), space(std::move(colorSpace)),
      info(bitmapInfo) {
    // Without a caller buffer the context owns a zeroed one of bytesPerRow * height bytes, and
    // `data` points into `own_`, so `own_` must never be resized afterwards.
    if (!data) {
        own_.assign(bytesPerRow * height, 0);
        data = own_.data();
    }
    // The int casts stay in range because both creation functions below cap each side at 1 << 15.
    const int iw = static_cast<int>(width), ih = static_cast<int>(height);
    // Cairo needs the stride to be a multiple of 4 and at least its minimum for the width. For
    // example, a width of 10 gives a minimum of 40 bytes, so rows of 40 or 44 bytes fit and rows
    // of 42 do not.
    const bool rowsFit = bytesPerRow % 4 == 0 &&
                         bytesPerRow >= static_cast<size_t>(cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, iw));
    // In direct mode Cairo draws into the caller's bytes as they are, so no row conversion is
    // needed.
    direct_ = (layout.cairoARGB32 || layout.cairoRGB24) && rowsFit;
    if (direct_) {
        surface_ = cairo_image_surface_create_for_data(data, layout.cairoARGB32 ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24,
                                                       iw, ih, static_cast<int>(bytesPerRow));
    } else {
        // Other layouts draw on a scratch surface; each step converts its pixels in and out.
        surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, iw, ih);
    }
    // When the surface or the Cairo context fails, construction ends without a drawing state; both
    // creation functions test ok() right after constructing.
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) return;
    cairo_t* cr = cairo_create(surface_);
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(cr);
        return;
    }
    cairo_set_matrix(cr, &baseTransform);
    // Because this base save sits under the caller's saves and RestoreGState refuses to pop when
    // `saved` is empty, the base transform is never restored away.
    cairo_save(cr); // keeps the base state under everything the caller saves and restores
    cr_ = cr;
}

CGContext::~CGContext() {
    if (cr_) cairo_destroy(cr_);
    if (surface_) cairo_surface_destroy(surface_);
}

// Maps the four corners of a user-space rectangle through the current matrix, takes their device
// bounds, pads one pixel on each side for antialiasing, and clamps to the bitmap. For example,
// user (10,10)-(20,20) under the y-up base of a 100-row bitmap maps to device y 80..90, giving the
// box x 9..21, y 79..91.
CGDeviceBox CGContext::deviceBox(double x0, double y0, double x1, double y1) const {
    double xs[4] = {x0, x1, x0, x1}, ys[4] = {y0, y0, y1, y1};
    double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
    for (int i = 0; i < 4; ++i) {
        cairo_user_to_device(cr_, &xs[i], &ys[i]);
        minX = std::min(minX, xs[i]), maxX = std::max(maxX, xs[i]);
        minY = std::min(minY, ys[i]), maxY = std::max(maxY, ys[i]);
    }
    // A NaN corner fails both comparisons, so the result is a default box instead of a cast of
    // NaN.
    if (!(minX <= maxX) || !(minY <= maxY)) return {};
    const double w = static_cast<double>(width), h = static_cast<double>(height);
    CGDeviceBox b;
    b.x0 = static_cast<int>(std::clamp(std::floor(minX) - 1, 0.0, w));
    b.y0 = static_cast<int>(std::clamp(std::floor(minY) - 1, 0.0, h));
    b.x1 = static_cast<int>(std::clamp(std::ceil(maxX) + 1, 0.0, w));
    b.y1 = static_cast<int>(std::clamp(std::ceil(maxY) + 1, 0.0, h));
    return b;
}

// Cairo reports the clip extents in user space, so they go through the same mapping as any drawn
// shape.
CGDeviceBox CGContext::clipBox() const {
    double x0, y0, x1, y1;
    cairo_clip_extents(cr_, &x0, &y0, &x1, &y1);
    return deviceBox(x0, y0, x1, y1);
}

// Every drawing step runs through here, and only the box's pixels are touched. The box is first
// cut to the clip. Then, in scratch mode, the caller's rows are converted into the scratch
// surface, `draw` runs, and the rows are converted back.
void CGContext::paint(CGDeviceBox box, const std::function<void()>& draw) {
    const CGDeviceBox clip = clipBox();
    box.x0 = std::max(box.x0, clip.x0), box.y0 = std::max(box.y0, clip.y0);
    box.x1 = std::min(box.x1, clip.x1), box.y1 = std::min(box.y1, clip.y1);
    if (box.empty() || !canDraw()) {
        // When nothing can be drawn, the pending path is still dropped so that it does not leak
        // into the next operation.
        cairo_new_path(cr_);
        return;
    }
    const size_t bw = static_cast<size_t>(box.x1 - box.x0);
    uint8_t* scratch = direct_ ? nullptr : cairo_image_surface_get_data(surface_);
    const size_t stride = static_cast<size_t>(cairo_image_surface_get_stride(surface_));
    if (!direct_) {
        // The caller may have changed its pixels since the last step: take them in afresh.
        cairo_surface_flush(surface_);
        for (int y = box.y0; y < box.y1; ++y)
            CGPixelRowToCairo(layout, data + y * bytesPerRow + box.x0 * layout.bytesPerPixel,
                              reinterpret_cast<uint32_t*>(scratch + y * stride) + box.x0, bw);
    }
    // Cairo is told that the box's memory changed outside it, whether converted in here or written
    // by the caller in direct mode, so it drops any cached copy.
    cairo_surface_mark_dirty_rectangle(surface_, box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0);
    draw();
    cairo_surface_flush(surface_);
    if (!direct_) {
        for (int y = box.y0; y < box.y1; ++y)
            CGPixelRowFromCairo(layout, reinterpret_cast<const uint32_t*>(scratch + y * stride) + box.x0,
                                data + y * bytesPerRow + box.x0 * layout.bytesPerPixel, bw);
    }
    // Failures are only logged; callers get no error back.
    if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS)
        NSLog("CGContext: drawing failed: %s", cairo_status_to_string(cairo_status(cr_)));
}

cairo_filter_t CGContext::filter() const {
    switch (gs.interpolation) {
    case kCGInterpolationNone: return CAIRO_FILTER_NEAREST;
    case kCGInterpolationLow: return CAIRO_FILTER_BILINEAR;
    case kCGInterpolationMedium:
    case kCGInterpolationHigh:
    case kCGInterpolationDefault:
    // Medium, High, Default and any unknown quality all map to Cairo's GOOD filter.
    default: return CAIRO_FILTER_GOOD;
    }
}

cairo_operator_t CGContext::op() const {
    switch (gs.blendMode) {
    case kCGBlendModeMultiply: return CAIRO_OPERATOR_MULTIPLY;
    case kCGBlendModeScreen: return CAIRO_OPERATOR_SCREEN;
    case kCGBlendModeClear: return CAIRO_OPERATOR_CLEAR;
    case kCGBlendModeCopy: return CAIRO_OPERATOR_SOURCE;
    case kCGBlendModeNormal:
    // Blend modes without a case here draw with plain OVER.
    default: return CAIRO_OPERATOR_OVER;
    }
}

// Returns false only for a picture pattern when the alpha is below 1, because such a source cannot
// carry the alpha itself. In that case the caller must paint through a group. A plain colour has
// the alpha multiplied into its own alpha.
bool CGContext::setSource(const CGPaint& p) {
    const CGImageRef image = p.pattern ? p.pattern->CGImage() : nullptr;
    cairo_surface_t* surface = image ? image->cairoSurface() : nullptr;
    if (!surface) {
        cairo_set_source_rgba(cr_, clamp01(p.r), clamp01(p.g), clamp01(p.b), clamp01(p.a) * clamp01(gs.alpha));
        return true;
    }
    // One tile is the picture at its point size, standing upright in this context.
    const double s = p.pattern->scale();
    cairo_matrix_t m;
    // A negative determinant of the current matrix means the y axis is flipped, as under the y-up
    // base. The pattern's y scale is then negated so the tile does not show upside down; for
    // example, the base (1,0,0,-1) gives a pattern matrix of (s,0,0,-s).
    const double baseYUp = [&] {
        cairo_matrix_t current;
        cairo_get_matrix(cr_, &current);
        return current.yy * current.xx - current.xy * current.yx < 0 ? -1.0 : 1.0;
    }();
    // A pattern matrix maps user space to pattern pixels, so a factor of s makes each pattern
    // pixel 1/s user units wide.
    cairo_matrix_init(&m, s, 0, 0, s * baseYUp, 0, 0);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
    cairo_pattern_set_matrix(pattern, &m);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(pattern, filter());
    cairo_set_source(cr_, pattern);
    cairo_pattern_destroy(pattern);
    return clamp01(gs.alpha) >= 1;
}

namespace {

// A smooth downscale that lands on whole device pixels with at most quarter turns and mirrors
// (the photo redraws and image views) is resampled with OpenCV's area filter, several times
// faster than Cairo's own smoothing filter at the same quality. `out` then holds the picture
// at its device size and orientation, to be copied 1:1 at (dx, dy). False: let Cairo do it.
bool resampleForDevice(cairo_surface_t* source, const cairo_matrix_t& m, cv::Mat& out, int& dx, int& dy) {
    // kEps decides whether a matrix term counts as zero, and kWhole is the tolerance for landing
    // on a whole device pixel.
    constexpr double kEps = 1e-9, kWhole = 1e-3;
    bool swap;
    // Only two matrix shapes qualify: pure axis scaling, or axes swapped by a quarter turn. Any
    // shear or other rotation is left to Cairo.
    if (std::fabs(m.xy) < kEps && std::fabs(m.yx) < kEps) swap = false;
    else if (std::fabs(m.xx) < kEps && std::fabs(m.yy) < kEps) swap = true;
    else return false;
    const double su = swap ? m.yx : m.xx; // device pixels per picture pixel along its rows
    const double sv = swap ? m.xy : m.yy; // and along its columns
    // Only downscales are taken, meaning each factor must be below 1 in magnitude.
    if (std::fabs(su) >= 1 || std::fabs(sv) >= 1) return false;
    const int W = cairo_image_surface_get_width(source), H = cairo_image_surface_get_height(source);
    const double du = std::fabs(su) * W, dv = std::fabs(sv) * H;
    const long iu = std::lround(du), iv = std::lround(dv);
    // The target size must be whole within 1e-3 pixel. For example, W = 4000 with su = 0.25 gives
    // du = 1000, so iu = 1000; a du of 999.7 would return false.
    if (iu < 1 || iv < 1 || std::fabs(du - iu) > kWhole || std::fabs(dv - iv) > kWhole) return false;
    double minX = HUGE_VAL, minY = HUGE_VAL;
    // The device position of the result is the minimum over the four transformed corners, because
    // mirroring can send any corner to the top left.
    for (double u : {0.0, double(W)})
        for (double v : {0.0, double(H)}) {
            double x = u, y = v;
            cairo_matrix_transform_point(&m, &x, &y);
            minX = std::min(minX, x), minY = std::min(minY, y);
        }
    // The 1e6 bound keeps the int casts of dx and dy in range.
    if (std::fabs(minX - std::round(minX)) > kWhole || std::fabs(minY - std::round(minY)) > kWhole ||
        std::fabs(minX) > 1e6 || std::fabs(minY) > 1e6)
        return false;
    dx = static_cast<int>(std::lround(minX));
    dy = static_cast<int>(std::lround(minY));
    // The surface is flushed so that its memory holds every pending Cairo write before OpenCV
    // reads it.
    cairo_surface_flush(source);
    // This Mat wraps the surface memory without copying, reading each 4-byte pixel as four 8-bit
    // channels. Area averaging then works on the premultiplied values channel by channel.
    const cv::Mat pixels(H, W, CV_8UC4, cairo_image_surface_get_data(source),
                         static_cast<size_t>(cairo_image_surface_get_stride(source)));
    cv::Mat small;
    cv::resize(pixels, small, cv::Size(static_cast<int>(iu), static_cast<int>(iv)), 0, 0, cv::INTER_AREA);
    // The resize is done in the picture's own orientation (iu by iv). A quarter turn then
    // transposes it to device orientation before the mirror flips are applied.
    if (swap) {
        cv::Mat turned;
        cv::transpose(small, turned);
        small = turned;
    }
    // After a transpose, device x follows the picture's columns, so its sign comes from m.xy. The
    // flip codes are -1 for both axes, 1 for x only and 0 for y only.
    const bool mirrorX = (swap ? m.xy : m.xx) < 0, mirrorY = (swap ? m.yx : m.yy) < 0;
    if (mirrorX || mirrorY) cv::flip(small, out, mirrorX && mirrorY ? -1 : mirrorX ? 1 : 0);
    else out = small;
    return true;
}

} // namespace

void CGContext::drawImage(const CGImageRef& image, const cairo_matrix_t& pixelToUser) {
    if (!image || !canDraw()) return;
    // The pattern matrix has to map user space to picture pixels, which is the inverse of
    // pixelToUser. A singular pixelToUser draws nothing.
    cairo_matrix_t userToPixel = pixelToUser;
    if (cairo_matrix_invert(&userToPixel) != CAIRO_STATUS_SUCCESS) return;
    cairo_surface_t* surface = image->cairoSurface();
    if (!surface) return;
    const double w = static_cast<double>(image->width()), h = static_cast<double>(image->height());
    // These are the picture's corners in order around it. Once transformed to user space, they
    // become both the painted outline and the box passed to paint.
    double xs[4] = {0, w, w, 0}, ys[4] = {0, 0, h, h};
    double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
    for (int i = 0; i < 4; ++i) {
        cairo_matrix_transform_point(&pixelToUser, &xs[i], &ys[i]);
        minX = std::min(minX, xs[i]), maxX = std::max(maxX, xs[i]);
        minY = std::min(minY, ys[i]), maxY = std::max(maxY, ys[i]);
    }
    // Any path the caller had pending is discarded here, because the picture's outline replaces
    // it.
    cairo_new_path(cr_);
    paint(deviceBox(minX, minY, maxX, maxY), [&] {
        cairo_surface_t* source = surface;
        cairo_matrix_t patternMatrix = userToPixel;
        cairo_filter_t sourceFilter = filter();
        cv::Mat resampled;
        cairo_surface_t* prepared = nullptr;
        cairo_matrix_t ctm, pixelToDevice;
        cairo_get_matrix(cr_, &ctm);
        // Cairo applies the first matrix given to cairo_matrix_multiply first, so this maps
        // picture pixels to user space and then to device pixels.
        cairo_matrix_multiply(&pixelToDevice, &pixelToUser, &ctm);
        int dx = 0, dy = 0;
        if (sourceFilter == CAIRO_FILTER_GOOD && resampleForDevice(surface, pixelToDevice, resampled, dx, dy)) {
            // The surface uses resampled's memory and the original surface's format, so it must be
            // released before `resampled` goes out of scope at the end of the lambda.
            prepared = cairo_image_surface_create_for_data(resampled.data, cairo_image_surface_get_format(surface),
                                                           resampled.cols, resampled.rows,
                                                           static_cast<int>(resampled.step[0]));
            // User space -> device -> the prepared pixels, copied one to one.
            cairo_matrix_t toPrepared;
            cairo_matrix_init_translate(&toPrepared, -dx, -dy);
            // This maps user space to device and then shifts by (-dx, -dy). For example, with dx =
            // 100 the device point (100, dy) lands on prepared pixel (0, 0).
            cairo_matrix_multiply(&patternMatrix, &ctm, &toPrepared);
            source = prepared;
            // The prepared pixels already match the device one to one, so nearest sampling copies
            // them exactly.
            sourceFilter = CAIRO_FILTER_NEAREST;
        }
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(source);
        cairo_pattern_set_matrix(pattern, &patternMatrix);
        // Edge pixels repeat outward so a scaled picture keeps hard edges instead of fading.
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(pattern, sourceFilter);
        // The operator is set for every picture, because it stays in Cairo's state from whatever
        // step ran last.
        cairo_set_operator(cr_, op());
        cairo_set_source(cr_, pattern);
        // The context keeps its own reference to the pattern, so releasing it here is fine.
        cairo_pattern_destroy(pattern);
        cairo_move_to(cr_, xs[0], ys[0]);
        for (int i = 1; i < 4; ++i) cairo_line_to(cr_, xs[i], ys[i]);
        cairo_close_path(cr_);
        const double alpha = clamp01(gs.alpha);
        // At partial alpha the outline becomes a clip and the source is painted with that alpha.
        // The clip is undone by the save and restore around it.
        if (alpha >= 1) {
            cairo_fill(cr_);
        } else {
            cairo_save(cr_);
            cairo_clip(cr_);
            cairo_paint_with_alpha(cr_, alpha);
            cairo_restore(cr_);
        }
        if (prepared) { // the prepared pixels go with `resampled`: let go of them first
            // Replacing the source drops the context's last use of the prepared surface. Finishing
            // it then detaches it from resampled's memory.
            cairo_set_source_rgb(cr_, 0, 0, 0);
            cairo_surface_finish(prepared);
            cairo_surface_destroy(prepared);
        }
    });
}

// ---- Creation ----

CGContextRef CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent,
                                   size_t bytesPerRow, const CGColorSpaceRef& space, CGBitmapInfo bitmapInfo) {
    CGPixelLayout layout;
    // A monochrome space takes 8 bits per pixel; every other model takes 32. Only 8 bits per
    // component are accepted.
    const size_t bitsPerPixel = CGColorSpaceGetModel(space) == kCGColorSpaceModelMonochrome ? 8 : 32;
    if (bitsPerComponent != 8 ||
        !CGPixelLayoutFor(bitsPerPixel, CGColorSpaceGetModel(space), bitmapInfo, true, layout)) {
        NSLog("CGBitmapContextCreate: unsupported parameter combination: %zu bits per component, colour model %d, "
              "bitmap info %u",
              bitsPerComponent, static_cast<int>(CGColorSpaceGetModel(space)), bitmapInfo);
        return nullptr;
    }
    // The side cap keeps the int casts in the constructor and in paint in range.
    constexpr size_t kMaxSide = 1u << 15;
    const size_t rowBytes = width * static_cast<size_t>(layout.bytesPerPixel);
    // A bytesPerRow of zero means tight rows only when the context allocates its own buffer. For
    // example, width 100 at 4 bytes per pixel gives 400. With a caller buffer, zero stays zero and
    // fails the check below.
    if (bytesPerRow == 0 && !data) bytesPerRow = rowBytes;
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide || bytesPerRow < rowBytes ||
        bytesPerRow > (size_t{1} << 30)) {
        NSLog("CGBitmapContextCreate: invalid size %zu x %zu with %zu bytes per row", width, height, bytesPerRow);
        return nullptr;
    }
    // y-up: device row 0 is the top of the bitmap, user y = height there.
    cairo_matrix_t base;
    // This maps user (x, y) to device (x, height - y). With 100 rows, user y = 0 is the bottom
    // edge at device 100 and user y = 100 is row 0.
    cairo_matrix_init(&base, 1, 0, 0, -1, 0, static_cast<double>(height));
    auto c = std::make_shared<CGContext>(static_cast<uint8_t*>(data), width, height, bytesPerRow, layout, space,
                                         bitmapInfo, base);
    if (!c->ok()) {
        NSLog("CGBitmapContextCreate: cannot make a %zu x %zu context", width, height);
        return nullptr;
    }
    return c;
}

CGContextRef CGImageContextCreate(size_t pixelWidth, size_t pixelHeight, bool opaque, cairo_matrix_t baseTransform) {
    // This describes 32-bit native-endian words with alpha or padding in the most significant
    // byte, the same arrangement as Cairo's ARGB32 and RGB24.
    const CGBitmapInfo info = (opaque ? kCGImageAlphaNoneSkipFirst : kCGImageAlphaPremultipliedFirst) |
                              (std::endian::native == std::endian::little ? kCGBitmapByteOrder32Little
                                                                          : kCGBitmapByteOrder32Big);
    CGPixelLayout layout;
    CGPixelLayoutFor(32, kCGColorSpaceModelRGB, info, true, layout);
    constexpr size_t kMaxSide = 1u << 15;
    if (pixelWidth == 0 || pixelHeight == 0 || pixelWidth > kMaxSide || pixelHeight > kMaxSide) return nullptr;
    // Tight rows of pixelWidth * 4 bytes are always a multiple of 4 and equal Cairo's stride for
    // the width.
    auto c = std::make_shared<CGContext>(nullptr, pixelWidth, pixelHeight, pixelWidth * 4, layout,
                                         CGColorSpaceCreateDeviceRGB(), info, baseTransform);
    if (!c->ok()) return nullptr;
    if (opaque) { // an opaque context starts black, as its padding byte claims
        c->paint({0, 0, static_cast<int>(pixelWidth), static_cast<int>(pixelHeight)}, [&] {
            cairo_set_source_rgb(c->cr(), 0, 0, 0);
            cairo_paint(c->cr());
        });
    }
    return c;
}

// Each getter returns zero or null for a null context instead of failing.
void* CGBitmapContextGetData(const CGContextRef& c) { return c ? c->data : nullptr; }
size_t CGBitmapContextGetWidth(const CGContextRef& c) { return c ? c->width : 0; }
size_t CGBitmapContextGetHeight(const CGContextRef& c) { return c ? c->height : 0; }
size_t CGBitmapContextGetBytesPerRow(const CGContextRef& c) { return c ? c->bytesPerRow : 0; }
size_t CGBitmapContextGetBitsPerPixel(const CGContextRef& c) {
    return c ? static_cast<size_t>(c->layout.bytesPerPixel) * 8 : 0;
}
CGBitmapInfo CGBitmapContextGetBitmapInfo(const CGContextRef& c) { return c ? c->info : 0; }
CGColorSpaceRef CGBitmapContextGetColorSpace(const CGContextRef& c) { return c ? c->space : nullptr; }

CGImageRef CGBitmapContextCreateImage(const CGContextRef& c) {
    if (!c) return nullptr;
    // The copy includes row padding and is a snapshot, so later drawing does not change the image.
    // In scratch mode `data` is already current, because paint converts back after every step.
    std::vector<uint8_t> bytes(c->data, c->data + c->bytesPerRow * c->height);
    return CGImageCreate(c->width, c->height, 8, static_cast<size_t>(c->layout.bytesPerPixel) * 8, c->bytesPerRow,
                         c->space, c->info, std::move(bytes));
}

// ---- State ----

void CGContextSaveGState(const CGContextRef& c) {
    if (!c) return;
    // Cairo's state (matrix, clip, line settings) and `gs` are pushed together so that a restore
    // brings both back in step.
    cairo_save(c->cr());
    c->saved.push_back(c->gs);
}

void CGContextRestoreGState(const CGContextRef& c) {
    if (!c || c->saved.empty()) return; // unbalanced restore: nothing to go back to
    cairo_restore(c->cr());             // the path is not part of Cairo's saved state, as on the platform
    // Restoring `gs` also clears a `singular` flag set after the matching save.
    c->gs = c->saved.back();
    c->saved.pop_back();
}

namespace {

void concat(const CGContextRef& c, const cairo_matrix_t& m) {
    if (!c || !c->canDraw()) return;
    cairo_matrix_t current, next;
    cairo_get_matrix(c->cr(), &current);
    // The new transform goes before the current one, so scale, translate and rotate act in the
    // current user space.
    cairo_matrix_multiply(&next, &m, &current);
    const double det = next.xx * next.yy - next.xy * next.yx;
    // On a singular or non-finite result the matrix stays unchanged and only the flag is set.
    // Because the flag lives in `gs`, restoring to a state saved before it clears it again.
    if (!std::isfinite(det) || !std::isfinite(next.x0) || !std::isfinite(next.y0) || std::fabs(det) < 1e-12) {
        // Cairo cannot draw through a singular matrix; nothing would show anyway.
        c->gs.singular = true;
        return;
    }
    cairo_set_matrix(c->cr(), &next);
}

} // namespace

void CGContextScaleCTM(const CGContextRef& c, CGFloat sx, CGFloat sy) {
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, sx, sy);
    concat(c, m);
}

void CGContextTranslateCTM(const CGContextRef& c, CGFloat tx, CGFloat ty) {
    cairo_matrix_t m;
    cairo_matrix_init_translate(&m, tx, ty);
    concat(c, m);
}

void CGContextRotateCTM(const CGContextRef& c, CGFloat angle) {
    cairo_matrix_t m;
    cairo_matrix_init_rotate(&m, angle);
    concat(c, m);
}

void CGContextConcatCTM(const CGContextRef& c, CGAffineTransform t) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    concat(c, m);
}

CGAffineTransform CGContextGetCTM(const CGContextRef& c) {
    if (!c) return CGAffineTransformIdentity;
    cairo_matrix_t m;
    cairo_get_matrix(c->cr(), &m);
    // Cairo's field order differs from the affine struct: a, b, c, d are xx, yx, xy, yy. The base
    // transform is included, so a fresh bitmap context reports d = -1 and ty = height.
    return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
}

void CGContextSetInterpolationQuality(const CGContextRef& c, CGInterpolationQuality quality) {
    if (c) c->gs.interpolation = quality;
}
CGInterpolationQuality CGContextGetInterpolationQuality(const CGContextRef& c) {
    return c ? c->gs.interpolation : kCGInterpolationDefault;
}
void CGContextSetBlendMode(const CGContextRef& c, CGBlendMode mode) {
    if (c) c->gs.blendMode = mode;
}
void CGContextSetAlpha(const CGContextRef& c, CGFloat alpha) {
    // Alpha is stored clamped to 0..1, with NaN stored as 0.
    if (c) c->gs.alpha = clamp01(alpha);
}
void CGContextSetShouldAntialias(const CGContextRef& c, bool shouldAntialias) {
    if (c) c->gs.antialias = shouldAntialias;
}

void CGContextSetRGBFillColor(const CGContextRef& c, CGFloat r, CGFloat g, CGFloat b, CGFloat a) {
    // Setting a plain colour also drops any picture pattern the paint had.
    if (c) c->gs.fill = CGPaint{r, g, b, a, nullptr};
}
void CGContextSetRGBStrokeColor(const CGContextRef& c, CGFloat r, CGFloat g, CGFloat b, CGFloat a) {
    if (c) c->gs.stroke = CGPaint{r, g, b, a, nullptr};
}
void CGContextSetGrayFillColor(const CGContextRef& c, CGFloat gray, CGFloat a) {
    CGContextSetRGBFillColor(c, gray, gray, gray, a);
}
void CGContextSetGrayStrokeColor(const CGContextRef& c, CGFloat gray, CGFloat a) {
    CGContextSetRGBStrokeColor(c, gray, gray, gray, a);
}
void CGContextSetFillColorWithColor(const CGContextRef& c, const std::shared_ptr<UIColor>& color) {
    if (c && color)
        c->gs.fill = CGPaint{color->red(), color->green(), color->blue(), color->alpha(), color->patternImage()};
}
void CGContextSetStrokeColorWithColor(const CGContextRef& c, const std::shared_ptr<UIColor>& color) {
    if (c && color)
        c->gs.stroke = CGPaint{color->red(), color->green(), color->blue(), color->alpha(), color->patternImage()};
}

void CGContextSetLineWidth(const CGContextRef& c, CGFloat width) {
    // Negative or non-finite widths are ignored. The width is kept in Cairo's state, so a Cairo
    // save and restore covers it.
    if (c && std::isfinite(width) && width >= 0) cairo_set_line_width(c->cr(), width);
}
void CGContextSetLineCap(const CGContextRef& c, CGLineCap cap) {
    if (!c) return;
    cairo_set_line_cap(c->cr(), cap == kCGLineCapRound    ? CAIRO_LINE_CAP_ROUND
                                : cap == kCGLineCapSquare ? CAIRO_LINE_CAP_SQUARE
                                                          : CAIRO_LINE_CAP_BUTT);
}
void CGContextSetLineJoin(const CGContextRef& c, CGLineJoin join) {
    if (!c) return;
    cairo_set_line_join(c->cr(), join == kCGLineJoinRound   ? CAIRO_LINE_JOIN_ROUND
                                 : join == kCGLineJoinBevel ? CAIRO_LINE_JOIN_BEVEL
                                                            : CAIRO_LINE_JOIN_MITER);
}

// ---- Paths ----

void CGContextBeginPath(const CGContextRef& c) {
    if (c) cairo_new_path(c->cr());
}
void CGContextMoveToPoint(const CGContextRef& c, CGFloat x, CGFloat y) {
    // Like the other path builders, this adds nothing when the context cannot draw or a coordinate
    // is not finite.
    if (c && c->canDraw() && finite(x, y)) cairo_move_to(c->cr(), x, y);
}
void CGContextAddLineToPoint(const CGContextRef& c, CGFloat x, CGFloat y) {
    if (c && c->canDraw() && finite(x, y)) cairo_line_to(c->cr(), x, y);
}
void CGContextAddCurveToPoint(const CGContextRef& c, CGFloat cp1x, CGFloat cp1y, CGFloat cp2x, CGFloat cp2y,
                              CGFloat x, CGFloat y) {
    if (c && c->canDraw() && finite(cp1x, cp1y) && finite(cp2x, cp2y) && finite(x, y))
        cairo_curve_to(c->cr(), cp1x, cp1y, cp2x, cp2y, x, y);
}
void CGContextAddQuadCurveToPoint(const CGContextRef& c, CGFloat cpx, CGFloat cpy, CGFloat x, CGFloat y) {
    if (!c || !c->canDraw() || !finite(cpx, cpy) || !finite(x, y)) return;
    double x0 = cpx, y0 = cpy;
    // Without a current point, the control point stands in as the start. For example, from (0,0)
    // with control (3,3) to (6,0), the cubic controls are (2,2) and (4,2).
    if (cairo_has_current_point(c->cr())) cairo_get_current_point(c->cr(), &x0, &y0);
    // The same curve as a cubic: control points two thirds of the way toward the quadratic one.
    cairo_curve_to(c->cr(), x0 + 2.0 / 3 * (cpx - x0), y0 + 2.0 / 3 * (cpy - y0), x + 2.0 / 3 * (cpx - x),
                   y + 2.0 / 3 * (cpy - y), x, y);
}
void CGContextAddArc(const CGContextRef& c, CGFloat x, CGFloat y, CGFloat radius, CGFloat startAngle,
                     CGFloat endAngle, int clockwise) {
    if (!c || !c->canDraw() || !finite(x, y) || !finite(startAngle, endAngle) || !std::isfinite(radius)) return;
    // A negative radius is used as its magnitude.
    radius = std::fabs(radius);
    // A nonzero `clockwise` uses cairo_arc_negative, which runs from startAngle toward decreasing
    // angles.
    if (clockwise) cairo_arc_negative(c->cr(), x, y, radius, startAngle, endAngle);
    else cairo_arc(c->cr(), x, y, radius, startAngle, endAngle);
}
void CGContextAddArcToPoint(const CGContextRef& c, CGFloat x1, CGFloat y1, CGFloat x2, CGFloat y2, CGFloat radius) {
    if (!c || !c->canDraw() || !finite(x1, y1) || !finite(x2, y2) || !std::isfinite(radius)) return;
    cairo_t* cr = c->cr();
    // Without a current point there is no corner to round, so the pen only moves to (x1, y1).
    if (!cairo_has_current_point(cr)) {
        cairo_move_to(cr, x1, y1);
        return;
    }
    double x0, y0;
    cairo_get_current_point(cr, &x0, &y0);
    double ux = x0 - x1, uy = y0 - y1, vx = x2 - x1, vy = y2 - y1;
    const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
    const double cross = ux * vy - uy * vx;
    // A zero radius, a zero-length leg or collinear legs produce a straight line to the corner.
    if (radius <= 0 || lu == 0 || lv == 0 || std::fabs(cross) < 1e-12 * lu * lv) {
        cairo_line_to(cr, x1, y1); // no corner to round
        return;
    }
    ux /= lu, uy /= lu, vx /= lv, vy /= lv;
    // `half` is half the angle between the two legs at the corner. Each tangent point lies radius
    // / tan(half) from the corner, and the centre lies radius / sin(half) along the bisector. For
    // example, with a right angle and radius 10, the tangent points are 10 along each leg and the
    // centre is about 14.14 out.
    const double half = std::acos(std::clamp(ux * vx + uy * vy, -1.0, 1.0)) / 2;
    const double along = radius / std::tan(half);
    const double tx1 = x1 + ux * along, ty1 = y1 + uy * along, tx2 = x1 + vx * along, ty2 = y1 + vy * along;
    double bx = ux + vx, by = uy + vy;
    const double lb = std::hypot(bx, by);
    bx /= lb, by /= lb;
    const double cx = x1 + bx * radius / std::sin(half), cy = y1 + by * radius / std::sin(half);
    const double a1 = std::atan2(ty1 - cy, tx1 - cx);
    double a2 = std::atan2(ty2 - cy, tx2 - cx);
    // The sweep is normalised into (-pi, pi] so the arc takes the short way between the tangent
    // points. The path ends at the second tangent point, not at (x2, y2).
    double delta = a2 - a1;
    while (delta > kPi) delta -= 2 * kPi;
    while (delta <= -kPi) delta += 2 * kPi;
    cairo_line_to(cr, tx1, ty1);
    if (delta > 0) cairo_arc(cr, cx, cy, radius, a1, a1 + delta);
    else cairo_arc_negative(cr, cx, cy, radius, a1, a1 + delta);
}
void CGContextAddRect(const CGContextRef& c, CGRect r) {
    if (c && c->canDraw() && finite(r.origin.x, r.origin.y) && finite(r.size.width, r.size.height))
        cairo_rectangle(c->cr(), r.origin.x, r.origin.y, r.size.width, r.size.height);
}
void CGContextAddEllipseInRect(const CGContextRef& c, CGRect r) {
    if (!c || !c->canDraw() || !finite(r.origin.x, r.origin.y) || !finite(r.size.width, r.size.height)) return;
    // A zero width or height adds nothing.
    if (r.size.width == 0 || r.size.height == 0) return;
    cairo_t* cr = c->cr();
    cairo_matrix_t saved;
    cairo_get_matrix(cr, &saved);
    // A new sub-path keeps the ellipse from being joined to the previous point by a line.
    cairo_new_sub_path(cr);
    cairo_translate(cr, CGRectGetMidX(r), CGRectGetMidY(r));
    cairo_scale(cr, r.size.width / 2, r.size.height / 2);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_close_path(cr);
    // Cairo stores the path in device space, so restoring the matrix keeps the ellipse's shape
    // while a later stroke is not scaled.
    cairo_set_matrix(cr, &saved);
}
void CGContextClosePath(const CGContextRef& c) {
    if (c) cairo_close_path(c->cr());
}
bool CGContextIsPathEmpty(const CGContextRef& c) {
    if (!c) return true;
    cairo_path_t* path = cairo_copy_path(c->cr());
    // A lone move_to counts as a path that is not empty.
    const bool empty = path->num_data == 0;
    cairo_path_destroy(path);
    return empty;
}

// ---- Painting ----

namespace {

enum class Paint { fill, eoFill, stroke };

void paintPath(const CGContextRef& c, Paint what) {
    if (!c) return;
    cairo_t* cr = c->cr();
    const bool stroking = what == Paint::stroke;
    // The fill rule and antialias setting are set on every call because they stay in Cairo's
    // state.
    cairo_set_fill_rule(cr, what == Paint::eoFill ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_set_antialias(cr, c->gs.antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    double x0, y0, x1, y1;
    if (stroking) cairo_stroke_extents(cr, &x0, &y0, &x1, &y1);
    else cairo_fill_extents(cr, &x0, &y0, &x1, &y1);
    // Cairo reports an empty path as a zero-size box. The path is then discarded without painting.
    if (x0 == x1 && y0 == y1) { // nothing covered
        cairo_new_path(cr);
        return;
    }
    // cairo_fill and cairo_stroke both consume the path, so it is gone after this call.
    c->paint(c->deviceBox(x0, y0, x1, y1), [&] {
        cairo_set_operator(cr, c->op());
        const CGPaint& p = stroking ? c->gs.stroke : c->gs.fill;
        if (!c->setSource(p)) {
            // A pattern at partial alpha: paint it into a group, then the group at the alpha.
            cairo_push_group(cr);
            // cairo_push_group saves Cairo's state, so OVER applies only inside the group. The
            // blend operator set above comes back at the pop and is used when the group is
            // composited at gs.alpha.
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
            c->setSource(p);
            stroking ? cairo_stroke(cr) : cairo_fill(cr);
            cairo_pop_group_to_source(cr);
            cairo_paint_with_alpha(cr, c->gs.alpha);
        } else {
            stroking ? cairo_stroke(cr) : cairo_fill(cr);
        }
    });
}

// Runs a step that builds and paints its own path, leaving the caller's current path alone.
template <typename F>
void withOwnPath(const CGContextRef& c, F&& f) {
    // If the copy fails, the caller's path cannot be put back and is left empty.
    cairo_path_t* path = cairo_copy_path(c->cr());
    cairo_new_path(c->cr());
    f();
    cairo_new_path(c->cr());
    if (path->status == CAIRO_STATUS_SUCCESS) cairo_append_path(c->cr(), path);
    cairo_path_destroy(path);
}

} // namespace

void CGContextFillPath(const CGContextRef& c) { paintPath(c, Paint::fill); }
void CGContextEOFillPath(const CGContextRef& c) { paintPath(c, Paint::eoFill); }
void CGContextStrokePath(const CGContextRef& c) { paintPath(c, Paint::stroke); }

void CGContextDrawPath(const CGContextRef& c, CGPathDrawingMode mode) {
    if (!c) return;
    if (mode == kCGPathStroke) return paintPath(c, Paint::stroke);
    if (mode == kCGPathFill || mode == kCGPathEOFill) return paintPath(c, mode == kCGPathFill ? Paint::fill : Paint::eoFill);
    // The fill consumes the path, so a copy is appended again for the stroke that follows.
    cairo_path_t* path = cairo_copy_path(c->cr());
    paintPath(c, mode == kCGPathEOFillStroke ? Paint::eoFill : Paint::fill);
    if (path->status == CAIRO_STATUS_SUCCESS) cairo_append_path(c->cr(), path);
    cairo_path_destroy(path);
    paintPath(c, Paint::stroke);
}

void CGContextFillRect(const CGContextRef& c, CGRect rect) {
    if (!c) return;
    withOwnPath(c, [&] {
        CGContextAddRect(c, rect);
        paintPath(c, Paint::fill);
    });
}

void CGContextStrokeRect(const CGContextRef& c, CGRect rect) {
    if (!c) return;
    withOwnPath(c, [&] {
        CGContextAddRect(c, rect);
        paintPath(c, Paint::stroke);
    });
}

void CGContextStrokeRectWithWidth(const CGContextRef& c, CGRect rect, CGFloat width) {
    if (!c) return;
    // The save and restore put back only Cairo's line width; `gs` is not touched.
    cairo_save(c->cr());
    CGContextSetLineWidth(c, width);
    CGContextStrokeRect(c, rect);
    cairo_restore(c->cr());
}

void CGContextFillEllipseInRect(const CGContextRef& c, CGRect rect) {
    if (!c) return;
    withOwnPath(c, [&] {
        CGContextAddEllipseInRect(c, rect);
        paintPath(c, Paint::fill);
    });
}

void CGContextStrokeEllipseInRect(const CGContextRef& c, CGRect rect) {
    if (!c) return;
    withOwnPath(c, [&] {
        CGContextAddEllipseInRect(c, rect);
        paintPath(c, Paint::stroke);
    });
}

void CGContextStrokeLineSegments(const CGContextRef& c, const CGPoint* points, size_t count) {
    if (!c || !points) return;
    withOwnPath(c, [&] {
        // Points are taken in pairs, and an odd last point is ignored.
        for (size_t i = 0; i + 1 < count; i += 2) {
            CGContextMoveToPoint(c, points[i].x, points[i].y);
            CGContextAddLineToPoint(c, points[i + 1].x, points[i + 1].y);
        }
        paintPath(c, Paint::stroke);
    });
}

void CGContextClearRect(const CGContextRef& c, CGRect rect) {
    if (!c) return;
    withOwnPath(c, [&] {
        CGContextAddRect(c, rect);
        double x0, y0, x1, y1;
        cairo_fill_extents(c->cr(), &x0, &y0, &x1, &y1);
        c->paint(c->deviceBox(x0, y0, x1, y1), [&] {
            // CLEAR sets the covered pixels to zero, ignoring the fill colour, the alpha and the
            // blend mode.
            cairo_set_operator(c->cr(), CAIRO_OPERATOR_CLEAR);
            cairo_fill(c->cr());
        });
    });
}

// ---- Clipping ----

void CGContextClip(const CGContextRef& c) {
    if (!c) return;
    cairo_set_fill_rule(c->cr(), CAIRO_FILL_RULE_WINDING);
    // The clip consumes the path and intersects with the current clip. Only a RestoreGState widens
    // it again.
    cairo_clip(c->cr());
}

void CGContextEOClip(const CGContextRef& c) {
    if (!c) return;
    cairo_set_fill_rule(c->cr(), CAIRO_FILL_RULE_EVEN_ODD);
    cairo_clip(c->cr());
}

void CGContextClipToRect(const CGContextRef& c, CGRect rect) {
    if (!c) return;
    withOwnPath(c, [&] {
        if (finite(rect.origin.x, rect.origin.y) && finite(rect.size.width, rect.size.height)) {
            cairo_rectangle(c->cr(), rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
        } else {
            // A rectangle with a non-finite value becomes an empty clip.
            cairo_rectangle(c->cr(), 0, 0, 0, 0); // an unusable rectangle clips everything away
        }
        cairo_set_fill_rule(c->cr(), CAIRO_FILL_RULE_WINDING);
        cairo_clip(c->cr());
    });
}

CGRect CGContextGetClipBoundingBox(const CGContextRef& c) {
    if (!c) return CGRectZero;
    double x0, y0, x1, y1;
    cairo_clip_extents(c->cr(), &x0, &y0, &x1, &y1);
    // The box is in user space, taken from Cairo's clip extents.
    return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}

// ---- Pictures ----

void CGContextDrawImage(const CGContextRef& c, CGRect rect, const CGImageRef& image) {
    if (!c || !image) return;
    // Negative sizes are standardised first, so a flipped rect draws the same picture.
    rect = CGRectStandardize(rect);
    if (CGRectIsEmpty(rect) || !finite(rect.origin.x, rect.origin.y) || !finite(rect.size.width, rect.size.height))
        return;
    // Row 0 lands on the rectangle's maximum-y edge, rows running toward its minimum y.
    const double sx = rect.size.width / static_cast<double>(image->width());
    const double sy = rect.size.height / static_cast<double>(image->height());
    cairo_matrix_t m;
    // For example, a rect of (0,0,200,100) with a 400x200 picture gives m = (0.5,0,0,-0.5,0,100).
    // Row 0 then lands at y = 100 and row 200 at y = 0.
    cairo_matrix_init(&m, sx, 0, 0, -sy, rect.origin.x, rect.origin.y + rect.size.height);
    c->drawImage(image, m);
}

// ---- Text in the byte-string interface ----

void CGContextSelectFont(const CGContextRef& c, const char* name, CGFloat size, CGTextEncoding /*encoding*/) {
    if (!c || !name) return;
    c->gs.fontName = name;
    // A non-finite or non-positive size is stored as 0, which makes ShowTextAtPoint draw nothing.
    c->gs.fontSize = std::isfinite(size) && size > 0 ? size : 0;
}

void CGContextSetTextDrawingMode(const CGContextRef& c, CGTextDrawingMode mode) {
    if (c) c->gs.textMode = mode;
}

void CGContextShowTextAtPoint(const CGContextRef& c, CGFloat x, CGFloat y, const char* bytes, size_t length) {
    if (!c || !bytes || length == 0 || !finite(x, y) || c->gs.fontSize <= 0 || c->gs.textMode == kCGTextInvisible)
        return;
    // Bytes are Mac Roman characters; a zero byte ends the text.
    const size_t n = strnlen(bytes, length);
    // If the conversion fails, bytes at or above 0x80 become '?' so the layout still gets valid
    // UTF-8.
    gchar* utf8 = g_convert(bytes, static_cast<gssize>(n), "UTF-8", "MACINTOSH", nullptr, nullptr, nullptr);
    if (!utf8) {
        std::string ascii(bytes, n);
        for (char& ch : ascii)
            if (static_cast<unsigned char>(ch) >= 0x80) ch = '?';
        utf8 = g_strdup(ascii.c_str());
    }
    cairo_t* cr = c->cr();
    PangoLayout* layout = pango_cairo_create_layout(cr);
    std::string family = c->gs.fontName;
    PangoWeight weight = PANGO_WEIGHT_NORMAL;
    // The part after the last dash is treated as a style. For example, "Helvetica-Bold" becomes
    // family "Helvetica" with bold weight.
    if (auto dash = family.rfind('-'); dash != std::string::npos) {
        if (family.find("Bold", dash) != std::string::npos) weight = PANGO_WEIGHT_BOLD;
        family.erase(dash);
    }
    PangoFontDescription* font = pango_font_description_new();
    // A second family is appended to Pango's comma-separated family list as a fallback for glyphs
    // the first lacks.
    pango_font_description_set_family(font, (family + ",WenQuanYi Micro Hei").c_str());
    pango_font_description_set_weight(font, weight);
    // An absolute size is in user units, scaled into Pango units.
    pango_font_description_set_absolute_size(font, c->gs.fontSize * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    pango_layout_set_text(layout, utf8, -1);
    g_free(utf8);
    const double baseline = pango_layout_get_baseline(layout) / double(PANGO_SCALE);
    PangoRectangle ink, logical;
    pango_layout_get_extents(layout, &ink, &logical);
    // The caller's pending path is discarded, because the text outline replaces it.
    cairo_new_path(cr);
    cairo_save(cr);
    // Glyphs stand upright in y-up user space: flip locally around the baseline.
    cairo_translate(cr, x, y);
    cairo_scale(cr, 1, -1);
    const double w = logical.width / double(PANGO_SCALE), h = logical.height / double(PANGO_SCALE);
    // The box is computed while the local flip is active. It pads by the line height on every side
    // so that glyphs extending past the logical box are not cut.
    const CGDeviceBox box = c->deviceBox(-h, -baseline - h, w + h, h);
    // Starting the layout `baseline` above the origin puts its baseline on the given point.
    cairo_move_to(cr, 0, -baseline);
    pango_cairo_layout_path(cr, layout);
    // The outline survives the restore because Cairo keeps the path outside its saved state and in
    // device space.
    cairo_restore(cr);
    c->paint(box, [&] {
        cairo_set_operator(cr, c->op());
        if (c->gs.textMode == kCGTextFill || c->gs.textMode == kCGTextFillStroke) {
            c->setSource(c->gs.fill);
            // When stroking follows, the path is kept with fill_preserve.
            c->gs.textMode == kCGTextFillStroke ? cairo_fill_preserve(cr) : cairo_fill(cr);
        }
        if (c->gs.textMode == kCGTextStroke || c->gs.textMode == kCGTextFillStroke) {
            c->setSource(c->gs.stroke);
            cairo_stroke(cr);
        }
    });
    // The path is cleared in every case, including when paint drew nothing.
    cairo_new_path(cr);
    g_object_unref(layout);
}
