/*
 * Lists the album folder's pictures and runs the image picker's two screens.
 * PhotoAlbumPicturePaths reads the folder without opening any picture. The album screen lays out
 * one grid cell per path and has an AlbumThumbnailLoader fill the cells in view. A tap reads the
 * whole file and reports it through the parent UIImagePickerController. That controller pushes the
 * camera or album screen in loadView according to sourceType_, and it hands results to its weak
 * delegate.
 */
#include "platform/components/ImagePickerController.h"

#include "platform/components/AlbumThumbnailLoader.h"
#include "platform/components/CameraCapture.h"
#include "platform/components/ImagePickerCameraViewController.h"

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSException.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIToolbar.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <dirent.h>
#include <sys/stat.h>

namespace {

constexpr CGFloat kBarHeight = 44;

bool hasPictureExtension(const std::string& name) {
    const size_t dot = name.rfind('.');
    // A dot at position 0 makes the whole name an extension, so ".png" is refused. Case is
    // ignored, so "IMG.JPeG" passes as "jpeg".
    if (dot == std::string::npos || dot == 0) return false;
    std::string extension = name.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == "png" || extension == "jpg" || extension == "jpeg" || extension == "webp";
}

// With no slash rfind gives npos, and npos + 1 wraps to 0, so the whole string is the name.
std::string fileName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// What a cell whose picture cannot be read shows: a crossed-out picture frame on grey.
std::shared_ptr<UIImage> brokenCellPicture(CGFloat side, CGFloat scale) {
    UIGraphicsBeginImageContextWithOptions({side, side}, true, scale);
    CGContextRef c = UIGraphicsGetCurrentContext();
    CGContextSetGrayFillColor(c, 0.78, 1);
    CGContextFillRect(c, CGRectMake(0, 0, side, side));
    // Inset a quarter of the side across and three tenths down: for side 100 the frame is at (25,
    // 30), 50 wide and 40 tall, crossed from bottom left to top right.
    const CGRect frame = CGRectInset(CGRectMake(0, 0, side, side), side * 0.25, side * 0.3);
    CGContextSetGrayStrokeColor(c, 0.45, 1);
    CGContextSetLineWidth(c, 2);
    CGContextStrokeRect(c, frame);
    CGContextBeginPath(c);
    CGContextMoveToPoint(c, CGRectGetMinX(frame), CGRectGetMaxY(frame));
    CGContextAddLineToPoint(c, CGRectGetMaxX(frame), CGRectGetMinY(frame));
    CGContextStrokePath(c);
    auto picture = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return picture;
}

} // namespace

std::string PhotoAlbumDirectory() { return applicationDataDirectory() + "/album"; }

std::vector<std::string> PhotoAlbumPicturePaths() {
    struct Entry {
        std::string path;
        struct timespec modified;
    };
    std::vector<Entry> entries;
    const std::string folder = PhotoAlbumDirectory();
    DIR* dir = opendir(folder.c_str());
    // A missing album folder, or one that cannot be opened, is an empty album.
    if (!dir) return {};
    while (struct dirent* item = readdir(dir)) {
        const std::string name = item->d_name;
        // Names starting with a dot, "." and ".." among them, are skipped before any system call.
        if (name.empty() || name[0] == '.' || !hasPictureExtension(name)) continue;
        const std::string path = folder + "/" + name;
        struct stat st{};
        // lstat: a link in the album is not followed out of it.
        if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        // Zero-byte files are dropped here. Other unreadable files show up later, when their
        // thumbnail fails.
        if (st.st_size == 0) {
            NSLog("Photo library: %s is not a picture that can be read; it is left out", name.c_str());
            continue;
        }
        entries.push_back({path, st.st_mtim});
    }
    closedir(dir);
    // Newest modification first, to the nanosecond; equal times fall back to the path, so ties
    // keep a fixed order.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.modified.tv_sec != b.modified.tv_sec) return a.modified.tv_sec > b.modified.tv_sec;
        if (a.modified.tv_nsec != b.modified.tv_nsec) return a.modified.tv_nsec > b.modified.tv_nsec;
        return a.path < b.path;
    });
    std::vector<std::string> paths;
    paths.reserve(entries.size());
    for (auto& entry : entries) paths.push_back(std::move(entry.path));
    return paths;
}

// ---- UIImagePickerController ----

UIImagePickerController::UIImagePickerController() = default;

bool UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceType sourceType) {
    // The camera counts as available only while CameraDevicePath names one. The library and saved
    // album always count, and any other type never does.
    if (sourceType == UIImagePickerControllerSourceTypeCamera) return !CameraDevicePath().empty();
    return sourceType == UIImagePickerControllerSourceTypePhotoLibrary ||
           sourceType == UIImagePickerControllerSourceTypeSavedPhotosAlbum;
}

void UIImagePickerController::setSourceType(UIImagePickerControllerSourceType sourceType) {
    // An unavailable type throws and leaves sourceType_ as it was, so choosing the camera without
    // a device fails here rather than when the screen shows.
    if (!isSourceTypeAvailable(sourceType)) {
        throw NSException(NSInvalidArgumentException,
                          NSStringWithFormat("Source type %d not available", static_cast<int>(sourceType)));
    }
    sourceType_ = sourceType;
}

void UIImagePickerController::loadView() {
    // The root screen is pushed only while the stack is empty, so loading the view again does not
    // stack a second one.
    if (viewControllers().empty()) {
        if (sourceType_ == UIImagePickerControllerSourceTypeCamera) {
            // The camera's picture takes the whole screen; its buttons are its own.
            setNavigationBarHidden(true);
            pushViewController_animated(std::make_shared<UIImagePickerCameraViewController>(), false);
        } else {
            pushViewController_animated(std::make_shared<UIImagePickerAlbumViewController>(), false);
        }
    }
    UINavigationController::loadView();
}

void UIImagePickerController::finishPickingImage(const std::shared_ptr<UIImage>& image) {
    auto delegate = delegate_.lock();
    // Nothing is reported when the delegate is gone or the image is null. The info dictionary
    // holds only the original image.
    if (!delegate || !image) return;
    auto info = std::make_shared<NSDictionary>(NSDictionary{{UIImagePickerControllerOriginalImage, image}});
    delegate->imagePickerController_didFinishPickingMediaWithInfo(
        std::static_pointer_cast<UIImagePickerController>(shared_from_this()), info);
}

void UIImagePickerController::cancel() {
    if (auto delegate = delegate_.lock()) {
        delegate->imagePickerControllerDidCancel(std::static_pointer_cast<UIImagePickerController>(shared_from_this()));
    }
}

// ---- The album screen ----

std::shared_ptr<UIImagePickerController> UIImagePickerAlbumViewController::picker() const {
    return std::dynamic_pointer_cast<UIImagePickerController>(parentViewController());
}

UIImagePickerAlbumViewController::UIImagePickerAlbumViewController() = default;
UIImagePickerAlbumViewController::~UIImagePickerAlbumViewController() = default;

void UIImagePickerAlbumViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(UIColor::whiteColor());
    navigationItem()->setTitle(localizedText("ImagePickerPhotos", "Photos"));
    auto cancelItem = UIBarButtonItem::itemWithTitle(localizedText("ImagePickerCancel", "Cancel"));
    cancelItem->setTarget_action(this, &UIImagePickerAlbumViewController::cancelTapped);
    navigationItem()->setRightBarButtonItem(cancelItem);
    registerOutlet("cancelButton", cancelItem);

    const CGRect screen = UIScreen::mainScreen()->bounds();
    // The grid starts under the 44-point bar and fills the rest of the screen.
    grid_ = std::make_shared<UIScrollView>(CGRectMake(0, kBarHeight, screen.size.width, screen.size.height - kBarHeight));
    root->addSubview(grid_);
    registerOutlet("gridView", grid_);

    // Only the folder is read here: every cell is in place before any picture is opened.
    paths_ = PhotoAlbumPicturePaths();
    // Each column takes a gap plus a cell, with one more gap at the right, so columns is the
    // truncated (width − gap) / (side + gap). Each cell's tag is its index into paths_, which is
    // how thumbnailTapped finds the picture.
    const int columns = static_cast<int>((screen.size.width - kCellGap) / (kCellSide + kCellGap));
    auto placeholder = UIColor::colorWithWhite_alpha(0.9, 1);
    cells_.reserve(paths_.size());
    for (size_t index = 0; index < paths_.size(); ++index) {
        const int column = static_cast<int>(index % columns);
        const int row = static_cast<int>(index / columns);
        auto cell = UIButton::buttonWithType(UIButtonTypeCustom);
        cell->setFrame(CGRectMake(kCellGap + column * (kCellSide + kCellGap), kCellGap + row * (kCellSide + kCellGap),
                                  kCellSide, kCellSide));
        cell->setBackgroundColor(placeholder);
        cell->setTag(static_cast<int32_t>(index));
        cell->addTarget_action_forControlEvents(this, &UIImagePickerAlbumViewController::thumbnailTapped,
                                                UIControlEventTouchUpInside);
        grid_->addSubview(cell);
        cells_.push_back(cell);
    }
    states_.assign(paths_.size(), CellState::Placeholder);
    // Rows round up: 10 pictures in 4 columns take 3 rows, and the content height is one gap plus
    // 3 times (side + gap).
    const size_t rows = (paths_.size() + columns - 1) / columns;
    grid_->setContentSize({screen.size.width, kCellGap + static_cast<CGFloat>(rows) * (kCellSide + kCellGap)});

    // With no pictures no loader is made, so requestVisibleThumbnails and scrolling do nothing.
    if (paths_.empty()) {
        emptyLabel_ = std::make_shared<UILabel>(CGRectMake(0, kBarHeight + 100, screen.size.width, 30));
        emptyLabel_->setText(localizedText("ImagePickerNoPhotos", "No Photos"));
        emptyLabel_->setTextAlignment(NSTextAlignmentCenter);
        emptyLabel_->setTextColor(UIColor::grayColor());
        emptyLabel_->setFont(UIFont::boldSystemFontOfSize(20));
        root->addSubview(emptyLabel_);
        return;
    }

    const CGFloat scale = UIScreen::mainScreen()->scale();
    std::weak_ptr<UIImagePickerAlbumViewController> weakSelf =
        std::static_pointer_cast<UIImagePickerAlbumViewController>(shared_from_this());
    AlbumThumbnailLoader::Options options;
    // Thumbnails are sized in device pixels: the cell side times the screen scale, rounded to the
    // nearest whole pixel.
    options.cellPixels = static_cast<size_t>(std::lround(kCellSide * scale));
    options.scale = scale;
    options.cacheFolder = userCacheDirectory() + "/thumbnails";
    loader_ = std::make_unique<AlbumThumbnailLoader>(
        paths_, std::move(options),
        [weakSelf](size_t index, std::shared_ptr<UIImage> cell) {
            if (auto self = weakSelf.lock()) self->showThumbnail(index, cell);
        });
    // Scrolling reaches scrollViewDidScroll through this delegate, which asks for the cells now in
    // view.
    grid_->setDelegate(std::static_pointer_cast<UIImagePickerAlbumViewController>(shared_from_this()));
    // The loop's next pass: the screen goes up with its placeholders before any work is asked.
    NSRunLoop::mainRunLoop().post([weakSelf] {
        if (auto self = weakSelf.lock()) self->requestVisibleThumbnails();
    });
}

std::vector<size_t> UIImagePickerAlbumViewController::visibleCellIndexes() const {
    std::vector<size_t> visible;
    if (!grid_) return visible;
    // The grid's bounds are its scrolled window in the same coordinates as the cell frames, so a
    // non-empty intersection means the cell is at least partly on screen. Each call checks every
    // cell.
    const CGRect shown = grid_->bounds();
    for (size_t index = 0; index < cells_.size(); ++index)
        if (!CGRectIsEmpty(CGRectIntersection(cells_[index]->frame(), shown))) visible.push_back(index);
    return visible;
}

void UIImagePickerAlbumViewController::requestVisibleThumbnails() {
    if (loader_) loader_->request(visibleCellIndexes());
}

void UIImagePickerAlbumViewController::scrollViewDidScroll(const std::shared_ptr<UIScrollView>&) {
    requestVisibleThumbnails();
}

void UIImagePickerAlbumViewController::showThumbnail(size_t index, const std::shared_ptr<UIImage>& cell) {
    // Only a Placeholder cell takes a delivery, so a repeated one, or one after a tap marked the
    // cell broken, changes nothing.
    if (index >= cells_.size() || states_[index] != CellState::Placeholder) return;
    if (!cell) {
        NSLog("Photo library: %s is not a picture that can be read; its cell shows as broken",
              fileName(paths_[index]).c_str());
        markBroken(index);
        return;
    }
    cells_[index]->setBackgroundImage_forState(cell, UIControlStateNormal);
    states_[index] = CellState::Thumbnail;
}

void UIImagePickerAlbumViewController::markBroken(size_t index) {
    // The broken picture is drawn on first need and shared by every broken cell. Disabling the
    // cell stops further taps on it.
    if (!brokenPicture_) brokenPicture_ = brokenCellPicture(kCellSide, UIScreen::mainScreen()->scale());
    cells_[index]->setBackgroundImage_forState(brokenPicture_, UIControlStateNormal);
    cells_[index]->setEnabled(false);
    states_[index] = CellState::Broken;
}

std::shared_ptr<UIButton> UIImagePickerAlbumViewController::cellAtIndex(size_t index) const {
    return index < cells_.size() ? cells_[index] : nullptr;
}

UIImagePickerAlbumViewController::CellState UIImagePickerAlbumViewController::cellStateAtIndex(size_t index) const {
    return index < states_.size() ? states_[index] : CellState::Broken;
}

void UIImagePickerAlbumViewController::thumbnailTapped(const std::shared_ptr<NSObject>& sender) {
    auto cell = std::dynamic_pointer_cast<UIView>(sender);
    // A negative tag is refused before it is cast to size_t.
    if (!cell || cell->tag() < 0) return;
    pickPictureAtIndex(static_cast<size_t>(cell->tag()));
}

void UIImagePickerAlbumViewController::pickPictureAtIndex(size_t index) {
    // A Placeholder cell can be picked before its thumbnail arrives; only Broken cells are
    // refused.
    if (index >= paths_.size() || states_[index] == CellState::Broken) return;
    // The whole picture: the thumbnail was only a reduced copy, and the file may have changed.
    auto picture = UIImage::imageWithContentsOfFile(paths_[index]);
    // A file that can no longer be read turns its cell broken, so it cannot be tapped again.
    if (!picture) {
        NSLog("Photo library: %s can no longer be read", fileName(paths_[index]).c_str());
        markBroken(index);
        return;
    }
    if (auto p = picker()) p->finishPickingImage(picture);
}

void UIImagePickerAlbumViewController::cancelTapped(const std::shared_ptr<NSObject>&) {
    if (auto p = picker()) p->cancel();
}
