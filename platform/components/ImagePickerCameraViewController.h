#pragma once
// The image picker's camera screen: the live picture of the computer's camera over the whole
// screen, the shutter "Take Photo", then "Retake" or "Use Photo"; "Cancel" while no photo is
// taken. Use Photo reports the photo to the picker's delegate as its original picture (upright,
// at the camera's size); Cancel reports a cancel.
//
// The camera (CameraDevicePath) opens as the screen comes up and is released as it goes, on
// every way out; a picker shown again opens it anew. A camera that cannot be opened, a file that
// is no video it can read, a picture larger than the picture limit, or a camera that stops giving
// pictures while the screen is up, each leaves its message and Cancel, with the shutter still
// there for the last picture it gave.
//
// Main thread.
#include "platform/ui/UIViewController.h"

#include <memory>
#include <string>

class CameraCapture;
struct CameraCaptureReport;
class UIButton;
class UIImage;
class UIImagePickerController;
class UIImageView;
class UILabel;

class UIImagePickerCameraViewController : public UIViewController {
public:
    enum class Phase {
        Starting,  // the camera is being opened
        Live,      // its pictures show
        Taken,     // a photo is taken and waits for Retake or Use Photo
        Failed,    // the camera cannot be used (any longer); the message says so
    };

    UIImagePickerCameraViewController();
    ~UIImagePickerCameraViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    std::string description() const override { return "<UIImagePickerCameraViewController>"; }

    Phase phase() const { return phase_; }
    // The picture on screen: the camera's newest, or the photo taken.
    std::shared_ptr<UIImage> shownPicture() const;
    // The capture while the camera is open; nullptr once it is released.
    const std::shared_ptr<CameraCapture>& capture() const { return capture_; }

    // What the buttons do. cancel is also what a key that cancels sheets should call.
    void takePhoto();
    void retake();
    void usePhoto();
    void cancel();

private:
    std::shared_ptr<UIImagePickerController> picker() const;
    std::shared_ptr<UIButton> makeButton(const std::string& title, void (UIImagePickerCameraViewController::*action)());
    void report(const CameraCaptureReport& report);
    void releaseCamera();
    void fail(const std::string& message);
    void showPhase(Phase phase);
    bool canTakePhoto() const;

    Phase phase_ = Phase::Starting;
    std::shared_ptr<CameraCapture> capture_;
    std::shared_ptr<UIImage> live_;   // the camera's newest picture
    std::shared_ptr<UIImage> photo_;  // the photo taken
    std::string failure_;             // the message once the camera cannot be used

    std::shared_ptr<UIImageView> previewView_;
    std::shared_ptr<UILabel> messageLabel_;
    std::shared_ptr<UIButton> cancelButton_, shutterButton_, retakeButton_, usePhotoButton_;
};
