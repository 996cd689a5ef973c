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
// Sharing (ShareContent.h has the values): the class operations build the picture, content,
// container, options and sheet entries; the shared instance shows a network's share view or a
// picker sheet, shares directly, or follows an account, and reports through the callback.
//
//   sharing->showShareViewWithType_container_content_statusBarTips_authOptions_shareOptions_result(
//       ShareTypeSinaWeibo, container, content, true, authOptions, shareOptions, onResult);
//
// The local implementation keeps the callers unaware that no network exists: its edit view's
// Send, a direct share and a picker's custom items write what the network would get to the
// outbox; the first share or follow on a network asks for authorisation, which records a local
// account (SocialSharingAccounts.h) and announces it by SocialSharingUserInfoUpdateNotification.
// A share that fails or is refused, on any path, shows a status tip when tips are asked for
// ("Sharing to Flickr failed") besides reporting it; a cancel reports only. Networks nothing
// connected (SMS, print, copy) show nothing and report nothing.
//
// The values of the connections are secrets: the component never logs them.
// Main thread.
#include "platform/components/ShareContent.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSTypes.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/ProcessState.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>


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
    std::string description() const override {
        std::string text = "<";
        text += kitName();
        text += '>';
        return text;
    }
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

class UIImage;

// Error codes of the local component's failures.
inline constexpr int32_t kShareErrorNotSetUp = 101;      // used before registerApp
inline constexpr int32_t kShareErrorNotAuthorised = 102; // no account, and authorising not allowed
inline constexpr int32_t kShareErrorNotWritten = 103;    // the outbox or the account file refused the write
inline constexpr int32_t kShareErrorNoScreen = 104;      // no window to show the view on
inline constexpr int32_t kShareErrorBadAccount = 105;    // a follow without an account name

class LocalSocialSharing;
class SocialSharing : public NSObject, public SharedComponent<SocialSharing, LocalSocialSharing> {
public:
    // Sharing works once the component is registered. The application's key is 11 hex digits;
    // the local component has nothing to check it against, so an empty one is fine and one of
    // another form is only logged (never the key itself).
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


    // ---- Building blocks of a share (all plain values, made afresh per share) ----
    static std::shared_ptr<SharePicture> jpegPicture_quality(const std::shared_ptr<UIImage>& image, double quality);
    static std::shared_ptr<SharePicture> pngPicture(const std::shared_ptr<UIImage>& image);
    // A file's bytes as they are (its extension gives the kind); nullptr for an unreadable file.
    static std::shared_ptr<SharePicture> pictureWithContentsOfFile(const std::string& path);
    static std::shared_ptr<ShareContent> content_defaultContent_image_title_url_description_mediaType(
        std::optional<std::string> content, std::optional<std::string> defaultContent,
        std::shared_ptr<SharePicture> image, std::optional<std::string> title, std::optional<std::string> url,
        std::optional<std::string> description, int32_t mediaType);
    static NSObjectPtr inheritValue() { return ShareInheritMarker::marker(); }
    static std::shared_ptr<ShareContainer> container() { return std::make_shared<ShareContainer>(); }
    static std::shared_ptr<ShareAuthOptions> authOptionsWithAutoAuth_allowCallback_authViewStyle_viewDelegate_authManagerViewDelegate(
        bool autoAuth, bool allowCallback, int32_t authViewStyle, std::shared_ptr<ShareViewDelegate> viewDelegate,
        std::shared_ptr<ShareViewDelegate> authManagerViewDelegate);
    static ShareAccountField accountFieldWithType_value(int32_t fieldType, std::string value) {
        return {fieldType, std::move(value)};
    }
    static ShareTypeList shareTypeList(std::vector<int32_t> types) { return {std::move(types), false}; }
    // The networks a one-key share offers unless a list is given.
    static ShareTypeList defaultOneKeyShareList();
    static std::shared_ptr<ShareOptions>
    shareOptionsWithTitle_oneKeyShareList_qqButtonHidden_wxSessionButtonHidden_wxTimelineButtonHidden_showKeyboardOnAppear_shareViewDelegate_friendsViewDelegate_picViewerViewDelegate(
        std::optional<std::string> title, ShareTypeList oneKeyShareList, bool qqButtonHidden, bool wxSessionButtonHidden,
        bool wxTimelineButtonHidden, bool showKeyboardOnAppear, std::shared_ptr<ShareViewDelegate> shareViewDelegate,
        std::shared_ptr<ShareViewDelegate> friendsViewDelegate, std::shared_ptr<ShareViewDelegate> picViewerViewDelegate);
    static std::shared_ptr<ShareOptions> simpleShareOptionsWithTitle_shareViewDelegate(
        std::optional<std::string> title, std::shared_ptr<ShareViewDelegate> shareViewDelegate);
    static std::shared_ptr<ShareSheetItem> sheetItemWithTitle_icon_clickHandler(std::string title,
                                                                                std::shared_ptr<UIImage> icon,
                                                                                std::function<void()> clickHandler);
    static std::shared_ptr<ShareSheetList> sheetList(ShareSheetList entries) {
        return std::make_shared<ShareSheetList>(std::move(entries));
    }

    // The network's display name in the language of the run ("Sina Weibo", 新浪微博...) and its icon;
    // "" and a blank icon for none known.
    static std::string networkNameWithType(int32_t shareType);
    static std::shared_ptr<UIImage> networkIconWithType(int32_t shareType);
    // A short name for files and records ("sinaweibo"...).
    static std::string networkSlugWithType(int32_t shareType);

    // ---- Sharing and following ----
    // Starts the share to the network, through its edit view; the result hears the outcome.
    virtual void showShareViewWithType_container_content_statusBarTips_authOptions_shareOptions_result(
        int32_t shareType, const std::shared_ptr<ShareContainer>& container, const std::shared_ptr<ShareContent>& content,
        bool statusBarTips, const std::shared_ptr<ShareAuthOptions>& authOptions,
        const std::shared_ptr<ShareOptions>& shareOptions, ShareResultHandler result) = 0;
    // A picker of networks: the list's entries in order (nullptr: every connected network); a
    // network leads to its share view with the content, a custom item runs its handler.
    virtual void showShareSheet_sheetList_content_statusBarTips_authOptions_shareOptions_result(
        const std::shared_ptr<ShareContainer>& container, const std::shared_ptr<ShareSheetList>& sheetList,
        const std::shared_ptr<ShareContent>& content, bool statusBarTips,
        const std::shared_ptr<ShareAuthOptions>& authOptions, const std::shared_ptr<ShareOptions>& shareOptions,
        ShareResultHandler result) = 0;
    // Shares without an edit view.
    virtual void shareContent_type_authOptions_statusBarTips_result(const std::shared_ptr<ShareContent>& content,
                                                                    int32_t shareType,
                                                                    const std::shared_ptr<ShareAuthOptions>& authOptions,
                                                                    bool statusBarTips, ShareResultHandler result) = 0;
    virtual void followUserWithType_field_fieldType_authOptions_viewDelegate_result(
        int32_t shareType, const std::string& field, int32_t fieldType,
        const std::shared_ptr<ShareAuthOptions>& authOptions, const std::shared_ptr<ShareViewDelegate>& viewDelegate,
        ShareFollowResultHandler result) = 0;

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

    void showShareViewWithType_container_content_statusBarTips_authOptions_shareOptions_result(
        int32_t shareType, const std::shared_ptr<ShareContainer>& container, const std::shared_ptr<ShareContent>& content,
        bool statusBarTips, const std::shared_ptr<ShareAuthOptions>& authOptions,
        const std::shared_ptr<ShareOptions>& shareOptions, ShareResultHandler result) override;
    void showShareSheet_sheetList_content_statusBarTips_authOptions_shareOptions_result(
        const std::shared_ptr<ShareContainer>& container, const std::shared_ptr<ShareSheetList>& sheetList,
        const std::shared_ptr<ShareContent>& content, bool statusBarTips,
        const std::shared_ptr<ShareAuthOptions>& authOptions, const std::shared_ptr<ShareOptions>& shareOptions,
        ShareResultHandler result) override;
    void shareContent_type_authOptions_statusBarTips_result(const std::shared_ptr<ShareContent>& content,
                                                            int32_t shareType,
                                                            const std::shared_ptr<ShareAuthOptions>& authOptions,
                                                            bool statusBarTips, ShareResultHandler result) override;
    void followUserWithType_field_fieldType_authOptions_viewDelegate_result(
        int32_t shareType, const std::string& field, int32_t fieldType,
        const std::shared_ptr<ShareAuthOptions>& authOptions, const std::shared_ptr<ShareViewDelegate>& viewDelegate,
        ShareFollowResultHandler result) override;

    // The share types of the connected networks, in connection order (WeChat's two kinds).
    std::vector<int32_t> connectedShareTypes() const;

private:
    // Runs next once the network has an account, asking the user first where it has none;
    // cancelled hears a refusal or an authorisation page the user cancelled.
    void withAccount(int32_t shareType, const std::shared_ptr<ShareAuthOptions>& authOptions,
                     std::function<void()> next, std::function<void(const std::shared_ptr<ShareError>&)> refused);
    // Writes the share to the outbox and reports its success (and shows a tip when asked); text,
    // when given, is the content as the person edited it. A failure is returned, for the caller
    // to report as its path shows failures.
    std::shared_ptr<ShareError> deliver(int32_t shareType, const std::shared_ptr<ShareContent>& content,
                                        bool statusBarTips, const ShareResultHandler& result,
                                        const std::optional<std::string>& text = std::nullopt);


    bool registered_ = false;
    std::vector<ShareConnection> connections_;
    std::vector<std::pair<std::string, NSNotificationHandler>> subscriptions_;
};
