#pragma once
// Helpers for walking the editor's road through the headless host: fixture photos with a known
// object, taps that leave the run loop alone (so a test can look at the screen while the Cut's
// worker is still busy), and pixel checks on what the editor shows.
#include "tests/app/EditorSession.h"

#include "app/ViewController.h"
#include "platform/host/UIDriver.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include <memory>
#include <string>

class UIImage;
class UIPopoverListView;

// A 640 x 480 photo with a warm object in the middle and, inside the default selection but
// apart from the object, a small blob of the object's colour that a first Cut wrongly keeps.
struct RoadPhoto {
    cv::Mat picture;  // 8-bit R, G, B
    cv::Mat object;   // 1 on the object
    cv::Rect blob;    // the wrongly kept blob, in pixels
    std::shared_ptr<UIImage> image;
};
RoadPhoto makeRoadPhoto();

// A scale-1 picture of an R, G, B matrix.
std::shared_ptr<UIImage> pictureOf(const cv::Mat& rgb);
// The pixels of a picture as an R, G, B matrix (empty for none).
cv::Mat pixelsOf(const std::shared_ptr<UIImage>& image);

// Touches the named view (an outlet or a bar button) down and up through the window without
// running the loop afterwards.
void tapWithoutSettling(UIDriver& ui, const std::string& name);

// Fraction of the mask's non-zero pixels where `shown` is not black.
double keptFraction(const cv::Mat& shown, const cv::Mat& mask);

// The screen point of a pixel of the picture the view shows (scaled to its frame).
CGPoint screenPointOfPixel(const std::shared_ptr<UIView>& view, CGSize pictureSize, cv::Point2f pixel);

// The brush list on screen, if one shows.
std::shared_ptr<UIPopoverListView> shownBrushList(UIDriver& ui);
// Opens the brush list with the touch-up button and taps the row (0 background, 1 foreground).
void chooseBrush(UIDriver& ui, int row);

// Writes a screenshot into $PELLORA_SCREENSHOT_DIR when that is set.
void maybeScreenshot(UIDriver& ui, const std::string& name);

// The editor on a 480-point screen with the road photo handed over as the foreground: shown at
// (0, 120, 320, 240), two points per pixel, the selection rectangle at (80, 180, 160, 120).
class EditorRoadFixture : public ::testing::Test {
protected:
    EditorRoadFixture();

    ViewController& editor() { return *session_.editor(); }
    UIDriver& ui() { return session_.ui(); }

    void handOverPhoto();
    // Taps Cut and waits for the pass and the overlay's fade.
    void cut();
    void finishPass();
    bool overlayShowing();
    std::string topAlertMessage();
    // Drags the selection rectangle by its middle.
    void moveSelectionBy(CGFloat dx, CGFloat dy);
    // Drags a corner of the selection rectangle (just inside it) to a point.
    void dragSelectionCorner(bool topLeft, CGPoint to);
    // The window point of a point in the foreground view's coordinates.
    CGPoint onImageView(CGFloat x, CGFloat y);

    EditorSession session_;
    RoadPhoto photo_;
};
