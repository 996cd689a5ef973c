// The picture-source screen's further operations through the headless host: the filter strip on
// both screen heights and its toggle, the face operation's overlay and alert from its worker
// thread, the direct picture setter, the popover list, the action sheet and the small actions.
#include "app/ImagePickerViewController.h"

#include "Vision/UIImageCVMatConverter.h"
#include "platform/components/UIActivityOverlayView.h"
#include "platform/foundation/NSBundle.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/UIKit.h"
#include "tests/platform/foundation/FoundationTestSupport.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include <cstdlib>

namespace {

// Each test gets its own headless host showing the picker, pushed without animation above a plain
// root view controller. The constructor runs the driver until idle, so the push has settled before
// any test body starts.
class PickerOperations : public ::testing::Test {
protected:
    // The screen height is a constructor argument because the host is built in the member
    // initializer list. FilterStripLayout passes its parameter through here, and plain fixtures
    // get 568. The body runs after every member initializer, so navigation_ and picker_ already
    // exist when the host launches.
    explicit PickerOperations(CGFloat screenHeight = 568) : host_({.screenHeight = screenHeight}) {
        host_.launchWithRootViewController(navigation_);
        navigation_->pushViewController_animated(picker_, false);
        ui().runUntilIdle();
    }

    UIDriver& ui() { return host_.driver(); }
    // The strip on screen, with a slider beside it as a storyboard would give them.
    void addStrip() {
        // The strip sits at y 300 and is 160 high. The thumbnail frames checked later are in strip
        // coordinates, not these.
        strip_ = std::make_shared<UIScrollView>(CGRectMake(0, 300, 320, 160));
        picker_->view()->addSubview(strip_);
        // Each view joins the hierarchy first and is then handed to the picker through its outlet
        // setter, as a storyboard load would leave them.
        picker_->setFilterScrollView(strip_);
        // The slider sits just below the strip, whose bottom edge is at 300 + 160 = 460.
        slider_ = std::make_shared<UISlider>(CGRectMake(20, 470, 280, 30));
        picker_->view()->addSubview(slider_);
        picker_->setFilterSettingsSlider(slider_);
    }
    // Collects the strip's button subviews in subview order and skips any subview that is not a
    // button; tests index into this order as the thumbnail order.
    std::vector<std::shared_ptr<UIButton>> thumbnails() {
        std::vector<std::shared_ptr<UIButton>> buttons;
        for (const auto& view : strip_->subviews())
            if (auto button = std::dynamic_pointer_cast<UIButton>(view)) buttons.push_back(button);
        return buttons;
    }
    // An empty result means nothing is selected, and more than one entry would mean the selection
    // is not exclusive.
    std::vector<int> selectedTags() {
        std::vector<int> tags;
        for (const auto& button : thumbnails())
            if (button->isSelected()) tags.push_back(button->tag());
        return tags;
    }
    // Only the picker view's direct subviews are searched; null means the overlay has been
    // removed.
    std::shared_ptr<UIActivityOverlayView> overlay() {
        for (const auto& view : picker_->view()->subviews())
            if (auto found = std::dynamic_pointer_cast<UIActivityOverlayView>(view)) return found;
        return nullptr;
    }

    // Declared first, so it is constructed before the navigation controller and picker it launches
    // with.
    HeadlessHost host_;
    // The plain root keeps the picker from being the navigation root; the picker is pushed above
    // it.
    std::shared_ptr<UINavigationController> navigation_ =
        UINavigationController::withRootViewController(std::make_shared<UIViewController>());
    std::shared_ptr<ImagePickerViewController> picker_ = std::make_shared<ImagePickerViewController>();
    // These stay null until addStrip runs, so tests that skip it must not call thumbnails() or
    // selectedTags().
    std::shared_ptr<UIScrollView> strip_;
    std::shared_ptr<UISlider> slider_;
};

// In each parameter pair, the first value is the screen height handed to the host and the second
// is the y every thumbnail must have inside the strip.
class FilterStripLayout : public PickerOperations, public ::testing::WithParamInterface<std::pair<CGFloat, CGFloat>> {
protected:
    // GetParam is read in the constructor, before SetUp, because the host is built there.
    FilterStripLayout() : PickerOperations(GetParam().first) {}
};

TEST_P(FilterStripLayout, SevenRoundedFaceThumbnailsTheFirstSelected) {
    // The outlets are set before loadFilters, which is expected to fill this strip.
    addStrip();
    picker_->loadFilters();
    EXPECT_TRUE(slider_->isHidden());
    const auto buttons = thumbnails();
    ASSERT_EQ(buttons.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        const auto& b = buttons[i];
        // The thumbnails are 60 wide on a 70 pitch from x 10, so index 3 sits at x 220 and index 6
        // at x 430. Their y is 90 on the 568 screen and 5 on the 480 one.
        EXPECT_EQ(b->frame(), CGRectMake(10 + 70 * i, GetParam().second, 60, 60)) << i;
        EXPECT_EQ(b->tag(), i);
        EXPECT_TRUE(b->backgroundImageForState(UIControlStateNormal)) << "face" << i << ".jpg is a resource";
        EXPECT_EQ(b->titleForState(UIControlStateSelected), "*");
        EXPECT_EQ(b->layer()->cornerRadius(), 7);
        EXPECT_TRUE(b->layer()->masksToBounds());
        auto mask = std::dynamic_pointer_cast<CAShapeLayer>(b->layer()->mask());
        ASSERT_TRUE(mask && mask->path());
        EXPECT_EQ(mask->frame(), CGRectMake(0, 0, 60, 60));
        EXPECT_EQ(b->layer()->borderWidth(), 1);
    }
    EXPECT_EQ(selectedTags(), std::vector<int>{0});
    // A width of 500 is the last right edge, 430 + 60, plus a trailing 10. The height of 60 leaves
    // nothing to scroll vertically in the 160-high strip.
    EXPECT_EQ(strip_->contentSize(), CGSizeMake(500, 60));
    // A screenshot is taken only when the variable names a folder, and its file name carries the
    // height, for example filter-strip-480.png.
    if (const char* dir = std::getenv("PELLORA_SCREENSHOT_DIR"))
        ui().screenshot(std::string(dir) + "/filter-strip-" + std::to_string(int(GetParam().first)) + ".png");
}

INSTANTIATE_TEST_SUITE_P(ScreenHeights, FilterStripLayout,
                         ::testing::Values(std::make_pair(568.0, 90.0), std::make_pair(480.0, 5.0)));

TEST_F(PickerOperations, TappedThumbnailBecomesTheOnlySelectedOne) {
    addStrip();
    picker_->loadFilters();
    // The tap goes through the driver's touch handling. Picking 3 and then 1 shows that the
    // earlier choice is cleared.
    ui().tapView(thumbnails()[3]);
    EXPECT_EQ(selectedTags(), std::vector<int>{3});
    ui().tapView(thumbnails()[1]);
    EXPECT_EQ(selectedTags(), std::vector<int>{1});
}

TEST_F(PickerOperations, FilterToggleHidesTheStripWithItsSliderAndShowsItAgain) {
    addStrip();
    // The slider is shown first so that the hiding step has something to hide.
    slider_->setHidden(false);
    picker_->FilterButtonshow(nullptr);
    EXPECT_TRUE(strip_->isHidden());
    EXPECT_TRUE(slider_->isHidden());
    slider_->setHidden(false);
    picker_->FilterButtonshow(nullptr);
    EXPECT_FALSE(strip_->isHidden());
    EXPECT_FALSE(slider_->isHidden()); // showing the strip leaves the slider alone

    // The test drops its reference and removes the last-added subview, which is the slider. The
    // picker's outlet then reads null, and the toggle must still hide the strip.
    slider_.reset(); // the screen does not keep the slider
    picker_->view()->subviews().back()->removeFromSuperview();
    EXPECT_FALSE(picker_->filterSettingsSlider());
    picker_->FilterButtonshow(nullptr);
    EXPECT_TRUE(strip_->isHidden());
}

TEST_F(PickerOperations, FaceOperationShowsTheOverlayThenItsWorkerBringsTheAlert) {
    // The overlay appears at once, before any worker runs.
    picker_->SwapTwofaceButton(nullptr);
    ASSERT_TRUE(overlay());
    EXPECT_EQ(overlay()->text(), NSLocalizedString("ProcessSymbol"));
    ui().runUntilIdle(); // the worker, and what it hands to the main thread
    // One further simulated second lets timed main-thread work finish before the overlay check.
    ui().advance(1);
    EXPECT_FALSE(overlay());
    auto alert = ui().topAlert();
    ASSERT_TRUE(alert);
    // The visible alert is the very object the picker keeps.
    EXPECT_EQ(alert, picker_->alertw());
    EXPECT_EQ(alert->message(), NSLocalizedString("facenumber"));
    EXPECT_EQ(alert->title(), NSLocalizedString("Title"));
    EXPECT_EQ(alert->numberOfButtons(), 1);
    ui().answerAlert(0);
    EXPECT_FALSE(ui().topAlert());

    // A second run replaces the kept alert.
    picker_->SwapTwofaceButton(nullptr);
    ui().runUntilIdle();
    ui().advance(1);
    // The second run shows a new alert object, not the first one again.
    EXPECT_NE(picker_->alertw(), alert);
    EXPECT_EQ(ui().topAlert(), picker_->alertw());
}

TEST_F(PickerOperations, SelectPictureAlertIsNotKept) {
    // The prompt is shown but never stored, so alertw stays null.
    picker_->showselectpicture();
    auto alert = ui().topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), NSLocalizedString("iShavepicture"));
    EXPECT_FALSE(picker_->alertw());
}

TEST_F(PickerOperations, SelectedPhotoIsRedrawnUprightAndKeepsTheViewsFrame) {
    // The cv::Mat takes rows first, so this is 1500 wide and 1000 high.
    cv::Mat raw(1000, 1500, CV_8UC3, cv::Scalar(90, 120, 30));
    auto plain = UIImageCVMatConverter::UIImageFromCVMat(raw);
    // Tagged Right, the photo measures 1000 x 1500 upright. Redrawn with its height scaled from
    // 1500 to 750, it becomes 500 x 750 with orientation Up.
    auto photo = UIImage::imageWithCGImage_scale_orientation(plain->CGImage(), 1, UIImageOrientationRight);
    const CGRect frame = picker_->photoImageView()->frame();
    picker_->selectedPhoto(photo);
    ASSERT_TRUE(picker_->photoImageView()->image());
    EXPECT_EQ(picker_->photoImageView()->image()->size(), CGSizeMake(500, 750));
    EXPECT_EQ(picker_->photoImageView()->image()->imageOrientation(), UIImageOrientationUp);
    EXPECT_EQ(picker_->photoImageView()->frame(), frame);
}

TEST_F(PickerOperations, PopoverListShowsItsTitleAndNoRows) {
    picker_->PopView(nullptr);
    std::shared_ptr<UIPopoverListView> list;
    // The list is looked for among the window's subviews, not the picker's view; if several match,
    // the last one wins.
    for (const auto& view : host_.window()->subviews())
        if (auto found = std::dynamic_pointer_cast<UIPopoverListView>(view)) list = found;
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->isShowing());
    EXPECT_EQ(list->title(), NSLocalizedString("functionset"));
    EXPECT_EQ(list->frame().size, CGSizeMake(240, 272));
    EXPECT_FALSE(list->listView()->isScrollEnabled());
    EXPECT_EQ(list->listView()->numberOfRowsInSection(0), 0);
}

TEST_F(PickerOperations, ActionSheetTogglesOnlyWhenOneIsAssigned) {
    picker_->showActionSheet(nullptr); // nothing assigned: nothing to show
    auto sheet = std::make_shared<UIActionSheet>("Share", nullptr, "Cancel", std::vector<std::string>{"Mail"});
    picker_->setActionSheet(sheet);
    picker_->showActionSheet(nullptr);
    EXPECT_TRUE(sheet->isVisible());
    // There are two buttons: Cancel plus the single other title.
    EXPECT_EQ(sheet->buttons().size(), 2u);
    // A second call on a visible sheet hides it.
    picker_->showActionSheet(nullptr);
    EXPECT_FALSE(sheet->isVisible());
}

TEST_F(PickerOperations, SaveOnlyLogs) {
    LogCapture log;
    picker_->save(nullptr);
    // This action must add no log line, so exactly one line, "save", is expected.
    picker_->materialButtonAction(nullptr);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"save"});
}

} // namespace
