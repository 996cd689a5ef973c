// The whole application on its main road with scene pictures from the catalogue: foreground,
// Cut, Done, background, Blend, as a person taps through it.
#include "app/GlobalData.h"
#include "app/ImageListViewController.h"
#include "app/ImagePickerViewController.h"
#include "app/ViewController.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UISegmentedControl.h"
#include "tests/app/StartupTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class StartupRoad : public ::testing::Test {
protected:
    void SetUp() override {
        // Runs before the LaunchedApp is created, so its effect is in place when the application
        // starts.
        markAsReturningUser();
        app = std::make_unique<LaunchedApp>();
    }
    // Ends the application here; as the last-declared member, app would also be destroyed before
    // home and folder.
    void TearDown() override { app.reset(); }

    UIDriver& ui() { return app->ui(); }
    std::shared_ptr<UINavigationController> navigation() { return app->navigation(); }
    std::shared_ptr<ViewController> editor() { return app->editor(); }
    void screenshot(const std::string& name) {
        if (const char* dir = std::getenv("PELLORA_SCREENSHOT_DIR")) ui().screenshot(std::string(dir) + "/" + name);
    }

    // Opens the picture-source screen with the bar button, takes a scene from the catalogue and
    // confirms it.
    std::shared_ptr<UIImage> chooseScene(const std::string& button, int32_t category, int32_t index) {
        ui().tap(button);
        ui().advance(1);
        // Returns nullptr when the expected screen is not on top, so the caller's ASSERT on the
        // image fails instead of dereferencing a null screen.
        auto picker = std::dynamic_pointer_cast<ImagePickerViewController>(navigation()->topViewController());
        if (!picker) return nullptr;
        ui().tap("sceneButton");
        ui().advance(1);
        auto list = std::dynamic_pointer_cast<ImageListViewController>(navigation()->topViewController());
        if (!list) return nullptr;
        auto segments = std::dynamic_pointer_cast<UISegmentedControl>(list->outlet("segmentedControl"));
        const CGRect f = segments->convertRect_toView(segments->bounds(), nullptr);
        // The control is treated as four equal segments, and the tap goes to the centre of segment
        // number category: for a 300-point control, category 3 sits 300 × 3.5 / 4 = 262.5 points
        // from its left edge.
        ui().tapAt({f.origin.x + f.size.width * (category + 0.5f) / 4, CGRectGetMidY(f)});
        // Every button in the category's grid whose tag equals index is tapped.
        for (const auto& v : list->gridForCategory(category)->subviews())
            if (auto b = std::dynamic_pointer_cast<UIButton>(v); b && b->tag() == index) ui().tapView(b);
        ui().advance(1);
        // The image is read from the picker before Done returns to the editor and the picker goes
        // away.
        auto chosen = picker->photoImageView()->image();
        ui().tap("doneButton");
        ui().advance(1);
        return chosen;
    }

    // folder is declared before home, so its path exists when home is initialised from it.
    ScratchFolder folder;
    StartupHome home{folder.path()};
    std::unique_ptr<LaunchedApp> app;
};

TEST_F(StartupRoad, ForegroundCutDoneBackgroundBlendWithScenes) {
    // The coffee cup on its saucer as the object, a misty lake at dusk as the background.
    auto foreground = chooseScene("imageOneButton", 3, 0);
    ASSERT_EQ(foreground, UIImage::imageNamed("occaion0.jpg"));
    EXPECT_EQ(editor()->OperateState, OperateForeground);
    EXPECT_TRUE(editor()->cutImageButton()->isEnabled());
    screenshot("road-1-foreground.png");

    ui().tap("cutImageButton");
    ui().runUntilIdle(); // the pass runs on a worker and hands its result back
    EXPECT_EQ(editor()->OperateState, OperateCut);
    EXPECT_TRUE(editor()->doneButton()->isEnabled());
    screenshot("road-2-cut.png");

    ui().tap("doneButton");
    // The clock is moved one second so the state change and screen transition finish before the
    // checks.
    ui().advance(1);
    EXPECT_EQ(editor()->OperateState, OperatePiece);
    ASSERT_TRUE(editor()->imageTwoButton()->isEnabled());
    screenshot("road-3-piece.png");

    auto background = chooseScene("imageTwoButton", 0, 7);
    ASSERT_EQ(background, UIImage::imageNamed("logo8.jpg"));
    EXPECT_EQ(editor()->OperateState, OperateBackground);
    EXPECT_TRUE(editor()->blendImageButton()->isEnabled());
    screenshot("road-4-background.png");

    ui().tap("blendImageButton");
    // A second on the clock lets the blend finish and update the editor before the shared image is
    // read.
    ui().advance(1);
    EXPECT_EQ(editor()->OperateState, OperateBlended);
    auto shared = GlobalData::shareData()->shareImage();
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->size(), background->size()) << "the blend is the background's size";
    EXPECT_EQ(editor()->backimageView()->image(), shared);
    screenshot("road-5-blend.png");
}

} // namespace
