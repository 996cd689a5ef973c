#pragma once
// What the start-up tests share: a fresh home folder per test (user defaults, settings, album,
// records), fresh outside components, the settings file of a configured installation, and the
// application launched in the headless host with the main storyboard.
#include "app/AppDelegate.h"
#include "app/ViewController.h"
#include "main/MainStoryboard.h"
#include "platform/components/ComponentSettings.h"
#include "platform/components/PushNotificationClient.h"
#include "platform/components/RemoteNotifications.h"
#include "platform/components/SocialSharing.h"
#include "platform/components/UsageStatistics.h"
#include "platform/components/VersionCheck.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/ProcessState.h"
#include "platform/foundation/PropertyList.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "tests/platform/foundation/FoundationTestSupport.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// Keys and secrets of a configured installation, each of the form its service issues.
struct TestKeys {
    std::string pushAppId = "PushAppId0123456789abcdefghijABCDEFGHIJ01";
    std::string pushClientKey = "PushClientKey0123456789abcdefghijABCDEFG";
    std::string statsKey = "5a1b2c3d4e5f60718293a4b5";
    std::string sharingKey = "a1b2c3d4e5f";
    std::string sinaKey = "1234567890", sinaSecret = "0123456789abcdef0123456789abcdef";
    std::string weiboRedirect = "https://blog.example.org/pellora";
    std::string tencentKey = "801234567", tencentSecret = "fedcba9876543210fedcba9876543210";
    std::string qzoneKey = "100123456", qzoneSecret = "00112233445566778899aabbccddeeff";
    std::string facebookId = "123456789012345", facebookSecret = "ffeeddccbbaa99887766554433221100";
    std::string twitterKey = "TwitterConsumerKey123", twitterSecret = "TwitterConsumerSecret0123456789abcdefghijk";
    std::string twitterRedirect = "https://www.facebook.example/pellora";
    std::string flickrKey = "0a1b2c3d4e5f60718293a4b5c6d7e8f9", flickrSecret = "0f1e2d3c4b5a6978";
    std::string tumblrKey = "TumblrConsumerKey0123456789abcdefghijklmnopqrstuvw";
    std::string tumblrSecret = "TumblrConsumerSecret0123456789abcdefghijklmnopqrst";
    std::string makerSite = "https://www.maker.example";
    std::string wechatId = "wx0123456789abcdef";
    std::string instagramId = "1a2b3c4d5e6f708192a3b4c5d6e7f809", instagramSecret = "98f7e6d5c4b3a2910f8e7d6c5b4a3928";
    std::string vkKey = "3456789", vkSecret = "VKsecretKey012345678";

    std::vector<std::string> secrets() const {
        return {pushClientKey, sinaSecret, tencentSecret, qzoneSecret, facebookSecret, twitterSecret,
                flickrSecret, tumblrSecret, instagramSecret, vkSecret};
    }
};

inline std::shared_ptr<NSString> nsstr(const std::string& s) { return NSString::stringWithString(s); }
inline std::shared_ptr<NSDictionary> nsdict(std::initializer_list<std::pair<const std::string, NSObjectPtr>> e) {
    return std::make_shared<NSDictionary>(e);
}

// A home folder of its own for one test, with fresh components and user defaults; the next
// StartupHome over the same folder (restart) sees what this one left on disk.
class StartupHome {
public:
    explicit StartupHome(const std::string& folder) : env_("PELLORA_HOME", folder) { freshProcess(); }
    ~StartupHome() { freshProcess(); }
    StartupHome(const StartupHome&) = delete;
    StartupHome& operator=(const StartupHome&) = delete;

    // What a new process would start from: nothing of the last run in memory.
    static void freshProcess() { ProcessStateReset(); }

    // The user's settings file of a configured installation.
    static void writeSettings(const TestKeys& k) {
        NSDictionary settings{
            {"PushNotificationClient", nsdict({{"ApplicationId", nsstr(k.pushAppId)}, {"ClientKey", nsstr(k.pushClientKey)}})},
            {"UsageStatistics",
             nsdict({{"AppKey", nsstr(k.statsKey)}, {"OnlineParameters", nsdict({{"greeting", nsstr("hello")}})}})},
            {"SocialSharing",
             nsdict({{"AppKey", nsstr(k.sharingKey)},
                     {"MakerWebSite", nsstr(k.makerSite)},
                     {"SinaWeibo", nsdict({{"AppKey", nsstr(k.sinaKey)}, {"AppSecret", nsstr(k.sinaSecret)},
                                           {"RedirectUri", nsstr(k.weiboRedirect)}})},
                     {"TencentWeibo", nsdict({{"AppKey", nsstr(k.tencentKey)}, {"AppSecret", nsstr(k.tencentSecret)}})},
                     {"QZone", nsdict({{"AppKey", nsstr(k.qzoneKey)}, {"AppSecret", nsstr(k.qzoneSecret)}})},
                     {"Facebook", nsdict({{"AppId", nsstr(k.facebookId)}, {"AppSecret", nsstr(k.facebookSecret)}})},
                     {"Twitter", nsdict({{"ConsumerKey", nsstr(k.twitterKey)}, {"ConsumerSecret", nsstr(k.twitterSecret)},
                                         {"RedirectUri", nsstr(k.twitterRedirect)}})},
                     {"Flickr", nsdict({{"ApiKey", nsstr(k.flickrKey)}, {"ApiSecret", nsstr(k.flickrSecret)}})},
                     {"Tumblr", nsdict({{"ConsumerKey", nsstr(k.tumblrKey)}, {"ConsumerSecret", nsstr(k.tumblrSecret)}})},
                     {"WeChat", nsdict({{"AppId", nsstr(k.wechatId)}})},
                     {"Instagram", nsdict({{"ClientId", nsstr(k.instagramId)}, {"ClientSecret", nsstr(k.instagramSecret)}})},
                     {"VKontakte", nsdict({{"AppKey", nsstr(k.vkKey)}, {"SecretKey", nsstr(k.vkSecret)}})}})},
        };
        NSPropertyListSerialization::writeToFile_atomically(settings, ComponentSettings::userSettingsPath(), true);
        ComponentSettings::shared().reload();
    }

private:
    ScopedEnv env_;
};

// The user defaults of someone who has launched the application before: no intro.
inline void markAsReturningUser() {
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setBool_forKey(true, kEverLaunchedKey);
    defaults->setBool_forKey(false, kFirstLaunchKey);
}

// The application as the process entry starts it, in the headless host.
struct LaunchedApp {
    explicit LaunchedApp(HeadlessHostOptions options = {}) : host(options) {
        delegate = std::make_shared<AppDelegate>();
        launched = host.launch(delegate, MainStoryboard());
    }
    UIDriver& ui() { return host.driver(); }
    // The storyboard's root navigation controller, and the editor at the bottom of its stack.
    std::shared_ptr<UINavigationController> navigation() {
        return std::dynamic_pointer_cast<UINavigationController>(host.window()->rootViewController());
    }
    std::shared_ptr<ViewController> editor() {
        return std::dynamic_pointer_cast<ViewController>(navigation()->viewControllers().front());
    }

    HeadlessHost host;
    std::shared_ptr<AppDelegate> delegate;
    bool launched = false;
};
