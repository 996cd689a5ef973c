// What a person sees after choosing a foreground picture: the picture fitted between the bars
// with the selection rectangle over its middle.
#include "Vision/UIImageCVMatConverter.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "tests/app/EditorSession.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

cv::Vec3b pixelAt(const cv::Mat& rgb, CGPoint p) { return rgb.at<cv::Vec3b>(int(p.y), int(p.x)); }

int difference(cv::Vec3b a, cv::Vec3b b) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

TEST(EditorScreenshot, ForegroundHandOverShowsThePictureFittedWithTheSelection) {
    EditorSession session({.screenHeight = 480, .language = "zh-Hans"});
    auto editor = session.editor();
    auto picture = UIImage::imageNamed("logo1.jpg");
    ASSERT_TRUE(picture);
    editor->addItemViewController_didFinishEnteringItem_buttonTag(nullptr, picture, 0);
    session.ui().runUntilIdle();

    const char* folder = std::getenv("PELLORA_SCREENSHOT_DIR");
    std::string path = std::string(folder ? folder : ::testing::TempDir().c_str()) + "/editor-foreground.png";
    ASSERT_TRUE(session.ui().screenshot(path)) << path;

    // The screen at point resolution, and the picture as the work area shows it.
    const cv::Mat screen = UIImageCVMatConverter::cvMatFromUIImage(session.ui().snapshot());
    ASSERT_EQ(screen.size(), cv::Size(320, 480));
    const CGRect iv = editor->imageView()->frame();
    const CGRect sel = editor->userResizableViewa->frame();
    const cv::Mat shown = UIImageCVMatConverter::cvMatFromUIImage(picture);
    auto shownAt = [&](CGFloat fx, CGFloat fy) {
        return pixelAt(shown, {fx * (shown.cols - 1), fy * (shown.rows - 1)});
    };

    // Outside the selection the screen shows the picture itself (corners of the fitted frame).
    for (auto [fx, fy] : {std::pair{0.1, 0.1}, {0.9, 0.1}, {0.1, 0.9}, {0.9, 0.9}}) {
        CGPoint p{iv.origin.x + fx * iv.size.width, iv.origin.y + fy * iv.size.height};
        EXPECT_LT(difference(pixelAt(screen, p), shownAt(fx, fy)), 60) << fx << ", " << fy;
    }
    // Beside a picture narrower than the screen lies the editor's background, not the picture.
    ASSERT_GT(iv.origin.x, 10);
    EXPECT_GT(difference(pixelAt(screen, {iv.origin.x / 2, iv.origin.y + iv.size.height / 2}),
                         shownAt(0, 0.5)), 0);
    // The selection rectangle draws over the picture's middle.
    int changed = 0;
    for (int i = 1; i < 10; ++i) {
        CGPoint p{sel.origin.x + sel.size.width * i / 10, sel.origin.y + 1};
        changed += difference(pixelAt(screen, p), shownAt((p.x - iv.origin.x) / iv.size.width,
                                                          (p.y - iv.origin.y) / iv.size.height)) > 40;
    }
    EXPECT_GT(changed, 0);
}

}  // namespace
