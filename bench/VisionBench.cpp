// The image core's hot paths beside the plain library calls they wrap.
#include "Vision/CutWorkspace.h"
#include "Vision/ImageBlend.h"

#include "tests/Vision/BlendReference.h"
#include "tests/tools/FixturePictures.h"

#include <benchmark/benchmark.h>
#include <opencv2/imgproc.hpp>
#include <opencv2/stitching/detail/blenders.hpp>

namespace {

// The fixture photo's size for the cut benchmarks, so both cut paths work on the same picture.
const cv::Size kPhoto(750, 563);

// Pads the object's bounds by 12 pixels on every side. For example, bounds (100, 80, 200, 150)
// become (88, 68, 224, 174). The result is not clamped to the picture.
cv::Rect objectRect(const CutFixture& f) {
    const cv::Rect& b = f.objectBounds;
    return {b.x - 12, b.y - 12, b.width + 24, b.height + 24};
}

// Loads the fixture and runs setRectInMask so the workspace is ready for a first pass.
void prepareFirstPass(const CutFixture& f) {
    // The workspace is reinitialised and its state reset on every call, so no labels or models
    // from an earlier pass reach the next one.
    initCutWorkspace();
    cutWorkspace.cutSourceImage = f.picture.clone();
    cutWorkspace.mask.create(f.picture.size(), CV_8UC1);
    resetCutState();
    cutWorkspace.cutRect = objectRect(f);
    setRectInMask();
    cutWorkspace.selectionState = SelectionFixed;
}

// Preparation is excluded from the timing, so only nextCutPass itself is measured.
void BM_NextCutPass_First(benchmark::State& state) {
    CutFixture f = makeCutFixture(kPhoto);
    for (auto _ : state) {
        state.PauseTiming();
        prepareFirstPass(f);
        state.ResumeTiming();
        benchmark::DoNotOptimize(nextCutPass());
    }
}

void BM_GrabCut_First(benchmark::State& state) {
    CutFixture f = makeCutFixture(kPhoto);
    cv::Mat mask(f.picture.size(), CV_8UC1);
    cv::Mat bgd, fgd;
    for (auto _ : state) {
        // GC_INIT_WITH_RECT rebuilds the mask and both models from the rectangle, so every
        // iteration starts from scratch with 2 iterations, just like the first-pass case.
        cv::grabCut(f.picture, mask, objectRect(f), bgd, fgd, 2, cv::GC_INIT_WITH_RECT);
        benchmark::DoNotOptimize(mask.data);
    }
}

// One untimed first pass gives the labels that every timed pass starts from.
void BM_NextCutPass_Evaluate(benchmark::State& state) {
    CutFixture f = makeCutFixture(kPhoto);
    prepareFirstPass(f);
    nextCutPass();
    const cv::Mat labels = cutWorkspace.mask.clone();
    for (auto _ : state) {
        state.PauseTiming();
        // Restored outside the timing so every measured pass evaluates the same labels rather than
        // the previous pass's output.
        labels.copyTo(cutWorkspace.mask);
        state.ResumeTiming();
        benchmark::DoNotOptimize(nextCutPass());
    }
}

void BM_GrabCut_Evaluate(benchmark::State& state) {
    CutFixture f = makeCutFixture(kPhoto);
    cv::Mat mask(f.picture.size(), CV_8UC1);
    cv::Mat bgd, fgd;
    // Initial pass outside the loop. The timed calls then use GC_EVAL with 1 iteration, starting
    // from the restored mask and the models carried over in bgd and fgd.
    cv::grabCut(f.picture, mask, objectRect(f), bgd, fgd, 2, cv::GC_INIT_WITH_RECT);
    const cv::Mat labels = mask.clone();
    for (auto _ : state) {
        state.PauseTiming();
        labels.copyTo(mask);
        state.ResumeTiming();
        cv::grabCut(f.picture, mask, objectRect(f), bgd, fgd, 1, cv::GC_EVAL);
        benchmark::DoNotOptimize(mask.data);
    }
}

// Two textured pictures (seeds 21 and 22) and a filled ellipse mask of 255 centred in the frame.
// At 750x563 the centre is (375, 281) and the semi-axes are (187, 187).
struct BlendInputs {
    cv::Mat piece, background, mask;
    explicit BlendInputs(cv::Size size)
        : piece(makeTexturedPicture(size, 21)), background(makeTexturedPicture(size, 22)),
          mask(cv::Mat::zeros(size, CV_8UC1)) {
        cv::ellipse(mask, {size.width / 2, size.height / 2}, {size.width / 4, size.height / 3}, 0, 0, 360,
                    cv::Scalar(255), cv::FILLED);
    }
};

// Reads the benchmark's two Args values as width and height.
cv::Size blendSize(const benchmark::State& state) {
    return {static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
}

void BM_PyramidBlend(benchmark::State& state) {
    BlendInputs in(blendSize(state));
    cv::Mat background;
    for (auto _ : state) {
        state.PauseTiming();
        // The copy is restored untimed because the blend is given background in place. Every timed
        // blend therefore starts from the untouched background, and the kept-alive result is read
        // from background.
        in.background.copyTo(background);
        state.ResumeTiming();
        pyramidBlend(in.piece, background, in.mask);
        benchmark::DoNotOptimize(background.data);
    }
}

// The same blend written with plain matrix expressions: the naive form to beat.
void BM_PyramidBlend_PlainExpressions(benchmark::State& state) {
    BlendInputs in(blendSize(state));
    for (auto _ : state) benchmark::DoNotOptimize(referenceBlend(in.piece, in.background, in.mask).data);
}

// The library's own multi-band blender, 4 bands, fed the piece under the mask and the background
// under its complement.
void BM_MultiBandBlender(benchmark::State& state) {
    BlendInputs in(blendSize(state));
    cv::Mat piece16, background16, inverse;
    // The library's feed takes CV_16SC3 images, so the conversion is done once, outside the loop.
    in.piece.convertTo(piece16, CV_16SC3);
    in.background.convertTo(background16, CV_16SC3);
    // The complement mask gives every pixel to exactly one of the two feeds before the bands are
    // blended.
    cv::bitwise_not(in.mask, inverse);
    const cv::Rect roi(0, 0, in.mask.cols, in.mask.rows);
    for (auto _ : state) {
        // A fresh blender each iteration, so prepare, feed and blend are all timed. The false
        // argument leaves out the GPU path.
        cv::detail::MultiBandBlender blender(false, 4);
        blender.prepare(roi);
        blender.feed(piece16, in.mask, {0, 0});
        blender.feed(background16, inverse, {0, 0});
        cv::Mat out, outMask;
        blender.blend(out, outMask);
        benchmark::DoNotOptimize(out.data);
    }
}

BENCHMARK(BM_NextCutPass_First)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrabCut_First)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NextCutPass_Evaluate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrabCut_Evaluate)->Unit(benchmark::kMillisecond);
// Each Args pair is {width, height}, read back by blendSize: the fixture size and a larger
// picture.
BENCHMARK(BM_PyramidBlend)->Args({750, 563})->Args({2000, 1500})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PyramidBlend_PlainExpressions)->Args({750, 563})->Args({2000, 1500})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MultiBandBlender)->Args({750, 563})->Args({2000, 1500})->Unit(benchmark::kMillisecond);

} // namespace
