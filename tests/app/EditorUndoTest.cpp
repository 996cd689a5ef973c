// Undo through the undo button and its question, in each step of the road.
#include "tests/app/RoadSupport.h"

#include "app/GlobalData.h"
#include "Vision/CutWorkspace.h"
#include "platform/foundation/NSBundle.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIImageView.h"
#include "tests/tools/FixturePictures.h"

#include <gtest/gtest.h>

namespace {

// Walks the undo question at each step (foreground, cut, piece, blend) and checks what a yes or a
// no leaves behind.
class EditorUndoTest : public EditorRoadFixture {
protected:
    // Taps undo and answers its question.
    void undo(int32_t answer) {
        ui().tap("restoreButton");
        // Undo asks before it acts: the alert must be on top, with "notsave" at index 0 as the
        // cancel button and "save" at index 1.
        const std::shared_ptr<UIAlertView> alert = ui().topAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), NSLocalizedString("titlerestore"));
        EXPECT_EQ(alert->message(), NSLocalizedString("restorecontent"));
        ASSERT_EQ(alert->numberOfButtons(), 2);
        EXPECT_EQ(alert->buttonTitleAtIndex(0), NSLocalizedString("notsave"));
        EXPECT_EQ(alert->buttonTitleAtIndex(1), NSLocalizedString("save"));
        EXPECT_EQ(alert->cancelButtonIndex(), 0);
        // The log is cleared just before answering, so the count below sees only the line this
        // answer writes, which names the answered index.
        session_.clearLog();
        ui().answerAlert(answer);
        EXPECT_EQ(session_.countLog("msg:您点击的是第" + std::to_string(answer) + "个按钮!"), 1u);
        // Whatever the answer, the alert is gone once answered.
        EXPECT_FALSE(ui().topAlert());
    }

    // The selection is moved before the Cut, so its frame differs from the default and the undo
    // tests can show it is kept.
    void cutMovedSelection() {
        handOverPhoto();
        moveSelectionBy(10, 0);
        cut();
        ASSERT_EQ(editor().OperateState, OperateCut);
    }

    void blendOnto(const cv::Mat& background) {
        // Tag 1 hands the picture over as a background, as in the other tests where tag 0 starts a
        // foreground.
        editor().addItemViewController_didFinishEnteringItem_buttonTag(nullptr, pictureOf(background), 1);
        ui().tap("blendImageButton");
        ASSERT_EQ(editor().OperateState, OperateBlended);
    }

    // Everything a refused or cancelled undo must leave alone.
    struct Snapshot {
        // The operate state, the ten button flags, both shown images, the selection's visibility
        // and the pass count: the parts an undo can change.
        uint8_t state;
        std::vector<int> buttons;
        std::shared_ptr<UIImage> front, back;
        bool selectionHidden;
        int32_t passCount;
    };
    Snapshot snapshot() {
        return {editor().OperateState,          buttonStates(editor()),
                editor().imageView()->image(),  editor().backimageView()->image(),
                editor().userResizableViewa->isHidden(), cutWorkspace.passCount};
    }
    void expectUnchanged(const Snapshot& before) {
        const Snapshot now = snapshot();
        EXPECT_EQ(now.state, before.state);
        EXPECT_EQ(now.buttons, before.buttons);
        // EXPECT_EQ on shared pointers compares identity, so the same image object must still be
        // shown, not merely equal pixels.
        EXPECT_EQ(now.front, before.front);
        EXPECT_EQ(now.back, before.back);
        EXPECT_EQ(now.selectionHidden, before.selectionHidden);
        EXPECT_EQ(now.passCount, before.passCount);
    }
};

TEST_F(EditorUndoTest, CancellingChangesNothingButTheLogLine) {
    handOverPhoto();
    Snapshot before = snapshot();
    // Answer 0 is the cancel button, so nothing may change at the foreground step.
    undo(0);
    expectUnchanged(before);

    cut();
    before = snapshot();
    undo(0);
    expectUnchanged(before);
    // Cancelling after a Cut also keeps the models the Cut built.
    EXPECT_TRUE(cutWorkspace.modelsReady);

    // A one-button alert's only button reaches the same answer with index 0.
    editor().showWarningCut();
    session_.clearLog();
    // The one-button warning's only button is index 0, and the same log line is written for it.
    ui().answerAlert(0);
    EXPECT_EQ(session_.countLog("msg:您点击的是第0个按钮!"), 1u);
    expectUnchanged(before);
}

// Answering yes at the foreground step twice shows the second undo finds the same state as the
// first.
TEST_F(EditorUndoTest, InTheForegroundStepOnlyTheViewIsEmptied) {
    handOverPhoto();
    const cv::Mat source = cutWorkspace.cutSourceImage;
    for (int time = 0; time < 2; ++time) {
        SCOPED_TRACE(time == 0 ? "first undo" : "second undo");
        undo(1);
        EXPECT_EQ(editor().OperateState, OperateForeground);
        EXPECT_FALSE(editor().imageView()->image());
        EXPECT_TRUE(editor().userResizableViewa->isHidden());
        // Read in buttonStates order: only imageOne, restore and help are enabled.
        EXPECT_EQ(buttonStates(editor()), (std::vector<int>{1, 0, 0, 0, 0, 0, 0, 0, 1, 1})) << "the undo-empty set";
        // Compared by data pointer: the workspace keeps the same buffer, not just equal pixels.
        EXPECT_EQ(cutWorkspace.cutSourceImage.data, source.data) << "the workspace keeps the picture";
        EXPECT_FALSE(editor().inputMat().empty());
    }
}

TEST_F(EditorUndoTest, UndoingACutReturnsToThePictureWithItsSelection) {
    cutMovedSelection();
    const CGRect selection = editor().userResizableViewa->frame();
    const cv::Mat cutSource = cutWorkspace.cutSourceImage;
    const cv::Mat result = editor().CurRes;

    undo(1);

    EXPECT_EQ(editor().OperateState, OperateForeground);
    // Only cutImage, restore and help are enabled, so the user can cut again or undo again.
    EXPECT_EQ(buttonStates(editor()), (std::vector<int>{0, 0, 1, 0, 0, 0, 0, 0, 1, 1})) << "undo-cut set, undo kept";
    EXPECT_EQ(editor().imageView()->image(), editor().copyforeUIImage);
    EXPECT_FALSE(editor().userResizableViewa->isHidden());
    EXPECT_EQ(editor().userResizableViewa->frame(), selection);
    // A new buffer is made, but NORM_INF of 0 below means every element equals the editor's input
    // picture.
    EXPECT_NE(cutWorkspace.cutSourceImage.data, cutSource.data) << "a fresh copy of the foreground";
    EXPECT_EQ(cv::norm(cutWorkspace.cutSourceImage, editor().inputMat(), cv::NORM_INF), 0);
    EXPECT_EQ(cutWorkspace.passCount, 0);
    EXPECT_FALSE(cutWorkspace.modelsReady);
    EXPECT_EQ(cutWorkspace.selectionState, SelectionNone);
    EXPECT_EQ(cutWorkspace.cutRect, cv::Rect(0, 0, 0, 0));
    EXPECT_EQ(cv::countNonZero(cutWorkspace.mask), 0);
    // The old result buffer stays until a later pass overwrites it.
    EXPECT_EQ(editor().CurRes.data, result.data) << "left for the next pass to replace";

    // A Cut with the rectangle moved segments the new rectangle from scratch.
    moveSelectionBy(-20, 0);
    ::testing::internal::CaptureStdout();
    cut();
    // The Cut writes exactly this one line to standard output, compared as a whole.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "<0... 0>\n");
    // The rectangle follows the selection after both moves, so the new Cut does not reuse the
    // first Cut's rectangle.
    EXPECT_EQ(cutWorkspace.cutRect, cv::Rect(140, 120, 320, 240));
    EXPECT_EQ(editor().OperateState, OperateCut);
    // More than 97 percent of the photo's object survives the second Cut.
    EXPECT_GT(keptFraction(pixelsOf(editor().imageView()->image()), photo_.object), 0.97);
}

TEST_F(EditorUndoTest, UndoIsNotOfferedForAPieceOrBeforeABlend) {
    cutMovedSelection();
    ui().tap("doneButton");
    ASSERT_EQ(editor().OperateState, OperatePiece);
    // After Done there is a piece and undo is disabled, so the tap that follows raises no alert.
    EXPECT_FALSE(editor().restoreButton()->isEnabled());
    ui().tap("restoreButton");
    EXPECT_FALSE(ui().topAlert());

    editor().addItemViewController_didFinishEnteringItem_buttonTag(nullptr, makePicture(640, 480, 5), 1);
    // A background chosen after Done sets the background state, and undo stays disabled until a
    // blend exists.
    ASSERT_EQ(editor().OperateState, OperateBackground);
    EXPECT_FALSE(editor().restoreButton()->isEnabled());
}

TEST_F(EditorUndoTest, UndoingABlendPutsThePieceBackOverAnEmptyBackground) {
    cutMovedSelection();
    ui().tap("doneButton");
    const cv::Mat background = makeTexturedPicture(cv::Size(640, 480), 5);
    blendOnto(background);
    const CGRect placed = editor().imageResizableView->frame();
    // The first blend's pixels and the picture to share are kept, to compare after undo and after
    // a second blend.
    const cv::Mat firstResult = pixelsOf(editor().backimageView()->image());
    const std::shared_ptr<UIImage> shared = GlobalData::shareData()->shareImage();

    undo(1);

    EXPECT_EQ(editor().OperateState, OperateBackground);
    // Only imageTwo and help are enabled, with the piece back in its old frame over an empty
    // background view.
    EXPECT_EQ(buttonStates(editor()), (std::vector<int>{0, 1, 0, 0, 0, 0, 0, 0, 0, 1})) << "the undo-blend set";
    EXPECT_FALSE(editor().backimageView()->image());
    EXPECT_FALSE(editor().imageResizableView->isHidden());
    EXPECT_EQ(editor().imageResizableView->frame(), placed);
    EXPECT_EQ(GlobalData::shareData()->shareImage(), shared) << "the blend stays the picture to share";

    // The same background again: the piece goes onto the unblended picture, as the first time.
    blendOnto(background);
    // Blending the same background again gives exactly the first result, so undo left no trace of
    // the old blend in the background.
    EXPECT_EQ(cv::norm(pixelsOf(editor().backimageView()->image()), firstResult, cv::NORM_INF), 0);
}

// Front Pic after a blend takes the hidden piece away before the picture source shows; backing
// out of it and undoing the blend must not leave the user stuck with a Blend that can only refuse.
TEST_F(EditorUndoTest, UndoingABlendAfterBackingOutOfFrontPicLeavesTheWayToANewForeground) {
    cutMovedSelection();
    ui().tap("doneButton");
    const cv::Mat background = makeTexturedPicture(cv::Size(640, 480), 5);
    blendOnto(background);
    // The blended image is kept to show that undo does not change the picture to share.
    const std::shared_ptr<UIImage> blended = editor().backimageView()->image();

    ui().tap("imageOneButton");
    ASSERT_TRUE(std::dynamic_pointer_cast<StubPicker>(ui().topViewController()));
    // The piece's view pointer is null once the segue has run.
    EXPECT_FALSE(editor().imageResizableView) << "the piece went with the segue";
    ui().tapBackButton();
    ASSERT_EQ(ui().topViewController(), session_.editor());

    undo(1);

    EXPECT_EQ(editor().OperateState, OperateBackground);
    // Only imageOne and help are enabled, and the background view is filled again with the
    // unblended background.
    EXPECT_EQ(buttonStates(editor()), (std::vector<int>{1, 0, 0, 0, 0, 0, 0, 0, 0, 1})) << "only Front Pic";
    const std::shared_ptr<UIImage> shown = editor().backimageView()->image();
    ASSERT_TRUE(shown) << "the work area is not left empty";
    EXPECT_EQ(cv::norm(pixelsOf(shown), background, cv::NORM_INF), 0) << "the background without the blend";
    EXPECT_EQ(cv::norm(cutWorkspace.cutBackgroundImage, background, cv::NORM_INF), 0);
    EXPECT_FALSE(editor().backimageView()->isHidden());
    EXPECT_EQ(GlobalData::shareData()->shareImage(), blended) << "the blend stays the picture to share";

    // Front Pic works: the picture source opens, and a picture chosen there starts the road again.
    ui().tap("imageOneButton");
    ASSERT_TRUE(std::dynamic_pointer_cast<StubPicker>(ui().topViewController()));
    // Tapping Front Pic again sets this flag before the picture source appears.
    EXPECT_TRUE(GlobalData::shareData()->iSBackorFore());
    // Tag 0 hands the picture over as a new foreground, which starts the road again with the
    // foreground button set.
    editor().addItemViewController_didFinishEnteringItem_buttonTag(nullptr, photo_.image, 0);
    EXPECT_EQ(editor().OperateState, OperateForeground);
    EXPECT_EQ(buttonStates(editor()), (std::vector<int>{0, 0, 1, 0, 0, 0, 0, 0, 1, 1})) << "the foreground set";
}

}  // namespace
