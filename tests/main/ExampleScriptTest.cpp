// The example script on a fresh home, through the application's own screens: every step can be
// done, every picture it names is written, the blended result differs from the background only
// where the piece was placed, and the share screen saves it, as edited, to the album.
#include "app/AppDelegate.h"
#include "app/ViewController.h"
#include "main/MainStoryboard.h"
#include "main/UIApplicationMain.h"
#include "platform/foundation/NSBundle.h"
#include "platform/host/HeadlessHost.h"
#include "platform/host/ScriptRunner.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UINavigationController.h"
#include "tests/app/StartupTestSupport.h"
#include "tests/tools/CameraVideo.h"
#include "tests/tools/SourceTree.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

cv::Mat readPicture(const std::string& path) {
    return cv::imread(path, cv::IMREAD_COLOR | cv::IMREAD_IGNORE_ORIENTATION);
}

// 255 where any channel differs by more than the tolerance.
cv::Mat changedPixels(const cv::Mat& a, const cv::Mat& b, int tolerance) {
    cv::Mat diff;
    cv::absdiff(a, b, diff);
    std::vector<cv::Mat> channels;
    cv::split(diff, channels);
    cv::Mat most = cv::max(cv::max(channels[0], channels[1]), channels[2]);
    return most > tolerance;
}

// An example script run on a fresh home in a language, through the application's own screens;
// every picture it names must then be written.
class ExampleRun {
public:
    explicit ExampleRun(const char* language) : lang_("PELLORA_LANG", language) {
        NSBundle::mainBundle().reloadStringTables();
    }
    ~ExampleRun() { NSBundle::mainBundle().reloadStringTables(); }

    void run(const std::string& script) {
        ASSERT_TRUE(host.launch(std::make_shared<AppDelegate>(), storyboard_));
        ScriptRunner runner(host.driver(), folder / "pictures");
        addApplicationScriptSteps(runner);
        ASSERT_TRUE(runner.loadFile(sourcePath("examples/" + script))) << runner.error();
        ASSERT_TRUE(runner.run()) << runner.error();
        for (const auto& step : runner.steps()) {
            if (step.verb == "screenshot" || step.verb == "share-image") {
                EXPECT_TRUE(fs::is_regular_file(folder / ("pictures/" + step.arguments[0]))) << step.text;
            }
        }
    }

    ScratchFolder folder;

private:
    StartupHome home_{folder.path()};
    ScopedEnv lang_;
    std::shared_ptr<UIStoryboard> storyboard_ = MainStoryboard();

public:
    HeadlessHost host;
};

// The blended picture the example keeps: the rocket placed beside the horse, nothing else changed.
void expectTheRocketBesideTheHorse(ExampleRun& example) {
    HeadlessHost& host = example.host;
    ScratchFolder& folder = example.folder;

    auto navigation = std::dynamic_pointer_cast<UINavigationController>(host.window()->rootViewController());
    ASSERT_TRUE(navigation);
    auto editor = std::dynamic_pointer_cast<ViewController>(navigation->viewControllers().front());
    ASSERT_TRUE(editor);
    ASSERT_EQ(editor->OperateState, OperateBlended);
    ASSERT_TRUE(editor->imageResizableView);

    const cv::Mat result = readPicture(folder / "pictures/result.png");
    const cv::Mat background = readPicture(NSBundle::mainBundle().resourcePath() + "/aniamal16.jpg");
    ASSERT_FALSE(result.empty());
    ASSERT_EQ(result.size(), background.size()) << "the result is the background's size";

    // Where the piece went, in background pixels, as the editor placed it.
    const cv::Rect target = ViewController::blendTargetForOverlay(
                                CGSizeMake(background.cols, background.rows), editor->backimageView()->frame(),
                                editor->imageResizableView->frame(), background.cols, background.rows) &
                            cv::Rect(0, 0, background.cols, background.rows);
    ASSERT_GT(target.area(), 0);
    EXPECT_LT(target.area(), background.size().area() / 5) << "a piece, not the whole picture";

    // The pyramid's coarse levels carry the piece's edge a few pixels past its rectangle.
    const int spread = 24;
    const cv::Rect near = cv::Rect(target.x - spread, target.y - spread, target.width + 2 * spread,
                                   target.height + 2 * spread) &
                          cv::Rect(0, 0, background.cols, background.rows);
    const cv::Mat changed = changedPixels(result, background, 8);
    cv::Mat outside = changed.clone();
    outside(near).setTo(0);
    EXPECT_EQ(cv::countNonZero(outside), 0) << "nothing changed away from the piece";
    EXPECT_GT(cv::countNonZero(changed(target)), 0.3 * target.area()) << "the piece is there";
    // The middle of the piece's rectangle shows the rocket's pale body instead of the meadow.
    const cv::Rect middle(target.x + target.width / 3, target.y + target.height / 4, target.width / 3, target.height / 2);
    const auto brightness = [&](const cv::Mat& m) { return cv::sum(cv::mean(m(middle)))[0] / 3; };
    EXPECT_GT(brightness(result), brightness(background) + 25);
}

// The examples name what they tap in a way that holds in every language: each runs in both.
class ExampleScript : public ::testing::TestWithParam<const char*> {};

std::string languageName(const ::testing::TestParamInfo<const char*>& info) {
    return info.param[0] == 'e' ? "English" : "Chinese";
}

TEST_P(ExampleScript, CutsTheRocketAndBlendsItBesideTheHorse) {
    ExampleRun example(GetParam());
    ASSERT_NO_FATAL_FAILURE(example.run("cut-and-blend.script"));
    ASSERT_NO_FATAL_FAILURE(expectTheRocketBesideTheHorse(example));
    HeadlessHost& host = example.host;
    ScratchFolder& folder = example.folder;
    const cv::Mat result = readPicture(folder / "pictures/result.png");

    // The script edits the blend (levels, a turn to the right), goes on through Share and saves
    // the edited picture, the one to share, to the album.
    const cv::Mat edited = readPicture(folder / "pictures/edited.png");
    ASSERT_EQ(edited.size(), cv::Size(result.rows, result.cols)) << "turned a quarter";
    EXPECT_EQ(host.driver().topViewController()->storyboardIdentifier(), "share");
    std::vector<fs::path> album;
    for (const auto& entry : fs::directory_iterator(folder / "data/album")) album.push_back(entry.path());
    ASSERT_EQ(album.size(), 1u);
    const cv::Mat saved = readPicture(album[0].string());
    ASSERT_EQ(saved.size(), edited.size());
    EXPECT_EQ(cv::norm(saved, edited, cv::NORM_INF), 0) << "the album holds the edited picture";
}

// The same road from the camera, with a video of the rocket's scene standing in for it.
TEST_P(ExampleScript, StartsFromTheCameraWithAVideoAsTheDevice) {
    ExampleRun example(GetParam());
    const cv::Mat rocket = cv::imread(NSBundle::mainBundle().resourcePath() + "/logo1.jpg", cv::IMREAD_COLOR);
    ASSERT_FALSE(rocket.empty());
    const std::string video = example.folder / "rocket.avi";
    ASSERT_TRUE(writeCameraVideo(video, std::vector<cv::Mat>(30, rocket), 10));
    NSDictionary settings{{"Camera", nsdict({{"Device", nsstr(video)}})}};
    ASSERT_TRUE(NSPropertyListSerialization::writeToFile_atomically(settings, ComponentSettings::userSettingsPath(), true));
    ComponentSettings::shared().reload();

    ASSERT_NO_FATAL_FAILURE(example.run("camera-cut-and-blend.script"));
    EXPECT_FALSE(processHasFileOpen(video)) << "the camera is released";
    ASSERT_NO_FATAL_FAILURE(expectTheRocketBesideTheHorse(example));
}

INSTANTIATE_TEST_SUITE_P(Languages, ExampleScript, ::testing::Values("en", "zh-Hans"), languageName);

class TutorialScript : public ::testing::TestWithParam<const char*> {};

TEST_P(TutorialScript, RunsToItsEndInEitherLanguageAndReturnsToTheEditor) {
    ExampleRun example(GetParam());
    ASSERT_NO_FATAL_FAILURE(example.run("tutorial.script"));
    EXPECT_TRUE(std::dynamic_pointer_cast<ViewController>(example.host.driver().topViewController()));
}

INSTANTIATE_TEST_SUITE_P(Languages, TutorialScript, ::testing::Values("en", "zh-Hans"), languageName);

} // namespace
