/*
 * Builds an isolated road to the share screen. The constructor makes a temporary home, points the
 * environment's home and language at it, reloads strings and settings, resets the user defaults,
 * and puts a textured picture in GlobalData. It then routes log lines into log_, launches a
 * headless host on a small storyboard (editor inside a navigation root, with the share scene
 * beside it), and records every link the application asks to open in links_. open() then taps
 * Share, while presented() and alerts() read the host's window. The destructor undoes the setup,
 * starting with the host.
 */
#include "tests/share/ShareSession.h"

#include "Vision/UIImageCVMatConverter.h"
#include "app/AppDelegate.h"
#include "app/EditorScene.h"
#include "app/GlobalData.h"
#include "app/ViewController.h"
#include "platform/components/ComponentSettings.h"
#include "platform/components/SocialSharing.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIStoryboard.h"
#include "share/ShareScene.h"
#include "tests/tools/FixturePictures.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

// The log and link vectors are held through shared pointers. The hook lambdas keep their own
// copies, so each vector lives as long as its hook.
ShareSession::ShareSession(ShareSessionOptions options)
    : log_(std::make_shared<std::vector<std::string>>()), links_(std::make_shared<std::vector<std::string>>()) {
    // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array.
    char pattern[] = "/tmp/pellora-share-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("no temporary folder");
    home_ = pattern;
    // These must be set before the reloads below, which read them.
    setenv("PELLORA_HOME", home_.c_str(), 1);
    setenv("PELLORA_LANG", options.language.c_str(), 1);
    NSBundle::mainBundle().reloadStringTables();
    ComponentSettings::shared().reload();
    NSUserDefaults::resetStandardUserDefaults();
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setBool_forKey(true, "everLauncheda"); // no intro over the editor
    // When a rating prompt is due, both keys are left unset.
    if (!options.ratePromptDue) {
        defaults->setBool_forKey(true, kShareEverLaunchedKey);
        defaults->setBool_forKey(false, kShareRatePromptKey);
    }

    // A 96 × 64 textured picture, made from seed 7. With withPicture false, GlobalData gets null.
    picture_ = options.withPicture
                   ? UIImageCVMatConverter::UIImageFromCVMat(makeTexturedPicture(cv::Size(96, 64), 7))
                   : nullptr;
    GlobalData::shareData()->setShareImage(picture_);

    auto log = log_;
    NSLogSetCaptureHook([log](const std::string& line) { log->push_back(line); });

    host_ = std::make_unique<HeadlessHost>(
        HeadlessHostOptions{.screenHeight = options.screenHeight, .systemVersion = options.systemVersion});
    // The editor is the navigation root, the share scene is reached from the editor, and the root
    // scene opens first.
    board_ = std::make_shared<UIStoryboard>();
    addEditorScene(*board_, "editor");
    board_->addNavigationScene("root", "editor");
    addShareScene(*board_, "editor", "share");
    board_->setInitialScene("root");
    // No application delegate is passed, so the sharing component stays unconnected until
    // connectSharingComponent is called. The result of launch is not checked.
    host_->launch(nullptr, board_);
    auto links = links_;
    // Returning true reports each link as handled while only recording it.
    UIApplication::sharedApplication()->setOpenURLHandler([links](const std::shared_ptr<NSURL>& url) {
        links->push_back(url->absoluteString());
        return true;
    });
}

ShareSession::~ShareSession() {
    host_.reset(); // and with it the process state of this run
    // An empty function removes the capture hook.
    NSLogSetCaptureHook({});
    NSUserDefaults::resetStandardUserDefaults();
    unsetenv("PELLORA_HOME");
    unsetenv("PELLORA_LANG");
    // Strings and settings are reloaded after the environment is cleared, so later code sees the
    // defaults again.
    NSBundle::mainBundle().reloadStringTables();
    ComponentSettings::shared().reload();
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(home_, ignored);
}

std::shared_ptr<IntroductionViewController> ShareSession::open() {
    // Assumes the root is the navigation controller and its first controller is the editor.
    auto nav = std::dynamic_pointer_cast<UINavigationController>(host_->window()->rootViewController());
    auto editor = std::dynamic_pointer_cast<ViewController>(nav->viewControllers().front());
    editor->shareButton()->setEnabled(true); // a blend enables it; that road is the editor's tests'
    ui().tap("shareButton");
    ui().advance(1);
    // Null when the push did not end on the share screen.
    return std::dynamic_pointer_cast<IntroductionViewController>(nav->topViewController());
}

void ShareSession::back() {
    ui().tapBackButton();
    ui().advance(1);
}

void ShareSession::connectSharingComponent() {
    // The app key comes from the settings in use, under SocialSharing.AppKey.
    SocialSharing::shared()->registerApp(ComponentSettings::shared().stringForKeyPath("SocialSharing.AppKey"));
    // A temporary AppDelegate is made only to run its initializePlat.
    std::make_shared<AppDelegate>()->initializePlat();
}

// Throws on a failed write, where ShareRoad's setNickname uses an ASSERT.
void ShareSession::writeUserSettings(const NSDictionary& values) {
    if (!NSPropertyListSerialization::writeToFile_atomically(values, ComponentSettings::userSettingsPath(), true))
        throw std::runtime_error("cannot write the settings");
    ComponentSettings::shared().reload();
}

bool ShareSession::logContains(const std::string& text) const {
    // True when any captured line contains text as a substring.
    return std::any_of(log_->begin(), log_->end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

std::shared_ptr<UIViewController> ShareSession::presented() const {
    auto root = host_->window()->rootViewController();
    // Null when there is no root or nothing is presented modally over it.
    return root ? root->presentedViewController() : nullptr;
}

std::vector<std::pair<std::string, std::string>> ShareSession::alerts() const {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& alert : host_->window()->alerts()) out.emplace_back(alert->title(), alert->message());
    return out;
}

std::vector<std::string> folderEntries(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // With the error_code overload, a missing folder ends the loop empty instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

void maybeScreenshot(ShareSession& session, const std::string& name) {
    if (const char* folder = std::getenv("PELLORA_SCREENSHOT_DIR")) session.ui().screenshot(std::string(folder) + "/" + name);
}
