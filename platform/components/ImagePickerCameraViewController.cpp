/*
 * Drives the camera screen through Starting, Live, Taken and Failed. viewWillAppear opens a
 * CameraCapture whose reports reach report through a weak pointer. Pictures update live_, while
 * failures release the camera and store a message. Every change ends in showPhase, which sets each
 * view from phase_, live_, photo_ and failure_. The buttons call back weakly through makeButton,
 * and Use Photo and Cancel forward to the parent picker.
 */
#include "platform/components/ImagePickerCameraViewController.h"

#include "platform/components/CameraCapture.h"
#include "platform/components/ImagePickerController.h"
#include "platform/foundation/NSBundle.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/CALayer.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"

#include <utility>

namespace {

constexpr CGFloat kTopBarHeight = 44;
constexpr CGFloat kBottomBarHeight = 96;
constexpr CGFloat kShutterSide = 70;

// No camera to open, or one that would not open: the same words either way.
std::string notOpenedMessage() {
    return localizedText("ImagePickerCameraNotOpened", "The camera cannot be opened. Another program may be using it.");
}

} // namespace

UIImagePickerCameraViewController::UIImagePickerCameraViewController() = default;

// Stops a capture still open when the controller goes away without viewWillDisappear.
UIImagePickerCameraViewController::~UIImagePickerCameraViewController() { releaseCamera(); }

std::shared_ptr<UIImagePickerController> UIImagePickerCameraViewController::picker() const {
    // Null when the screen is not a child of a UIImagePickerController; usePhoto and cancel then
    // do nothing.
    return std::dynamic_pointer_cast<UIImagePickerController>(parentViewController());
}

std::shared_ptr<UIButton> UIImagePickerCameraViewController::makeButton(
    const std::string& title, void (UIImagePickerCameraViewController::*action)()) {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setTitle_forState(title, UIControlStateNormal);
    button->setTitleColor_forState(UIColor::whiteColor(), UIControlStateNormal);
    button->setTitleColor_forState(UIColor::lightGrayColor(), UIControlStateHighlighted);
    button->titleLabel()->setFont(UIFont::systemFontOfSize(17));
    // The handler holds the controller weakly, so a button in its view does not keep it alive.
    // shared_from_this needs the controller already owned by a shared_ptr.
    std::weak_ptr<UIImagePickerCameraViewController> weak =
        std::static_pointer_cast<UIImagePickerCameraViewController>(shared_from_this());
    button->addHandler_forControlEvents(
        [weak, action](const auto&) {
            if (auto self = weak.lock()) ((*self).*action)();
        },
        UIControlEventTouchUpInside);
    return button;
}

void UIImagePickerCameraViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    auto root = view();
    const CGSize size = root->bounds().size;
    root->setBackgroundColor(UIColor::blackColor());

    // The picture between a plain top strip and the bar of buttons, whole and centred.
    previewView_ = std::make_shared<UIImageView>(
        CGRectMake(0, kTopBarHeight, size.width, size.height - kTopBarHeight - kBottomBarHeight));
    previewView_->setContentMode(UIViewContentModeScaleAspectFit);
    previewView_->setBackgroundColor(UIColor::blackColor());
    root->addSubview(previewView_);

    const CGRect preview = previewView_->frame();
    // Centred on the preview: with a 480-point root, the preview spans y 44 to 384, its middle is
    // 214 and the 90-point box starts at 169.
    messageLabel_ = std::make_shared<UILabel>(CGRectMake(20, CGRectGetMidY(preview) - 45, size.width - 40, 90));
    messageLabel_->setBackgroundColor(UIColor::colorWithWhite_alpha(0, 0.65));
    messageLabel_->layer()->setCornerRadius(8);
    messageLabel_->setTextColor(UIColor::whiteColor());
    messageLabel_->setFont(UIFont::systemFontOfSize(15));
    messageLabel_->setTextAlignment(NSTextAlignmentCenter);
    messageLabel_->setNumberOfLines(0);
    messageLabel_->setHidden(true);
    root->addSubview(messageLabel_);

    auto bar = std::make_shared<UIView>(CGRectMake(0, size.height - kBottomBarHeight, size.width, kBottomBarHeight));
    bar->setBackgroundColor(UIColor::blackColor());
    root->addSubview(bar);
    // The 40-point buttons sit 28 points down the 96-point bar, centred.
    const CGFloat buttonTop = (kBottomBarHeight - 40) / 2;

    cancelButton_ = makeButton(localizedText("ImagePickerCancel", "Cancel"), &UIImagePickerCameraViewController::cancel);
    cancelButton_->setFrame(CGRectMake(8, buttonTop, 90, 40));
    bar->addSubview(cancelButton_);

    shutterButton_ = makeButton(localizedText("ImagePickerTakePhoto", "Take Photo"), &UIImagePickerCameraViewController::takePhoto);
    // A 70-point circle centred in the bar, 13 points from its top, with a corner radius half its
    // side.
    shutterButton_->setFrame(CGRectMake((size.width - kShutterSide) / 2, (kBottomBarHeight - kShutterSide) / 2,
                                        kShutterSide, kShutterSide));
    shutterButton_->setBackgroundColor(UIColor::whiteColor());
    shutterButton_->layer()->setCornerRadius(kShutterSide / 2);
    shutterButton_->layer()->setBorderWidth(4);
    shutterButton_->layer()->setBorderColor(UIColor::colorWithWhite_alpha(0.55, 1));
    shutterButton_->setTitleColor_forState(UIColor::blackColor(), UIControlStateNormal);
    shutterButton_->setTitleColor_forState(UIColor::grayColor(), UIControlStateHighlighted);
    shutterButton_->titleLabel()->setFont(UIFont::systemFontOfSize(11));
    bar->addSubview(shutterButton_);

    // Retake shares Cancel's slot on the left; showPhase shows exactly one of the two.
    retakeButton_ = makeButton(localizedText("ImagePickerRetake", "Retake"), &UIImagePickerCameraViewController::retake);
    retakeButton_->setFrame(CGRectMake(8, buttonTop, 100, 40));
    bar->addSubview(retakeButton_);

    usePhotoButton_ = makeButton(localizedText("ImagePickerUsePhoto", "Use Photo"), &UIImagePickerCameraViewController::usePhoto);
    usePhotoButton_->setFrame(CGRectMake(size.width - 108, buttonTop, 100, 40));
    bar->addSubview(usePhotoButton_);

    registerOutlet("previewView", previewView_);
    registerOutlet("messageLabel", messageLabel_);
    registerOutlet("cancelButton", cancelButton_);
    registerOutlet("shutterButton", shutterButton_);
    registerOutlet("retakeButton", retakeButton_);
    registerOutlet("usePhotoButton", usePhotoButton_);
    // All six views exist by now, which showPhase needs because it dereferences each of them.
    showPhase(Phase::Starting);
}

void UIImagePickerCameraViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    // Each showing starts afresh: nothing of an earlier one stays on screen.
    releaseCamera();
    live_ = photo_ = nullptr;
    failure_.clear();
    showPhase(Phase::Starting);
    const std::string device = CameraDevicePath();
    // With no device path no capture is made, and the screen goes straight to Failed with the
    // words a NotOpened report gives.
    if (device.empty()) {
        fail(notOpenedMessage());
        return;
    }
    std::weak_ptr<UIImagePickerCameraViewController> weak =
        std::static_pointer_cast<UIImagePickerCameraViewController>(shared_from_this());
    // The callback holds the controller weakly, so the capture does not keep the screen alive.
    // capture_ is assigned before start, so a report delivered from within start can already
    // release it.
    capture_ = std::make_shared<CameraCapture>(device, [weak](const CameraCaptureReport& report) {
        if (auto self = weak.lock()) self->report(report);
    });
    capture_->start();
}

void UIImagePickerCameraViewController::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    releaseCamera();
}

void UIImagePickerCameraViewController::releaseCamera() {
    // Moved out first: stopping may deliver nothing more, but the member must not be in use.
    if (auto capture = std::exchange(capture_, nullptr)) capture->stop();
}

void UIImagePickerCameraViewController::report(const CameraCaptureReport& report) {
    switch (report.kind) {
    case CameraCaptureReport::Kind::Picture:
        // Once Failed, late pictures are dropped, and the last picture before the failure stays
        // the one the shutter takes.
        if (phase_ == Phase::Failed) return;
        live_ = report.picture;
        // While a photo is looked at, the newest picture waits for Retake.
        if (phase_ != Phase::Taken) showPhase(Phase::Live);
        return;
    case CameraCaptureReport::Kind::NotOpened:
        // Every other kind ends the capture: only the next viewWillAppear opens the camera again.
        releaseCamera();
        fail(notOpenedMessage());
        return;
    case CameraCaptureReport::Kind::NotAVideo:
        releaseCamera();
        fail(localizedText("ImagePickerCameraNotAVideo", "The file set as the camera is not a video the camera can read."));
        return;
    case CameraCaptureReport::Kind::PastLimit:
        releaseCamera();
        fail(localizedText("ImagePickerCameraPastLimit", "The camera sends pictures larger than the limit."));
        return;
    case CameraCaptureReport::Kind::Stopped:
        releaseCamera();
        fail(localizedText("ImagePickerCameraStopped", "The camera stopped sending pictures."));
        return;
    }
}

void UIImagePickerCameraViewController::fail(const std::string& message) {
    failure_ = message;
    // During Taken the message is only stored and the photo stays on screen. Example: a Stopped
    // report while a photo is shown leaves the phase Taken, and Retake then shows Failed with the
    // message instead of Live.
    if (phase_ != Phase::Taken) showPhase(Phase::Failed);
}

void UIImagePickerCameraViewController::showPhase(Phase phase) {
    // phase_ is recorded before the view check, so phase() is right even while no views exist.
    phase_ = phase;
    if (!isViewLoaded()) return;
    const bool taken = phase == Phase::Taken;
    // Outside Taken the preview shows live_, which stays null until the first picture, leaving the
    // black background.
    previewView_->setImage(taken ? photo_ : live_);
    messageLabel_->setText(failure_);
    messageLabel_->setHidden(phase != Phase::Failed);
    cancelButton_->setHidden(taken);
    shutterButton_->setHidden(taken);
    // Computed after phase_ changes, because canTakePhoto reads it.
    const bool canTake = canTakePhoto();
    shutterButton_->setEnabled(canTake);
    shutterButton_->setAlpha(canTake ? 1 : 0.4);
    retakeButton_->setHidden(!taken);
    usePhotoButton_->setHidden(!taken);
}

std::shared_ptr<UIImage> UIImagePickerCameraViewController::shownPicture() const {
    return previewView_ ? previewView_->image() : nullptr;
}

// In Live or Failed before any picture has arrived, the shutter stays disabled.
bool UIImagePickerCameraViewController::canTakePhoto() const {
    // The last picture a failed camera gave can still be taken.
    return live_ && (phase_ == Phase::Live || phase_ == Phase::Failed);
}

void UIImagePickerCameraViewController::takePhoto() {
    if (!canTakePhoto()) return;
    photo_ = live_;
    // Pausing keeps the camera open for Retake. After a failure capture_ is already null, so
    // nothing is paused.
    if (capture_) capture_->setPaused(true);
    showPhase(Phase::Taken);
}

void UIImagePickerCameraViewController::retake() {
    if (phase_ != Phase::Taken) return;
    photo_ = nullptr;
    // After a failure there is no capture to resume, so Retake returns to the message with live_
    // still takeable.
    if (!failure_.empty()) return showPhase(Phase::Failed);
    if (capture_) capture_->setPaused(false);
    showPhase(Phase::Live);
}

void UIImagePickerCameraViewController::usePhoto() {
    // phase_ stays Taken; finishPickingImage does nothing without a live delegate.
    if (phase_ != Phase::Taken || !photo_) return;
    if (auto p = picker()) p->finishPickingImage(photo_);
}

void UIImagePickerCameraViewController::cancel() {
    if (auto p = picker()) p->cancel();
}
