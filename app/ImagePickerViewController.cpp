/*
 * Gets one picture for the editor from the camera, the photo album or the scene catalogue, shows
 * it in the picture view, and hands it back when the user confirms. Every source ends in
 * showPicture, which puts the picture into photoImageView_ and fits its frame into the work area.
 * doneButtonAction later reads the picture back from that same view, so the view is the only place
 * the choice is kept. viewDidLoad must have created the view first, or pictures are dropped.
 * prepareForSegue_sender makes this screen the catalogue's delegate, so catalogue choices come
 * back through addindexViewController_index_selectIndex.
 */
#include "app/ImagePickerViewController.h"

#include "Vision/UIImageCVMatConverter.h"
#include "app/BarCaptions.h"
#include "app/GlobalData.h"
#include "app/ViewController.h"
#include "app/WorkArea.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSException.h"
#include "platform/foundation/NSLog.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIStoryboard.h"
#include "platform/ui/UIToolbar.h"

namespace {

CGFloat screenHeight() { return UIScreen::mainScreen()->bounds().size.height; }

} // namespace

// ---- Layout ----

void ImagePickerViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    const CGFloat H = screenHeight();
    auto root = view();

    // The frame lies between the two bars. For H = 568 it is (0, 44, 320, 480), since 568 − 88 =
    // 480.
    photoImageView_ = std::make_shared<UIImageView>(workAreaFrame(H));
    root->addSubview(photoImageView_);

    root->setBackgroundColor(UIColor::colorWithPatternImage(UIImage::imageNamed("bg_home@2x.jpg")));
    // The toolbar outlet may not be connected; without it the toolbar background is skipped.
    if (toolbar_) {
        toolbar_->setBackgroundImage_forToolbarPosition_barMetrics(UIImage::imageNamed("help04@2x.jpg"),
                                                                   UIToolbarPositionBottom, UIBarMetricsDefault);
    }

    GlobalData::shareData()->setISEnterShare(false);
    auto title = std::make_shared<UILabel>(CGRectMake(110, 0, 100, kBarHeight));
    title->setTextColor(UIColor::colorWithRed_green_blue_alpha(0, 0, 1, 1));
    title->setTextAlignment(NSTextAlignmentCenter);
    title->setFont(UIFont::boldSystemFontOfSize(20));
    // The title names which layer is being picked. A true iSBackorFore flag shows the localized
    // "foreground" key, otherwise "background".
    title->setText(NSLocalizedString(GlobalData::shareData()->iSBackorFore() ? "foreground" : "background"));
    navigationItem()->setTitleView(title);
    if (auto navigation = navigationController()) {
        navigation->navigationBar()->setBackgroundColor(UIColor::clearColor());
        navigation->navigationBar()->setBackgroundImage_forBarMetrics(UIImage::imageNamed("help04@2x.jpg"),
                                                                      UIBarMetricsDefault);
    }

    const bool foreign = isForeignMode();
    // The captions sit at y = H − 10, inside the bottom bar (470 on a 480-point screen). The
    // "Selected" caption is the exception: it sits near the top bar.
    root->addSubview(barCaption(CGRectMake(5, H - 10, 40, 10), foreign ? "Camera" : "拍照"));
    root->addSubview(barCaption(CGRectMake(135, H - 10, 40, 10), foreign ? "   Album" : "  相册"));
    root->addSubview(barCaption(CGRectMake(265, H - 10, 40, 10), foreign ? "   Scene" : "  场景"));
    root->addSubview(barCaption(CGRectMake(260, 35, 40, 10), foreign ? "Selected" : "选定"));
}

// This also forgets the delegate and resets the tag to 0. After an unload the opener has to set
// both again, or confirming reports to nobody.
void ImagePickerViewController::viewDidUnload() {
    UIViewController::viewDidUnload();
    photoImageView_.reset();
    cameraButton_.reset();
    albumButton_.reset();
    doneButton_.reset();
    delegate_.reset();
    selectedButton_ = 0;
}

bool ImagePickerViewController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
    // The layout numbers assume a portrait screen 320 points wide, so no other orientation is
    // allowed.
    return orientation == UIInterfaceOrientationPortrait;
}

void ImagePickerViewController::prepareForSegue_sender(const std::shared_ptr<UIStoryboardSegue>& segue,
                                                       const std::shared_ptr<NSObject>& sender) {
    (void)sender;
    if (!segue) return;
    // Segues with any other identifier are left untouched.
    if (segue->identifier() != "list" && segue->identifier() != "warp") return;
    // If the destination is not an ImageListViewController, no delegate is set.
    if (auto catalogue = std::dynamic_pointer_cast<ImageListViewController>(segue->destinationViewController())) {
        catalogue->setDelegate(std::static_pointer_cast<ImagePickerViewController>(shared_from_this()));
    }
}

// ---- Confirmation ----

void ImagePickerViewController::doneButtonAction(const std::shared_ptr<NSObject>& sender) {
    (void)sender;
    // shared_from_this requires that this controller is owned by a shared_ptr.
    auto self = std::static_pointer_cast<ImagePickerViewController>(shared_from_this());
    // The picture is nullptr when the view does not exist or shows nothing. The delegate reads
    // that as "nothing chosen".
    std::shared_ptr<UIImage> picture = photoImageView_ ? photoImageView_->image() : nullptr;
    // The delegate is held weakly. If the opener is gone, the report is skipped but the screen
    // still pops.
    if (auto receiver = delegate()) receiver->addItemViewController_didFinishEnteringItem_buttonTag(self, picture, selectedButton_);
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

// ---- Work area ----

CGRect ImagePickerViewController::adoptRectForUImage(const std::shared_ptr<UIImage>& image) {
    return fitPictureInWorkArea(image);
}

void ImagePickerViewController::showPicture(const std::shared_ptr<UIImage>& picture) {
    // Before viewDidLoad or after viewDidUnload there is no view, so the picture is discarded.
    if (!photoImageView_) return;
    photoImageView_->setImage(picture);
    // The frame is recomputed for each picture, so the view takes the shape of that picture's fit.
    photoImageView_->setFrame(adoptRectForUImage(picture));
}

// ---- Camera and album ----

void ImagePickerViewController::loadImageFromPhotoLibrary(const std::shared_ptr<NSObject>& sender) {
    (void)sender;
    // If the album is unavailable, nothing happens.
    if (!UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceTypePhotoLibrary)) return;
    // A new album picker is made on each call, unlike the camera picker, which is kept and reused.
    auto picker = std::make_shared<UIImagePickerController>();
    picker->setAllowsEditing(false);
    picker->setDelegate(std::static_pointer_cast<ImagePickerViewController>(shared_from_this()));
    picker->setSourceType(UIImagePickerControllerSourceTypePhotoLibrary);
    presentViewController_animated_completion(picker, true, nullptr);
}

void ImagePickerViewController::loadImageFromCamera(const std::shared_ptr<NSObject>& sender) {
    (void)sender;
    // The camera picker is created once and reused. Its delegate is set again on every call, even
    // when no camera turns out to be available.
    if (!photoFromCameraPicker_) photoFromCameraPicker_ = std::make_shared<UIImagePickerController>();
    photoFromCameraPicker_->setDelegate(std::static_pointer_cast<ImagePickerViewController>(shared_from_this()));
    if (!UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceTypeCamera)) return;
    try {
        // Setting the camera source can throw NSException. The catch logs it and returns without
        // presenting anything.
        photoFromCameraPicker_->setSourceType(UIImagePickerControllerSourceTypeCamera);
    } catch (const NSException& e) {
        // The camera went away since it was looked for (unplugged just then): as without one.
        NSLog("The camera is gone: %s", e.what());
        return;
    }
    presentViewController_animated_completion(photoFromCameraPicker_, true, nullptr);
    // Only the camera path enables the confirm button, and only after the picker has been
    // presented.
    if (auto done = doneButton()) done->setEnabled(true);
}

void ImagePickerViewController::imagePickerController_didFinishPickingMediaWithInfo(
    const std::shared_ptr<UIImagePickerController>& picker, const std::shared_ptr<NSDictionary>& info) {
    // If info is nullptr or holds no original image, nothing is shown and the current picture
    // stays.
    auto original = info ? info->objectForKeyAs<UIImage>(UIImagePickerControllerOriginalImage) : nullptr;
    if (original) {
        // Photos are drawn upright and capped at 750 pixels before anything works on them.
        showPicture(UIImageCVMatConverter::scaleAndRotateImage(original));
    } else {
        NSLog("The image picker reported no picture; the shown picture stays");
    }
    // The picker is dismissed whether or not a picture arrived.
    if (picker) picker->dismissViewControllerAnimated_completion(true, nullptr);
}

void ImagePickerViewController::imagePickerControllerDidCancel(const std::shared_ptr<UIImagePickerController>& picker) {
    if (picker) picker->dismissViewControllerAnimated_completion(true, nullptr);
}

// ---- Scene catalogue ----

std::string ImagePickerViewController::sceneImageName(int32_t index, int32_t category) {
    switch (category) {
    case 0:
        // For example, landmark index 0 gives "logo1.jpg".
        return NSStringWithFormat("logo%d.jpg", index + 1); // Landmark pictures are numbered from 1
    case 1:
        // The other categories use the index as it is, so index 0 in category 1 gives
        // "aniamal0.jpg".
        return NSStringWithFormat("aniamal%d.jpg", index);
    case 2:
        return NSStringWithFormat("humor%d.jpg", index);
    case 3:
        return NSStringWithFormat("occaion%d.jpg", index);
    default:
        return {};
    }
}

void ImagePickerViewController::addindexViewController_index_selectIndex(
    const std::shared_ptr<ImageListViewController>& controller, int32_t index, int32_t selectIndex) {
    (void)controller;
    // Here selectIndex is the category and index is the picture within it.
    const std::string name = sceneImageName(index, selectIndex);
    // An unknown category shows nullptr, which clears the shown picture.
    if (name.empty()) NSLog("No scene category %d; no picture is shown", selectIndex);
    // Scene pictures are used as stored: no upright redraw, no size cap.
    showPicture(name.empty() ? nullptr : UIImage::imageNamed(name));
}
