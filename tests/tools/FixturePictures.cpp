/*
 * Generates pictures from a seed, so the same seed gives the same pixels: a textured gradient, and
 * a cut fixture whose object mask and bounds are exact because they are drawn before noise is
 * added.
 */
#include "tests/tools/FixturePictures.h"

#include <opencv2/imgproc.hpp>

cv::Mat makeTexturedPicture(cv::Size size, uint64_t seed) {
    cv::Mat picture(size, CV_8UC3);
    for (int y = 0; y < size.height; ++y) {
        auto* row = picture.ptr<cv::Vec3b>(y);
        for (int x = 0; x < size.width; ++x) {
            // The first channel ramps 0 to 255 across, the second down; the third is an 8-pixel
            // checkerboard of 60 and 180. max(1, ...) keeps a picture one pixel wide or high from
            // dividing by zero.
            row[x] = cv::Vec3b(static_cast<uchar>(x * 255 / std::max(1, size.width - 1)),
                               static_cast<uchar>(y * 255 / std::max(1, size.height - 1)),
                               static_cast<uchar>(((x / 8 + y / 8) % 2) * 120 + 60));
        }
    }
    // Noise is added in 16-bit signed form so negative or large sums do not wrap; converting back
    // to 8 bits saturates to 0..255.
    cv::Mat noise(size, CV_16SC3);
    cv::RNG rng(seed);
    rng.fill(noise, cv::RNG::NORMAL, cv::Scalar::all(0), cv::Scalar::all(12));
    cv::Mat wide;
    picture.convertTo(wide, CV_16SC3);
    wide += noise;
    wide.convertTo(picture, CV_8UC3);
    return picture;
}

CutFixture makeCutFixture(cv::Size size, uint64_t seed) {
    cv::RNG rng(seed);
    CutFixture f;
    f.picture.create(size, CV_8UC3);
    // Background: green-grey stripes and blotches.
    for (int y = 0; y < size.height; ++y) {
        auto* row = f.picture.ptr<cv::Vec3b>(y);
        for (int x = 0; x < size.width; ++x) {
            // Three shades in diagonal bands six pixels wide.
            int stripe = ((x + 2 * y) / 6) % 3;
            row[x] = cv::Vec3b(static_cast<uchar>(70 + 15 * stripe), static_cast<uchar>(120 + 20 * stripe),
                               static_cast<uchar>(80 + 10 * stripe));
        }
    }
    // Object: a warm ellipse with a brighter highlight.
    f.object = cv::Mat::zeros(size, CV_8UC1);
    cv::Point centre(size.width / 2, size.height / 2);
    // For 300 x 200 the ellipse has semi-axes 60 x 50 around (150, 100), turned 20 degrees; the
    // mask holds 1 inside.
    cv::Size axes(size.width / 5, size.height / 4);
    cv::ellipse(f.object, centre, axes, 20, 0, 360, cv::Scalar(1), cv::FILLED, cv::LINE_8);
    f.picture.setTo(cv::Scalar(200, 60, 40), f.object);
    cv::Mat highlight = cv::Mat::zeros(size, CV_8UC1);
    // The highlight sits up-left of the centre at a third of the size and is masked with the
    // object, so it never spills onto the background.
    cv::ellipse(highlight, centre - cv::Point(axes.width / 3, axes.height / 3), axes / 3, 0, 0, 360, cv::Scalar(1),
                cv::FILLED);
    highlight &= f.object;
    f.picture.setTo(cv::Scalar(235, 110, 80), highlight);
    // Bounds come from the mask, so the noise added afterwards does not change them.
    f.objectBounds = cv::boundingRect(f.object);

    cv::Mat noise(size, CV_16SC3);
    rng.fill(noise, cv::RNG::NORMAL, cv::Scalar::all(0), cv::Scalar::all(8));
    cv::Mat wide;
    f.picture.convertTo(wide, CV_16SC3);
    wide += noise;
    wide.convertTo(f.picture, CV_8UC3);
    return f;
}
