// The picture-source screen's further operations: the filter strip, the face operation behind
// the busy overlay, two alerts, a direct picture setter, a popover list and an action sheet.
#include "app/ImagePickerViewController.h"

#include "Vision/UIImageCVMatConverter.h"
#include "app/UIViewShowActivity.h"
#include "app/ViewController1.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/CALayer.h"
#include "platform/ui/UIActionSheet.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIBezierPath.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UISlider.h"
#include "platform/ui/UITableView.h"

namespace {

// There are seven filter buttons, 60 points square and 70 apart. Button i starts at x = 10+70*i,
// so the last one spans 430..490, inside the 500-point content width set below.
constexpr int32_t kFilterCount = 7;
constexpr CGFloat kFilterSide = 60;
constexpr CGFloat kFilterPitch = 70;
constexpr CGFloat kFilterCorner = 7;

// The screen answers no alert callback, so its alerts need no delegate: the button only closes them.
std::shared_ptr<UIAlertView> oneButtonAlert(const std::string& messageKey) {
    // The title, message and only button all come from string table keys.
    return std::make_shared<UIAlertView>(NSLocalizedString("Title"), NSLocalizedString(messageKey), nullptr,
                                         NSLocalizedString("buttonTitle"), std::vector<std::string>{});
}

} // namespace

// ---- Filter strip ----

void ImagePickerViewController::loadFilters() {
    // Each time the strip is loaded, the slider starts hidden.
    if (auto slider = filterSettingsSlider()) slider->setHidden(true);
    // On a screen 568 points tall the buttons sit at y 90; on any other height they sit at y 5.
    const CGFloat y = UIScreen::mainScreen()->bounds().size.height == 568 ? 90 : 5;
    for (int32_t i = 0; i < kFilterCount; ++i) {
        auto button = UIButton::buttonWithType(UIButtonTypeCustom);
        button->setBackgroundImage_forState(UIImage::imageNamed(NSStringWithFormat("face%d.jpg", i)),
                                            UIControlStateNormal);
        button->setFrame(CGRectMake(10 + kFilterPitch * i, y, kFilterSide, kFilterSide));
        button->layer()->setCornerRadius(kFilterCorner);
        button->layer()->setMasksToBounds(true);
        auto mask = CAShapeLayer::layer();
        mask->setFrame(button->bounds());
        mask->setPath(UIBezierPath::bezierPathWithRoundedRect_byRoundingCorners_cornerRadii(
            button->bounds(), UIRectCornerAllCorners, CGSizeMake(kFilterCorner, kFilterCorner)));
        button->layer()->setMask(mask);
        button->layer()->setBorderWidth(1);
        button->layer()->setBorderColor(UIColor::blackColor());
        button->addTarget_action_forControlEvents(this, &ImagePickerViewController::filterClicked,
                                                  UIControlEventTouchUpInside);
        button->setTag(i);
        // A selected button shows the title "*", and button 0 starts selected.
        button->setTitle_forState("*", UIControlStateSelected);
        if (i == 0) button->setSelected(true);
        // Without a scroll view, the buttons are made but not kept.
        if (filterScrollView_) filterScrollView_->addSubview(button);
    }
    if (filterScrollView_) filterScrollView_->setContentSize(CGSizeMake(500, 60));
}

void ImagePickerViewController::filterClicked(const std::shared_ptr<NSObject>& sender) {
    if (!filterScrollView_) return;
    // Identity with the sender selects the tapped button and clears all the others; non-button
    // subviews are skipped.
    for (const auto& view : filterScrollView_->subviews())
        if (auto button = std::dynamic_pointer_cast<UIButton>(view)) button->setSelected(view.get() == sender.get());
}

void ImagePickerViewController::FilterButtonshow(const std::shared_ptr<NSObject>& sender) {
    (void)sender;
    if (!filterScrollView_) return;
    // This toggles the strip. Showing it leaves the slider as it was, while hiding the strip hides
    // the slider too.
    if (filterScrollView_->isHidden()) {
        filterScrollView_->setHidden(false);
        return;
    }
    filterScrollView_->setHidden(true);
    if (auto slider = filterSettingsSlider()) slider->setHidden(true);
}

// ---- Face operation ----

void ImagePickerViewController::SwapTwofaceButton(const std::shared_ptr<NSObject>& sender) {
    (void)sender;
    // The overlay goes up on the calling thread before the worker starts; showchoicetwoface
    // removes it.
    showActivity(view(), NSLocalizedString("ProcessSymbol"));
    auto self = std::static_pointer_cast<ImagePickerViewController>(shared_from_this());
    // The picture is read here, before the thread starts. The captured self keeps the screen alive
    // until the worker finishes.
    std::shared_ptr<UIImage> picture = photoImageView() ? photoImageView()->image() : nullptr;
    NSThread::detachNewThread([self, picture] { self->faceDetect(picture); });
}

void ImagePickerViewController::faceDetect(const std::shared_ptr<UIImage>& picture) {
    (void)picture; // no face finder here: the result is always "no two faces"
    // This runs on the detached thread, so showchoicetwoface posts its view work to the main
    // thread.
    showchoicetwoface();
}

void ImagePickerViewController::showchoicetwoface() {
    auto self = std::static_pointer_cast<ImagePickerViewController>(shared_from_this());
    // Both steps are posted in this order: the overlay is removed first, then the alert is shown.
    performOnMainThread([self] { removeActivity(self->view()); }, true);
    // Views belong to the main thread here, so the alert is made and shown there as well.
    performOnMainThread(
        [self] {
            // The alert stays referenced from alertw_ while it shows, replacing any earlier one.
            self->alertw_ = oneButtonAlert("facenumber");
            self->alertw_->show();
        },
        true);
}

void ImagePickerViewController::showselectpicture() {
    // This alert is not kept by the screen.
    oneButtonAlert("iShavepicture")->show();
}

// ---- Picture, popover, action sheet ----

void ImagePickerViewController::selectedPhoto(const std::shared_ptr<UIImage>& picture) {
    // The picture is passed through scaleAndRotateImage before it is shown. Without an image view
    // nothing happens.
    if (photoImageView()) photoImageView()->setImage(UIImageCVMatConverter::scaleAndRotateImage(picture));
}

void ImagePickerViewController::PopView(const std::shared_ptr<NSObject>& sender) {
    (void)sender;
    // The screen passes itself as the sender, and popClickAction ignores it.
    popClickAction(shared_from_this());
}

void ImagePickerViewController::popClickAction(const std::shared_ptr<NSObject>& sender) {
    (void)sender;
    const CGSize size = view()->bounds().size;
    // The list is 272 points tall and centred vertically. For example, a view 568 tall gives y =
    // (568-272)/2 = 148, and the width is the view's width minus 80.
    auto list = std::make_shared<UIPopoverListView>(CGRectMake(10, (size.height - 272) / 2, size.width - 80, 272));
    auto self = std::static_pointer_cast<ImagePickerViewController>(shared_from_this());
    // The screen answers as both delegate and data source, reporting zero rows.
    list->setDelegate(self);
    list->setDatasource(self);
    list->listView()->setScrollEnabled(false);
    list->setTitle(NSLocalizedString("functionset"));
    list->show();
}

int32_t ImagePickerViewController::popoverListView_numberOfRowsInSection(
    const std::shared_ptr<UIPopoverListView>& popoverListView, int32_t section) {
    (void)popoverListView;
    (void)section;
    return 0;
}

std::shared_ptr<UITableViewCell> ImagePickerViewController::popoverListView_cellForIndexPath(
    const std::shared_ptr<UIPopoverListView>& popoverListView, const std::shared_ptr<NSIndexPath>& indexPath) {
    (void)popoverListView;
    (void)indexPath;
    return nullptr;
}

// A selection does nothing.
void ImagePickerViewController::popoverListView_didSelectIndexPath(
    const std::shared_ptr<UIPopoverListView>& popoverListView, const std::shared_ptr<NSIndexPath>& indexPath) {
    (void)popoverListView;
    (void)indexPath;
}

void ImagePickerViewController::showActionSheet(const std::shared_ptr<NSObject>& sender) {
    (void)sender;
    if (!actionSheet_) return;
    // This toggles the sheet. A visible sheet is dismissed with index -1, which matches no button;
    // otherwise the sheet is shown from actionSheetButton. Without a sheet, nothing happens.
    if (actionSheet_->isVisible()) actionSheet_->dismissWithClickedButtonIndex_animated(-1, true);
    else actionSheet_->showFromBarButtonItem_animated(actionSheetButton(), true);
}

void ImagePickerViewController::save(const std::shared_ptr<NSObject>& sender) {
    (void)sender;
    // Saving only writes "save" to the log.
    NSLog("save");
}

// The material button's action does nothing.
void ImagePickerViewController::materialButtonAction(const std::shared_ptr<NSObject>& sender) { (void)sender; }
