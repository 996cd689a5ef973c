#pragma once
// The share screen as a person reaches it: the editor inside the navigation controller with the
// real share scene and segue, in a headless window with its own home folder (album, outbox,
// settings, user defaults), a chosen language, screen height and system version, and captured
// log lines. open() taps the editor's Share button the way a person does.
#include "platform/host/HeadlessHost.h"
#include "share/IntroductionViewController.h"

#include <memory>
#include <string>
#include <vector>

class NSDictionary;
class UIImage;
class UIStoryboard;
class UIViewController;

struct ShareSessionOptions {
    CGFloat screenHeight = 568;
    std::string language = "en";  // "en" (foreign mode) or "zh-Hans"
    std::string systemVersion = "7.0";
    bool withPicture = true;      // a blended picture waits in GlobalData
    bool ratePromptDue = false;   // false: the person answered the prompt long ago
};

class ShareSession {
public:
    explicit ShareSession(ShareSessionOptions options = {});
    ~ShareSession();
    ShareSession(const ShareSession&) = delete;
    ShareSession& operator=(const ShareSession&) = delete;

    HeadlessHost& host() { return *host_; }
    UIDriver& ui() { return host_->driver(); }
    const std::string& home() const { return home_; }
    std::string dataFolder() const { return home_ + "/data"; }
    const std::shared_ptr<UIImage>& picture() const { return picture_; }

    // Enables the editor's Share button, taps it and lets the push finish; the new screen.
    std::shared_ptr<IntroductionViewController> open();
    // Back to the editor.
    void back();

    // Registers and connects the sharing component as the launch does, from the settings in use
    // (those shipped in the resources unless the test wrote its own).
    void connectSharingComponent();

    // The user's settings file (config/Settings.plist), read again at once.
    void writeUserSettings(const NSDictionary& values);

    // Links handed to the platform to open, in order (nothing is opened).
    const std::vector<std::string>& openedLinks() const { return *links_; }

    const std::vector<std::string>& log() const { return *log_; }
    void clearLog() { log_->clear(); }
    bool logContains(const std::string& text) const;

    // The screen presented modally over the share screen, if any.
    std::shared_ptr<UIViewController> presented() const;
    // Titles and messages of the alerts showing, bottom first.
    std::vector<std::pair<std::string, std::string>> alerts() const;

private:
    std::string home_;
    std::shared_ptr<std::vector<std::string>> log_;
    std::shared_ptr<std::vector<std::string>> links_;
    std::shared_ptr<UIStoryboard> board_;
    std::unique_ptr<HeadlessHost> host_;
    std::shared_ptr<UIImage> picture_;
};

// Writes a screenshot into $PELLORA_SCREENSHOT_DIR when that is set.
void maybeScreenshot(ShareSession& session, const std::string& name);

// The entries of a folder (names only, sorted); empty when it does not exist.
std::vector<std::string> folderEntries(const std::string& folder);
