// The Cut: the rectangle mapping, the pass on its worker thread behind the activity overlay, and
// the Cuts that cannot run (no area, a failing first pass). Runs under ThreadSanitizer as well.
#include "tests/app/RoadSupport.h"

#include "Vision/CutWorkspace.h"
#include "platform/components/UIActivityOverlayView.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIImageView.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_THREAD__)
#define PELLORA_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define PELLORA_TSAN 1
#endif
#endif

#ifdef PELLORA_TSAN
// Text layout matches fonts on the text library's own background threads, synchronised in
// uninstrumented code the checker cannot see (their reports name libfontconfig and libpangoft2).
// Calls made from uninstrumented libraries are left out; our own hand-offs are all checked.
extern "C" const char* __tsan_default_options() { return "ignore_noninstrumented_modules=1"; }
#endif

namespace {

// ---- The rectangle mapping ----

struct CutRectCase {
    const char* name;
    CGSize picture;
    CGRect imageView;
    CGRect selection;
    cv::Rect expected;
};

// Cases print by name in test listings.
void PrintTo(const CutRectCase& c, std::ostream* os) { *os << c.name; }


class CutRectMapping : public ::testing::TestWithParam<CutRectCase> {};

TEST_P(CutRectMapping, MapsTheSelectionOntoPicturePixels) {
    const CutRectCase& c = GetParam();
    EXPECT_EQ(ViewController::cutRectForSelection(c.picture, c.imageView, c.selection,
                                                  static_cast<int32_t>(c.picture.width),
                                                  static_cast<int32_t>(c.picture.height)),
              c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CutRectMapping,
    ::testing::Values(
        CutRectCase{"Centred", {640, 480}, {{0, 120}, {320, 240}}, {{80, 180}, {160, 120}}, {160, 120, 320, 240}},
        // Cut at the right edge.
        CutRectCase{"RightOverhang", {300, 600}, {{85, 44}, {150, 300}}, {{150, 100}, {100, 100}},
                    {130, 112, 170, 200}},
        // Moved onto the picture at the left, not cut: xf = -10 keeps its width.
        CutRectCase{"LeftOverhang", {300, 600}, {{85, 44}, {150, 300}}, {{80, 100}, {100, 100}}, {0, 112, 200, 200}},
        // Above the picture: row 0, full height.
        CutRectCase{"TopOverhang", {300, 600}, {{85, 44}, {150, 300}}, {{100, 20}, {100, 100}}, {30, 0, 200, 200}},
        CutRectCase{"BottomOverhang", {300, 600}, {{85, 44}, {150, 300}}, {{100, 300}, {100, 100}},
                    {30, 512, 200, 88}},
        // Point offsets are truncated before they are scaled.
        CutRectCase{"FractionalOffsets", {640, 480}, {{0, 120}, {320, 240}}, {{80.75f, 180.75f}, {100.3f, 60.6f}},
                    {161, 120, 200, 121}},
        // Wholly right of the picture: no area left after the clamp.
        CutRectCase{"WhollyRight", {300, 600}, {{85, 44}, {150, 300}}, {{250, 100}, {50, 50}}, {330, 112, -30, 100}},
        // No picture and no view: everything is zero, nothing undefined.
        CutRectCase{"NoPicture", {0, 0}, {{0, 0}, {0, 0}}, {{50, 50}, {200, 150}}, {0, 0, 0, 0}}),
    [](const ::testing::TestParamInfo<CutRectCase>& info) { return std::string(info.param.name); });

// ---- Cuts through the editor ----

using EditorCutTest = EditorRoadFixture;

TEST_F(EditorCutTest, FirstCutRunsBehindTheOverlayAndShowsTheObjectOnBlack) {
    handOverPhoto();
    moveSelectionBy(10, 0);
    ASSERT_EQ(editor().userResizableViewa->frame(), CGRectMake(90, 180, 160, 120));
    ASSERT_EQ(editor().isResize, 1);

    ::testing::internal::CaptureStdout();
    tapWithoutSettling(ui(), "cutImageButton");

    // The pass has started: the overlay covers the whole editor, bars included.
    EXPECT_EQ(cutWorkspace.cutRect, cv::Rect(180, 120, 320, 240));
    ASSERT_TRUE(overlayShowing());
    EXPECT_EQ(UIActivityOverlayView::currentOverlay()->frame(), editor().view()->bounds());
    EXPECT_EQ(UIActivityOverlayView::currentOverlay()->text(), NSLocalizedString("ProcessSymbol"));
    EXPECT_EQ(editor().OperateState, OperateCut);
    EXPECT_TRUE(editor().userResizableViewa->isHidden());
    EXPECT_EQ(buttonStates(editor()), (std::vector<int>{0, 0, 0, 0, 1, 0, 0, 1, 1, 1})) << "the cut set";

    // Enabled bar buttons under the overlay do nothing while the pass runs.
    tapWithoutSettling(ui(), "doneButton");
    EXPECT_EQ(editor().OperateState, OperateCut);
    EXPECT_FALSE(editor().imageResizableView);
    EXPECT_FALSE(ui().topAlert());

    finishPass();
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "<0... 0>\n");
    EXPECT_FALSE(overlayShowing());
    EXPECT_EQ(cutWorkspace.passCount, 1);
    EXPECT_TRUE(cutWorkspace.modelsReady);
    EXPECT_EQ(cutWorkspace.selectionState, SelectionFixed);

    // The shown result is the object on black, and it is the result Done will lift.
    const cv::Mat shown = pixelsOf(editor().imageView()->image());
    ASSERT_EQ(shown.size(), photo_.picture.size());
    EXPECT_EQ(cv::norm(shown, editor().CurRes, cv::NORM_INF), 0);
    EXPECT_GT(keptFraction(shown, photo_.object), 0.97);
    cv::Mat farFromObject = cv::Mat::ones(shown.size(), CV_8UC1);
    farFromObject(cv::Rect(180, 120, 320, 240)).setTo(0);
    EXPECT_EQ(keptFraction(shown, farFromObject), 0) << "outside the rectangle everything is black";
    // The premise of the road test: the blob of the object's colour is wrongly kept.
    cv::Mat blob = cv::Mat::zeros(shown.size(), CV_8UC1);
    blob(photo_.blob).setTo(1);
    EXPECT_GT(keptFraction(shown, blob), 0.8);
    // binMask is 1 exactly where the result keeps a picture pixel.
    cv::Mat keptPixels;
    cv::cvtColor(editor().CurRes, keptPixels, cv::COLOR_RGB2GRAY);
    EXPECT_EQ(cv::countNonZero(editor().binMask != (keptPixels != 0) / 255), 0);
}

TEST_F(EditorCutTest, AFailingFirstPassReturnsToTheSelectionAndSaysSo) {
    handOverPhoto();
    // The rectangle covers the whole picture: no background samples for the first pass.
    dragSelectionCorner(true, CGPointMake(0, 100));
    dragSelectionCorner(false, CGPointMake(320, 380));
    const cv::Rect whole = ViewController::cutRectForSelection(
        photo_.image->size(), editor().imageView()->frame(), editor().currentlyEditingView->frame(), 640, 480);
    ASSERT_EQ(whole, cv::Rect(0, 0, 640, 480));

    session_.clearLog();
    ui().tap("cutImageButton");
    finishPass();

    EXPECT_FALSE(overlayShowing());
    EXPECT_EQ(editor().OperateState, OperateForeground);
    EXPECT_EQ(buttonStates(editor()), (std::vector<int>{0, 0, 1, 0, 0, 0, 0, 0, 1, 1})) << "the foreground set";
    EXPECT_FALSE(editor().userResizableViewa->isHidden());
    EXPECT_EQ(editor().imageView()->image(), photo_.image) << "nothing new is shown";
    EXPECT_EQ(cutWorkspace.passCount, 0);
    EXPECT_FALSE(cutWorkspace.modelsReady);
    EXPECT_EQ(cutWorkspace.selectionState, SelectionNone);
    EXPECT_EQ(topAlertMessage(), NSLocalizedString("messageROI"));
    EXPECT_TRUE(std::any_of(session_.log().begin(), session_.log().end(), [](const std::string& line) {
        return line.rfind("Cut: the graph-cut pass failed", 0) == 0;
    }));
    ui().answerAlert(0);

    // The user shrinks the rectangle and cuts again: a first pass from the new rectangle.
    dragSelectionCorner(true, CGPointMake(90, 170));
    dragSelectionCorner(false, CGPointMake(250, 310));
    ui().tap("cutImageButton");
    finishPass();
    EXPECT_EQ(editor().OperateState, OperateCut);
    EXPECT_EQ(cutWorkspace.passCount, 1);
    EXPECT_GT(keptFraction(pixelsOf(editor().imageView()->image()), photo_.object), 0.97);
}

TEST_F(EditorCutTest, ASelectionBelowThePictureStartsNothing) {
    handOverPhoto();
    moveSelectionBy(0, 230);  // the view stops at the screen's bottom, below the picture
    ASSERT_GE(editor().userResizableViewa->frame().origin.y, 360);

    ui().tap("cutImageButton");

    EXPECT_EQ(topAlertMessage(), NSLocalizedString("messageROI"));
    EXPECT_FALSE(overlayShowing());
    EXPECT_EQ(NSRunLoop::mainRunLoop().liveWorkerCount(), 0);
    EXPECT_EQ(editor().OperateState, OperateForeground);
    EXPECT_FALSE(editor().userResizableViewa->isHidden()) << "left on screen to be moved back";
    EXPECT_EQ(buttonStates(editor()), (std::vector<int>{0, 0, 1, 0, 0, 0, 0, 0, 1, 1}));
    EXPECT_EQ(cutWorkspace.cutRect, cv::Rect(0, 0, 0, 0));
    EXPECT_EQ(cv::countNonZero(cutWorkspace.mask), 0) << "no mask set-up";
    ui().answerAlert(0);
}

TEST_F(EditorCutTest, AFurtherCutWithoutABrushIsRefused) {
    handOverPhoto();
    cut();
    ASSERT_EQ(cutWorkspace.passCount, 1);
    EXPECT_FALSE(cutWorkspace.backgroundBrush || cutWorkspace.foregroundBrush);

    // The stroke rule never fired, so Cut is disabled; the action itself still refuses.
    EXPECT_FALSE(editor().cutImageButton()->isEnabled());
    editor().graphcut(nullptr);
    EXPECT_EQ(topAlertMessage(), NSLocalizedString("messageROI"));
    EXPECT_FALSE(overlayShowing());
    EXPECT_EQ(NSRunLoop::mainRunLoop().liveWorkerCount(), 0);
    EXPECT_EQ(cutWorkspace.passCount, 1);
    EXPECT_EQ(editor().OperateState, OperateCut);
}

TEST_F(EditorCutTest, AnExitDuringThePassEndsWithItsStatusWithoutTearingTheWorkspaceAway) {
    // As a library that gives up calls exit() on the main thread (the display went away).
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    handOverPhoto();
    // This handler runs after whatever exit() does first; the workspace is destroyed after it.
    EXPECT_EXIT(
        {
            std::atexit([] { std::fprintf(stderr, "passes at exit: %d\n", cutWorkspace.passCount); });
            tapWithoutSettling(ui(), "cutImageButton");
            std::exit(3);
        },
        ::testing::ExitedWithCode(3), "passes at exit: 1");
}

}  // namespace
