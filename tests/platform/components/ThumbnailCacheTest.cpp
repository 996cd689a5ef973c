// The shared thumbnail cache: entries named and stamped as desktop programs expect, reused while
// fresh, replaced when the picture changed or the entry is broken, and never in the way when the
// cache cannot be written.
#include "platform/components/ThumbnailCache.h"
#include "platform/graphics/UIImage.h"
#include "tests/platform/components/AlbumFixtures.h"
#include "tests/platform/components/ComponentTestSupport.h"
#include "tests/platform/foundation/FoundationTestSupport.h"
#include "tests/platform/graphics/GraphicsTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// Reads the whole file as bytes. A path that cannot be opened inserts nothing, so it gives an
// empty string, and no later comparison with an expected value can pass.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Masks with 07777 to keep only the permission bits, dropping the file-type bits. It returns 0
// when stat fails, so a missing path never matches an expected mode such as 0600.
mode_t modeOf(const std::string& path) {
    struct stat st{};
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The raw value of a tEXt chunk, as any PNG reader would find it.
std::string pngText(const std::string& png, const std::string& keyword) {
    // The chunk type, then the keyword, then its NUL separator. Only a tEXt chunk whose keyword is
    // exactly this one can match, not one whose keyword merely starts with it.
    const std::string marker = "tEXt" + keyword + std::string(1, '\0');
    const size_t at = png.find(marker);
    if (at == std::string::npos || at < 4) return {};
    // A PNG chunk's length is four big-endian bytes just before its type. Hence the step back by
    // four, and the at < 4 check above so that step cannot go before the start.
    const auto* p = reinterpret_cast<const uint8_t*>(png.data() + at - 4);
    const size_t length = size_t(p[0]) << 24 | size_t(p[1]) << 16 | size_t(p[2]) << 8 | p[3];
    // The chunk length counts the keyword, its NUL and the text, so the text is length minus
    // keyword size minus one. For example, "Thumb::MTime" (12 characters) with "1700000000" has
    // length 23, and 23 - 12 - 1 = 10 characters are returned.
    return png.substr(at + marker.size(), length - keyword.size() - 1);
}

// Samples the pixel at the middle of the image, which is enough to tell a one-colour marker from a
// real thumbnail.
cv::Vec4b centreOf(const std::shared_ptr<UIImage>& image) {
    return rgbaAt(image->CGImage(), static_cast<int>(image->CGImage()->width() / 2),
                  static_cast<int>(image->CGImage()->height() / 2));
}

TEST(ThumbnailCacheNames, AreTheDesktopsOwn) {
    // The worked example of the freedesktop.org thumbnail standard.
    EXPECT_EQ(ThumbnailCache::fileURI("/home/jens/photos/me.png"), "file:///home/jens/photos/me.png");
    EXPECT_EQ(ThumbnailCache::entryName("/home/jens/photos/me.png"), "c6ee772d9e49320e97ec29a7eb5b1697.png");
    // Spaces, '#', '%' and each byte of a non-ASCII UTF-8 character are percent-encoded one by
    // one, while '/' and '.' stay as they are.
    EXPECT_EQ(ThumbnailCache::fileURI("/tmp/a b/\xC3\xA9t\xC3\xA9 #1%.jpg"), "file:///tmp/a%20b/%C3%A9t%C3%A9%20%231%25.jpg");
    // The ".." segment is resolved before the URI is built, so both spellings of one path share
    // one entry.
    EXPECT_EQ(ThumbnailCache::fileURI("/tmp/x/../photo.jpg"), "file:///tmp/photo.jpg");
}

TEST(ThumbnailCacheNames, TheSizeFolderCoversThePixelsNeeded) {
    struct Case {
        size_t pixels, side;
        const char* folder;
    };
    // Each case expects the smallest side that covers the requested pixels. Both 75 and 128 fit
    // 128 ("normal"), 150 needs 256 ("large"), 300 needs 512, and anything above 512, such as
    // 5000, gets 1024.
    for (const Case& c : {Case{75, 128, "normal"}, Case{128, 128, "normal"}, Case{150, 256, "large"},
                          Case{300, 512, "x-large"}, Case{5000, 1024, "xx-large"}}) {
        ThumbnailCache cache("/c/thumbnails", c.pixels);
        EXPECT_EQ(cache.side(), c.side) << c.pixels;
        EXPECT_EQ(cache.sizeFolder(), std::string("/c/thumbnails/") + c.folder) << c.pixels;
    }
}

class ThumbnailCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The space in the name exercises URI encoding in the stamps.
        picture = folder / "album/photo one.jpg";
        fs::create_directories(folder / "album");
        writeBytes(picture, jpegWithOrientation(albumPicture(1024, 768), 1));
        // A fixed modification time lets the Thumb::MTime stamp be compared as exact text.
        setModified(picture, 1700000000);
        // With 150 requested pixels the entry goes in the "large" folder, under the name derived
        // from the picture's path.
        entry = cache.sizeFolder() + "/" + ThumbnailCache::entryName(picture);
    }
    // A cached thumbnail of one colour, as another program might have left it.
    void storeMarker(int64_t modified) {
        // A 40x30 image of pure green (OpenCV channel order is BGR).
        auto marker = UIImage::imageWithData(pngOf(cv::Mat(30, 40, CV_8UC3, cv::Scalar(0, 255, 0))));
        // Stored under the given modification time, so the test decides whether the stamp matches
        // the picture.
        ASSERT_TRUE(cache.store(picture, modified, marker));
    }
    // Index 1 is the green channel of the RGBA sample. A null image is never taken for the marker.
    bool isMarker(const std::shared_ptr<UIImage>& image) { return image && centreOf(image)[1] > 200; }

    ScratchFolder folder;
    ThumbnailCache cache{folder / "cache/thumbnails", 150};
    std::string picture, entry;
};

TEST_F(ThumbnailCacheTest, WritesAPrivateStampedEntry) {
    auto thumbnail = cache.thumbnailForFile(picture);
    ASSERT_TRUE(thumbnail);
    // A 1024x768 picture scaled to a 256-pixel side keeps its 4:3 shape, giving 256x192.
    EXPECT_EQ(thumbnail->size(), CGSizeMake(256, 192));
    ASSERT_TRUE(fs::is_regular_file(entry));
    EXPECT_EQ(fs::path(entry).parent_path(), folder / "cache/thumbnails/large");
    const std::string png = readAll(entry);
    // The space in "photo one.jpg" appears as %20 in the stamped URI.
    EXPECT_EQ(pngText(png, "Thumb::URI"), "file://" + folder.path() + "/album/photo%20one.jpg");
    EXPECT_EQ(pngText(png, "Thumb::MTime"), "1700000000");
    // The entry is readable by its owner alone, and both cache folders are made 0700.
    EXPECT_EQ(modeOf(entry), 0600u);
    EXPECT_EQ(modeOf(folder / "cache/thumbnails"), 0700u);
    EXPECT_EQ(modeOf(folder / "cache/thumbnails/large"), 0700u);
    // A whole PNG of the thumbnail, nothing left over from the write.
    auto stored = UIImage::imageWithContentsOfFile(entry);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->size(), CGSizeMake(256, 192));
    // Exactly one file in the size folder means no temporary file was left beside the entry.
    EXPECT_EQ(std::distance(fs::directory_iterator(cache.sizeFolder()), fs::directory_iterator()), 1);
}

TEST_F(ThumbnailCacheTest, AFreshEntryIsReused) {
    // The stamp equals the picture's own time, so the stored marker comes back instead of a newly
    // made thumbnail.
    storeMarker(1700000000);
    EXPECT_TRUE(isMarker(cache.thumbnailForFile(picture)));
}

TEST_F(ThumbnailCacheTest, StaleOrBrokenEntriesAreReplaced) {
    struct Case {
        const char* what;
        std::function<void()> spoil;
    };
    // Each case leaves a different unusable entry. In every case the picture must be decoded again
    // and the entry rewritten with the right stamps.
    const Case cases[] = {
        {"the picture changed since", [&] { storeMarker(1600000000); }},
        {"not a PNG", [&] { writeBytes(entry, {'j', 'u', 'n', 'k'}); }},
        {"cut short", [&] {
             // A valid entry is stored first, then cut to half its bytes.
             storeMarker(1700000000);
             const std::string png = readAll(entry);
             writeBytes(entry, std::vector<uint8_t>(png.begin(), png.begin() + static_cast<long>(png.size() / 2)));
         }},
        {"empty", [&] { writeBytes(entry, {}); }},
        {"without stamps", [&] { writeBytes(entry, pngOf(cv::Mat(30, 40, CV_8UC3, cv::Scalar(0, 255, 0)))); }},
        {"for another file", [&] {
             auto marker = UIImage::imageWithData(pngOf(cv::Mat(30, 40, CV_8UC3, cv::Scalar(0, 255, 0))));
             // A valid, correctly timed entry whose URI names other.jpg is moved to the picture's
             // entry name, so only the URI stamp can reveal the mismatch.
             ASSERT_TRUE(cache.store(folder / "album/other.jpg", 1700000000, marker));
             fs::rename(cache.sizeFolder() + "/" + ThumbnailCache::entryName(folder / "album/other.jpg"), entry);
         }},
    };
    for (const Case& c : cases) {
        // Made every round because several spoil steps write straight to entry rather than through
        // store.
        fs::create_directories(cache.sizeFolder());
        c.spoil();
        auto thumbnail = cache.thumbnailForFile(picture);
        ASSERT_TRUE(thumbnail) << c.what;
        EXPECT_FALSE(isMarker(thumbnail)) << c.what;
        EXPECT_EQ(thumbnail->size(), CGSizeMake(256, 192)) << c.what;
        EXPECT_EQ(pngText(readAll(entry), "Thumb::MTime"), "1700000000") << c.what << ": written again";
        // lookup with the picture's time now finds the rewritten entry, not the marker.
        EXPECT_FALSE(isMarker(cache.lookup(picture, 1700000000))) << c.what;
    }
}

TEST_F(ThumbnailCacheTest, ACacheThatCannotBeWrittenIsDoneWithout) {
    // A file where the cache folder should be: no folder can be made there, root or not.
    writeBytes(folder / "blocked", {'x'});
    ThumbnailCache blocked(folder / "blocked/thumbnails", 150);
    std::string why;
    // why receives a reason for the failed write, while a thumbnail is still made from the
    // picture.
    auto thumbnail = blocked.thumbnailForFile(picture, &why);
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(thumbnail->size(), CGSizeMake(256, 192));
    EXPECT_FALSE(why.empty());

    // An empty cache root still yields a thumbnail.
    ThumbnailCache none("", 150);
    EXPECT_TRUE(none.thumbnailForFile(picture, &why));
}

TEST_F(ThumbnailCacheTest, AFailureEntryStandsWhileTheFileAndThePictureLimitAreUnchanged) {
    const std::string broken = folder / "album/broken.jpg";
    // A short run of bytes that the decoder cannot read as a picture.
    const std::vector<uint8_t> damaged = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 0xFF, 0xD9};
    struct Case {
        const char* what;
        std::function<void()> change;
        bool decodedAgain;
    };
    const Case cases[] = {
        {"nothing changed", [] {}, false},
        {"the file changed", [&] { setModified(broken, 1700000001); }, true},
        {"the picture limit changed", [] { UIImageSetMaximumPixelCount(kUIImageDefaultMaximumPixelCount + 1); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ComponentHome home; // settings of a known version
        home.writeInfoPlist(*dict({{"CFBundleShortVersionString", str("2.5")}}));
        // A separate root per case, so no failure entry from an earlier round carries over.
        ThumbnailCache versioned(folder / c.what, 150);
        ASSERT_EQ(versioned.failureFolder(), folder / c.what + "/fail/pellora-2.5");
        writeBytes(broken, damaged);
        setModified(broken, 1700000000);
        // The failed decode returns null and writes a failure entry stamped like a thumbnail
        // entry.
        EXPECT_FALSE(versioned.thumbnailForFile(broken));
        const std::string entry = versioned.failureFolder() + "/" + ThumbnailCache::entryName(broken);
        const std::string png = readAll(entry);
        EXPECT_EQ(pngText(png, "Thumb::URI"), "file://" + broken);
        EXPECT_EQ(pngText(png, "Thumb::MTime"), "1700000000");
        EXPECT_EQ(modeOf(entry), 0600u);
        EXPECT_TRUE(UIImage::imageWithData(std::vector<uint8_t>(png.begin(), png.end()))) << "a PNG all readers take";

        // The picture is mended without its time changing: only a decode would tell.
        writeBytes(broken, jpegWithOrientation(albumPicture(64, 48), 1));
        setModified(broken, 1700000000);
        c.change();
        // Only a changed modification time or a changed maximum pixel count sends the file to the
        // decoder again. Otherwise the failure entry still stands and null comes back, even though
        // the file is now readable.
        EXPECT_EQ(versioned.thumbnailForFile(broken) != nullptr, c.decodedAgain);
        // Runs after every round, so the raised limit from the third case is not left in place.
        UIImageSetMaximumPixelCount(0);
    }
}

// The failure folder is named by the version; a version that is no plain name stays out of it.
TEST_F(ThumbnailCacheTest, TheFailureFolderTakesOnlyAPlainVersion) {
    // Versions holding a '/', equal to "..", or empty fall back to the bare name, so the folder
    // cannot lie outside "fail"; '~' and '+' are kept.
    const std::pair<const char*, const char*> cases[] = {
        {"1.0", "pellora-1.0"}, {"2.5~rc1+b2", "pellora-2.5~rc1+b2"}, {"../../elsewhere", "pellora"},
        {"1/2", "pellora"},     {"..", "pellora"},                    {"", "pellora"},
    };
    for (const auto& [version, name] : cases) {
        ComponentHome home;
        home.writeInfoPlist(*dict({{"CFBundleShortVersionString", str(version)}}));
        EXPECT_EQ(ThumbnailCache(folder / "cache", 150).failureFolder(), folder / "cache" + "/fail/" + name) << version;
    }
}

TEST_F(ThumbnailCacheTest, APictureThatCannotBeReadHasNoThumbnail) {
    // A truncated file that cannot be decoded.
    writeBytes(folder / "album/broken.jpg", {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F'});
    LogCapture log;
    EXPECT_FALSE(cache.thumbnailForFile(folder / "album/broken.jpg"));
    // A missing file also yields null, and the log names it.
    EXPECT_FALSE(cache.thumbnailForFile(folder / "album/gone.jpg"));
    EXPECT_TRUE(log.contains("gone.jpg"));
    // No entry is written to the size folder for a picture that could not be read.
    EXPECT_FALSE(fs::exists(cache.sizeFolder() + "/" + ThumbnailCache::entryName(folder / "album/broken.jpg")));
}

} // namespace
