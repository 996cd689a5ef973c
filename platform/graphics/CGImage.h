#pragma once
// Colour spaces and immutable bitmaps with their memory layout.
//
// Layouts in use: 8 bits per component; 8 bits per pixel (gray), 24 (R, G, B) or 32 (RGB plus an
// alpha or a padding byte). The bitmap info word carries where alpha sits and the byte order of a
// 32-bit pixel, with the platform's values.
#include "platform/graphics/CGGeometry.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

enum CGColorSpaceModel : int32_t {
    kCGColorSpaceModelUnknown = -1,
    kCGColorSpaceModelMonochrome = 0,
    kCGColorSpaceModelRGB = 1,
};

class CGColorSpace {
public:
    explicit CGColorSpace(CGColorSpaceModel model) : model_(model) {}
    CGColorSpaceModel model() const { return model_; }
    size_t numberOfComponents() const { return model_ == kCGColorSpaceModelRGB ? 3 : 1; }

private:
    CGColorSpaceModel model_;
};
using CGColorSpaceRef = std::shared_ptr<const CGColorSpace>;

CGColorSpaceRef CGColorSpaceCreateDeviceGray();
CGColorSpaceRef CGColorSpaceCreateDeviceRGB();
CGColorSpaceModel CGColorSpaceGetModel(const CGColorSpaceRef& space); // Unknown for nullptr
size_t CGColorSpaceGetNumberOfComponents(const CGColorSpaceRef& space);

using CGBitmapInfo = uint32_t;
enum CGImageAlphaInfo : uint32_t {
    kCGImageAlphaNone = 0,               // gray or R, G, B with no alpha
    kCGImageAlphaPremultipliedLast = 1,  // R, G, B, A (colour premultiplied by alpha)
    kCGImageAlphaPremultipliedFirst = 2, // A, R, G, B (premultiplied)
    kCGImageAlphaLast = 3,               // R, G, B, A (straight)
    kCGImageAlphaFirst = 4,              // A, R, G, B (straight)
    kCGImageAlphaNoneSkipLast = 5,       // R, G, B, X: fourth byte ignored
    kCGImageAlphaNoneSkipFirst = 6,      // X, R, G, B
};
inline constexpr CGBitmapInfo kCGBitmapAlphaInfoMask = 0x1F;
inline constexpr CGBitmapInfo kCGBitmapByteOrderMask = 0x7000;
inline constexpr CGBitmapInfo kCGBitmapByteOrderDefault = 0 << 12; // the order the alpha info names
inline constexpr CGBitmapInfo kCGBitmapByteOrder32Little = 2 << 12; // 32-bit pixel stored low byte first
inline constexpr CGBitmapInfo kCGBitmapByteOrder32Big = 4 << 12;    // 32-bit pixel stored high byte first

// An immutable bitmap. Bytes are owned by the image (or shared between images cut from it).
class CGImage {
public:
    size_t width() const { return width_; }
    size_t height() const { return height_; }
    size_t bitsPerComponent() const { return 8; }
    size_t bitsPerPixel() const { return bitsPerPixel_; }
    size_t bytesPerRow() const { return bytesPerRow_; }
    const CGColorSpaceRef& colorSpace() const { return space_; }
    CGBitmapInfo bitmapInfo() const { return info_; }
    bool shouldInterpolate() const { return shouldInterpolate_; }
    // First byte of the top row.
    const uint8_t* bytes() const { return bytes_; }

    // Internal: the image as a Cairo source surface, made on first use and kept; pixels already
    // in Cairo's layout are wrapped, others converted. Safe from any thread.
    cairo_surface_t* cairoSurface() const;
    ~CGImage();

    CGImage(size_t width, size_t height, size_t bitsPerPixel, size_t bytesPerRow, CGColorSpaceRef space,
            CGBitmapInfo info, std::shared_ptr<const std::vector<uint8_t>> storage, const uint8_t* bytes,
            bool shouldInterpolate);
    CGImage(const CGImage&) = delete;
    CGImage& operator=(const CGImage&) = delete;

private:
    size_t width_, height_, bitsPerPixel_, bytesPerRow_;
    CGColorSpaceRef space_;
    CGBitmapInfo info_;
    std::shared_ptr<const std::vector<uint8_t>> storage_;
    const uint8_t* bytes_;
    bool shouldInterpolate_;
    mutable std::once_flag surfaceOnce_;
    mutable cairo_surface_t* surface_ = nullptr;
};
using CGImageRef = std::shared_ptr<const CGImage>;

enum CGColorRenderingIntent : int32_t { kCGRenderingIntentDefault = 0 };

// Makes a bitmap over `data` (taken over; bytesPerRow * (height - 1) + the last row's pixels
// must be present). Returns nullptr, with a log line, for a layout this platform does not
// support or too little data: 8 bits per component; gray 8 bpp no alpha; RGB 24 bpp no alpha;
// RGB 32 bpp with any alpha info but none, in default, 32Big or 32Little order.
CGImageRef CGImageCreate(size_t width, size_t height, size_t bitsPerComponent, size_t bitsPerPixel,
                         size_t bytesPerRow, const CGColorSpaceRef& space, CGBitmapInfo bitmapInfo,
                         std::vector<uint8_t> data, const CGFloat* decode = nullptr,
                         bool shouldInterpolate = false, CGColorRenderingIntent intent = kCGRenderingIntentDefault);

// The part of the bitmap inside rect (pixels, rounded out to whole pixels and clipped to the
// bitmap); shares the bytes. nullptr when nothing is left.
CGImageRef CGImageCreateWithImageInRect(const CGImageRef& image, CGRect rect);

size_t CGImageGetWidth(const CGImageRef& image);
size_t CGImageGetHeight(const CGImageRef& image);
size_t CGImageGetBitsPerComponent(const CGImageRef& image);
size_t CGImageGetBitsPerPixel(const CGImageRef& image);
size_t CGImageGetBytesPerRow(const CGImageRef& image);
CGColorSpaceRef CGImageGetColorSpace(const CGImageRef& image);
CGBitmapInfo CGImageGetBitmapInfo(const CGImageRef& image);
CGImageAlphaInfo CGImageGetAlphaInfo(const CGImageRef& image);
// A copy of the bitmap's bytes (bytesPerRow * height; the last row may be short in a cut-out).
std::vector<uint8_t> CGImageCopyData(const CGImageRef& image);
