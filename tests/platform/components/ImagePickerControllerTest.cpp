// The platform image picker on this machine: the photo library is the album folder, listed
// newest first. Its screen is tested in AlbumScreenTest.cpp.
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

// Everything after the last '/'. Where there is no '/', rfind gives npos, npos + 1 wraps to 0, and
// the whole string is returned.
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
    // Five readable pictures are sorted by modification time, newest first. The two stamped 1500
    // are expected in name order, tie-a before tie-b, and upper-case extensions count. The .txt
    // file and the hidden file are expected left out, whatever their times.
    for (const File& f : {File{"old.png", 1000}, File{"new.PNG", 3000}, File{"mid.jpg", 2000}, File{"tie-b.webp", 1500},
                          File{"tie-a.jpeg", 1500}, File{"notes.txt", 4000}, File{".hidden.png", 5000}}) {
        writeBytes(album + "/" + f.name, png);
        setModified(album + "/" + f.name, f.modified);
    }
    // The empty file, the folder named like a picture and the symbolic link below are also
    // expected left out; only the empty file is expected in the log.
    writeBytes(album + "/empty.jpg", {});
    std::filesystem::create_directory(album + "/folder.png");
    ASSERT_EQ(symlink((album + "/old.png").c_str(), (album + "/link.png").c_str()), 0);

    LogCapture log;
    std::vector<std::string> names;
    for (const auto& path : PhotoAlbumPicturePaths()) names.push_back(basename(path));
    EXPECT_EQ(names, (std::vector<std::string>{"new.PNG", "mid.jpg", "tie-a.jpeg", "tie-b.webp", "old.png"}));
    EXPECT_TRUE(log.contains("empty.jpg is not a picture that can be read; it is left out"));
}

TEST(PhotoAlbum, AMissingAlbumIsEmpty) {
    ComponentHome home;
    // With the album folder removed, the listing is empty rather than an error.
    std::filesystem::remove_all(PhotoAlbumDirectory());
    EXPECT_TRUE(PhotoAlbumPicturePaths().empty());
}

// The camera's availability depends on the computer and the settings: CameraCaptureTest.cpp.
TEST(UIImagePickerController, AlwaysHasThePhotoLibrary) {
    EXPECT_TRUE(UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceTypePhotoLibrary));
    EXPECT_TRUE(UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceTypeSavedPhotosAlbum));
    auto picker = std::make_shared<UIImagePickerController>();
    // Source type 9 is outside the enumeration, so setting it throws. Afterwards the type reads as
    // the photo library.
    EXPECT_THROW(picker->setSourceType(static_cast<UIImagePickerControllerSourceType>(9)), NSException);
    EXPECT_EQ(picker->sourceType(), UIImagePickerControllerSourceTypePhotoLibrary);
}

} // namespace
