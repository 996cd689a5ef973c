// Sliders follow a drag along their track within their range; action sheets list their buttons
// with the cancel button last, report the tapped one and go away.
#include "UITestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class SliderAndSheet : public ::testing::Test {
protected:
    void SetUp() override {
        screen = std::make_shared<RecordingScreen>();
        host.launchWithRootViewController(screen);
    }
    HeadlessHost host;
    std::shared_ptr<RecordingScreen> screen;
};

TEST_F(SliderAndSheet, SliderKeepsItsValueInRangeAndFollowsADrag) {
    auto slider = std::make_shared<UISlider>(CGRectMake(20, 100, 228, 30)); // 200 points of track
    slider->setMinimumValue(10);
    slider->setMaximumValue(20);
    EXPECT_EQ(slider->value(), 10);
    slider->setValue(25);
    EXPECT_EQ(slider->value(), 20);
    slider->setValue(-3);
    EXPECT_EQ(slider->value(), 10);
    int changes = 0;
    slider->addHandler_forControlEvents([&](const std::shared_ptr<NSObject>&) { ++changes; }, UIControlEventValueChanged);
    screen->view()->addSubview(slider);

    host.driver().drag(CGPointMake(34, 115), CGPointMake(134, 115), 4); // from the start to the middle
    EXPECT_FLOAT_EQ(slider->value(), 15);
    EXPECT_EQ(changes, 4);
    host.driver().drag(CGPointMake(134, 115), CGPointMake(400, 115), 2); // beyond the end
    EXPECT_FLOAT_EQ(slider->value(), 20);
}

struct Answers : UIActionSheetDelegate {
    std::vector<int32_t> indexes;
    void actionSheet_clickedButtonAtIndex(const std::shared_ptr<UIActionSheet>&, int32_t index) override {
        indexes.push_back(index);
    }
};

TEST_F(SliderAndSheet, SheetReportsTheTappedButtonAndGoesAway) {
    auto answers = std::make_shared<Answers>();
    auto sheet = std::make_shared<UIActionSheet>("Share the picture", answers, "Cancel",
                                                 std::vector<std::string>{"Mail", "Album"});
    EXPECT_EQ(sheet->numberOfButtons(), 3);
    EXPECT_EQ(sheet->cancelButtonIndex(), 2);
    sheet->showFromBarButtonItem_animated(nullptr, true);
    ASSERT_TRUE(sheet->isVisible());
    ASSERT_EQ(sheet->buttons().size(), 3u);
    EXPECT_EQ(sheet->buttons()[2]->currentTitle(), "Cancel");
    EXPECT_LT(sheet->buttons()[0]->frame().origin.y, sheet->buttons()[2]->frame().origin.y);
    if (const char* dir = std::getenv("PELLORA_SCREENSHOT_DIR")) host.driver().screenshot(std::string(dir) + "/sheet.png");

    host.driver().tapAt(CGPointMake(160, 100)); // beside the buttons: nothing
    EXPECT_TRUE(sheet->isVisible());
    host.driver().tapView(sheet->buttons()[1]);
    EXPECT_EQ(answers->indexes, std::vector<int32_t>{1});
    EXPECT_FALSE(sheet->isVisible());

    sheet->showFromBarButtonItem_animated(nullptr, true);
    sheet->dismissWithClickedButtonIndex_animated(-1, true);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(answers->indexes.size(), 1u); // a dismissal tells nobody
    EXPECT_TRUE(screen->touches.empty());    // nothing reached the screen under the sheet
}

} // namespace
