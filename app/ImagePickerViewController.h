#pragma once
// The picture-source screen: obtains one picture for the editor, from the camera, the photo
// album or the scene catalogue, shows the latest choice fitted into the work area, and hands it
// back when the user confirms. The editor pushes it with segue "photo" (foreground, tag 0) or
// "photo2" (background, tag 1) after setting delegate and selectedButton.
#include "app/ImageListViewController.h"
#include "app/ImagePickerViewControllerDelegate.h"
#include "platform/components/ImagePickerController.h"
#include "platform/components/UIPopoverListView.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/ui/UIViewController.h"

#include <cstdint>
#include <memory>
#include <string>

class UIActionSheet;
class UIAlertView;
class UIBarButtonItem;
class UIButton;
class UIImage;
class UIImageView;
class UIScrollView;
class UISlider;
class UIStoryboardSegue;
class UIToolbar;
class ViewController1;

class ImagePickerViewController : public UIViewController,
                                  public UIImagePickerControllerDelegate,
                                  public ImageListViewControllerDelegate,
                                  public UIPopoverListViewDataSource,
                                  public UIPopoverListViewDelegate {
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

    // ---- Further operations: no screen reaches these; the storyboard wires none of them ----
    // Properties nothing in the application sets; plain accessors.
    const std::shared_ptr<UIImagePickerController>& photoFromLibraryPicker() const { return photoFromLibraryPicker_; }
    void setPhotoFromLibraryPicker(std::shared_ptr<UIImagePickerController> v) { photoFromLibraryPicker_ = std::move(v); }
    std::shared_ptr<UIBarButtonItem> SettingButton() const { return SettingButton_.lock(); }
    void setSettingButton(const std::shared_ptr<UIBarButtonItem>& v) { SettingButton_ = v; }
    std::shared_ptr<UIBarButtonItem> moreButton() const { return moreButton_.lock(); }
    void setMoreButton(const std::shared_ptr<UIBarButtonItem>& v) { moreButton_ = v; }
    std::shared_ptr<UIBarButtonItem> shareButton() const { return shareButton_.lock(); }
    void setShareButton(const std::shared_ptr<UIBarButtonItem>& v) { shareButton_ = v; }
    std::shared_ptr<UIBarButtonItem> FilterButton() const { return FilterButton_.lock(); }
    void setFilterButton(const std::shared_ptr<UIBarButtonItem>& v) { FilterButton_ = v; }
    std::shared_ptr<UIBarButtonItem> selectButton() const { return selectButton_.lock(); }
    void setSelectButton(const std::shared_ptr<UIBarButtonItem>& v) { selectButton_ = v; }
    std::shared_ptr<UIBarButtonItem> swarpfaceButton() const { return swarpfaceButton_.lock(); }
    void setSwarpfaceButton(const std::shared_ptr<UIBarButtonItem>& v) { swarpfaceButton_ = v; }
    std::shared_ptr<UIBarButtonItem> actionSheetButton() const { return actionSheetButton_.lock(); }
    void setActionSheetButton(const std::shared_ptr<UIBarButtonItem>& v) { actionSheetButton_ = v; }
    std::shared_ptr<UIBarButtonItem> cameraButtonipad() const { return cameraButtonipad_.lock(); }
    void setCameraButtonipad(const std::shared_ptr<UIBarButtonItem>& v) { cameraButtonipad_ = v; }
    std::shared_ptr<UIScrollView> ScrollView() const { return ScrollView_.lock(); }
    void setScrollView(const std::shared_ptr<UIScrollView>& v) { ScrollView_ = v; }
    const std::shared_ptr<UIImageView>& EnlargeImageView() const { return EnlargeImageView_; }
    void setEnlargeImageView(std::shared_ptr<UIImageView> v) { EnlargeImageView_ = std::move(v); }
    const std::shared_ptr<UIScrollView>& filterScrollView() const { return filterScrollView_; }
    void setFilterScrollView(std::shared_ptr<UIScrollView> v) { filterScrollView_ = std::move(v); }
    // Does not keep the slider alive (and, unlike a bare pointer, never points at a freed one).
    std::shared_ptr<UISlider> filterSettingsSlider() const { return filterSettingsSlider_.lock(); }
    void setFilterSettingsSlider(const std::shared_ptr<UISlider>& v) { filterSettingsSlider_ = v; }
    const std::shared_ptr<UIButton>& imageSizeButton() const { return imageSizeButton_; }
    void setImageSizeButton(std::shared_ptr<UIButton> v) { imageSizeButton_ = std::move(v); }
    int32_t SelectImageSize() const { return SelectImageSize_; }
    void setSelectImageSize(int32_t v) { SelectImageSize_ = v; }
    const std::shared_ptr<UIActionSheet>& actionSheet() const { return actionSheet_; }
    void setActionSheet(std::shared_ptr<UIActionSheet> v) { actionSheet_ = std::move(v); }
    const std::shared_ptr<ViewController1>& viewcontroller1() const { return viewcontroller1_; }
    void setViewcontroller1(std::shared_ptr<ViewController1> v) { viewcontroller1_ = std::move(v); }

    // Seven face thumbnails in filterScrollView (60 points square, 70 apart; lower on the tall
    // screen); the first starts selected.
    void loadFilters();
    // A tapped thumbnail becomes the selected one.
    void filterClicked(const std::shared_ptr<NSObject>& sender);
    // Shows a hidden strip; hides a shown one together with the slider.
    void FilterButtonshow(const std::shared_ptr<NSObject>& sender);
    // The busy overlay, then faceDetect on a new worker thread with the shown picture.
    void SwapTwofaceButton(const std::shared_ptr<NSObject>& sender);
    // Worker thread: there is no face finder in this build, so it reports that at once.
    void faceDetect(const std::shared_ptr<UIImage>& picture);
    // Any thread: removes the overlay through the main thread, then shows the "facenumber" alert
    // (kept in alertw) on the main thread; returns once both are done.
    void showchoicetwoface();
    void showselectpicture();
    const std::shared_ptr<UIAlertView>& alertw() const { return alertw_; }
    // The picture redrawn upright and capped at 750 pixels, shown in the picture view's frame.
    void selectedPhoto(const std::shared_ptr<UIImage>& picture);
    void PopView(const std::shared_ptr<NSObject>& sender);
    // A popover list titled "functionset" with no rows.
    void popClickAction(const std::shared_ptr<NSObject>& sender);
    void showActionSheet(const std::shared_ptr<NSObject>& sender);
    void save(const std::shared_ptr<NSObject>& sender);
    void materialButtonAction(const std::shared_ptr<NSObject>& sender);

    int32_t popoverListView_numberOfRowsInSection(const std::shared_ptr<UIPopoverListView>& popoverListView,
                                                  int32_t section) override;
    std::shared_ptr<UITableViewCell> popoverListView_cellForIndexPath(
        const std::shared_ptr<UIPopoverListView>& popoverListView, const std::shared_ptr<NSIndexPath>& indexPath) override;
    void popoverListView_didSelectIndexPath(const std::shared_ptr<UIPopoverListView>& popoverListView,
                                            const std::shared_ptr<NSIndexPath>& indexPath) override;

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

    std::shared_ptr<UIImagePickerController> photoFromLibraryPicker_;
    std::weak_ptr<UIBarButtonItem> SettingButton_, moreButton_, shareButton_, FilterButton_, selectButton_,
        swarpfaceButton_, actionSheetButton_, cameraButtonipad_;
    std::weak_ptr<UIScrollView> ScrollView_;
    std::shared_ptr<UIImageView> EnlargeImageView_;
    std::shared_ptr<UIScrollView> filterScrollView_;
    std::weak_ptr<UISlider> filterSettingsSlider_;
    std::shared_ptr<UIButton> imageSizeButton_;
    int32_t SelectImageSize_ = 0;
    std::shared_ptr<UIActionSheet> actionSheet_;
    std::shared_ptr<ViewController1> viewcontroller1_;
    std::shared_ptr<UIAlertView> alertw_;
};
