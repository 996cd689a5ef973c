#pragma once
// Runs the application without a display: the screen size and system version it is given, the
// manual clock (time moves only when the driver advances it), the application delegate with its
// window and storyboard, and a driver that uses the screens as a person would.
//
//   HeadlessHost host({.screenHeight = 480});
//   host.launch(std::make_shared<AppDelegate>(), makeMainStoryboard());
//   UIDriver& ui = host.driver();
//   ui.tap("imageOneButton");          // an outlet of a screen on screen, or a caption
//   ui.advance(0.5);                   // let the push finish
//   ui.answerAlert(0);
//   ui.screenshot("editor.png");
//
// One host at a time per process; its destructor lets running workers finish and hand back, then
// takes the window down and drops whatever work is left on the run loop, so the next test starts
// clean.
#include "platform/graphics/CGGeometry.h"
#include "platform/host/UIDriver.h"

#include <memory>
#include <string>

class UIApplicationDelegate;
class UIStoryboard;
class UIViewController;
class UIWindow;

struct HeadlessHostOptions {
    CGFloat screenHeight = 568; // 480 or 568
    bool manualClock = true;
    std::string systemVersion = "7.0";
};

class HeadlessHost {
public:
    explicit HeadlessHost(HeadlessHostOptions options = {});
    ~HeadlessHost();
    HeadlessHost(const HeadlessHost&) = delete;
    HeadlessHost& operator=(const HeadlessHost&) = delete;

    // The platform's launch: temporary files a killed run left are dropped (StaleFiles.h), the
    // settings' picture limit (MaximumPicturePixels) takes effect, the delegate becomes the
    // application's, gets a window of the screen's size holding the storyboard's initial screen,
    // and hears
    // application_didFinishLaunchingWithOptions; a window it did not make key by then is made
    // key and visible, then it hears applicationDidBecomeActive. Returns the launch's answer.
    // The host keeps the storyboard until it goes down, as the application keeps its main
    // storyboard: screens hold theirs weakly, so segues work however the caller made it.
    bool launch(const std::shared_ptr<UIApplicationDelegate>& delegate, const std::shared_ptr<UIStoryboard>& storyboard);
    // A window showing this screen, without an application delegate (for tests of the toolkit).
    void launchWithRootViewController(const std::shared_ptr<UIViewController>& root);

    const std::shared_ptr<UIWindow>& window() const { return window_; }
    const std::shared_ptr<UIStoryboard>& storyboard() const { return storyboard_; }
    UIDriver& driver() { return *driver_; }

private:
    std::shared_ptr<UIStoryboard> storyboard_;
    std::shared_ptr<UIWindow> window_;
    std::unique_ptr<UIDriver> driver_;
};
