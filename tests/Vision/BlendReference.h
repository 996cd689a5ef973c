/*
 * Band pyramids of both float pictures and a weight pyramid expanded to three channels are mixed
 * level by level: weight times left plus one minus weight times right. The result is then
 * collapsed from coarse to fine. referenceBlend scales 8-bit pictures to 0..1 for this and back to
 * 8 bits afterwards.
 */
#pragma once
// The pyramid blend written plainly with matrix expressions, step for step, as a reference for
// the optimised one in Vision/ImageBlend.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <vector>

inline cv::Mat referenceFloatBlend(const cv::Mat& left, const cv::Mat& right, const cv::Mat& weights, int levels = 4) {
    auto bandPyramid = [&](const cv::Mat& picture, std::vector<cv::Mat>& bands, cv::Mat& residual) {
        cv::Mat current = picture;
        // Each level keeps the picture minus its pyrDown then pyrUp. For a 100x80 input and four
        // levels the bands are 100x80, 50x40, 25x20 and 13x10, and the residual is 7x5.
        for (int l = 0; l < levels; ++l) {
            cv::Mat down, up;
            cv::pyrDown(current, down);
            cv::pyrUp(down, up, current.size());
            bands.push_back(current - up);
            current = down;
        }
        residual = current.clone();
    };
    std::vector<cv::Mat> lb, rb, wp;
    cv::Mat lr, rr;
    bandPyramid(left, lb, lr);
    bandPyramid(right, rb, rr);
    cv::Mat w3;
    cv::cvtColor(weights, w3, cv::COLOR_GRAY2BGR);
    wp.push_back(w3);
    cv::Mat current = weights;
    for (int l = 1; l <= levels; ++l) {
        cv::Mat d;
        // Each weight level is sized to the matching band (the last to the residual), so the
        // per-level products line up even where odd sizes round up.
        cv::pyrDown(current, d, l < levels ? lb[l].size() : lr.size());
        cv::cvtColor(d, w3, cv::COLOR_GRAY2BGR);
        wp.push_back(w3.clone());
        current = d;
    }
    // The coarsest level mixes the residuals; the fourth component of the scalar has no channel to
    // act on in three-channel matrices.
    cv::Mat out = lr.mul(wp.back()) + rr.mul(cv::Scalar(1, 1, 1, 0) - wp.back());
    for (int l = levels - 1; l >= 0; --l) {
        cv::Mat up;
        cv::pyrUp(out, up, lb[l].size());
        out = up + (lb[l].mul(wp[l]) + rb[l].mul(cv::Scalar(1, 1, 1, 0) - wp[l]));
    }
    return out;
}

inline cv::Mat referenceBlend(const cv::Mat& piece, const cv::Mat& background, const cv::Mat& mask) {
    cv::Mat l, r, w, out;
    piece.convertTo(l, CV_32FC3, 1.0 / 255.0);
    background.convertTo(r, CV_32FC3, 1.0 / 255.0);
    mask.convertTo(w, CV_32FC1, 1.0 / 255.0);
    referenceFloatBlend(l, r, w).convertTo(out, CV_8UC3, 255.0);
    return out;
}
