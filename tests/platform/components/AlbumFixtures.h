#pragma once
// Pictures for the photo album, made in code: JPEGs with an EXIF orientation, PNGs, broken files,
// and control over their modification times (the album lists newest first).
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

// A picture stored w x h whose top-left quarter is red and the rest blue, so turning shows.
inline cv::Mat albumPicture(int width, int height) {
    cv::Mat bgr(height, width, CV_8UC3, cv::Scalar(255, 0, 0));
    bgr(cv::Rect(0, 0, width / 2, height / 2)).setTo(cv::Scalar(0, 0, 255));
    return bgr;
}

// JPEG bytes with an EXIF block holding only the orientation tag (1..8).
inline std::vector<uint8_t> jpegWithOrientation(const cv::Mat& bgr, int orientation) {
    std::vector<uint8_t> jpeg;
    if (!cv::imencode(".jpg", bgr, jpeg) || jpeg.size() < 2) throw std::runtime_error("cannot encode");
    // Big-endian TIFF: header, one IFD with one SHORT entry (0x0112), no next IFD.
    const std::vector<uint8_t> tiff = {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1,
                                       0, static_cast<uint8_t>(orientation), 0, 0, 0, 0, 0, 0};
    std::vector<uint8_t> app1 = {0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0};
    app1.insert(app1.end(), tiff.begin(), tiff.end());
    const size_t length = app1.size() - 2;
    app1[2] = static_cast<uint8_t>(length >> 8);
    app1[3] = static_cast<uint8_t>(length & 0xFF);
    jpeg.insert(jpeg.begin() + 2, app1.begin(), app1.end()); // right after the start-of-image marker
    return jpeg;
}

inline std::vector<uint8_t> pngOf(const cv::Mat& bgr) {
    std::vector<uint8_t> png;
    cv::imencode(".png", bgr, png);
    return png;
}

inline void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// Sets the file's modification time to seconds since 1970.
inline void setModified(const std::string& path, int64_t seconds) {
    struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) throw std::runtime_error("utimensat failed");
}
