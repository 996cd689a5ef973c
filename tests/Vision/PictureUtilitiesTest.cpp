// Picture utilities: the zigzag split, the covering crop with and without rounded corners, text
// on a picture, and the second converter (error-reporting conversion, cross-fade).
#include "Vision/CVImageConverter.h"
#include "Vision/UIImage+Utilities.h"
#include "Vision/UIImageCVMatConverter.h"

#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIGraphics.h"
#include "tests/platform/graphics/GraphicsTestSupport.h"

#include <gtest/gtest.h>
#include <opencv2/core/core_c.h>

namespace {

// Builds the picture through the first converter, which reads matrix channels in R, G, B order.
std::shared_ptr<UIImage> pictureOf(const cv::Mat& rgb) { return UIImageCVMatConverter::UIImageFromCVMat(rgb); }

// cv::Mat takes rows before columns, so width and height are swapped into (height, width) here.
cv::Mat solid(int width, int height, cv::Vec3b colour) { return cv::Mat(height, width, CV_8UC3, cv::Scalar(colour)); }

// Reads the fourth channel of the RGBA sample at raw bitmap pixel (x, y), so the position is in
// pixels, not points.
int alphaAt(const std::shared_ptr<UIImage>& picture, int x, int y) { return rgbaAt(picture->CGImage(), x, y)[3]; }

// ---- split ----

TEST(Split, TwoPartsMeetAlongTheZigzagSeam) {
    // Each part is drawn at scale 2, so a 200 x 100 point picture becomes a 400-pixel-wide bitmap
    // in both parts.
    UIGraphicsSetMainScreenScale(2);
    const auto parts = UIImage_SplitImageIntoTwoParts::splitImageIntoTwoParts(pictureOf(solid(200, 100, {0, 200, 0})));
    // Both parts must exist before the loop below dereferences them.
    ASSERT_TRUE(parts[0] && parts[1]);
    for (const auto& part : parts) {
        EXPECT_EQ(part->size(), CGSizeMake(200, 100));
        EXPECT_EQ(part->scale(), 2);
        EXPECT_EQ(CGImageGetWidth(part->CGImage()), 400u);
    }
    // Points (in points) just left and right of the seam: x = 90 at y = 0, 110 at y = 10, 90 at
    // y = 100; one side belongs to the left part only, the other to the right part only.
    const struct {
        CGFloat x, y;
        bool left;
    } points[] = {{85, 0.5, true},  {95, 0.5, false}, {105, 10, true},  {115, 10, false}, {99, 5, true},
                  {101, 5, false},  {85, 99.5, true}, {97, 99.5, false}, {5, 50, true},   {195, 50, false}};
    for (const auto& p : points) {
        // Points become pixels by doubling at scale 2, and y is capped at row 199 so that any y up
        // to 100 points still indexes the 200-row bitmap, e.g. 99.5 gives row 199.
        const int px = static_cast<int>(p.x * 2), py = std::min(199, static_cast<int>(p.y * 2));
        // At every sample exactly one part is opaque, so the two parts neither overlap nor leave a
        // gap along the seam.
        EXPECT_EQ(alphaAt(parts[0], px, py), p.left ? 255 : 0) << p.x << ", " << p.y;
        EXPECT_EQ(alphaAt(parts[1], px, py), p.left ? 0 : 255) << p.x << ", " << p.y;
    }
    // Pixel (390, 100) is point (195, 50), deep inside the right part, and keeps the source green
    // at full alpha.
    EXPECT_EQ(rgbaAt(parts[1]->CGImage(), 390, 100), cv::Vec4b(0, 200, 0, 255));
    // A null picture gives two null parts.
    const auto none = UIImage_SplitImageIntoTwoParts::splitImageIntoTwoParts(nullptr);
    EXPECT_FALSE(none[0] || none[1]);
}

// ---- covering crop ----

TEST(Cut, PictureCoversTheSizeCentredWithTheOverflowCut) {
    const struct {
        CGSize picture, size;
        CGRect drawn;
    } cases[] = {
        {{400, 200}, {100, 100}, {{-50, 0}, {200, 100}}},
        {{200, 400}, {100, 100}, {{0, -50}, {100, 200}}},
        {{300, 200}, {150, 100}, {{0, 0}, {150, 100}}},
    };
    // The picture is scaled by the larger of the two ratios so it covers the size, then centred;
    // for 400 x 200 into 100 x 100 the ratio is max(0.25, 0.5) = 0.5, giving 200 x 100 drawn at x
    // = (100 - 200) / 2 = -50.
    for (const auto& c : cases) EXPECT_EQ(UIImage_Cut::coverRect(c.picture, c.size), c.drawn);

    // Left two columns red, right two blue, in the converter's R, G, B order.
    cv::Mat halves = solid(4, 2, {255, 0, 0});
    halves(cv::Rect(2, 0, 2, 2)).setTo(cv::Scalar(0, 0, 255));
    // For 4 x 2 into 2 x 2 the covering ratio is max(0.5, 1) = 1, so the picture is drawn at x =
    // -1 and one red and one blue column survive.
    auto square = UIImage_Cut::clipImageWithScaleWithsize(pictureOf(halves), CGSizeMake(2, 2));
    ASSERT_TRUE(square);
    EXPECT_EQ(square->size(), CGSizeMake(2, 2));
    EXPECT_EQ(rgbaAt(square->CGImage(), 0, 1), cv::Vec4b(255, 0, 0, 255));
    EXPECT_EQ(rgbaAt(square->CGImage(), 1, 0), cv::Vec4b(0, 0, 255, 255));
    // A null picture gives no crop.
    EXPECT_FALSE(UIImage_Cut::clipImageWithScaleWithsize(nullptr, CGSizeMake(2, 2)));
}

TEST(Cut, RoundedVersionKeepsTheSizeAndClearsCornersAndBorder) {
    // An 80 x 40 picture into a 40 x 40 square with corner radius 10 and a border of 2.
    auto rounded = UIImage_Cut::clipImageWithScaleWithsize_roundedCornerImage_borderSize(
        pictureOf(solid(80, 40, {9, 99, 199})), CGSizeMake(40, 40), 10, 2);
    ASSERT_TRUE(rounded);
    EXPECT_EQ(rounded->size(), CGSizeMake(40, 40));
    EXPECT_EQ(alphaAt(rounded, 20, 20), 255);
    // Each sample sits in a different zone: inside the 2-wide border, beyond the 10-radius arc,
    // and just past the border between two corners.
    EXPECT_EQ(alphaAt(rounded, 20, 1), 0);  // border
    EXPECT_EQ(alphaAt(rounded, 3, 3), 0);   // rounded corner
    EXPECT_EQ(alphaAt(rounded, 20, 3), 255); // edge between the corners
}

// ---- text ----

// Columns of the picture with any pixel darker than the white background.
int inkedColumns(const std::shared_ptr<UIImage>& picture) {
    // A column counts once any of its pixels has a first channel below 128; the inner loop stops
    // at the first such pixel.
    const cv::Mat m = UIImageCVMatConverter::cvMatFromUIImage(picture);
    int count = 0;
    for (int x = 0; x < m.cols; ++x) {
        bool inked = false;
        for (int y = 0; y < m.rows && !inked; ++y) inked = m.at<cv::Vec3b>(y, x)[0] < 128;
        count += inked;
    }
    return count;
}

TEST(Text, DrawsFromTheBottomLeftAndShowsEachUtf8ByteAsACharacter) {
    auto white = pictureOf(solid(120, 40, {255, 255, 255}));
    // Every call writes onto the same white picture at x = 4, y = 4 in 16-point black Helvetica;
    // the lambda captures the picture by reference.
    auto draw = [&](const std::string& text) {
        return UIImage_Text::addText_XPos_YPos_fontName_fontSize_fontColor(white, text, 4, 4, "Helvetica", 16,
                                                                           UIColor::blackColor());
    };
    auto written = draw("Hi");
    ASSERT_TRUE(written);
    EXPECT_EQ(written->size(), CGSizeMake(120, 40));
    const cv::Mat m = UIImageCVMatConverter::cvMatFromUIImage(written);
    double top = 0, bottom = 0;
    // A row's ink is 255 * 120 minus the sum of its first channel, so an all-white row adds 0;
    // rows 0 to 19 are the top half and rows 20 to 39 the bottom half.
    for (int y = 0; y < 20; ++y) top += 255 * 120 - cv::sum(m.row(y))[0];
    for (int y = 20; y < 40; ++y) bottom += 255 * 120 - cv::sum(m.row(y))[0];
    EXPECT_EQ(top, 0);   // y = 4 is near the bottom edge
    EXPECT_GT(bottom, 0);
    // "é" is two bytes in UTF-8, so two characters come out where "e" gives one.
    EXPECT_GT(inkedColumns(draw("\xC3\xA9")), inkedColumns(draw("e")) + 3);
    // A null picture gives no result.
    EXPECT_FALSE(UIImage_Text::addText_XPos_YPos_fontName_fontSize_fontColor(nullptr, "x", 0, 0, "Helvetica", 16,
                                                                             UIColor::blackColor()));
}

// ---- second converter ----

TEST(CVImageConverter, ReversesColourBytesAndCopiesGrayRows) {
    std::shared_ptr<NSError> error;
    cv::Mat bgr = solid(3, 2, {10, 20, 30});
    // The matrix holds B, G, R bytes here; this converter reverses them, so (10, 20, 30) reads
    // back as R 30, G 20, B 10.
    auto colour = CVImageConverter::UIImageFromCVMat_withError(bgr, error);
    ASSERT_TRUE(colour);
    EXPECT_FALSE(error);
    EXPECT_EQ(rgbaAt(colour->CGImage(), 2, 1), cv::Vec4b(30, 20, 10, 255));

    cv::Mat big(4, 6, CV_8UC1);
    cv::randu(big, 0, 256);
    // The region is 3 x 2 at (1, 1) of a 6-wide matrix, so it is not continuous and each row has
    // to be read at its own offset.
    const cv::Mat region = big(cv::Rect(1, 1, 3, 2)); // rows lie 6 bytes apart
    auto gray = CVImageConverter::UIImageFromCVMat_withError(region, error);
    ASSERT_TRUE(gray);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(rgbaAt(gray->CGImage(), x, y)[0], region.at<uint8_t>(y, x));
}

TEST(CVImageConverter, FailuresSetAPosixErrorAndGiveNoPicture) {
    // Four rejected inputs: empty, four 8-bit channels, one 16-bit channel and two 8-bit channels.
    for (const cv::Mat& m : {cv::Mat(), cv::Mat(2, 2, CV_8UC4), cv::Mat(2, 2, CV_16UC1), cv::Mat(2, 2, CV_8UC2)}) {
        std::shared_ptr<NSError> error;
        EXPECT_FALSE(CVImageConverter::UIImageFromCVMat_withError(m, error)) << m.type();
        // Asserting here means the lines below never dereference a null error.
        ASSERT_TRUE(error) << m.type();
        EXPECT_EQ(error->domain(), NSPOSIXErrorDomain);
        EXPECT_EQ(error->code(), 0);
        EXPECT_FALSE(error->userInfo());
    }
}

// cvReleaseImage takes a pointer to the pointer and nulls only this local copy, which lets
// unique_ptr own images from the C API.
struct IplDeleter {
    void operator()(IplImage* image) const { cvReleaseImage(&image); }
};
using IplPtr = std::unique_ptr<IplImage, IplDeleter>;

// A three-channel 8-bit image with every channel of every pixel set to value.
IplPtr filled(int width, int height, double value) {
    IplPtr image(cvCreateImage(cvSize(width, height), IPL_DEPTH_8U, 3));
    cvSet(image.get(), cvScalarAll(value));
    return image;
}

TEST(CrossFade, ColumnsFollowTheRatio) {
    // The first image is all 0 and the second all 200, 100 columns by 3 rows.
    const IplPtr first = filled(100, 3, 0), second = filled(100, 3, 200);
    const struct {
        double ratio;
        int column;
        double value;
    } cases[] = {
        {0.5, 0, 0}, {0.5, 25, 0}, {0.5, 26, 4}, {0.5, 50, 100}, {0.5, 75, 200}, {0.5, 76, 200}, {0.5, 99, 200},
        {1, 50, 0}, {1, 51, 200}, {0, 0, 0}, {0, 99, 198},
    };
    for (const auto& c : cases) {
        IplPtr mixed(CVImageConverter::alphaBlending(first.get(), second.get(), c.ratio));
        ASSERT_TRUE(mixed);
        ASSERT_EQ(mixed->nChannels, 3);
        // cvGet2D takes the row first; row 2 is the last of the 3.
        const CvScalar v = cvGet2D(mixed.get(), 2, c.column);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(v.val[k], c.value) << "ratio " << c.ratio << " column " << c.column;
    }
    // Images whose width or height differ give no result.
    EXPECT_FALSE(CVImageConverter::alphaBlending(first.get(), filled(99, 3, 0).get(), 0.5));
    EXPECT_FALSE(CVImageConverter::alphaBlending(first.get(), filled(100, 4, 0).get(), 0.5));
}

} // namespace
