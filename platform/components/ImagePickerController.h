#pragma once
// The platform image picker: a screen, presented modally, through which the user takes a photo
// with the camera or picks one from the photo album, reported to its delegate as the original
// picture (with its EXIF orientation as the picture's orientation flag) or as a cancel.
//
// On this machine the photo library is the album folder (PhotoAlbumDirectory()): a screen lists
// its pictures as thumbnails, newest first; a tap picks one. The screen shows a cell per picture
// as soon as the folder is read; thumbnails fill in as workers make them (AlbumThumbnailLoader).
// Empty files are left out with a log line; a picture found undecodable once the screen is up
// keeps its cell, shown as broken, which cannot be picked. The camera is the computer's, where it
// has one (CameraCapture.h): a screen of its own shows its picture (ImagePickerCameraViewController.h).
//
//   if (!UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceTypePhotoLibrary)) return;
//   auto picker = std::make_shared<UIImagePickerController>();
//   picker->setDelegate(self);
//   picker->setSourceType(UIImagePickerControllerSourceTypePhotoLibrary);
//   presentViewController_animated_completion(picker, true, nullptr);
//
// Main thread.
#include "platform/foundation/NSTypes.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIScrollView.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class AlbumThumbnailLoader;
class UIButton;
class UIImage;
class UIImagePickerController;
class UILabel;

enum UIImagePickerControllerSourceType : int32_t {
    UIImagePickerControllerSourceTypePhotoLibrary = 0,
    UIImagePickerControllerSourceTypeCamera = 1,
    UIImagePickerControllerSourceTypeSavedPhotosAlbum = 2,
};

// Key of the picked picture (a UIImage) in the info dictionary.
inline constexpr const char* UIImagePickerControllerOriginalImage = "UIImagePickerControllerOriginalImage";

class UIImagePickerControllerDelegate {
public:
    virtual ~UIImagePickerControllerDelegate() = default;
    virtual void imagePickerController_didFinishPickingMediaWithInfo(const std::shared_ptr<UIImagePickerController>& picker,
                                                                     const std::shared_ptr<NSDictionary>& info) = 0;
    virtual void imagePickerControllerDidCancel(const std::shared_ptr<UIImagePickerController>& picker) = 0;
};

// The folder of the user's photo album: <data folder>/album.
std::string PhotoAlbumDirectory();

// The album's picture files (PNG, JPEG, WebP by extension; regular files only), newest first by
// modification time, then by name. Empty files are left out, each with a log line.
std::vector<std::string> PhotoAlbumPicturePaths();

class UIImagePickerController : public UINavigationController {
public:
    UIImagePickerController();

    // Photo library and saved photos: yes. Camera: when the computer has one (or the settings
    // name a device or video file), looked for on each call.
    static bool isSourceTypeAvailable(UIImagePickerControllerSourceType sourceType);

    UIImagePickerControllerSourceType sourceType() const { return sourceType_; }
    // An unavailable or unknown source type throws NSException (NSInvalidArgumentException),
    // as the caller must ask isSourceTypeAvailable first. The picker's screen follows the source
    // type it has when its view first loads.
    void setSourceType(UIImagePickerControllerSourceType sourceType);
    bool allowsEditing() const { return allowsEditing_; }
    void setAllowsEditing(bool allowsEditing) { allowsEditing_ = allowsEditing; }
    std::shared_ptr<UIImagePickerControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UIImagePickerControllerDelegate>& delegate) { delegate_ = delegate; }

    // Reports the picture to the delegate as picked.
    void finishPickingImage(const std::shared_ptr<UIImage>& image);
    // Reports a cancel to the delegate.
    void cancel();
    // Escape is Cancel.
    bool accessibilityPerformEscape() override {
        cancel();
        return true;
    }

    void loadView() override;
    std::string description() const override { return "<UIImagePickerController>"; }

private:
    UIImagePickerControllerSourceType sourceType_ = UIImagePickerControllerSourceTypePhotoLibrary;
    bool allowsEditing_ = false;
    std::weak_ptr<UIImagePickerControllerDelegate> delegate_;
};

// The photo library's screen: the album's pictures as a grid of cells (4 per row, newest first)
// under a navigation bar with a Cancel button. Cell buttons carry their index as tag. A cell
// shows a neutral placeholder until its thumbnail comes; the cells in view are asked for first,
// again whenever the grid scrolls.
class UIImagePickerAlbumViewController : public UIViewController, public UIScrollViewDelegate {
public:
    // Side of a thumbnail cell and the gap around it, in points.
    static constexpr CGFloat kCellSide = 75;
    static constexpr CGFloat kCellGap = 4;

    enum class CellState { Placeholder, Thumbnail, Broken };

    UIImagePickerAlbumViewController();
    ~UIImagePickerAlbumViewController() override;

    void viewDidLoad() override;
    void scrollViewDidScroll(const std::shared_ptr<UIScrollView>& scrollView) override;

    // The pictures listed, in order, one cell each.
    const std::vector<std::string>& picturePaths() const { return paths_; }
    const std::shared_ptr<UIScrollView>& gridView() const { return grid_; }
    std::shared_ptr<UIButton> cellAtIndex(size_t index) const;
    CellState cellStateAtIndex(size_t index) const;
    // The indexes of the cells the grid shows now, in reading order.
    std::vector<size_t> visibleCellIndexes() const;
    // Picks the picture at index, as a tap on its cell does; a broken cell picks nothing.
    void pickPictureAtIndex(size_t index);

    std::string description() const override { return "<UIImagePickerAlbumViewController>"; }

private:
    void thumbnailTapped(const std::shared_ptr<NSObject>& sender);
    void cancelTapped(const std::shared_ptr<NSObject>& sender);
    void requestVisibleThumbnails();
    void showThumbnail(size_t index, const std::shared_ptr<UIImage>& cell);
    void markBroken(size_t index);
    std::shared_ptr<UIImagePickerController> picker() const;

    std::vector<std::string> paths_;
    std::vector<std::shared_ptr<UIButton>> cells_;
    std::vector<CellState> states_;
    std::shared_ptr<UIScrollView> grid_;
    std::shared_ptr<UILabel> emptyLabel_;
    std::shared_ptr<UIImage> brokenPicture_;
    std::unique_ptr<AlbumThumbnailLoader> loader_;
};
