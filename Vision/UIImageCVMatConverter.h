#pragma once
// Conversions between platform pictures and image matrices, and the upright redraw of photos
// at a capped size. Class operations only; no state, safe from any thread.
#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIImage.h"

#include <opencv2/core.hpp>
#include <opencv2/core/types_c.h>

#include <functional>
#include <memory>
#include <string>

class UIImageCVMatConverter {
public:
    UIImageCVMatConverter() = delete;

    // 8-bit R, G, B matrix of the picture's point size (each side truncated), the bitmap drawn
    // as stored (the orientation flag is not applied) and scaled to fill it. Pictures that are
    // not RGB (gray, with alpha; palette, 16-bit and CMYK files decode to these) still give
    // R, G, B; transparent parts come out black. Empty for a null or zero-size picture.
    static cv::Mat cvMatFromUIImage(const std::shared_ptr<UIImage>& image);

    // Picture of scale 1, orientation up, holding a copy of an 8-bit 1-channel (gray) or
    // 3-channel (R, G, B) matrix. nullptr for an empty matrix; nullptr and a log line for any
    // other depth or channel count.
    static std::shared_ptr<UIImage> UIImageFromCVMat(cv::Mat cvMat);

    // The picture redrawn upright (scale 1, orientation up), its longer side capped at 750
    // pixels or at its own longer side in points when that is smaller; high interpolation.
    // Throws NSException (NSInternalInconsistencyException, "Invalid image orientation") for a
    // flag outside 0..7. nullptr for a null picture.
    static std::shared_ptr<UIImage> scaleAndRotateImage(const std::shared_ptr<UIImage>& image);

    // The same redraw capped at 640 pixels with the context's default interpolation; logs the
    // input's and the result's point sizes.
    static std::shared_ptr<UIImage> resizeQQshareImage(const std::shared_ptr<UIImage>& image);

    // ---- Further conversions: no screen calls these; they complete the converter. ----
    // C images (IplImage) returned here are new; the caller frees them with cvReleaseImage.

    // A transparent picture of the input's point size (scale 1) with the input drawn scaled
    // into rect (points).
    static std::shared_ptr<UIImage> clipImageWithScaleWithsize_cgrect(const std::shared_ptr<UIImage>& image, CGRect rect);

    // Picture over a copy of an 8-bit C image of 1 (gray) or 3 (R, G, B) channels; nullptr for
    // a null image or any other layout.
    static std::shared_ptr<UIImage> UIImageFromIplImage(const IplImage* image);

    // 8-bit gray picture of the point size (each side truncated); nullptr when no context can be
    // made (null or empty picture).
    static std::shared_ptr<UIImage> getGrayImage(const std::shared_ptr<UIImage>& image);

    // New 3-channel 8-bit C image, R, G, B, of the point size; nullptr for a null or empty picture.
    static IplImage* IplImageFrom(const std::shared_ptr<UIImage>& image);

    // The part of the bitmap inside rect (bitmap pixels); nullptr when nothing of it is left.
    static std::shared_ptr<UIImage> imageByCropping_toRect(const std::shared_ptr<UIImage>& image, CGRect rect);

    // Picture with 32-bit R, G, B, A pixels, alpha 255, from an 8-bit 3-channel R, G, B matrix.
    // Throws cv::Exception for any other type; nullptr for an empty matrix.
    static std::shared_ptr<UIImage> UIImagewithalphaFromCVMat(const cv::Mat& cvMat);

    // Box blur of a picture with a 32-bit bitmap: the radius picks an odd kernel k (radius
    // outside 0..1 gives 49; else radius x 100, made odd downward). A kernel below 1 is refused
    // with the line "error from convolution %ld" and the result is an unblurred copy. nullptr for
    // a null picture or a bitmap that is not 32 bits per pixel.
    static std::shared_ptr<UIImage> applyBlurOnImage_withRadius(const std::shared_ptr<UIImage>& image, float radius);
    // The box kernel side applyBlurOnImage_withRadius uses for a radius (may be below 1).
    static int blurKernelForRadius(float radius);

    // Picture of an 8-bit matrix of 4 channels A, R, G, B, premultiplied; other layouts give
    // nullptr (the platform refuses them).
    static std::shared_ptr<UIImage> UIImageFromCVMatwithalpha(const cv::Mat& cvMat);

    // A bitmap context (R, G, B, X) drawing straight into the matrix's own pixels: the matrix must
    // outlive it. nullptr, with a log line, unless the matrix is 8-bit with 4 channels.
    static CGContextRef CGContexFromcvMat(cv::Mat& cvMat);

    // 4-channel matrix, bytes R, G, B, X (X is 0), of the picture's point size (truncated) or
    // of the bitmap's pixel size. Empty for a null or empty input.
    static cv::Mat cvMat4cFromUIImage(const std::shared_ptr<UIImage>& image);
    static cv::Mat cvMat4cFromCGImage(const CGImageRef& image);

    // 1-channel matrix: the R, G, B matrix put through the library's blue-green-red to gray
    // conversion unchanged, so red gets the blue weight and blue the red one.
    static cv::Mat cvMatGrayFromUIImage(const std::shared_ptr<UIImage>& image);

    // Upright redraws for camera photos, the longer side capped at 960 pixels, the context's
    // default interpolation. The front camera's right-turned photo is also mirrored (raw (x, y)
    // goes to (y, x)). Both log the input's point size and the cap; the back camera also the
    // device model and the result's size.
    static std::shared_ptr<UIImage> scaleAndRotateImageBackCamera(const std::shared_ptr<UIImage>& image);
    static std::shared_ptr<UIImage> scaleAndRotateImageFrontCamera(const std::shared_ptr<UIImage>& image);

    // Where the back-camera redraw gets the device model name it logs. The image core knows no
    // device table: the application installs its lookup (forgotten with the process state);
    // until then, and after, the machine field of uname.
    static void setMachineTypeLookup(std::function<std::string()> lookup);

    // A new, empty A, R, G, B (premultiplied) context of the bitmap's pixel size with a buffer of
    // its own. nullptr, with a line on standard error, when it cannot be made.
    static CGContextRef createARGBBitmapContextFromImage(const CGImageRef& image);

    // New 4-channel 8-bit C image, R, G, B, A premultiplied, of the point size; nullptr for a null
    // or empty picture.
    static IplImage* IplImageFromTemplate(const std::shared_ptr<UIImage>& image);

    // Screens the second matrix over the first (both 8-bit, 4 channels R, G, B, A premultiplied;
    // the second scaled to the first's size): the first matrix is overwritten with the result,
    // which is also returned as a picture. nullptr, with a log line, for another layout.
    static std::shared_ptr<UIImage> BlenfTwoUIImage(cv::Mat& first, cv::Mat& second);
};
