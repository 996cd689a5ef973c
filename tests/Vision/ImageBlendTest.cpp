/*
 * Checks pyramidBlend, which mixes a piece into a background through an 8-bit mask and writes the
 * result back into the background's own buffer, and the LaplacianBlending class with its
 * runLaplacianBlending helper. Results are compared with referenceBlend to within one step of
 * rounding, and checked on uniform, one-pixel and overshooting inputs. The LaplacianBlending tests
 * check the level sizes it builds and the condition and function its size assertions report.
 */
#include "Vision/ImageBlend.h"

#include "tests/Vision/BlendReference.h"
#include "tests/tools/FixturePictures.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

namespace {

double maxDifference(const cv::Mat& a, const cv::Mat& b) {
    return cv::norm(a, b, cv::NORM_INF);
}

// The radius is a third of the shorter side, truncated: 61 rows give 20. Pixels inside are 255 and
// pixels outside are 0.
cv::Mat circleMask(cv::Size size) {
    cv::Mat m = cv::Mat::zeros(size, CV_8UC1);
    cv::circle(m, {size.width / 2, size.height / 2}, std::min(size.width, size.height) / 3, cv::Scalar(255),
               cv::FILLED);
    return m;
}

// An all-0 mask must return the background and an all-255 one the piece, to within 1 for rounding.
TEST(PyramidBlend, UniformMaskGivesOneInputBack) {
    cv::Size size(97, 61);
    cv::Mat piece = makeTexturedPicture(size, 1);
    cv::Mat background = makeTexturedPicture(size, 2);
    for (int value : {0, 255}) {
        cv::Mat out = background.clone();
        EXPECT_EQ(pyramidBlend(piece, out, cv::Mat(size, CV_8UC1, cv::Scalar(value))), 0);
        EXPECT_LE(maxDifference(out, value == 0 ? background : piece), 1.0) << "mask " << value;
    }
}

TEST(PyramidBlend, OnePixelPictureMixesByTheWeight) {
    cv::Mat piece(1, 1, CV_8UC3, cv::Scalar(200, 100, 0));
    cv::Mat background(1, 1, CV_8UC3, cv::Scalar(0, 50, 255));
    cv::Mat mask(1, 1, CV_8UC1, cv::Scalar(64));
    // Every level of a 1 x 1 picture is 1 x 1, and the test expects the plain weighted mean
    // exactly: w = 64 / 255 ≈ 0.251 gives 200 w ≈ 50, 25.1 + 37.45 ≈ 63 and 255 (1 − w) = 191.
    pyramidBlend(piece, background, mask);
    const double w = 64.0 / 255.0;
    cv::Vec3b got = background.at<cv::Vec3b>(0, 0);
    EXPECT_EQ(got, cv::Vec3b(cvRound(200 * w), cvRound(100 * w + 50 * (1 - w)), cvRound(255 * (1 - w))));
}

TEST(PyramidBlend, WritesIntoTheBackgroundsOwnBuffer) {
    cv::Size size(64, 48);
    cv::Mat piece = makeTexturedPicture(size, 3);
    cv::Mat background = makeTexturedPicture(size, 4);
    cv::Mat sharing = background;  // another header over the same pixels
    const uchar* before = background.data;
    // The expectation is computed first because pyramidBlend overwrites background; sharing, a
    // second header on the same pixels, only sees the result if the blend reuses the buffer.
    cv::Mat expected = referenceBlend(piece, background, circleMask(size));

    pyramidBlend(piece, background, circleMask(size));

    EXPECT_EQ(background.data, before);
    EXPECT_EQ(background.type(), CV_8UC3);
    EXPECT_EQ(background.size(), size);
    EXPECT_EQ(maxDifference(sharing, expected), 0.0);
}

TEST(PyramidBlend, EqualsThePlainLibraryComputation) {
    // The sizes include odd sides and one-pixel rows and columns.
    for (cv::Size size : {cv::Size(750, 563), cv::Size(33, 17), cv::Size(2, 1), cv::Size(1, 9)}) {
        cv::Mat piece = makeTexturedPicture(size, 5);
        cv::Mat background = makeTexturedPicture(size, 6);
        cv::Mat mask = circleMask(size);
        cv::Mat expected = referenceBlend(piece, background, mask);
        pyramidBlend(piece, background, mask);
        EXPECT_LE(maxDifference(background, expected), 1.0) << size;
    }
}

TEST(PyramidBlend, ValuesPastTheRangeSaturateInsteadOfWrapping) {
    // A hard white/black piece against a white background overshoots near the mask's edge.
    cv::Size size(40, 40);
    cv::Mat piece(size, CV_8UC3, cv::Scalar::all(0));
    piece(cv::Rect(0, 0, 20, 40)).setTo(cv::Scalar::all(255));
    cv::Mat background(size, CV_8UC3, cv::Scalar::all(255));
    cv::Mat mask = cv::Mat::zeros(size, CV_8UC1);
    mask(cv::Rect(10, 0, 20, 40)).setTo(255);

    cv::Mat l, r, w;
    piece.convertTo(l, CV_32F, 1 / 255.0);
    background.convertTo(r, CV_32F, 1 / 255.0);
    mask.convertTo(w, CV_32F, 1 / 255.0);
    // The float result, on a 0 to 1 scale, must step outside that range, or the saturation check
    // below would pass without testing anything.
    cv::Mat result = runLaplacianBlending(l, r, w);
    double lo, hi;
    cv::minMaxLoc(result.reshape(1), &lo, &hi);
    ASSERT_TRUE(lo < 0.0 || hi > 1.0) << "the fixture must overshoot";

    pyramidBlend(piece, background, mask);
    // reshape(1) turns channels into columns, so each float lines up with one byte of the 8-bit
    // output.
    cv::Mat wide = result.reshape(1);
    cv::Mat out = background.reshape(1);
    for (int y = 0; y < wide.rows; ++y)
        for (int x = 0; x < wide.cols; ++x) {
            float v = wide.at<float>(y, x);
            if (v > 1.0f) {
                EXPECT_EQ(out.at<uchar>(y, x), 255);
            } else if (v < 0.0f) {
                EXPECT_EQ(out.at<uchar>(y, x), 0);
            }
        }
}

// Each level halves, rounding up: 563 → 282 → 141 → 71 → 36 and 17 → 9 → 5 → 3 → 2. Four levels
// give four bands plus a residual and five weight levels, each weight level with three channels to
// match the colour bands; collapsing returns the input size.
TEST(LaplacianBlending, LevelSizesHalveRoundingUp) {
    struct Case {
        cv::Size input;
        std::vector<cv::Size> bands;
        cv::Size residual;
    };
    const Case cases[] = {
        {{750, 563}, {{750, 563}, {375, 282}, {188, 141}, {94, 71}}, {47, 36}},
        {{1, 1}, {{1, 1}, {1, 1}, {1, 1}, {1, 1}}, {1, 1}},
        {{17, 9}, {{17, 9}, {9, 5}, {5, 3}, {3, 2}}, {2, 1}},
    };
    for (const Case& c : cases) {
        cv::Mat_<cv::Vec3f> left(c.input, cv::Vec3f(0.2f, 0.4f, 0.6f)), right(c.input, cv::Vec3f(1, 1, 1));
        cv::Mat_<float> w(c.input, 0.5f);
        LaplacianBlending blending(left, right, w, 4);
        ASSERT_EQ(blending.bands().size(), 4u);
        ASSERT_EQ(blending.weightLevels().size(), 5u);
        for (size_t l = 0; l < 4; ++l) {
            EXPECT_EQ(blending.bands()[l].size(), c.bands[l]) << c.input << " level " << l;
            EXPECT_EQ(blending.weightLevels()[l].size(), c.bands[l]);
            EXPECT_EQ(blending.weightLevels()[l].channels(), 3);
        }
        EXPECT_EQ(blending.residual().size(), c.residual);
        EXPECT_EQ(blending.weightLevels()[4].size(), c.residual);
        EXPECT_EQ(blending.collapseBandPyramid().size(), c.input);
    }
}

TEST(PyramidBlend, RefusesMismatchedInputsAndLeavesTheBackground) {
    cv::Size size(20, 10);
    cv::Mat piece = makeTexturedPicture(size, 8);
    cv::Mat background = makeTexturedPicture(size, 9);
    const cv::Mat original = background.clone();
    cv::Mat mask(size, CV_8UC1, cv::Scalar(128));

    // A mismatched width, a mismatched mask height, a gray piece and a 3-channel mask each throw
    // cv::Exception, and none of them touches the background.
    EXPECT_THROW(pyramidBlend(piece(cv::Rect(0, 0, 19, 10)), background, mask), cv::Exception);
    EXPECT_THROW(pyramidBlend(piece, background, mask(cv::Rect(0, 0, 20, 9))), cv::Exception);
    cv::Mat gray;
    cv::cvtColor(piece, gray, cv::COLOR_RGB2GRAY);
    EXPECT_THROW(pyramidBlend(gray, background, mask), cv::Exception);
    EXPECT_THROW(pyramidBlend(piece, background, cv::Mat(size, CV_8UC3)), cv::Exception);
    EXPECT_EQ(maxDifference(background, original), 0.0);
}

TEST(LaplacianBlending, SizeAssertionsNameTheirCondition) {
    cv::Mat_<cv::Vec3f> a(4, 4), b(4, 5);
    cv::Mat_<float> w4(4, 4), w5(5, 4);
    struct Case {
        const cv::Mat_<cv::Vec3f>& right;
        const cv::Mat_<float>& weights;
        const char* text;
        int line;
    };
    // Each case breaks one size: b is a column wider than a, and w5 is a row taller; the
    // exception's err holds the failed condition's text and func the constructor's name.
    for (const Case& c : {Case{b, w4, "_left.size() == _right.size()", 20},
                          Case{a, w5, "_left.size() == _blendMask.size()", 21}}) {
        try {
            LaplacianBlending blending(a, c.right, c.weights, 4);
            ADD_FAILURE() << "expected a failure";
        } catch (const cv::Exception& e) {
            EXPECT_EQ(e.err, c.text);
            EXPECT_EQ(e.func, "LaplacianBlending");
            EXPECT_EQ(e.line, c.line);
        }
    }
}

} // namespace
