/*
 * Builds a synthetic road photo and the helpers that the editor tests use to drive the headless
 * host. makeRoadPhoto paints a striped background, a filled warm ellipse that it records in the
 * object mask, a lighter highlight inside the ellipse and a square blob of the object's colour. It
 * then adds noise from a fixed seed, so every run yields the same pixels. The free helpers convert
 * between pictures and matrices, find and touch views, and measure how much of a mask still shows
 * on screen. EditorRoadFixture wraps one EditorSession: handOverPhoto fills photo_ and hands it to
 * the editor, and cut and finishPass drive a pass to its end.
 */
#include "tests/app/RoadSupport.h"

#include "Vision/UIImageCVMatConverter.h"
#include "platform/components/UIActivityOverlayView.h"
#include "platform/components/UIPopoverListView.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIView.h"
#include "platform/ui/UIWindow.h"

#include <opencv2/imgproc.hpp>

#include <cstdlib>
#include <filesystem>

RoadPhoto makeRoadPhoto() {
    RoadPhoto photo;
    const cv::Size size(640, 480);
    photo.picture.create(size, CV_8UC3);
    // Green-grey stripes, nothing warm in them.
    for (int y = 0; y < size.height; ++y) {
        auto* row = photo.picture.ptr<cv::Vec3b>(y);
        for (int x = 0; x < size.width; ++x) {
            // Stripes run diagonally along x + 2y, six units per band, cycling through three
            // shades: (0, 0) is shade 0, (6, 0) and (0, 3) are shade 1, and (12, 0) is shade 2.
            const int stripe = ((x + 2 * y) / 6) % 3;
            row[x] = cv::Vec3b(static_cast<uchar>(70 + 15 * stripe), static_cast<uchar>(120 + 20 * stripe),
                               static_cast<uchar>(80 + 10 * stripe));
        }
    }
    photo.object = cv::Mat::zeros(size, CV_8UC1);
    // The mask holds 1 inside an ellipse centred at (300, 250) with half-axes 90 and 70, turned 15
    // degrees; keptFraction only needs these pixels to be non-zero.
    cv::ellipse(photo.object, cv::Point(300, 250), cv::Size(90, 70), 15, 0, 360, cv::Scalar(1), cv::FILLED);
    photo.picture.setTo(cv::Scalar(200, 60, 40), photo.object);
    cv::Mat highlight = cv::Mat::zeros(size, CV_8UC1);
    cv::ellipse(highlight, cv::Point(270, 225), cv::Size(30, 22), 0, 0, 360, cv::Scalar(1), cv::FILLED);
    // ANDing with the object mask paints the highlight only where it overlaps the object, so it
    // never spills outside the mask.
    photo.picture.setTo(cv::Scalar(235, 110, 80), highlight & photo.object);
    // The blob covers pixels 440 to 459 across and 140 to 159 down, well right of the ellipse, and
    // it is painted but never added to the object mask.
    photo.blob = cv::Rect(440, 140, 20, 20);
    photo.picture(photo.blob).setTo(cv::Scalar(200, 60, 40));

    // Noise goes into a signed 16-bit matrix so it can be negative without wrapping; the
    // conversion back to 8 bits saturates, so 40 plus −50 becomes 0.
    cv::Mat noise(size, CV_16SC3);
    cv::RNG rng(11);
    rng.fill(noise, cv::RNG::NORMAL, cv::Scalar::all(0), cv::Scalar::all(8));
    cv::Mat wide;
    photo.picture.convertTo(wide, CV_16SC3);
    wide += noise;
    wide.convertTo(photo.picture, CV_8UC3);
    photo.image = pictureOf(photo.picture);
    return photo;
}

std::shared_ptr<UIImage> pictureOf(const cv::Mat& rgb) { return UIImageCVMatConverter::UIImageFromCVMat(rgb); }

cv::Mat pixelsOf(const std::shared_ptr<UIImage>& image) { return UIImageCVMatConverter::cvMatFromUIImage(image); }

void tapWithoutSettling(UIDriver& ui, const std::string& name) {
    const std::shared_ptr<UIView> view = ui.findView(name);
    if (!view) throw std::runtime_error("nothing on screen is called " + name);
    const CGPoint p = UIDriver::centerOnScreen(view);
    ui.window()->sendTouches({{0, UITouchPhaseBegan, p}});
    ui.window()->sendTouches({{0, UITouchPhaseEnded, p}});
}

// mask != 0 turns every non-zero mask value into 255, so the AND keeps gray only inside the mask;
// with 200 mask pixels of which 50 show black, the result is 150 / 200 = 0.75. An empty mask
// returns 0 instead of dividing by zero, and shown and mask must have the same size.
double keptFraction(const cv::Mat& shown, const cv::Mat& mask) {
    cv::Mat gray;
    cv::cvtColor(shown, gray, cv::COLOR_RGB2GRAY);
    const int total = cv::countNonZero(mask);
    if (total == 0) return 0;
    return static_cast<double>(cv::countNonZero(gray & (mask != 0))) / total;
}

CGPoint screenPointOfPixel(const std::shared_ptr<UIView>& view, CGSize pictureSize, cv::Point2f pixel) {
    const CGRect b = view->bounds();
    // Scales by the view's bounds over the picture size: pixel (440, 140) of a 640 × 480 picture
    // in 320 × 240 bounds lands at (220, 70) in the view, and a nil target view then converts it
    // to window coordinates.
    const CGPoint inView = CGPointMake(pixel.x * b.size.width / pictureSize.width,
                                       pixel.y * b.size.height / pictureSize.height);
    return view->convertPoint_toView(inView, nullptr);
}

std::shared_ptr<UIPopoverListView> shownBrushList(UIDriver& ui) {
    // Only the window's direct subviews are searched, and the first list that is showing is
    // returned.
    for (const auto& view : ui.window()->subviews())
        if (auto list = std::dynamic_pointer_cast<UIPopoverListView>(view); list && list->isShowing()) return list;
    return nullptr;
}

void chooseBrush(UIDriver& ui, int row) {
    ui.tap("settingButton");
    const std::shared_ptr<UIPopoverListView> list = shownBrushList(ui);
    if (!list) throw std::runtime_error("the brush list did not open");
    // Rows are looked up in section 0 of the list's table.
    ui.tapView(list->listView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow_inSection(row, 0)));
    ui.advance(0.5);  // the list fades out
}

void maybeScreenshot(UIDriver& ui, const std::string& name) {
    if (const char* dir = std::getenv("PELLORA_SCREENSHOT_DIR"))
        ui.screenshot((std::filesystem::path(dir) / name).string());
}

EditorRoadFixture::EditorRoadFixture() : session_({.screenHeight = 480}) {}

void EditorRoadFixture::handOverPhoto() {
    photo_ = makeRoadPhoto();
    editor().addItemViewController_didFinishEnteringItem_buttonTag(nullptr, photo_.image, 0);
    // A failing ASSERT here returns only from this helper, so the calling test keeps running.
    ASSERT_EQ(editor().imageView()->frame(), CGRectMake(0, 120, 320, 240));
    ASSERT_EQ(editor().userResizableViewa->frame(), CGRectMake(80, 180, 160, 120));
}

void EditorRoadFixture::cut() {
    ui().tap("cutImageButton");
    finishPass();
}

void EditorRoadFixture::finishPass() {
    // Pending work is drained first, so the pass's result is delivered before the clock moves one
    // second for the fade.
    ui().runUntilIdle();
    ui().advance(1.0);  // the overlay fades out on the clock
}

bool EditorRoadFixture::overlayShowing() {
    auto overlay = UIActivityOverlayView::currentOverlay();
    // An overlay attached to any view other than the editor's own view counts as not showing.
    return overlay && overlay->superview() == editor().view();
}

std::string EditorRoadFixture::topAlertMessage() {
    auto alert = ui().topAlert();
    // The placeholder text keeps message comparisons printable when no alert is up.
    return alert ? alert->message() : std::string("(no alert)");
}

void EditorRoadFixture::moveSelectionBy(CGFloat dx, CGFloat dy) {
    const CGPoint c = UIDriver::centerOnScreen(editor().userResizableViewa);
    ui().drag(c, CGPointMake(c.x + dx, c.y + dy));
}

void EditorRoadFixture::dragSelectionCorner(bool topLeft, CGPoint to) {
    const CGRect f = editor().userResizableViewa->frame();
    // Starts three points inside the chosen corner: for the frame (80, 180, 160, 120) that is (83,
    // 183) for the top left and (237, 297) for the bottom right.
    const CGPoint from = topLeft ? CGPointMake(f.origin.x + 3, f.origin.y + 3)
                                 : CGPointMake(f.origin.x + f.size.width - 3, f.origin.y + f.size.height - 3);
    ui().drag(from, to);
}

CGPoint EditorRoadFixture::onImageView(CGFloat x, CGFloat y) {
    // A nil target view gives window coordinates, the space the driver's touches use.
    return editor().imageView()->convertPoint_toView(CGPointMake(x, y), nullptr);
}
