// Pictures handed over by the picture-source screen, and the preparation of the way there.
#include "app/GlobalData.h"
#include "Vision/CutWorkspace.h"
#include "Vision/UIImageCVMatConverter.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIStoryboard.h"
#include "tests/app/EditorSession.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Equal when size, type and every element match (largest absolute difference zero); two empty
// matrices of the same size and type are equal without calling norm on them.
bool sameValues(const cv::Mat& a, const cv::Mat& b) {
    return a.size() == b.size() && a.type() == b.type() && (a.empty() || cv::norm(a, b, cv::NORM_INF) == 0);
}

// Leaves marks in every place a hand-over may reset, so a test sees what it actually touched.
void dirtyEverything(ViewController& editor) {
    editor.iSclickPopView = true;
    editor.isResize = 1;
    editor.drawView()->setImage(makePicture(8, 8));
    // Every brush flag is set so that a hand-over which clears them is visible.
    cutWorkspace.backgroundBrush = cutWorkspace.foregroundBrush = true;
    cutWorkspace.probableBackgroundBrush = cutWorkspace.probableForegroundBrush = true;
    cutWorkspace.backgroundColorModel = cv::Mat::ones(1, 65, CV_64F);
    cutWorkspace.foregroundColorModel = cv::Mat::ones(1, 65, CV_64F);
    cutWorkspace.selectionState = SelectionFixed;
    cutWorkspace.strokeState = cutWorkspace.probableStrokeState = StrokeActive;
    cutWorkspace.modelsReady = true;
    // passCount and modelsReady are left here so that tests can tell whether a hand-over restarted
    // the cut or kept it.
    cutWorkspace.passCount = 4;
    cutWorkspace.cutRect = cv::Rect(1, 2, 3, 4);
    // One point in each of the four pixel lists, so clearing them is observable.
    cutWorkspace.fgdPxls = cutWorkspace.bgdPxls = cutWorkspace.prFgdPxls = cutWorkspace.prBgdPxls = {{1, 1}};
    // The opposite of its creation value, so the common steps must write it back to true.
    GlobalData::shareData()->setISCut(false);
}

// The steps every hand-over with a picture runs, whatever the tag: flags reset, dots cleared,
// brushes off, colour models emptied and iSCut true. The blend target is then set equal in value
// to TemplateMat but in a separate buffer whenever it is not empty.
void expectCommonStepsDone(const ViewController& editor) {
    EXPECT_FALSE(editor.iSclickPopView);
    EXPECT_EQ(editor.isResize, 0);
    EXPECT_FALSE(editor.drawView()->image());
    EXPECT_FALSE(cutWorkspace.backgroundBrush || cutWorkspace.foregroundBrush ||
                 cutWorkspace.probableBackgroundBrush || cutWorkspace.probableForegroundBrush);
    EXPECT_TRUE(cutWorkspace.backgroundColorModel.empty());
    EXPECT_TRUE(cutWorkspace.foregroundColorModel.empty());
    EXPECT_TRUE(GlobalData::shareData()->iSCut());
    EXPECT_TRUE(sameValues(cutWorkspace.cutBackgroundImage, editor.TemplateMat()));
    if (!editor.TemplateMat().empty()) {
        EXPECT_NE(cutWorkspace.cutBackgroundImage.data, editor.TemplateMat().data);
    }
}

// On a 480-point screen, a 640 x 480 picture is scaled to the 320-point width, giving 320 x 240,
// centred at y (480 - 240) / 2 = 120. Its middle half is 160 x 120 at (80, 180).
TEST(ForegroundHandOver, StartsTheRoadOverWithThePictureFitted) {
    EditorSession session({.screenHeight = 480});
    auto editor = session.editor();
    dirtyEverything(*editor);
    editor->OperateState = OperateBlended;
    auto picture = makePicture(640, 480);

    editor->addItemViewController_didFinishEnteringItem_buttonTag(nullptr, picture, 0);

    EXPECT_EQ(editor->OperateState, OperateForeground);
    EXPECT_EQ(buttonStates(*editor), (std::vector<int>{0, 0, 1, 0, 0, 0, 0, 0, 1, 1}));
    // The work area shows the picture, the background view is emptied and hidden.
    EXPECT_EQ(editor->imageView()->frame(), CGRectMake(0, 120, 320, 240));
    EXPECT_EQ(editor->imageView()->image(), picture);
    EXPECT_FALSE(editor->imageView()->isHidden());
    EXPECT_TRUE(editor->backimageView()->isHidden());
    EXPECT_FALSE(editor->backimageView()->image());
    // The selection covers the middle half of the shown picture.
    EXPECT_FALSE(editor->userResizableViewa->isHidden());
    EXPECT_EQ(editor->userResizableViewa->frame(), CGRectMake(80, 180, 160, 120));
    // The matrices: the picture, the workspace's own copy and a cleared mask of its size.
    const cv::Mat expected = UIImageCVMatConverter::cvMatFromUIImage(picture);
    EXPECT_TRUE(sameValues(editor->inputMat(), expected));
    EXPECT_TRUE(sameValues(cutWorkspace.cutSourceImage, expected));
    // The workspace keeps its own buffer, so editing the cut does not touch the editor's input
    // matrix.
    EXPECT_NE(cutWorkspace.cutSourceImage.data, editor->inputMat().data);
    // The mask has the picture's own pixel size, not the size of the view it is shown in.
    ASSERT_EQ(cutWorkspace.mask.size(), cv::Size(640, 480));
    EXPECT_EQ(cutWorkspace.mask.type(), CV_8UC1);
    EXPECT_EQ(cv::countNonZero(cutWorkspace.mask), 0);
    // The workspace starts a new cut.
    EXPECT_EQ(cutWorkspace.selectionState, SelectionNone);
    EXPECT_EQ(cutWorkspace.strokeState, StrokeIdle);
    EXPECT_EQ(cutWorkspace.probableStrokeState, StrokeIdle);
    EXPECT_FALSE(cutWorkspace.modelsReady);
    EXPECT_EQ(cutWorkspace.passCount, 0);
    EXPECT_EQ(cutWorkspace.cutRect, cv::Rect());
    EXPECT_TRUE(cutWorkspace.fgdPxls.empty() && cutWorkspace.bgdPxls.empty() && cutWorkspace.prFgdPxls.empty() &&
                cutWorkspace.prBgdPxls.empty());
    // Undo shows this copy again.
    ASSERT_TRUE(editor->copyforeUIImage);
    EXPECT_EQ(editor->copyforeUIImage->size(), picture->size());
    expectCommonStepsDone(*editor);
}

// The second foreground replaces the first completely, so the mask and source image follow the 300
// x 600 picture. Its selection is the middle half again: 120 x 240 at x 40 + 60 = 100 and y 44 +
// 120 = 164.
TEST(ForegroundHandOver, SelectionOverAFittedTallPictureAndTheMaskFollowsTheLatestSize) {
    EditorSession session({.screenHeight = 568});
    auto editor = session.editor();
    editor->addItemViewController_didFinishEnteringItem_buttonTag(nullptr, makePicture(640, 480), 0);
    editor->addItemViewController_didFinishEnteringItem_buttonTag(nullptr, makePicture(300, 600), 0);

    // 300 x 600 on a 480-point work area: shrunk to 240 x 480 at x 40.
    EXPECT_EQ(editor->imageView()->frame(), CGRectMake(40, 44, 240, 480));
    EXPECT_EQ(editor->userResizableViewa->frame(), CGRectMake(100, 164, 120, 240));
    EXPECT_EQ(cutWorkspace.mask.size(), cv::Size(300, 600));
    EXPECT_EQ(cutWorkspace.cutSourceImage.size(), cv::Size(300, 600));
}

// The editor state before a background hand-over and the state expected after it.
struct BackgroundCase {
    uint8_t stateBefore, stateAfter;
};
std::string backgroundName(const BackgroundCase& c) { return "FromStep" + std::to_string(c.stateBefore); }
void PrintTo(const BackgroundCase& c, std::ostream* os) {
    *os << "step " << int{c.stateBefore} << " to " << int{c.stateAfter};
}

class BackgroundHandOver : public ::testing::TestWithParam<BackgroundCase> {};

// An 800 x 500 background on the 320-point width becomes 320 x 200, centred at y 140, in the same
// 480-point height that puts a 240-high foreground at y 120.
TEST_P(BackgroundHandOver, ShowsTheBackgroundAndMovesOnOnlyFromThePiece) {
    EditorSession session({.screenHeight = 480});
    auto editor = session.editor();
    editor->addItemViewController_didFinishEnteringItem_buttonTag(nullptr, makePicture(640, 480), 0);
    // The foreground is copied before it is marked, so the test can check later that the
    // background hand-over left the cut alone.
    const cv::Mat foreground = cutWorkspace.cutSourceImage.clone();
    dirtyEverything(*editor);
    // Only OperatePiece moves on, to OperateBackground; the other states are kept, as the
    // instantiation lists.
    editor->OperateState = GetParam().stateBefore;
    // Undo is enabled beforehand so that the expected button states show it was kept rather than
    // set.
    editor->restoreButton()->setEnabled(true);
    auto background = makePicture(800, 500, 9);

    editor->addItemViewController_didFinishEnteringItem_buttonTag(nullptr, background, 1);

    EXPECT_EQ(editor->OperateState, GetParam().stateAfter);
    EXPECT_EQ(buttonStates(*editor), (std::vector<int>{0, 1, 0, 1, 0, 0, 0, 0, 1, 1}));  // undo kept
    EXPECT_TRUE(editor->imageView()->isHidden());
    EXPECT_FALSE(editor->backimageView()->isHidden());
    EXPECT_EQ(editor->backimageView()->frame(), CGRectMake(0, 140, 320, 200));
    EXPECT_EQ(editor->backimageView()->image(), background);
    EXPECT_EQ(editor->Template_UIImage(), background);
    EXPECT_TRUE(sameValues(editor->TemplateMat(), UIImageCVMatConverter::cvMatFromUIImage(background)));
    expectCommonStepsDone(*editor);
    // The cut is kept.
    EXPECT_TRUE(sameValues(cutWorkspace.cutSourceImage, foreground));
    // modelsReady and passCount keep the values dirtyEverything gave them, so a background
    // hand-over does not restart the cut.
    EXPECT_TRUE(cutWorkspace.modelsReady);
    EXPECT_EQ(cutWorkspace.passCount, 4);
}

INSTANTIATE_TEST_SUITE_P(States, BackgroundHandOver,
                         ::testing::Values(BackgroundCase{OperatePiece, OperateBackground},
                                           BackgroundCase{OperateBackground, OperateBackground},
                                           BackgroundCase{OperateCut, OperateCut},
                                           BackgroundCase{OperateBlended, OperateBlended}),
                         [](const auto& info) { return backgroundName(info.param); });

// A foreground hand-over after a blend copies the chosen background, still held in TemplateMat,
// back over whatever the blend left in the workspace's background image.
TEST(ForegroundHandOver, AfterABlendPutsTheLastBackgroundBackIntoTheWorkspace) {
    EditorSession session({.screenHeight = 480});
    auto editor = session.editor();
    editor->addItemViewController_didFinishEnteringItem_buttonTag(nullptr, makePicture(640, 480), 0);
    editor->OperateState = OperatePiece;
    editor->addItemViewController_didFinishEnteringItem_buttonTag(nullptr, makePicture(800, 500, 9), 1);
    const cv::Mat chosen = editor->TemplateMat().clone();
    // Filling the background image with a colour that differs from the chosen background makes the
    // copy back observable.
    cutWorkspace.cutBackgroundImage.setTo(cv::Scalar(255, 0, 255));  // what a blend leaves behind
    editor->OperateState = OperateBlended;

    editor->addItemViewController_didFinishEnteringItem_buttonTag(nullptr, makePicture(320, 240, 5), 0);

    EXPECT_TRUE(sameValues(cutWorkspace.cutBackgroundImage, chosen));
    EXPECT_TRUE(sameValues(editor->TemplateMat(), chosen));  // kept across foregrounds
    EXPECT_TRUE(editor->backimageView()->isHidden());
    EXPECT_FALSE(editor->backimageView()->image());
    EXPECT_EQ(editor->OperateState, OperateForeground);
}

// Each tag runs in a fresh session. A null picture skips even the common steps, so every mark left
// by dirtyEverything survives.
TEST(HandOver, AnAbsentPictureChangesNothing) {
    for (int32_t tag : {0, 1, 5}) {
        SCOPED_TRACE(tag);
        EditorSession session({.screenHeight = 480});
        auto editor = session.editor();
        editor->addItemViewController_didFinishEnteringItem_buttonTag(nullptr, makePicture(640, 480), 0);
        dirtyEverything(*editor);
        editor->OperateState = OperatePiece;
        const auto buttons = buttonStates(*editor);
        const auto frame = editor->imageView()->frame();
        auto dots = editor->drawView()->image();

        editor->addItemViewController_didFinishEnteringItem_buttonTag(nullptr, nullptr, tag);

        EXPECT_EQ(editor->OperateState, OperatePiece);
        EXPECT_EQ(buttonStates(*editor), buttons);
        EXPECT_EQ(editor->imageView()->frame(), frame);
        EXPECT_EQ(editor->drawView()->image(), dots);
        EXPECT_TRUE(editor->iSclickPopView);
        EXPECT_EQ(editor->isResize, 1);
        EXPECT_TRUE(cutWorkspace.backgroundBrush && cutWorkspace.foregroundBrush);
        EXPECT_FALSE(cutWorkspace.backgroundColorModel.empty());
        EXPECT_FALSE(GlobalData::shareData()->iSCut());
        EXPECT_EQ(cutWorkspace.passCount, 4);
    }
}

// Tag 5 is neither foreground (0) nor background (1), so only the common steps run. The state
// stays OperateBackground from the earlier tag 1 hand-over, and the input and mask keep their very
// buffers.
TEST(HandOver, AnotherTagRunsOnlyTheCommonSteps) {
    EditorSession session({.screenHeight = 480});
    auto editor = session.editor();
    auto foreground = makePicture(640, 480);
    editor->addItemViewController_didFinishEnteringItem_buttonTag(nullptr, foreground, 0);
    editor->OperateState = OperatePiece;
    editor->addItemViewController_didFinishEnteringItem_buttonTag(nullptr, makePicture(800, 500, 9), 1);
    // Overwritten so that the common step putting TemplateMat back into the workspace can be seen.
    cutWorkspace.cutBackgroundImage.setTo(cv::Scalar(1, 2, 3));
    dirtyEverything(*editor);
    const auto buttons = buttonStates(*editor);
    const cv::Mat input = editor->inputMat();
    const cv::Mat mask = cutWorkspace.mask;

    editor->addItemViewController_didFinishEnteringItem_buttonTag(nullptr, makePicture(50, 50, 2), 5);

    expectCommonStepsDone(*editor);  // the blend target is the chosen background again
    EXPECT_EQ(editor->OperateState, OperateBackground);
    EXPECT_EQ(buttonStates(*editor), buttons);
    EXPECT_EQ(editor->inputMat().data, input.data);
    EXPECT_EQ(cutWorkspace.mask.data, mask.data);
    EXPECT_EQ(editor->imageView()->image(), foreground);
    EXPECT_TRUE(editor->imageView()->isHidden());
    EXPECT_FALSE(editor->backimageView()->isHidden());
    EXPECT_EQ(cutWorkspace.passCount, 4);
    EXPECT_TRUE(cutWorkspace.modelsReady);
}

// ---- The way to the picture sources ----

struct SegueCase {
    // The segue identifier; the cases below use "photo", "photo2", "share" and "help".
    const char* identifier;
    int32_t senderTag;
    bool foreground;      // iSBackorFore afterwards
    bool passesDelegate;  // the destination learns whom to report to
};
void PrintTo(const SegueCase& c, std::ostream* os) { *os << c.identifier; }

class SeguePreparation : public ::testing::TestWithParam<SegueCase> {};

// The flag is preset to the opposite of its expected value, so each case proves the segue wrote
// it. With that preset, "share" and "help" also end with false.
TEST_P(SeguePreparation, TellsTheDestinationAndTheSharedState) {
    const SegueCase& c = GetParam();
    EditorSession session;
    auto editor = session.editor();
    GlobalData::shareData()->setISBackorFore(!c.foreground);
    auto destination = std::make_shared<StubPicker>();
    auto sender = std::make_shared<UIBarButtonItem>();
    sender->setTag(c.senderTag);

    // The destination is a StubPicker, so the test can read back the delegate and selected button
    // that the editor passes.
    editor->prepareForSegue_sender(std::make_shared<UIStoryboardSegue>(c.identifier, editor, destination), sender);

    EXPECT_EQ(GlobalData::shareData()->iSBackorFore(), c.foreground);
    if (c.passesDelegate) {
        EXPECT_EQ(destination->delegate(), std::static_pointer_cast<ImagePickerViewControllerDelegate>(editor));
        EXPECT_EQ(destination->selectedButton(), c.senderTag);
    } else {
        // Destinations that are not told anything keep a null delegate and selected button 0.
        EXPECT_FALSE(destination->delegate());
        EXPECT_EQ(destination->selectedButton(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Identifiers, SeguePreparation,
                         ::testing::Values(SegueCase{"photo", 0, true, true}, SegueCase{"photo2", 1, false, true},
                                           SegueCase{"share", 7, false, false}, SegueCase{"help", 7, false, false}),
                         [](const auto& info) { return std::string(info.param.identifier); });

// Whether a background was handed over before the segue, and whether the piece overlay should
// survive it.
struct OverlayCase {
    const char* identifier;
    bool backgroundChosen;
    bool overlayStays;
};
std::string overlayName(const OverlayCase& c) {
    return std::string(c.identifier) + (c.backgroundChosen ? "AfterABackground" : "BeforeABackground");
}
void PrintTo(const OverlayCase& c, std::ostream* os) { *os << overlayName(c); }

class PieceOverlayBeforeSegue : public ::testing::TestWithParam<OverlayCase> {};

// The overlay is removed from the view, and the editor's pointer to it is dropped, only for
// "photo" after a background; "photo" alone, "photo2" and "share" leave both in place.
TEST_P(PieceOverlayBeforeSegue, GoesOnlyForANewForegroundAfterABackground) {
    const OverlayCase& c = GetParam();
    EditorSession session;
    auto editor = session.editor();
    // A tag 1 hand-over on a fresh editor stands for a background having been chosen.
    if (c.backgroundChosen)
        editor->addItemViewController_didFinishEnteringItem_buttonTag(nullptr, makePicture(100, 100), 1);
    auto overlay = std::make_shared<UIUserResizableView>(CGRectMake(10, 60, 50, 50));
    editor->view()->addSubview(overlay);
    editor->imageResizableView = overlay;

    editor->prepareForSegue_sender(
        std::make_shared<UIStoryboardSegue>(c.identifier, editor, std::make_shared<StubPicker>()), nullptr);

    // Both checks must agree: the overlay is either still attached and referenced, or it is gone
    // from both places.
    EXPECT_EQ(overlay->superview() == editor->view(), c.overlayStays);
    EXPECT_EQ(editor->imageResizableView == overlay, c.overlayStays);
}

INSTANTIATE_TEST_SUITE_P(Cases, PieceOverlayBeforeSegue,
                         ::testing::Values(OverlayCase{"photo", true, false}, OverlayCase{"photo", false, true},
                                           OverlayCase{"photo2", true, true}, OverlayCase{"share", true, true}),
                         [](const auto& info) { return overlayName(info.param); });

}  // namespace
