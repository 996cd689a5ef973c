#pragma once
// Internal to the graphics layer: byte positions of a supported bitmap layout and row
// conversion to and from Cairo's pixels (32-bit words 0xAARRGGBB, colour premultiplied).
#include "platform/graphics/CGImage.h"

#include <cstddef>
#include <cstdint>

struct CGPixelLayout {
    int bytesPerPixel = 0; // 1 (gray), 3 (R, G, B) or 4
    bool gray = false;
    int r = 0, g = 0, b = 0; // byte offsets within a pixel
    int a = -1;              // alpha offset, -1 for none
    int skip = -1;           // offset of an ignored padding byte, -1 for none
    bool premultiplied = false;
    bool cairoARGB32 = false; // memory is exactly Cairo's ARGB32 (premultiplied alpha)
    bool cairoRGB24 = false;  // memory is exactly Cairo's RGB24 (padding byte, no alpha)
};

// Fills `out` for a supported combination; false otherwise. Contexts accept only gray 8 bpp and
// the 32 bpp layouts without straight alpha; images also take RGB 24 bpp and straight alpha.
bool CGPixelLayoutFor(size_t bitsPerPixel, CGColorSpaceModel model, CGBitmapInfo info, bool forContext,
                      CGPixelLayout& out);

// Converts `width` pixels of one row.
void CGPixelRowToCairo(const CGPixelLayout& layout, const uint8_t* src, uint32_t* dst, size_t width);
void CGPixelRowFromCairo(const CGPixelLayout& layout, const uint32_t* src, uint8_t* dst, size_t width);

// Straight (not premultiplied) B, G, R, A bytes of one row, for encoders.
void CGPixelRowToBGRA(const CGPixelLayout& layout, const uint8_t* src, uint8_t* dst, size_t width);
