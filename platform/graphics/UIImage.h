#pragma once
// Pictures: a bitmap, a scale (pixels per point) and an orientation flag saying how the bitmap
// must be turned to stand upright. Files are decoded as stored (no rotation on load); the EXIF
// orientation of a JPEG, PNG or WebP file becomes the flag.
#include "platform/foundation/NSObject.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/graphics/CGImage.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum UIImageOrientation : int32_t {
    UIImageOrientationUp = 0,            // as stored
    UIImageOrientationDown = 1,          // turn a half turn
    UIImageOrientationLeft = 2,          // turn a quarter turn counter-clockwise
    UIImageOrientationRight = 3,         // turn a quarter turn clockwise
    UIImageOrientationUpMirrored = 4,    // mirror left to right
    UIImageOrientationDownMirrored = 5,  // mirror top to bottom
    UIImageOrientationLeftMirrored = 6,  // mirror left to right, then a quarter turn counter-clockwise
    UIImageOrientationRightMirrored = 7, // mirror left to right, then a quarter turn clockwise
};

class UIImage : public NSObject {
public:
    // nullptr for a null bitmap. Any flag value is kept as given; drawing treats flags outside
    // 0..7 as up. A scale that is not positive counts as 1.
    static std::shared_ptr<UIImage> imageWithCGImage(const CGImageRef& image);
    static std::shared_ptr<UIImage> imageWithCGImage_scale_orientation(const CGImageRef& image, CGFloat scale,
                                                                       UIImageOrientation orientation);

    // A picture of the application's resources, cached by name. A name without an extension
    // tries .png then .jpg; on a screen of scale 2 "name@2x" is tried before "name"; "@2x" in
    // the file name gives scale 2. Names that leave the resources folder ("..", absolute
    // paths) are refused. nullptr, with a log line, when nothing usable is found.
    static std::shared_ptr<UIImage> imageNamed(const std::string& name);
    // Decodes a PNG, JPEG or WebP file or its bytes; nullptr and a log line for a missing,
    // empty, truncated or corrupt file, an animated WebP, and a picture whose header declares
    // more pixels than UIImageMaximumPixelCount() (refused before anything is decoded). A name
    // with "@2x" before its extension gives scale 2.
    static std::shared_ptr<UIImage> imageWithContentsOfFile(const std::string& path);
    static std::shared_ptr<UIImage> imageWithData(const std::vector<uint8_t>& data, CGFloat scale = 1);

    const CGImageRef& CGImage() const { return image_; }
    CGFloat scale() const { return scale_; }
    UIImageOrientation imageOrientation() const { return orientation_; }
    // Upright size in points: the bitmap's size, sides swapped for the quarter-turn flags,
    // divided by the scale.
    CGSize size() const;

    // Draw upright (orientation applied) into the current UIGraphics context, y-down.
    void drawInRect(CGRect rect) const;
    void drawInRect_blendMode_alpha(CGRect rect, int32_t blendMode, CGFloat alpha) const;
    void drawAtPoint(CGPoint point) const;

    std::string description() const override;

    UIImage(CGImageRef image, CGFloat scale, UIImageOrientation orientation);

private:
    CGImageRef image_;
    CGFloat scale_;
    UIImageOrientation orientation_;
};

// Encoded files of the picture as a person sees it (a turned picture is redrawn upright first).
// Empty for a null picture or when encoding fails. JPEG quality is 0..1 (clamped); a picture
// with transparency becomes black where transparent in a JPEG.
std::vector<uint8_t> UIImagePNGRepresentation(const std::shared_ptr<UIImage>& image);
std::vector<uint8_t> UIImageJPEGRepresentation(const std::shared_ptr<UIImage>& image, CGFloat compressionQuality);

// The most pixels a picture file may declare to be decoded. The default lies far above any
// camera's; 0 goes back to it. Safe from any thread.
constexpr uint64_t kUIImageDefaultMaximumPixelCount = 100'000'000;
void UIImageSetMaximumPixelCount(uint64_t pixels);
uint64_t UIImageMaximumPixelCount();
// Whether a picture's bytes declare more pixels than that in their header, as the check before
// every decode reads it: so a caller can tell a refusal for size from a damaged picture.
bool UIImageDataIsPastPixelLimit(const uint8_t* bytes, size_t count);

// A small upright copy of a picture file, for lists of pictures: scaled down to fit a square of
// maxPixelSide pixels (never enlarged), the EXIF orientation applied, scale 1. A JPEG is decoded
// at reduced size in the codec itself: the strongest of 1/8, 1/4 and 1/2 that still gives
// maxPixelSide pixels on the longer side. nullptr and a log line for what imageWithContentsOfFile
// refuses. Safe on any thread.
std::shared_ptr<UIImage> UIImageThumbnailWithContentsOfFile(const std::string& path, size_t maxPixelSide);
// That reduction (8, 4, 2 or 1), from the picture's longer side and the side wanted.
int UIImageJPEGThumbnailReduction(int longerSide, int wantedSide);

// The flag for an EXIF orientation tag value 1..8 (anything else: up).
UIImageOrientation UIImageOrientationFromEXIF(int exifOrientation);
