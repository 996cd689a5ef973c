/*
 * Tests the global cut workspace: resetting its state, placing the selection rectangle in the
 * GrabCut label mask, painting brush points, gating and counting cut passes, and turning labels
 * into a binary mask. Every test reinitialises the single shared global before and after it runs,
 * so no test sees another's state. Parameterised suites cover rectangle clamping and the four
 * brushes. RealisticCut walks the editor's sequence on a synthetic picture with a known object and
 * compares it with a direct grabCut call.
 */
#include "Vision/CutWorkspace.h"

#include "tests/tools/FixturePictures.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

namespace {

class CutWorkspaceTest : public ::testing::Test {
protected:
    // Both hooks reinitialise because cutWorkspace is one global shared by every test in the
    // binary.
    void SetUp() override { initCutWorkspace(); }
    void TearDown() override { initCutWorkspace(); }

    // A 200 x 100 (cols x rows) picture loaded the way a foreground hand-over loads it.
    static void loadPicture(cv::Size size = {200, 100}) {
        // The mask is only allocated here; resetCutState then zeroes its labels, as
        // ResetClearsLabelsButKeepsMaskSizeAndPictures checks.
        cutWorkspace.cutSourceImage = cv::Mat(size, CV_8UC3, cv::Scalar(10, 20, 30));
        cutWorkspace.mask.create(size, CV_8UC1);
        resetCutState();
    }

    // The labels a rectangle should leave: 3 (GrabCut's probable foreground) inside it and 0
    // (background) everywhere else.
    static cv::Mat expectedRectMask(cv::Size size, cv::Rect r) {
        cv::Mat m = cv::Mat::zeros(size, CV_8UC1);
        m(r).setTo(3);
        return m;
    }

    // a != b is 255 wherever the two differ, so the count is the number of differing pixels; both
    // must have the same size and type.
    static int differingPixels(const cv::Mat& a, const cv::Mat& b) { return cv::countNonZero(a != b); }
};

// With no picture loaded the mask stays empty. Reset clears the selection and stroke states,
// models flag, pass counter, rectangle and point lists, but leaves the brush flags set.
TEST_F(CutWorkspaceTest, ResetBeforeAnyPictureChangesOnlyStateCountersListsAndRect) {
    cutWorkspace.backgroundBrush = true;
    cutWorkspace.selectionState = SelectionFixed;
    cutWorkspace.strokeState = StrokeActive;
    cutWorkspace.probableStrokeState = StrokeActive;
    cutWorkspace.modelsReady = true;
    cutWorkspace.passCount = 4;
    cutWorkspace.cutRect = cv::Rect(1, 2, 3, 4);
    cutWorkspace.fgdPxls.push_back({1, 1});
    cutWorkspace.prBgdPxls.push_back({2, 2});

    resetCutState();

    EXPECT_TRUE(cutWorkspace.mask.empty());
    EXPECT_TRUE(cutWorkspace.backgroundBrush) << "brush flags are the editor's to clear";
    EXPECT_EQ(cutWorkspace.selectionState, SelectionNone);
    EXPECT_EQ(cutWorkspace.strokeState, StrokeIdle);
    EXPECT_EQ(cutWorkspace.probableStrokeState, StrokeIdle);
    EXPECT_FALSE(cutWorkspace.modelsReady);
    EXPECT_EQ(cutWorkspace.passCount, 0);
    EXPECT_EQ(cutWorkspace.cutRect, cv::Rect(0, 0, 0, 0));
    EXPECT_TRUE(cutWorkspace.fgdPxls.empty());
    EXPECT_TRUE(cutWorkspace.prBgdPxls.empty());
}

TEST_F(CutWorkspaceTest, ResetClearsLabelsButKeepsMaskSizeAndPictures) {
    loadPicture();
    cutWorkspace.mask.setTo(3);
    // A 1x65 double row, the shape of GrabCut's colour models; reset must keep it along with the
    // source picture.
    cutWorkspace.backgroundColorModel = cv::Mat::ones(1, 65, CV_64FC1);
    resetCutState();
    EXPECT_EQ(cutWorkspace.mask.size(), cv::Size(200, 100));
    EXPECT_EQ(cv::countNonZero(cutWorkspace.mask), 0);
    EXPECT_FALSE(cutWorkspace.cutSourceImage.empty());
    EXPECT_FALSE(cutWorkspace.backgroundColorModel.empty());
}

// A rectangle given to setRectInMask and the one it must leave in cutRect afterwards.
struct ClampCase {
    const char* name;
    cv::Rect given;
    cv::Rect clamped;
};
// Lets gtest print the case's name rather than its raw bytes in failure messages.
void PrintTo(const ClampCase& c, std::ostream* os) { *os << c.name; }

class SetRectInMaskClamp : public CutWorkspaceTest, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(SetRectInMaskClamp, ClampsOntoPictureAndLabelsInside) {
    loadPicture();
    // Because every pixel starts at 1, a match with expectedRectMask proves the whole mask was
    // rewritten, not just the rectangle.
    cutWorkspace.mask.setTo(1);  // stale labels must all go
    cutWorkspace.cutRect = GetParam().given;
    setRectInMask();
    EXPECT_EQ(cutWorkspace.cutRect, GetParam().clamped);
    EXPECT_EQ(differingPixels(cutWorkspace.mask, expectedRectMask({200, 100}, GetParam().clamped)), 0);
}

// Worked clamps on the 200x100 picture. RightAndBottom keeps x and y and cuts the size to
// 200-150=50 by 100-80=20. LeftOverhang moves x to 0 but keeps the width 100, since 100 still
// fits. CoversItAll becomes the whole picture. A zero width labels nothing.
INSTANTIATE_TEST_SUITE_P(Rectangles, SetRectInMaskClamp,
                         ::testing::Values(ClampCase{"LeftOverhang", {-10, 20, 100, 50}, {0, 20, 100, 50}},
                                           ClampCase{"RightAndBottom", {150, 80, 100, 50}, {150, 80, 50, 20}},
                                           ClampCase{"CoversItAll", {-5, -7, 300, 300}, {0, 0, 200, 100}},
                                           ClampCase{"NoWidthNoLabel", {40, 30, 0, 10}, {40, 30, 0, 10}},
                                           ClampCase{"LastPixel", {199, 99, 1, 1}, {199, 99, 1, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Starting past the right edge, x stays 250 and the width clamps to 200-250=-50. The mask is
// already cleared when the library rejects that region, so both stay as left.
TEST_F(CutWorkspaceTest, RectangleRightOfPictureFailsAfterClearingMaskAndClamping) {
    loadPicture();
    cutWorkspace.mask.setTo(3);
    cutWorkspace.cutRect = cv::Rect(250, 10, 20, 20);
    EXPECT_THROW(setRectInMask(), cv::Exception);
    EXPECT_EQ(cutWorkspace.cutRect, cv::Rect(250, 10, -50, 20));
    EXPECT_EQ(cv::countNonZero(cutWorkspace.mask), 0);
}

// With no picture the mask is empty and the assertion throws. The test pins the exception's code,
// text, function and source position, so moving that check in the workspace source means updating
// this test.
TEST_F(CutWorkspaceTest, SetRectOnEmptyMaskFailsWithItsAssertion) {
    try {
        setRectInMask();
        FAIL() << "expected a failure";
    } catch (const cv::Exception& e) {
        EXPECT_EQ(e.code, cv::Error::StsAssert);
        EXPECT_EQ(e.err, "!mask.empty()");
        EXPECT_EQ(e.func, "setRectInMask");
        EXPECT_EQ(e.line, 164);
    }
}

// With neither brush flag set, nothing is painted or recorded, whichever probable flag is passed.
TEST_F(CutWorkspaceTest, MarkPointWithoutBrushDoesNothing) {
    loadPicture();
    cutWorkspace.mask.setTo(3);
    markPointInMask({7, 9}, false);
    markPointInMask({7, 9}, true);
    EXPECT_EQ(cv::countNonZero(cutWorkspace.mask != 3), 0);
    EXPECT_TRUE(cutWorkspace.bgdPxls.empty() && cutWorkspace.fgdPxls.empty() && cutWorkspace.prBgdPxls.empty() &&
                cutWorkspace.prFgdPxls.empty());
}

// The brush flag, the probable flag, the label expected on the mask, and a member pointer naming
// the list that must receive the point.
struct BrushCase {
    bool background;
    bool probable;
    uchar label;
    std::vector<cv::Point> CutWorkspace::*list;
};
// The case names, e.g. "ProbableBackground" or "Foreground".
std::string brushName(const BrushCase& c) {
    return std::string(c.probable ? "Probable" : "") + (c.background ? "Background" : "Foreground");
}
void PrintTo(const BrushCase& c, std::ostream* os) { *os << brushName(c); }

class MarkPointBrush : public CutWorkspaceTest, public ::testing::WithParamInterface<BrushCase> {};

TEST_P(MarkPointBrush, AppendsToItsListAndPaintsASpotOfItsLabel) {
    const BrushCase& c = GetParam();
    loadPicture();
    // Filled with a label other than the brush's (2 for probable foreground, 3 otherwise), so the
    // painted spot stands apart from the fill.
    cutWorkspace.mask.setTo(c.label == 3 ? 2 : 3);
    (c.background ? cutWorkspace.backgroundBrush : cutWorkspace.foregroundBrush) = true;

    markPointInMask({7, 9}, c.probable);

    // .* applies the case's member pointer to the global workspace.
    const auto& list = cutWorkspace.*c.list;
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.back(), cv::Point(7, 9));
    EXPECT_EQ(cutWorkspace.mask.at<uchar>(9, 7), c.label);
    // The spot is the library's thick circle: compare with the same drawing on a blank mask.
    cv::Mat spot = cv::Mat::zeros(cutWorkspace.mask.size(), CV_8UC1);
    // A radius of 2 drawn 5 thick fills the middle, giving a disc; the labelled pixels must match
    // this drawing exactly.
    cv::circle(spot, {7, 9}, 2, cv::Scalar(255), 5, cv::LINE_8, 0);
    EXPECT_EQ(cv::countNonZero((cutWorkspace.mask == c.label) != spot), 0);
    EXPECT_GE(cv::countNonZero(spot), 21) << "a disc around the point, not a thin ring";
    // Only one of the four lists may have received the point.
    size_t total = cutWorkspace.bgdPxls.size() + cutWorkspace.fgdPxls.size() + cutWorkspace.prBgdPxls.size() +
                   cutWorkspace.prFgdPxls.size();
    EXPECT_EQ(total, 1u);
}

INSTANTIATE_TEST_SUITE_P(Brushes, MarkPointBrush,
                         ::testing::Values(BrushCase{true, false, 0, &CutWorkspace::bgdPxls},
                                           BrushCase{true, true, 2, &CutWorkspace::prBgdPxls},
                                           BrushCase{false, false, 1, &CutWorkspace::fgdPxls},
                                           BrushCase{false, true, 3, &CutWorkspace::prFgdPxls}),
                         [](const auto& info) { return brushName(info.param); });

// A point left of the picture is recorded unchanged, and only the part of its spot inside the
// picture gets label 1. A point far outside paints nothing and throws nothing, yet is still
// recorded.
TEST_F(CutWorkspaceTest, PointPastTheEdgePaintsOnlyInsideAndIsStillRecorded) {
    loadPicture();
    cutWorkspace.mask.setTo(3);
    cutWorkspace.foregroundBrush = true;
    markPointInMask({-3, 5}, false);
    EXPECT_EQ(cutWorkspace.fgdPxls, std::vector<cv::Point>{cv::Point(-3, 5)});
    cv::Mat spot = cv::Mat::zeros(100, 200, CV_8UC1);
    cv::circle(spot, {-3, 5}, 2, cv::Scalar(255), 5, cv::LINE_8, 0);
    EXPECT_GT(cv::countNonZero(spot), 0);
    EXPECT_EQ(cv::countNonZero((cutWorkspace.mask == 1) != spot), 0);

    markPointInMask({5000, -5000}, false);  // far away: recorded, nothing painted, no failure
    EXPECT_EQ(cutWorkspace.fgdPxls.size(), 2u);
}

// With both flags set, the background spot is painted first and the foreground spot over it, so
// the centre ends as 1 and each list gets one point.
TEST_F(CutWorkspaceTest, BothBrushesPaintBackgroundThenForeground) {
    loadPicture();
    cutWorkspace.backgroundBrush = cutWorkspace.foregroundBrush = true;
    markPointInMask({50, 50}, false);
    EXPECT_EQ(cutWorkspace.mask.at<uchar>(50, 50), 1);
    EXPECT_EQ(cutWorkspace.bgdPxls.size(), 1u);
    EXPECT_EQ(cutWorkspace.fgdPxls.size(), 1u);
}

// Passes wait for SelectionFixed. In SelectionNone and SelectionStarted, nextCutPass answers 0,
// builds no models and leaves the points and mask untouched.
TEST_F(CutWorkspaceTest, NoPassRunsUntilTheSelectionIsFixed) {
    loadPicture();
    cutWorkspace.backgroundBrush = true;
    markPointInMask({3, 3}, false);
    cv::Mat before = cutWorkspace.mask.clone();
    for (uint8_t state : {SelectionNone, SelectionStarted}) {
        cutWorkspace.selectionState = state;
        EXPECT_EQ(nextCutPass(), 0);
        EXPECT_FALSE(cutWorkspace.modelsReady);
        EXPECT_EQ(cutWorkspace.bgdPxls.size(), 1u);
        EXPECT_EQ(differingPixels(before, cutWorkspace.mask), 0);
    }
}

// A rectangle covering the whole picture leaves no pixel labelled background, and the pass throws.
// The counter and models flag stay unchanged, so they move only after a pass succeeds.
TEST_F(CutWorkspaceTest, FirstPassFromWholePictureRectangleFailsAndCountsNothing) {
    CutFixture f = makeCutFixture({120, 90});
    cutWorkspace.cutSourceImage = f.picture.clone();
    cutWorkspace.mask.create(f.picture.size(), CV_8UC1);
    resetCutState();
    cutWorkspace.cutRect = cv::Rect(0, 0, 120, 90);
    setRectInMask();
    cutWorkspace.selectionState = SelectionFixed;
    EXPECT_THROW(nextCutPass(), cv::Exception);
    EXPECT_EQ(cutWorkspace.passCount, 0);
    EXPECT_FALSE(cutWorkspace.modelsReady);
}

TEST_F(CutWorkspaceTest, GetBinMaskMapsLabelsToForeground) {
    // Labels 0..3 map to 0, 1, 0, 1: foreground and probable foreground become 1, not 255.
    cv::Mat labels = (cv::Mat_<uchar>(2, 2) << 0, 1, 2, 3);
    cv::Mat bin;
    getBinMask(labels, bin);
    EXPECT_EQ(bin.type(), CV_8UC1);
    EXPECT_EQ(cv::countNonZero(bin != (cv::Mat_<uchar>(2, 2) << 0, 1, 0, 1)), 0);

    // A wrongly sized, prefilled output is reallocated to the labels' size.
    cv::Mat wrongSize(5, 5, CV_8UC1, cv::Scalar(9));  // replaced by a matrix of the labels' size
    getBinMask(labels, wrongSize);
    EXPECT_EQ(wrongSize.size(), labels.size());
}

TEST_F(CutWorkspaceTest, GetBinMaskRefusesEmptyOrWronglyTypedLabels) {
    // Empty, three-channel and float labels all fail with the same code and text. ADD_FAILURE,
    // unlike FAIL, lets the loop go on to the next input.
    for (const cv::Mat& bad : {cv::Mat(), cv::Mat(3, 3, CV_8UC3, cv::Scalar::all(1)), cv::Mat(3, 3, CV_32FC1)}) {
        cv::Mat bin;
        try {
            getBinMask(bad, bin);
            ADD_FAILURE() << "expected a failure";
        } catch (const cv::Exception& e) {
            EXPECT_EQ(e.code, -5);
            EXPECT_EQ(e.err, "comMask is empty or has incorrect type (not CV_8UC1)");
            EXPECT_EQ(e.func, "getBinMask");
            EXPECT_EQ(e.line, 137);
        }
    }
}

// The editor's road through the workspace on a photo-like picture with a known object.
class RealisticCut : public CutWorkspaceTest {
protected:
    // Intersection over union of two masks; two empty masks count as a perfect match.
    static double iou(const cv::Mat& a, const cv::Mat& b) {
        double inter = cv::countNonZero(a & b);
        double uni = cv::countNonZero(a | b);
        return uni == 0 ? 1.0 : inter / uni;
    }

    void loadFixture(const CutFixture& f) {
        cutWorkspace.cutSourceImage = f.picture.clone();
        cutWorkspace.mask.create(f.picture.size(), CV_8UC1);
        resetCutState();
    }

    // Grows a rectangle by the margin on each side, e.g. {30,20,50,40} by 10 gives {20,10,70,60};
    // it may pass the picture's edges, which setRectInMask clamps.
    static cv::Rect around(cv::Rect r, int margin) {
        return {r.x - margin, r.y - margin, r.width + 2 * margin, r.height + 2 * margin};
    }
};

// The first pass answers 1 and builds the models. A stroke and a second pass answer 2 and empty
// the point lists, and a reset starts the count again at 1.
TEST_F(RealisticCut, FirstPassRecoversTheObjectAndCountsUp) {
    CutFixture f = makeCutFixture({240, 180});
    loadFixture(f);
    cutWorkspace.cutRect = around(f.objectBounds, 10);
    setRectInMask();
    cutWorkspace.selectionState = SelectionFixed;

    EXPECT_EQ(nextCutPass(), 1);
    EXPECT_TRUE(cutWorkspace.modelsReady);
    cv::Mat bin;
    getBinMask(cutWorkspace.mask, bin);
    EXPECT_GT(iou(bin, f.object), 0.9);

    cutWorkspace.foregroundBrush = true;
    markPointInMask({f.objectBounds.x + f.objectBounds.width / 2, f.objectBounds.y + f.objectBounds.height / 2},
                    false);
    EXPECT_EQ(nextCutPass(), 2);
    EXPECT_TRUE(cutWorkspace.fgdPxls.empty()) << "a pass empties the point lists";

    resetCutState();
    cutWorkspace.cutRect = around(f.objectBounds, 10);
    setRectInMask();
    cutWorkspace.selectionState = SelectionFixed;
    EXPECT_EQ(nextCutPass(), 1) << "a reset starts the count again";
}

TEST_F(RealisticCut, BackgroundStrokesRemoveWhatTheRectangleWronglyKept) {
    CutFixture f = makeCutFixture({240, 180});
    // A bar of the object's colour inside the rectangle but apart from the object.
    cv::Rect rect = around(f.objectBounds, 24);
    // An 8-pixel bar in the object's colour, inside the rectangle but apart from the object, which
    // the rectangle-only first pass must wrongly keep.
    cv::Rect bar(rect.x + 4, rect.y + 4, rect.width - 8, 8);
    f.picture(bar).setTo(cv::Scalar(200, 60, 40));
    loadFixture(f);
    cutWorkspace.cutRect = rect;
    setRectInMask();
    cutWorkspace.selectionState = SelectionFixed;
    ASSERT_EQ(nextCutPass(), 1);

    cv::Mat bin;
    getBinMask(cutWorkspace.mask, bin);
    ASSERT_GT(cv::countNonZero(bin(bar)), bar.area() / 2) << "the fixture's bar must fool the first pass";

    cutWorkspace.backgroundBrush = true;
    cutWorkspace.strokeState = StrokeActive;
    // Spots every 2 pixels along rows 4 apart, starting 2 rows in; with each spot about 5 pixels
    // across, the whole bar is labelled background before the second pass.
    for (int y = bar.y + 2; y < bar.y + bar.height; y += 4)
        for (int x = bar.x; x < bar.x + bar.width; x += 2) markPointInMask({x, y}, false);
    ASSERT_EQ(nextCutPass(), 2);

    getBinMask(cutWorkspace.mask, bin);
    EXPECT_EQ(cv::countNonZero(bin(bar)), 0);
    EXPECT_GT(iou(bin, f.object), 0.9);
}

// The same steps written against cv::grabCut: the mask must match pixel for pixel. That fixes the
// workspace's first pass to two rectangle-started iterations and a later pass to one evaluating
// iteration that reuses the kept models and the painted labels.
TEST_F(RealisticCut, WorkspaceMatchesThePlainLibraryCall) {
    CutFixture f = makeCutFixture({160, 120}, 11);
    loadFixture(f);
    cv::Rect rect = around(f.objectBounds, 8);
    cutWorkspace.cutRect = rect;
    setRectInMask();
    cutWorkspace.selectionState = SelectionFixed;
    nextCutPass();
    cutWorkspace.backgroundBrush = true;
    markPointInMask({rect.x + 2, rect.y + 2}, false);
    nextCutPass();

    cv::Mat mask(f.picture.size(), CV_8UC1, cv::Scalar(0)), bgd, fgd;
    cv::grabCut(f.picture, mask, rect, bgd, fgd, 2, cv::GC_INIT_WITH_RECT);
    // The background stroke is drawn as label 0 with the same disc the workspace paints.
    cv::circle(mask, {rect.x + 2, rect.y + 2}, 2, cv::Scalar(0), 5, cv::LINE_8, 0);
    cv::grabCut(f.picture, mask, rect, bgd, fgd, 1, cv::GC_EVAL);

    EXPECT_EQ(differingPixels(mask, cutWorkspace.mask), 0);
}

} // namespace
