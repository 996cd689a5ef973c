// The photo library's screen and the workers behind its thumbnails: every cell in place at once,
// thumbnails handed back cell by cell (the visible ones first), broken pictures shown as such,
// and a pool of workers that stays small and lets go of work no longer wanted.
#include "platform/components/AlbumThumbnailLoader.h"
#include "platform/components/ImagePickerController.h"
#include "platform/components/ThumbnailCache.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIWindow.h"
#include "tests/platform/components/AlbumFixtures.h"
#include "tests/platform/components/ComponentTestSupport.h"
#include "tests/platform/graphics/GraphicsTestSupport.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

namespace {

namespace fs = std::filesystem;
using CellState = UIImagePickerAlbumViewController::CellState;

// Stands in for the picker's delegate: it keeps every image the picker hands over, in order, and
// counts cancels, so each test can check what reached the delegate and how often.
struct PickerDelegate : NSObject, UIImagePickerControllerDelegate {
    std::vector<std::shared_ptr<UIImage>> picked;
    int cancels = 0;
    void imagePickerController_didFinishPickingMediaWithInfo(const std::shared_ptr<UIImagePickerController>&,
                                                             const std::shared_ptr<NSDictionary>& info) override {
        // Whatever the info dictionary holds under the original-image key is kept as it comes, so
        // a null entry would be stored too; the tests check the entry itself before using it.
        picked.push_back(info->objectForKeyAs<UIImage>(UIImagePickerControllerOriginalImage));
    }
    void imagePickerControllerDidCancel(const std::shared_ptr<UIImagePickerController>&) override { ++cancels; }
};

// When there is no slash, rfind gives npos and npos + 1 wraps to 0, so the whole string comes
// back; "/a/b.png" gives "b.png".
std::string basename(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Drives the main run loop with the true argument; the test where the screen goes while workers
// run passes false to stop after the first request goes out.
size_t runUntilIdle() { return NSRunLoop::mainRunLoop().runUntilIdle(true); }

class AlbumScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        NSRunLoop::mainRunLoop().useManualClock(); // time stands still; only the workers move
        // The home member is built before SetUp runs, so it already exists when the album folder
        // is asked for here.
        album = PhotoAlbumDirectory();
        fs::create_directories(album);
    }
    void TearDown() override {
        // The window is reset before the picker because it holds the picker as its root view
        // controller; both must go before the screen can be freed.
        window.reset();
        picker.reset();
        runUntilIdle(); // no worker outlives the test's folders
        NSRunLoop::mainRunLoop().useRealClock();
    }
    // Writes a picture with a modification time; later times list first.
    void add(const std::string& name, const std::vector<uint8_t>& bytes, int64_t modified) {
        // The time is set after the write, because writing the file would otherwise stamp it with
        // the current time and upset the newest-first order.
        writeBytes(album + "/" + name, bytes);
        setModified(album + "/" + name, modified);
    }
    // The picker shown in a window, its album screen loaded; the run loop has not run yet.
    std::shared_ptr<UIImagePickerAlbumViewController> show() {
        picker = std::make_shared<UIImagePickerController>();
        picker->setDelegate(delegate);
        picker->setSourceType(UIImagePickerControllerSourceTypePhotoLibrary);
        window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 568));
        window->setRootViewController(picker);
        window->makeKeyAndVisible();
        // The cast gives null if the top controller is not the album screen, which is why callers
        // assert on the result.
        return std::dynamic_pointer_cast<UIImagePickerAlbumViewController>(picker->topViewController());
    }
    std::vector<CellState> states(const std::shared_ptr<UIImagePickerAlbumViewController>& screen) {
        std::vector<CellState> all;
        // Gives one state per listed picture, in listing order, so a whole screen compares with a
        // single vector.
        for (size_t i = 0; i < screen->picturePaths().size(); ++i) all.push_back(screen->cellStateAtIndex(i));
        return all;
    }

    ComponentHome home;
    std::string album;
    std::shared_ptr<PickerDelegate> delegate = std::make_shared<PickerDelegate>();
    std::shared_ptr<UIImagePickerController> picker;
    std::shared_ptr<UIWindow> window;
};

TEST_F(AlbumScreenTest, CellsComeFirstThenTheirThumbnails) {
    // With time 2000 it is the newest and lists at index 0; the five PNGs at 1000..1004 follow it.
    add("turned.jpg", jpegWithOrientation(albumPicture(60, 40), 6), 2000);
    for (int i = 0; i < 5; ++i) add("p" + std::to_string(i) + ".png", pngOf(albumPicture(30, 20)), 1000 + i);
    auto screen = show();
    ASSERT_TRUE(screen);
    ASSERT_EQ(screen->picturePaths().size(), 6u);
    EXPECT_EQ(NSRunLoop::mainRunLoop().liveWorkerCount(), 0) << "nothing is decoded before the screen is up";
    for (size_t i = 0; i < 6; ++i) {
        auto cell = screen->cellAtIndex(i);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->superview(), screen->gridView());
        EXPECT_EQ(cell->tag(), static_cast<int32_t>(i));
        // Four columns with a 79-point pitch (a 75-point cell plus a 4-point gap); index 5 gives
        // column 1, row 1, so its origin is (83, 83).
        EXPECT_EQ(cell->frame(), CGRectMake(4 + (i % 4) * 79.0, 4 + (i / 4) * 79.0, 75, 75));
        EXPECT_EQ(cell->currentBackgroundImage(), nullptr) << "a placeholder";
        EXPECT_EQ(screen->cellStateAtIndex(i), CellState::Placeholder);
    }

    runUntilIdle();
    EXPECT_EQ(states(screen), std::vector<CellState>(6, CellState::Thumbnail));
    auto first = screen->cellAtIndex(0)->currentBackgroundImage();
    ASSERT_TRUE(first);
    // 75 points at scale 2 is 150 pixels across, which is why the pixel probes below reach x =
    // 112.
    EXPECT_EQ(first->size(), CGSizeMake(75, 75));
    EXPECT_EQ(first->scale(), 2);
    // Upright: the stored top-left red quarter has turned to the top right.
    EXPECT_GT(rgbaAt(first->CGImage(), 112, 20)[0], 200);
    EXPECT_LT(rgbaAt(first->CGImage(), 38, 20)[0], 60);
    // Each thumbnail went to the shared cache under the home folder.
    const std::string cached = home.folder() / "cache/thumbnails/large";
    for (const auto& path : screen->picturePaths())
        EXPECT_TRUE(fs::is_regular_file(cached + "/" + ThumbnailCache::entryName(path))) << path;
}

TEST_F(AlbumScreenTest, VisibleCellsFirstAndScrollingAsksForTheRest) {
    // 7 rows of 4 show in the 524-point grid; 40 pictures make 10 rows.
    for (int i = 0; i < 40; ++i) add("p" + std::to_string(100 + i) + ".png", pngOf(albumPicture(12, 8)), 5000 - i);
    auto screen = show();
    ASSERT_EQ(screen->picturePaths().size(), 40u);
    // The rows start at y = 4 + r * 79; row 6 starts at 478 and row 7 at 557, past 524, so 7 rows
    // of 4 make indexes 0..27.
    std::vector<size_t> firstScreen(28);
    for (size_t i = 0; i < 28; ++i) firstScreen[i] = i;
    EXPECT_EQ(screen->visibleCellIndexes(), firstScreen);

    runUntilIdle();
    std::vector<CellState> expected(40, CellState::Placeholder);
    std::fill(expected.begin(), expected.begin() + 28, CellState::Thumbnail);
    EXPECT_EQ(states(screen), expected) << "only the cells in view are made";

    // Scrolling to the end brings the last rows into view; the cells already made keep their
    // thumbnails, so after the run every state is Thumbnail.
    screen->gridView()->setContentOffset(screen->gridView()->maximumContentOffset());
    runUntilIdle();
    EXPECT_EQ(states(screen), std::vector<CellState>(40, CellState::Thumbnail));
}

TEST_F(AlbumScreenTest, UnreadablePicturesShowAsBrokenAndCannotBePicked) {
    const auto jpeg = jpegWithOrientation(albumPicture(64, 48), 1);
    add("good.png", pngOf(albumPicture(30, 20)), 7000);
    add("corrupt.jpg", {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 0xFF, 0xD9}, 6000);
    // Only the first half of a valid JPEG is written, so the file starts correctly but ends early.
    add("truncated.jpg", {jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() / 2)}, 5000);
    add("notes.webp", {'h', 'e', 'l', 'l', 'o'}, 4000);
    add("removed.png", pngOf(albumPicture(30, 20)), 3000);
    // An empty file and a folder named like a picture are left out when the folder is listed,
    // while the other four bad files are only found out when decoded.
    add("empty.png", {}, 2000);
    fs::create_directory(album + "/folder.jpg");

    LogCapture log;
    auto screen = show();
    std::vector<std::string> names;
    for (const auto& path : screen->picturePaths()) names.push_back(basename(path));
    EXPECT_EQ(names, (std::vector<std::string>{"good.png", "corrupt.jpg", "truncated.jpg", "notes.webp", "removed.png"}))
        << "known from the folder alone: an empty file and a folder are left out";
    EXPECT_TRUE(log.contains("empty.png is not a picture that can be read; it is left out"));

    // The file is still in the listing but gone at decode time, so its cell ends up Broken rather
    // than vanishing.
    fs::remove(album + "/removed.png"); // between the listing and the decoding
    runUntilIdle();
    EXPECT_EQ(states(screen), (std::vector<CellState>{CellState::Thumbnail, CellState::Broken, CellState::Broken,
                                                      CellState::Broken, CellState::Broken}));
    for (size_t i = 1; i < 5; ++i) {
        EXPECT_TRUE(log.contains(names[i] + " is not a picture that can be read; its cell shows as broken")) << names[i];
        auto cell = screen->cellAtIndex(i);
        EXPECT_FALSE(cell->isEnabled()) << names[i];
        EXPECT_TRUE(cell->currentBackgroundImage()) << names[i] << " shows the broken mark";
        // Both ways of picking, by index and by a tap on the cell, are tried on every broken cell,
        // and neither may reach the delegate.
        screen->pickPictureAtIndex(i);
        cell->sendActionsForControlEvents(UIControlEventTouchUpInside);
    }
    EXPECT_TRUE(delegate->picked.empty());
    screen->pickPictureAtIndex(0);
    EXPECT_EQ(delegate->picked.size(), 1u);
}

TEST_F(AlbumScreenTest, APictureThatCannotBeReadIsDecodedAgainOnlyOnceItChanged) {
    add("corrupt.jpg", {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 0xFF, 0xD9}, 6000);
    const std::string path = album + "/corrupt.jpg";
    // Each opening of the album: the cell's state, and whether the picture was decoded.
    auto open = [&] {
        LogCapture log;
        auto screen = show();
        runUntilIdle();
        const CellState state = screen->cellStateAtIndex(0);
        window.reset();
        picker.reset();
        runUntilIdle();
        bool decoded = false;
        for (const auto& line : log.lines()) decoded = decoded || line.find("UIImage: cannot decode " + path) != std::string::npos;
        return std::make_pair(state, decoded);
    };
    EXPECT_EQ(open(), std::make_pair(CellState::Broken, true));
    // A cache built on the same folder is used only to learn where failures are kept; the entry
    // name comes from the picture's path.
    const std::string entry = ThumbnailCache(home.folder() / "cache/thumbnails", 150).failureFolder() + "/" +
                              ThumbnailCache::entryName(path);
    EXPECT_TRUE(fs::is_regular_file(entry)) << "the failure is kept in the shared cache's fail folder";
    EXPECT_EQ(open(), std::make_pair(CellState::Broken, false)) << "known to fail: not decoded again";
    // Only the modification time changes, by one second, and that alone is enough for the picture
    // to be decoded again.
    setModified(path, 6001);
    EXPECT_EQ(open(), std::make_pair(CellState::Broken, true)) << "changed: decoded again";
}

TEST_F(AlbumScreenTest, PicksTheWholePictureWithItsOrientation) {
    // Stored 1600 x 1200 with orientation 6, the pick reports 1200 x 1600 with orientation Right,
    // the picture's full size rather than the 75-point thumbnail.
    add("turned.jpg", jpegWithOrientation(albumPicture(1600, 1200), 6), 2000);
    add("plain.png", pngOf(albumPicture(30, 20)), 1000);
    auto screen = show();
    runUntilIdle();
    ASSERT_EQ(screen->picturePaths().size(), 2u);

    screen->cellAtIndex(0)->sendActionsForControlEvents(UIControlEventTouchUpInside);
    ASSERT_EQ(delegate->picked.size(), 1u);
    ASSERT_TRUE(delegate->picked[0]);
    EXPECT_EQ(delegate->picked[0]->imageOrientation(), UIImageOrientationRight);
    EXPECT_EQ(delegate->picked[0]->size(), CGSizeMake(1200, 1600)) << "every pixel, not the thumbnail";

    screen->pickPictureAtIndex(1);
    ASSERT_EQ(delegate->picked.size(), 2u);
    EXPECT_EQ(delegate->picked[1]->size(), CGSizeMake(30, 20));
    // With two pictures, index 2 is past the end; the delegate's count stays at 2.
    screen->pickPictureAtIndex(2); // out of range: nothing
    EXPECT_EQ(delegate->picked.size(), 2u);
}

TEST_F(AlbumScreenTest, AFileThatBreaksAfterItsThumbnailIsNotPicked) {
    add("soon-broken.png", pngOf(albumPicture(10, 10)), 1000);
    auto screen = show();
    runUntilIdle();
    ASSERT_EQ(screen->cellStateAtIndex(0), CellState::Thumbnail);
    // The file is overwritten after its thumbnail was made, so the pick must read the file again,
    // refuse it, and turn the cell Broken.
    writeBytes(album + "/soon-broken.png", {'x'});
    LogCapture log;
    screen->pickPictureAtIndex(0);
    EXPECT_TRUE(delegate->picked.empty());
    EXPECT_TRUE(log.contains("can no longer be read"));
    EXPECT_EQ(screen->cellStateAtIndex(0), CellState::Broken);
}

TEST_F(AlbumScreenTest, CancelReportsACancel) {
    auto screen = show();
    EXPECT_TRUE(screen->picturePaths().empty());
    // The cancel button is found through the screen's outlet name; an empty album still shows it.
    auto cancel = std::dynamic_pointer_cast<UIBarButtonItem>(screen->outlet("cancelButton"));
    ASSERT_TRUE(cancel);
    cancel->performTap();
    EXPECT_EQ(delegate->cancels, 1);
    EXPECT_TRUE(delegate->picked.empty());
}

TEST_F(AlbumScreenTest, TheScreenCanGoWhileWorkersRun) {
    // Twelve 800 x 600 JPEGs give the workers enough to decode that some are still running when
    // the screen goes.
    for (int i = 0; i < 12; ++i) add("p" + std::to_string(i) + ".jpg", jpegWithOrientation(albumPicture(800, 600), 3), i);
    std::weak_ptr<UIImagePickerAlbumViewController> screen = show();
    NSRunLoop::mainRunLoop().runUntilIdle(false); // the first request goes out
    window.reset();
    picker.reset();
    // The screen has expired here, so no pending worker result keeps the screen alive.
    EXPECT_TRUE(screen.expired());
    runUntilIdle(); // what the workers hand back finds no screen
}

// ---- The pool behind the screen ----

// A thumbnail maker that holds its first call until released, and records who ran what.
class HeldMaker {
public:
    // Records the path, the calling thread and how many calls overlap; only the first call blocks
    // until release.
    std::shared_ptr<UIImage> operator()(const std::string& path) {
        std::unique_lock<std::mutex> lock(mutex_);
        made_.push_back(path);
        threads_.insert(std::this_thread::get_id());
        maxAtOnce_ = std::max(maxAtOnce_, ++atOnce_);
        entered_.notify_all();
        // The size is checked under the lock, so only one call ever sees exactly one entry and
        // waits.
        if (made_.size() == 1) released_.wait(lock, [this] { return release_; });
        // The lock is dropped while making the image so other workers can enter meanwhile; the
        // short sleep widens the overlap that maxAtOnce measures.
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        auto image = UIImage::imageWithData(pngOf(albumPicture(20, 20)));
        // The lock is taken again only to lower the count of calls running at once.
        lock.lock();
        --atOnce_;
        return image;
    }
    void waitUntilEntered() {
        std::unique_lock<std::mutex> lock(mutex_);
        entered_.wait(lock, [this] { return !made_.empty(); });
    }
    void release() {
        std::lock_guard<std::mutex> lock(mutex_);
        release_ = true;
        released_.notify_all();
    }
    size_t threads() {
        std::lock_guard<std::mutex> lock(mutex_);
        return threads_.size();
    }
    int maxAtOnce() {
        std::lock_guard<std::mutex> lock(mutex_);
        return maxAtOnce_;
    }

private:
    std::mutex mutex_;
    std::condition_variable entered_, released_;
    std::vector<std::string> made_;
    std::set<std::thread::id> threads_;
    int atOnce_ = 0, maxAtOnce_ = 0;
    bool release_ = false;
};

class ThumbnailPoolTest : public ::testing::Test {
protected:
    std::unique_ptr<AlbumThumbnailLoader> loader(size_t count, size_t workers) {
        std::vector<std::string> paths;
        for (size_t i = 0; i < count; ++i) paths.push_back("/album/p" + std::to_string(i) + ".jpg");
        AlbumThumbnailLoader::Options options;
        options.cellPixels = 40;
        options.workers = workers;
        // The lambda holds its own shared_ptr to the maker, so the maker lives as long as the
        // loader's options do; the second argument is ignored.
        options.thumbnailOf = [maker = maker](const std::string& path, std::string*) { return (*maker)(path); };
        // Every delivery must come on the main thread with an image, and its index is appended in
        // arrival order.
        return std::make_unique<AlbumThumbnailLoader>(paths, options, [this](size_t index, std::shared_ptr<UIImage> cell) {
            EXPECT_TRUE(isMainThread());
            EXPECT_TRUE(cell);
            delivered.push_back(index);
        });
    }
    static std::vector<size_t> range(size_t from, size_t to) {
        std::vector<size_t> r;
        for (size_t i = from; i < to; ++i) r.push_back(i);
        return r;
    }

    std::shared_ptr<HeldMaker> maker = std::make_shared<HeldMaker>();
    std::vector<size_t> delivered;
};

TEST_F(ThumbnailPoolTest, AScrollDropsWhatIsNoLongerInView) {
    // With one worker, cell 0 is held while 1..9 wait; the request for 20..29 replaces them, so
    // 1..9 are never made.
    auto pool = loader(30, 1);
    pool->request(range(0, 10));
    maker->waitUntilEntered(); // the one worker holds cell 0; 1..9 wait
    pool->request(range(20, 30));
    maker->release();
    runUntilIdle();
    std::vector<size_t> expected = {0};
    for (size_t i : range(20, 30)) expected.push_back(i);
    EXPECT_EQ(delivered, expected);

    // After the first run, 11 cells are made; asking for all 30 makes only the 19 left, giving 30
    // deliveries with no index twice.
    pool->request(range(0, 30)); // cells already made are not made again
    runUntilIdle();
    EXPECT_EQ(delivered.size(), 30u);
    EXPECT_EQ(std::set<size_t>(delivered.begin(), delivered.end()).size(), 30u);
}

TEST_F(ThumbnailPoolTest, NeverMoreWorkersThanThePool) {
    auto pool = loader(40, 3);
    EXPECT_EQ(pool->poolSize(), 3u);
    // The release comes before the request, so no call blocks and the overlap count reflects only
    // how many workers the pool runs.
    maker->release();
    pool->request(range(0, 40));
    // The worker count is checked straight after the request, before the run loop has run.
    EXPECT_LE(NSRunLoop::mainRunLoop().liveWorkerCount(), 3);
    runUntilIdle();
    EXPECT_EQ(delivered.size(), 40u);
    EXPECT_LE(maker->maxAtOnce(), 3);
    EXPECT_LE(maker->threads(), 3u);
    EXPECT_EQ(NSRunLoop::mainRunLoop().liveWorkerCount(), 0) << "workers end when the work does";
}

TEST_F(ThumbnailPoolTest, NothingArrivesOnceTheLoaderIsGone) {
    auto pool = loader(10, 2);
    pool->request(range(0, 10));
    maker->waitUntilEntered();
    // The loader goes while its one held call is still running; once the call is released, its
    // result must not be delivered.
    pool.reset();
    maker->release();
    runUntilIdle();
    EXPECT_TRUE(delivered.empty());
}

} // namespace
