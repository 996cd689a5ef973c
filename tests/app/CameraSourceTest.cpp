// The picture source's Camera item in the running application, with a video file as the camera
// (Camera -> Device in the settings): the live picture, the shutter, Retake and Use Photo,
// Cancel, a camera that fails while shown, and the camera released whichever way the picker
// goes. Frame k of the videos is coloured by its number, with a white square top left.
#include "Vision/UIImageCVMatConverter.h"
#include "app/ImagePickerViewController.h"
#include "app/ViewController.h"
#include "platform/components/CameraCapture.h"
#include "platform/components/ImagePickerCameraViewController.h"
#include "platform/components/ImagePickerController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UINavigationController.h"
#include "tests/app/StartupTestSupport.h"
#include "tests/tools/CameraVideo.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Long enough for any push, pop, presentation or dismissal to finish. The camera starts as its
// picker starts to come up; at two frames a second, this shows frame 1, and the times the tests
// wait (whole half seconds) keep clear of the moments a frame changes.
constexpr double kTransition = 0.75;
// Frame k covers video time k/2 to (k+1)/2 seconds. Example: the camera starts as the picker comes
// up, so after the 0.75 s transition frame 1 shows, and after one more second (1.75 s) frame 3
// shows.
constexpr double kFramesPerSecond = 2;

using Phase = UIImagePickerCameraViewController::Phase;

class CameraSourceTest : public ::testing::Test {
protected:
    void SetUp() override { start("en"); }
    // The application is destroyed before the language variable goes, and the string tables are
    // then reloaded so the next test starts from the default language.
    void TearDown() override {
        app.reset();
        lang.reset();
        NSBundle::mainBundle().reloadStringTables();
    }

    // The application as a returning user sees it (no intro), in the given language.
    void start(const std::string& language) {
        // Any earlier application is destroyed first. The language is set and the string tables
        // are reloaded before the launch so the new application reads them, and
        // markAsReturningUser makes it skip the intro.
        app.reset();
        lang = std::make_unique<ScopedEnv>("PELLORA_LANG", language);
        NSBundle::mainBundle().reloadStringTables();
        markAsReturningUser();
        app = std::make_unique<LaunchedApp>();
    }

    // A numbered video, named as the camera in the user's settings.
    std::string useVideo(int frames, cv::Size size = {1000, 600}) {
        // Always writes the same file in the scratch folder, so a second call replaces the first
        // video. The path is returned for the open-file checks.
        const std::string path = folder / "camera.avi";
        EXPECT_TRUE(writeCameraVideo(path, numberedFrames(size, frames), kFramesPerSecond));
        useDevice(path);
        return path;
    }
    // Writes the user settings with Camera/Device and reloads ComponentSettings so the running
    // application picks up the device. A failed ASSERT here returns only from this helper.
    static void useDevice(const std::string& path) {
        NSDictionary settings{{"Camera", nsdict({{"Device", nsstr(path)}})}};
        ASSERT_TRUE(NSPropertyListSerialization::writeToFile_atomically(settings, ComponentSettings::userSettingsPath(), true));
        ComponentSettings::shared().reload();
    }

    UIDriver& ui() { return app->ui(); }
    std::shared_ptr<UINavigationController> navigation() { return app->navigation(); }
    std::shared_ptr<ViewController> editor() { return app->editor(); }
    // Returns null if the screen on top after the transition is not an image picker screen.
    std::shared_ptr<ImagePickerViewController> openForForeground() {
        ui().tap("imageOneButton");
        ui().advance(kTransition);
        return std::dynamic_pointer_cast<ImagePickerViewController>(navigation()->topViewController());
    }
    // Returns null when nothing is presented or the presented controller is not an image picker.
    std::shared_ptr<UIImagePickerController> presentedPicker() {
        return std::dynamic_pointer_cast<UIImagePickerController>(navigation()->presentedViewController());
    }
    // The Camera item, as a person taps it, and the camera screen once its first picture shows.
    std::shared_ptr<UIImagePickerCameraViewController> openCamera() {
        // Uses wait rather than a bare advance, so the run loop also delivers the first picture.
        // Returns null when no picker is presented.
        ui().tap("cameraButton");
        wait(kTransition);
        auto picker = presentedPicker();
        return picker ? std::dynamic_pointer_cast<UIImagePickerCameraViewController>(picker->topViewController()) : nullptr;
    }
    // Time passes; the picture due then shows.
    void wait(double seconds) {
        ui().advance(seconds);
        ui().runUntilIdle();
    }
    void tap(const std::string& caption) {
        // Unlike wait, this only advances time and does not run the loop until idle.
        ui().tap(caption);
        ui().advance(kTransition);
    }
    static int frameOf(const std::shared_ptr<UIImage>& picture) {
        // An absent picture gives -1, the same value FailureCase uses for no last frame.
        return picture ? numberedFrameIndex(UIImageCVMatConverter::cvMatFromUIImage(picture)) : -1;
    }
    bool showing(const std::string& caption) { return UIDriver::isShowing(ui().findView(caption)); }

    // The home is built inside the scratch folder, so the folder must be declared first.
    ScratchFolder folder;
    StartupHome home{folder.path()};
    std::unique_ptr<ScopedEnv> lang;
    std::unique_ptr<LaunchedApp> app;
};

TEST_F(CameraSourceTest, ThePhotoIsTheFrameShownAtTheShutterUprightAndCapped) {
    const std::string video = useVideo(10);
    auto screen = openForForeground();
    ASSERT_TRUE(screen);
    // Disabled first, so the next check shows that it is the camera's showing that enables it.
    screen->doneButton()->setEnabled(false);
    auto camera = openCamera();
    ASSERT_TRUE(camera);
    EXPECT_TRUE(screen->doneButton()->isEnabled()) << "the confirm button is enabled as the camera shows";
    EXPECT_TRUE(presentedPicker()->isNavigationBarHidden());
    EXPECT_EQ(camera->view()->frame(), app->host.window()->bounds()) << "the whole screen";
    EXPECT_EQ(camera->phase(), Phase::Live);
    // 0.75 s into the video, inside frame 1.
    EXPECT_EQ(frameOf(camera->shownPicture()), 1);
    EXPECT_TRUE(processHasFileOpen(video)) << "open while the picker shows";
    wait(1.0);
    EXPECT_EQ(frameOf(camera->shownPicture()), 3) << "the live picture moves on";

    // A tap without waiting: the phase changes at once.
    ui().tap("Take Photo");
    EXPECT_EQ(camera->phase(), Phase::Taken);
    EXPECT_TRUE(showing("Retake") && showing("Use Photo"));
    EXPECT_FALSE(showing("Take Photo") || showing("Cancel"));
    wait(1.0);
    // Video time has passed 2.75 s, yet the photo taken at frame 3 stays on screen.
    EXPECT_EQ(frameOf(camera->shownPicture()), 3) << "the photo stays while it is looked at";

    tap("Use Photo");
    EXPECT_EQ(navigation()->presentedViewController(), nullptr) << "the picker is dismissed";
    EXPECT_EQ(camera->capture(), nullptr);
    EXPECT_FALSE(processHasFileOpen(video)) << "the camera is released as the picker goes";
    auto shown = screen->photoImageView()->image();
    ASSERT_TRUE(shown);
    // The 1000 x 600 frames scale by 750 / 1000 = 0.75, giving 750 x 450.
    EXPECT_EQ(shown->size(), CGSizeMake(750, 450)) << "capped at 750 pixels, its shape kept";
    EXPECT_EQ(shown->imageOrientation(), UIImageOrientationUp);
    EXPECT_EQ(frameOf(shown), 3) << "the frame on screen at the shutter, upright";
    // The image view's frame follows adoptRectForUImage for the new photo.
    EXPECT_EQ(screen->photoImageView()->frame(), screen->adoptRectForUImage(shown));

    tap("doneButton");
    // Done hands the very same image to the editor, and its input matrix has the capped size.
    EXPECT_EQ(editor()->imageView()->image(), shown);
    EXPECT_EQ(editor()->inputMat().size(), cv::Size(750, 450));
}

TEST_F(CameraSourceTest, RetakeGoesBackToTheLivePictureThenUsePhotoTakesTheNewOne) {
    useVideo(10);
    auto screen = openForForeground();
    auto camera = openCamera();
    ASSERT_TRUE(camera);
    ui().tap("Take Photo");
    // The shutter at 0.75 s takes frame 1.
    ASSERT_EQ(frameOf(camera->shownPicture()), 1);
    wait(2.0);  // looking at the photo; the camera waits meanwhile
    ui().tap("Retake");
    EXPECT_EQ(camera->phase(), Phase::Live);
    EXPECT_TRUE(showing("Take Photo") && showing("Cancel"));
    EXPECT_FALSE(showing("Retake") || showing("Use Photo"));
    wait(1.0);
    // The video resumes from where it stopped: about 0.75 + 1 = 1.75 s, frame 3. Had it kept
    // running through the two-second look, it would be near 3.75 s, frame 7.
    EXPECT_EQ(frameOf(camera->shownPicture()), 3);
    ui().tap("Take Photo");
    tap("Use Photo");
    EXPECT_EQ(frameOf(screen->photoImageView()->image()), 3);
}

TEST_F(CameraSourceTest, TheSamePickerOpensTheCameraAgainAndCancelKeepsTheEarlierPhoto) {
    const std::string video = useVideo(10);
    auto screen = openForForeground();
    auto camera = openCamera();
    ASSERT_TRUE(camera);
    ui().tap("Take Photo");
    tap("Use Photo");
    auto earlier = screen->photoImageView()->image();
    ASSERT_EQ(frameOf(earlier), 1);
    // The screen keeps this picker after the first use, and a second opening must present the same
    // one.
    auto picker = screen->photoFromCameraPicker();
    ASSERT_TRUE(picker);

    auto again = openCamera();
    EXPECT_EQ(presentedPicker(), picker) << "made once, kept for the screen";
    EXPECT_EQ(again, camera);
    EXPECT_EQ(again->phase(), Phase::Live) << "nothing of the last showing is left";
    // Frame 1 again means the video restarted from its beginning when the camera reopened.
    EXPECT_EQ(frameOf(again->shownPicture()), 1) << "the camera opened anew";
    EXPECT_TRUE(processHasFileOpen(video));
    wait(1.0);
    // Cancel after a second of live picture; the photo shown before must be kept.
    tap("Cancel");
    EXPECT_EQ(navigation()->presentedViewController(), nullptr);
    EXPECT_FALSE(processHasFileOpen(video));
    EXPECT_EQ(screen->photoImageView()->image(), earlier) << "cancel keeps the earlier photo";
    tap("doneButton");
    EXPECT_EQ(editor()->imageView()->image(), earlier);
}

TEST_F(CameraSourceTest, TheCameraIsReleasedWhenTheApplicationGoesWithThePickerUp) {
    const std::string video = useVideo(10);
    openForForeground();
    ASSERT_TRUE(openCamera());
    ASSERT_TRUE(processHasFileOpen(video));
    // The application is destroyed while the picker is still up.
    app.reset();
    EXPECT_FALSE(processHasFileOpen(video));
    // No worker of the main run loop outlives the application.
    EXPECT_EQ(NSRunLoop::mainRunLoop().liveWorkerCount(), 0);
}

// A camera that fails as the picker opens it or while it shows: a message, Cancel, and the last
// picture it gave (when it gave one) still to take.
struct FailureCase {
    const char* name;
    std::function<std::string(const ScratchFolder&)> device;  // writes what stands for the camera
    const char* message;
    int lastFrame;  // the frame left to take; -1 for none
};

// Lets gtest print a case by its name.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class CameraFailure : public CameraSourceTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(CameraFailure, LeavesAMessageCancelAndTheLastPicture) {
    const FailureCase& c = GetParam();
    // The device is written into this test's own scratch folder.
    const std::string device = c.device(folder);
    useDevice(device);
    auto screen = openForForeground();
    // Captured before the camera opens, so the failure's log line is heard.
    LogCapture log;
    auto camera = openCamera();
    ASSERT_TRUE(camera) << "the camera's item opens the picker for whatever the settings name";
    // Two more seconds: 0.75 + 2 = 2.75 s is past the three-frame video's end at 1.5 s.
    wait(2.0);

    EXPECT_EQ(camera->phase(), Phase::Failed);
    auto message = std::dynamic_pointer_cast<UILabel>(camera->outlet("messageLabel"));
    ASSERT_TRUE(message);
    EXPECT_TRUE(UIDriver::isShowing(message));
    EXPECT_EQ(message->text(), c.message);
    EXPECT_EQ(camera->capture(), nullptr) << "a failed camera is released at once";
    EXPECT_FALSE(processHasFileOpen(device));
    EXPECT_TRUE(log.contains(device)) << "the log says which device";
    EXPECT_TRUE(showing("Cancel"));
    auto shutter = std::dynamic_pointer_cast<UIButton>(camera->outlet("shutterButton"));
    ASSERT_TRUE(shutter);
    // The shutter is enabled exactly when a last picture is left to take.
    EXPECT_EQ(shutter->isEnabled(), c.lastFrame >= 0);
    EXPECT_EQ(frameOf(camera->shownPicture()), c.lastFrame);

    // With a last picture: Retake returns to the failed state with its message, and Use Photo then
    // hands over that last frame.
    if (c.lastFrame >= 0) {
        ui().tap("Take Photo");
        ui().tap("Retake");
        EXPECT_EQ(camera->phase(), Phase::Failed) << "nothing live to go back to";
        EXPECT_EQ(message->text(), c.message);
        ui().tap("Take Photo");
        tap("Use Photo");
        EXPECT_EQ(frameOf(screen->photoImageView()->image()), c.lastFrame);
    } else {
        // Tapping a disabled button directly must leave the phase unchanged.
        ui().tapView(shutter);  // a disabled shutter takes nothing
        EXPECT_EQ(camera->phase(), Phase::Failed);
        tap("Cancel");
        EXPECT_EQ(screen->photoImageView()->image(), nullptr);
    }
    EXPECT_EQ(navigation()->presentedViewController(), nullptr);
}

const char* const kStopped = "The camera stopped sending pictures.";
const char* const kNotAVideo = "The file set as the camera is not a video the camera can read.";
const char* const kPastLimit = "The camera sends pictures larger than the limit.";

INSTANTIATE_TEST_SUITE_P(
    Devices, CameraFailure,
    ::testing::Values(
        // Three frames at two a second: over after 1.5 s, frame 2 the last.
        FailureCase{"VideoAtItsEnd",
                    [](const ScratchFolder& f) {
                        // Frames 0 to 2 at two a second.
                        writeCameraVideo(f / "short.avi", numberedFrames({400, 300}, 3), kFramesPerSecond);
                        return f / "short.avi";
                    },
                    kStopped, 2},
        FailureCase{"NotAVideo",
                    [](const ScratchFolder& f) {
                        std::ofstream(f / "notes.avi") << "these are notes, not a video";
                        return f / "notes.avi";
                    },
                    kNotAVideo, -1},
        // A few kilobytes whose frame headers claim 12000 x 12000 pixels: refused undecoded.
        FailureCase{"FramesClaimingAHugeSize",
                    [](const ScratchFolder& f) {
                        writeCameraVideo(f / "huge.avi", numberedFrames({160, 120}, 4), kFramesPerSecond);
                        // Only the frame headers are changed, so the file stays small.
                        claimCameraVideoFrameSize(f / "huge.avi", 12000, 12000);
                        return f / "huge.avi";
                    },
                    kPastLimit, -1},
        FailureCase{"RealFramesPastALowLimit",
                    [](const ScratchFolder& f) {
                        writeCameraVideo(f / "real.avi", numberedFrames({160, 120}, 4), kFramesPerSecond);
                        // Lowers the limit to 10000 pixels, below the 160 x 120 = 19200 of the
                        // real frames.
                        UIImageSetMaximumPixelCount(100 * 100);
                        return f / "real.avi";
                    },
                    kPastLimit, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// One language's captions for the four buttons and the two failure messages, as the camera screen
// shows them.
struct CaptionCase {
    const char* language;
    const char *cancel, *take, *retake, *use;
    const char *notAVideo, *pastLimit;
};

void PrintTo(const CaptionCase& c, std::ostream* os) { *os << c.language; }

class CameraCaptions : public CameraSourceTest, public ::testing::WithParamInterface<CaptionCase> {
protected:
    // Starts the application in the case's language instead of English.
    void SetUp() override { start(GetParam().language); }
};

TEST_P(CameraCaptions, AreThePhonesOwnInEitherLanguage) {
    const CaptionCase& c = GetParam();
    useVideo(10, {320, 240});
    openForForeground();
    auto camera = openCamera();
    ASSERT_TRUE(camera);
    // What shows the caption is the button's title, inside the button.
    auto shows = [&](const char* caption, const char* button) {
        auto outlet = std::dynamic_pointer_cast<UIView>(camera->outlet(button));
        for (auto view = ui().findView(caption); view; view = view->superview())
            if (view == outlet) return UIDriver::isShowing(view);
        return false;
    };
    EXPECT_TRUE(shows(c.cancel, "cancelButton"));
    EXPECT_TRUE(shows(c.take, "shutterButton"));
    // Taken without waiting, so the Retake and Use Photo captions are checked at once.
    ui().tap(c.take);
    EXPECT_TRUE(shows(c.retake, "retakeButton"));
    EXPECT_TRUE(shows(c.use, "usePhotoButton"));
    tap(c.use);
    EXPECT_EQ(navigation()->presentedViewController(), nullptr);

    // The failures' messages, each as the camera screen shows it.
    std::ofstream(folder / "notes.avi") << "these are notes, not a video";
    // Two frames, whose headers are then made to claim 12000 x 12000 pixels.
    writeCameraVideo(folder / "huge.avi", numberedFrames({160, 120}, 2), kFramesPerSecond);
    ASSERT_TRUE(claimCameraVideoFrameSize(folder / "huge.avi", 12000, 12000));
    // For each failing device: point the settings at it, reopen the camera, wait for the failure,
    // check the message, then cancel.
    for (const auto& [device, message] : {std::pair{folder / "notes.avi", c.notAVideo}, std::pair{folder / "huge.avi", c.pastLimit}}) {
        useDevice(device);
        // The picker was dismissed above; the same one is presented again for the new device.
        camera = openCamera();
        ASSERT_TRUE(camera);
        wait(1.0);
        EXPECT_TRUE(showing(message)) << message;
        tap(c.cancel);
    }
}

// Names the two instances English and Chinese from their language code.
INSTANTIATE_TEST_SUITE_P(Languages, CameraCaptions,
                         ::testing::Values(CaptionCase{"en", "Cancel", "Take Photo", "Retake", "Use Photo",
                                                       "The file set as the camera is not a video the camera can read.",
                                                       "The camera sends pictures larger than the limit."},
                                           CaptionCase{"zh-Hans", "取消", "拍照", "重拍", "使用照片",
                                                       "设为相机的文件不是相机能读取的视频。", "相机传送的画面大于限制。"}),
                         [](const auto& info) { return std::string(info.param.language) == "en" ? "English" : "Chinese"; });

} // namespace
