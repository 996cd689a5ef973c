/*
 * Runs shares, follows and sign-in answers for a component that, on this machine, writes each post
 * to the outbox. The connect… methods register networks through addConnection, which keeps one
 * connection per type, and connectionForShareType maps WeChat's timeline onto the chat connection.
 * Every share or follow path first needs a connection, then goes through withAccount, which may
 * show an authorisation page, and then reaches deliver. deliver turns the network's fields into an
 * outbox record. Shown pages accept only their first answer through FirstAnswer, and failures and
 * cancellations are reported through reportStopped.
 */
#include "platform/components/SocialSharing.h"

#include "platform/components/ComponentAlert.h"
#include "platform/components/ComponentSettings.h"
#include "platform/components/Outbox.h"
#include "platform/components/SocialSharingAccounts.h"
#include "platform/components/SocialSharingViews.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/Paths.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/graphics/UIStringDrawing.h"
#include "platform/ui/UIBezierPath.h"
#include "platform/ui/UINavigationController.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <utility>
#include <variant>

namespace {

// Each byte goes through std::tolower. The unsigned char parameter keeps bytes above 127 from
// reaching tolower as negative values.
std::string lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The URL schemes by which a connected network's client application answers a sign-in. Empty
// values give none, so that a bare prefix never matches.
std::vector<std::string> answerSchemes(const ShareConnection& connection) {
    // Only the first value, the key, shapes the schemes. Mail is connected with no values at all,
    // so it never answers a URL.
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
                // "qq", eight hex digits and the terminator need 11 bytes, well inside 16.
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
        // WeChat's client answers on the app id itself as the scheme, with no prefix.
        return {key};
    case ShareTypeVKontakte:
        return {"vk" + key};
    default:
        return {};
    }
}

} // namespace

// Every connect method stores its strings in the order given, key first. answerSchemes reads only
// the first value, so that order must hold.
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
    // QQ keeps only the QZone key as a value; the two client kits ride in the connection's third
    // member.
    addConnection({ShareTypeQQ, {qzoneAppKey}, {std::move(qqApiInterface), std::move(tencentOAuth)}});
}

void SocialSharing::connectWeChatWithAppId_wechatApi(const std::string& appId, std::shared_ptr<ShareClientKit> wechatApi) {
    // WeChat is stored under the chat type only; the timeline (23) reaches this connection through
    // ShareConnectionType.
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
    // No service here could check a key, so sharing works with or without one (the settings ship
    // without). A key of the wrong form is still a slip in the settings worth one line.
    registered_ = true;
    // An empty key is accepted without a word. A non-empty key of another form logs, but
    // registered_ stays true either way.
    if (!appKey.empty() && !isKeyOfForm(appKey, 11, KeyCharset::HexDigits)) {
        NSLog("Social sharing: the application key in the settings is not 11 hex digits; it is ignored");
    }
}

void LocalSocialSharing::addConnection(ShareConnection connection) {
    // A second connection to a network replaces the first.
    auto same = std::find_if(connections_.begin(), connections_.end(),
                             [&](const ShareConnection& c) { return c.type == connection.type; });
    // Replacing in place keeps the first connection's position. connectedShareTypes, and so the
    // default picker sheet, therefore follows the order in which networks were first connected.
    if (same != connections_.end()) {
        *same = std::move(connection);
    } else {
        connections_.push_back(std::move(connection));
    }
}

const ShareConnection* LocalSocialSharing::connectionForShareType(int32_t shareType) const {
    for (const auto& connection : connections_) {
        // Comparing against ShareConnectionType(shareType) lets a timeline request (23) find the
        // chat connection (22).
        if (connection.type == ShareConnectionType(shareType)) return &connection;
    }
    return nullptr;
}

// The first connection whose answer scheme matches the URL's scheme, compared case-insensitively,
// makes this return true. Only a WeChat match with a receiver gets the URL passed on, as a
// dictionary under "url". A nil URL, no registration or no scheme give false.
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
    // Subscriptions are never removed. One name may hold several handlers, and they are called in
    // the order they were added.
    subscriptions_.emplace_back(name, std::move(handler));
}

void LocalSocialSharing::postNotificationName_userInfo(const std::string& name,
                                                       std::shared_ptr<NSDictionary> userInfo) {
    // The sender is the component itself. shared_from_this needs the component to be owned by a
    // shared_ptr when a notification is posted.
    auto notification = std::make_shared<NSNotification>(name, shared_from_this(), std::move(userInfo));
    // A copy: a handler may subscribe further handlers, which hear the next notification.
    const auto subscriptions = subscriptions_;
    for (const auto& [subscribed, handler] : subscriptions) {
        if (subscribed == name) handler(notification);
    }
}

// ---- Building blocks ----

namespace {

// One network's look: the English name, the slug used in localisation keys and outbox entries, an
// RGB fill in the 0–1 range, and the mark drawn on its icon.
struct NetworkLook {
    int32_t type;
    const char* name;
    const char* slug;
    double red, green, blue;
    const char* glyph;
};

const NetworkLook kNetworks[] = {
    {ShareTypeSinaWeibo, "Sina Weibo", "sinaweibo", 0.90, 0.16, 0.16, "微博"},
    {ShareTypeTencentWeibo, "Tencent Weibo", "tencentweibo", 0.13, 0.56, 0.86, "腾讯"},
    {ShareTypeQZone, "QZone", "qzone", 0.98, 0.73, 0.08, "Q"},
    {ShareTypeRenRen, "RenRen", "renren", 0.16, 0.40, 0.80, "人"},
    {ShareTypeFacebook, "Facebook", "facebook", 0.23, 0.35, 0.60, "f"},
    {ShareTypeTwitter, "Twitter", "twitter", 0.11, 0.63, 0.95, "t"},
    {ShareTypeInstagram, "Instagram", "instagram", 0.74, 0.20, 0.50, "In"},
    {ShareTypeTumblr, "Tumblr", "tumblr", 0.20, 0.27, 0.36, "tb"},
    {ShareTypeMail, "Mail", "mail", 0.30, 0.60, 0.95, "@"},
    {ShareTypeSMS, "SMS", "sms", 0.30, 0.80, 0.35, "SMS"},
    {ShareTypePrint, "Print", "print", 0.45, 0.45, 0.50, "P"},
    {ShareTypeCopy, "Copy", "copy", 0.55, 0.55, 0.60, "C"},
    {ShareTypeWeChatSession, "WeChat", "wechat", 0.10, 0.70, 0.22, "微信"},
    {ShareTypeWeChatTimeline, "WeChat Moments", "wechatmoments", 0.10, 0.58, 0.30, "朋友"},
    {ShareTypeQQ, "QQ", "qq", 0.10, 0.50, 0.90, "QQ"},
    {ShareTypeInstapaper, "Instapaper", "instapaper", 0.15, 0.15, 0.15, "I"},
    {ShareTypeYouDaoNote, "YouDao Note", "youdaonote", 0.20, 0.55, 0.85, "有道"},
    {ShareTypeSohuKan, "SohuKan", "sohukan", 0.95, 0.75, 0.10, "搜狐"},
    {ShareTypeFlickr, "Flickr", "flickr", 0.95, 0.10, 0.52, "fl"},
    {ShareTypeVKontakte, "VKontakte", "vkontakte", 0.30, 0.46, 0.65, "VK"},
};

// A linear search. For an unknown type the callers fall back: an empty name, a "network<N>" slug
// and a grey icon with no mark.
const NetworkLook* lookOf(int32_t shareType) {
    for (const auto& look : kNetworks)
        if (look.type == shareType) return &look;
    return nullptr;
}

std::shared_ptr<ShareError> shareError(int32_t code, const std::string& text) {
    return std::make_shared<ShareError>(code, text);
}

// Cancelled by the user (no error) or refused or failed (an error). A failure also shows the
// status tip when the caller asked for tips and the path has no view to say it in: the caller's
// result only writes to the console, so the tip is all the person sees of it.
void reportStopped(const ShareResultHandler& result, int32_t shareType, const std::shared_ptr<ShareError>& error,
                   bool statusBarTips) {
    // The tip is shown before the result is called. The result is still called when tips are off.
    if (error && statusBarTips)
        SocialSharingShowStatusTip(
            localizedText("ShareTipFailed", "Sharing to %@ failed", {SocialSharing::networkNameWithType(shareType)}));
    if (!result) return;
    // end is always true: this is the share's last report. The state is Fail when there is an
    // error and Cancel when there is none, and statusInfo is null.
    result(shareType, error ? ShareResponseStateFail : ShareResponseStateCancel, nullptr, error, true);
}

// Of the answers a shown page can give, only the first counts: a second tap while the page goes
// away does nothing. Each of a page's answers is wrapped by the same FirstAnswer.
class FirstAnswer {
public:
    // Every wrapper made from one FirstAnswer, and every copy of it, shares the flag through
    // given_. std::exchange sets the flag and returns the old value, so only the first call of any
    // of the page's answers runs.
    template <class Answer> auto operator()(Answer answer) const {
        return [given = given_, answer = std::move(answer)](auto&&... arguments) {
            if (!std::exchange(*given, true)) answer(std::forward<decltype(arguments)>(arguments)...);
        };
    }

    // An answer that may fail and be given again (a Send that could not go): it counts, and
    // ends the page's answers, only once it returns true.
    template <class Answer> auto untilItSucceeds(Answer answer) const {
        return [given = given_, answer = std::move(answer)](auto&&... arguments) {
            // The flag takes the answer's return value. A false leaves it unset, so the page can
            // still be cancelled or sent again; a true closes every wrapped answer.
            if (!*given) *given = answer(std::forward<decltype(arguments)>(arguments)...);
        };
    }

private:
    // Each FirstAnswer made anew starts unanswered, so every page needs its own object.
    std::shared_ptr<bool> given_ = std::make_shared<bool>(false);
};

// A page that is already gone runs then at once, so the outcome is still reported. A page still
// shown runs it only after dismissal completes.
void dismiss(const std::weak_ptr<UIViewController>& weak, std::function<void()> then) {
    if (auto shown = weak.lock()) {
        shown->dismissViewControllerAnimated_completion(true, std::move(then));
    } else if (then) {
        then();
    }
}

} // namespace

std::shared_ptr<SharePicture> SocialSharing::jpegPicture_quality(const std::shared_ptr<UIImage>& image, double quality) {
    auto bytes = UIImageJPEGRepresentation(image, quality);
    // An empty encoding gives nullptr rather than a picture with no bytes.
    return bytes.empty() ? nullptr : std::make_shared<SharePicture>(std::move(bytes), "jpg");
}

std::shared_ptr<SharePicture> SocialSharing::pngPicture(const std::shared_ptr<UIImage>& image) {
    auto bytes = UIImagePNGRepresentation(image);
    return bytes.empty() ? nullptr : std::make_shared<SharePicture>(std::move(bytes), "png");
}

std::shared_ptr<SharePicture> SocialSharing::pictureWithContentsOfFile(const std::string& path) {
    std::string reason;
    auto bytes = readFileContents(path, &reason);
    if (!bytes) {
        NSLog("Social sharing: cannot read the picture %s: %s", path.c_str(), reason.c_str());
        return nullptr;
    }
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of('/');
    // A dot before the last slash belongs to a directory name, not the file. "/a.b/photo" gives
    // "", "photo.PNG" gives "png", and "x.JPEG" becomes "jpg" on the next line.
    std::string extension = dot == std::string::npos || (slash != std::string::npos && dot < slash) ? "" : lowercase(path.substr(dot + 1));
    if (extension == "jpeg") extension = "jpg";
    return std::make_shared<SharePicture>(std::vector<uint8_t>(bytes->begin(), bytes->end()), extension);
}

std::shared_ptr<ShareContent> SocialSharing::content_defaultContent_image_title_url_description_mediaType(
    std::optional<std::string> content, std::optional<std::string> defaultContent, std::shared_ptr<SharePicture> image,
    std::optional<std::string> title, std::optional<std::string> url, std::optional<std::string> description,
    int32_t mediaType) {
    return std::make_shared<ShareContent>(std::move(content), std::move(defaultContent), std::move(image), std::move(title),
                                          std::move(url), std::move(description), mediaType);
}

std::shared_ptr<ShareAuthOptions>
SocialSharing::authOptionsWithAutoAuth_allowCallback_authViewStyle_viewDelegate_authManagerViewDelegate(
    bool autoAuth, bool allowCallback, int32_t authViewStyle, std::shared_ptr<ShareViewDelegate> viewDelegate,
    std::shared_ptr<ShareViewDelegate> authManagerViewDelegate) {
    auto options = std::make_shared<ShareAuthOptions>();
    options->autoAuth = autoAuth;
    options->allowCallback = allowCallback;
    options->authViewStyle = authViewStyle;
    options->viewDelegate = std::move(viewDelegate);
    options->authManagerViewDelegate = std::move(authManagerViewDelegate);
    return options;
}

// isDefault true marks the component's own list. A custom list with the same types still compares
// unequal to it.
ShareTypeList SocialSharing::defaultOneKeyShareList() {
    return {{ShareTypeSinaWeibo, ShareTypeTencentWeibo, ShareTypeQZone, ShareTypeFacebook, ShareTypeTwitter,
             ShareTypeTumblr, ShareTypeFlickr},
            true};
}

std::shared_ptr<ShareOptions>
SocialSharing::shareOptionsWithTitle_oneKeyShareList_qqButtonHidden_wxSessionButtonHidden_wxTimelineButtonHidden_showKeyboardOnAppear_shareViewDelegate_friendsViewDelegate_picViewerViewDelegate(
    std::optional<std::string> title, ShareTypeList oneKeyShareList, bool qqButtonHidden, bool wxSessionButtonHidden,
    bool wxTimelineButtonHidden, bool showKeyboardOnAppear, std::shared_ptr<ShareViewDelegate> shareViewDelegate,
    std::shared_ptr<ShareViewDelegate> friendsViewDelegate, std::shared_ptr<ShareViewDelegate> picViewerViewDelegate) {
    auto options = std::make_shared<ShareOptions>();
    options->title = std::move(title);
    options->oneKeyShareList = std::move(oneKeyShareList);
    options->qqButtonHidden = qqButtonHidden;
    options->wxSessionButtonHidden = wxSessionButtonHidden;
    options->wxTimelineButtonHidden = wxTimelineButtonHidden;
    options->showKeyboardOnAppear = showKeyboardOnAppear;
    options->shareViewDelegate = std::move(shareViewDelegate);
    options->friendsViewDelegate = std::move(friendsViewDelegate);
    options->picViewerViewDelegate = std::move(picViewerViewDelegate);
    return options;
}

// Only the title, the default one-key list and the share-view delegate are set. Every other option
// keeps its default.
std::shared_ptr<ShareOptions> SocialSharing::simpleShareOptionsWithTitle_shareViewDelegate(
    std::optional<std::string> title, std::shared_ptr<ShareViewDelegate> shareViewDelegate) {
    auto options = std::make_shared<ShareOptions>();
    options->title = std::move(title);
    options->oneKeyShareList = defaultOneKeyShareList();
    options->shareViewDelegate = std::move(shareViewDelegate);
    options->simple = true;
    return options;
}

std::shared_ptr<ShareSheetItem> SocialSharing::sheetItemWithTitle_icon_clickHandler(std::string title,
                                                                                   std::shared_ptr<UIImage> icon,
                                                                                   std::function<void()> clickHandler) {
    return std::make_shared<ShareSheetItem>(std::move(title), std::move(icon), std::move(clickHandler));
}

std::string SocialSharing::networkNameWithType(int32_t shareType) {
    const NetworkLook* look = lookOf(shareType);
    // The localisation key is "ShareNetwork.<slug>", with the English name as fallback. An unknown
    // type gives "", which then appears blank in tips and alert titles.
    return look ? localizedText(std::string("ShareNetwork.") + look->slug, look->name) : "";
}

std::string SocialSharing::networkSlugWithType(int32_t shareType) {
    const NetworkLook* look = lookOf(shareType);
    // An unknown type such as 99 still gets a usable entry name: "network99".
    return look ? look->slug : "network" + std::to_string(shareType);
}

// The cache is keyed by type and unknown types are cached too, drawn as a plain grey square. The
// canvas is 57 points at scale 2.
std::shared_ptr<UIImage> SocialSharing::networkIconWithType(int32_t shareType) {
    // Drawn once per network: a rounded square in the network's colour with its mark.
    static std::map<int32_t, std::shared_ptr<UIImage>> drawn;
    if (auto found = drawn.find(shareType); found != drawn.end()) return found->second;
    const NetworkLook* look = lookOf(shareType);
    constexpr CGFloat kSide = 57;
    UIGraphicsBeginImageContextWithOptions({kSide, kSide}, false, 2);
    // Without a context nothing is drawn. What UIGraphicsGetImageFromCurrentImageContext returns
    // is still cached and returned.
    if (UIGraphicsGetCurrentContext()) {
        (look ? UIColor::colorWithRed_green_blue_alpha(look->red, look->green, look->blue, 1)
              : UIColor::colorWithWhite_alpha(0.8, 1))
            ->setFill();
        UIBezierPath::bezierPathWithRoundedRect_cornerRadius(CGRectMake(0, 0, kSide, kSide), 12)->fill();
        if (look) {
            const std::string glyph = look->glyph;
            // glyph.size() counts bytes, not characters. "f" and "QQ" get 30 points, while "SMS"
            // and, in UTF-8, "微博" (six bytes) get 20.
            const CGFloat size = glyph.size() <= 2 ? 30 : 20;
            auto font = UIFont::boldSystemFontOfSize(size);
            UIColor::whiteColor()->setFill();
            // The text's measured height centres the line vertically; the full-width rect with
            // centred alignment centres it horizontally.
            const CGFloat height = sizeWithFont(glyph, font).height;
            drawInRect_withFont_lineBreakMode_alignment(glyph, CGRectMake(0, (kSide - height) / 2, kSide, height), font,
                                                        NSLineBreakByClipping, NSTextAlignmentCenter);
        }
    }
    auto icon = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    drawn[shareType] = icon;
    return icon;
}

// ---- The local component's shares ----

std::vector<int32_t> LocalSocialSharing::connectedShareTypes() const {
    // The timeline follows directly after WeChat chat because one connection serves both.
    // Otherwise the order is that of connections_.
    std::vector<int32_t> types;
    for (const auto& connection : connections_) {
        types.push_back(connection.type);
        if (connection.type == ShareTypeWeChatSession) types.push_back(ShareTypeWeChatTimeline);
    }
    return types;
}

// The checks run in order: registration, an existing account, autoAuth, then a screen. A refusal
// calls refused at once with an error, and an existing account runs next at once. Through the
// page, next or refused runs only after it is dismissed; a cancel gives refused(nullptr).
void LocalSocialSharing::withAccount(int32_t shareType, const std::shared_ptr<ShareAuthOptions>& authOptions,
                                     std::function<void()> next,
                                     std::function<void(const std::shared_ptr<ShareError>&)> refused) {
    if (!registered_) {
        refused(shareError(kShareErrorNotSetUp, "sharing is not set up: the component was not registered"));
        return;
    }
    if (SocialSharingAccounts::nicknameForShareType(shareType)) {
        next();
        return;
    }
    if (!authOptions || !authOptions->autoAuth) {
        refused(shareError(kShareErrorNotAuthorised, "no account of this network is authorised"));
        return;
    }
    auto presenter = SocialSharingPresenter();
    if (!presenter) {
        refused(shareError(kShareErrorNoScreen, "there is no screen to ask for authorisation on"));
        return;
    }

    // The captured shared pointer keeps the component alive while the page is up.
    auto self = std::static_pointer_cast<LocalSocialSharing>(shared_from_this());
    // The answers are made before the presented controller exists, so they reach it through this
    // shared holder. It is filled once wrapping is decided, and the weak pointer does not keep the
    // page alive.
    auto shown = std::make_shared<std::weak_ptr<UIViewController>>();
    const FirstAnswer once;
    auto page = std::make_shared<ShareAuthViewController>(
        shareType, authOptions->isPowerByHidden(),
        once([self, shareType, shown, next, refused] {
            const std::string nickname = SocialSharingAccounts::localNickname();
            std::string reason;
            // When writing the account fails, the page is dismissed first and the failure is
            // reported afterwards as a not-written error with the reason.
            if (!SocialSharingAccounts::authorise(shareType, nickname, &reason)) {
                dismiss(*shown, [refused, reason] { refused(shareError(kShareErrorNotWritten, reason)); });
                return;
            }
            // The notification goes out before dismissal, so subscribers hear of the new account
            // before next runs.
            self->postNotificationName_userInfo(
                SocialSharingUserInfoUpdateNotification,
                std::make_shared<NSDictionary>(NSDictionary{
                    {SocialSharingUserInfoPlatformKey, NSNumber::numberWithInteger(shareType)},
                    {SocialSharingUserInfoUserKey, std::make_shared<SocialSharingUser>(nickname)},
                }));
            dismiss(*shown, next);
        }),
        once([shown, refused] { dismiss(*shown, [refused] { refused(nullptr); }); }));
    std::shared_ptr<UIViewController> presented = page;
    // Any style but FullScreen is wrapped in a navigation controller. The delegate still gets the
    // bare page, not the wrapper.
    if (authOptions->authViewStyle != ShareAuthViewStyleFullScreen) {
        presented = UINavigationController::withRootViewController(page);
    }
    *shown = presented;
    if (authOptions->authManagerViewDelegate) authOptions->authManagerViewDelegate->viewOnWillDisplay_shareType(page, shareType);
    presenter->presentViewController_animated_completion(presented, true, nullptr);
}

std::shared_ptr<ShareError> LocalSocialSharing::deliver(int32_t shareType, const std::shared_ptr<ShareContent>& content,
                                                        bool statusBarTips, const ShareResultHandler& result,
                                                        const std::optional<std::string>& text) {
    // With no content the record starts empty. Edited text, when given, replaces the content field
    // after the unit's fields have been laid over it.
    NSDictionary record = content ? content->fieldsForShareType(shareType) : NSDictionary();
    if (text) record.setObject_forKey(NSString::stringWithString(*text), ShareFieldContent);
    std::optional<OutboxPicture> picture;
    // Only a SharePicture with bytes becomes the outbox picture. An empty extension is written as
    // "bin".
    if (auto image = record.objectForKeyAs<SharePicture>(ShareFieldImage); image && !image->bytes().empty()) {
        picture = OutboxPicture{image->extension().empty() ? "bin" : image->extension(), image->bytes()};
    }
    // The picture object is removed in every case, so the record never holds it; the bytes travel
    // separately as picture.
    record.removeObjectForKey(ShareFieldImage);
    // The record names the network the same way whatever the language of the screens.
    const NetworkLook* look = lookOf(shareType);
    // The English name from the table is used, not the localised one; an unknown type writes "".
    record.setObject_forKey(NSString::stringWithString(look ? look->name : ""), "service");
    record.setObject_forKey(NSNumber::numberWithInteger(shareType), "shareType");

    std::string reason;
    auto entry = OutboxWritePost(networkSlugWithType(shareType), record, picture, &reason);
    // On failure neither the tip nor the result runs here; the caller reports the returned error.
    if (!entry) return shareError(kShareErrorNotWritten, reason);
    if (statusBarTips) SocialSharingShowStatusTip(localizedText("ShareTipShared", "Shared to %@", {networkNameWithType(shareType)}));
    if (result) {
        // The id is the entry's last path component: an entry ending in ".../abc" gives "abc", and
        // an entry with no slash is used whole.
        const size_t slash = entry->find_last_of('/');
        auto info = std::make_shared<NSDictionary>(
            NSDictionary{{"id", NSString::stringWithString(slash == std::string::npos ? *entry : entry->substr(slash + 1))}});
        result(shareType, ShareResponseStateSuccess, info, nullptr, true);
    }
    return nullptr;
}

void LocalSocialSharing::showShareViewWithType_container_content_statusBarTips_authOptions_shareOptions_result(
    int32_t shareType, const std::shared_ptr<ShareContainer>& container, const std::shared_ptr<ShareContent>& content,
    bool statusBarTips, const std::shared_ptr<ShareAuthOptions>& authOptions,
    const std::shared_ptr<ShareOptions>& shareOptions, ShareResultHandler result) {
    (void)container; // the anchor places a popover on iPad; a phone shows the view over the screen
    // With no connection this returns without ever calling result.
    if (!connectionForShareType(shareType)) return; // nothing serves SMS, print or copy here
    auto self = std::static_pointer_cast<LocalSocialSharing>(shared_from_this());
    // One reporter serves both a refusal from withAccount and Cancel on the edit page, so both go
    // through reportStopped the same way.
    auto stopped = [shareType, statusBarTips, result](const std::shared_ptr<ShareError>& error) {
        reportStopped(result, shareType, error, statusBarTips);
    };
    withAccount(shareType, authOptions, [self, shareType, content, statusBarTips, authOptions, shareOptions, result, stopped] {
        auto presenter = SocialSharingPresenter();
        if (!presenter) {
            stopped(shareError(kShareErrorNoScreen, "there is no screen to show the share on"));
            return;
        }
        auto shown = std::make_shared<std::weak_ptr<UIViewController>>();
        const FirstAnswer once;
        // The page is filled from the network's resolved fields; a null content gives it an empty
        // dictionary.
        auto edit = std::make_shared<ShareEditViewController>(
            shareType, content ? content->fieldsForShareType(shareType) : NSDictionary(),
            authOptions && authOptions->isPowerByHidden(), shareOptions && shareOptions->showKeyboardOnAppear,
            once.untilItSucceeds([self, shareType, content, statusBarTips, result, shown](const std::string& text) {
                if (auto error = self->deliver(shareType, content, statusBarTips, result, text)) {
                    // The view stays with what the person wrote, to send again or cancel; the
                    // alert over it says why, so no tip repeats it.
                    reportStopped(result, shareType, error, false);
                    ComponentShowAlert(networkNameWithType(shareType),
                                       localizedText("ShareNotSent", "The post was not sent: %@", {error->errorDescription()}),
                                       localizedText("NotWrittenAlertOK", "OK"),
                                       "", nullptr);
                    return false;
                }
                // deliver has already called result and shown the tip, so reporting happens before
                // this dismissal starts.
                dismiss(*shown, nullptr);
                return true;
            }),
            once([shown, stopped] { dismiss(*shown, [stopped] { stopped(nullptr); }); }));
        auto navigation = UINavigationController::withRootViewController(edit);
        *shown = navigation;
        // The delegate gets the edit page, not its navigation controller.
        if (shareOptions && shareOptions->shareViewDelegate) shareOptions->shareViewDelegate->viewOnWillDisplay_shareType(edit, shareType);
        presenter->presentViewController_animated_completion(navigation, true, nullptr);
    }, stopped);
}

// Network entries with no connection are dropped, while custom items always stay. With no list,
// every connected type is offered. An empty result or no screen returns silently, and result is
// never called.
void LocalSocialSharing::showShareSheet_sheetList_content_statusBarTips_authOptions_shareOptions_result(
    const std::shared_ptr<ShareContainer>& container, const std::shared_ptr<ShareSheetList>& sheetList,
    const std::shared_ptr<ShareContent>& content, bool statusBarTips, const std::shared_ptr<ShareAuthOptions>& authOptions,
    const std::shared_ptr<ShareOptions>& shareOptions, ShareResultHandler result) {
    ShareSheetList entries;
    if (sheetList) {
        for (const auto& entry : *sheetList) {
            const int32_t* type = std::get_if<int32_t>(&entry);
            if (!type || connectionForShareType(*type)) entries.push_back(entry);
        }
    } else {
        for (int32_t type : connectedShareTypes()) entries.emplace_back(type);
    }
    auto presenter = SocialSharingPresenter();
    if (entries.empty() || !presenter) return;

    // rows and entries run in parallel, so a tapped row's index picks the entry.
    std::vector<ShareSheetViewController::Row> rows;
    for (const auto& entry : entries) {
        if (const int32_t* type = std::get_if<int32_t>(&entry)) {
            rows.push_back({networkNameWithType(*type), networkIconWithType(*type)});
        } else {
            const auto& item = std::get<std::shared_ptr<ShareSheetItem>>(entry);
            rows.push_back({item->title(), item->icon()});
        }
    }
    auto self = std::static_pointer_cast<LocalSocialSharing>(shared_from_this());
    auto shown = std::make_shared<std::weak_ptr<UIViewController>>();
    const FirstAnswer once;
    auto sheet = std::make_shared<ShareSheetViewController>(
        shareOptions ? shareOptions->title : std::nullopt, std::move(rows), authOptions && authOptions->isPowerByHidden(),
        once([=](size_t index) {
            const ShareSheetEntry entry = entries[index];
            dismiss(*shown, [=] {
                if (const int32_t* type = std::get_if<int32_t>(&entry)) {
                    self->showShareViewWithType_container_content_statusBarTips_authOptions_shareOptions_result(
                        *type, container, content, statusBarTips, authOptions, shareOptions, result);
                } else {
                    std::get<std::shared_ptr<ShareSheetItem>>(entry)->click();
                }
            });
        }),
        once([shown] { dismiss(*shown, nullptr); }));
    *shown = sheet;
    presenter->presentViewController_animated_completion(sheet, true, nullptr);
}

// Shares with no page. After the account check deliver runs straight away, and no edited text
// replaces the content field.
void LocalSocialSharing::shareContent_type_authOptions_statusBarTips_result(
    const std::shared_ptr<ShareContent>& content, int32_t shareType, const std::shared_ptr<ShareAuthOptions>& authOptions,
    bool statusBarTips, ShareResultHandler result) {
    if (!connectionForShareType(shareType)) return;
    auto self = std::static_pointer_cast<LocalSocialSharing>(shared_from_this());
    withAccount(
        shareType, authOptions,
        [self, shareType, content, statusBarTips, result] {
            // Success is reported inside deliver. Only a failure is reported here, with the tip if
            // tips were asked for.
            if (auto error = self->deliver(shareType, content, statusBarTips, result))
                reportStopped(result, shareType, error, statusBarTips);
        },
        [shareType, statusBarTips, result](const std::shared_ptr<ShareError>& error) {
            reportStopped(result, shareType, error, statusBarTips);
        });
}

// Returns silently without a connection. The account name is checked only after an account is in
// place, so an empty name may still bring up the authorisation page first.
void LocalSocialSharing::followUserWithType_field_fieldType_authOptions_viewDelegate_result(
    int32_t shareType, const std::string& field, int32_t fieldType, const std::shared_ptr<ShareAuthOptions>& authOptions,
    const std::shared_ptr<ShareViewDelegate>& viewDelegate, ShareFollowResultHandler result) {
    (void)viewDelegate; // the follow shows no view of its own beyond the authorisation page
    if (!connectionForShareType(shareType)) return;
    withAccount(
        shareType, authOptions,
        [shareType, field, fieldType, result] {
            // Only an account given by its name can be followed, and an empty name fails before
            // anything is written.
            if (fieldType != ShareAccountFieldTypeName || field.empty()) {
                if (result) result(ShareResponseStateFail, nullptr, shareError(kShareErrorBadAccount, "no account name was given"));
                return;
            }
            std::string reason;
            if (!SocialSharingAccounts::follow(shareType, field, &reason)) {
                if (result) result(ShareResponseStateFail, nullptr, shareError(kShareErrorNotWritten, reason));
                return;
            }
            if (result) result(ShareResponseStateSuccess, std::make_shared<NSDictionary>(NSDictionary{{"name", NSString::stringWithString(field)}}), nullptr);
        },
        [result](const std::shared_ptr<ShareError>& error) {
            // A refusal reports Fail with its error, and a cancelled authorisation reports Cancel
            // with no error.
            if (result) result(error ? ShareResponseStateFail : ShareResponseStateCancel, nullptr, error);
        });
}
