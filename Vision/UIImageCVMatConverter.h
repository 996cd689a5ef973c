#pragma once
// Conversions between platform pictures and image matrices, and the upright redraw of photos
// at a capped size. Class operations only; no state, safe from any thread.
#include "platform/graphics/UIImage.h"

#include <opencv2/core.hpp>

#include <memory>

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
};
