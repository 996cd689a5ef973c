#pragma once
// A second, small converter: matrix to picture with an error report, and a horizontal
// cross-fade of two C images. No screen calls it. Class operations only; any thread.
#include "platform/foundation/NSError.h"
#include "platform/graphics/UIImage.h"

#include <opencv2/core.hpp>
#include <opencv2/core/types_c.h>

#include <memory>

class CVImageConverter {
public:
    CVImageConverter() = delete;

    // Picture of an 8-bit matrix of 1 channel (gray) or 3 channels in B, G, R order: the bytes of
    // each colour pixel are reversed, so an R, G, B matrix comes out with red and blue swapped.
    // Rows may lie apart (a region of a larger matrix). On any failure (empty matrix, another
    // type, no buffer, context or image) `error` gets a POSIX-domain error of code 0 and the
    // result is nullptr; on success `error` is left alone.
    static std::shared_ptr<UIImage> UIImageFromCVMat_withError(const cv::Mat& cvMat, std::shared_ptr<NSError>& error);

    // A new 8-bit 3-channel C image (the caller frees it with cvReleaseImage) of the first's size:
    // the first image on the left, the second on the right and a linear cross-fade between them
    // over the middle (1 - ratio) of the width. nullptr when the sizes differ or an image is null.
    static IplImage* alphaBlending(const IplImage* first, const IplImage* second, double ratio);
};
