// The work-area fit: pictures keep their size when they fit, else shrink with their aspect kept,
// always centred between the bars.
#include "app/ViewController.h"
#include "platform/foundation/NSLog.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIScreen.h"
#include "tests/app/EditorSession.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct FitCase {
    CGFloat screenHeight;
    int width, height;  // 0 x 0: no picture
    CGRect expected;
};
std::string fitName(const FitCase& c) {
    return "Screen" + std::to_string(static_cast<int>(c.screenHeight)) + "Picture" + std::to_string(c.width) + "x" +
           std::to_string(c.height);
}
void PrintTo(const FitCase& c, std::ostream* os) { *os << fitName(c); }

class AdoptRect : public ::testing::TestWithParam<FitCase> {
protected:
    void TearDown() override {
        UIScreen::setMainScreenHeight(568);
        NSLogSetCaptureHook({});
    }
};

TEST_P(AdoptRect, FitsIntoTheWorkArea) {
    const FitCase& c = GetParam();
    UIScreen::setMainScreenHeight(c.screenHeight);
    std::vector<std::string> lines;
    NSLogSetCaptureHook([&lines](const std::string& line) { lines.push_back(line); });
    auto editor = std::make_shared<ViewController>();
    auto picture = c.width ? makePicture(c.width, c.height) : nullptr;

    CGRect r = editor->adoptRectForImage(picture);

    EXPECT_EQ(r, c.expected) << r.origin.x << ", " << r.origin.y << ", " << r.size.width << ", " << r.size.height;
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], NSStringWithFormat("AdoptHeight %f,ADOPT_BOTTOM_HEIGHT %d", c.screenHeight - 44, 44));
}

INSTANTIATE_TEST_SUITE_P(
    Table, AdoptRect,
    ::testing::Values(FitCase{480, 200, 100, CGRectMake(60, 190, 200, 100)},      // fits: centred
                      FitCase{480, 800, 500, CGRectMake(0, 140, 320, 200)},       // the width fills
                      FitCase{480, 490, 784, CGRectMake(37.5, 44, 245, 392)},     // the height fills
                      FitCase{480, 320, 200, CGRectMake(0, 140, 320, 200)},       // exactly as wide
                      FitCase{480, 640, 392, CGRectMake(0, 142, 320, 196)},       // as high, too wide
                      FitCase{480, 300, 490, CGRectMake(40, 44, 240, 392)},       // narrow but too tall
                      FitCase{480, 320, 392, CGRectMake(0, 44, 320, 392)},        // fills the area exactly
                      FitCase{480, 0, 0, CGRectMake(160, 240, 0, 0)},             // no picture
                      FitCase{568, 800, 500, CGRectMake(0, 184, 320, 200)},
                      FitCase{568, 600, 960, CGRectMake(10, 44, 300, 480)},
                      FitCase{568, 0, 0, CGRectMake(160, 284, 0, 0)}),
    [](const auto& info) { return fitName(info.param); });

}  // namespace
