// The editor's Help and Share lead to the tutorial and the share screen. Where a storyboard
// lacks the screen a tap only says so on the log, and the program goes on. With a storyboard that
// has the screen, the same tap performs the segue.
#include "app/EditorScene.h"
#include "app/ViewController.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UINavigationController.h"
#include "tests/app/StartupTestSupport.h"

#include <gtest/gtest.h>

namespace {

struct MissingScreenCase {
    const char* name;
    const char* button;   // outlet of the editor's top bar
    const char* segue;
    bool storyboardHasIt; // the main storyboard plus a scene for the segue
    const char* line;     // logged when the storyboard lacks the screen
};

void PrintTo(const MissingScreenCase& c, std::ostream* os) { *os << c.name; }

class MissingScreens : public ::testing::TestWithParam<MissingScreenCase> {
protected:
    void SetUp() override {
        markAsReturningUser();
    }

    ScratchFolder folder;
    StartupHome home{folder.path()};
};

TEST_P(MissingScreens, ATapLogsOnceOrPerformsTheSegue) {
    const MissingScreenCase& c = GetParam();
    auto board = MainStoryboard();
    if (c.storyboardHasIt) {
        board->addScene("destination", [] { return std::make_shared<UIViewController>(); });
        board->addSegue("editor", c.segue, "destination", UIStoryboardSegueKind::Push);
    }
    HeadlessHost host;
    ASSERT_TRUE(host.launch(std::make_shared<AppDelegate>(), board));
    UIDriver& ui = host.driver();
    auto navigation = std::dynamic_pointer_cast<UINavigationController>(host.window()->rootViewController());
    ASSERT_TRUE(navigation);
    auto editor = std::dynamic_pointer_cast<ViewController>(navigation->topViewController());
    ASSERT_TRUE(editor);
    // Share is enabled by a blend; the road there is the editor's own tests' business.
    editor->shareButton()->setEnabled(true);
    ASSERT_TRUE(ui.findBarButton(c.button)->isEnabled());

    for (int tap = 1; tap <= 2; ++tap) {
        SCOPED_TRACE("tap " + std::to_string(tap));
        LogCapture log;
        ASSERT_NO_THROW(ui.tap(c.button));
        ui.advance(1);
        if (c.storyboardHasIt) {
            EXPECT_FALSE(log.contains(c.line));
            EXPECT_EQ(navigation->viewControllers().size(), 2u);
            EXPECT_EQ(navigation->topViewController()->storyboardIdentifier(), "destination");
            ui.tapBackButton();
            ui.advance(1);
        } else {
            EXPECT_EQ(log.lines(), std::vector<std::string>{c.line}) << "one line and nothing else";
            EXPECT_EQ(navigation->viewControllers().size(), 1u);
            EXPECT_FALSE(navigation->presentedViewController());
            EXPECT_EQ(ui.topViewController(), editor);
        }
    }
}

constexpr const char* kHelpLine = "Help: the tutorial is not available in this build";
constexpr const char* kShareLine = "Share: the share screen is not available in this build";

INSTANTIATE_TEST_SUITE_P(
    TopBar, MissingScreens,
    ::testing::Values(MissingScreenCase{"HelpWithATutorial", "helpButton", kEditorHelpSegue, true, kHelpLine},
                      MissingScreenCase{"ShareWithAShareScreen", "shareButton", kEditorShareSegue, true, kShareLine}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
