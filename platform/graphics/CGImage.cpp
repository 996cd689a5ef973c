/*
 * Describes colour spaces, turns a bits-per-pixel, colour model and bitmap info triple into byte
 * offsets, converts pixel rows between those layouts and Cairo's format, and creates and cuts
 * immutable images. CGPixelLayoutFor is the gatekeeper: CGImageCreate and cairoSurface both call
 * it, and the row converters read the offsets it fills in. An image's bytes live in shared
 * storage; a cut from CGImageCreateWithImageInRect points into its parent's bytes and keeps the
 * parent alive. An image builds its Cairo surface only on first use: it either wraps its own bytes
 * or makes a converted copy.
 */
#include "platform/graphics/CGImage.h"

#include "platform/foundation/NSLog.h"
#include "platform/graphics/CGPixelLayout.h"

#include <cairo.h>

#include <algorithm>
#include <bit>
#include <cmath>

// ---- Colour spaces ----

CGColorSpaceRef CGColorSpaceCreateDeviceGray() {
    // The function-local static is built on the first call, and every later call hands back that
    // same shared object.
    static const CGColorSpaceRef gray = std::make_shared<const CGColorSpace>(kCGColorSpaceModelMonochrome);
    return gray;
}

CGColorSpaceRef CGColorSpaceCreateDeviceRGB() {
    static const CGColorSpaceRef rgb = std::make_shared<const CGColorSpace>(kCGColorSpaceModelRGB);
    return rgb;
}

// A null space gives the unknown model, which CGPixelLayoutFor rejects.
CGColorSpaceModel CGColorSpaceGetModel(const CGColorSpaceRef& space) {
    return space ? space->model() : kCGColorSpaceModelUnknown;
}

size_t CGColorSpaceGetNumberOfComponents(const CGColorSpaceRef& space) {
    return space ? space->numberOfComponents() : 0;
}

// ---- Pixel layouts ----

bool CGPixelLayoutFor(size_t bitsPerPixel, CGColorSpaceModel model, CGBitmapInfo info, bool forContext,
                      CGPixelLayout& out) {
    const uint32_t alpha = info & kCGBitmapAlphaInfoMask;
    const uint32_t order = info & kCGBitmapByteOrderMask;
    // Any bit outside the alpha and byte-order fields makes the info unsupported.
    if ((info & ~(kCGBitmapAlphaInfoMask | kCGBitmapByteOrderMask)) != 0) return false;
    // The layout is reset so that channels this call does not assign keep their default values.
    out = CGPixelLayout{};
    if (model == kCGColorSpaceModelMonochrome) {
        // Gray is accepted only as one plain byte per pixel, with no alpha and the default byte
        // order.
        if (bitsPerPixel != 8 || alpha != kCGImageAlphaNone || order != kCGBitmapByteOrderDefault) return false;
        out.bytesPerPixel = 1;
        out.gray = true;
        return true;
    }
    if (model != kCGColorSpaceModelRGB) return false;
    if (bitsPerPixel == 24) {
        // Packed 3-byte RGB is accepted for images but never for contexts.
        if (forContext || alpha != kCGImageAlphaNone || order != kCGBitmapByteOrderDefault) return false;
        out.bytesPerPixel = 3;
        out.r = 0, out.g = 1, out.b = 2;
        return true;
    }
    if (bitsPerPixel != 32) return false;
    if (order != kCGBitmapByteOrderDefault && order != kCGBitmapByteOrder32Big && order != kCGBitmapByteOrder32Little)
        return false;
    // Channels as they sit in a big-endian 32-bit word; 'x' is the padding byte.
    const char* word = nullptr;
    switch (alpha) {
    case kCGImageAlphaPremultipliedLast: word = "rgba"; out.premultiplied = true; break;
    case kCGImageAlphaPremultipliedFirst: word = "argb"; out.premultiplied = true; break;
    case kCGImageAlphaLast: word = "rgba"; break;
    case kCGImageAlphaFirst: word = "argb"; break;
    case kCGImageAlphaNoneSkipLast: word = "rgbx"; break;
    case kCGImageAlphaNoneSkipFirst: word = "xrgb"; break;
    default: return false;
    }
    // Contexts refuse non-premultiplied alpha, and so do layouts for images built with forContext
    // set.
    if (forContext && (alpha == kCGImageAlphaLast || alpha == kCGImageAlphaFirst)) return false;
    out.bytesPerPixel = 4;
    for (int i = 0; i < 4; ++i) {
        // Little order reverses the word in memory. For example, PremultipliedFirst with 32Little
        // spells "argb", which places a at 3, r at 2, g at 1 and b at 0.
        const int offset = order == kCGBitmapByteOrder32Little ? 3 - i : i;
        switch (word[i]) {
        case 'r': out.r = offset; break;
        case 'g': out.g = offset; break;
        case 'b': out.b = offset; break;
        case 'a': out.a = offset; break;
        default: out.skip = offset; break;
        }
    }
    // Cairo keeps each pixel as a native-endian 0xAARRGGBB word.
    const bool little = std::endian::native == std::endian::little;
    // These are the memory offsets of each channel inside Cairo's 0xAARRGGBB word on this host. On
    // a little-endian host B is at 0 and A is at 3.
    const int cb = little ? 0 : 3, cg = little ? 1 : 2, cr = little ? 2 : 1, ca = little ? 3 : 0;
    // On a little-endian host, PremultipliedFirst with 32Little matches Cairo's ARGB32 byte for
    // byte. NoneSkipFirst with 32Little puts its padding byte where Cairo keeps alpha, so it
    // matches RGB24.
    if (out.r == cr && out.g == cg && out.b == cb) {
        out.cairoARGB32 = out.a == ca && out.premultiplied;
        out.cairoRGB24 = out.skip == ca;
    }
    return true;
}

namespace {

// Rounds to the nearest value: c = 200 with a = 128 gives (25600 + 127) / 255 = 100.
inline uint8_t premultiply(uint32_t c, uint32_t a) { return static_cast<uint8_t>((c * a + 127) / 255); }
inline uint8_t unpremultiply(uint32_t c, uint32_t a) {
    // A fully transparent pixel keeps no colour, so it comes back black.
    if (a == 0) return 0;
    // Clamped, because a colour larger than its alpha would exceed 255. Rounding loses detail: 100
    // at alpha 128 gives (25500 + 64) / 128 = 199, not the original 200.
    return static_cast<uint8_t>(std::min<uint32_t>(255, (c * 255 + a / 2) / a));
}

} // namespace

void CGPixelRowToCairo(const CGPixelLayout& L, const uint8_t* src, uint32_t* dst, size_t width) {
    // Gray becomes an opaque word with the same value in r, g and b.
    if (L.gray) {
        for (size_t x = 0; x < width; ++x) {
            const uint32_t v = src[x];
            dst[x] = 0xFF000000u | v << 16 | v << 8 | v;
        }
        return;
    }
    const int n = L.bytesPerPixel;
    // A layout without alpha is forced opaque; premultiplied sources are copied as they are, and
    // straight alpha is premultiplied.
    if (L.a < 0) {
        for (size_t x = 0; x < width; ++x, src += n)
            dst[x] = 0xFF000000u | uint32_t(src[L.r]) << 16 | uint32_t(src[L.g]) << 8 | src[L.b];
    } else if (L.premultiplied) {
        for (size_t x = 0; x < width; ++x, src += n)
            dst[x] = uint32_t(src[L.a]) << 24 | uint32_t(src[L.r]) << 16 | uint32_t(src[L.g]) << 8 | src[L.b];
    } else {
        for (size_t x = 0; x < width; ++x, src += n) {
            const uint32_t a = src[L.a];
            dst[x] = a << 24 | uint32_t(premultiply(src[L.r], a)) << 16 | uint32_t(premultiply(src[L.g], a)) << 8 |
                     premultiply(src[L.b], a);
        }
    }
}

void CGPixelRowFromCairo(const CGPixelLayout& L, const uint32_t* src, uint8_t* dst, size_t width) {
    if (L.gray) {
        // Luma with the BT.601 weights; a gray drawing (r = g = b) comes back exactly.
        for (size_t x = 0; x < width; ++x) {
            const uint32_t p = src[x];
            const uint32_t r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
            // The weights add up to 16384 (2^14), so r = g = b = v gives (v·16384 + 8192) >> 14 =
            // v.
            dst[x] = static_cast<uint8_t>((r * 4899 + g * 9617 + b * 1868 + 8192) >> 14);
        }
        return;
    }
    const int n = L.bytesPerPixel;
    for (size_t x = 0; x < width; ++x, dst += n) {
        const uint32_t p = src[x];
        const uint32_t a = p >> 24, r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
        // Only a straight-alpha layout divides the colour by alpha. Premultiplied and no-alpha
        // layouts take Cairo's values as they are.
        if (L.a >= 0 && !L.premultiplied) {
            dst[L.r] = unpremultiply(r, a), dst[L.g] = unpremultiply(g, a), dst[L.b] = unpremultiply(b, a);
        } else {
            dst[L.r] = static_cast<uint8_t>(r), dst[L.g] = static_cast<uint8_t>(g), dst[L.b] = static_cast<uint8_t>(b);
        }
        if (L.a >= 0) dst[L.a] = static_cast<uint8_t>(a);
        // The padding byte is always written as 0xFF.
        if (L.skip >= 0) dst[L.skip] = 0xFF;
    }
}

// Produces straight-alpha BGRA, 4 bytes per pixel, whatever the source layout; gray and no-alpha
// pixels come out opaque.
void CGPixelRowToBGRA(const CGPixelLayout& L, const uint8_t* src, uint8_t* dst, size_t width) {
    const int n = L.bytesPerPixel;
    for (size_t x = 0; x < width; ++x, src += n, dst += 4) {
        if (L.gray) {
            dst[0] = dst[1] = dst[2] = src[0];
            dst[3] = 0xFF;
            continue;
        }
        const uint32_t a = L.a >= 0 ? src[L.a] : 0xFF;
        // Only premultiplied sources are divided back, and this uses the rounding of
        // unpremultiply.
        if (L.a >= 0 && L.premultiplied) {
            dst[0] = unpremultiply(src[L.b], a), dst[1] = unpremultiply(src[L.g], a), dst[2] = unpremultiply(src[L.r], a);
        } else {
            dst[0] = src[L.b], dst[1] = src[L.g], dst[2] = src[L.r];
        }
        dst[3] = static_cast<uint8_t>(a);
    }
}

// ---- Images ----

CGImage::CGImage(size_t width, size_t height, size_t bitsPerPixel, size_t bytesPerRow, CGColorSpaceRef space,
                 CGBitmapInfo info, std::shared_ptr<const std::vector<uint8_t>> storage, const uint8_t* bytes,
                 bool shouldInterpolate)
    : width_(width), height_(height), bitsPerPixel_(bitsPerPixel), bytesPerRow_(bytesPerRow), space_(std::move(space)),
      info_(info), storage_(std::move(storage)), bytes_(bytes), shouldInterpolate_(shouldInterpolate) {}

// Runs before the members are destroyed, so a surface wrapping the image's bytes is gone before
// storage_ releases them.
CGImage::~CGImage() {
    if (surface_) cairo_surface_destroy(surface_);
}

// Builds the surface at most once, even under concurrent calls, and caches the result. A failure
// is cached too, as nullptr.
cairo_surface_t* CGImage::cairoSurface() const {
    std::call_once(surfaceOnce_, [this] {
        CGPixelLayout L;
        if (!CGPixelLayoutFor(bitsPerPixel_, CGColorSpaceGetModel(space_), info_, false, L)) return;
        const int w = static_cast<int>(width_), h = static_cast<int>(height_);
        // Cairo can use the bytes in place only if the row stride is a multiple of 4 and at least
        // Cairo's own stride for this width.
        const bool rowsFit = bytesPerRow_ % 4 == 0 &&
                             bytesPerRow_ >= static_cast<size_t>(cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w));
        if ((L.cairoARGB32 || L.cairoRGB24) && rowsFit) {
            // Cairo only reads a source surface, so the image's own bytes serve directly.
            surface_ = cairo_image_surface_create_for_data(const_cast<uint8_t*>(bytes_),
                                                           L.cairoARGB32 ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24,
                                                           w, h, static_cast<int>(bytesPerRow_));
        } else {
            // Otherwise the pixels are converted into a new surface, ARGB32 when the layout has
            // alpha and RGB24 when it has none.
            const cairo_format_t format = L.a >= 0 ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24;
            surface_ = cairo_image_surface_create(format, w, h);
            if (cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS) {
                // Cairo's rule for writing into its pixels directly: flush before writing and mark
                // the surface dirty after.
                cairo_surface_flush(surface_);
                uint8_t* dst = cairo_image_surface_get_data(surface_);
                const int stride = cairo_image_surface_get_stride(surface_);
                for (size_t y = 0; y < height_; ++y)
                    CGPixelRowToCairo(L, bytes_ + y * bytesPerRow_, reinterpret_cast<uint32_t*>(dst + y * stride),
                                      width_);
                cairo_surface_mark_dirty(surface_);
            }
        }
        // Catches failures from either branch. The surface is destroyed and cleared so that
        // callers get nullptr instead of an error surface.
        if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
            NSLog("CGImage: cannot prepare a %zu x %zu bitmap for drawing", width_, height_);
            cairo_surface_destroy(surface_);
            surface_ = nullptr;
        }
    });
    return surface_;
}

// The bytes are taken by value and moved into shared storage. The decode array and rendering
// intent are ignored.
CGImageRef CGImageCreate(size_t width, size_t height, size_t bitsPerComponent, size_t bitsPerPixel,
                         size_t bytesPerRow, const CGColorSpaceRef& space, CGBitmapInfo bitmapInfo,
                         std::vector<uint8_t> data, const CGFloat* /*decode*/, bool shouldInterpolate,
                         CGColorRenderingIntent /*intent*/) {
    CGPixelLayout L;
    if (bitsPerComponent != 8 || !CGPixelLayoutFor(bitsPerPixel, CGColorSpaceGetModel(space), bitmapInfo, false, L)) {
        NSLog("CGImageCreate: unsupported layout: %zu bits per component, %zu bits per pixel, colour model %d, "
              "bitmap info %u",
              bitsPerComponent, bitsPerPixel, static_cast<int>(CGColorSpaceGetModel(space)), bitmapInfo);
        return nullptr;
    }
    // Cairo addresses pixels with int; keep every size well inside that.
    constexpr size_t kMaxSide = 1u << 15;
    const size_t rowBytes = width * static_cast<size_t>(L.bytesPerPixel);
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide || bytesPerRow < rowBytes ||
        bytesPerRow > (size_t{1} << 31) / 2) {
        NSLog("CGImageCreate: invalid size %zu x %zu with %zu bytes per row", width, height, bytesPerRow);
        return nullptr;
    }
    // The last row needs only its pixels, not a full stride: width 10 at 4 bytes per pixel with a
    // stride of 48 and 3 rows needs 48·2 + 40 = 136 bytes.
    if (data.size() < bytesPerRow * (height - 1) + rowBytes) {
        NSLog("CGImageCreate: %zu bytes are too few for %zu x %zu pixels", data.size(), width, height);
        return nullptr;
    }
    auto storage = std::make_shared<const std::vector<uint8_t>>(std::move(data));
    const uint8_t* bytes = storage->data();
    return std::make_shared<const CGImage>(width, height, bitsPerPixel, bytesPerRow, space, bitmapInfo,
                                           std::move(storage), bytes, shouldInterpolate);
}

CGImageRef CGImageCreateWithImageInRect(const CGImageRef& image, CGRect rect) {
    if (!image) return nullptr;
    const CGRect bounds = CGRectMake(0, 0, static_cast<CGFloat>(image->width()), static_cast<CGFloat>(image->height()));
    // The rectangle is first rounded outward to whole pixels and then clipped to the image. On a 4
    // × 4 image, {-2, 1.5, 5, 2} becomes {-2, 1, 5, 3} and then {0, 1, 3, 3}.
    const CGRect r = CGRectIntersection(CGRectIntegral(rect), bounds);
    if (CGRectIsEmpty(r)) return nullptr;
    const size_t x = static_cast<size_t>(r.origin.x), y = static_cast<size_t>(r.origin.y);
    const size_t w = static_cast<size_t>(r.size.width), h = static_cast<size_t>(r.size.height);
    // The cut starts at the chosen pixel in the parent's bytes and keeps the parent's bytesPerRow,
    // so each of its rows steps through the parent's rows.
    const uint8_t* bytes = image->bytes() + y * image->bytesPerRow() + x * (image->bitsPerPixel() / 8);
    // The cut shares the parent's bytes: keep them alive through an aliasing owner.
    auto owner = std::shared_ptr<const std::vector<uint8_t>>(image, nullptr);
    return std::make_shared<const CGImage>(w, h, image->bitsPerPixel(), image->bytesPerRow(), image->colorSpace(),
                                           image->bitmapInfo(), std::move(owner), bytes, image->shouldInterpolate());
}

// The getters return 0 or nullptr for a null image.
size_t CGImageGetWidth(const CGImageRef& image) { return image ? image->width() : 0; }
size_t CGImageGetHeight(const CGImageRef& image) { return image ? image->height() : 0; }
size_t CGImageGetBitsPerComponent(const CGImageRef& image) { return image ? image->bitsPerComponent() : 0; }
size_t CGImageGetBitsPerPixel(const CGImageRef& image) { return image ? image->bitsPerPixel() : 0; }
size_t CGImageGetBytesPerRow(const CGImageRef& image) { return image ? image->bytesPerRow() : 0; }
CGColorSpaceRef CGImageGetColorSpace(const CGImageRef& image) { return image ? image->colorSpace() : nullptr; }
CGBitmapInfo CGImageGetBitmapInfo(const CGImageRef& image) { return image ? image->bitmapInfo() : 0; }
CGImageAlphaInfo CGImageGetAlphaInfo(const CGImageRef& image) {
    return static_cast<CGImageAlphaInfo>(image ? image->bitmapInfo() & kCGBitmapAlphaInfoMask : 0);
}

std::vector<uint8_t> CGImageCopyData(const CGImageRef& image) {
    if (!image) return {};
    // The result is bytesPerRow × height bytes, but only up to the end of the last row's pixels is
    // copied. In the 136-byte example the output is 144 bytes and its last 8 are zero. For a cut,
    // the bytes between rows are the parent's pixels outside the cut.
    const size_t rowBytes = image->width() * image->bitsPerPixel() / 8;
    const size_t size = image->bytesPerRow() * (image->height() - 1) + rowBytes;
    std::vector<uint8_t> out(image->bytesPerRow() * image->height(), 0);
    std::copy(image->bytes(), image->bytes() + size, out.begin());
    return out;
}
