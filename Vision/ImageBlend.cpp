#include "Vision/ImageBlend.h"

#include <opencv2/core/hal/intrin.hpp>
#include <opencv2/imgproc.hpp>

namespace {

constexpr const char* kErrorSource = "ImageBlend";

// out = left * w + right * (1 - w), per pixel and channel, in one pass over the level and in
// the same float operations as the matrix expression it replaces (no fused multiply-add, so the
// result is bit for bit that of the expression). `out` may be `left`.
void mixRows(const cv::Mat& left, const cv::Mat& right, const cv::Mat& w, cv::Mat& out, const cv::Range& rows) {
    const int width = left.cols * 3;
    for (int y = rows.start; y < rows.end; ++y) {
        const float* l = left.ptr<float>(y);
        const float* r = right.ptr<float>(y);
        const float* k = w.ptr<float>(y);
        float* o = out.ptr<float>(y);
        int i = 0;
#if CV_SIMD
        const cv::v_float32 one = cv::vx_setall_f32(1.0f);
        for (; i <= width - cv::v_float32::nlanes; i += cv::v_float32::nlanes) {
            cv::v_float32 kv = cv::vx_load(k + i);
            cv::v_store(o + i, cv::vx_load(l + i) * kv + cv::vx_load(r + i) * (one - kv));
        }
#endif
        for (; i < width; ++i) o[i] = l[i] * k[i] + r[i] * (1.0f - k[i]);
    }
}

void mixLevel(const cv::Mat& left, const cv::Mat& right, const cv::Mat& w, cv::Mat& out) {
    out.create(left.size(), CV_32FC3);
    // Small levels are not worth waking the thread pool for.
    constexpr double kRowsPerStripe = 32;
    cv::parallel_for_(
        cv::Range(0, left.rows), [&](const cv::Range& rows) { mixRows(left, right, w, out, rows); },
        left.rows / kRowsPerStripe);
}

} // namespace

LaplacianBlending::LaplacianBlending(const cv::Mat_<cv::Vec3f>& _left, const cv::Mat_<cv::Vec3f>& _right,
                                     const cv::Mat_<float>& _blendMask, int levels)
    : leftImage(_left), rightImage(_right), blendWeights(_blendMask), levelCount(levels) {
    if (_left.size() != _right.size())
        cv::error(cv::Error::StsAssert, "_left.size() == _right.size()", "LaplacianBlending", kErrorSource, 20);
    if (_left.size() != _blendMask.size())
        cv::error(cv::Error::StsAssert, "_left.size() == _blendMask.size()", "LaplacianBlending", kErrorSource, 21);
    buildAllBandPyramids();
    blendBandPyramids();
}

LaplacianBlending::~LaplacianBlending() = default;

void LaplacianBlending::buildAllBandPyramids() {
    buildBandPyramid(leftImage, leftLapPyr, leftResidual);
    buildBandPyramid(rightImage, rightBandPyr, rightResidual);
    buildGaussianPyramid();
}

void LaplacianBlending::buildBandPyramid(const cv::Mat& picture, std::vector<cv::Mat_<cv::Vec3f>>& bands,
                                         cv::Mat& residual) {
    bands.clear();
    bands.reserve(static_cast<size_t>(levelCount));
    cv::Mat current = picture;
    for (int l = 0; l < levelCount; ++l) {
        cv::Mat down, band;
        cv::pyrDown(current, down, cv::Size(), cv::BORDER_DEFAULT);
        // Given the exact size of the level it is taken from, so odd sizes line up.
        cv::pyrUp(down, band, current.size(), cv::BORDER_DEFAULT);
        cv::subtract(current, band, band);  // the band takes the upsampled level's buffer
        bands.emplace_back(band);
        current = down;
    }
    residual = current.clone();
}

void LaplacianBlending::buildGaussianPyramid() {
    if (leftLapPyr.empty())
        cv::error(cv::Error::StsAssert, "leftLapPyr.size()>0", "buildGaussianPyramid", kErrorSource, 49);
    maskWeightPyr.clear();
    maskWeightPyr.reserve(static_cast<size_t>(levelCount) + 1);
    cv::Mat three;
    cv::cvtColor(blendWeights, three, cv::COLOR_GRAY2BGR);
    maskWeightPyr.emplace_back(three);

    cv::Mat current = blendWeights;
    for (int l = 1; l <= levelCount; ++l) {
        cv::Size target = l < static_cast<int>(leftLapPyr.size()) ? leftLapPyr[l].size() : leftResidual.size();
        cv::Mat d;
        cv::pyrDown(current, d, target, cv::BORDER_DEFAULT);
        cv::Mat dThree;
        cv::cvtColor(d, dThree, cv::COLOR_GRAY2BGR);
        maskWeightPyr.emplace_back(dThree);
        current = d;
    }
}

void LaplacianBlending::blendBandPyramids() {
    mixLevel(leftResidual, rightResidual, maskWeightPyr.back(), blendedResidual);
    blendedBandPyr.clear();
    blendedBandPyr.reserve(static_cast<size_t>(levelCount));
    for (int l = 0; l < levelCount; ++l) {
        // Each mixed level is written over the piece's band, which nothing reads afterwards: at
        // full size a fresh buffer costs more in page faults than the mixing itself.
        cv::Mat mixed = leftLapPyr[l];
        mixLevel(leftLapPyr[l], rightBandPyr[l], maskWeightPyr[l], mixed);
        blendedBandPyr.emplace_back(mixed);
    }
}

cv::Mat_<cv::Vec3f> LaplacianBlending::collapseBandPyramid() {
    cv::Mat current = blendedResidual;
    for (int l = levelCount - 1; l >= 0; --l) {
        // The background's band of this level is spent once mixed; its buffer takes the
        // upsampled level, which saves a fresh full-size allocation.
        cv::Mat up = rightBandPyr[l];
        cv::pyrUp(current, up, blendedBandPyr[l].size(), cv::BORDER_DEFAULT);
        cv::add(up, blendedBandPyr[l], up);
        current = up;
    }
    return current;
}

cv::Mat_<cv::Vec3f> runLaplacianBlending(const cv::Mat_<cv::Vec3f>& _left, const cv::Mat_<cv::Vec3f>& _right,
                                         const cv::Mat_<float>& _blendMask) {
    LaplacianBlending blending(_left, _right, _blendMask, 4);
    return blending.collapseBandPyramid();
}

int32_t pyramidBlend(const cv::Mat& piece, cv::Mat& background, const cv::Mat& weights) {
    // The conversions refuse inputs with other channel counts before the background is touched.
    CV_Assert(piece.type() == CV_8UC3 && background.type() == CV_8UC3 && weights.type() == CV_8UC1);
    cv::Mat left, right, w;
    piece.convertTo(left, CV_32F, 1.0 / 255.0);
    background.convertTo(right, CV_32F, 1.0 / 255.0);  // a new float matrix: no aliasing of the input
    weights.convertTo(w, CV_32F, 1.0 / 255.0);

    cv::Mat_<cv::Vec3f> result = runLaplacianBlending(left, right, w);

    // Round to nearest and saturate straight into the background's own buffer: it already has
    // the result's size and type, so every matrix sharing that buffer sees the blend.
    CV_Assert(result.size() == background.size());
    uchar* const before = background.data;
    result.convertTo(background, CV_8U, 255.0, 0.0);
    CV_DbgAssert(background.data == before);
    (void)before;
    return 0;
}
