#pragma once
// Video files standing in for a camera: Motion-JPEG in AVI, written with OpenCV's own writer (no
// codec package). Numbered frames tell which frame a picture was and whether it stands upright.
#include <opencv2/core.hpp>

#include <string>
#include <vector>

// Writes the frames (8-bit B, G, R, all of one size) at the frame rate; false when it cannot.
bool writeCameraVideo(const std::string& path, const std::vector<cv::Mat>& frames, double framesPerSecond);

// Rewrites such a video so that its frames from fromFrame on claim, in their JPEG frame headers,
// to be width x height pixels (sides up to 65535); from the first frame on, the AVI's own size
// fields say so too. A few kilobytes that a decoder trusting them would take gigabytes for.
// False when the file has fewer frames or is no such video.
bool claimCameraVideoFrameSize(const std::string& path, int width, int height, int fromFrame = 0);

// count frames of the size: frame k is filled with numberedFrameColour(k), with a white square
// in the top-left corner (a sixth of the width on each side).
std::vector<cv::Mat> numberedFrames(cv::Size size, int count);
// R, G, B of frame k (k below 20); far enough apart to survive JPEG compression, and never
// the same with red and blue swapped.
cv::Vec3b numberedFrameColour(int k);
// Which numbered frame an upright R, G, B picture is: the colour at its middle read back, or -1
// when it is none of them or the white square is not in its top-left corner.
int numberedFrameIndex(const cv::Mat& rgb);

// Whether this process has the file open (checked through /proc/self/fd).
bool processHasFileOpen(const std::string& path);
