// The platform image picker on this machine: the photo library is the album folder, listed
// newest first; there is no camera.
#include "platform/components/ImagePickerController.h"
#include "platform/foundation/NSException.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIWindow.h"
#include "tests/platform/components/AlbumFixtures.h"
#include "tests/platform/components/ComponentTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

struct PickerDelegate : NSObject, UIImagePickerControllerDelegate {
    std::vector<std::shared_ptr<UIImage>> picked;
    int cancels = 0;
    void imagePickerController_didFinishPickingMediaWithInfo(const std::shared_ptr<UIImagePickerController>&,
                                                             const std::shared_ptr<NSDictionary>& info) override {
        picked.push_back(info->objectForKeyAs<UIImage>(UIImagePickerControllerOriginalImage));
    }
    void imagePickerControllerDidCancel(const std::shared_ptr<UIImagePickerController>&) override { ++cancels; }
};

std::string basename(const std::string& path) { return path.substr(path.rfind('/') + 1); }

TEST(PhotoAlbum, ListsPicturesNewestFirst) {
    ComponentHome home;
    const std::string album = PhotoAlbumDirectory();
    std::filesystem::create_directories(album);
    const auto png = pngOf(albumPicture(8, 8));
    struct File {
        const char* name;
        int64_t modified;
    };
    for (const File& f : {File{"old.png", 1000}, File{"new.PNG", 3000}, File{"mid.jpg", 2000}, File{"tie-b.webp", 1500},
                          File{"tie-a.jpeg", 1500}, File{"notes.txt", 4000}, File{".hidden.png", 5000}}) {
        writeBytes(album + "/" + f.name, png);
        setModified(album + "/" + f.name, f.modified);
    }
    std::filesystem::create_directory(album + "/folder.png");
    ASSERT_EQ(symlink((album + "/old.png").c_str(), (album + "/link.png").c_str()), 0);

    std::vector<std::string> names;
    for (const auto& path : PhotoAlbumPicturePaths()) names.push_back(basename(path));
    EXPECT_EQ(names, (std::vector<std::string>{"new.PNG", "mid.jpg", "tie-a.jpeg", "tie-b.webp", "old.png"}));
}

TEST(PhotoAlbum, AMissingAlbumIsEmpty) {
    ComponentHome home;
    std::filesystem::remove_all(PhotoAlbumDirectory());
    EXPECT_TRUE(PhotoAlbumPicturePaths().empty());
}

TEST(UIImagePickerController, HasNoCameraHere) {
    EXPECT_TRUE(UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceTypePhotoLibrary));
    EXPECT_TRUE(UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceTypeSavedPhotosAlbum));
    EXPECT_FALSE(UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceTypeCamera));
    auto picker = std::make_shared<UIImagePickerController>();
    EXPECT_THROW(picker->setSourceType(UIImagePickerControllerSourceTypeCamera), NSException);
    EXPECT_THROW(picker->setSourceType(static_cast<UIImagePickerControllerSourceType>(9)), NSException);
    EXPECT_EQ(picker->sourceType(), UIImagePickerControllerSourceTypePhotoLibrary);
}

class AlbumScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        album = PhotoAlbumDirectory();
        std::filesystem::create_directories(album);
    }
    // The picker shown in a window, its album screen loaded.
    std::shared_ptr<UIImagePickerAlbumViewController> show() {
        picker = std::make_shared<UIImagePickerController>();
        picker->setDelegate(delegate);
        picker->setSourceType(UIImagePickerControllerSourceTypePhotoLibrary);
        window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 568));
        window->setRootViewController(picker);
        window->makeKeyAndVisible();
        return std::dynamic_pointer_cast<UIImagePickerAlbumViewController>(picker->topViewController());
    }
    ComponentHome home;
    std::string album;
    std::shared_ptr<PickerDelegate> delegate = std::make_shared<PickerDelegate>();
    std::shared_ptr<UIImagePickerController> picker;
    std::shared_ptr<UIWindow> window;
};

TEST_F(AlbumScreenTest, PicksTheTappedPictureWithItsOrientation) {
    writeBytes(album + "/turned.jpg", jpegWithOrientation(albumPicture(60, 40), 6));
    setModified(album + "/turned.jpg", 2000);
    writeBytes(album + "/plain.png", pngOf(albumPicture(30, 20)));
    setModified(album + "/plain.png", 1000);
    auto screen = show();
    ASSERT_TRUE(screen);
    ASSERT_EQ(screen->picturePaths().size(), 2u);

    // The first cell is the newest picture; tapping its button picks it.
    std::shared_ptr<UIButton> first;
    for (const auto& v : screen->gridView()->subviews())
        if (auto b = std::dynamic_pointer_cast<UIButton>(v); b && b->tag() == 0) first = b;
    ASSERT_TRUE(first);
    EXPECT_EQ(first->frame(), CGRectMake(4, 4, 75, 75));
    first->sendActionsForControlEvents(UIControlEventTouchUpInside);
    ASSERT_EQ(delegate->picked.size(), 1u);
    ASSERT_TRUE(delegate->picked[0]);
    EXPECT_EQ(delegate->picked[0]->imageOrientation(), UIImageOrientationRight);
    EXPECT_EQ(delegate->picked[0]->size(), CGSizeMake(40, 60)) << "the upright size";

    screen->pickPictureAtIndex(1);
    ASSERT_EQ(delegate->picked.size(), 2u);
    EXPECT_EQ(delegate->picked[1]->size(), CGSizeMake(30, 20));
    screen->pickPictureAtIndex(2); // out of range: nothing
    EXPECT_EQ(delegate->picked.size(), 2u);
}

TEST_F(AlbumScreenTest, SkipsACorruptFileWithALogLine) {
    writeBytes(album + "/good.png", pngOf(albumPicture(10, 10)));
    writeBytes(album + "/broken.jpg", {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F'});
    writeBytes(album + "/empty.png", {});
    LogCapture log;
    auto screen = show();
    ASSERT_EQ(screen->picturePaths().size(), 1u);
    EXPECT_EQ(basename(screen->picturePaths()[0]), "good.png");
    EXPECT_TRUE(log.contains("broken.jpg is not a picture that can be read"));
    EXPECT_TRUE(log.contains("empty.png is not a picture that can be read"));
}

TEST_F(AlbumScreenTest, AFileThatBreaksAfterListingIsNotPicked) {
    writeBytes(album + "/soon-broken.png", pngOf(albumPicture(10, 10)));
    auto screen = show();
    ASSERT_EQ(screen->picturePaths().size(), 1u);
    writeBytes(album + "/soon-broken.png", {'x'});
    LogCapture log;
    screen->pickPictureAtIndex(0);
    EXPECT_TRUE(delegate->picked.empty());
    EXPECT_TRUE(log.contains("can no longer be read"));
}

TEST_F(AlbumScreenTest, CancelReportsACancel) {
    auto screen = show();
    EXPECT_TRUE(screen->picturePaths().empty());
    auto cancel = std::dynamic_pointer_cast<UIBarButtonItem>(screen->outlet("cancelButton"));
    ASSERT_TRUE(cancel);
    cancel->performTap();
    EXPECT_EQ(delegate->cancels, 1);
    EXPECT_TRUE(delegate->picked.empty());
}

} // namespace
