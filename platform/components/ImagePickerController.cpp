#include "platform/components/ImagePickerController.h"

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSException.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/Paths.h"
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

std::string text(const char* key, const char* english) {
    return NSBundle::mainBundle().localizedStringForKey_value_table(key, english);
}

bool hasPictureExtension(const std::string& name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return false;
    std::string extension = name.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == "png" || extension == "jpg" || extension == "jpeg" || extension == "webp";
}

// The picture scaled to fill a square cell of side points (cropped to the middle), drawn
// upright; small enough to keep a whole album in memory.
std::shared_ptr<UIImage> thumbnailOf(const std::shared_ptr<UIImage>& picture, CGFloat side) {
    const CGSize size = picture->size();
    if (size.width <= 0 || size.height <= 0) return nullptr;
    const CGFloat scale = std::max(side / size.width, side / size.height);
    const CGSize drawn{size.width * scale, size.height * scale};
    UIGraphicsBeginImageContextWithOptions({side, side}, true, UIScreen::mainScreen()->scale());
    picture->drawInRect({{(side - drawn.width) / 2, (side - drawn.height) / 2}, drawn});
    auto thumbnail = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return thumbnail;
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
    if (!dir) return {};
    while (struct dirent* item = readdir(dir)) {
        const std::string name = item->d_name;
        if (name.empty() || name[0] == '.' || !hasPictureExtension(name)) continue;
        const std::string path = folder + "/" + name;
        struct stat st{};
        // lstat: a link in the album is not followed out of it.
        if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        entries.push_back({path, st.st_mtim});
    }
    closedir(dir);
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
    return sourceType == UIImagePickerControllerSourceTypePhotoLibrary ||
           sourceType == UIImagePickerControllerSourceTypeSavedPhotosAlbum;
}

void UIImagePickerController::setSourceType(UIImagePickerControllerSourceType sourceType) {
    if (!isSourceTypeAvailable(sourceType)) {
        throw NSException(NSInvalidArgumentException,
                          NSStringWithFormat("Source type %d not available", static_cast<int>(sourceType)));
    }
    sourceType_ = sourceType;
}

void UIImagePickerController::loadView() {
    if (viewControllers().empty()) pushViewController_animated(std::make_shared<UIImagePickerAlbumViewController>(), false);
    UINavigationController::loadView();
}

void UIImagePickerController::finishPickingImage(const std::shared_ptr<UIImage>& image) {
    auto delegate = delegate_.lock();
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

void UIImagePickerAlbumViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(UIColor::whiteColor());
    navigationItem()->setTitle(text("ImagePickerPhotos", "Photos"));
    auto cancelItem = UIBarButtonItem::itemWithTitle(text("ImagePickerCancel", "Cancel"));
    cancelItem->setTarget_action(this, &UIImagePickerAlbumViewController::cancelTapped);
    navigationItem()->setRightBarButtonItem(cancelItem);
    registerOutlet("cancelButton", cancelItem);

    const CGRect screen = UIScreen::mainScreen()->bounds();
    grid_ = std::make_shared<UIScrollView>(CGRectMake(0, kBarHeight, screen.size.width, screen.size.height - kBarHeight));
    root->addSubview(grid_);
    registerOutlet("gridView", grid_);

    const int columns = static_cast<int>((screen.size.width - kCellGap) / (kCellSide + kCellGap));
    size_t index = 0;
    for (const auto& path : PhotoAlbumPicturePaths()) {
        auto picture = UIImage::imageWithContentsOfFile(path);
        auto thumbnail = picture ? thumbnailOf(picture, kCellSide) : nullptr;
        if (!thumbnail) {
            NSLog("Photo library: %s is not a picture that can be read; it is left out",
                  path.substr(path.rfind('/') + 1).c_str());
            continue;
        }
        const int column = static_cast<int>(index % columns);
        const int row = static_cast<int>(index / columns);
        auto cell = UIButton::buttonWithType(UIButtonTypeCustom);
        cell->setFrame(CGRectMake(kCellGap + column * (kCellSide + kCellGap), kCellGap + row * (kCellSide + kCellGap),
                                  kCellSide, kCellSide));
        cell->setBackgroundImage_forState(thumbnail, UIControlStateNormal);
        cell->setTag(static_cast<int32_t>(index));
        cell->addTarget_action_forControlEvents(this, &UIImagePickerAlbumViewController::thumbnailTapped,
                                                UIControlEventTouchUpInside);
        grid_->addSubview(cell);
        paths_.push_back(path);
        ++index;
    }
    const size_t rows = (paths_.size() + columns - 1) / columns;
    grid_->setContentSize({screen.size.width, kCellGap + static_cast<CGFloat>(rows) * (kCellSide + kCellGap)});

    if (paths_.empty()) {
        emptyLabel_ = std::make_shared<UILabel>(CGRectMake(0, kBarHeight + 100, screen.size.width, 30));
        emptyLabel_->setText(text("ImagePickerNoPhotos", "No Photos"));
        emptyLabel_->setTextAlignment(NSTextAlignmentCenter);
        emptyLabel_->setTextColor(UIColor::grayColor());
        emptyLabel_->setFont(UIFont::boldSystemFontOfSize(20));
        root->addSubview(emptyLabel_);
    }
}

void UIImagePickerAlbumViewController::thumbnailTapped(const std::shared_ptr<NSObject>& sender) {
    auto cell = std::dynamic_pointer_cast<UIView>(sender);
    if (!cell || cell->tag() < 0) return;
    pickPictureAtIndex(static_cast<size_t>(cell->tag()));
}

void UIImagePickerAlbumViewController::pickPictureAtIndex(size_t index) {
    if (index >= paths_.size()) return;
    // Read again: the listing's copy was only for the thumbnail, and the file may have changed.
    auto picture = UIImage::imageWithContentsOfFile(paths_[index]);
    if (!picture) {
        NSLog("Photo library: %s can no longer be read", paths_[index].substr(paths_[index].rfind('/') + 1).c_str());
        return;
    }
    if (auto p = picker()) p->finishPickingImage(picture);
}

void UIImagePickerAlbumViewController::cancelTapped(const std::shared_ptr<NSObject>&) {
    if (auto p = picker()) p->cancel();
}
