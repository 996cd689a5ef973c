// Steps asked for in the wrong state: one alert with the step's message, the step's own button
// set where it applies one before its check, and nothing else changed.
#include "Vision/CutWorkspace.h"
#include "platform/foundation/NSBundle.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIImageView.h"
#include "tests/app/EditorSession.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// One refused step: the state forced before it, whether a background picture is handed over first,
// the action itself, the string-table key its single alert must show, and the button states
// expected afterwards.
struct GuardCase {
    const char* name;
    uint8_t state;
    bool background;  // a background picture was handed over before
    std::function<void(ViewController&)> step;
    const char* messageKey;
    std::vector<int> buttonsAfter;  // empty: as before the step
};
// Lets gtest print a case by its name in failure output rather than as raw bytes.
void PrintTo(const GuardCase& c, std::ostream* os) { *os << c.name; }

class EditorGuard : public ::testing::TestWithParam<GuardCase> {};

TEST_P(EditorGuard, RefusesWithOneAlert) {
    const GuardCase& c = GetParam();
    EditorSession session({.screenHeight = 480});
    auto editor = session.editor();
    editor->addItemViewController_didFinishEnteringItem_buttonTag(nullptr, makePicture(640, 480), 0);
    if (c.background) {
        // The background goes over with tag 1 while the editor is in OperatePiece, and it differs
        // in size from the 640 x 480 foreground.
        editor->OperateState = OperatePiece;
        editor->addItemViewController_didFinishEnteringItem_buttonTag(nullptr, makePicture(800, 500, 9), 1);
    }
    editor->OperateState = c.state;
    // Forced to 1 so that the step's own check decides; the last test shows that with 0 a Cut
    // returns without any alert.
    editor->iSValid = 1;
    const auto buttonsBefore = buttonStates(*editor);
    // Cloned because a cv::Mat copy shares its pixels, so a step that wrote in place would
    // otherwise change the snapshot too and hide the change.
    const cv::Mat mask = cutWorkspace.mask.clone();
    const cv::Mat background = cutWorkspace.cutBackgroundImage.clone();
    // Compared later as a shared_ptr, so the view must still hold the very same image object, not
    // just an equal picture.
    auto shownForeground = editor->imageView()->image();

    c.step(*editor);
    // Drains the UI queue so that an alert the step presents is on the window before the alerts
    // are counted.
    session.ui().runUntilIdle();

    auto alerts = session.host().window()->alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->message(), NSLocalizedString(c.messageKey));
    EXPECT_EQ(editor->OperateState, c.state);
    EXPECT_EQ(buttonStates(*editor), c.buttonsAfter.empty() ? buttonsBefore : c.buttonsAfter);
    // The != mask is 255 wherever the two masks differ, so a count of zero means the step left
    // every mask pixel as it was.
    EXPECT_EQ(cv::countNonZero(cutWorkspace.mask != mask), 0);
    EXPECT_EQ(cutWorkspace.passCount, 0);
    EXPECT_EQ(editor->imageView()->image(), shownForeground);
    // Empty when no background was handed over before the step; there is then nothing to compare
    // with.
    if (!background.empty()) {
        EXPECT_EQ(cv::norm(cutWorkspace.cutBackgroundImage, background, cv::NORM_INF), 0);
    }
}

// The sets Done and blend apply before their checks; they match the button states after a
// successful Done and a successful Blend on the editor's road.
const std::vector<int> kPieceSet = {0, 1, 0, 0, 0, 0, 0, 0, 0, 1};
const std::vector<int> kBlendSet = {1, 0, 0, 0, 0, 1, 1, 0, 1, 1};

INSTANTIATE_TEST_SUITE_P(
    Steps, EditorGuard,
    ::testing::Values(
        GuardCase{"CutWithoutBrush", OperateCut, false, [](ViewController& e) { e.GraphCutImage(); }, "messageROI", {}},
        GuardCase{"DoneBeforeCut", OperateForeground, false,
                  [](ViewController& e) { e.Done(nullptr); }, "messageCut", kPieceSet},
        GuardCase{"BlendWithoutBackground", OperatePiece, false,
                  [](ViewController& e) { e.blend(nullptr); }, "choicebackground", kBlendSet},
        GuardCase{"BlendBeforeDone", OperateCut, true,
                  [](ViewController& e) { e.blend(nullptr); }, "messagedone", kBlendSet}),
    [](const ::testing::TestParamInfo<GuardCase>& info) { return std::string(info.param.name); });

// With iSValid at 0 the Cut is refused without a word: no alert, and the buttons and state stay as
// they were.
TEST(EditorGuard, ACutThatMayNotStartDoesNothingAtAll) {
    EditorSession session({.screenHeight = 480});
    auto editor = session.editor();
    editor->addItemViewController_didFinishEnteringItem_buttonTag(nullptr, makePicture(640, 480), 0);
    editor->OperateState = OperateCut;
    editor->iSValid = 0;
    const auto buttons = buttonStates(*editor);
    editor->GraphCutImage();
    session.ui().runUntilIdle();
    EXPECT_TRUE(session.host().window()->alerts().empty());
    EXPECT_EQ(buttonStates(*editor), buttons);
    EXPECT_EQ(editor->OperateState, OperateCut);
}

}  // namespace
