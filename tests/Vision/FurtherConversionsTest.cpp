// The converter's further operations: C images, 4-channel and gray matrices, crop and clip, the
// box blur, the camera redraws and the screen blend.
#include "Vision/UIImageCVMatConverter.h"

#include "tests/platform/graphics/GraphicsTestSupport.h"

#include <gtest/gtest.h>
#include <opencv2/core/core_c.h>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <limits>

namespace {

using Converter = UIImageCVMatConverter;

// Lets IplPtr free C images through cvReleaseImage, which takes the pointer's address rather than
// the pointer.
struct IplDeleter {
    void operator()(IplImage* image) const { cvReleaseImage(&image); }
};
using IplPtr = std::unique_ptr<IplImage, IplDeleter>;

// Rewraps the plain picture's bitmap with a scale and an orientation flag, so tests can change the
// point size or the turn without touching pixels: at scale 2 a 9 x 5 bitmap is 4.5 x 2.5 points.
std::shared_ptr<UIImage> pictureOf(const cv::Mat& rgb, CGFloat scale = 1, int flag = 0) {
    auto plain = Converter::UIImageFromCVMat(rgb);
    return UIImage::imageWithCGImage_scale_orientation(plain->CGImage(), scale, static_cast<UIImageOrientation>(flag));
}

// cv::Mat takes rows first, hence height before width.
cv::Mat solid(int width, int height, cv::Vec3b colour) { return cv::Mat(height, width, CV_8UC3, cv::Scalar(colour)); }

// A 32-bit R, G, B, X picture of the matrix (the blur needs 32-bit bitmaps).
std::shared_ptr<UIImage> picture32Of(const cv::Mat& rgb) {
    // RGB2RGBA appends a byte of 255 that kCGImageAlphaNoneSkipLast ignores; the fresh matrix is
    // one continuous block, so its bytes copy straight into rows of cols × 4.
    cv::Mat rgbx;
    cv::cvtColor(rgb, rgbx, cv::COLOR_RGB2RGBA);
    std::vector<uint8_t> bytes(rgbx.data, rgbx.data + rgbx.total() * 4);
    return UIImage::imageWithCGImage(CGImageCreate(static_cast<size_t>(rgb.cols), static_cast<size_t>(rgb.rows), 8, 32,
                                                   static_cast<size_t>(rgb.cols) * 4, CGColorSpaceCreateDeviceRGB(),
                                                   kCGImageAlphaNoneSkipLast, std::move(bytes)));
}

// The blur pictures are black and white, so their three channels stay equal and channel 0 stands
// for the pixel.
cv::Mat gray1(const std::shared_ptr<UIImage>& picture) {
    cv::Mat rgb = Converter::cvMatFromUIImage(picture), g;
    cv::extractChannel(rgb, g, 0);
    return g;
}

// ---- blur ----

struct KernelCase {
    float radius;
    // -1 goes with the radii the blur refuses, as the refusal test below shows.
    int kernel;
};

// Negative, above-one and NaN radii fall back to 49, the side for 0.5; from 0 to 1 the table fits
// the largest odd number below radius × 100 truncated: 0.31 gives 29, 1 gives 99, 0.04 gives 3,
// and 0.01 and 0 give -1.
TEST(BlurKernel, RadiusPicksTheOddBoxSide) {
    const KernelCase cases[] = {
        {-1, 49}, {2, 49}, {0.5f, 49}, {0.31f, 29}, {0.02f, 1}, {0.04f, 3}, {1, 99}, {0.01f, -1}, {0, -1},
        {std::numeric_limits<float>::quiet_NaN(), 49},
    };
    for (const auto& c : cases) EXPECT_EQ(Converter::blurKernelForRadius(c.radius), c.kernel) << "radius " << c.radius;
}

TEST(Blur, BoxAveragesItsNeighbourhoodAndRepeatsTheEdges) {
    cv::Mat m = solid(7, 7, {0, 0, 0});
    m.at<cv::Vec3b>(3, 3) = {255, 255, 255};
    m.at<cv::Vec3b>(0, 0) = {255, 255, 255};
    auto blurred = Converter::applyBlurOnImage_withRadius(picture32Of(m), 0.04f); // k = 3
    ASSERT_TRUE(blurred);
    EXPECT_EQ(CGImageGetBitsPerPixel(blurred->CGImage()), 32u);
    const cv::Mat g = gray1(blurred);
    ASSERT_EQ(g.size(), cv::Size(7, 7));
    // The centre impulse spreads over its 3 x 3 box only.
    EXPECT_NEAR(g.at<uint8_t>(3, 3), 28, 1);
    // (2, 4) is a diagonal neighbour inside the centre's box, while the box around (3, 5) never
    // reaches (3, 3); 255 / 9 ≈ 28.3.
    EXPECT_NEAR(g.at<uint8_t>(2, 4), 28, 1);
    EXPECT_EQ(g.at<uint8_t>(3, 5), 0);
    // The corner pixel is repeated beyond the edge: it counts four times in its own box.
    EXPECT_NEAR(g.at<uint8_t>(0, 0), 113, 1);
    // The corner's four copies give 4 × 255 / 9 ≈ 113; the box around (1, 1) spans rows and
    // columns 0 to 2, taking the corner once and missing the centre.
    EXPECT_NEAR(g.at<uint8_t>(1, 1), 28, 1);
}

// Both radii give a side of -1; the blur logs the convolution error yet still returns a picture,
// pixel for pixel the input.
TEST(Blur, RefusedKernelLogsTheErrorAndKeepsThePicture) {
    cv::Mat m = solid(5, 4, {10, 20, 30});
    m.at<cv::Vec3b>(1, 1) = {200, 100, 50};
    for (float radius : {0.0f, 0.01f}) {
        LogCapture log;
        auto result = Converter::applyBlurOnImage_withRadius(picture32Of(m), radius);
        ASSERT_TRUE(result);
        EXPECT_TRUE(log.contains("error from convolution -21738")) << radius;
        EXPECT_EQ(cv::norm(Converter::cvMatFromUIImage(result), m, cv::NORM_INF), 0) << radius;
    }
}

TEST(Blur, NeedsA32BitBitmap) {
    LogCapture log;
    // The 24-bit picture from pictureOf is refused like a null one.
    EXPECT_FALSE(Converter::applyBlurOnImage_withRadius(pictureOf(solid(4, 4, {1, 2, 3})), 0.5f)); // 24-bit
    EXPECT_FALSE(Converter::applyBlurOnImage_withRadius(nullptr, 0.5f));
}

// ---- camera redraws ----

// A 1500 x 1000 photo whose top 60 rows are red and the rest gray.
std::shared_ptr<UIImage> rightTurnedPhoto() {
    // Stored 1500 x 1000, the photo stands 1000 x 1500 once the Right flag is applied, its red top
    // rows running down one long side.
    cv::Mat m = solid(1500, 1000, {128, 128, 128});
    m(cv::Rect(0, 0, 1500, 60)).setTo(cv::Scalar(255, 0, 0));
    return pictureOf(m, 1, UIImageOrientationRight);
}

// The long side goes from 1500 to 960, a factor of 0.64, giving 640 x 960; the 60-row band becomes
// about 38 columns, so columns 2 and 637 each sit deep in the band or in the gray. The back camera
// puts the band on the right, and the front camera mirrors it to the left.
TEST(CameraRedraw, RightTurnedPhotoIsCappedAt960AndTheFrontCameraMirrorsIt) {
    const struct {
        const char* name;
        std::shared_ptr<UIImage> (*redraw)(const std::shared_ptr<UIImage>&);
        int redColumn, grayColumn; // the photo's top row becomes this side
    } cases[] = {
        {"back", &Converter::scaleAndRotateImageBackCamera, 637, 2},
        {"front", &Converter::scaleAndRotateImageFrontCamera, 2, 637},
    };
    for (const auto& c : cases) {
        auto upright = c.redraw(rightTurnedPhoto());
        ASSERT_TRUE(upright) << c.name;
        EXPECT_EQ(upright->imageOrientation(), UIImageOrientationUp);
        EXPECT_EQ(upright->size(), CGSizeMake(640, 960)) << c.name;
        const cv::Mat out = Converter::cvMatFromUIImage(upright);
        for (int y : {5, 480, 950}) {
            EXPECT_EQ(out.at<cv::Vec3b>(y, c.redColumn), cv::Vec3b(255, 0, 0)) << c.name << " row " << y;
            EXPECT_EQ(out.at<cv::Vec3b>(y, c.grayColumn), cv::Vec3b(128, 128, 128)) << c.name << " row " << y;
        }
    }
}

// Pictures within 960 keep their size; larger ones scale so the longer side is 960: 2000 x 1000 by
// 0.48 gives 960 x 480, and 960 x 1200 by 0.8 gives 768 x 960.
TEST(CameraRedraw, CapIs960WhateverThePictureAndLogsWhatTheCameraSays) {
    const struct {
        int W, H;
        CGSize out;
    } cases[] = {{900, 600, {900, 600}}, {2000, 1000, {960, 480}}, {960, 1200, {768, 960}}};
    for (const auto& c : cases) {
        LogCapture log;
        auto back = Converter::scaleAndRotateImageBackCamera(pictureOf(solid(c.W, c.H, {9, 9, 9})));
        auto front = Converter::scaleAndRotateImageFrontCamera(pictureOf(solid(c.W, c.H, {9, 9, 9})));
        ASSERT_TRUE(back && front);
        EXPECT_EQ(back->size(), c.out) << c.W << "x" << c.H;
        EXPECT_EQ(front->size(), c.out) << c.W << "x" << c.H;
        const auto lines = log.lines();
        // The two redraws together log the input size, the output size, the cap and a line that is
        // just "960".
        EXPECT_TRUE(log.contains(NSStringWithFormat("image width%f,image height %f", double(c.W), double(c.H))));
        EXPECT_TRUE(log.contains(NSStringWithFormat("resize w%f,H%f", c.out.width, c.out.height)));
        EXPECT_TRUE(log.contains("kmax 960"));
        EXPECT_NE(std::find(lines.begin(), lines.end(), "960"), lines.end());
    }
}

TEST(CameraRedraw, BackCameraLogsTheInstalledDeviceModel) {
    Converter::setMachineTypeLookup([] { return std::string("iPhone 4S"); });
    LogCapture log;
    Converter::scaleAndRotateImageBackCamera(pictureOf(solid(4, 4, {0, 0, 0})));
    // Reset before the assertions, so a failing ASSERT cannot leave the stub installed for later
    // tests.
    Converter::setMachineTypeLookup(nullptr);
    ASSERT_FALSE(log.lines().empty());
    EXPECT_EQ(log.lines().front(), "iPhone 4S");
}

// ---- gray ----

TEST(GrayMatrix, RedGetsTheBlueWeightAndBlueTheRed) {
    const struct {
        cv::Vec3b colour;
        int gray;
    } cases[] = {{{255, 0, 0}, 29}, {{0, 255, 0}, 150}, {{0, 0, 255}, 76}, {{255, 255, 255}, 255}};
    // Expected values are 0.114, 0.587 and 0.299 of 255 (29.1, 149.7, 76.2): the first byte, red
    // here, gets the weight usually given to blue.
    for (const auto& c : cases) {
        const cv::Mat g = Converter::cvMatGrayFromUIImage(pictureOf(solid(3, 2, c.colour)));
        ASSERT_EQ(g.type(), CV_8UC1);
        ASSERT_EQ(g.size(), cv::Size(3, 2));
        EXPECT_EQ(g.at<uint8_t>(1, 2), c.gray) << c.colour;
    }
}

TEST(GrayPicture, IsOneByteAPixelOfThePointSize) {
    auto gray = Converter::getGrayImage(pictureOf(solid(9, 5, {200, 200, 200}), 2)); // 4.5 x 2.5 points
    ASSERT_TRUE(gray);
    EXPECT_EQ(CGImageGetBitsPerPixel(gray->CGImage()), 8u);
    EXPECT_EQ(CGColorSpaceGetModel(CGImageGetColorSpace(gray->CGImage())), kCGColorSpaceModelMonochrome);
    // The size is the point size with fractions dropped, 4.5 x 2.5 becoming 4 x 2, and the single
    // channel keeps the gray of 200.
    EXPECT_EQ(gray->size(), CGSizeMake(4, 2));
    EXPECT_NEAR(rgbaAt(gray->CGImage(), 1, 1)[0], 200, 1);
    EXPECT_FALSE(Converter::getGrayImage(nullptr));
    EXPECT_FALSE(Converter::getGrayImage(pictureOf(solid(1, 1, {0, 0, 0}), 2))); // half a point: no context
}

// ---- screen blend ----

TEST(ScreenBlend, BlackChangesNothingAndGraysLighten) {
    // The blend writes into the first matrix, so a copy is kept to show that screening with black,
    // transparent or opaque, changes no byte.
    cv::Mat first(6, 8, CV_8UC4);
    cv::randu(first, 0, 256);
    first.forEach<cv::Vec4b>([](cv::Vec4b& p, const int*) { p[3] = 255; });
    const cv::Mat original = first.clone();
    for (const cv::Scalar& black : {cv::Scalar(0, 0, 0, 0), cv::Scalar(0, 0, 0, 255)}) {
        cv::Mat second(6, 8, CV_8UC4, black);
        auto result = Converter::BlenfTwoUIImage(first, second);
        ASSERT_TRUE(result);
        EXPECT_EQ(cv::norm(first, original, cv::NORM_INF), 0) << black;
        EXPECT_EQ(result->size(), CGSizeMake(8, 6));
    }
    // 128 screened with 128: 255 - 127 * 127 / 255, the first matrix taking the result.
    cv::Mat a(2, 2, CV_8UC4, cv::Scalar(128, 128, 128, 255)), b = a.clone();
    auto screened = Converter::BlenfTwoUIImage(a, b);
    ASSERT_TRUE(screened);
    // 127 × 127 / 255 ≈ 63.25 and 255 − 63.25 ≈ 191.75; alpha stays 255, and the returned picture
    // shows the same value.
    EXPECT_NEAR(a.at<cv::Vec4b>(0, 0)[0], 192, 1);
    EXPECT_EQ(a.at<cv::Vec4b>(0, 0)[3], 255);
    EXPECT_NEAR(rgbaAt(screened->CGImage(), 1, 1)[1], 192, 1);
}

TEST(ScreenBlend, RefusesOtherLayouts) {
    LogCapture log;
    cv::Mat three(2, 2, CV_8UC3), four(2, 2, CV_8UC4);
    // The call is refused when either matrix has three channels, and the refusal is logged under
    // the function's name.
    EXPECT_FALSE(Converter::BlenfTwoUIImage(three, four));
    EXPECT_FALSE(Converter::BlenfTwoUIImage(four, three));
    EXPECT_TRUE(log.contains("BlenfTwoUIImage"));
}

// ---- C images, 4-channel matrices and contexts ----

TEST(CImages, CarryRGBAndRGBABytesAndComeBackAsPictures) {
    cv::Mat m(3, 5, CV_8UC3);
    cv::randu(m, 0, 256);
    auto picture = pictureOf(m);

    // IplPtr owns the returned C image; its three channels hold the matrix bytes unchanged, and
    // converting back gives them again.
    IplPtr rgb(Converter::IplImageFrom(picture));
    ASSERT_TRUE(rgb);
    EXPECT_EQ(rgb->nChannels, 3);
    EXPECT_EQ(cv::norm(cv::cvarrToMat(rgb.get()), m, cv::NORM_INF), 0);
    auto back = Converter::UIImageFromIplImage(rgb.get());
    ASSERT_TRUE(back);
    EXPECT_EQ(cv::norm(Converter::cvMatFromUIImage(back), m, cv::NORM_INF), 0);

    // The template variant adds a fourth byte of 255 after R, G and B.
    IplPtr rgba(Converter::IplImageFromTemplate(picture));
    ASSERT_TRUE(rgba);
    EXPECT_EQ(rgba->nChannels, 4);
    const cv::Mat rgbaMat = cv::cvarrToMat(rgba.get());
    EXPECT_EQ(rgbaMat.at<cv::Vec4b>(2, 4), cv::Vec4b(m.at<cv::Vec3b>(2, 4)[0], m.at<cv::Vec3b>(2, 4)[1],
                                                     m.at<cv::Vec3b>(2, 4)[2], 255));

    // A 1-channel C image converts too; rgbaAt takes x before y, and the gray 77 appears in the
    // first channel.
    IplPtr gray(cvCreateImage(cvSize(2, 2), IPL_DEPTH_8U, 1));
    cvSet(gray.get(), cvScalarAll(77));
    auto grayPicture = Converter::UIImageFromIplImage(gray.get());
    ASSERT_TRUE(grayPicture);
    EXPECT_EQ(rgbaAt(grayPicture->CGImage(), 1, 1)[0], 77);

    EXPECT_FALSE(Converter::UIImageFromIplImage(rgba.get())); // 4 channels: not a layout it describes
    EXPECT_FALSE(Converter::IplImageFrom(nullptr));
}

TEST(FourChannels, MatricesHoldRGBXAndPicturesComeBackFromThem) {
    cv::Mat m(4, 3, CV_8UC3);
    cv::randu(m, 0, 256);
    auto picture = pictureOf(m, 2); // 1.5 x 2 points
    // 3 x 4 pixels at scale 2 are 1.5 x 2 points: this variant sizes its matrix by points with
    // fractions dropped, giving 1 x 2, while the bitmap variant uses the 3 x 4 pixels, whose first
    // three channels equal the input.
    const cv::Mat fromPicture = Converter::cvMat4cFromUIImage(picture);
    EXPECT_EQ(fromPicture.size(), cv::Size(1, 2));
    const cv::Mat fromBitmap = Converter::cvMat4cFromCGImage(picture->CGImage());
    ASSERT_EQ(fromBitmap.size(), cv::Size(3, 4));
    ASSERT_EQ(fromBitmap.type(), CV_8UC4);
    cv::Mat rgb;
    cv::cvtColor(fromBitmap, rgb, cv::COLOR_RGBA2RGB);
    EXPECT_EQ(cv::norm(rgb, m, cv::NORM_INF), 0);

    // Alpha-last picture from R, G, B: the colours stay where they were, fully opaque.
    auto opaque = Converter::UIImagewithalphaFromCVMat(m);
    ASSERT_TRUE(opaque);
    EXPECT_EQ(CGImageGetBitsPerPixel(opaque->CGImage()), 32u);
    // rgbaAt(…, 2, 3) is column 2, row 3, hence m.at(3, 2).
    EXPECT_EQ(rgbaAt(opaque->CGImage(), 2, 3), cv::Vec4b(m.at<cv::Vec3b>(3, 2)[0], m.at<cv::Vec3b>(3, 2)[1],
                                                           m.at<cv::Vec3b>(3, 2)[2], 255));
    // Anything but 8-bit 3-channel throws cv::Exception rather than returning null.
    for (int type : {CV_8UC1, CV_8UC4, CV_16UC3})
        EXPECT_THROW(Converter::UIImagewithalphaFromCVMat(cv::Mat(2, 2, type)), cv::Exception) << type;

    // A, R, G, B bytes.
    cv::Mat argb(1, 2, CV_8UC4, cv::Scalar(255, 10, 20, 30));
    argb.at<cv::Vec4b>(0, 1) = {128, 64, 0, 32}; // half transparent, premultiplied
    auto withAlpha = Converter::UIImageFromCVMatwithalpha(argb);
    ASSERT_TRUE(withAlpha);
    // The opaque first pixel comes back as R, G, B, A; the half-transparent second keeps its alpha
    // of 128.
    EXPECT_EQ(rgbaAt(withAlpha->CGImage(), 0, 0), cv::Vec4b(10, 20, 30, 255));
    EXPECT_EQ(rgbaAt(withAlpha->CGImage(), 1, 0)[3], 128);
    EXPECT_FALSE(Converter::UIImageFromCVMatwithalpha(cv::Mat(1, 1, CV_8UC1, cv::Scalar(9)))); // gray with alpha
}

TEST(Contexts, MatrixContextDrawsIntoTheMatrixFromItsBottomLeft) {
    cv::Mat m = cv::Mat::zeros(3, 4, CV_8UC4);
    // The context draws straight into m's bytes, as the checks below show, so m has to outlive it;
    // a 3-channel matrix gives null.
    CGContextRef context = Converter::CGContexFromcvMat(m);
    ASSERT_TRUE(context);
    CGContextSetRGBFillColor(context, 1, 0, 0, 1);
    CGContextFillRect(context, CGRectMake(0, 0, 1, 1));
    EXPECT_EQ(m.at<cv::Vec4b>(2, 0)[0], 255); // y up: the last row
    EXPECT_EQ(m.at<cv::Vec4b>(0, 0)[0], 0);

    LogCapture log;
    cv::Mat three(2, 2, CV_8UC3);
    EXPECT_FALSE(Converter::CGContexFromcvMat(three));

    // The ARGB context matches the image's 5 x 3 pixels at 4 bytes each, 20 per row, with alpha
    // first and premultiplied.
    CGContextRef argb = Converter::createARGBBitmapContextFromImage(pictureOf(solid(5, 3, {1, 1, 1}))->CGImage());
    ASSERT_TRUE(argb);
    EXPECT_EQ(CGBitmapContextGetWidth(argb), 5u);
    EXPECT_EQ(CGBitmapContextGetHeight(argb), 3u);
    EXPECT_EQ(CGBitmapContextGetBytesPerRow(argb), 20u);
    EXPECT_EQ(CGBitmapContextGetBitmapInfo(argb), CGBitmapInfo(kCGImageAlphaPremultipliedFirst));
    EXPECT_EQ(static_cast<const uint8_t*>(CGBitmapContextGetData(argb))[0], 0); // nothing drawn
}

// ---- crop and clip ----

TEST(CropAndClip, CropTakesBitmapPixelsAndClipLeavesTheRestTransparent) {
    cv::Mat m(4, 6, CV_8UC3);
    cv::randu(m, 0, 256);
    // The rect is in bitmap pixels, not points: at scale 2 the rect (2, 1, 3, 2) still matches the
    // same ROI of the 6 x 4 matrix, and a rect wholly outside the bitmap gives null.
    auto cropped = Converter::imageByCropping_toRect(pictureOf(m, 2), CGRectMake(2, 1, 3, 2));
    ASSERT_TRUE(cropped);
    EXPECT_EQ(cv::norm(Converter::cvMatFromUIImage(cropped), m(cv::Rect(2, 1, 3, 2)), cv::NORM_INF), 0);
    EXPECT_FALSE(Converter::imageByCropping_toRect(pictureOf(m), CGRectMake(10, 10, 2, 2)));

    // Clipping keeps the full 8 x 4 size but only the pixels in columns 4 to 7, rows 0 to 1: (5,
    // 1) stays opaque red, while (1, 1) left of the rect and (5, 3) below it turn transparent.
    auto clipped = Converter::clipImageWithScaleWithsize_cgrect(pictureOf(solid(8, 4, {255, 0, 0})),
                                                                CGRectMake(4, 0, 4, 2));
    ASSERT_TRUE(clipped);
    EXPECT_EQ(clipped->size(), CGSizeMake(8, 4));
    EXPECT_EQ(rgbaAt(clipped->CGImage(), 5, 1), cv::Vec4b(255, 0, 0, 255));
    EXPECT_EQ(rgbaAt(clipped->CGImage(), 1, 1)[3], 0);
    EXPECT_EQ(rgbaAt(clipped->CGImage(), 5, 3)[3], 0);
}

} // namespace
