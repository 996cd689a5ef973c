// Image contexts: y-down points, scale, whole-pixel sizes, the per-thread context stack, and
// pictures drawn upright.
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIGraphics.h"
#include "tests/platform/graphics/GraphicsTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// A 4 x 2 bitmap with four distinct corners: raw (0, 0) red, (3, 0) green, (0, 1) blue, (3, 1) white.
CGImageRef cornerBitmap() {
    // Three bytes per pixel with no padding, so each row is 12 bytes and the bitmap 24; pixels
    // left unset stay grey at 128 in every channel, unlike any of the four corner colours.
    std::vector<uint8_t> bytes(4 * 2 * 3, 128);
    auto set = [&](int x, int y, uint8_t r, uint8_t g, uint8_t b) {
        // Row-major byte offset of pixel (x, y): for the white corner (3, 1) that is (1 * 4 + 3) *
        // 3 = 21.
        uint8_t* p = &bytes[(y * 4 + x) * 3];
        p[0] = r, p[1] = g, p[2] = b;
    };
    set(0, 0, 255, 0, 0);
    set(3, 0, 0, 255, 0);
    set(0, 1, 0, 0, 255);
    set(3, 1, 255, 255, 255);
    // Width 4, height 2, 8 bits per component, 24 bits per pixel and 12 bytes per row match the
    // packing above; the first memory row is raw y = 0.
    return CGImageCreate(4, 2, 8, 24, 12, CGColorSpaceCreateDeviceRGB(), kCGImageAlphaNone, bytes);
}

TEST(ImageContext, IsYDownInPointsAtItsScale) {
    // At scale 2 the 10 x 5 point context is backed by 20 x 10 pixels; it is not opaque, so
    // untouched pixels stay fully transparent.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(10, 5), false, 2);
    CGContextRef c = UIGraphicsGetCurrentContext();
    ASSERT_TRUE(c);
    CGContextSetFillColorWithColor(c, UIColor::redColor());
    CGContextFillRect(c, CGRectMake(0, 0, 2, 1)); // top-left 2 x 1 points = 4 x 2 pixels
    std::shared_ptr<UIImage> image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    // Nothing was current before the begin, so ending it leaves no context at all.
    EXPECT_FALSE(UIGraphicsGetCurrentContext());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->scale(), 2);
    EXPECT_EQ(image->size(), CGSizeMake(10, 5));
    EXPECT_EQ(CGImageGetWidth(image->CGImage()), 20u);
    // The red fill covers pixel columns 0 to 3 and rows 0 to 1: (3, 1) is its last pixel, (4, 1)
    // the first to its right and (3, 2) the first below.
    EXPECT_EQ(rgbaAt(image->CGImage(), 3, 1), cv::Vec4b(255, 0, 0, 255));
    EXPECT_EQ(rgbaAt(image->CGImage(), 4, 1), cv::Vec4b(0, 0, 0, 0));
    EXPECT_EQ(rgbaAt(image->CGImage(), 3, 2), cv::Vec4b(0, 0, 0, 0));
}

TEST(ImageContext, FractionalSizesRoundToWholePixelsThatTheDrawingCovers) {
    struct Case {
        double width, height;
        size_t pixelsWide, pixelsHigh;
    };
    // 10.4 rounds down to 10, 10.6 up to 11 and 2.5 up to 3, and 0.2 still gets one pixel rather
    // than none.
    for (const Case& k : {Case{10.4, 3.0, 10, 3}, Case{10.6, 2.5, 11, 3}, Case{0.2, 1, 1, 1}}) {
        UIGraphicsBeginImageContext(CGSizeMake(k.width, k.height));
        CGContextRef c = UIGraphicsGetCurrentContext();
        CGContextSetFillColorWithColor(c, UIColor::whiteColor());
        // The fill has the fractional size, yet the check below wants full alpha at the last
        // pixel, so for 10.6 the fill must cover all of column 10 of the 11.
        CGContextFillRect(c, CGRectMake(0, 0, k.width, k.height));
        std::shared_ptr<UIImage> image = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
        ASSERT_TRUE(image);
        EXPECT_EQ(CGImageGetWidth(image->CGImage()), k.pixelsWide) << k.width;
        EXPECT_EQ(CGImageGetHeight(image->CGImage()), k.pixelsHigh) << k.height;
        // No half-covered edge row or column.
        EXPECT_EQ(rgbaAt(image->CGImage(), static_cast<int>(k.pixelsWide) - 1, static_cast<int>(k.pixelsHigh) - 1),
                  cv::Vec4b(255, 255, 255, 255));
    }
}

TEST(ImageContext, AnInvalidSizeGivesNoContextButStaysBalanced) {
    // Collects what is logged during the test, for the count below.
    LogCapture log;
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(100, 100), true, 1);
    CGContextRef outer = UIGraphicsGetCurrentContext();
    // A zero, negative, not-a-number or far too large width each makes the begin fail.
    for (CGSize bad : {CGSizeMake(0, 10), CGSizeMake(-5, 10), CGSizeMake(NAN, 3), CGSizeMake(1e9, 1)}) {
        UIGraphicsBeginImageContext(bad);
        EXPECT_FALSE(UIGraphicsGetCurrentContext());
        EXPECT_FALSE(UIGraphicsGetImageFromCurrentImageContext());
        // Filling with the null current context must be harmless, and the end still has to balance
        // the failed begin so the outer context comes back.
        CGContextFillRect(UIGraphicsGetCurrentContext(), CGRectMake(0, 0, 1, 1));
        UIGraphicsEndImageContext();
        EXPECT_EQ(UIGraphicsGetCurrentContext(), outer);
    }
    // Exactly four lines for the four rounds; anything else logged, such as by the fill on a null
    // context, breaks the count.
    EXPECT_EQ(log.lines().size(), 4u);
    // The opaque outer context starts black.
    std::shared_ptr<UIImage> image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    // Opaque with nothing drawn gives black at full alpha, where the non-opaque context of the
    // first test gives all zeros.
    EXPECT_EQ(rgbaAt(image->CGImage(), 50, 50), cv::Vec4b(0, 0, 0, 255));
}

TEST(ImageContext, CGContextDrawImageComesOutUpsideDownUnlessFlipped) {
    UIGraphicsBeginImageContext(CGSizeMake(4, 2));
    CGContextRef c = UIGraphicsGetCurrentContext();
    // Drawn as is into the y-down context, raw row 0 lands at the bottom, so red shows at (0, 1).
    CGContextDrawImage(c, CGRectMake(0, 0, 4, 2), cornerBitmap());
    // plain is checked only after the context has been cleared and redrawn, so this image must
    // keep the pixels as they are at this point.
    std::shared_ptr<UIImage> plain = UIGraphicsGetImageFromCurrentImageContext();
    CGContextClearRect(c, CGRectMake(0, 0, 4, 2));
    // Translating by the height and then scaling y by -1 sends y = 0 to 2 and y = 2 to 0, so the
    // drawing comes out upright with red back at (0, 0).
    CGContextTranslateCTM(c, 0, 2);
    CGContextScaleCTM(c, 1, -1);
    CGContextDrawImage(c, CGRectMake(0, 0, 4, 2), cornerBitmap());
    std::shared_ptr<UIImage> flipped = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    EXPECT_EQ(rgbaAt(plain->CGImage(), 0, 1), cv::Vec4b(255, 0, 0, 255));
    EXPECT_EQ(rgbaAt(flipped->CGImage(), 0, 0), cv::Vec4b(255, 0, 0, 255));
}

// Where each raw corner of the 4 x 2 bitmap shows once drawn upright, per orientation flag.
struct OrientationCase {
    UIImageOrientation orientation;
    CGSize size;                                       // upright size in points
    cv::Point red, green, blue, white;                 // upright pixel positions
};
void PrintTo(const OrientationCase& c, std::ostream* os) { *os << "orientation " << c.orientation; }

// Left and Right swap width and height: Left sends raw red (0, 0) to (0, 3) and raw green (3, 0)
// to (0, 0) of the 2 x 4 picture, while UpMirrored only swaps columns, red to (3, 0).
const OrientationCase kOrientations[] = {
    {UIImageOrientationUp, {4, 2}, {0, 0}, {3, 0}, {0, 1}, {3, 1}},
    {UIImageOrientationDown, {4, 2}, {3, 1}, {0, 1}, {3, 0}, {0, 0}},
    {UIImageOrientationLeft, {2, 4}, {0, 3}, {0, 0}, {1, 3}, {1, 0}},
    {UIImageOrientationRight, {2, 4}, {1, 0}, {1, 3}, {0, 0}, {0, 3}},
    {UIImageOrientationUpMirrored, {4, 2}, {3, 0}, {0, 0}, {3, 1}, {0, 1}},
    {UIImageOrientationDownMirrored, {4, 2}, {0, 1}, {3, 1}, {0, 0}, {3, 0}},
    {UIImageOrientationLeftMirrored, {2, 4}, {0, 0}, {0, 3}, {1, 0}, {1, 3}},
    {UIImageOrientationRightMirrored, {2, 4}, {1, 3}, {1, 0}, {0, 3}, {0, 0}},
};

class DrawUprightTest : public ::testing::TestWithParam<OrientationCase> {};

TEST_P(DrawUprightTest, DrawInRectTurnsThePictureUpright) {
    const OrientationCase& p = GetParam();
    auto image = UIImage::imageWithCGImage_scale_orientation(cornerBitmap(), 1, p.orientation);
    EXPECT_EQ(image->size(), p.size);
    UIGraphicsBeginImageContext(p.size);
    // No interpolation keeps each corner its exact colour instead of blending it with the grey
    // pixels next to it.
    CGContextSetInterpolationQuality(UIGraphicsGetCurrentContext(), kCGInterpolationNone);
    image->drawInRect(CGRectMake(0, 0, p.size.width, p.size.height));
    std::shared_ptr<UIImage> drawn = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    EXPECT_EQ(rgbaAt(drawn->CGImage(), p.red.x, p.red.y), cv::Vec4b(255, 0, 0, 255));
    EXPECT_EQ(rgbaAt(drawn->CGImage(), p.green.x, p.green.y), cv::Vec4b(0, 255, 0, 255));
    EXPECT_EQ(rgbaAt(drawn->CGImage(), p.blue.x, p.blue.y), cv::Vec4b(0, 0, 255, 255));
    EXPECT_EQ(rgbaAt(drawn->CGImage(), p.white.x, p.white.y), cv::Vec4b(255, 255, 255, 255));
}

// Each instance is named Flag followed by the orientation's numeric value.
INSTANTIATE_TEST_SUITE_P(Flags, DrawUprightTest, ::testing::ValuesIn(kOrientations),
                         [](const auto& info) { return "Flag" + std::to_string(info.param.orientation); });

TEST(ImageContext, PatternColoursTileAndRectFillReplaces) {
    // 2 x 1 pattern tile: red, blue.
    std::vector<uint8_t> bytes = {255, 0, 0, 0, 0, 255};
    auto tile = UIImage::imageWithCGImage(
        CGImageCreate(2, 1, 8, 24, 6, CGColorSpaceCreateDeviceRGB(), kCGImageAlphaNone, bytes));
    UIGraphicsBeginImageContext(CGSizeMake(6, 2));
    CGContextRef c = UIGraphicsGetCurrentContext();
    CGContextSetInterpolationQuality(c, kCGInterpolationNone);
    // The pattern repeats the red, blue tile from the origin, so even columns come out red and odd
    // ones blue.
    UIColor::colorWithPatternImage(tile)->setFill();
    CGContextFillRect(c, CGRectMake(0, 0, 6, 2));
    UIColor::clearColor()->setFill();
    UIRectFill(CGRectMake(5, 0, 1, 2)); // copy mode: clear colour makes it transparent
    std::shared_ptr<UIImage> image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    // Row 1 shows the tile also repeats downward; column 5 is left out because the clear fill
    // replaced it.
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(rgbaAt(image->CGImage(), x, 1), x % 2 ? cv::Vec4b(0, 0, 255, 255) : cv::Vec4b(255, 0, 0, 255));
    EXPECT_EQ(rgbaAt(image->CGImage(), 5, 0), cv::Vec4b(0, 0, 0, 0));
}

TEST(ImageContext, PushedContextsNestWithImageContexts) {
    cv::Mat pixels = cv::Mat::zeros(2, 2, CV_8UC4);
    // 2 pixels of 4 bytes give 8 bytes per row; the context draws straight into the zeroed matrix
    // memory.
    CGContextRef bitmap = CGBitmapContextCreate(pixels.data, 2, 2, 8, 8, CGColorSpaceCreateDeviceRGB(),
                                                kCGImageAlphaPremultipliedLast);
    UIGraphicsBeginImageContext(CGSizeMake(1, 1));
    CGContextRef image = UIGraphicsGetCurrentContext();
    // Pushed and image contexts share one stack, and the bitmap now sits above the image context.
    UIGraphicsPushContext(bitmap);
    EXPECT_EQ(UIGraphicsGetCurrentContext(), bitmap);
    EXPECT_FALSE(UIGraphicsGetImageFromCurrentImageContext()); // the top one is no image context
    UIGraphicsEndImageContext();                                // does not pop a pushed context
    EXPECT_EQ(UIGraphicsGetCurrentContext(), bitmap);
    // The pushed context has to be popped before the image context under it can be ended.
    UIGraphicsPopContext();
    EXPECT_EQ(UIGraphicsGetCurrentContext(), image);
    UIGraphicsEndImageContext();
    EXPECT_FALSE(UIGraphicsGetCurrentContext());
}

TEST(ImageContext, EachThreadHasItsOwnCurrentContext) {
    std::vector<std::thread> threads;
    std::vector<cv::Vec4b> seen(4);
    for (int i = 0; i < 4; ++i) {
        // Each thread writes only its own slot of seen, and the main thread reads them only after
        // every join.
        threads.emplace_back([i, &seen] {
            for (int round = 0; round < 20; ++round) {
                UIGraphicsBeginImageContext(CGSizeMake(8, 8));
                // Red of i / 4 gives 0, 0.25, 0.5 and 0.75; if threads shared one current context,
                // one could fill or read another's image.
                CGContextSetRGBFillColor(UIGraphicsGetCurrentContext(), i / 4.0, 0, 0, 1);
                CGContextFillRect(UIGraphicsGetCurrentContext(), CGRectMake(0, 0, 8, 8));
                seen[i] = rgbaAt(UIGraphicsGetImageFromCurrentImageContext()->CGImage(), 7, 7);
                UIGraphicsEndImageContext();
            }
        });
    }
    for (auto& t : threads) t.join();
    // i * 255 / 4 is integer 0, 63, 127, 191, while for example 0.25 * 255 = 63.75; the tolerance
    // of 1 absorbs that rounding.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(seen[i][0], i * 255 / 4, 1);
}

} // namespace
