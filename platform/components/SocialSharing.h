#pragma once
// The social-sharing component: registered with the application's key and connected to the
// networks the application shares to, it keeps each connection as it was given, recognises the
// URLs by which the networks' client applications answer a sign-in, and announces fresh account
// information by its own notifications.
//
//   auto sharing = SocialSharing::shared();
//   sharing->registerApp(appKey);
//   sharing->connectSinaWeiboWithAppKey_appSecret_redirectUri(key, secret, address);
//   ...
//   sharing->addNotificationWithName_target_action(SocialSharingUserInfoUpdateNotification, this,
//                                                 &AppDelegate::userInfoUpdateHandler);
//   bool handled = sharing->handleOpenURL_wxDelegate(url, receiver);
//
// The values of the connections are secrets: the component never logs them.
// Main thread.
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSTypes.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/ProcessState.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

// The component's numbers for the networks.
enum ShareType : int32_t {
    ShareTypeSinaWeibo = 1,
    ShareTypeTencentWeibo = 2,
    ShareTypeQZone = 6,
    ShareTypeFacebook = 10,
    ShareTypeTwitter = 11,
    ShareTypeInstagram = 15,
    ShareTypeTumblr = 17,
    ShareTypeMail = 18,
    ShareTypeSMS = 19,
    ShareTypePrint = 20,
    ShareTypeCopy = 21,
    ShareTypeWeChatSession = 22,
    ShareTypeWeChatTimeline = 23,
    ShareTypeQQ = 24,
    ShareTypeFlickr = 34,
    ShareTypeVKontakte = 36,
};

// Announced when the component has fresh user information for an account it authorised; the
// user-info dictionary holds SocialSharingUserInfoPlatformKey (NSNumber, the share type) and
// SocialSharingUserInfoUserKey (a SocialSharingUser).
inline constexpr const char* SocialSharingUserInfoUpdateNotification = "ssnUserInfoUpdate";
inline constexpr const char* SocialSharingUserInfoPlatformKey = "sskPlat";
inline constexpr const char* SocialSharingUserInfoUserKey = "sskUser";

// An account the component authorised.
class SocialSharingUser : public NSObject {
public:
    explicit SocialSharingUser(std::string nickname = {}) : nickname_(std::move(nickname)) {}
    const std::string& nickname() const { return nickname_; } // "" when the network gave none
    std::string description() const override { return "<SocialSharingUser>"; }

private:
    std::string nickname_;
};

// A network's own software kit, through which the component talks to that network's client
// application.
class ShareClientKit : public NSObject {
public:
    virtual std::string kitName() const = 0;
    virtual bool isClientInstalled() const = 0;
    std::string description() const override { return "<" + kitName() + ">"; }
};

// The kits of QQ and WeChat. No client application of either exists on this machine.
class QQApiInterfaceKit : public ShareClientKit {
public:
    std::string kitName() const override { return "QQApiInterface"; }
    bool isClientInstalled() const override { return false; }
};
class TencentOAuthKit : public ShareClientKit {
public:
    std::string kitName() const override { return "TencentOAuth"; }
    bool isClientInstalled() const override { return false; }
};
class WeChatApiKit : public ShareClientKit {
public:
    std::string kitName() const override { return "WeChatApi"; }
    bool isClientInstalled() const override { return false; }
};

// Receives WeChat's requests and responses, which the component forwards from the URLs WeChat
// opens in the application.
class WeChatCallbackReceiver {
public:
    virtual ~WeChatCallbackReceiver() = default;
    virtual void onReq(const std::shared_ptr<NSObject>& request) = 0;
    virtual void onResp(const std::shared_ptr<NSObject>& response) = 0;
};

// One network connection: the values and kits in the order they were passed. WeChat's serves
// both of its share types.
struct ShareConnection {
    ShareType type = ShareTypeMail;
    std::vector<std::string> values;
    std::vector<std::shared_ptr<ShareClientKit>> kits;
};

class LocalSocialSharing;
class SocialSharing : public NSObject, public SharedComponent<SocialSharing, LocalSocialSharing> {
public:
    // The application's key: 11 hex digits; another value leaves sharing off, with a log line.
    virtual void registerApp(const std::string& appKey) = 0;

    // The connections, each keeping exactly what it is given.
    void connectSinaWeiboWithAppKey_appSecret_redirectUri(const std::string& appKey, const std::string& appSecret,
                                                          const std::string& redirectUri);
    void connectTencentWeiboWithAppKey_appSecret_redirectUri(const std::string& appKey, const std::string& appSecret,
                                                             const std::string& redirectUri);
    void connectQZoneWithAppKey_appSecret(const std::string& appKey, const std::string& appSecret);
    void connectFacebookWithAppKey_appSecret(const std::string& appId, const std::string& appSecret);
    void connectTwitterWithConsumerKey_consumerSecret_redirectUri(const std::string& consumerKey,
                                                                  const std::string& consumerSecret,
                                                                  const std::string& redirectUri);
    void connectFlickrWithApiKey_apiSecret(const std::string& apiKey, const std::string& apiSecret);
    void connectTumblrWithConsumerKey_consumerSecret_callbackUrl(const std::string& consumerKey,
                                                                 const std::string& consumerSecret,
                                                                 const std::string& callbackUrl);
    void connectQQWithQZoneAppKey_qqApiInterface_tencentOAuth(const std::string& qzoneAppKey,
                                                              std::shared_ptr<ShareClientKit> qqApiInterface,
                                                              std::shared_ptr<ShareClientKit> tencentOAuth);
    void connectWeChatWithAppId_wechatApi(const std::string& appId, std::shared_ptr<ShareClientKit> wechatApi);
    void connectInstagramWithClientId_clientSecret_redirectUri(const std::string& clientId,
                                                               const std::string& clientSecret,
                                                               const std::string& redirectUri);
    void connectVKontakteWithAppKey_secretKey(const std::string& appKey, const std::string& secretKey);
    void connectMail();

    // Every connection goes through here.
    virtual void addConnection(ShareConnection connection) = 0;
    // The connection serving the share type; nullptr when none does.
    virtual const ShareConnection* connectionForShareType(int32_t shareType) const = 0;

    // A URL another application opened in this one. True when it is an answer meant for the
    // component (it is then handled; WeChat's go to the receiver), false for any other URL.
    virtual bool handleOpenURL_wxDelegate(const std::shared_ptr<NSURL>& url,
                                          const std::shared_ptr<WeChatCallbackReceiver>& receiver) = 0;
    virtual bool handleOpenURL_sourceApplication_annotation_wxDelegate(
        const std::shared_ptr<NSURL>& url, const std::string& sourceApplication, const NSObjectPtr& annotation,
        const std::shared_ptr<WeChatCallbackReceiver>& receiver) = 0;

    // Subscribes action(notification) of target, held weakly, to the component's notification.
    template <class T, class C>
    void addNotificationWithName_target_action(const std::string& name, T* target,
                                               void (C::*action)(const NSNotificationPtr&)) {
        static_assert(std::is_base_of_v<C, T> && std::is_base_of_v<NSObject, T>);
        std::weak_ptr<NSObject> weak = static_cast<NSObject*>(target)->weak_from_this();
        addNotificationWithName_handler(name, [weak, action](const NSNotificationPtr& notification) {
            if (auto strong = weak.lock()) (static_cast<T*>(strong.get())->*action)(notification);
        });
    }
    virtual void addNotificationWithName_handler(const std::string& name, NSNotificationHandler handler) = 0;
    // Delivers one of the component's notifications to its subscribers, in subscription order.
    virtual void postNotificationName_userInfo(const std::string& name, std::shared_ptr<NSDictionary> userInfo) = 0;

    std::string description() const override { return "<SocialSharing>"; }
};

class LocalSocialSharing : public SocialSharing {
public:
    void registerApp(const std::string& appKey) override;
    bool isRegistered() const { return registered_; }

    void addConnection(ShareConnection connection) override;
    const ShareConnection* connectionForShareType(int32_t shareType) const override;
    const std::vector<ShareConnection>& connections() const { return connections_; }

    bool handleOpenURL_wxDelegate(const std::shared_ptr<NSURL>& url,
                                  const std::shared_ptr<WeChatCallbackReceiver>& receiver) override;
    bool handleOpenURL_sourceApplication_annotation_wxDelegate(
        const std::shared_ptr<NSURL>& url, const std::string& sourceApplication, const NSObjectPtr& annotation,
        const std::shared_ptr<WeChatCallbackReceiver>& receiver) override;

    void addNotificationWithName_handler(const std::string& name, NSNotificationHandler handler) override;
    void postNotificationName_userInfo(const std::string& name, std::shared_ptr<NSDictionary> userInfo) override;

private:
    bool registered_ = false;
    std::vector<ShareConnection> connections_;
    std::vector<std::pair<std::string, NSNotificationHandler>> subscriptions_;
};
