#pragma once
// The picture-source screen: obtains one picture for the editor, from the camera, the photo
// album or the scene catalogue, shows the latest choice fitted into the work area, and hands it
// back when the user confirms. The editor pushes it with segue "photo" (foreground, tag 0) or
// "photo2" (background, tag 1) after setting delegate and selectedButton.
#include "app/ImageListViewController.h"
#include "app/ImagePickerViewControllerDelegate.h"
#include "platform/components/ImagePickerController.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/ui/UIViewController.h"

#include <cstdint>
#include <memory>
#include <string>

class UIBarButtonItem;
class UIImage;
class UIImageView;
class UIStoryboardSegue;
class UIToolbar;

class ImagePickerViewController : public UIViewController,
                                  public UIImagePickerControllerDelegate,
                                  public ImageListViewControllerDelegate {
public:
    // ---- Properties ----
    const std::shared_ptr<UIImageView>& photoImageView() const { return photoImageView_; }
    void setPhotoImageView(std::shared_ptr<UIImageView> v) { photoImageView_ = std::move(v); }
    const std::shared_ptr<UIToolbar>& toolbar() const { return toolbar_; }
    void setToolbar(std::shared_ptr<UIToolbar> v) { toolbar_ = std::move(v); }
    std::shared_ptr<UIBarButtonItem> doneButton() const { return doneButton_.lock(); }
    void setDoneButton(const std::shared_ptr<UIBarButtonItem>& v) { doneButton_ = v; }
    std::shared_ptr<UIBarButtonItem> cameraButton() const { return cameraButton_.lock(); }
    void setCameraButton(const std::shared_ptr<UIBarButtonItem>& v) { cameraButton_ = v; }
    std::shared_ptr<UIBarButtonItem> albumButton() const { return albumButton_.lock(); }
    void setAlbumButton(const std::shared_ptr<UIBarButtonItem>& v) { albumButton_ = v; }
    std::shared_ptr<ImagePickerViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<ImagePickerViewControllerDelegate>& v) { delegate_ = v; }
    int32_t selectedButton() const { return selectedButton_; }
    void setSelectedButton(int32_t v) { selectedButton_ = v; }
    const std::shared_ptr<UIImagePickerController>& photoFromCameraPicker() const { return photoFromCameraPicker_; }
    void setPhotoFromCameraPicker(std::shared_ptr<UIImagePickerController> v) { photoFromCameraPicker_ = std::move(v); }

    // ---- Screen ----
    void viewDidLoad() override;
    void viewDidUnload() override;
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) override;
    // "list" (and "warp"): the destination reports its choice to this screen.
    void prepareForSegue_sender(const std::shared_ptr<UIStoryboardSegue>& segue,
                                const std::shared_ptr<NSObject>& sender) override;

    // The confirm button: hands the shown picture (nil when none) to the delegate and pops.
    void doneButtonAction(const std::shared_ptr<NSObject>& sender);

    // The work-area fit of the picture, the same as the editor's.
    CGRect adoptRectForUImage(const std::shared_ptr<UIImage>& image);

    // ---- Camera and album ----
    void loadImageFromPhotoLibrary(const std::shared_ptr<NSObject>& sender);
    void loadImageFromCamera(const std::shared_ptr<NSObject>& sender);
    void imagePickerController_didFinishPickingMediaWithInfo(const std::shared_ptr<UIImagePickerController>& picker,
                                                             const std::shared_ptr<NSDictionary>& info) override;
    void imagePickerControllerDidCancel(const std::shared_ptr<UIImagePickerController>& picker) override;

    // ---- Scene catalogue ----
    // The resource name of a scene picture; "" for a category outside 0..3.
    static std::string sceneImageName(int32_t index, int32_t category);
    void addindexViewController_index_selectIndex(const std::shared_ptr<ImageListViewController>& controller,
                                                  int32_t index, int32_t selectIndex) override;

    std::string description() const override { return "<ImagePickerViewController>"; }

private:
    // Puts the picture into the picture view, fitted into the work area.
    void showPicture(const std::shared_ptr<UIImage>& picture);

    std::shared_ptr<UIImageView> photoImageView_;
    std::shared_ptr<UIToolbar> toolbar_;
    std::weak_ptr<UIBarButtonItem> doneButton_;
    std::weak_ptr<UIBarButtonItem> cameraButton_;
    std::weak_ptr<UIBarButtonItem> albumButton_;
    std::weak_ptr<ImagePickerViewControllerDelegate> delegate_;
    int32_t selectedButton_ = 0;
    std::shared_ptr<UIImagePickerController> photoFromCameraPicker_;
};
