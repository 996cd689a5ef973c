// Thumbnails of picture files: upright whatever the EXIF orientation, fitted into their box,
// decoded at reduced size where the codec can, and refused like any picture that cannot be read.
#include "platform/graphics/UIImage.h"
#include "tests/platform/components/AlbumFixtures.h"
#include "tests/platform/graphics/GraphicsTestSupport.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

namespace {

// Stored quadrants: red, green / blue, white (B, G, R order for the encoder).
cv::Mat quadrants(int width, int height) {
    // The picture starts all white, so the bottom-right quadrant needs no fill. The right and
    // lower rectangles take the side less its half, so an odd side leaves no strip: a width of 45
    // gives 22 columns on the left and 23 on the right.
    cv::Mat bgr(height, width, CV_8UC3, cv::Scalar(255, 255, 255));
    bgr(cv::Rect(0, 0, width / 2, height / 2)).setTo(cv::Scalar(0, 0, 255));
    bgr(cv::Rect(width / 2, 0, width - width / 2, height / 2)).setTo(cv::Scalar(0, 255, 0));
    bgr(cv::Rect(0, height / 2, width / 2, height - height / 2)).setTo(cv::Scalar(255, 0, 0));
    return bgr;
}

// The colours at the centres of the four quadrants, left to right, top to bottom.
std::vector<cv::Vec4b> quadrantColours(const CGImageRef& image) {
    // Samples at the quarter points, the quadrant centres: for a 64 x 48 thumbnail these are
    // (16,12), (48,12), (16,36) and (48,36).
    const int w = static_cast<int>(image->width()), h = static_cast<int>(image->height());
    return {rgbaAt(image, w / 4, h / 4), rgbaAt(image, w * 3 / 4, h / 4), rgbaAt(image, w / 4, h * 3 / 4),
            rgbaAt(image, w * 3 / 4, h * 3 / 4)};
}

// Only the first three channels are compared, so alpha is not checked. Each may differ by up to
// 40, which leaves room for JPEG and WebP loss and for resampling. The size assert stops the loop
// before it could index past the shorter vector.
void expectSameColours(const std::vector<cv::Vec4b>& actual, const std::vector<cv::Vec4b>& expected,
                       const std::string& what) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t q = 0; q < actual.size(); ++q)
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(actual[q][k], expected[q][k], 40) << what << " quadrant " << q;
}

class ThumbnailTest : public ::testing::Test {
protected:
    // Returns the full path in the fixture's scratch folder, which each test gets afresh.
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string path = folder / name;
        writeBytes(path, bytes);
        return path;
    }
    ScratchFolder folder;
};

class ThumbnailOrientation : public ThumbnailTest, public ::testing::WithParamInterface<int> {};

// The reference is the whole picture drawn upright by the drawing code, read back from its PNG.
TEST_P(ThumbnailOrientation, StandsUprightAsTheWholePictureDoes) {
    const int exif = GetParam();
    const std::string path = write("photo.jpg", jpegWithOrientation(quadrants(400, 300), exif));
    auto whole = UIImage::imageWithContentsOfFile(path);
    ASSERT_TRUE(whole);
    // The picture is encoded to PNG and decoded again, which gives pixels that are already
    // upright, so the reference needs no orientation handling of its own.
    auto upright = UIImage::imageWithData(UIImagePNGRepresentation(whole));
    ASSERT_TRUE(upright);

    auto thumbnail = UIImageThumbnailWithContentsOfFile(path, 64);
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(thumbnail->imageOrientation(), UIImageOrientationUp);
    // EXIF values 5 to 8 swap the sides. The stored 400 x 300 fitted into 64 becomes 48 x 64 for
    // those values and 64 x 48 for values 1 to 4.
    const bool turned = exif >= 5;
    EXPECT_EQ(thumbnail->size(), turned ? CGSizeMake(48, 64) : CGSizeMake(64, 48));
    expectSameColours(quadrantColours(thumbnail->CGImage()), quadrantColours(upright->CGImage()),
                      "EXIF " + std::to_string(exif));
}

// Range(1, 9) gives the eight EXIF values 1 to 8.
INSTANTIATE_TEST_SUITE_P(Exif, ThumbnailOrientation, ::testing::Range(1, 9),
                         [](const auto& info) { return "Orientation" + std::to_string(info.param); });

TEST_F(ThumbnailTest, FitsTheBoxKeepingItsAspectAndIsNeverEnlarged) {
    std::vector<uint8_t> webp;
    ASSERT_TRUE(cv::imencode(".webp", quadrants(300, 200), webp));
    struct Case {
        const char* what;
        std::string path;
        size_t box;
        CGSize expected;
    };
    // The fitted sides follow from the longer side. 2048 x 1536 is 256 x 192 exactly at 1/8. 1000
    // x 500 gives 125 at 1/8, so it is decoded at 1/2 and scaled to 256 x 128. The WebP's 300 x
    // 200 in 100 gives 66.67, rounded to 67. The 40 x 30 picture stays as it is because it fits.
    const Case cases[] = {
        {"large JPEG, reduced in the codec", write("big.jpg", jpegWithOrientation(quadrants(2048, 1536), 1)), 256,
         CGSizeMake(256, 192)},
        {"JPEG that 1/8 would make too small", write("mid.jpg", jpegWithOrientation(quadrants(1000, 500), 1)), 256,
         CGSizeMake(256, 128)},
        {"PNG", write("wide.png", pngOf(quadrants(600, 150))), 128, CGSizeMake(128, 32)},
        {"WebP", write("photo.webp", webp), 100, CGSizeMake(100, 67)},
        {"small PNG", write("small.png", pngOf(quadrants(40, 30))), 128, CGSizeMake(40, 30)},
        {"tall PNG", write("tall.png", pngOf(quadrants(90, 300))), 150, CGSizeMake(45, 150)},
    };
    for (const Case& c : cases) {
        auto thumbnail = UIImageThumbnailWithContentsOfFile(c.path, c.box);
        ASSERT_TRUE(thumbnail) << c.what;
        EXPECT_EQ(thumbnail->size(), c.expected) << c.what;
        // The expected colours are in RGBA order, as stored, since every file here has orientation
        // 1.
        expectSameColours(quadrantColours(thumbnail->CGImage()),
                          {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}}, c.what);
    }
}

TEST_F(ThumbnailTest, WhatCannotBeReadGivesNoThumbnailAndALogLine) {
    std::vector<uint8_t> jpeg = jpegWithOrientation(quadrants(640, 480), 1);
    struct Case {
        const char* what;
        std::string path;
    };
    // The corrupt JPEG has its start marker and the beginning of an APP0 segment, then its end
    // marker with nothing between.
    const Case cases[] = {
        {"truncated JPEG", write("cut.jpg", {jpeg.begin(), jpeg.begin() + jpeg.size() / 2})},
        {"corrupt JPEG", write("corrupt.jpg", {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 0xFF, 0xD9})},
        {"text named like a picture", write("notes.png", {'h', 'e', 'l', 'l', 'o'})},
        {"empty file", write("empty.webp", {})},
        {"missing file", folder / "gone.jpg"},
        {"folder", folder.path()},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_FALSE(UIImageThumbnailWithContentsOfFile(c.path, 128)) << c.what;
        // Each failure must give exactly one log line, and that line must name the path.
        EXPECT_EQ(log.lines().size(), 1u) << c.what;
        EXPECT_TRUE(log.contains(c.path)) << c.what;
    }
}

TEST_F(ThumbnailTest, ThePixelLimitHoldsThoughTheDecodeIsReduced) {
    const std::string path = write("large.jpg", jpegWithOrientation(quadrants(1600, 1200), 1));
    // The limit is checked against the declared 1600 x 1200, not the 200 x 150 that the 1/8 decode
    // would produce.
    UIImageSetMaximumPixelCount(1600 * 1200 - 1);
    LogCapture log;
    EXPECT_FALSE(UIImageThumbnailWithContentsOfFile(path, 128)) << "1/8 would be small; the file is not";
    EXPECT_TRUE(log.contains("is more than the limit"));
    UIImageSetMaximumPixelCount(1600 * 1200);
    EXPECT_TRUE(UIImageThumbnailWithContentsOfFile(path, 128));
    // Zero puts back the default limit, so later tests do not inherit this one.
    UIImageSetMaximumPixelCount(0);
}

TEST(ThumbnailReduction, IsTheStrongestThatStillGivesTheWantedSide) {
    struct Case {
        int longerSide, wanted, reduction;
    };
    // The reduction is the largest of 8, 4, 2 and 1 whose quotient, rounded up, still reaches the
    // wanted side. For 1000 and 256: 1000/8 = 125 and 1000/4 = 250 both fall short, 1000/2 = 500
    // does not, so the answer is 2.
    const Case cases[] = {
        {4032, 256, 8}, // a phone photo for a 256 box
        {2048, 256, 8}, // exactly enough at 1/8
        {2041, 256, 8}, // the codec rounds up: 256
        {2040, 256, 4}, // 255 at 1/8
        {1000, 256, 2}, // 250 at 1/4
        {511, 256, 2},  // 1/2 rounds 255.5 up to 256
        {509, 256, 1},  // 255 at 1/2
        {100, 128, 1},  // smaller than the box: decoded whole
        {0, 128, 1},    // no size in the header: decoded whole
    };
    for (const Case& c : cases)
        EXPECT_EQ(UIImageJPEGThumbnailReduction(c.longerSide, c.wanted), c.reduction)
            << c.longerSide << " for " << c.wanted;
}

} // namespace
