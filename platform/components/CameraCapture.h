#pragma once
// The computer's camera: where it is, and a capture that reads its pictures on a worker thread
// for a picker to show.
//
//   const std::string device = CameraDevicePath();      // "" when this computer has none
//   auto capture = std::make_shared<CameraCapture>(device, [](const CameraCaptureReport& r) {
//       ...                                             // main thread: a picture, or the end
//   });
//   capture->start();          // the worker opens the device and reads the first picture
//   capture->setPaused(true);  // no further pictures for now (a photo is being looked at)
//   capture->stop();           // the worker stops and is joined; the device is released
//
// The device is the setting Camera -> Device when it is set: a V4L2 device node (/dev/video2, or
// one of its links under /dev/v4l) or a video file, Motion-JPEG in AVI. Unset, it is the first /dev/video<N> whose capabilities say it
// captures video. Finding it starts no stream: only the driver's capabilities are asked for, so
// the camera's light stays off and the question is quick.
//
// Pictures are asked for on the run loop's clock, kFrameInterval apart, by a timer; the newest
// one read wins when the main thread is slower than the device. A video file plays at its own
// frame rate by that clock, so with the manual clock a picture shows for a known time. While the
// worker opens the device and reads the first picture, and on the manual clock whenever it has
// a request in hand, it counts as a live worker of the run loop (RunLoop.h): runUntilIdle(true)
// returns once the picture asked for is shown.
//
// Every picture is held to the picture limit (UIImageMaximumPixelCount) before it is decoded: a
// video file's frames are read as stored and their JPEG headers checked as any picture file's; a
// device is refused before its stream starts when the frame size its driver agreed to is larger.
//
// The report of a device that cannot be opened, a file that is no such video, a picture past the
// limit, or a device that stops giving pictures (unplugged, taken by another program, a video
// file at its end), is the last one; the worker has then ended and released the device.
//
// Main thread, except the lookups of devices, which are safe on any thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class NSTimer;
class UIImage;

// The node or file to capture from; "" when there is none. A setting that names something that
// cannot be a camera (missing, a folder, a pipe, a device that captures no video) gives "" with
// a log line saying why.
std::string CameraDevicePath();

// The nodes video<N> of a folder (normally /dev), in number order.
std::vector<std::string> CameraDeviceNodes(const std::string& folder);

// Whether a V4L2 driver's answer says the node captures video: the node's own capabilities when
// the driver reports them (V4L2_CAP_DEVICE_CAPS), else those of the whole device.
bool CameraCapabilitiesCaptureVideo(uint32_t capabilities, uint32_t deviceCaps);

// Whether the node at the path is a V4L2 device that captures video. Asks the driver only.
bool CameraNodeCapturesVideo(const std::string& path);

struct CameraCaptureReport {
    enum class Kind {
        Picture,    // a picture, upright, at the device's own size, scale 1
        NotOpened,  // the device could not be opened, or gave no picture at all
        NotAVideo,  // the file is not a video that can be read, or gave no picture at all
        PastLimit,  // a picture larger than the picture limit came, and was not decoded
        Stopped,    // the device gave pictures, then no more
    };
    Kind kind = Kind::Picture;
    std::shared_ptr<UIImage> picture;
};

class CameraCapture : public std::enable_shared_from_this<CameraCapture> {
public:
    using Handler = std::function<void(const CameraCaptureReport& report)>;

    // How often a picture is asked for, in seconds of the run loop's clock.
    static constexpr double kFrameInterval = 1.0 / 30;

    CameraCapture(std::string device, Handler handler);
    // Stops and joins the worker.
    ~CameraCapture();
    CameraCapture(const CameraCapture&) = delete;
    CameraCapture& operator=(const CameraCapture&) = delete;

    // Starts the worker, which opens the device and reads the first picture. Once only.
    void start();
    // Paused, no picture is asked for; a video file does not move on meanwhile.
    void setPaused(bool paused);
    bool isPaused() const { return paused_; }
    // The worker stops (a read under way ends first) and is joined, and the device is released;
    // nothing is reported after this. Safe to call again.
    void stop();
    // Whether the worker runs with the device open or being opened.
    bool isRunning() const;

private:
    struct Shared;
    static void work(const std::shared_ptr<Shared>& shared);
    void ask();
    void scheduleTick();
    double playTime() const;

    std::shared_ptr<Shared> shared_;
    std::shared_ptr<NSTimer> tick_;
    bool started_ = false;
    bool paused_ = false;
    double played_ = 0;      // clock time played before the last resume
    double resumedAt_ = 0;   // the clock when playing last began
};
