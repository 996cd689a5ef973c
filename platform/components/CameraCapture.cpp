#include "platform/components/CameraCapture.h"

#include "platform/components/ComponentSettings.h"
#include "platform/components/PhotoEditor.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/UIImage.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <dirent.h>
#include <exception>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <mutex>
#include <optional>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

constexpr const char* kDeviceSetting = "Camera.Device";

// A video file's frame rate when its header gives none that makes sense.
constexpr double kFallbackFrameRate = 25;

bool isCharacterDevice(const std::string& path) {
    struct stat st{};
    return stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

// The number N of a name "video<N>"; none for any other name.
std::optional<unsigned long> videoNodeNumber(const std::string& name) {
    constexpr size_t prefix = 5;  // "video"
    if (name.size() <= prefix || name.size() > prefix + 9 || name.compare(0, prefix, "video") != 0) return std::nullopt;
    unsigned long number = 0;
    for (size_t i = prefix; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return std::nullopt;
        number = number * 10 + static_cast<unsigned long>(name[i] - '0');
    }
    return number;
}

// R, G, B of a frame as a device gives it (B, G, R; gray or B, G, R, A from some devices).
std::shared_ptr<UIImage> pictureOfFrame(const cv::Mat& frame) {
    if (frame.empty() || frame.depth() != CV_8U) return nullptr;
    cv::Mat rgb;
    switch (frame.channels()) {
    case 1: cv::cvtColor(frame, rgb, cv::COLOR_GRAY2RGB); break;
    case 3: cv::cvtColor(frame, rgb, cv::COLOR_BGR2RGB); break;
    case 4: cv::cvtColor(frame, rgb, cv::COLOR_BGRA2RGB); break;
    default: return nullptr;
    }
    return PhotoEditorImageOfPixels(rgb, 1);
}

// What one request got from the device.
struct Read {
    std::shared_ptr<UIImage> picture;  // none when nothing new was due, or nothing could be read
    bool ended = false;
    bool pastLimit = false;  // ended on a picture larger than the picture limit, never decoded
};

// A video file's frame as it is stored, a JPEG: it passes the check every picture passes before
// it is decoded, so a few kilobytes claiming a huge size never reach the decoder.
Read readStoredFrame(const cv::Mat& stored) {
    Read read;
    if (stored.empty() || stored.depth() != CV_8U || !stored.isContinuous()) {
        read.ended = true;
        return read;
    }
    const uint8_t* bytes = stored.ptr<uint8_t>();
    const size_t count = stored.total() * stored.elemSize();
    if (UIImageDataIsPastPixelLimit(bytes, count)) {
        read.ended = read.pastLimit = true;
        return read;
    }
    read.picture = UIImage::imageWithData(std::vector<uint8_t>(bytes, bytes + count), 1);
    read.ended = !read.picture;
    return read;
}

// How a device was opened, or why not.
enum class Opened { Yes, NoDevice, NotAVideo, PastLimit };

// A device node is opened with the kernel's video interface, and refused before its stream starts
// when the frame size its driver agreed to is larger than the picture limit. A regular file must
// be Motion-JPEG in AVI, as OpenCV's own reader finds it (which gives the frame rate and count);
// its frames are then read undecoded through the FFmpeg reader, to be checked before decoding.
Opened openDevice(const std::string& path, cv::VideoCapture& capture, bool& isFile, double& frameRate,
                  int64_t& frameCount) {
    struct stat st{};
    if (stat(path.c_str(), &st) != 0) return Opened::NoDevice;
    isFile = S_ISREG(st.st_mode);
    if (S_ISCHR(st.st_mode)) {
        if (!capture.open(path, cv::CAP_V4L2)) return Opened::NoDevice;
        const double width = capture.get(cv::CAP_PROP_FRAME_WIDTH), height = capture.get(cv::CAP_PROP_FRAME_HEIGHT);
        if (width * height > static_cast<double>(UIImageMaximumPixelCount())) {
            NSLog("Camera: %s sends %g x %g pixels, more than the limit of %llu pixels", path.c_str(), width, height,
                  static_cast<unsigned long long>(UIImageMaximumPixelCount()));
            return Opened::PastLimit;
        }
        // A short queue: the picture read is the one the camera saw last, not one from before.
        capture.set(cv::CAP_PROP_BUFFERSIZE, 1);
        return Opened::Yes;
    }
    if (!isFile) return Opened::NoDevice;
    cv::VideoCapture motionJPEG;
    if (!motionJPEG.open(path, cv::CAP_OPENCV_MJPEG)) return Opened::NotAVideo;
    frameRate = motionJPEG.get(cv::CAP_PROP_FPS);
    const double count = motionJPEG.get(cv::CAP_PROP_FRAME_COUNT);
    frameCount = count >= 1 && count < 1e12 ? static_cast<int64_t>(count) : 0;
    motionJPEG.release();
    if (!capture.open(path, cv::CAP_FFMPEG) || !capture.set(cv::CAP_PROP_FORMAT, -1)) return Opened::NotAVideo;
    return Opened::Yes;
}

// A video file moves on to the frame due at the play time, skipping the frames in between
// undecoded; position is the frame read last (-1 before the first). Past its last frame (when
// the file says how many it has) it gives that frame, if not yet given, and ends.
Read readFileAt(cv::VideoCapture& capture, int64_t& position, double playTime, double frameRate, int64_t frameCount) {
    Read read;
    // The epsilon keeps a request that lands on a frame's time, by sums of intervals, on it.
    int64_t due = std::max<int64_t>(static_cast<int64_t>(std::floor(playTime * frameRate + 1e-6)), 0);
    if (frameCount > 0 && due >= frameCount) {
        read.ended = true;
        due = frameCount - 1;
    }
    const int64_t from = position;
    while (position < due) {
        if (!capture.grab()) {
            // The file is shorter than it said (cut short while shown): what was shown stays.
            read.ended = true;
            return read;
        }
        ++position;
    }
    cv::Mat stored;
    if (position > from) {
        const bool ended = read.ended;
        read = capture.retrieve(stored) ? readStoredFrame(stored) : Read{nullptr, true, false};
        read.ended = read.ended || ended;
    }
    return read;
}

Read readDevice(cv::VideoCapture& capture) {
    Read read;
    cv::Mat frame;
    if (capture.read(frame)) read.picture = pictureOfFrame(frame);
    read.ended = !read.picture;
    return read;
}

} // namespace

// ---- Finding the camera ----

std::vector<std::string> CameraDeviceNodes(const std::string& folder) {
    std::vector<std::pair<unsigned long, std::string>> found;
    if (DIR* dir = opendir(folder.c_str())) {
        while (struct dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (auto number = videoNodeNumber(name)) found.emplace_back(*number, folder + "/" + name);
        }
        closedir(dir);
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> nodes;
    nodes.reserve(found.size());
    for (auto& node : found) nodes.push_back(std::move(node.second));
    return nodes;
}

bool CameraCapabilitiesCaptureVideo(uint32_t capabilities, uint32_t deviceCaps) {
    // A camera often has a second node for its metadata; only the node's own capabilities tell.
    const uint32_t node = (capabilities & V4L2_CAP_DEVICE_CAPS) ? deviceCaps : capabilities;
    return (node & V4L2_CAP_VIDEO_CAPTURE) != 0;
}

bool CameraNodeCapturesVideo(const std::string& path) {
    if (!isCharacterDevice(path)) return false;
    const int fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    v4l2_capability answer{};
    int result;
    do {
        result = ioctl(fd, VIDIOC_QUERYCAP, &answer);
    } while (result == -1 && errno == EINTR);
    close(fd);
    return result == 0 && CameraCapabilitiesCaptureVideo(answer.capabilities, answer.device_caps);
}

std::string CameraDevicePath() {
    const std::string setting = ComponentSettings::shared().stringForKeyPath(kDeviceSetting);
    if (setting.empty()) {
        for (const auto& node : CameraDeviceNodes("/dev"))
            if (CameraNodeCapturesVideo(node)) return node;
        return {};
    }
    struct stat st{};
    if (stat(setting.c_str(), &st) != 0) {
        NSLog("Camera: the device %s named in the settings is not there", setting.c_str());
        return {};
    }
    if (S_ISREG(st.st_mode) || (S_ISCHR(st.st_mode) && CameraNodeCapturesVideo(setting))) return setting;
    NSLog("Camera: %s named in the settings is neither a video capture device nor a video file", setting.c_str());
    return {};
}

// ---- The capture ----

struct CameraCapture::Shared {
    Shared(std::string d, Handler h) : device(std::move(d)), handler(std::move(h)) {}

    const std::string device;
    Handler handler;     // main thread only; emptied by stop
    std::thread worker;  // main thread only

    std::mutex mutex;    // guards what follows
    std::condition_variable wake;
    bool stopping = false;
    bool running = false;
    bool holding = false;  // the run loop's worker activity, held while a request is in hand
    uint64_t asked = 0, taken = 0;
    double askedTime = 0;  // play time of the newest request
    std::shared_ptr<UIImage> newest;  // read, not yet handed to the main thread
    std::optional<CameraCaptureReport::Kind> end;  // comes after the pictures, once
    bool handBackPosted = false;

    void holdLocked() {
        if (holding) return;
        holding = true;
        NSRunLoop::mainRunLoop().beginWorkerActivity();
    }
    void releaseLocked() {
        if (!holding) return;
        holding = false;
        NSRunLoop::mainRunLoop().endWorkerActivity();
    }
    // One hand-back at a time: it takes whatever is newest when it runs.
    void postLocked(const std::shared_ptr<Shared>& self) {
        if (handBackPosted) return;
        handBackPosted = true;
        NSRunLoop::mainRunLoop().post([self] { self->deliver(); });
    }
    void deliver() {
        std::shared_ptr<UIImage> picture;
        std::optional<CameraCaptureReport::Kind> ending;
        {
            std::lock_guard<std::mutex> lock(mutex);
            handBackPosted = false;
            picture = std::exchange(newest, nullptr);
            ending = std::exchange(end, std::nullopt);
        }
        // A copy: the handler may stop the capture, which empties it.
        if (Handler h = handler; h && picture) h({CameraCaptureReport::Kind::Picture, picture});
        if (Handler h = handler; h && ending) h({*ending, nullptr});
    }
};

CameraCapture::CameraCapture(std::string device, Handler handler)
    : shared_(std::make_shared<Shared>(std::move(device), std::move(handler))) {}

CameraCapture::~CameraCapture() { stop(); }

void CameraCapture::start() {
    if (started_) return;
    started_ = true;
    played_ = 0;
    resumedAt_ = NSRunLoop::mainRunLoop().now();
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->asked = 1;  // the first picture
        shared_->askedTime = 0;
        shared_->running = true;
        shared_->holdLocked();
    }
    try {
        shared_->worker = std::thread([shared = shared_] { work(shared); });
    } catch (const std::exception& e) {
        NSLog("Camera: cannot start the worker: %s", e.what());
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->running = false;
        shared_->end = CameraCaptureReport::Kind::NotOpened;
        shared_->postLocked(shared_);
        shared_->releaseLocked();
        return;
    }
    if (!paused_) scheduleTick();
}

void CameraCapture::setPaused(bool paused) {
    if (paused == paused_) return;
    const double now = NSRunLoop::mainRunLoop().now();
    if (paused) {
        played_ += now - resumedAt_;
        if (tick_) tick_->invalidate();
        tick_ = nullptr;
    } else {
        resumedAt_ = now;
    }
    paused_ = paused;
    if (!paused_ && isRunning()) scheduleTick();
}

double CameraCapture::playTime() const {
    return paused_ ? played_ : played_ + (NSRunLoop::mainRunLoop().now() - resumedAt_);
}

void CameraCapture::scheduleTick() {
    if (tick_) tick_->invalidate();
    std::weak_ptr<CameraCapture> weak = weak_from_this();
    tick_ = NSTimer::scheduledTimerWithTimeInterval(kFrameInterval, [weak] {
        auto self = weak.lock();
        if (!self || self->paused_ || !self->isRunning()) return;
        self->ask();
        self->scheduleTick();
    });
}

void CameraCapture::ask() {
    // On the real clock the pictures never end: were each request a live worker, the next would
    // be due before the last came back and runUntilIdle(true) would never return. Only the
    // manual clock, which moves when told to, holds the loop for the picture it asked for.
    const bool hold = NSRunLoop::mainRunLoop().isManualClock();
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        if (!shared_->running || shared_->stopping) return;
        ++shared_->asked;
        shared_->askedTime = playTime();
        if (hold) shared_->holdLocked();
    }
    shared_->wake.notify_one();
}

void CameraCapture::stop() {
    if (tick_) tick_->invalidate();
    tick_ = nullptr;
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->stopping = true;
    }
    shared_->wake.notify_one();
    if (shared_->worker.joinable()) shared_->worker.join();
    shared_->handler = nullptr;
}

bool CameraCapture::isRunning() const {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->running;
}

void CameraCapture::work(const std::shared_ptr<Shared>& shared) {
    cv::VideoCapture capture;
    bool isFile = false;
    double frameRate = 0;
    int64_t frameCount = 0;
    Opened opened = Opened::NoDevice;
    try {
        opened = openDevice(shared->device, capture, isFile, frameRate, frameCount);
    } catch (const std::exception& e) {
        NSLog("Camera: %s: %s", shared->device.c_str(), e.what());
    }
    if (opened != Opened::Yes) {
        if (opened == Opened::NotAVideo) NSLog("Camera: %s is not a Motion-JPEG video in AVI", shared->device.c_str());
        else if (opened == Opened::NoDevice) NSLog("Camera: %s cannot be opened", shared->device.c_str());
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->end = opened == Opened::NotAVideo  ? CameraCaptureReport::Kind::NotAVideo
                      : opened == Opened::PastLimit ? CameraCaptureReport::Kind::PastLimit
                                                    : CameraCaptureReport::Kind::NotOpened;
        shared->postLocked(shared);
    } else {
        if (!(frameRate > 0 && frameRate <= 1000)) frameRate = kFallbackFrameRate;
        int64_t position = -1;
        bool gavePicture = false;
        for (;;) {
            double playTime;
            {
                std::unique_lock<std::mutex> lock(shared->mutex);
                shared->wake.wait(lock, [&] { return shared->stopping || shared->asked > shared->taken; });
                if (shared->stopping) break;
                shared->taken = shared->asked;
                playTime = shared->askedTime;
            }
            Read read;
            try {
                read = isFile ? readFileAt(capture, position, playTime, frameRate, frameCount) : readDevice(capture);
            } catch (const std::exception& e) {
                NSLog("Camera: %s: %s", shared->device.c_str(), e.what());
                read = {nullptr, true, false};
            }
            if (read.pastLimit)
                NSLog("Camera: %s gives a picture larger than the limit of %llu pixels; it is not read",
                      shared->device.c_str(), static_cast<unsigned long long>(UIImageMaximumPixelCount()));
            else if (read.ended)
                NSLog(gavePicture || read.picture ? "Camera: %s gives no more pictures" : "Camera: %s gives no picture",
                      shared->device.c_str());
            std::lock_guard<std::mutex> lock(shared->mutex);
            if (read.picture) {
                gavePicture = true;
                shared->newest = read.picture;
                shared->postLocked(shared);
            }
            if (read.ended) {
                shared->end = read.pastLimit ? CameraCaptureReport::Kind::PastLimit
                              : gavePicture  ? CameraCaptureReport::Kind::Stopped
                              : isFile       ? CameraCaptureReport::Kind::NotAVideo
                                             : CameraCaptureReport::Kind::NotOpened;
                shared->postLocked(shared);
                break;
            }
            if (shared->asked == shared->taken) shared->releaseLocked();
        }
    }
    // The device goes before anyone can see the worker has ended.
    capture.release();
    std::lock_guard<std::mutex> lock(shared->mutex);
    shared->running = false;
    shared->releaseLocked();
}
