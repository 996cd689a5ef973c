#include "Vision/UIImageCVMatConverter.h"

#include "platform/foundation/NSException.h"
#include "platform/foundation/NSLog.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIGraphics.h"

#include <opencv2/imgproc.hpp>

#include <cstring>
#include <vector>

cv::Mat UIImageCVMatConverter::cvMatFromUIImage(const std::shared_ptr<UIImage>& image) {
    if (!image) return cv::Mat();
    const CGSize size = image->size();
    const int cols = static_cast<int>(size.width);
    const int rows = static_cast<int>(size.height);
    if (cols <= 0 || rows <= 0) return cv::Mat();

    // Zeroed so that transparent parts of the picture end up black, not whatever was in memory.
    cv::Mat rgbx = cv::Mat::zeros(rows, cols, CV_8UC4);
    // Only an RGB colour space can back R, G, B, X pixels; any other picture is drawn through
    // device RGB so the result is R, G, B all the same.
    CGColorSpaceRef space = CGImageGetColorSpace(image->CGImage());
    if (CGColorSpaceGetModel(space) != kCGColorSpaceModelRGB) space = CGColorSpaceCreateDeviceRGB();
    CGContextRef context = CGBitmapContextCreate(rgbx.data, static_cast<size_t>(cols), static_cast<size_t>(rows), 8,
                                                 rgbx.step[0], space,
                                                 kCGImageAlphaNoneSkipLast | kCGBitmapByteOrderDefault);
    if (!context) return cv::Mat();
    CGContextDrawImage(context, CGRectMake(0, 0, size.width, size.height), image->CGImage());
    context.reset();

    cv::Mat rgb;
    cv::cvtColor(rgbx, rgb, cv::COLOR_RGBA2RGB); // drops the fourth byte, order kept
    return rgb;
}

std::shared_ptr<UIImage> UIImageCVMatConverter::UIImageFromCVMat(cv::Mat cvMat) {
    if (cvMat.empty()) return nullptr;
    if (cvMat.depth() != CV_8U || (cvMat.channels() != 1 && cvMat.channels() != 3)) {
        NSLog("UIImageFromCVMat: needs an 8-bit matrix of 1 or 3 channels, got type %d", cvMat.type());
        return nullptr;
    }
    const size_t e = cvMat.elemSize();
    const size_t rowBytes = e * static_cast<size_t>(cvMat.cols);
    const size_t rows = static_cast<size_t>(cvMat.rows);
    // The picture owns a copy, so the matrix may change or go afterwards. A matrix with gaps
    // between its rows (a region of a larger one) is copied row by row and packed.
    std::vector<uint8_t> bytes(rowBytes * rows);
    if (cvMat.isContinuous()) {
        std::memcpy(bytes.data(), cvMat.data, bytes.size());
    } else {
        for (size_t y = 0; y < rows; ++y) std::memcpy(bytes.data() + y * rowBytes, cvMat.ptr(static_cast<int>(y)), rowBytes);
    }
    CGColorSpaceRef space = e == 1 ? CGColorSpaceCreateDeviceGray() : CGColorSpaceCreateDeviceRGB();
    CGImageRef imageRef = CGImageCreate(static_cast<size_t>(cvMat.cols), rows, 8, 8 * e, rowBytes, space,
                                        kCGImageAlphaNone | kCGBitmapByteOrderDefault, std::move(bytes), nullptr,
                                        false, kCGRenderingIntentDefault);
    return UIImage::imageWithCGImage(imageRef);
}

namespace {

// Where raw pixel (x, y) of a W x H bitmap (y counted down from the top row) goes when the
// picture is turned upright, for each orientation flag.
CGAffineTransform uprightTransform(UIImageOrientation orientation, CGFloat W, CGFloat H) {
    switch (orientation) {
    case UIImageOrientationUp: return CGAffineTransformMake(1, 0, 0, 1, 0, 0);             // (x, y)
    case UIImageOrientationDown: return CGAffineTransformMake(-1, 0, 0, -1, W, H);         // (W - x, H - y)
    case UIImageOrientationLeft: return CGAffineTransformMake(0, -1, 1, 0, 0, W);          // (y, W - x)
    case UIImageOrientationRight: return CGAffineTransformMake(0, 1, -1, 0, H, 0);         // (H - y, x)
    case UIImageOrientationUpMirrored: return CGAffineTransformMake(-1, 0, 0, 1, W, 0);    // (W - x, y)
    case UIImageOrientationDownMirrored: return CGAffineTransformMake(1, 0, 0, -1, 0, H);  // (x, H - y)
    case UIImageOrientationLeftMirrored: return CGAffineTransformMake(0, 1, 1, 0, 0, 0);   // (y, x)
    case UIImageOrientationRightMirrored: return CGAffineTransformMake(0, -1, -1, 0, H, W); // (H - y, W - x)
    }
    throw NSException(NSInternalInconsistencyException, "Invalid image orientation");
}

// Redraws the bitmap upright with its longer side capped at kMax pixels.
std::shared_ptr<UIImage> redrawUpright(const UIImage& image, int kMax, bool highQuality) {
    const CGImageRef& imgRef = image.CGImage();
    const CGFloat W = static_cast<CGFloat>(CGImageGetWidth(imgRef));
    const CGFloat H = static_cast<CGFloat>(CGImageGetHeight(imgRef));

    CGFloat w = W, h = H;
    if (W > kMax || H > kMax) {
        const CGFloat ratio = W / H;
        if (ratio > 1) {
            w = kMax;
            h = kMax / ratio;
        } else {
            w = kMax * ratio;
            h = kMax;
        }
    }
    const CGFloat s = w / W;

    const UIImageOrientation orient = image.imageOrientation();
    const CGAffineTransform upright = uprightTransform(orient, W, H);
    const bool quarterTurn = orient == UIImageOrientationLeft || orient == UIImageOrientationRight ||
                             orient == UIImageOrientationLeftMirrored || orient == UIImageOrientationRightMirrored;
    const CGSize bounds = quarterTurn ? CGSizeMake(h, w) : CGSizeMake(w, h);

    // The sizes go to the image context unrounded: it makes each side the nearest whole number
    // of pixels and stretches the drawing by the sub-pixel rest, so every pixel is covered.
    UIGraphicsBeginImageContext(bounds);
    CGContextRef context = UIGraphicsGetCurrentContext();
    // CGContextDrawImage puts the top row at the high-y edge of (0, 0, W, H); undo that flip
    // so rows count downward, then turn upright, then scale.
    const CGAffineTransform rowsDown = CGAffineTransformMake(1, 0, 0, -1, 0, H);
    CGContextConcatCTM(context,
                       CGAffineTransformConcat(CGAffineTransformConcat(rowsDown, upright), CGAffineTransformMakeScale(s, s)));
    if (highQuality) CGContextSetInterpolationQuality(context, kCGInterpolationHigh);
    CGContextDrawImage(context, CGRectMake(0, 0, W, H), imgRef);
    std::shared_ptr<UIImage> imageCopy = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return imageCopy;
}

} // namespace

std::shared_ptr<UIImage> UIImageCVMatConverter::scaleAndRotateImage(const std::shared_ptr<UIImage>& image) {
    if (!image) return nullptr;
    const CGSize size = image->size();
    const CGFloat longer = size.width < size.height ? size.height : size.width;
    const int kMax = longer >= 750.0 ? 750 : static_cast<int>(longer);
    return redrawUpright(*image, kMax, true);
}

std::shared_ptr<UIImage> UIImageCVMatConverter::resizeQQshareImage(const std::shared_ptr<UIImage>& image) {
    if (!image) return nullptr;
    NSLog("image width%f,image height %f", image->size().width, image->size().height);
    std::shared_ptr<UIImage> resized = redrawUpright(*image, 640, false);
    if (resized) NSLog("resize w%f,H%f", resized->size().width, resized->size().height);
    return resized;
}
