#include "platform/components/SocialSharing.h"

#include "platform/components/ComponentSettings.h"
#include "platform/foundation/NSLog.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <mutex>

namespace {

std::string lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The URL schemes by which a connected network's client application answers a sign-in. Empty
// values give none, so that a bare prefix never matches.
std::vector<std::string> answerSchemes(const ShareConnection& connection) {
    const std::string key = connection.values.empty() ? std::string() : connection.values.front();
    if (key.empty()) return {};
    switch (connection.type) {
    case ShareTypeSinaWeibo:
        return {"wb" + key, "sinaweibosso." + key};
    case ShareTypeQZone:
        return {"tencent" + key};
    case ShareTypeQQ: {
        std::vector<std::string> schemes{"tencent" + key};
        // The QQ client also answers on the key written as eight hex digits.
        if (isKeyOfForm(key, key.size(), KeyCharset::Digits) && key.size() <= 10) {
            const unsigned long long number = std::stoull(key);
            if (number <= 0xFFFFFFFFull) {
                char hex[16];
                std::snprintf(hex, sizeof hex, "qq%08llx", number);
                schemes.emplace_back(hex);
            }
        }
        return schemes;
    }
    case ShareTypeFacebook:
        return {"fb" + key};
    case ShareTypeWeChatSession:
        return {key};
    case ShareTypeVKontakte:
        return {"vk" + key};
    default:
        return {};
    }
}

} // namespace

void SocialSharing::connectSinaWeiboWithAppKey_appSecret_redirectUri(const std::string& appKey,
                                                                     const std::string& appSecret,
                                                                     const std::string& redirectUri) {
    addConnection({ShareTypeSinaWeibo, {appKey, appSecret, redirectUri}, {}});
}

void SocialSharing::connectTencentWeiboWithAppKey_appSecret_redirectUri(const std::string& appKey,
                                                                        const std::string& appSecret,
                                                                        const std::string& redirectUri) {
    addConnection({ShareTypeTencentWeibo, {appKey, appSecret, redirectUri}, {}});
}

void SocialSharing::connectQZoneWithAppKey_appSecret(const std::string& appKey, const std::string& appSecret) {
    addConnection({ShareTypeQZone, {appKey, appSecret}, {}});
}

void SocialSharing::connectFacebookWithAppKey_appSecret(const std::string& appId, const std::string& appSecret) {
    addConnection({ShareTypeFacebook, {appId, appSecret}, {}});
}

void SocialSharing::connectTwitterWithConsumerKey_consumerSecret_redirectUri(const std::string& consumerKey,
                                                                             const std::string& consumerSecret,
                                                                             const std::string& redirectUri) {
    addConnection({ShareTypeTwitter, {consumerKey, consumerSecret, redirectUri}, {}});
}

void SocialSharing::connectFlickrWithApiKey_apiSecret(const std::string& apiKey, const std::string& apiSecret) {
    addConnection({ShareTypeFlickr, {apiKey, apiSecret}, {}});
}

void SocialSharing::connectTumblrWithConsumerKey_consumerSecret_callbackUrl(const std::string& consumerKey,
                                                                            const std::string& consumerSecret,
                                                                            const std::string& callbackUrl) {
    addConnection({ShareTypeTumblr, {consumerKey, consumerSecret, callbackUrl}, {}});
}

void SocialSharing::connectQQWithQZoneAppKey_qqApiInterface_tencentOAuth(const std::string& qzoneAppKey,
                                                                         std::shared_ptr<ShareClientKit> qqApiInterface,
                                                                         std::shared_ptr<ShareClientKit> tencentOAuth) {
    addConnection({ShareTypeQQ, {qzoneAppKey}, {std::move(qqApiInterface), std::move(tencentOAuth)}});
}

void SocialSharing::connectWeChatWithAppId_wechatApi(const std::string& appId, std::shared_ptr<ShareClientKit> wechatApi) {
    addConnection({ShareTypeWeChatSession, {appId}, {std::move(wechatApi)}});
}

void SocialSharing::connectInstagramWithClientId_clientSecret_redirectUri(const std::string& clientId,
                                                                          const std::string& clientSecret,
                                                                          const std::string& redirectUri) {
    addConnection({ShareTypeInstagram, {clientId, clientSecret, redirectUri}, {}});
}

void SocialSharing::connectVKontakteWithAppKey_secretKey(const std::string& appKey, const std::string& secretKey) {
    addConnection({ShareTypeVKontakte, {appKey, secretKey}, {}});
}

void SocialSharing::connectMail() { addConnection({ShareTypeMail, {}, {}}); }

void LocalSocialSharing::registerApp(const std::string& appKey) {
    registered_ = isKeyOfForm(appKey, 11, KeyCharset::HexDigits);
    if (!registered_) NSLog("Social sharing: the application key is not set up; sharing stays off");
}

void LocalSocialSharing::addConnection(ShareConnection connection) {
    // A second connection to a network replaces the first.
    auto same = std::find_if(connections_.begin(), connections_.end(),
                             [&](const ShareConnection& c) { return c.type == connection.type; });
    if (same != connections_.end()) {
        *same = std::move(connection);
    } else {
        connections_.push_back(std::move(connection));
    }
}

const ShareConnection* LocalSocialSharing::connectionForShareType(int32_t shareType) const {
    const int32_t served = shareType == ShareTypeWeChatTimeline ? ShareTypeWeChatSession : shareType;
    for (const auto& connection : connections_) {
        if (connection.type == served) return &connection;
    }
    return nullptr;
}

bool LocalSocialSharing::handleOpenURL_wxDelegate(const std::shared_ptr<NSURL>& url,
                                                  const std::shared_ptr<WeChatCallbackReceiver>& receiver) {
    if (!url || !registered_) return false;
    const std::string scheme = lowercase(url->scheme());
    if (scheme.empty()) return false;
    for (const auto& connection : connections_) {
        for (const auto& candidate : answerSchemes(connection)) {
            if (lowercase(candidate) != scheme) continue;
            if (connection.type == ShareTypeWeChatSession && receiver) {
                receiver->onResp(std::make_shared<NSDictionary>(
                    NSDictionary{{"url", NSString::stringWithString(url->absoluteString())}}));
            }
            return true;
        }
    }
    return false;
}

bool LocalSocialSharing::handleOpenURL_sourceApplication_annotation_wxDelegate(
    const std::shared_ptr<NSURL>& url, const std::string& sourceApplication, const NSObjectPtr& annotation,
    const std::shared_ptr<WeChatCallbackReceiver>& receiver) {
    // Which application sent the answer does not change how it is read.
    (void)sourceApplication;
    (void)annotation;
    return handleOpenURL_wxDelegate(url, receiver);
}

void LocalSocialSharing::addNotificationWithName_handler(const std::string& name, NSNotificationHandler handler) {
    subscriptions_.emplace_back(name, std::move(handler));
}

void LocalSocialSharing::postNotificationName_userInfo(const std::string& name,
                                                       std::shared_ptr<NSDictionary> userInfo) {
    auto notification = std::make_shared<NSNotification>(name, shared_from_this(), std::move(userInfo));
    // A copy: a handler may subscribe further handlers, which hear the next notification.
    const auto subscriptions = subscriptions_;
    for (const auto& [subscribed, handler] : subscriptions) {
        if (subscribed == name) handler(notification);
    }
}
