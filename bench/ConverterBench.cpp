// The upright, capped redraw of a camera photo beside the plain library calls that do the same
// resampling and quarter turn.
#include "Vision/UIImageCVMatConverter.h"
#include "tests/tools/FixturePictures.h"

#include <benchmark/benchmark.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace {

// A 3264 x 2448 photo as the album hands it over: decoded from a JPEG, turned right by its flag.
const std::shared_ptr<UIImage>& cameraPhoto() {
    static const std::shared_ptr<UIImage> photo = [] {
        std::vector<uint8_t> jpeg;
        cv::Mat bgr;
        cv::cvtColor(makeTexturedPicture(cv::Size(3264, 2448), 5), bgr, cv::COLOR_RGB2BGR);
        cv::imencode(".jpg", bgr, jpeg, {cv::IMWRITE_JPEG_QUALITY, 90});
        auto decoded = UIImage::imageWithData(jpeg);
        return UIImage::imageWithCGImage_scale_orientation(decoded->CGImage(), 1, UIImageOrientationRight);
    }();
    return photo;
}

void BM_scaleAndRotateImage(benchmark::State& state) {
    const auto& photo = cameraPhoto();
    for (auto _ : state) {
        auto upright = UIImageCVMatConverter::scaleAndRotateImage(photo);
        benchmark::DoNotOptimize(upright);
    }
    state.SetLabel("3264x2448 flag 3 -> 563x750");
}
BENCHMARK(BM_scaleAndRotateImage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_cvResizeAreaThenRotate(benchmark::State& state) {
    const CGImageRef& bitmap = cameraPhoto()->CGImage();
    // The same pixels, read in place.
    const cv::Mat pixels(static_cast<int>(bitmap->height()), static_cast<int>(bitmap->width()), CV_8UC4,
                         const_cast<uint8_t*>(bitmap->bytes()), bitmap->bytesPerRow());
    cv::Mat small, turned;
    for (auto _ : state) {
        cv::resize(pixels, small, cv::Size(750, 562), 0, 0, cv::INTER_AREA);
        cv::rotate(small, turned, cv::ROTATE_90_CLOCKWISE);
        benchmark::DoNotOptimize(turned.data);
    }
}
BENCHMARK(BM_cvResizeAreaThenRotate)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
