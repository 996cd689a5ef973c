#include "Vision/UIImageCVMatConverter.h"

#include "Vision/TransparentDrawing.h"
#include "platform/foundation/NSException.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/ProcessState.h"
#include "platform/foundation/NSTypes.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIGraphics.h"

#include <opencv2/imgproc.hpp>

#include <opencv2/core/core_c.h>
#include <opencv2/imgproc/imgproc_c.h>
#include <sys/utsname.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace {

// The picture's own colour space where it can back 4-byte R, G, B pixels; device RGB otherwise,
// so gray pictures still give R, G, B.
CGColorSpaceRef rgbSpaceOf(const CGImageRef& image) {
    CGColorSpaceRef space = CGImageGetColorSpace(image);
    return CGColorSpaceGetModel(space) == kCGColorSpaceModelRGB ? space : CGColorSpaceCreateDeviceRGB();
}

struct PixelSize {
    int width = 0, height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
};

PixelSize truncatedPointSize(const std::shared_ptr<UIImage>& image) {
    if (!image) return {};
    const CGSize size = image->size();
    return {static_cast<int>(size.width), static_cast<int>(size.height)};
}

// Draws the picture's bitmap, scaled to `drawn` (pixels; the whole buffer when zero), into a
// width x height bitmap context over `data`. False when no context could be made over it.
bool drawIntoBuffer(void* data, PixelSize size, size_t bytesPerRow, const CGImageRef& bitmap,
                    const CGColorSpaceRef& space, CGBitmapInfo info, CGSize drawn = CGSizeMake(0, 0)) {
    CGContextRef context = CGBitmapContextCreate(data, static_cast<size_t>(size.width), static_cast<size_t>(size.height),
                                                 8, bytesPerRow, space, info);
    if (!context) return false;
    if (drawn.width == 0 && drawn.height == 0) drawn = CGSizeMake(size.width, size.height);
    CGContextDrawImage(context, CGRectMake(0, 0, drawn.width, drawn.height), bitmap);
    return true;
}

// Zeroed (transparent parts end up black) R, G, B, X matrix of `size` with the bitmap drawn
// into it as drawIntoBuffer does; empty when no context could be made.
cv::Mat rgbxMatOf(const CGImageRef& bitmap, PixelSize size, CGSize drawn = CGSizeMake(0, 0)) {
    if (size.empty()) return cv::Mat();
    cv::Mat rgbx = cv::Mat::zeros(size.height, size.width, CV_8UC4);
    if (!drawIntoBuffer(rgbx.data, size, rgbx.step[0], bitmap, rgbSpaceOf(bitmap),
                        kCGImageAlphaNoneSkipLast | kCGBitmapByteOrderDefault, drawn))
        return cv::Mat();
    return rgbx;
}

// A new zeroed 4-channel 8-bit C image with the picture drawn into it (R, G, B, A premultiplied).
IplImage* rgbaIplImageOf(const std::shared_ptr<UIImage>& image) {
    const PixelSize size = truncatedPointSize(image);
    if (size.empty()) return nullptr;
    IplImage* rgba = cvCreateImage(cvSize(size.width, size.height), IPL_DEPTH_8U, 4);
    cvZero(rgba);
    drawIntoBuffer(rgba->imageData, size, static_cast<size_t>(rgba->widthStep), image->CGImage(),
                   rgbSpaceOf(image->CGImage()), kCGImageAlphaPremultipliedLast);
    return rgba;
}

// A bitmap image over a packed copy of the matrix's rows.
std::shared_ptr<UIImage> pictureOfMatrixBytes(const cv::Mat& m, CGBitmapInfo info) {
    const size_t rowBytes = m.elemSize() * static_cast<size_t>(m.cols);
    std::vector<uint8_t> bytes(rowBytes * static_cast<size_t>(m.rows));
    for (int y = 0; y < m.rows; ++y) std::memcpy(bytes.data() + static_cast<size_t>(y) * rowBytes, m.ptr(y), rowBytes);
    CGColorSpaceRef space = m.channels() == 1 ? CGColorSpaceCreateDeviceGray() : CGColorSpaceCreateDeviceRGB();
    return UIImage::imageWithCGImage(CGImageCreate(static_cast<size_t>(m.cols), static_cast<size_t>(m.rows), 8,
                                                   8 * m.elemSize(), rowBytes, space, info, std::move(bytes)));
}

} // namespace

cv::Mat UIImageCVMatConverter::cvMatFromUIImage(const std::shared_ptr<UIImage>& image) {
    if (!image) return cv::Mat();
    // Drawn at the picture's exact point size, so a fractional one is cut off rather than squeezed.
    const cv::Mat rgbx = rgbxMatOf(image->CGImage(), truncatedPointSize(image), image->size());
    if (rgbx.empty()) return cv::Mat();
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
    // The picture owns a copy, so the matrix may change or go afterwards.
    return pictureOfMatrixBytes(cvMat, kCGImageAlphaNone | kCGBitmapByteOrderDefault);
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

// Redraws the bitmap upright with its longer side capped at kMax pixels. The front camera's
// right-turned photo comes out mirrored as well, as its preview showed it.
std::shared_ptr<UIImage> redrawUpright(const UIImage& image, int kMax, bool highQuality, bool mirrorRight = false) {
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
    const CGAffineTransform upright = mirrorRight && orient == UIImageOrientationRight
                                          ? uprightTransform(UIImageOrientationLeftMirrored, W, H)
                                          : uprightTransform(orient, W, H);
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

// ---- Further conversions ----

namespace {

std::mutex machineTypeMutex;
std::function<std::string()> machineTypeLookup;

std::string machineTypeName() {
    {
        std::lock_guard<std::mutex> lock(machineTypeMutex);
        if (machineTypeLookup) return machineTypeLookup();
    }
    struct utsname name {};
    return uname(&name) == 0 ? std::string(name.machine) : std::string();
}

// What the platform's box convolution answers for a kernel it cannot use.
constexpr long kvImageInvalidKernelSize = -21738;

} // namespace

std::shared_ptr<UIImage> drawOnTransparentCanvas(const std::shared_ptr<UIImage>& image, CGSize canvas, CGRect rect) {
    if (!image) return nullptr;
    UIGraphicsBeginImageContext(canvas);
    CGContextRef context = UIGraphicsGetCurrentContext();
    std::shared_ptr<UIImage> drawn;
    if (context) {
        CGContextClipToRect(context, CGRectMake(0, 0, canvas.width, canvas.height));
        CGContextSetFillColorWithColor(context, UIColor::clearColor());
        UIRectFill(CGRectMake(0, 0, canvas.width, canvas.height));
        image->drawInRect(rect);
        drawn = UIGraphicsGetImageFromCurrentImageContext();
    }
    UIGraphicsEndImageContext();
    return drawn;
}

std::shared_ptr<UIImage> UIImageCVMatConverter::clipImageWithScaleWithsize_cgrect(const std::shared_ptr<UIImage>& image,
                                                                                  CGRect rect) {
    return image ? drawOnTransparentCanvas(image, image->size(), rect) : nullptr;
}

std::shared_ptr<UIImage> UIImageCVMatConverter::UIImageFromIplImage(const IplImage* image) {
    if (!image || !image->imageData || image->depth != IPL_DEPTH_8U || (image->nChannels != 1 && image->nChannels != 3))
        return nullptr;
    // The whole image, as its header describes it (a region of interest set on it is not applied).
    const cv::Mat whole(image->height, image->width, CV_8UC(image->nChannels), image->imageData,
                        static_cast<size_t>(image->widthStep));
    return pictureOfMatrixBytes(whole, kCGImageAlphaNone | kCGBitmapByteOrderDefault);
}

std::shared_ptr<UIImage> UIImageCVMatConverter::getGrayImage(const std::shared_ptr<UIImage>& image) {
    const PixelSize size = truncatedPointSize(image);
    if (size.empty()) return nullptr;
    CGContextRef context = CGBitmapContextCreate(nullptr, static_cast<size_t>(size.width), static_cast<size_t>(size.height),
                                                 8, 0, CGColorSpaceCreateDeviceGray(), kCGImageAlphaNone);
    if (!context) return nullptr;
    CGContextDrawImage(context, CGRectMake(0, 0, size.width, size.height), image->CGImage());
    return UIImage::imageWithCGImage(CGBitmapContextCreateImage(context));
}

IplImage* UIImageCVMatConverter::IplImageFrom(const std::shared_ptr<UIImage>& image) {
    IplImage* rgba = rgbaIplImageOf(image);
    if (!rgba) return nullptr;
    IplImage* rgb = cvCreateImage(cvGetSize(rgba), IPL_DEPTH_8U, 3);
    cvCvtColor(rgba, rgb, CV_RGBA2RGB);
    cvReleaseImage(&rgba);
    return rgb;
}

IplImage* UIImageCVMatConverter::IplImageFromTemplate(const std::shared_ptr<UIImage>& image) {
    return rgbaIplImageOf(image);
}

std::shared_ptr<UIImage> UIImageCVMatConverter::imageByCropping_toRect(const std::shared_ptr<UIImage>& image,
                                                                       CGRect rect) {
    if (!image) return nullptr;
    return UIImage::imageWithCGImage(CGImageCreateWithImageInRect(image->CGImage(), rect));
}

std::shared_ptr<UIImage> UIImageCVMatConverter::UIImagewithalphaFromCVMat(const cv::Mat& cvMat) {
    if (cvMat.empty()) return nullptr;
    CV_Assert(cvMat.type() == CV_8UC3);
    cv::Mat rgba;
    cv::cvtColor(cvMat, rgba, cv::COLOR_RGB2RGBA); // fourth byte 255, order kept
    // Described as R, G, B, A: read as A, R, G, B the opaque byte would land in blue and red
    // would become the alpha.
    return pictureOfMatrixBytes(rgba, kCGImageAlphaPremultipliedLast | kCGBitmapByteOrderDefault);
}

int UIImageCVMatConverter::blurKernelForRadius(float radius) {
    // A radius that is not a number counts as out of range rather than reaching the conversion.
    const int b = !(radius >= 0 && radius <= 1) ? 50 : static_cast<int>(radius * 100);
    return b - 1 - (b % 2);
}

std::shared_ptr<UIImage> UIImageCVMatConverter::applyBlurOnImage_withRadius(const std::shared_ptr<UIImage>& image,
                                                                            float radius) {
    if (!image) return nullptr;
    const CGImageRef& bitmap = image->CGImage();
    if (CGImageGetBitsPerPixel(bitmap) != 32) {
        NSLog("applyBlurOnImage: needs a 32-bit bitmap, got %zu bits per pixel", CGImageGetBitsPerPixel(bitmap));
        return nullptr;
    }
    const int width = static_cast<int>(CGImageGetWidth(bitmap));
    const int height = static_cast<int>(CGImageGetHeight(bitmap));
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    // Source packed row by row: a cut-out bitmap's rows may lie further apart than its width.
    cv::Mat source(height, width, CV_8UC4);
    for (int y = 0; y < height; ++y) std::memcpy(source.ptr(y), bitmap->bytes() + y * bitmap->bytesPerRow(), rowBytes);

    const int k = blurKernelForRadius(radius);
    cv::Mat destination;
    if (k < 1) {
        NSLog("error from convolution %ld", kvImageInvalidKernelSize);
        destination = source; // the refused blur leaves the picture as it was
    } else {
        cv::blur(source, destination, cv::Size(k, k), cv::Point(-1, -1), cv::BORDER_REPLICATE);
    }
    CGContextRef context = CGBitmapContextCreate(destination.data, static_cast<size_t>(width), static_cast<size_t>(height),
                                                 8, destination.step[0], CGColorSpaceCreateDeviceRGB(),
                                                 CGImageGetBitmapInfo(bitmap));
    return UIImage::imageWithCGImage(CGBitmapContextCreateImage(context));
}

std::shared_ptr<UIImage> UIImageCVMatConverter::UIImageFromCVMatwithalpha(const cv::Mat& cvMat) {
    if (cvMat.empty() || cvMat.depth() != CV_8U) return nullptr;
    return pictureOfMatrixBytes(cvMat, kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrderDefault);
}

CGContextRef UIImageCVMatConverter::CGContexFromcvMat(cv::Mat& cvMat) {
    if (cvMat.empty() || cvMat.type() != CV_8UC4) {
        NSLog("CGContexFromcvMat: needs an 8-bit matrix of 4 channels, got type %d", cvMat.type());
        return nullptr;
    }
    return CGBitmapContextCreate(cvMat.data, static_cast<size_t>(cvMat.cols), static_cast<size_t>(cvMat.rows), 8,
                                 cvMat.step[0], CGColorSpaceCreateDeviceRGB(),
                                 kCGImageAlphaNoneSkipLast | kCGBitmapByteOrderDefault);
}

cv::Mat UIImageCVMatConverter::cvMat4cFromUIImage(const std::shared_ptr<UIImage>& image) {
    return image ? rgbxMatOf(image->CGImage(), truncatedPointSize(image)) : cv::Mat();
}

cv::Mat UIImageCVMatConverter::cvMat4cFromCGImage(const CGImageRef& image) {
    if (!image) return cv::Mat();
    return rgbxMatOf(image, {static_cast<int>(CGImageGetWidth(image)), static_cast<int>(CGImageGetHeight(image))});
}

cv::Mat UIImageCVMatConverter::cvMatGrayFromUIImage(const std::shared_ptr<UIImage>& image) {
    cv::Mat colour = cvMatFromUIImage(image);
    if (colour.empty()) return cv::Mat();
    cv::Mat gray;
    cv::cvtColor(colour, gray, cv::COLOR_BGR2GRAY);
    return gray;
}

void UIImageCVMatConverter::setMachineTypeLookup(std::function<std::string()> lookup) {
    static const bool resettable = [] {
        ProcessStateAddReset([] { setMachineTypeLookup(nullptr); });
        return true;
    }();
    (void)resettable;
    std::lock_guard<std::mutex> lock(machineTypeMutex);
    machineTypeLookup = std::move(lookup);
}

std::shared_ptr<UIImage> UIImageCVMatConverter::scaleAndRotateImageBackCamera(const std::shared_ptr<UIImage>& image) {
    if (!image) return nullptr;
    constexpr int kMax = 960;
    const NSString model(machineTypeName());
    NSLog("%@", &model);
    NSLog("image width%f,image height %f", image->size().width, image->size().height);
    NSLog("%d", kMax);
    std::shared_ptr<UIImage> upright = redrawUpright(*image, kMax, false);
    if (upright) NSLog("resize w%f,H%f", upright->size().width, upright->size().height);
    return upright;
}

std::shared_ptr<UIImage> UIImageCVMatConverter::scaleAndRotateImageFrontCamera(const std::shared_ptr<UIImage>& image) {
    if (!image) return nullptr;
    constexpr int kMax = 960;
    NSLog("image width%f,image height %f", image->size().width, image->size().height);
    NSLog("kmax %d", kMax);
    return redrawUpright(*image, kMax, false, true);
}

CGContextRef UIImageCVMatConverter::createARGBBitmapContextFromImage(const CGImageRef& image) {
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    if (!space) {
        std::fputs("Error allocating color space\n", stderr);
        return nullptr;
    }
    const size_t width = CGImageGetWidth(image), height = CGImageGetHeight(image);
    CGContextRef context;
    try {
        // The context keeps its own buffer of width x 4 x height bytes and frees it with itself.
        context = CGBitmapContextCreate(nullptr, width, height, 8, width * 4, space,
                                        kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrderDefault);
    } catch (const std::bad_alloc&) {
        std::fputs("Memory not allocated!", stderr);
        return nullptr;
    }
    if (!context) std::fputs("Context not created!", stderr);
    return context;
}

std::shared_ptr<UIImage> UIImageCVMatConverter::BlenfTwoUIImage(cv::Mat& first, cv::Mat& second) {
    if (first.empty() || second.empty() || first.type() != CV_8UC4 || second.type() != CV_8UC4) {
        NSLog("BlenfTwoUIImage: needs two 8-bit matrices of 4 channels, got types %d and %d", first.type(), second.type());
        return nullptr;
    }
    const CGBitmapInfo info = kCGImageAlphaPremultipliedLast | kCGBitmapByteOrder32Big;
    CGContextRef context1 = CGBitmapContextCreate(first.data, static_cast<size_t>(first.cols),
                                                  static_cast<size_t>(first.rows), 8, first.step[0],
                                                  CGColorSpaceCreateDeviceRGB(), info);
    CGContextRef context2 = CGBitmapContextCreate(second.data, static_cast<size_t>(second.cols),
                                                  static_cast<size_t>(second.rows), 8, second.step[0],
                                                  CGColorSpaceCreateDeviceRGB(), info);
    CGImageRef image1 = CGBitmapContextCreateImage(context1);
    CGImageRef image2 = CGBitmapContextCreateImage(context2);
    const CGRect whole = CGRectMake(0, 0, first.cols, first.rows);
    CGContextDrawImage(context1, whole, image1);
    CGContextSetInterpolationQuality(context1, kCGInterpolationHigh);
    CGContextSetBlendMode(context1, kCGBlendModeScreen);
    CGContextDrawImage(context1, whole, image2);
    return UIImage::imageWithCGImage(CGBitmapContextCreateImage(context1));
}
