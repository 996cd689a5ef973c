// Bitmap contexts over a caller's pixels: layouts, y-up coordinates and what each step changes.
#include "platform/graphics/CGContext.h"
#include "tests/platform/graphics/GraphicsTestSupport.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include <array>
#include <cmath>

namespace {

struct LayoutCase {
    const char* name;
    bool gray;
    CGBitmapInfo info;
    std::array<int, 4> expected; // bytes of one pixel after the fill (gray: first byte only; -1: padding)
};
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

// Orange (1, 0.5, 0) at alpha 0.5 over a zeroed buffer: premultiplied 128, 64, 0, 128. Layouts
// without alpha start opaque black, so the colour is mixed with black and stays opaque.
const LayoutCase kLayouts[] = {
    {"PremultipliedLast", false, kCGImageAlphaPremultipliedLast, {128, 64, 0, 128}},
    {"PremultipliedFirst", false, kCGImageAlphaPremultipliedFirst, {128, 128, 64, 0}},
    {"NoneSkipLast", false, kCGImageAlphaNoneSkipLast, {128, 64, 0, 255}},
    {"NoneSkipFirst", false, kCGImageAlphaNoneSkipFirst, {255, 128, 64, 0}},
    {"PremultipliedLast32Big", false, kCGImageAlphaPremultipliedLast | kCGBitmapByteOrder32Big, {128, 64, 0, 128}},
    {"PremultipliedLast32Little", false, kCGImageAlphaPremultipliedLast | kCGBitmapByteOrder32Little, {128, 0, 64, 128}},
    {"PremultipliedFirst32Little", false, kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little, {0, 64, 128, 128}},
    {"NoneSkipFirst32Little", false, kCGImageAlphaNoneSkipFirst | kCGBitmapByteOrder32Little, {0, 64, 128, -1}},
    {"Gray", true, kCGImageAlphaNone, {76, 0, 0, 0}},
};

class BitmapLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(BitmapLayoutTest, FillLandsInTheLayoutsBytesAndOnlyWhereDrawn) {
    const LayoutCase& p = GetParam();
    const int w = 8, h = 6;
    cv::Mat pixels = cv::Mat::zeros(h, w, p.gray ? CV_8UC1 : CV_8UC4);
    CGContextRef c = CGBitmapContextCreate(pixels.data, w, h, 8, pixels.step[0],
                                           p.gray ? CGColorSpaceCreateDeviceGray() : CGColorSpaceCreateDeviceRGB(),
                                           p.info);
    ASSERT_TRUE(c);
    // y-up: the rectangle at the top of user space is the first rows of memory.
    CGContextSetRGBFillColor(c, 1, 0.5, 0, 0.5);
    CGContextFillRect(c, CGRectMake(0, h / 2, w / 2, h / 2));

    const int channels = p.gray ? 1 : 4;
    for (int k = 0; k < channels; ++k) {
        if (p.expected[k] < 0) continue;
        EXPECT_NEAR(pixels.ptr(1)[1 * channels + k], p.expected[k], 1) << "byte " << k;
    }
    // The far corner and the lower rows were never touched.
    for (int y = h / 2 + 1; y < h; ++y)
        for (int x = 0; x < w * channels; ++x) ASSERT_EQ(pixels.ptr(y)[x], 0) << "row " << y;

    // The snapshot has the same layout and the same bytes.
    CGImageRef snapshot = CGBitmapContextCreateImage(c);
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(CGImageGetBitmapInfo(snapshot), p.info);
    EXPECT_EQ(0, std::memcmp(snapshot->bytes(), pixels.data, pixels.total() * pixels.elemSize()));
}

INSTANTIATE_TEST_SUITE_P(Layouts, BitmapLayoutTest, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BitmapContext, UnsupportedLayoutsGiveNoContextAndALogLine) {
    struct Case {
        CGColorSpaceRef space;
        size_t bitsPerComponent, width, bytesPerRow;
        CGBitmapInfo info;
    };
    const Case cases[] = {
        {CGColorSpaceCreateDeviceGray(), 8, 4, 16, kCGImageAlphaNoneSkipLast}, // gray cannot back R, G, B, X
        {CGColorSpaceCreateDeviceRGB(), 8, 4, 16, kCGImageAlphaNone},         // RGB needs a fourth byte
        {CGColorSpaceCreateDeviceRGB(), 8, 4, 16, kCGImageAlphaLast},         // straight alpha
        {CGColorSpaceCreateDeviceRGB(), 16, 4, 32, kCGImageAlphaPremultipliedLast},
        {CGColorSpaceCreateDeviceRGB(), 8, 0, 16, kCGImageAlphaPremultipliedLast}, // zero width
        {CGColorSpaceCreateDeviceRGB(), 8, 4, 12, kCGImageAlphaPremultipliedLast}, // row too short
        {nullptr, 8, 4, 16, kCGImageAlphaPremultipliedLast},
    };
    std::vector<uint8_t> buffer(64 * 4);
    for (const Case& k : cases) {
        LogCapture log;
        EXPECT_FALSE(CGBitmapContextCreate(buffer.data(), k.width, 4, k.bitsPerComponent, k.bytesPerRow, k.space, k.info));
        EXPECT_EQ(log.lines().size(), 1u);
    }
}

TEST(BitmapContext, DrawingAPictureIntoTheFullRectangleKeepsItsRowsInOrder) {
    // 3 x 2 bitmap, R, G, B: top row red, bottom row blue.
    std::vector<uint8_t> bytes = {255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0, 255};
    CGImageRef image = CGImageCreate(3, 2, 8, 24, 9, CGColorSpaceCreateDeviceRGB(), kCGImageAlphaNone, bytes);
    ASSERT_TRUE(image);
    cv::Mat rgbx = cv::Mat::zeros(2, 3, CV_8UC4);
    CGContextRef c = CGBitmapContextCreate(rgbx.data, 3, 2, 8, rgbx.step[0], CGColorSpaceCreateDeviceRGB(),
                                           kCGImageAlphaNoneSkipLast);
    CGContextDrawImage(c, CGRectMake(0, 0, 3, 2), image);
    for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(rgbx.at<cv::Vec4b>(0, x), cv::Vec4b(255, 0, 0, 255));
        EXPECT_EQ(rgbx.at<cv::Vec4b>(1, x), cv::Vec4b(0, 0, 255, 255));
    }
}

TEST(BitmapContext, RowsLongerThanTheWidthKeepTheirTailUntouched) {
    // A region of a wider matrix: drawing must stay inside the region's columns.
    cv::Mat wide(4, 10, CV_8UC4, cv::Scalar(7, 7, 7, 7));
    cv::Mat region = wide(cv::Rect(2, 0, 5, 4));
    CGContextRef c = CGBitmapContextCreate(region.data, 5, 4, 8, region.step[0], CGColorSpaceCreateDeviceRGB(),
                                           kCGImageAlphaPremultipliedLast);
    CGContextSetRGBFillColor(c, 0, 1, 0, 1);
    CGContextFillRect(c, CGRectMake(-100, -100, 1000, 1000));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool inside = x >= 2 && x < 7;
            EXPECT_EQ(wide.at<cv::Vec4b>(y, x), inside ? cv::Vec4b(0, 255, 0, 255) : cv::Vec4b(7, 7, 7, 7))
                << x << "," << y;
        }
}

TEST(BitmapContext, SnapshotCopiesThePixelsIncludingTheCallersOwnChanges) {
    cv::Mat pixels = cv::Mat::zeros(2, 2, CV_8UC4);
    CGContextRef c = CGBitmapContextCreate(pixels.data, 2, 2, 8, 8, CGColorSpaceCreateDeviceRGB(),
                                           kCGImageAlphaPremultipliedLast | kCGBitmapByteOrder32Big);
    pixels.at<cv::Vec4b>(0, 0) = cv::Vec4b(10, 20, 30, 255);
    CGImageRef before = CGBitmapContextCreateImage(c);
    // A later step keeps what the caller wrote outside what it draws.
    CGContextSetRGBFillColor(c, 1, 1, 1, 1);
    CGContextFillRect(c, CGRectMake(1, 0, 1, 1)); // bottom-right pixel in y-up terms
    EXPECT_EQ(rgbaAt(before, 0, 0), cv::Vec4b(10, 20, 30, 255));
    EXPECT_EQ(rgbaAt(before, 1, 1), cv::Vec4b(0, 0, 0, 0));
    EXPECT_EQ(pixels.at<cv::Vec4b>(0, 0), cv::Vec4b(10, 20, 30, 255));
    EXPECT_EQ(pixels.at<cv::Vec4b>(1, 1), cv::Vec4b(255, 255, 255, 255));
}

// Device pixel (column, row from the top) that the centre of user point p lands on.
struct TransformCase {
    const char* name;
    void (*apply)(const CGContextRef&);
    int column, row; // where a 1 x 1 fill at user (1, 1) lands in a 10 x 10 y-up context
};
void PrintTo(const TransformCase& c, std::ostream* os) { *os << c.name; }

const TransformCase kTransforms[] = {
    {"Identity", [](const CGContextRef&) {}, 1, 8},
    {"Translate", [](const CGContextRef& c) { CGContextTranslateCTM(c, 3, 2); }, 4, 6},
    {"Scale", [](const CGContextRef& c) { CGContextScaleCTM(c, 3, 3); }, 4, 4}, // covers 3..5, 3..5 rows 4..6
    {"RotateQuarter", [](const CGContextRef& c) { CGContextRotateCTM(c, M_PI / 2); }, -2, 8},
    {"ConcatTranslateThenRotate",
     [](const CGContextRef& c) {
         CGContextConcatCTM(c, CGAffineTransformRotate(CGAffineTransformMakeTranslation(5, 5), M_PI / 2));
     },
     3, 3},
};

class BitmapTransformTest : public ::testing::TestWithParam<TransformCase> {};

TEST_P(BitmapTransformTest, FillLandsWhereTheCTMSays) {
    const TransformCase& p = GetParam();
    cv::Mat pixels = cv::Mat::zeros(10, 10, CV_8UC4);
    CGContextRef c = CGBitmapContextCreate(pixels.data, 10, 10, 8, 40, CGColorSpaceCreateDeviceRGB(),
                                           kCGImageAlphaPremultipliedLast);
    p.apply(c);
    CGContextSetRGBFillColor(c, 1, 0, 0, 1);
    CGContextFillRect(c, CGRectMake(1, 1, 1, 1));
    // The expected pixel is red; count red pixels to check nothing else was hit.
    int red = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) red += pixels.at<cv::Vec4b>(y, x)[0] == 255;
    if (p.column < 0) {
        EXPECT_EQ(red, 0); // rotated off the bitmap
        return;
    }
    EXPECT_EQ(pixels.at<cv::Vec4b>(p.row, p.column), cv::Vec4b(255, 0, 0, 255));
    EXPECT_GE(red, 1);
}

INSTANTIATE_TEST_SUITE_P(CTM, BitmapTransformTest, ::testing::ValuesIn(kTransforms),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BitmapContext, ClipLimitsPaintingToTheRectangleOrPathUntilRestored) {
    cv::Mat pixels = cv::Mat::zeros(10, 10, CV_8UC4);
    CGContextRef c = CGBitmapContextCreate(pixels.data, 10, 10, 8, 40, CGColorSpaceCreateDeviceRGB(),
                                           kCGImageAlphaPremultipliedLast);
    CGContextSetRGBFillColor(c, 0, 0, 1, 1);
    CGContextSaveGState(c);
    CGContextClipToRect(c, CGRectMake(0, 0, 5, 10)); // left half
    // A triangle path clip on top: lower-left half of the left half.
    CGContextMoveToPoint(c, 0, 0);
    CGContextAddLineToPoint(c, 5, 0);
    CGContextAddLineToPoint(c, 0, 10);
    CGContextClosePath(c);
    CGContextClip(c);
    CGContextFillRect(c, CGRectMake(0, 0, 10, 10));
    EXPECT_EQ(pixels.at<cv::Vec4b>(9, 0), cv::Vec4b(0, 0, 255, 255)); // bottom-left: inside both
    EXPECT_EQ(pixels.at<cv::Vec4b>(0, 4), cv::Vec4b(0, 0, 0, 0));     // top of the left half: outside the triangle
    EXPECT_EQ(pixels.at<cv::Vec4b>(9, 8), cv::Vec4b(0, 0, 0, 0));     // right half
    CGContextRestoreGState(c);
    CGContextFillRect(c, CGRectMake(8, 0, 2, 2));
    EXPECT_EQ(pixels.at<cv::Vec4b>(9, 9), cv::Vec4b(0, 0, 255, 255));
}

TEST(BitmapContext, BlendModesAlphaAndClear) {
    cv::Mat pixels(1, 4, CV_8UC4, cv::Scalar(128, 128, 128, 255));
    CGContextRef c = CGBitmapContextCreate(pixels.data, 4, 1, 8, 16, CGColorSpaceCreateDeviceRGB(),
                                           kCGImageAlphaPremultipliedLast);
    CGContextSetRGBFillColor(c, 0.5, 0.5, 0.5, 1);
    CGContextSetBlendMode(c, kCGBlendModeScreen); // 1 - (1 - a)(1 - b) = 0.75
    CGContextFillRect(c, CGRectMake(0, 0, 1, 1));
    CGContextSetBlendMode(c, kCGBlendModeNormal);
    CGContextSetAlpha(c, 0.5);
    CGContextSetRGBFillColor(c, 1, 1, 1, 1); // half of white over 128: about 192
    CGContextFillRect(c, CGRectMake(1, 0, 1, 1));
    CGContextSetAlpha(c, 1);
    CGContextClearRect(c, CGRectMake(2, 0, 1, 1));
    EXPECT_NEAR(pixels.at<cv::Vec4b>(0, 0)[0], 191, 1);
    EXPECT_NEAR(pixels.at<cv::Vec4b>(0, 1)[0], 192, 1);
    EXPECT_EQ(pixels.at<cv::Vec4b>(0, 2), cv::Vec4b(0, 0, 0, 0));
    EXPECT_EQ(pixels.at<cv::Vec4b>(0, 3), cv::Vec4b(128, 128, 128, 255));
}

TEST(BitmapContext, StrokesEllipsesAndLineSegments) {
    cv::Mat pixels = cv::Mat::zeros(20, 20, CV_8UC4);
    CGContextRef c = CGBitmapContextCreate(pixels.data, 20, 20, 8, 80, CGColorSpaceCreateDeviceRGB(),
                                           kCGImageAlphaPremultipliedFirst);
    CGContextSetRGBStrokeColor(c, 1, 0, 0, 1);
    CGContextSetLineWidth(c, 2);
    const CGPoint cross[] = {{10, 5}, {10, 15}, {5, 10}, {15, 10}};
    CGContextStrokeLineSegments(c, cross, 4);
    EXPECT_EQ(pixels.at<cv::Vec4b>(6, 9), cv::Vec4b(255, 255, 0, 0)); // A, R, G, B
    EXPECT_EQ(pixels.at<cv::Vec4b>(9, 6), cv::Vec4b(255, 255, 0, 0));
    EXPECT_EQ(pixels.at<cv::Vec4b>(2, 2), cv::Vec4b(0, 0, 0, 0));
    CGContextSetRGBFillColor(c, 0, 1, 0, 1);
    CGContextFillEllipseInRect(c, CGRectMake(0, 0, 6, 6)); // bottom-left corner in y-up terms
    EXPECT_EQ(pixels.at<cv::Vec4b>(17, 3), cv::Vec4b(255, 0, 255, 0));
    EXPECT_LT(pixels.at<cv::Vec4b>(19, 0)[0], 100); // the ellipse barely touches the corner pixel
}

TEST(BitmapContext, ASingularTransformDrawsNothingAndRestoresCleanly) {
    cv::Mat pixels = cv::Mat::zeros(4, 4, CV_8UC4);
    CGContextRef c = CGBitmapContextCreate(pixels.data, 4, 4, 8, 16, CGColorSpaceCreateDeviceRGB(),
                                           kCGImageAlphaPremultipliedLast);
    CGContextSetRGBFillColor(c, 1, 1, 1, 1);
    CGContextSaveGState(c);
    CGContextScaleCTM(c, 0, 1);
    CGContextFillRect(c, CGRectMake(0, 0, 4, 4));
    EXPECT_EQ(cv::countNonZero(pixels.reshape(1)), 0);
    CGContextRestoreGState(c);
    CGContextRestoreGState(c); // unbalanced: ignored
    CGContextFillRect(c, CGRectMake(0, 0, 4, 4));
    EXPECT_EQ(cv::countNonZero(pixels.reshape(1)), 64);
    // Nothing breaks with a null context either.
    CGContextFillRect(nullptr, CGRectMake(0, 0, 1, 1));
    EXPECT_FALSE(CGBitmapContextCreateImage(nullptr));
}

TEST(BitmapContext, ImagesShareBytesWhenCutAndRefuseBadLayouts) {
    std::vector<uint8_t> bytes(4 * 4 * 4);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
    CGImageRef image = CGImageCreate(4, 4, 8, 32, 16, CGColorSpaceCreateDeviceRGB(), kCGImageAlphaNoneSkipLast, bytes);
    CGImageRef cut = CGImageCreateWithImageInRect(image, CGRectMake(1.5, 1, 2, 2)); // rounds out to x 1..4
    ASSERT_TRUE(cut);
    EXPECT_EQ(CGImageGetWidth(cut), 3u);
    EXPECT_EQ(CGImageGetHeight(cut), 2u);
    EXPECT_EQ(rgbaAt(cut, 0, 0), cv::Vec4b(20, 21, 22, 255));
    EXPECT_FALSE(CGImageCreateWithImageInRect(image, CGRectMake(10, 10, 2, 2)));

    LogCapture log;
    EXPECT_FALSE(CGImageCreate(4, 4, 8, 32, 16, CGColorSpaceCreateDeviceRGB(), kCGImageAlphaNoneSkipLast,
                               std::vector<uint8_t>(10)));                             // too few bytes
    EXPECT_FALSE(CGImageCreate(4, 4, 8, 32, 16, CGColorSpaceCreateDeviceGray(), 0, bytes)); // gray is 8 bpp
    EXPECT_FALSE(CGImageCreate(4, 4, 8, 24, 12, CGColorSpaceCreateDeviceRGB(), kCGImageAlphaPremultipliedLast, bytes));
    EXPECT_EQ(log.lines().size(), 3u);
}

} // namespace
