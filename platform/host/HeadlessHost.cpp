#include "platform/host/HeadlessHost.h"

#include "platform/components/ComponentSettings.h"
#include "platform/components/StaleFiles.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/ProcessState.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIStoryboard.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"

#include <exception>

HeadlessHost::HeadlessHost(HeadlessHostOptions options) {
    NSRunLoop& loop = NSRunLoop::mainRunLoop();
    loop.adoptCurrentThreadAsMain();
    loop.reset();
    if (options.manualClock) loop.useManualClock();
    UIScreen::setMainScreenHeight(options.screenHeight);
    UIDevice::currentDevice()->setSystemVersion(options.systemVersion);
    UIApplication::sharedApplication()->reset();
    window_ = std::make_shared<UIWindow>(UIScreen::mainScreen()->bounds());
    driver_ = std::make_unique<UIDriver>(window_);
}

HeadlessHost::~HeadlessHost() {
    // A worker still running (a Cut's pass) uses the screens and process-wide state: it finishes
    // and hands back before anything goes down.
    for (;;) {
        try {
            NSRunLoop::mainRunLoop().runUntilIdle(true);
            break;
        } catch (const std::exception& e) {
            NSLog("HeadlessHost: a task failed while the host went down: %s", e.what());
        }
    }
    window_->cancelAllTouches();
    for (auto& alert : window_->alerts()) alert->removeFromSuperview();
    window_->setRootViewController(nullptr);
    if (auto delegate = UIApplication::sharedApplication()->delegate()) delegate->setWindow(nullptr);
    storyboard_.reset();
    // Timers and tasks left behind hold views of this run; they must not fire in the next.
    NSRunLoop::mainRunLoop().reset();
    UIDevice::currentDevice()->setSystemVersion("7.0");
    // What a new run would find: no application delegate, shared instance, settings or cut
    // workspace of this one.
    ProcessStateReset();
}

namespace {

constexpr const char* kMaximumPicturePixels = "MaximumPicturePixels";

// The settings' limit on the pixels a picture file may declare; the default where none is given.
void applyPictureLimit() {
    const NSObjectPtr setting = ComponentSettings::shared().objectForKeyPath(kMaximumPicturePixels);
    auto number = std::dynamic_pointer_cast<NSNumber>(setting);
    const int64_t pixels = number ? number->integerValue() : 0;
    if (setting && pixels <= 0)
        NSLog("Settings: %s takes a positive number of pixels; the default is used", kMaximumPicturePixels);
    UIImageSetMaximumPixelCount(pixels > 0 ? static_cast<uint64_t>(pixels) : 0);
}

} // namespace

bool HeadlessHost::launch(const std::shared_ptr<UIApplicationDelegate>& delegate,
                          const std::shared_ptr<UIStoryboard>& storyboard) {
    RemoveTemporaryFilesLeftByStoppedRuns();
    applyPictureLimit();
    auto app = UIApplication::sharedApplication();
    app->setDelegate(delegate);
    storyboard_ = storyboard;
    if (storyboard) {
        if (auto root = storyboard->instantiateInitialViewController()) window_->setRootViewController(root);
    }
    bool launched = true;
    if (delegate) {
        delegate->setWindow(window_);
        launched = delegate->application_didFinishLaunchingWithOptions(app, nullptr);
    }
    if (!app->keyWindow()) window_->makeKeyAndVisible();
    if (delegate) delegate->applicationDidBecomeActive(app);
    driver_->runUntilIdle();
    return launched;
}

void HeadlessHost::launchWithRootViewController(const std::shared_ptr<UIViewController>& root) {
    window_->setRootViewController(root);
    window_->makeKeyAndVisible();
    driver_->runUntilIdle();
}
