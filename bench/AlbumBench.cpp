// The photo library over an album of 100 phone photos (4032 x 3024 JPEG), through the headless
// host, beside the library's own decode of one of them: how soon the screen is up, how soon the
// cells in view show their thumbnails with an empty and with a filled thumbnail cache, and the
// longest the main thread is held while they load.
#include "platform/components/ImagePickerController.h"
#include "platform/components/ThumbnailCache.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/PictureHeader.h"
#include "platform/graphics/UIImage.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/UIWindow.h"

#include <benchmark/benchmark.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using CellState = UIImagePickerAlbumViewController::CellState;

constexpr int kPhotos = 100;

// A phone photo's worth of detail: soft shapes over gradients with fine grain; at quality 92 a
// 4032 x 3024 picture makes a file of about 4 MB, as phone cameras do.
cv::Mat photoLike(cv::Size size, uint64_t seed) {
    cv::RNG rng(seed);
    cv::Mat picture(size, CV_8UC3);
    for (int y = 0; y < size.height; ++y) {
        auto* row = picture.ptr<cv::Vec3b>(y);
        for (int x = 0; x < size.width; ++x)
            row[x] = cv::Vec3b(static_cast<uchar>(60 + 120.0 * y / size.height),
                               static_cast<uchar>(90 + 80.0 * x / size.width),
                               static_cast<uchar>(140 - 60.0 * y / size.height));
    }
    for (int i = 0; i < 60; ++i) {
        const cv::Point at(rng.uniform(0, size.width), rng.uniform(0, size.height));
        const cv::Scalar colour(rng.uniform(0, 255), rng.uniform(0, 255), rng.uniform(0, 255));
        if (i % 2) cv::circle(picture, at, rng.uniform(40, 600), colour, cv::FILLED, cv::LINE_AA);
        else cv::rectangle(picture, cv::Rect(at, cv::Size(rng.uniform(40, 900), rng.uniform(40, 900))), colour, cv::FILLED);
    }
    cv::GaussianBlur(picture, picture, cv::Size(0, 0), 6);
    cv::Mat grain(size, CV_16SC3), wide;
    rng.fill(grain, cv::RNG::NORMAL, cv::Scalar::all(0), cv::Scalar::all(8));
    picture.convertTo(wide, CV_16SC3);
    wide += grain;
    wide.convertTo(picture, CV_8UC3);
    return picture;
}

// A home folder with the album, made once per run and removed at exit.
class Album {
public:
    static Album& shared() {
        static Album album;
        return album;
    }
    const std::string& firstPhoto() const { return first_; }
    size_t averageFileBytes() const { return bytes_; }
    std::string cacheFolder() const { return home_ + "/cache"; }

private:
    Album() {
        std::string pattern = (fs::temp_directory_path() / "pellora-album-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        home_ = pattern;
        setenv("PELLORA_HOME", home_.c_str(), 1);
        const std::string album = PhotoAlbumDirectory();
        fs::create_directories(album);
        // A few distinct photo-like pictures, each written many times under its own name: every
        // file is decoded and cached on its own, as in a real album.
        std::vector<std::vector<uint8_t>> jpegs;
        for (uint64_t seed = 1; seed <= 4; ++seed) {
            jpegs.emplace_back();
            cv::imencode(".jpg", photoLike(cv::Size(4032, 3024), seed), jpegs.back(), {cv::IMWRITE_JPEG_QUALITY, 92});
            bytes_ += jpegs.back().size();
        }
        bytes_ /= jpegs.size();
        for (int i = 0; i < kPhotos; ++i) {
            const std::string path = album + "/IMG_" + std::to_string(1000 + i) + ".jpg";
            const auto& bytes = jpegs[static_cast<size_t>(i) % jpegs.size()];
            std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                        static_cast<std::streamsize>(bytes.size()));
            if (first_.empty()) first_ = path;
        }
    }
    ~Album() {
        std::error_code ignored;
        fs::remove_all(home_, ignored);
    }
    std::string home_, first_;
    size_t bytes_ = 0;
};

// The photo library on the headless host's window.
class Library {
public:
    Library() {
        picker_ = std::make_shared<UIImagePickerController>();
        picker_->setSourceType(UIImagePickerControllerSourceTypePhotoLibrary);
    }
    // Shows the screen: every cell placed; the thumbnails are asked for on the loop's next pass.
    void show() {
        host_.window()->setRootViewController(picker_);
        host_.window()->makeKeyAndVisible();
        screen_ = std::dynamic_pointer_cast<UIImagePickerAlbumViewController>(picker_->topViewController());
    }
    bool visibleFilled() const {
        for (size_t index : screen_->visibleCellIndexes())
            if (screen_->cellStateAtIndex(index) != CellState::Thumbnail) return false;
        return true;
    }
    // Runs the loop as the window does until every cell in view shows its thumbnail.
    void waitForVisibleThumbnails() {
        NSRunLoop& loop = NSRunLoop::mainRunLoop();
        while (!visibleFilled()) {
            loop.waitForWork(1);
            loop.runUntilIdle(false);
        }
    }
    size_t cells() const { return screen_->picturePaths().size(); }
    ~Library() {
        host_.window()->setRootViewController(nullptr);
        screen_.reset();
        picker_.reset();
        NSRunLoop::mainRunLoop().runUntilIdle(true); // workers in flight finish outside the timing
    }

private:
    HeadlessHost host_;
    std::shared_ptr<UIImagePickerController> picker_;
    std::shared_ptr<UIImagePickerAlbumViewController> screen_;
};

void BM_cvImreadFull(benchmark::State& state) {
    const std::string& path = Album::shared().firstPhoto();
    for (auto _ : state) {
        cv::Mat pixels = cv::imread(path, cv::IMREAD_COLOR);
        benchmark::DoNotOptimize(pixels.data);
    }
    state.SetLabel("one 4032x3024 JPEG of " + std::to_string(Album::shared().averageFileBytes() >> 10) + " KiB");
}
BENCHMARK(BM_cvImreadFull)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_cvImreadReduced8(benchmark::State& state) {
    const std::string& path = Album::shared().firstPhoto();
    for (auto _ : state) {
        cv::Mat pixels = cv::imread(path, cv::IMREAD_REDUCED_COLOR_8);
        benchmark::DoNotOptimize(pixels.data);
    }
    state.SetLabel("the same at 1/8 in the codec");
}
BENCHMARK(BM_cvImreadReduced8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PictureHeaderCheck(benchmark::State& state) {
    const std::string& path = Album::shared().firstPhoto();
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (auto _ : state) benchmark::DoNotOptimize(PictureHeaderCheck(bytes.data(), bytes.size(), path));
    state.SetLabel("the checks before each decode of it: its end, its size from the codec's header reader");
}
BENCHMARK(BM_PictureHeaderCheck)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_UIImageThumbnailWithContentsOfFile(benchmark::State& state) {
    const std::string& path = Album::shared().firstPhoto();
    for (auto _ : state) {
        auto thumbnail = UIImageThumbnailWithContentsOfFile(path, 256);
        benchmark::DoNotOptimize(thumbnail);
    }
    state.SetLabel("one cell's work on a worker, without the cache");
}
BENCHMARK(BM_UIImageThumbnailWithContentsOfFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ThumbnailCacheHit(benchmark::State& state) {
    const std::string& path = Album::shared().firstPhoto();
    const ThumbnailCache cache(Album::shared().cacheFolder() + "/thumbnails", 150);
    cache.thumbnailForFile(path);
    for (auto _ : state) {
        auto thumbnail = cache.thumbnailForFile(path);
        benchmark::DoNotOptimize(thumbnail);
    }
    state.SetLabel("one cell's work on a worker, from the cache, before the cut to the cell");
}
BENCHMARK(BM_ThumbnailCacheHit)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ThumbnailCacheStore(benchmark::State& state) {
    const std::string& path = Album::shared().firstPhoto();
    const ThumbnailCache cache(Album::shared().cacheFolder() + "/thumbnails", 150);
    const auto thumbnail = UIImageThumbnailWithContentsOfFile(path, cache.side());
    for (auto _ : state) benchmark::DoNotOptimize(cache.store(path, 1, thumbnail));
    state.SetLabel("one cell's entry written to the cache");
}
BENCHMARK(BM_ThumbnailCacheStore)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LibraryScreenShown(benchmark::State& state) {
    Album::shared();
    for (auto _ : state) {
        state.PauseTiming();
        {
            Library library;
            state.ResumeTiming();
            library.show();
            state.PauseTiming();
            if (library.cells() != kPhotos) state.SkipWithError("not every photo has a cell");
        }
        state.ResumeTiming();
    }
    state.SetLabel("100 cells placed");
}
BENCHMARK(BM_LibraryScreenShown)->Unit(benchmark::kMillisecond)->UseRealTime();

// Processor seconds the whole process has used, all threads together.
double processSeconds() {
    struct rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The longest main-thread task is kept per pass; its median shrugs off the odd pass in which the
// system took the processor away from the main thread in the middle of a task.
void visibleThumbnails(benchmark::State& state, bool warm) {
    Album& album = Album::shared();
    std::vector<double> longest;
    double processorSeconds = 0;
    if (warm) {
        Library library; // fills the cache once
        library.show();
        library.waitForVisibleThumbnails();
    }
    for (auto _ : state) {
        state.PauseTiming();
        if (!warm) fs::remove_all(album.cacheFolder());
        {
            Library library;
            NSRunLoop::mainRunLoop().takeLongestTaskSeconds();
            const double before = processSeconds();
            state.ResumeTiming();
            library.show();
            library.waitForVisibleThumbnails();
            state.PauseTiming();
            processorSeconds += processSeconds() - before;
            longest.push_back(NSRunLoop::mainRunLoop().takeLongestTaskSeconds() * 1000);
        }
        state.ResumeTiming();
    }
    std::sort(longest.begin(), longest.end());
    state.counters["longest_main_task_ms"] = longest[longest.size() / 2];
    state.counters["longest_main_task_max_ms"] = longest.back();
    // The processor time of all threads: what the pass costs on a machine with cores to spare.
    state.counters["processor_ms"] = processorSeconds * 1000 / static_cast<double>(longest.size());
    state.SetLabel(warm ? "28 cells in view, cache filled" : "28 cells in view, cache empty");
}

void BM_LibraryVisibleThumbnailsCold(benchmark::State& state) { visibleThumbnails(state, false); }
BENCHMARK(BM_LibraryVisibleThumbnailsCold)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_LibraryVisibleThumbnailsWarm(benchmark::State& state) { visibleThumbnails(state, true); }
BENCHMARK(BM_LibraryVisibleThumbnailsWarm)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
