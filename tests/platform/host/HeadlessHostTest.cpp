// The headless host runs an application as the platform would, without a display, and its
// teardown leaves nothing behind for the next run in the same process.
#include "platform/components/ComponentSettings.h"
#include "platform/components/ThumbnailCache.h"
#include "platform/foundation/NSException.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/UIImage.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/UIKit.h"
#include "tests/platform/foundation/FoundationTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Records each callback it receives in `calls`, in order, so a test can compare the whole launch
// sequence; `makeKey` chooses whether the delegate shows the window itself or leaves that to the
// host.
class Delegate : public UIResponder, public UIApplicationDelegate {
public:
    std::vector<std::string> calls;
    bool makeKey = true;
    std::shared_ptr<UIWindow> window_;
    std::shared_ptr<UIWindow> window() const override { return window_; }
    void setWindow(std::shared_ptr<UIWindow> window) override {
        // A null window is recorded as "setWindow nil", so a clear can be told apart from a set.
        calls.push_back(window ? "setWindow" : "setWindow nil");
        window_ = std::move(window);
    }
    bool application_didFinishLaunchingWithOptions(const std::shared_ptr<UIApplication>& app,
                                                   const std::shared_ptr<NSDictionary>& options) override {
        calls.push_back(options ? "launch with options" : "launch");
        EXPECT_EQ(app, UIApplication::sharedApplication());
        // The host must set the window and fill its root controller from the storyboard before it
        // calls the launch method.
        EXPECT_TRUE(window_ && window_->rootViewController()) << "the storyboard's screen is in the window already";
        if (makeKey) window_->makeKeyAndVisible();
        // Records whether a key window exists at this moment; with `makeKey` false this is "not
        // key", so the host can only make the window key after the delegate returns.
        calls.push_back(app->keyWindow() ? "key" : "not key");
        return true;
    }
    void applicationDidBecomeActive(const std::shared_ptr<UIApplication>&) override { calls.push_back("active"); }
};

// Counts `viewDidAppear` calls, so a test can check that a screen appeared exactly once.
class Screen : public UIViewController {
public:
    int appeared = 0;
    void viewDidAppear(bool) override { ++appeared; }
};

// Builds a storyboard whose initial scene "root" is a navigation scene wrapping "main"; each call
// gives a new board that makes a new `Screen`.
std::shared_ptr<UIStoryboard> storyboard() {
    auto board = std::make_shared<UIStoryboard>();
    board->addScene("main", [] { return std::make_shared<Screen>(); });
    board->addNavigationScene("root", "main");
    board->setInitialScene("root");
    return board;
}

// Runs once with the delegate calling `makeKeyAndVisible` and once without; either way the window
// ends key and the screen appears once.
TEST(HeadlessHost, LaunchesTheDelegateWithTheStoryboardsFirstScreen) {
    for (bool delegateMakesKey : {true, false}) {
        SCOPED_TRACE(delegateMakesKey ? "the delegate shows the window" : "the host shows the window");
        HeadlessHost host;
        auto delegate = std::make_shared<Delegate>();
        delegate->makeKey = delegateMakesKey;
        EXPECT_TRUE(host.launch(delegate, storyboard()));
        // "active" comes last, after the launch method returned, in both runs.
        EXPECT_EQ(delegate->calls, (std::vector<std::string>{"setWindow", "launch", delegateMakesKey ? "key" : "not key",
                                                              "active"}));
        EXPECT_EQ(UIApplication::sharedApplication()->delegate(), delegate);
        EXPECT_EQ(UIApplication::sharedApplication()->keyWindow(), host.window());
        EXPECT_EQ(UIApplication::sharedApplication()->nextResponder(), delegate) << "the chain ends at the delegate";
        // `topViewController` yields the `Screen` inside the navigation controller, not the
        // navigation controller itself.
        auto screen = std::dynamic_pointer_cast<Screen>(host.driver().topViewController());
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->appeared, 1);
        EXPECT_TRUE(screen->navigationController());
    }
}

TEST(HeadlessHost, KeepsTheStoryboardForTheRun) {
    // Screens hold their storyboard weakly; a storyboard made only for the launch call must
    // still carry the first screen's segue, and go when the host goes.
    std::weak_ptr<UIStoryboard> weakBoard;
    {
        HeadlessHost host;
        auto delegate = std::make_shared<Delegate>();
        // Only the host holds the board this lambda returns once `launch` takes it; `weakBoard`
        // lets the test see when it is freed.
        auto makeBoard = [&weakBoard] {
            auto board = std::make_shared<UIStoryboard>();
            board->addScene(
                "main", [] { return std::make_shared<Screen>(); },
                [](UIViewController& c, UIView& view) {
                    auto toolbar = std::make_shared<UIToolbar>(CGRectMake(0, 524, 320, 44));
                    auto next = UIBarButtonItem::itemWithTitle("Next");
                    // The segue is bound to the controller owning the toolbar through
                    // `shared_from_this`, so tapping "Next" runs the "next" segue from "main".
                    next->setSegue(std::static_pointer_cast<UIViewController>(c.shared_from_this()), "next");
                    toolbar->setItems({next});
                    view.addSubview(toolbar);
                });
            board->addScene("second", [] { return std::make_shared<Screen>(); });
            board->addSegue("main", "next", "second", UIStoryboardSegueKind::Push);
            board->addNavigationScene("root", "main");
            board->setInitialScene("root");
            weakBoard = board;
            return board;
        };
        ASSERT_TRUE(host.launch(delegate, makeBoard()));
        auto first = host.driver().topViewController();
        ASSERT_TRUE(first);
        EXPECT_EQ(first->storyboard(), host.storyboard());
        host.driver().tap("Next");
        // Moves the driver's clock half a second on so the push can finish before the top
        // controller is read.
        host.driver().advance(0.5);
        auto second = std::dynamic_pointer_cast<Screen>(host.driver().topViewController());
        ASSERT_TRUE(second && second != first);
        EXPECT_EQ(second->appeared, 1);
        EXPECT_EQ(second->storyboardIdentifier(), "second");
    }
    // Checked after the host's scope has ended.
    EXPECT_FALSE(weakBoard.lock()) << "the host lets the storyboard go with the run";
}

// The first run leaves a window, a pending timer, an open alert, a pressed but never lifted touch,
// and a non-default screen and system version; the second host must see none of them.
TEST(HeadlessHost, TeardownLeavesAFreshStartForTheNextRun) {
    std::weak_ptr<UIWindow> oldWindow;
    bool fired = false;
    {
        // Height 480 and version "6.1" differ from a plain host's defaults, so the "7.0" read
        // later shows the settings were reset.
        HeadlessHost host({.screenHeight = 480, .systemVersion = "6.1"});
        host.launchWithRootViewController(std::make_shared<Screen>());
        oldWindow = host.window();
        // A one-second timer; the `advance(2)` in the next run would fire it if it had been
        // carried over.
        NSTimer::scheduledTimerWithTimeInterval(1, [&] { fired = true; });
        std::make_shared<UIAlertView>("left open", "", nullptr, "OK", std::vector<std::string>{})->show();
        host.driver().touchDown({10, 10});
    }
    // Checked before the next host is made, so the teardown alone must have released the window.
    EXPECT_FALSE(oldWindow.lock()) << "nothing keeps the old window alive";
    HeadlessHost host;
    EXPECT_FALSE(UIApplication::sharedApplication()->keyWindow());
    EXPECT_FALSE(UIApplication::sharedApplication()->delegate());
    EXPECT_EQ(UIDevice::currentDevice()->systemVersion(), "7.0");
    host.driver().advance(2);
    EXPECT_FALSE(fired) << "timers of the last run are dropped";
    EXPECT_TRUE(NSRunLoop::mainRunLoop().isManualClock());
}

TEST(HeadlessHost, WritesScreenshotsAsPNG) {
    HeadlessHost host({.screenHeight = 480});
    auto screen = std::make_shared<Screen>();
    host.launchWithRootViewController(screen);
    screen->view()->setBackgroundColor(UIColor::redColor());
    // The process id in the name keeps test processes running at once from sharing a file.
    auto path = std::filesystem::temp_directory_path() / ("pellora-host-shot-" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(host.driver().screenshot(path.string()));
    auto picture = UIImage::imageWithContentsOfFile(path.string());
    std::filesystem::remove(path);
    ASSERT_TRUE(picture);
    // A 320 by 480 point screen is written at twice the size in each direction: 640 by 960 pixels.
    EXPECT_EQ(picture->CGImage()->width(), 640u);
    EXPECT_EQ(picture->CGImage()->height(), 960u);
    auto bytes = CGImageCopyData(picture->CGImage());
    size_t bpp = picture->CGImage()->bitsPerPixel() / 8;
    // Byte offset of the centre pixel, row 480 and column 320; with 4 bytes per pixel and
    // 2560-byte rows it is 480*2560 + 320*4 = 1230080.
    size_t middle = 480 * picture->CGImage()->bytesPerRow() + 320 * bpp;
    // Sums the first three channels instead of checking red exactly, so the result does not depend
    // on the channel order.
    EXPECT_GT(bytes[middle] + bytes[middle + 1] + bytes[middle + 2], 250) << "some colour where the red view is";
    // An unwritable path makes `screenshot` return false rather than throw.
    EXPECT_FALSE(host.driver().screenshot("/nonexistent-folder/shot.png"));

    // A link in the shot's place is replaced, never written through to the file it points at.
    const auto other = std::filesystem::path(path).replace_extension(".other");
    { std::ofstream(other) << "keep"; }
    // The shot's path now links to `other`, which holds the four bytes "keep".
    std::filesystem::create_symlink(other, path);
    EXPECT_TRUE(host.driver().screenshot(path.string()));
    EXPECT_FALSE(std::filesystem::is_symlink(path));
    // Still four bytes: the PNG did not go through the link.
    EXPECT_EQ(std::filesystem::file_size(other), 4u);
    std::filesystem::remove(path);
    std::filesystem::remove(other);
}

// A valid integer sets the limit; a missing key or a value of the wrong type leaves the default.
TEST(HeadlessHost, TheSettingsPictureLimitTakesEffectAtLaunch) {
    ScratchFolder home;
    ScopedEnv env("PELLORA_HOME", home.path());
    std::filesystem::create_directories(home / "config");
    struct Case {
        const char* setting;  // the user's Settings.plist entry
        uint64_t limit;
    };
    for (const Case& c : {Case{"<key>MaximumPicturePixels</key><integer>1000</integer>", 1000},
                          Case{"", kUIImageDefaultMaximumPixelCount},
                          Case{"<key>MaximumPicturePixels</key><string>lots</string>", kUIImageDefaultMaximumPixelCount}}) {
        std::ofstream(home / "config/Settings.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>" << c.setting << "</dict></plist>";
        // Makes the shared settings read the file just written before the host launches.
        ComponentSettings::shared().reload();
        // Set to 1 before each launch, so matching `c.limit` can only come from the launch
        // applying the settings.
        UIImageSetMaximumPixelCount(1);
        {
            HeadlessHost host;
            host.launch(std::make_shared<Delegate>(), storyboard());
            EXPECT_EQ(UIImageMaximumPixelCount(), c.limit) << c.setting;
        }
    }
    // Puts the shared settings and the process-wide pixel limit back, so later tests in this
    // process do not see this test's values.
    ComponentSettings::shared().reload();
    UIImageSetMaximumPixelCount(0);
}

TEST(HeadlessHost, TheLaunchDropsTemporaryFilesAKilledRunLeft) {
    namespace fs = std::filesystem;
    ScratchFolder home;
    ScopedEnv env("PELLORA_HOME", home.path());
    // Creates parent folders, writes the file, then sets both access and modification times
    // `minutesOld` minutes back; 30 minutes gives 1800 seconds.
    auto write = [](const std::string& path, int minutesOld) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path) << "half written";
        const timespec when[2] = {{time(nullptr) - minutesOld * 60, 0}, {time(nullptr) - minutesOld * 60, 0}};
        EXPECT_EQ(utimensat(AT_FDCWD, path.c_str(), when, 0), 0) << path;
    };
    // Takes the failure folder's path from `ThumbnailCache` itself, so the test follows wherever
    // the cache puts it.
    const std::string failures = ThumbnailCache(home / "cache/thumbnails", 150).failureFolder();
    const std::vector<std::string> stale = {
        home / "config/.UserDefaults.plist.pellora-a1B2c3",
        home / "config/.SocialSharingAccounts.plist.pellora-d4E5f6",
        home / "config/.push-device-token.pellora-g7H8i9",
        home / "tmp/.authListCache.plist.pellora-j1K2l3",
        home / "data/album/.IMG-20260101-101010-123.png.pellora-m4N5o6",
        home / "data/outbox/mail/.20260101-101010-123.eml.pellora-p7Q8r9",
        home / "data/drafts/.20260101-101010-123.eml.pellora-s1T2u3",
        home / "data/push/.installation.plist.pellora-v4W5x6",
        home / "data/statistics/.sessions.plist.pellora-y7Z8a9",
        home / "cache/thumbnails/large/.c6ee772d9e49320e97ec29a7eb5b1697.png.pellora-b1C2d3",
        failures + "/.c6ee772d9e49320e97ec29a7eb5b1697.png.pellora-e4F5g6",
    };
    // Each stale path is a dot name with a random suffix, aged 30 minutes, in a folder the program
    // writes.
    for (const auto& path : stale) write(path, 30);
    // The outbox's scratch folder of a post that never went out.
    write(home / "data/outbox/.post.pellora-h7I8j9/picture.png", 30);
    // Writing these files makes the folder's own time now.
    write(home / "data/outbox/.post.pellora-h7I8j9/post.plist", 30);
    const timespec old[2] = {{time(nullptr) - 1800, 0}, {time(nullptr) - 1800, 0}};
    // Sets the folder back to 30 minutes old after its files were written, since writing them made
    // the folder's time current.
    ASSERT_EQ(utimensat(AT_FDCWD, (home / "data/outbox/.post.pellora-h7I8j9").c_str(), old, 0), 0);
    // Kept: what another running instance is writing now, anything not named as ours, and what a
    // person named in our pattern for a name the program never writes there.
    const std::vector<std::string> kept = {
        home / "config/.UserDefaults.plist.pellora-n0wn0w",
        home / "data/album/IMG-20260101-101010-123.png",
        home / "data/album/.IMG-20260101-101010-123.png.XXXXXX",
        home / "cache/thumbnails/large/.c6ee772d9e49320e97ec29a7eb5b1697.png.XXXXXX",
        home / "data/album/.x.pellora-abc123",
        home / "data/.notes.pellora-qwerty",
        home / "data/outbox/mail/.notes.eml.pellora-qwerty",
        home / "data/album/.backup.pellora-Xy12ab/old.png",
    };
    // Only one minute old, standing for a file another instance is writing; the rest are old and
    // are kept by their names alone.
    write(kept[0], 1);
    for (size_t i = 1; i < kept.size(); ++i) write(kept[i], 30);
    // A person's folder of that pattern with a file written seconds ago, and a scratch folder of
    // ours that old by its own date but with a file in it that another instance writes now.
    const std::vector<std::string> fresh = {home / "data/album/.backup.pellora-Xy12ab/new.png",
                                            home / "data/outbox/.post.pellora-k1L2m3/picture.png"};
    for (const auto& path : fresh) {
        write(path, 0);
        // The folder's time is set back after its file was written, so only the fresh file inside
        // can keep the folder.
        ASSERT_EQ(utimensat(AT_FDCWD, fs::path(path).parent_path().c_str(), old, 0), 0);
    }

    HeadlessHost host;
    host.launch(std::make_shared<Delegate>(), storyboard());
    // `symlink_status` checks the entry itself without following links, so a leftover dangling
    // link would still count as present.
    for (const auto& path : stale) EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << path;
    // The whole scratch folder is removed, not only its files.
    EXPECT_FALSE(fs::exists(home / "data/outbox/.post.pellora-h7I8j9"));
    for (const auto& path : kept) EXPECT_TRUE(fs::exists(path)) << path;
    for (const auto& path : fresh) EXPECT_TRUE(fs::exists(path)) << path;
}

} // namespace
