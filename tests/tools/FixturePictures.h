#pragma once
// Generated pictures with a known answer, so tests need no binary fixtures.
#include <opencv2/core.hpp>

#include <cstdint>

struct CutFixture {
    cv::Mat picture;  // 8-bit R, G, B
    cv::Mat object;   // 8-bit, 1 where the object is, 0 elsewhere
    cv::Rect objectBounds;
};

// A photo-like picture: a smooth reddish object on a green-grey textured background with noise.
// The same seed gives the same picture.
CutFixture makeCutFixture(cv::Size size, uint64_t seed = 7);

// Smooth gradients plus noise, for blend and conversion inputs.
cv::Mat makeTexturedPicture(cv::Size size, uint64_t seed);
