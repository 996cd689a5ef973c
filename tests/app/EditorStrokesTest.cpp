// Brush strokes after a Cut: the brush list, the points marked in the mask, the magnifier and
// the stroke dots, all through touches on the editor.
#include "tests/app/RoadSupport.h"

#include "Vision/CutWorkspace.h"
#include "platform/components/UIPopoverListView.h"
#include "platform/foundation/NSBundle.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Each test starts after a photo is handed over and one Cut has run, so the brush list and strokes
// act on a segmented picture.
class EditorStrokesTest : public EditorRoadFixture {
protected:
    void SetUp() override {
        handOverPhoto();
        cut();
        ASSERT_EQ(editor().OperateState, OperateCut);
    }

    // Linear search, since the pixel lists are vectors in the order they were marked.
    static bool contains(const std::vector<cv::Point>& points, cv::Point p) {
        return std::find(points.begin(), points.end(), p) != points.end();
    }

    // The colour of the stroke-dot overlay at a point of the editor's view.
    cv::Vec3b dotColourAt(CGPoint editorPoint) {
        const cv::Mat dots = pixelsOf(editor().drawView()->image());
        // With no stroke drawn the overlay has no picture, and a zero colour comes back instead of
        // a read from an empty matrix.
        if (dots.empty()) return {};
        // drawView starts 44 points down; its picture has one pixel per point.
        return dots.at<cv::Vec3b>(static_cast<int>(editorPoint.y) - 44, static_cast<int>(editorPoint.x));
    }
};

// Checks the brush list's title, size and its two fixed-height rows, then that a row sets one
// brush and clears the other.
TEST_F(EditorStrokesTest, BrushListOffersTwoRowsAndSetsExactlyOneBrush) {
    ui().tap("settingButton");
    const std::shared_ptr<UIPopoverListView> list = shownBrushList(ui());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->title(), NSLocalizedString("functionset"));
    EXPECT_FALSE(list->listView()->isScrollEnabled());
    EXPECT_EQ(list->frame().size, CGSizeMake(280, 150));
    ASSERT_EQ(list->listView()->numberOfRowsInSection(0), 2);
    const char* texts[] = {"setGCBGD", "setCGFGD"};
    for (int row = 0; row < 2; ++row) {
        auto index = NSIndexPath::indexPathForRow_inSection(row, 0);
        auto cell = list->listView()->cellForRowAtIndexPath(index);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->reuseIdentifier(), "cell");
        EXPECT_EQ(cell->textLabel()->text(), NSLocalizedString(texts[row]));
        EXPECT_TRUE(cell->imageView()->image()) << "row " << row;
        EXPECT_EQ(list->listView()->rectForRowAtIndexPath(index).size.height, 60);
    }
    // A touch outside the rows closes the list and chooses nothing.
    ui().tapAt(CGPointMake(160, 20));
    // Half a second lets the closing list finish before its absence is checked.
    ui().advance(0.5);
    EXPECT_FALSE(shownBrushList(ui()));
    EXPECT_FALSE(editor().iSclickPopView);
    EXPECT_FALSE(cutWorkspace.backgroundBrush || cutWorkspace.foregroundBrush);

    struct Choice {
        int row;
        bool background, foreground;
        float red, green, blude;
    };
    // Row 0 gives the background brush in blue, row 1 the foreground brush in red; the third
    // choice goes back to row 0 to show the foreground flag is cleared again.
    for (const Choice& c : {Choice{0, true, false, 0, 0, 255}, Choice{1, false, true, 255, 0, 0},
                            Choice{0, true, false, 0, 0, 255}}) {
        // Both stroke states are forced active before each choice, so the idle checks below show
        // that choosing a brush resets them.
        cutWorkspace.strokeState = StrokeActive;  // left over from an earlier stroke
        cutWorkspace.probableStrokeState = StrokeActive;
        chooseBrush(ui(), c.row);
        EXPECT_EQ(cutWorkspace.backgroundBrush, c.background) << "row " << c.row;
        EXPECT_EQ(cutWorkspace.foregroundBrush, c.foreground);
        EXPECT_FALSE(cutWorkspace.probableBackgroundBrush || cutWorkspace.probableForegroundBrush);
        EXPECT_TRUE(editor().iSclickPopView);
        EXPECT_EQ(cutWorkspace.strokeState, StrokeIdle);
        EXPECT_EQ(cutWorkspace.probableStrokeState, StrokeIdle);
        EXPECT_EQ((std::vector<float>{editor().red, editor().green, editor().blude}),
                  (std::vector<float>{c.red, c.green, c.blude}));
    }
    // Only one of the three choices was row 1, so the line with index 1 appears exactly once.
    EXPECT_EQ(session_.countLog("popoverListView_didSelectIndexPath : 1"), 1u);
}

TEST_F(EditorStrokesTest, AStrokeMarksEveryPointAndShowsMagnifierAndDots) {
    chooseBrush(ui(), 0);
    EXPECT_FALSE(editor().cutImageButton()->isEnabled());
    // Set to 0 here, so the check after touch-up shows the stroke itself set it back to 1.
    editor().iSValid = 0;

    const CGPoint start = onImageView(100, 50);
    ui().touchDown(start);
    // Began: picture pixel (200, 100) becomes background, Cut is offered, the magnifier shows
    // 70 x 70 pixels from (165, 65) with the cross-hair in the middle.
    EXPECT_EQ(cutWorkspace.strokeState, StrokeActive);
    // The touch at (100, 50) on the image view lands on picture pixel (200, 100), two pixels per
    // point; mask.at takes row then column, so (100, 200) is that same pixel.
    EXPECT_TRUE(contains(cutWorkspace.bgdPxls, {200, 100}));
    EXPECT_EQ(cutWorkspace.mask.at<uchar>(100, 200), 0);
    EXPECT_TRUE(editor().cutImageButton()->isEnabled());
    const auto magnifier = editor().thumImageView();
    EXPECT_FALSE(magnifier->isHidden());
    EXPECT_EQ(magnifier->layer()->mask(), editor().maskview);
    EXPECT_TRUE(magnifier->layer()->masksToBounds());
    const cv::Mat zoom = pixelsOf(magnifier->image());
    ASSERT_EQ(zoom.size(), cv::Size(70, 70));
    const cv::Mat shown = pixelsOf(editor().imageView()->image());
    for (cv::Point q : {cv::Point(5, 5), cv::Point(60, 12), cv::Point(10, 64)})
        EXPECT_EQ(zoom.at<cv::Vec3b>(q), shown.at<cv::Vec3b>(q + cv::Point(165, 65))) << q;
    EXPECT_EQ(zoom.at<cv::Vec3b>(35, 35), cv::Vec3b(255, 0, 0)) << "the red cross-hair";
    EXPECT_EQ(dotColourAt(start), cv::Vec3b(0, 0, 255)) << "a blue dot under the finger";

    const CGPoint next = onImageView(110, 50);
    ui().touchMove(next);
    // The move to (110, 50) maps the same way, to pixel (220, 100).
    EXPECT_TRUE(contains(cutWorkspace.bgdPxls, {220, 100}));
    EXPECT_EQ(dotColourAt(next), cv::Vec3b(0, 0, 255));
    const size_t before = cutWorkspace.bgdPxls.size();
    ui().touchUp(next);
    // The end point is marked once more with the same mapping; the magnifier goes.
    EXPECT_EQ(cutWorkspace.bgdPxls.size(), before + 1);
    EXPECT_EQ(cutWorkspace.bgdPxls.back(), cv::Point(220, 100));
    EXPECT_TRUE(magnifier->isHidden());
    EXPECT_EQ(editor().iSValid, 1);
    EXPECT_TRUE(cutWorkspace.fgdPxls.empty() && cutWorkspace.prBgdPxls.empty() && cutWorkspace.prFgdPxls.empty());

    // The next Cut clears the dots and every brush.
    ui().tap("cutImageButton");
    EXPECT_FALSE(editor().drawView()->image());
    // The setup Cut was pass 1 and this one is pass 2.
    finishPass();
    EXPECT_EQ(cutWorkspace.passCount, 2);
    EXPECT_FALSE(cutWorkspace.backgroundBrush || cutWorkspace.foregroundBrush);
    EXPECT_TRUE(cutWorkspace.bgdPxls.empty());
}

TEST_F(EditorStrokesTest, ForegroundBrushPaintsObjectLabelsWithRedDots) {
    chooseBrush(ui(), 0);
    // The second choice replaces the first, so the stroke below marks foreground pixels and the
    // background list stays empty.
    chooseBrush(ui(), 1);  // changed before stroking
    const CGPoint p = onImageView(30, 30);
    ui().drag(p, onImageView(40, 30), 2);
    EXPECT_TRUE(cutWorkspace.bgdPxls.empty());
    EXPECT_TRUE(contains(cutWorkspace.fgdPxls, {60, 60}));
    // Points (30, 30) and (40, 30) map to pixels (60, 60) and (80, 60), so both the start and the
    // end of the drag carry foreground label 1.
    EXPECT_EQ(cutWorkspace.mask.at<uchar>(60, 60), 1);
    EXPECT_EQ(cutWorkspace.mask.at<uchar>(60, 80), 1);
    EXPECT_EQ(dotColourAt(p), cv::Vec3b(255, 0, 0));
}

TEST_F(EditorStrokesTest, MagnifierNearTheCornerIsClippedToThePicture) {
    chooseBrush(ui(), 0);
    ui().touchDown(onImageView(5, 5));
    const cv::Mat zoom = pixelsOf(editor().thumImageView()->image());
    // Point (5, 5) is pixel (10, 10); the 70 x 70 crop from (10 - 35, 10 - 35) = (-25, -25) is
    // clipped at the picture edge to 45 x 45.
    EXPECT_EQ(zoom.size(), cv::Size(45, 45)) << "the crop from (-25, -25) keeps 45 x 45 pixels";
    ui().touchUp(onImageView(5, 5));

    // A point wholly outside the picture has no magnifier picture.
    EXPECT_FALSE(editor().getImageInPoint(CGPointMake(-100, -100)));
}

// With no brush chosen, touches leave strokes idle, mark no pixels, draw no dots, keep Cut
// disabled and leave iSValid at 1.
TEST_F(EditorStrokesTest, WithoutABrushTouchesMarkNothing) {
    ui().drag(onImageView(100, 50), onImageView(120, 60), 3);
    EXPECT_EQ(cutWorkspace.strokeState, StrokeIdle);
    EXPECT_TRUE(cutWorkspace.bgdPxls.empty() && cutWorkspace.fgdPxls.empty());
    EXPECT_FALSE(editor().drawView()->image());
    EXPECT_FALSE(editor().cutImageButton()->isEnabled());
    EXPECT_EQ(editor().iSValid, 1);
}

// The tap stores touch1; the gesture takes that touch only when it falls outside the view being
// edited.
TEST_F(EditorStrokesTest, GestureTouchesAreTakenOnlyOutsideTheEditedView) {
    ui().tapAt(onImageView(100, 50));
    const std::shared_ptr<UITouch> touch = editor().touch1;
    ASSERT_TRUE(touch);
    auto selection = editor().userResizableViewa;
    ASSERT_EQ(editor().currentlyEditingView, selection);
    selection->setHidden(false);
    selection->setFrame(CGRectMake(60, 150, 100, 60));  // over the touch
    // The selection now covers the touch, so the gesture must refuse it; the next frame moves the
    // selection away and the gesture accepts it.
    EXPECT_FALSE(editor().gestureRecognizer_shouldReceiveTouch(nullptr, touch));
    selection->setFrame(CGRectMake(200, 300, 100, 60));
    EXPECT_TRUE(editor().gestureRecognizer_shouldReceiveTouch(nullptr, touch));
    EXPECT_EQ(editor().viewForZoomingInScrollView(nullptr), editor().imageView());
}

}  // namespace
