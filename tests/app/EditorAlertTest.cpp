// The editor's one-button alerts: localized title, message and button, the editor as delegate,
// and answering them changes nothing but the log.
#include "Vision/CutWorkspace.h"
#include "platform/foundation/NSBundle.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIImageView.h"
#include "tests/app/EditorSession.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One alert case: a label, the editor method that raises the alert, and the string-table key its
// message must come from.
struct AlertCase {
    const char* name;
    // A no-argument member function, called on the editor through ->*.
    void (ViewController::*show)();
    std::string messageKey;
};
// Names each case in gtest listings and failure output.
void PrintTo(const AlertCase& c, std::ostream* os) { *os << c.name; }

// The table's text for the key, which must have one (a missing entry would show the key).
std::string text(const std::string& key) {
    std::string value = NSLocalizedString(key);
    // The check records a failure but still returns the value, so the caller's comparison also
    // runs.
    EXPECT_NE(value, key) << "no text for " << key;
    return value;
}

class EditorAlert : public ::testing::TestWithParam<AlertCase> {};

TEST_P(EditorAlert, ShowsOneAlertAndItsAnswerChangesNothing) {
    const AlertCase& c = GetParam();
    // Each case runs once per language, in a fresh 480-point session, so a key missing from either
    // table fails.
    for (const char* language : {"en", "zh-Hans"}) {
        SCOPED_TRACE(language);
        EditorSession session({.screenHeight = 480, .language = language});
        auto editor = session.editor();
        // Hands over a 640x480 picture with tag 0, so the editor is in its foreground step with a
        // picture shown.
        editor->addItemViewController_didFinishEnteringItem_buttonTag(nullptr, makePicture(640, 480), 0);
        const auto buttonsBefore = buttonStates(*editor);
        const auto frameBefore = editor->imageView()->frame();
        // Cloned because a plain cv::Mat copy shares its data and would always compare equal.
        const cv::Mat maskBefore = cutWorkspace.mask.clone();

        (editor.get()->*c.show)();

        auto alerts = session.host().window()->alerts();
        ASSERT_EQ(alerts.size(), 1u);
        const auto& alert = alerts[0];
        EXPECT_EQ(alert->title(), text("Title"));
        EXPECT_EQ(alert->message(), text(c.messageKey));
        ASSERT_EQ(alert->numberOfButtons(), 1);
        EXPECT_EQ(alert->buttonTitleAtIndex(0), text("buttonTitle"));
        EXPECT_EQ(alert->cancelButtonIndex(), 0);
        EXPECT_EQ(alert->delegate(), std::static_pointer_cast<UIAlertViewDelegate>(editor));

        session.clearLog();
        session.ui().answerAlert(0);
        EXPECT_TRUE(session.host().window()->alerts().empty());
        // Answering leaves exactly one log line, the one naming button 0.
        EXPECT_EQ(session.countLog("msg:您点击的是第0个按钮!"), 1u);
        EXPECT_EQ(editor->OperateState, OperateForeground);
        EXPECT_EQ(buttonStates(*editor), buttonsBefore);
        EXPECT_EQ(editor->imageView()->frame(), frameBefore);
        EXPECT_FALSE(editor->imageView()->isHidden());
        // The comparison is nonzero wherever the masks differ, so a zero count means the mask is
        // unchanged.
        EXPECT_EQ(cv::countNonZero(cutWorkspace.mask != maskBefore), 0);
    }
}

// ShezhiAlert and ButtonForbid use the same "setting" message key.
INSTANTIATE_TEST_SUITE_P(
    Family, EditorAlert,
    ::testing::Values(AlertCase{"ROI", &ViewController::showWarningROI, "messageROI"},
                      AlertCase{"Cut", &ViewController::showWarningCut, "messageCut"},
                      AlertCase{"Done", &ViewController::showWarningDone, "messagedone"},
                      AlertCase{"ChoiceBack", &ViewController::showWarningchoiceback, "choicebackground"},
                      AlertCase{"Shezhi", &ViewController::showWarningshezhi, "setting"},
                      AlertCase{"ButtonForbid", &ViewController::showButtonForbid, "setting"},
                      AlertCase{"ChoiceFront", &ViewController::showWarningchoicefront, "choicefrontground"},
                      AlertCase{"FaceForbid", &ViewController::showFaceforbid, "noface"},
                      AlertCase{"ChangePicture", &ViewController::showchangepicture, "rechoice"},
                      AlertCase{"FaceBack", &ViewController::showFaceback, "backface"},
                      AlertCase{"FaceFront", &ViewController::showFacefront, "frontface"}),
    [](const ::testing::TestParamInfo<AlertCase>& info) { return std::string(info.param.name); });

}  // namespace
