// Finding the camera (the setting, else the first video capture node) and the capture that
// reads its pictures on a worker and hands them to the main thread by the run loop's clock.
// Video files written by OpenCV's own Motion-JPEG writer stand in for the camera.
#include "platform/components/CameraCapture.h"
#include "platform/components/ImagePickerController.h"
#include "platform/components/PhotoEditor.h"
#include "platform/foundation/NSException.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/UIImage.h"
#include "tests/platform/components/ComponentTestSupport.h"
#include "tests/tools/CameraVideo.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <linux/videodev2.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// ---- Finding the camera ----

TEST(CameraDevice, NodesAreVideoNumberedInNumberOrder) {
    ScratchFolder dev;
    for (const char* name : {"video10", "video2", "video0", "video", "videoX", "video1a", "radio0", "video-1"})
        std::ofstream(dev / name) << "";
    fs::create_directory(dev / "v4l");
    EXPECT_EQ(CameraDeviceNodes(dev.path()),
              (std::vector<std::string>{dev / "video0", dev / "video2", dev / "video10"}));
    EXPECT_TRUE(CameraDeviceNodes(dev / "missing").empty());
    // None of these is a device that answers as a camera.
    for (const auto& node : CameraDeviceNodes(dev.path())) EXPECT_FALSE(CameraNodeCapturesVideo(node)) << node;
}

TEST(CameraDevice, OnlyTheNodesOwnCapabilitiesCount) {
    struct Case {
        const char* what;
        uint32_t capabilities, deviceCaps;
        bool captures;
    };
    const uint32_t kDeviceCaps = V4L2_CAP_DEVICE_CAPS;
    const Case cases[] = {
        {"an old driver's capture node", V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING, 0, true},
        {"a camera's capture node", V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_META_CAPTURE | kDeviceCaps,
         V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING, true},
        // The same camera's second node: the device captures video, this node only metadata.
        {"a camera's metadata node", V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_META_CAPTURE | kDeviceCaps,
         V4L2_CAP_META_CAPTURE | V4L2_CAP_STREAMING, false},
        {"an output device", V4L2_CAP_VIDEO_OUTPUT, 0, false},
        {"a multi-planar capture device", V4L2_CAP_VIDEO_CAPTURE_MPLANE | kDeviceCaps, V4L2_CAP_VIDEO_CAPTURE_MPLANE, false},
        {"a radio tuner", V4L2_CAP_TUNER | V4L2_CAP_RADIO, 0, false},
    };
    for (const auto& c : cases) EXPECT_EQ(CameraCapabilitiesCaptureVideo(c.capabilities, c.deviceCaps), c.captures) << c.what;
}

TEST(CameraDevice, TheSettingNamesAVideoFileOrACaptureDevice) {
    ComponentHome home;
    const std::string video = home.folder() / "camera.avi";
    ASSERT_TRUE(writeCameraVideo(video, numberedFrames({64, 48}, 2), 5));
    const std::string fifo = home.folder() / "camera.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string device;
        bool available;
        const char* logged;
    };
    const Case cases[] = {
        {video, true, nullptr},
        {home.folder() / "missing.avi", false, "is not there"},
        {home.folder().path(), false, "neither a video capture device nor a video file"},
        // Opening a pipe waits for a writer: it must not be taken for a camera.
        {fifo, false, "neither a video capture device nor a video file"},
        {"/dev/null", false, "neither a video capture device nor a video file"},
    };
    for (const auto& c : cases) {
        home.writeUserSettings({{"Camera", dict({{"Device", str(c.device)}})}});
        LogCapture log;
        EXPECT_EQ(CameraDevicePath(), c.available ? c.device : "") << c.device;
        EXPECT_EQ(UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceTypeCamera), c.available)
            << c.device;
        if (c.logged) {
            EXPECT_TRUE(log.contains(c.logged)) << c.device;
        }
        auto picker = std::make_shared<UIImagePickerController>();
        if (c.available) {
            picker->setSourceType(UIImagePickerControllerSourceTypeCamera);
            EXPECT_EQ(picker->sourceType(), UIImagePickerControllerSourceTypeCamera);
        } else {
            EXPECT_THROW(picker->setSourceType(UIImagePickerControllerSourceTypeCamera), NSException) << c.device;
        }
    }
}

TEST(CameraDevice, UnsetItIsTheComputersOwnCamera) {
    ComponentHome home;  // the settings as shipped: no device named
    std::string first;
    for (const auto& node : CameraDeviceNodes("/dev"))
        if (first.empty() && CameraNodeCapturesVideo(node)) first = node;
    EXPECT_EQ(CameraDevicePath(), first);
    EXPECT_EQ(UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceTypeCamera), !first.empty());
}

// ---- The capture ----

// The run loop as the headless host keeps it: this thread is the main one, the clock manual.
class CameraCaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        loop.adoptCurrentThreadAsMain();
        loop.reset();
        loop.useManualClock();
    }
    void TearDown() override {
        loop.runUntilIdle(true);
        loop.reset();
    }

    std::shared_ptr<CameraCapture> makeCapture(const std::string& device) {
        return std::make_shared<CameraCapture>(device, [this](const CameraCaptureReport& r) { reports.push_back(r); });
    }
    std::string writeVideo(int frames, double framesPerSecond) {
        const std::string path = folder / "camera.avi";
        EXPECT_TRUE(writeCameraVideo(path, numberedFrames({96, 64}, frames), framesPerSecond));
        return path;
    }
    // Moves the clock on and waits for the picture asked for.
    void advance(double seconds) {
        loop.advance(seconds);
        loop.runUntilIdle(true);
    }
    // The frame numbers of the pictures reported, in order.
    std::vector<int> frames() const {
        std::vector<int> numbers;
        for (const auto& r : reports)
            if (r.kind == CameraCaptureReport::Kind::Picture) numbers.push_back(numberedFrameIndex(PhotoEditorPixelsOfImage(r.picture)));
        return numbers;
    }
    int lastFrame() const {
        const auto all = frames();
        return all.empty() ? -1 : all.back();
    }

    NSRunLoop& loop = NSRunLoop::mainRunLoop();
    ScratchFolder folder;
    std::vector<CameraCaptureReport> reports;
};

TEST_F(CameraCaptureTest, AVideoFilePlaysByTheClockAndStandsStillWhilePaused) {
    const std::string video = writeVideo(8, 2);  // a frame each half second
    auto capture = makeCapture(video);
    capture->start();
    loop.runUntilIdle(true);
    ASSERT_EQ(frames(), std::vector<int>{0}) << "the first picture comes at once";
    EXPECT_TRUE(processHasFileOpen(video));
    const auto& first = reports.front().picture;
    EXPECT_EQ(first->size(), CGSizeMake(96, 64));
    EXPECT_EQ(first->imageOrientation(), UIImageOrientationUp);
    EXPECT_EQ(first->scale(), 1);

    // Times stay clear of the frames' own: which tick lands on one is a matter of rounding.
    advance(0.45);
    EXPECT_EQ(frames(), std::vector<int>{0}) << "nothing new before the next frame is due";
    advance(0.1);
    EXPECT_EQ(lastFrame(), 1);
    advance(1.0);
    EXPECT_EQ(lastFrame(), 3);

    capture->setPaused(true);
    const size_t before = reports.size();
    advance(5);
    EXPECT_EQ(reports.size(), before) << "no pictures while paused";
    capture->setPaused(false);
    advance(0.5);
    EXPECT_EQ(lastFrame(), 4) << "the file went on from where it stood";

    const auto all = frames();
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end())) << "never an older picture after a newer one";
    capture->stop();
    EXPECT_FALSE(processHasFileOpen(video));
}

TEST_F(CameraCaptureTest, AFileAtItsEndReportsItsLastPictureThenStops) {
    const std::string video = writeVideo(3, 2);
    auto capture = makeCapture(video);
    capture->start();
    // Past the end in one step: the frames between are skipped, the last still comes.
    advance(10);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().kind, CameraCaptureReport::Kind::Stopped);
    EXPECT_EQ(lastFrame(), 2);
    EXPECT_FALSE(capture->isRunning());
    EXPECT_FALSE(processHasFileOpen(video)) << "released by the worker as it ended";
    const size_t count = reports.size();
    advance(1);
    EXPECT_EQ(reports.size(), count) << "the end is the last report";
}

TEST_F(CameraCaptureTest, WhatGivesNoPictureEndsAtOnceSayingWhy) {
    using Kind = CameraCaptureReport::Kind;
    struct Case {
        const char* what;
        std::function<std::string()> make;
        Kind kind;
        const char* log;
    };
    auto file = [&](const char* name, const std::string& bytes) {
        std::ofstream(folder / name, std::ios::binary) << bytes;
        return folder / name;
    };
    const Case cases[] = {
        {"bytes that are no video", [&] { return file("junk.avi", "RIFF....AVI not really"); }, Kind::NotAVideo, "not a Motion-JPEG video"},
        {"an empty file", [&] { return file("empty.avi", ""); }, Kind::NotAVideo, "not a Motion-JPEG video"},
        {"a picture", [&] {
             std::vector<uchar> jpeg;
             cv::imencode(".jpg", numberedFrames({96, 64}, 1)[0], jpeg);
             return file("photo.jpg", std::string(jpeg.begin(), jpeg.end()));
         }, Kind::NotAVideo, "not a Motion-JPEG video"},
        {"a video cut short in its first frame", [&] {
             const std::string video = writeVideo(3, 2);
             fs::resize_file(video, 4096);
             return video;
         }, Kind::NotAVideo, "not a Motion-JPEG video"},
        {"a file gone before the picker opened it", [&] { return folder / "gone.avi"; }, Kind::NotOpened, "cannot be opened"},
        {"a folder", [&] { return folder.path(); }, Kind::NotOpened, "cannot be opened"},
    };
    for (const auto& c : cases) {
        reports.clear();
        LogCapture log;
        const std::string device = c.make();
        auto capture = makeCapture(device);
        capture->start();
        loop.runUntilIdle(true);
        ASSERT_EQ(reports.size(), 1u) << c.what;
        EXPECT_EQ(reports[0].kind, c.kind) << c.what;
        EXPECT_FALSE(capture->isRunning()) << c.what;
        EXPECT_TRUE(log.contains(c.log)) << c.what;
        EXPECT_FALSE(processHasFileOpen(device)) << c.what;
        advance(1);
        EXPECT_EQ(reports.size(), 1u) << c.what;
    }
}

// A frame larger than the picture limit is never decoded, whatever its header claims: a few
// kilobytes claiming 12000 x 12000, or a real video past a low limit. Frames before it show.
TEST_F(CameraCaptureTest, AFramePastThePictureLimitEndsTheCaptureUndecoded) {
    struct Case {
        const char* what;
        uint64_t limit;  // 0: the default
        int claimedSide, fromFrame;  // the size the frames claim from that one on; 0: their own
        int pictures;  // shown before the end
    };
    const Case cases[] = {
        {"frames claiming 12000 x 12000", 0, 12000, 0, 0},
        {"real frames past a low limit", 96 * 64 - 1, 0, 0, 0},
        {"the third frame claiming 12000 x 12000", 0, 12000, 2, 2},
    };
    for (const auto& c : cases) {
        reports.clear();
        UIImageSetMaximumPixelCount(c.limit);
        const std::string video = writeVideo(4, 2);
        if (c.claimedSide) {
            ASSERT_TRUE(claimCameraVideoFrameSize(video, c.claimedSide, c.claimedSide, c.fromFrame)) << c.what;
        }
        LogCapture log;
        auto capture = makeCapture(video);
        capture->start();
        loop.runUntilIdle(true);
        for (int i = 0; i < 8 && capture->isRunning(); ++i) advance(0.5);
        ASSERT_FALSE(reports.empty()) << c.what;
        EXPECT_EQ(reports.back().kind, CameraCaptureReport::Kind::PastLimit) << c.what;
        EXPECT_EQ(static_cast<int>(frames().size()), c.pictures) << c.what;
        EXPECT_TRUE(log.contains("larger than the limit")) << c.what;
        EXPECT_FALSE(log.contains("cannot decode")) << c.what << ": refused before the decoder";
        EXPECT_FALSE(capture->isRunning()) << c.what;
        EXPECT_FALSE(processHasFileOpen(video)) << c.what;
        capture.reset();
        fs::remove(video);
    }
    UIImageSetMaximumPixelCount(0);
}

TEST_F(CameraCaptureTest, StoppingReleasesTheDeviceAndEndsTheReports) {
    const std::string video = writeVideo(8, 2);
    auto capture = makeCapture(video);
    capture->start();
    loop.runUntilIdle(true);
    ASSERT_TRUE(processHasFileOpen(video));
    // A request in hand as it stops: its picture is never reported.
    loop.advance(0.5);
    capture->stop();
    EXPECT_FALSE(capture->isRunning());
    EXPECT_FALSE(processHasFileOpen(video));
    const size_t count = reports.size();
    advance(2);
    EXPECT_EQ(reports.size(), count);
    EXPECT_EQ(loop.liveWorkerCount(), 0);

    // A capture let go without a stop is stopped as it goes.
    auto other = makeCapture(video);
    other->start();
    loop.runUntilIdle(true);
    ASSERT_TRUE(processHasFileOpen(video));
    other.reset();
    EXPECT_FALSE(processHasFileOpen(video));
}

} // namespace
