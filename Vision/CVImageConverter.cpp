/*
 * Turns 8-bit OpenCV matrices into pictures, reporting failure through an error out-parameter, and
 * cross-fades two C images from left to right. The matrix path packs rows into a byte buffer and
 * reorders the colour bytes. Only then does it snapshot the bitmap context over that buffer. The
 * blend writes a freshly created 3-channel image pixel by pixel.
 */
#include "Vision/CVImageConverter.h"

#include "platform/graphics/CGContext.h"

#include <opencv2/core/core_c.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

std::shared_ptr<UIImage> CVImageConverter::UIImageFromCVMat_withError(const cv::Mat& cvMat,
                                                                       std::shared_ptr<NSError>& error) {
    auto fail = [&error]() -> std::shared_ptr<UIImage> {
        error = NSError::errorWithDomain_code_userInfo(NSPOSIXErrorDomain, 0, nullptr);
        return nullptr;
    };
    if (cvMat.empty() || (cvMat.type() != CV_8UC1 && cvMat.type() != CV_8UC3)) return fail();
    const bool gray = cvMat.channels() == 1;
    // Colour rows take 4 bytes per pixel: R, G, B and a byte the context skips. Because resize
    // zero-fills the buffer, that byte stays 0.
    const size_t p = gray ? 1 : 4;
    const size_t cols = static_cast<size_t>(cvMat.cols), rows = static_cast<size_t>(cvMat.rows);
    std::vector<uint8_t> buffer;
    try {
        buffer.resize(rows * cols * p);
    } catch (const std::bad_alloc&) {
        return fail();
    }
    CGContextRef context =
        CGBitmapContextCreate(buffer.data(), cols, rows, 8, cols * p,
                              gray ? CGColorSpaceCreateDeviceGray() : CGColorSpaceCreateDeviceRGB(),
                              gray ? kCGImageAlphaNone : kCGImageAlphaNoneSkipLast);
    if (!context) return fail();
    for (size_t y = 0; y < rows; ++y) {
        const uint8_t* src = cvMat.ptr(static_cast<int>(y));
        uint8_t* dst = buffer.data() + y * cols * p;
        if (gray) {
            std::memcpy(dst, src, cols);
            continue;
        }
        for (size_t x = 0; x < cols; ++x, src += 3, dst += 4) {
            // Source bytes 10, 20, 30 (B, G, R) land as 30, 20, 10, with the fourth byte left at
            // 0.
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
        }
    }
    std::shared_ptr<UIImage> picture = UIImage::imageWithCGImage(CGBitmapContextCreateImage(context));
    if (!picture) return fail();
    return picture;
}

IplImage* CVImageConverter::alphaBlending(const IplImage* first, const IplImage* second, double ratio) {
    if (!first || !second || first->height != second->height || first->width != second->width) return nullptr;
    IplImage* result = cvCreateImage(cvGetSize(first), IPL_DEPTH_8U, 3);
    const int width = first->width;
    // A ratio so large that the column count would overflow (or not a number) is held in range.
    constexpr double kLimit = 1 << 29;
    const double half = std::isfinite(ratio) ? std::clamp(width * ratio * 0.5, -kLimit, kLimit) : 0.0;
    const int e = static_cast<int>(half);
    // At ratio 1 with width 100, e is 50 and d is 0, but no column reaches the division: every j
    // is either <= 50 or > 50.
    const int d = width - 2 * e;
    for (int i = 0; i < first->height; ++i) {
        for (int j = 0; j < width; ++j) {
            // With width 100 and ratio 0.5, half is 25. Columns 0..25 take the first image,
            // columns 76..99 take the second, and column 50 mixes them at x = 25 / 50 = 0.5.
            const double x = j > width - e ? 1.0 : j <= e ? 0.0 : static_cast<double>(j - e) / d;
            const CvScalar a = cvGet2D(first, i, j), b = cvGet2D(second, i, j);
            CvScalar mixed = cvScalarAll(0);
            for (int k = 0; k < 3; ++k) mixed.val[k] = (1 - x) * a.val[k] + x * b.val[k];
            cvSet2D(result, i, j, mixed);
        }
    }
    return result;
}
