/*
 * Sets up the app's outside services at launch and then routes the platform's callbacks to them.
 * Launch configures the push client, usage statistics and social sharing from settings, registers
 * two notification handlers, marks the first launch in the user defaults and shows the window.
 * Opened URLs go to the sharing component with this delegate as the receiver of answers, and push
 * tokens and pushes go to the push client. Account updates from the sharing component are folded
 * into a one-entry list cached as a property-list file in the temporary directory.
 */
#include "app/AppDelegate.h"

#include "Vision/UIImageCVMatConverter.h"
#include "app/MachineType.h"
#include "platform/components/ComponentSettings.h"
#include "platform/components/PushNotificationClient.h"
#include "platform/components/UsageStatistics.h"
#include "platform/components/VersionCheck.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/UIWindow.h"

namespace {

// Keys, secrets and addresses are settings (resources' Info.plist under the user's settings
// file), never part of the code, and never logged.
std::string setting(const char* keyPath) { return ComponentSettings::shared().stringForKeyPath(keyPath); }

// Badge, sound and alert.
constexpr UIRemoteNotificationType kRemoteNotificationTypes =
    UIRemoteNotificationTypeBadge | UIRemoteNotificationTypeSound | UIRemoteNotificationTypeAlert;

// The platform's mask of all four orientations.
constexpr int32_t kAllOrientationsMask = 30;

} // namespace

// Launch registers this object with the notification center, so it is unregistered here; otherwise
// the center could still list an observer that no longer exists.
AppDelegate::~AppDelegate() { NSNotificationCenter::defaultCenter().removeObserver(this); }

std::shared_ptr<WeChatCallbackReceiver> AppDelegate::selfAsWeChatReceiver() {
    // shared_from_this needs the delegate to be owned by a shared_ptr already; the cast is sound
    // because the object is an AppDelegate.
    return std::static_pointer_cast<AppDelegate>(shared_from_this());
}

bool AppDelegate::application_didFinishLaunchingWithOptions(const std::shared_ptr<UIApplication>& application,
                                                            const std::shared_ptr<NSDictionary>& launchOptions) {
    (void)launchOptions; // a launch from a push does not hand that push over

    // The converter's camera redraws name the device by its model, which only this layer knows.
    UIImageCVMatConverter::setMachineTypeLookup(&MachineType::machineType);

    // The push client gets its ids before registration is requested, because the token callback
    // hands the token straight to this client's current installation.
    auto push = PushNotificationClient::shared();
    push->setApplicationId_clientKey(setting("PushNotificationClient.ApplicationId"),
                                     setting("PushNotificationClient.ClientKey"));
    UIApplicationRegisterForRemoteNotificationTypes(application, kRemoteNotificationTypes);

    auto statistics = UsageStatistics::shared();
    statistics->startWithAppkey(setting("UsageStatistics.AppKey"));
    statistics->updateOnlineConfig();
    // The block holds only a weak reference, so the notification center does not keep the delegate
    // alive; once it is gone, lock gives null and the callback is skipped.
    std::weak_ptr<NSObject> weakSelf = weak_from_this();
    NSNotificationCenter::defaultCenter().addObserver_selector_name_object(
        this,
        [weakSelf](const NSNotificationPtr& notification) {
            if (auto self = std::static_pointer_cast<AppDelegate>(weakSelf.lock())) self->onlineConfigCallBack(notification);
        },
        UsageStatisticsOnlineConfigDidFinishNotification, nullptr);
    statistics->checkUpdate();
    statistics->setLogEnabled(false);

    auto sharing = SocialSharing::shared();
    sharing->registerApp(setting("SocialSharing.AppKey"));
    // Runs after registerApp, so the per-network connections are made on a sharing component that
    // is already registered.
    initializePlat();

    setInterfaceOrientationMask(kAllOrientationsMask);

    // Account changes reported by the sharing component arrive in userInfoUpdateHandler, which
    // keeps the auth list cache current.
    sharing->addNotificationWithName_target_action(SocialSharingUserInfoUpdateNotification, this,
                                                   &AppDelegate::userInfoUpdateHandler);

    // The very first launch of an installation asks for the intro; later launches leave the
    // flags alone (the platform writes the defaults out on its own schedule).
    auto defaults = NSUserDefaults::standardUserDefaults();
    // A key that was never written reads as false, so this branch runs only until the first write
    // of kEverLaunchedKey. kFirstLaunchKey is only ever set to true here.
    if (!defaults->boolForKey(kEverLaunchedKey)) {
        defaults->setBool_forKey(true, kEverLaunchedKey);
        defaults->setBool_forKey(true, kFirstLaunchKey);
    }

    if (window_) {
        window_->makeKeyAndVisible();
    } else {
        NSLog("AppDelegate: no window was given; nothing is shown");
    }

    // Runs after the window is made visible, including when there is no window.
    VersionCheck::shared()->checkVersion();
    return true;
}

// Each value is read from settings once per call. The redirect URI serves both weibo networks, the
// maker site is the callback for two networks, and the QZone key also configures the QQ
// connection.
void AppDelegate::initializePlat() {
    auto sharing = SocialSharing::shared();
    const std::string weiboRedirect = setting("SocialSharing.SinaWeibo.RedirectUri");
    const std::string makerWebSite = setting("SocialSharing.MakerWebSite");
    const std::string qzoneAppKey = setting("SocialSharing.QZone.AppKey");

    sharing->connectSinaWeiboWithAppKey_appSecret_redirectUri(setting("SocialSharing.SinaWeibo.AppKey"),
                                                              setting("SocialSharing.SinaWeibo.AppSecret"), weiboRedirect);
    sharing->connectTencentWeiboWithAppKey_appSecret_redirectUri(setting("SocialSharing.TencentWeibo.AppKey"),
                                                                 setting("SocialSharing.TencentWeibo.AppSecret"),
                                                                 weiboRedirect);
    sharing->connectQZoneWithAppKey_appSecret(qzoneAppKey, setting("SocialSharing.QZone.AppSecret"));
    sharing->connectFacebookWithAppKey_appSecret(setting("SocialSharing.Facebook.AppId"),
                                                 setting("SocialSharing.Facebook.AppSecret"));
    sharing->connectTwitterWithConsumerKey_consumerSecret_redirectUri(setting("SocialSharing.Twitter.ConsumerKey"),
                                                                      setting("SocialSharing.Twitter.ConsumerSecret"),
                                                                      setting("SocialSharing.Twitter.RedirectUri"));
    sharing->connectFlickrWithApiKey_apiSecret(setting("SocialSharing.Flickr.ApiKey"),
                                               setting("SocialSharing.Flickr.ApiSecret"));
    sharing->connectTumblrWithConsumerKey_consumerSecret_callbackUrl(setting("SocialSharing.Tumblr.ConsumerKey"),
                                                                     setting("SocialSharing.Tumblr.ConsumerSecret"),
                                                                     makerWebSite);
    sharing->connectQQWithQZoneAppKey_qqApiInterface_tencentOAuth(qzoneAppKey, std::make_shared<QQApiInterfaceKit>(),
                                                                  std::make_shared<TencentOAuthKit>());
    sharing->connectWeChatWithAppId_wechatApi(setting("SocialSharing.WeChat.AppId"), std::make_shared<WeChatApiKit>());
    sharing->connectInstagramWithClientId_clientSecret_redirectUri(setting("SocialSharing.Instagram.ClientId"),
                                                                   setting("SocialSharing.Instagram.ClientSecret"),
                                                                   makerWebSite);
    sharing->connectVKontakteWithAppKey_secretKey(setting("SocialSharing.VKontakte.AppKey"),
                                                  setting("SocialSharing.VKontakte.SecretKey"));
    sharing->connectMail();
}

void AppDelegate::onlineConfigCallBack(const NSNotificationPtr& notification) {
    // A null notification logs a null parameter list instead of dereferencing it.
    NSLog("online config has fininshed and params = %@", notification ? notification->userInfo().get() : nullptr);
}

namespace {

// The cache's title of a network, by share type.
std::string authListTitle(int64_t shareType) {
    // Any share type without a case gets the fallback title. This includes 0, which the update
    // handler uses when the notification carries no platform.
    switch (shareType) {
    case ShareTypeSinaWeibo:
        return "新浪微博";
    case ShareTypeTencentWeibo:
        return "腾讯微博";
    case ShareTypeQZone:
        return "QQ空间";
    case ShareTypeFacebook:
        return "Facebook";
    case ShareTypeTwitter:
        return "Twitter";
    default:
        return "未知";
    }
}

} // namespace

// The temporary directory can be emptied by the system. A missing file makes userInfoUpdateHandler
// start a new list.
std::string AppDelegate::authListCachePath() { return NSTemporaryDirectory() + "/authListCache.plist"; }

// Builds a list with at most one entry added here: an entry is appended only to an empty list. For
// example, a cached [{title, type 1, username "a"}] plus an update with an empty nickname gives
// [{title, type 1}]. An empty cache plus type 1 and nickname "b" gives [{title, type 1, username
// "b"}].
void AppDelegate::userInfoUpdateHandler(const NSNotificationPtr& notification) {
    const auto userInfo = notification ? notification->userInfo() : nullptr;
    int64_t shareType = 0;
    std::shared_ptr<NSString> nickname;
    if (userInfo) {
        // A missing or non-number platform leaves shareType at 0.
        if (auto plat = userInfo->objectForKeyAs<NSNumber>(SocialSharingUserInfoPlatformKey)) shareType = plat->integerValue();
        auto user = userInfo->objectForKeyAs<SocialSharingUser>(SocialSharingUserInfoUserKey);
        if (user && !user->nickname().empty()) nickname = NSString::stringWithString(user->nickname());
    }
    // Only which network: the user object is personal data and stays off the log.
    NSLog("Share account information updated for share type %lld", static_cast<long long>(shareType));

    const std::string path = authListCachePath();
    auto list = NSArray::arrayWithContentsOfFile(path);
    // A file that is missing or unreadable becomes an empty array, so all later steps work on a
    // non-null list.
    list = list ? list->copy() : std::make_shared<NSArray>();
    auto first = list->count() > 0 ? std::dynamic_pointer_cast<NSDictionary>(list->firstObject()) : nullptr;
    if (list->count() > 0) {
        // The one entry keeps its network; only the nickname follows the latest account. A user
        // without a nickname takes the old one away rather than leaving another account's name.
        auto entry = first ? first->copy() : std::make_shared<NSDictionary>();
        if (nickname) {
            entry->setObject_forKey(nickname, "username");
        } else {
            entry->removeObjectForKey("username");
        }
        list->replaceObjectAtIndex_withObject(0, entry);
    } else {
        auto entry = std::make_shared<NSDictionary>(NSDictionary{
            {"title", NSString::stringWithString(authListTitle(shareType))},
            {"type", NSNumber::numberWithInteger(shareType)},
        });
        if (nickname) entry->setObject_forKey(nickname, "username");
        list->addObject(entry);
    }
    // A failed write is logged by the writer; the next notification starts from what is on disk.
    list->writeToFile_atomically(path, true);
}

// This delegate is passed as the receiver, so answers from that network come back to it. The
// return value tells the platform whether the URL was handled.
bool AppDelegate::application_handleOpenURL(const std::shared_ptr<UIApplication>& application,
                                            const std::shared_ptr<NSURL>& url) {
    (void)application;
    // Sign-in answers carry codes: the URL itself is never logged.
    return SocialSharing::shared()->handleOpenURL_wxDelegate(url, selfAsWeChatReceiver());
}

bool AppDelegate::application_openURL_sourceApplication_annotation(const std::shared_ptr<UIApplication>& application,
                                                                   const std::shared_ptr<NSURL>& url,
                                                                   const std::string& sourceApplication,
                                                                   const std::shared_ptr<NSObject>& annotation) {
    (void)application;
    // Same routing as application_handleOpenURL, with the source application and annotation passed
    // along.
    return SocialSharing::shared()->handleOpenURL_sourceApplication_annotation_wxDelegate(
        url, sourceApplication, annotation, selfAsWeChatReceiver());
}

void AppDelegate::application_didRegisterForRemoteNotificationsWithDeviceToken(
    const std::shared_ptr<UIApplication>& application, const std::shared_ptr<NSData>& deviceToken) {
    (void)application;
    // A null token is ignored, and the installation is neither changed nor saved.
    if (!deviceToken) return;
    auto installation = PushNotificationClient::shared()->currentInstallation();
    installation->setDeviceTokenFromData(*deviceToken);
    installation->saveInBackground();
}

void AppDelegate::application_didReceiveRemoteNotification(const std::shared_ptr<UIApplication>& application,
                                                           const std::shared_ptr<NSDictionary>& userInfo) {
    (void)application;
    // The push payload is passed on as received, which may be null.
    PushNotificationClient::shared()->handlePush(userInfo);
}
