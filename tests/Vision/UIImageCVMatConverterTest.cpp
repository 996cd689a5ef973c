// Picture <-> matrix conversions and the upright, capped redraw of photos.
#include "Vision/UIImageCVMatConverter.h"

#include "platform/foundation/NSException.h"
#include "tests/platform/graphics/GraphicsTestSupport.h"
#include "tests/tools/FixturePictures.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <thread>

#if defined(__SANITIZE_THREAD__)
// GCC reports the thread sanitizer through __SANITIZE_THREAD__ and clang through __has_feature;
// either sets the same flag.
#define PELLORA_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define PELLORA_TSAN 1
#endif
#endif

namespace {

#ifdef PELLORA_TSAN
// The image library's own thread pool is not instrumented: run it serially so that only our
// threads are checked.
const bool kSerialImageLibrary = [] {
    // With 0 threads, OpenCV runs its parallel loops on the calling thread; the lambda runs during
    // static initialisation, before any test.
    cv::setNumThreads(0);
    return true;
}();
#endif

using Converter = UIImageCVMatConverter;

// Colours in R, G, B order, matching how the converter lays out matrices.
const cv::Vec3b kRed(255, 0, 0), kGreen(0, 255, 0), kBlue(0, 0, 255), kWhite(255, 255, 255), kGray(128, 128, 128);

// Where raw pixel position (x, y) of a W x H bitmap lands upright, before scaling.
cv::Point2d upright(int flag, double x, double y, double W, double H) {
    // The flags follow the UIImageOrientation numbering; the quarter turns (2, 3, 6, 7) swap the
    // axes, so the upright result is H wide and W tall. For flag 3, raw row y = 0 goes to x = H,
    // the right edge.
    switch (flag) {
    case 0: return {x, y};
    case 1: return {W - x, H - y};
    case 2: return {y, W - x};
    case 3: return {H - y, x};
    case 4: return {W - x, y};
    case 5: return {x, H - y};
    case 6: return {y, x};
    default: return {H - y, W - x};
    }
}

std::shared_ptr<UIImage> pictureOf(const cv::Mat& rgb, CGFloat scale = 1, int flag = 0) {
    // The bitmap is built upright at scale 1, then rewrapped with the requested scale and flag, so
    // only the metadata differs from the raw matrix.
    auto plain = Converter::UIImageFromCVMat(rgb);
    return UIImage::imageWithCGImage_scale_orientation(plain->CGImage(), scale, static_cast<UIImageOrientation>(flag));
}

cv::Vec3b at(const cv::Mat& m, cv::Point2d p) {
    // Truncates the point to a pixel, with x as the column and y as the row.
    return m.at<cv::Vec3b>(static_cast<int>(p.y), static_cast<int>(p.x));
}

void expectColour(cv::Vec3b actual, cv::Vec3b expected, int tolerance, const std::string& what) {
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(actual[k], expected[k], tolerance) << what << " channel " << k;
}

// ---- the upright redraw ----

// A 40 x 30 bitmap with an 8 x 8 block of its own colour in each corner, gray elsewhere.
cv::Mat cornerPicture() {
    // 30 rows by 40 columns.
    cv::Mat m(30, 40, CV_8UC3, cv::Scalar(128, 128, 128));
    m(cv::Rect(0, 0, 8, 8)).setTo(cv::Scalar(255, 0, 0));     // top-left red
    m(cv::Rect(32, 0, 8, 8)).setTo(cv::Scalar(0, 255, 0));    // top-right green
    m(cv::Rect(0, 22, 8, 8)).setTo(cv::Scalar(0, 0, 255));    // bottom-left blue
    m(cv::Rect(32, 22, 8, 8)).setTo(cv::Scalar(255, 255, 255)); // bottom-right white
    return m;
}

class OrientationTableTest : public ::testing::TestWithParam<int> {};

TEST_P(OrientationTableTest, EachCornerLandsWhereTheFlagSays) {
    const int flag = GetParam();
    const cv::Mat raw = cornerPicture();
    auto result = Converter::scaleAndRotateImage(pictureOf(raw, 1, flag));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->imageOrientation(), UIImageOrientationUp);
    EXPECT_EQ(result->scale(), 1);
    const bool quarter = flag == 2 || flag == 3 || flag == 6 || flag == 7;
    EXPECT_EQ(result->size(), quarter ? CGSizeMake(30, 40) : CGSizeMake(40, 30));
    const cv::Mat out = Converter::cvMatFromUIImage(result);
    const struct {
        cv::Point2d centre;
        cv::Vec3b colour;
    } corners[] = {{{4, 4}, kRed}, {{36, 4}, kGreen}, {{4, 26}, kBlue}, {{36, 26}, kWhite}, {{20, 15}, kGray}};
    for (const auto& corner : corners)
        expectColour(at(out, upright(flag, corner.centre.x, corner.centre.y, 40, 30)), corner.colour, 0,
                     "flag " + std::to_string(flag));
}

// Covers flags 0 to 7.
INSTANTIATE_TEST_SUITE_P(Flags, OrientationTableTest, ::testing::Range(0, 8));

// The raw bitmap is W x H pixels with the given scale and flag; outWidth and outHeight are the
// expected output bitmap size.
struct SizeCase {
    const char* name;
    int W, H;
    double scale;
    int flag;
    bool share; // resizeQQshareImage instead of scaleAndRotateImage
    int outWidth, outHeight;
};
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

// scaleAndRotateImage caps the longer upright side at 750 points, e.g. 1500 x 1000 turned becomes
// 1000 x 1500, then 500 x 750 by a factor of 0.5. At scale 2, 1000 x 500 pixels is 500 x 250
// points, under the cap. The share redraw caps at 640 pixels whatever the scale, so 1000 x 500
// turned is 500 x 1000, then 320 x 640.
const SizeCase kSizes[] = {
    {"CameraPhotoTurnedRight", 1500, 1000, 1, 3, false, 500, 750},
    {"SmallAlbumPictureKeepsItsSize", 600, 400, 1, 0, false, 600, 400},
    {"SquareCapsBothSides", 2000, 2000, 1, 0, false, 750, 750},
    {"PortraitCapsTheHeight", 1000, 1500, 1, 0, false, 500, 750},
    {"LongerSideOfExactly750Stays", 750, 500, 1, 1, false, 750, 500},
    {"ScaleTwoCapsAtItsPointSize", 1000, 500, 2, 0, false, 500, 250},
    {"LeftMirroredTransposes", 400, 300, 1, 6, false, 300, 400},
    {"FractionalHeightRoundsToNearest", 1501, 1000, 1, 0, false, 750, 500},   // 499.67
    {"FractionalWidthRoundsToNearest", 1000, 1499, 1, 2, false, 750, 500},    // (500.33, 750) turned
    {"ShareCapsAt640", 750, 1000, 1, 0, true, 480, 640},
    {"ShareKeepsSmallPictures", 500, 300, 1, 0, true, 500, 300},
    {"ShareCapsAt640WhateverTheScale", 1000, 500, 2, 7, true, 320, 640},
};

class RedrawSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(RedrawSizeTest, SizeAndContentFollowTheCapAndTheFlag) {
    const SizeCase& p = GetParam();
    // Gray with a red band along the top rows and a green band along the left columns.
    cv::Mat raw(p.H, p.W, CV_8UC3, cv::Scalar(128, 128, 128));
    // The top tenth of the rows is red and the left tenth of the columns below it is green.
    raw.rowRange(0, p.H / 10).setTo(cv::Scalar(255, 0, 0));
    raw(cv::Rect(0, p.H / 10, p.W / 10, p.H - p.H / 10)).setTo(cv::Scalar(0, 255, 0));
    auto picture = pictureOf(raw, p.scale, p.flag);
    auto result = p.share ? Converter::resizeQQshareImage(picture) : Converter::scaleAndRotateImage(picture);
    ASSERT_TRUE(result);
    EXPECT_EQ(CGImageGetWidth(result->CGImage()), static_cast<size_t>(p.outWidth));
    EXPECT_EQ(CGImageGetHeight(result->CGImage()), static_cast<size_t>(p.outHeight));
    EXPECT_EQ(result->scale(), 1);
    const cv::Mat out = Converter::cvMatFromUIImage(result);
    ASSERT_EQ(out.size(), cv::Size(p.outWidth, p.outHeight));
    // Scale from raw to output pixels along the raw width.
    const bool quarter = p.flag == 2 || p.flag == 3 || p.flag == 6 || p.flag == 7;
    // Quarter flags carry the raw width into the output height, so the scale is taken from
    // whichever output side the raw width became.
    const double s = (quarter ? p.outHeight : p.outWidth) / static_cast<double>(p.W);
    auto land = [&](double x, double y) {
        cv::Point2d q = upright(p.flag, x, y, p.W, p.H);
        // Clamped so that a point mapped onto the far edge still indexes a pixel.
        return cv::Point2d(std::min(q.x * s, p.outWidth - 1.0), std::min(q.y * s, p.outHeight - 1.0));
    };
    // Samples the middle of each band and a gray point at 60 % across and down; tolerance 2 allows
    // for resampling.
    expectColour(at(out, land(p.W * 0.5, p.H * 0.05)), kRed, 2, "top band");
    expectColour(at(out, land(p.W * 0.05, p.H * 0.5)), kGreen, 2, "left band");
    expectColour(at(out, land(p.W * 0.6, p.H * 0.6)), kGray, 2, "middle");
    // Every pixel is covered: the corners of the output are opaque picture, not empty.
    for (CGPoint corner : {CGPointMake(0, 0), CGPointMake(p.outWidth - 1, p.outHeight - 1)})
        EXPECT_EQ(rgbaAt(result->CGImage(), static_cast<int>(corner.x), static_cast<int>(corner.y))[3], 255);
}

INSTANTIATE_TEST_SUITE_P(Sizes, RedrawSizeTest, ::testing::ValuesIn(kSizes),
                         [](const auto& info) { return std::string(info.param.name); });

// Flag 3 sends the raw top row to the right column, and 1500 x 1000 shrinks by 0.5 to 500 x 750,
// so the two red rows become the single column 499.
TEST(Upright, CameraPhotoTopRowBecomesTheRightColumn) {
    cv::Mat raw(1000, 1500, CV_8UC3, cv::Scalar(128, 128, 128));
    raw.row(0).setTo(cv::Scalar(255, 0, 0));
    raw.row(1).setTo(cv::Scalar(255, 0, 0));
    const cv::Mat out = Converter::cvMatFromUIImage(Converter::scaleAndRotateImage(pictureOf(raw, 1, 3)));
    ASSERT_EQ(out.size(), cv::Size(500, 750));
    for (int y = 0; y < 750; y += 50) {
        // Only the red channel is bounded, because the two-row band is resampled into one column;
        // column 497 must still be plain gray.
        EXPECT_GT(out.at<cv::Vec3b>(y, 499)[0], 200) << y;
        expectColour(out.at<cv::Vec3b>(y, 497), kGray, 2, "inside");
    }
}

TEST(Upright, FlagsOutsideTheTableAreRefused) {
    // Flags just past, below and far beyond the 0 to 7 table.
    for (int flag : {8, -1, 100}) {
        auto picture = pictureOf(cornerPicture(), 1, flag);
        for (bool share : {false, true}) {
            try {
                // Reaching ADD_FAILURE means no exception was thrown.
                share ? Converter::resizeQQshareImage(picture) : Converter::scaleAndRotateImage(picture);
                ADD_FAILURE() << "flag " << flag << " was accepted";
            } catch (const NSException& e) {
                EXPECT_EQ(e.name(), NSInternalInconsistencyException);
                EXPECT_EQ(e.reason(), "Invalid image orientation");
            }
        }
    }
    // A null picture gives a null result instead of an exception.
    EXPECT_FALSE(Converter::scaleAndRotateImage(nullptr));
}

TEST(Upright, ShareRedrawLogsBothSizes) {
    LogCapture log;
    // The share redraw logs the original size and the capped size with %f, here 750 x 1000 capped
    // to 480 x 640.
    Converter::resizeQQshareImage(pictureOf(cv::Mat(1000, 750, CV_8UC3, cv::Scalar::all(9))));
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"image width750.000000,image height 1000.000000",
                                                     "resize w480.000000,H640.000000"}));
    LogCapture quiet;
    Converter::scaleAndRotateImage(pictureOf(cv::Mat(1000, 750, CV_8UC3, cv::Scalar::all(9))));
    // scaleAndRotateImage logs nothing.
    EXPECT_TRUE(quiet.lines().empty());
}

// The tolerance covers lossy encodings: 40 for the JPEG and WebP fixtures, 2 for gray.png and 0
// for the other lossless files.
struct FileCase {
    const char* file;
    int tolerance;
};
void PrintTo(const FileCase& c, std::ostream* os) { *os << c.file; }

class FileTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(FileTest, FilesComeOutUprightInRGB) {
    // Every fixture shows red, green / blue, white quadrants once upright (alpha.png: the right
    // half transparent, which becomes black).
    const FileCase& p = GetParam();
    auto picture = UIImage::imageWithContentsOfFile(graphicsFixture(p.file));
    ASSERT_TRUE(picture);
    auto result = Converter::scaleAndRotateImage(picture);
    const cv::Mat out = Converter::cvMatFromUIImage(result);
    ASSERT_EQ(out.type(), CV_8UC3);
    // Every fixture comes out upright at 48 x 32.
    ASSERT_EQ(out.size(), cv::Size(48, 32));
    const bool transparentRight = std::string(p.file) == "alpha.png";
    const bool gray = std::string(p.file) == "gray.png";
    const cv::Vec3b dark(0, 0, 0);
    // Samples the centre of each quadrant; gray.png has its own fixed gray levels in three
    // quadrants, and its bottom-right stays white.
    expectColour(out.at<cv::Vec3b>(8, 12), gray ? cv::Vec3b(54, 54, 54) : kRed, p.tolerance, "top-left");
    expectColour(out.at<cv::Vec3b>(8, 36), transparentRight ? dark : gray ? cv::Vec3b(182, 182, 182) : kGreen,
                 p.tolerance, "top-right");
    expectColour(out.at<cv::Vec3b>(24, 12), gray ? cv::Vec3b(18, 18, 18) : kBlue, p.tolerance, "bottom-left");
    expectColour(out.at<cv::Vec3b>(24, 36), transparentRight ? dark : kWhite, p.tolerance, "bottom-right");
    // The conversion of the picture as loaded (no redraw) has its stored size and R, G, B too.
    const cv::Mat direct = Converter::cvMatFromUIImage(picture);
    EXPECT_EQ(direct.type(), CV_8UC3);
    // Converting without a redraw keeps the stored point width.
    EXPECT_EQ(direct.cols, static_cast<int>(picture->size().width));
}

INSTANTIATE_TEST_SUITE_P(Files, FileTest,
                         ::testing::Values(FileCase{"orientation6.jpg", 40}, FileCase{"orientation8.jpg", 40},
                                           FileCase{"gray.png", 2}, FileCase{"palette.png", 0},
                                           FileCase{"rgb16.png", 0}, FileCase{"alpha.png", 0},
                                           FileCase{"cmyk.jpg", 40}, FileCase{"quad.webp", 40}),
                         [](const auto& info) {
                             // Parameter names may contain only letters, digits and underscores,
                             // so "orientation6.jpg" becomes "orientation6_jpg".
                             std::string name = info.param.file;
                             for (char& ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

// ---- matrix to picture ----

TEST(UIImageFromCVMat, ThreeChannelsBecomeA24BitRGBPicture) {
    cv::Mat red(2, 2, CV_8UC3, cv::Scalar(255, 0, 0));
    auto picture = Converter::UIImageFromCVMat(red);
    ASSERT_TRUE(picture);
    const CGImageRef& bitmap = picture->CGImage();
    EXPECT_EQ(picture->size(), CGSizeMake(2, 2));
    EXPECT_EQ(picture->scale(), 1);
    EXPECT_EQ(picture->imageOrientation(), UIImageOrientationUp);
    // 24 bits per pixel and 6 bytes per row for 2 pixels means no padding and no alpha channel.
    EXPECT_EQ(CGImageGetBitsPerPixel(bitmap), 24u);
    EXPECT_EQ(CGImageGetBytesPerRow(bitmap), 6u);
    EXPECT_EQ(CGImageGetBitmapInfo(bitmap), 0u);
    EXPECT_EQ(CGColorSpaceGetModel(CGImageGetColorSpace(bitmap)), kCGColorSpaceModelRGB);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) EXPECT_EQ(rgbaAt(bitmap, x, y), cv::Vec4b(255, 0, 0, 255));
    // The picture owns its copy.
    red.setTo(cv::Scalar(0, 0, 255));
    // The bitmap keeps the red even after the matrix is overwritten.
    EXPECT_EQ(rgbaAt(bitmap, 1, 1), cv::Vec4b(255, 0, 0, 255));
}

TEST(UIImageFromCVMat, OneChannelBecomesAGrayPicture) {
    // A 2 x 3 mask that holds only 0 and 1.
    cv::Mat mask = (cv::Mat_<uint8_t>(2, 3) << 0, 1, 0, 1, 1, 0);
    auto picture = Converter::UIImageFromCVMat(mask);
    ASSERT_TRUE(picture);
    EXPECT_EQ(CGImageGetBitsPerPixel(picture->CGImage()), 8u);
    EXPECT_EQ(CGColorSpaceGetModel(CGImageGetColorSpace(picture->CGImage())), kCGColorSpaceModelMonochrome);
    EXPECT_EQ(rgbaAt(picture->CGImage(), 1, 0), cv::Vec4b(1, 1, 1, 255)); // nearly black
    EXPECT_EQ(rgbaAt(picture->CGImage(), 2, 1), cv::Vec4b(0, 0, 0, 255));
}

TEST(UIImageFromCVMat, RegionsOfLargerMatricesArePacked) {
    cv::Mat whole = makeTexturedPicture(cv::Size(30, 20), 3);
    // An 11 x 7 region at (5, 4) whose rows lie 90 bytes apart in the 30-wide matrix.
    cv::Mat region = whole(cv::Rect(5, 4, 11, 7));
    ASSERT_FALSE(region.isContinuous());
    auto picture = Converter::UIImageFromCVMat(region);
    ASSERT_TRUE(picture);
    // 33 bytes per row is 11 pixels times 3, so the rows were packed.
    EXPECT_EQ(CGImageGetBytesPerRow(picture->CGImage()), 33u);
    const cv::Mat back = Converter::cvMatFromUIImage(picture);
    EXPECT_EQ(cv::norm(back, region, cv::NORM_INF), 0);
}

TEST(UIImageFromCVMat, EmptyOrUnsupportedMatricesGiveNoPicture) {
    EXPECT_FALSE(Converter::UIImageFromCVMat(cv::Mat()));
    // Each unsupported type logs exactly one line and gives no picture.
    for (int type : {CV_8UC4, CV_8UC2, CV_16UC3, CV_32FC1}) {
        LogCapture log;
        EXPECT_FALSE(Converter::UIImageFromCVMat(cv::Mat(2, 2, type, cv::Scalar::all(1)))) << type;
        EXPECT_EQ(log.lines().size(), 1u) << type;
    }
}

// ---- picture to matrix ----

TEST(CvMatFromUIImage, RedStaysRedAndPixelsSurviveTheRoundTrip) {
    auto red = Converter::UIImageFromCVMat(cv::Mat(1, 1, CV_8UC3, cv::Scalar(255, 0, 0)));
    const cv::Mat one = Converter::cvMatFromUIImage(red);
    ASSERT_EQ(one.type(), CV_8UC3);
    EXPECT_EQ(one.at<cv::Vec3b>(0, 0), kRed);

    const cv::Mat textured = makeTexturedPicture(cv::Size(37, 23), 11);
    const cv::Mat back = Converter::cvMatFromUIImage(Converter::UIImageFromCVMat(textured));
    // The round trip through the picture is exact.
    EXPECT_EQ(cv::norm(back, textured, cv::NORM_INF), 0);

    cv::Mat gray(5, 7, CV_8UC1);
    cv::randu(gray, 0, 256);
    const cv::Mat fromGray = Converter::cvMatFromUIImage(Converter::UIImageFromCVMat(gray));
    cv::Mat expected;
    // A gray picture comes back as three equal channels.
    cv::cvtColor(gray, expected, cv::COLOR_GRAY2RGB);
    EXPECT_EQ(cv::norm(fromGray, expected, cv::NORM_INF), 0);
}

TEST(CvMatFromUIImage, SizeIsThePointSizeTruncated) {
    const cv::Mat raw = makeTexturedPicture(cv::Size(10, 6), 5);
    struct Case {
        double scale;
        int flag;
        cv::Size expected;
    };
    // The matrix has the point size truncated: 10 x 6 at scale 3 is 3.33 x 2, so 3 x 2; flag 3
    // swaps it to 6 x 10; scale 1000 leaves 0 x 0.
    for (const Case& k : {Case{2, 0, {5, 3}}, Case{3, 0, {3, 2}}, Case{1, 3, {6, 10}}, Case{1000, 0, {0, 0}}}) {
        const cv::Mat m = Converter::cvMatFromUIImage(pictureOf(raw, k.scale, k.flag));
        EXPECT_EQ(m.size(), k.expected) << k.scale << " " << k.flag;
        // A 0 x 0 result may be empty, so only a non-empty result is checked for CV_8UC3.
        EXPECT_TRUE(m.empty() || m.type() == CV_8UC3);
    }
    // A null picture gives an empty matrix.
    EXPECT_TRUE(Converter::cvMatFromUIImage(nullptr).empty());
}

// ---- threads ----

TEST(ConverterThreads, ConversionsAndRedrawsRunSideBySide) {
    const cv::Mat source = makeTexturedPicture(cv::Size(64, 48), 17);
    // Flag 3 turns the 64 x 48 bitmap, so every upright redraw must be 48 x 64.
    auto shared = pictureOf(source, 1, 3); // one bitmap drawn from every thread
    std::vector<std::thread> threads;
    // Each thread writes only its own counter, and all threads are joined before the counters are
    // read, so no locking is needed.
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 10; ++round) {
                const cv::Mat back = Converter::cvMatFromUIImage(Converter::UIImageFromCVMat(source));
                if (cv::norm(back, source, cv::NORM_INF) != 0) ++failures[t];
                auto upright = Converter::scaleAndRotateImage(shared);
                if (!upright || upright->size() != CGSizeMake(48, 64)) ++failures[t];
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

} // namespace
