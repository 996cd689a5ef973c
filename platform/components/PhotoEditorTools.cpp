#include "platform/components/PhotoEditorTools.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// The darkest and lightest values of a channel once kAutoLevelsClipFraction of its pixels is
// left out at each end.
std::pair<int, int> clippedRange(const cv::Mat& channel) {
    std::array<size_t, 256> histogram{};
    for (int y = 0; y < channel.rows; ++y) {
        const uint8_t* row = channel.ptr<uint8_t>(y);
        for (int x = 0; x < channel.cols; ++x) ++histogram[row[x]];
    }
    const size_t total = channel.total();
    const auto skip = static_cast<size_t>(static_cast<double>(total) * kAutoLevelsClipFraction);
    int low = 0, high = 255;
    for (size_t seen = 0; low < 255 && (seen += histogram[low]) <= skip;) ++low;
    for (size_t seen = 0; high > 0 && (seen += histogram[high]) <= skip;) --high;
    return {low, high};
}

// Each colour channel stretched on its own so that its clipped range fills 0..255. A flat
// channel (one value) stays as it is: there is nothing to stretch.
cv::Mat autoLevels(const cv::Mat& picture) {
    std::vector<cv::Mat> channels;
    cv::split(picture, channels);
    for (size_t c = 0; c < channels.size(); ++c) {
        const auto [low, high] = clippedRange(channels[c]);
        if (high <= low) continue;
        const double gain = 255.0 / (high - low);
        channels[c].convertTo(channels[c], CV_8U, gain, -gain * low);
    }
    cv::Mat result;
    cv::merge(channels, result);
    return result;
}

}  // namespace

cv::Rect pixelRectForFraction(cv::Size picture, const cv::Rect2d& fraction) {
    if (picture.width <= 0 || picture.height <= 0) return cv::Rect();
    auto unit = [](double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; };
    const double x0 = unit(fraction.x), y0 = unit(fraction.y);
    const double x1 = unit(fraction.x + fraction.width), y1 = unit(fraction.y + fraction.height);
    // Origin and size are rounded each on its own, so that the size keeps the proportions asked
    // for as closely as whole pixels allow.
    const int left = std::min(static_cast<int>(std::lround(x0 * picture.width)), picture.width - 1);
    const int top = std::min(static_cast<int>(std::lround(y0 * picture.height)), picture.height - 1);
    const int width = std::clamp(static_cast<int>(std::lround((x1 - x0) * picture.width)), 1, picture.width - left);
    const int height = std::clamp(static_cast<int>(std::lround((y1 - y0) * picture.height)), 1, picture.height - top);
    return cv::Rect(left, top, width, height);
}

cv::Rect2d centredCropForProportions(cv::Size picture, double width, double height) {
    const cv::Rect2d whole(0, 0, 1, 1);
    if (!(width > 0 && height > 0 && std::isfinite(width) && std::isfinite(height)) || picture.area() <= 0)
        return whole;
    const double wanted = width / height;
    const double actual = static_cast<double>(picture.width) / picture.height;
    if (wanted < actual) {
        const double w = wanted / actual;  // narrower: full height
        return {(1 - w) / 2, 0, w, 1};
    }
    const double h = actual / wanted;      // wider: full width
    return {0, (1 - h) / 2, 1, h};
}

cv::Mat applyPhotoEdit(const cv::Mat& picture, const PhotoEdit& edit) {
    if (picture.empty()) return cv::Mat();
    CV_Assert(picture.depth() == CV_8U);
    cv::Mat result;
    switch (edit.kind) {
    case PhotoEdit::Kind::TurnLeft: cv::rotate(picture, result, cv::ROTATE_90_COUNTERCLOCKWISE); break;
    case PhotoEdit::Kind::TurnRight: cv::rotate(picture, result, cv::ROTATE_90_CLOCKWISE); break;
    case PhotoEdit::Kind::Mirror: cv::flip(picture, result, 1); break;
    case PhotoEdit::Kind::Crop: result = picture(pixelRectForFraction(picture.size(), edit.crop)).clone(); break;
    case PhotoEdit::Kind::AutoLevels: result = autoLevels(picture); break;
    case PhotoEdit::Kind::Adjust: {
        const double contrast = std::isfinite(edit.contrast) ? std::clamp(edit.contrast, 0.0, 4.0) : 1.0;
        const double brightness = std::isfinite(edit.brightness) ? std::clamp(edit.brightness, -255.0, 255.0) : 0.0;
        // Contrast pivots on mid-grey so that it does not also brighten or darken.
        picture.convertTo(result, CV_8U, contrast, 127.5 * (1 - contrast) + brightness);
        break;
    }
    }
    return result;
}
