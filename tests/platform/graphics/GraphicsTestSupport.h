#pragma once
// Helpers for the graphics tests: reading pixels back and finding the picture fixtures; log
// capture comes with the foundation's test support.
#include "platform/graphics/CGPixelLayout.h"
#include "platform/graphics/UIImage.h"
#include "tests/platform/foundation/FoundationTestSupport.h"
#include "tests/tools/SourceTree.h"

#include <opencv2/core.hpp>

#include <string>

// Straight R, G, B, A of one pixel of a bitmap (x right, y down from the first row).
inline cv::Vec4b rgbaAt(const CGImageRef& image, int x, int y) {
    CGPixelLayout layout;
    if (!image || !CGPixelLayoutFor(image->bitsPerPixel(), CGColorSpaceGetModel(image->colorSpace()),
                                    image->bitmapInfo(), false, layout))
        return {};
    uint8_t bgra[4];
    CGPixelRowToBGRA(layout, image->bytes() + y * image->bytesPerRow() + x * layout.bytesPerPixel, bgra, 1);
    return {bgra[2], bgra[1], bgra[0], bgra[3]};
}

// The folder of the committed picture fixtures.
inline std::string graphicsFixture(const std::string& name) { return sourcePath("tests/platform/graphics/data/" + name); }
