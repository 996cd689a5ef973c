#pragma once
// Helpers for the graphics tests: reading pixels back and capturing log lines.
#include "platform/foundation/NSLog.h"
#include "platform/graphics/CGPixelLayout.h"
#include "platform/graphics/UIImage.h"

#include <opencv2/core.hpp>

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

// Straight R, G, B, A of one pixel of a bitmap (x right, y down from the first row).
inline cv::Vec4b rgbaAt(const CGImageRef& image, int x, int y) {
    CGPixelLayout layout;
    if (!image || !CGPixelLayoutFor(image->bitsPerPixel(), CGColorSpaceGetModel(image->colorSpace()),
                                    image->bitmapInfo(), false, layout))
        return {};
    uint8_t bgra[4];
    CGPixelRowToBGRA(layout, image->bytes() + y * image->bytesPerRow() + x * layout.bytesPerPixel, bgra, 1);
    return {bgra[2], bgra[1], bgra[0], bgra[3]};
}

// Every log line written while it lives.
class LogCapture {
public:
    LogCapture() {
        NSLogSetCaptureHook([this](const std::string& line) {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.push_back(line);
        });
    }
    ~LogCapture() { NSLogSetCaptureHook({}); }
    std::vector<std::string> lines() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    bool contains(const std::string& part) const {
        for (const std::string& l : lines())
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// The folder of the committed picture fixtures.
inline std::string graphicsFixture(const std::string& name) {
    const char* root = std::getenv("PELLORA_SOURCE_DIR");
    return std::string(root ? root : ".") + "/tests/platform/graphics/data/" + name;
}
