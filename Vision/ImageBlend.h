#pragma once
// Seamless pasting: Laplacian pyramids of a piece canvas and a background, mixed level by level
// under a blurred weight mask and collapsed back into one picture.
#include <opencv2/core.hpp>

#include <cstdint>
#include <vector>

// Blends `piece` into `background` under `weights` (0 keeps the background, 255 takes the piece)
// and writes the result into background's own pixel buffer. All three have one size; piece and
// background are 8-bit 3-channel, weights 8-bit 1-channel. Always returns 0.
int32_t pyramidBlend(const cv::Mat& piece, cv::Mat& background, const cv::Mat& weights);

// The float blend behind pyramidBlend: 3-channel pictures and a 1-channel mask, all 0..1.
cv::Mat_<cv::Vec3f> runLaplacianBlending(const cv::Mat_<cv::Vec3f>& _left, const cv::Mat_<cv::Vec3f>& _right,
                                         const cv::Mat_<float>& _blendMask);

class LaplacianBlending {
public:
    // Builds both band pyramids and the weight pyramid and mixes them; `levels` band levels.
    LaplacianBlending(const cv::Mat_<cv::Vec3f>& _left, const cv::Mat_<cv::Vec3f>& _right,
                      const cv::Mat_<float>& _blendMask, int levels);
    ~LaplacianBlending();

    // Collapses the mixed pyramid into one picture. Call once: it reuses the background's band
    // buffers as it goes.
    cv::Mat_<cv::Vec3f> collapseBandPyramid();

    // Read access for tests and tools.
    const std::vector<cv::Mat_<cv::Vec3f>>& bands() const { return blendedBandPyr; }
    const std::vector<cv::Mat_<cv::Vec3f>>& weightLevels() const { return maskWeightPyr; }
    const cv::Mat& residual() const { return blendedResidual; }

private:
    void buildAllBandPyramids();
    void buildBandPyramid(const cv::Mat& picture, std::vector<cv::Mat_<cv::Vec3f>>& bands, cv::Mat& residual);
    void buildGaussianPyramid();
    void blendBandPyramids();

    cv::Mat_<cv::Vec3f> leftImage;
    cv::Mat_<cv::Vec3f> rightImage;
    cv::Mat_<float> blendWeights;
    std::vector<cv::Mat_<cv::Vec3f>> leftLapPyr;
    std::vector<cv::Mat_<cv::Vec3f>> rightBandPyr;
    std::vector<cv::Mat_<cv::Vec3f>> blendedBandPyr;
    cv::Mat leftResidual;
    cv::Mat rightResidual;
    cv::Mat blendedResidual;
    std::vector<cv::Mat_<cv::Vec3f>> maskWeightPyr;
    int32_t levelCount;
};
