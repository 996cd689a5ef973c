#include "tests/tools/CameraVideo.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

bool writeCameraVideo(const std::string& path, const std::vector<cv::Mat>& frames, double framesPerSecond) {
    if (frames.empty()) return false;
    // The writer takes its frame size from the first frame only.
    cv::VideoWriter writer(path, cv::CAP_OPENCV_MJPEG, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), framesPerSecond,
                           frames.front().size());
    if (!writer.isOpened()) return false;
    for (const auto& frame : frames) writer.write(frame);
    writer.release();
    return true;
}

bool claimCameraVideoFrameSize(const std::string& path, int width, int height, int fromFrame) {
    std::vector<uint8_t> d;
    {
        std::ifstream in(path, std::ios::binary);
        // The whole file is read into memory and patched there; a missing or empty file finds no
        // frame, so the call returns false.
        d.assign(std::istreambuf_iterator<char>(in), {});
    }
    auto put16BE = [&](size_t at, int v) { d[at] = uint8_t(v >> 8), d[at + 1] = uint8_t(v); };
    auto put16LE = [&](size_t at, int v) { d[at] = uint8_t(v), d[at + 1] = uint8_t(v >> 8); };
    auto put32LE = [&](size_t at, int v) { put16LE(at, v), put16LE(at + 2, 0); };
    // Finds the first place the four bytes occur anywhere in the file and returns the offset past
    // them and the 4-byte size, where the chunk's fields begin.
    auto chunk = [&](const char* id) {
        for (size_t i = 0; i + 8 < d.size(); ++i)
            if (std::memcmp(&d[i], id, 4) == 0) return i + 8; // the chunk's data
        return std::string::npos;
    };
    // Each frame is a JPEG: walk its segments from the start marker to the frame header.
    int frame = 0;
    for (size_t i = 0; i + 3 < d.size(); ++i) {
        if (!(d[i] == 0xFF && d[i + 1] == 0xD8 && d[i + 2] == 0xFF)) continue;
        size_t at = i + 2;
        // Each JPEG segment is 0xFF, a marker byte and a big-endian length that counts itself but
        // not the marker, hence the 2 added; the walk stops at the baseline frame header (0xC0) or
        // the start of scan (0xDA).
        while (at + 9 < d.size() && d[at] == 0xFF && d[at + 1] != 0xC0 && d[at + 1] != 0xDA)
            at += 2 + (size_t(d[at + 2]) << 8 | d[at + 3]);
        // Reaching the scan, a non-marker byte or the end before a frame header fails the whole
        // call, and the file is left as it was.
        if (at + 9 >= d.size() || d[at] != 0xFF || d[at + 1] != 0xC0) return false;
        // After the header's length comes one byte of precision, then height and width, two bytes
        // each.
        if (frame++ >= fromFrame) put16BE(at + 5, height), put16BE(at + 7, width);
        // Scanning goes on past this header, so the next frame's start marker is found.
        i = at;
    }
    // With fromFrame 2 the file must hold at least three frames.
    if (frame <= fromFrame) return false;
    if (fromFrame == 0) {
        const size_t avih = chunk("avih"), strh = chunk("strh"), strf = chunk("strf");
        if (avih == std::string::npos || strh == std::string::npos || strf == std::string::npos) return false;
        // put32LE writes the low 16 bits and zeroes the high two bytes, matching the 65535 limit
        // on each side.
        put32LE(avih + 32, width), put32LE(avih + 36, height);
        put16LE(strh + 52, width), put16LE(strh + 54, height);  // the frame's right and bottom
        put32LE(strf + 4, width), put32LE(strf + 8, height);
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(d.data()), static_cast<std::streamsize>(d.size()));
    return static_cast<bool>(out);
}

cv::Vec3b numberedFrameColour(int k) {
    // For k = 7 this is R 110, G 80, B 235; any two colours differ by at least 45 in red or 50 in
    // green, well past the 15 per channel that numberedFrameIndex allows.
    return {static_cast<uchar>(20 + 45 * (k % 5)), static_cast<uchar>(30 + 50 * (k / 5)), 235};
}

std::vector<cv::Mat> numberedFrames(cv::Size size, int count) {
    std::vector<cv::Mat> frames;
    const int side = size.width / 6;
    for (int k = 0; k < count; ++k) {
        const cv::Vec3b rgb = numberedFrameColour(k);
        // Scalar is given in the Mat's B, G, R order, so the colour is reversed here.
        cv::Mat frame(size, CV_8UC3, cv::Scalar(rgb[2], rgb[1], rgb[0]));
        cv::rectangle(frame, cv::Rect(0, 0, side, side), cv::Scalar::all(255), cv::FILLED);
        frames.push_back(frame);
    }
    return frames;
}

int numberedFrameIndex(const cv::Mat& rgb) {
    if (rgb.empty() || rgb.type() != CV_8UC3) return -1;
    const int side = rgb.cols / 6;
    // Samples the middle of the white square and the point mirrored through the centre; a frame
    // turned upside down has colour under the first sample and is rejected.
    const cv::Vec3b corner = rgb.at<cv::Vec3b>(side / 2, side / 2);
    const cv::Vec3b opposite = rgb.at<cv::Vec3b>(rgb.rows - 1 - side / 2, rgb.cols - 1 - side / 2);
    if (corner[0] < 200 || corner[1] < 200 || corner[2] < 200) return -1;
    const cv::Vec3b middle = rgb.at<cv::Vec3b>(rgb.rows / 2, rgb.cols / 2);
    for (int k = 0; k < 20; ++k) {
        const cv::Vec3b want = numberedFrameColour(k);
        auto near = [](const cv::Vec3b& a, const cv::Vec3b& b) {
            for (int c = 0; c < 3; ++c)
                if (std::abs(int(a[c]) - int(b[c])) > 15) return false;
            return true;
        };
        // The centre and the far corner must both match the same k.
        if (near(middle, want) && near(opposite, want)) return k;
    }
    return -1;
}

bool processHasFileOpen(const std::string& path) {
    std::error_code error;
    const fs::path wanted = fs::weakly_canonical(path, error);
    // An error, such as no /proc, leaves the iterator empty and the answer false; each
    // descriptor's link target is compared with the canonical path.
    for (const auto& entry : fs::directory_iterator("/proc/self/fd", error)) {
        std::error_code ignored;
        const fs::path target = fs::read_symlink(entry.path(), ignored);
        if (!ignored && target == wanted) return true;
    }
    return false;
}
