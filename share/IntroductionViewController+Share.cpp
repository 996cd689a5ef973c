// The share screen's paths through the social-sharing component: one action per network, the
// more-networks picker, the follow of the maker's account, the Tencent Weibo picker and the two
// sample shares. Each builds the content, container, options and lists afresh and hands them to
// the component; outcomes only reach the console (ShareResultLogger.h), except a follow's, which
// is shown in an alert.
#include "share/IntroductionViewController.h"

#include "Vision/UIImageCVMatConverter.h"
#include "app/AppDelegate.h"
#include "app/BarCaptions.h"
#include "platform/components/SLComposeViewController.h"
#include "platform/components/SocialSharing.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSLog.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIScreen.h"
#include "share/AGViewDelegate.h"
#include "share/ShareResultLogger.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// The product's store page, the maker's second item and the product's page in the China
// storefront (the VKontakte unit's link).
const char* const kProductPageLink = "https://itunes.apple.com/app/id900000001";
const char* const kSecondItemLink = "https://itunes.apple.com/app/id900000002";
const char* const kProductPageChinaLink = "https://itunes.apple.com/cn/app/id900000001";

// Serves as a title and description through Text::Product, and as the QQ unit's title in the
// more-networks picker and the Tencent Weibo picker's title and description.
const char* const kProductName = "Pellora";
// The Facebook row's title through Text::Brand, and the subject of the more-networks mail unit.
const char* const kBrand = "Brambleworks";
// The content of the Copy row, and of the two sample shares.
const char* const kBrandTag = "#Brambleworks#";
// Named on Sina Weibo (and on Tencent Weibo or Twitter) by the Std, Tencent and Twitter follow
// sets, and followed directly by followSinaWeiboClickHandler.
const char* const kMakerAccount = "Quorrelby";
// Used only by Follow::Tencent, for its Tencent Weibo entry.
const char* const kTencentMakerAccount = "fernhollow";
// Stands for a follow account that is no account of the maker.
const char* const kPlaceholderAccount = "pellora-sample-account";

// Where a text of a share comes from.
enum class Text { None, Empty, S, D, SD, E, Product, Brand, BrandTag, ProductPage, SecondItemPage };
// The picture's form: JPEG or PNG, of shareImage as it is or redrawn to at most 640 pixels.
enum class Picture { J, P, JR, PR };
// Where the component's iPad popover is anchored.
enum class Anchor { NoContainer, None, Sender, Tag10001 };
// Picks the pair of follow accounts: Std names the maker on Sina and Tencent Weibo, Tencent swaps
// its own account in on Tencent Weibo, Twitter puts Twitter in Sina Weibo's place, and Placeholder
// uses the placeholder on both.
enum class Follow { Std, Tencent, Twitter, Placeholder };

// None gives no text at all (nullopt), while Empty gives a present but empty string, so the two
// reach the component as distinct values; S, D, SD and E are localized strings looked up by key,
// and the rest are the fixed constants above.
std::optional<std::string> textOf(Text text) {
    switch (text) {
    case Text::None: return std::nullopt;
    case Text::Empty: return std::string();
    case Text::S: return NSLocalizedString("sharecontent");
    case Text::D: return NSLocalizedString("download");
    case Text::SD: return NSLocalizedString("sharedescription");
    case Text::E: return NSLocalizedString("emailshare");
    case Text::Product: return std::string(kProductName);
    case Text::Brand: return std::string(kBrand);
    case Text::BrandTag: return std::string(kBrandTag);
    case Text::ProductPage: return std::string(kProductPageLink);
    case Text::SecondItemPage: return std::string(kSecondItemLink);
    }
    // Reached only for a value outside the enumerators, such as a cast integer; it yields no text.
    return std::nullopt;
}

// Each form encodes either JPEG at full quality 1.0 or PNG; JR and PR first pass the image through
// resizeQQshareImage and then encode the result.
std::shared_ptr<SharePicture> pictureOf(const std::shared_ptr<UIImage>& image, Picture form) {
    switch (form) {
    case Picture::J: return SocialSharing::jpegPicture_quality(image, 1.0);
    case Picture::P: return SocialSharing::pngPicture(image);
    case Picture::JR: return SocialSharing::jpegPicture_quality(UIImageCVMatConverter::resizeQQshareImage(image), 1.0);
    case Picture::PR: return SocialSharing::pngPicture(UIImageCVMatConverter::resizeQQshareImage(image));
    }
    // Only for an out-of-range value; the content then gets a null picture.
    return nullptr;
}

// Each case builds exactly two entries, keyed by share type, with the account given as a name
// field; Tencent Weibo appears in every case, so setFollowAccounts always receives a Tencent Weibo
// entry.
std::map<int32_t, ShareAccountField> followAccounts(Follow follow) {
    auto name = [](const char* account) { return SocialSharing::accountFieldWithType_value(ShareAccountFieldTypeName, account); };
    switch (follow) {
    case Follow::Std: return {{ShareTypeSinaWeibo, name(kMakerAccount)}, {ShareTypeTencentWeibo, name(kMakerAccount)}};
    case Follow::Tencent:
        return {{ShareTypeSinaWeibo, name(kMakerAccount)}, {ShareTypeTencentWeibo, name(kTencentMakerAccount)}};
    case Follow::Twitter: return {{ShareTypeTwitter, name(kMakerAccount)}, {ShareTypeTencentWeibo, name(kMakerAccount)}};
    case Follow::Placeholder:
        return {{ShareTypeSinaWeibo, name(kPlaceholderAccount)}, {ShareTypeTencentWeibo, name(kPlaceholderAccount)}};
    }
    // An out-of-range value gives an empty map, so no follow accounts.
    return {};
}

// One network action: what it shares and with which options.
struct NetworkShare {
    // The network that the share view opens for, passed as showShareView's type.
    int32_t shareType;
    // Both go to the content's constructor; the SMS, AirPrint and Copy rows give Empty as their
    // default content, and every other row gives S.
    Text content, defaultContent;
    Picture picture;
    // Each one left as None reaches the constructor as nullopt.
    Text title, url, description;
    int32_t mediaType;
    // Decides whether a container is made at all and which view it is anchored at; see
    // shareThroughComponent.
    Anchor anchor;
    // True hides the auth options' power-by mark; false leaves the component's own setting
    // untouched.
    bool powerByHidden;
    Follow follow;
    std::optional<std::vector<int32_t>> oneKeyList; // none: the component's default list
    // One flag hides the QQ, WeChat session and WeChat timeline buttons of the share view
    // together; only the Facebook and Twitter rows set it.
    bool clientButtonsHidden;
};

// clang-format off
const NetworkShare kSinaWeibo      {ShareTypeSinaWeibo,      Text::S, Text::S,     Picture::J,  Text::S,        Text::S,           Text::S,     ShareMediaTypeImage, Anchor::None,        true,  Follow::Std,         std::vector<int32_t>{ShareTypeSinaWeibo},      false};
// Reached only on the fallback path of shareToTencentWeiboClickHandler, and it shares as text
// although a picture is built.
const NetworkShare kTencentWeibo   {ShareTypeTencentWeibo,   Text::S, Text::S,     Picture::J,  Text::None,     Text::None,        Text::None,  ShareMediaTypeText,  Anchor::None,        true,  Follow::Tencent,     std::vector<int32_t>{ShareTypeTencentWeibo},   false};
// NoContainer, so the share view gets a null container.
const NetworkShare kWeixinSession  {ShareTypeWeChatSession,  Text::S, Text::S,     Picture::J,  Text::Product,  Text::D,           Text::Product, ShareMediaTypeImage, Anchor::NoContainer, true,  Follow::Std,       std::vector<int32_t>{ShareTypeSinaWeibo},      false};
const NetworkShare kFacebook       {ShareTypeFacebook,       Text::S, Text::S,     Picture::J,  Text::Brand,    Text::ProductPage, Text::None,  ShareMediaTypeNews,  Anchor::None,        true,  Follow::Twitter,     std::vector<int32_t>{ShareTypeFacebook},       true};
const NetworkShare kMail           {ShareTypeMail,           Text::S, Text::S,     Picture::J,  Text::E,        Text::D,           Text::E,     ShareMediaTypeText,  Anchor::None,        true,  Follow::Std,         std::vector<int32_t>{ShareTypeMail},           false};
// Carries the resized PNG, has no container and takes the component's default one-key list.
const NetworkShare kQQFriend       {ShareTypeQQ,             Text::S, Text::S,     Picture::PR, Text::S,        Text::D,           Text::SD,    ShareMediaTypeImage, Anchor::NoContainer, true,  Follow::Std,         std::nullopt,                                   false};
// Anchored at the tapped control, with a six-network one-key list.
const NetworkShare kQQSpace        {ShareTypeQZone,          Text::S, Text::S,     Picture::P,  Text::S,        Text::D,           Text::SD,    ShareMediaTypeImage, Anchor::Sender,      true,  Follow::Std,
                                    std::vector<int32_t>{ShareTypeFacebook, ShareTypeTwitter, ShareTypeSinaWeibo, ShareTypeTencentWeibo, ShareTypeQZone, ShareTypeWeChatTimeline}, false};
const NetworkShare kWeixinTimeline {ShareTypeWeChatTimeline, Text::S, Text::S,     Picture::P,  Text::S,        Text::D,           Text::SD,    ShareMediaTypeImage, Anchor::NoContainer, true,  Follow::Std,         std::vector<int32_t>{ShareTypeWeChatTimeline}, false};
const NetworkShare kTwitter        {ShareTypeTwitter,        Text::S, Text::S,     Picture::PR, Text::S,        Text::D,           Text::SD,    ShareMediaTypeImage, Anchor::None,        true,  Follow::Twitter,     std::vector<int32_t>{ShareTypeTwitter},        true};
// Its URL is the second item's page; the mark is left to the component and the placeholder
// accounts are set for follow.
const NetworkShare kSMS            {ShareTypeSMS,            Text::S, Text::Empty, Picture::J,  Text::None,     Text::SecondItemPage, Text::None, ShareMediaTypeImage, Anchor::Sender,    false, Follow::Placeholder, std::nullopt,                                   false};
// Anchored at the view tagged 10001 under the screen's root.
const NetworkShare kAirPrint       {ShareTypePrint,          Text::S, Text::Empty, Picture::J,  Text::None,     Text::None,        Text::None,  ShareMediaTypeText,  Anchor::Tag10001,    false, Follow::Placeholder, std::nullopt,                                   false};
// Its content is the brand tag alone; the picture is still built, although the media type is text.
const NetworkShare kCopy           {ShareTypeCopy,     Text::BrandTag, Text::Empty, Picture::J,  Text::None,     Text::None,        Text::None,  ShareMediaTypeText,  Anchor::Tag10001,    false, Follow::Std,         std::nullopt,                                   false};
// clang-format on

ShareTypeList oneKeyListOf(const std::optional<std::vector<int32_t>>& types) {
    // Only nullopt falls back to the component's default list; any vector is passed on as given,
    // even an empty one.
    return types ? SocialSharing::shareTypeList(*types) : SocialSharing::defaultOneKeyShareList();
}

// Auto-auth is always on; the view delegate is null and the styling delegate goes in as the
// auth-manager view delegate.
std::shared_ptr<ShareAuthOptions> authOptions(int32_t style, bool allowCallback, const std::shared_ptr<ShareViewDelegate>& styling) {
    return SocialSharing::authOptionsWithAutoAuth_allowCallback_authViewStyle_viewDelegate_authManagerViewDelegate(
        true, allowCallback, style, nullptr, styling);
}

// No title and no keyboard on appear; styling serves as both the share-view and the friends-view
// delegate, and the picture viewer gets none.
std::shared_ptr<ShareOptions> shareOptions(const ShareTypeList& oneKeyList, bool clientButtonsHidden,
                                           const std::shared_ptr<ShareViewDelegate>& styling) {
    return SocialSharing::
        shareOptionsWithTitle_oneKeyShareList_qqButtonHidden_wxSessionButtonHidden_wxTimelineButtonHidden_showKeyboardOnAppear_shareViewDelegate_friendsViewDelegate_picViewerViewDelegate(
            std::nullopt, oneKeyList, clientButtonsHidden, clientButtonsHidden, clientButtonsHidden, false, styling,
            styling, nullptr);
}

// Also called with a null view (Anchor::None, the two pickers, the pinterest sample): a container
// is made and set all the same, and its arrow always points up.
std::shared_ptr<ShareContainer> containerAnchoredAt(const std::shared_ptr<UIView>& view) {
    auto container = SocialSharing::container();
    container->setIPadAnchorView_arrowDirection(view, SharePopoverArrowDirectionUp);
    return container;
}

// A custom sheet item that shares the content straight to its network, family B on the console.
std::shared_ptr<ShareSheetItem> directShareItem(int32_t shareType, const std::shared_ptr<ShareContent>& content,
                                                const std::shared_ptr<ShareAuthOptions>& auth) {
    // The title and icon come from the component by share type; the click handler captures this
    // content and these auth options, so a click shares exactly them.
    return SocialSharing::sheetItemWithTitle_icon_clickHandler(
        SocialSharing::networkNameWithType(shareType), SocialSharing::networkIconWithType(shareType),
        IntroductionViewController::customShareItemHandler(shareType, content, auth));
}

// Every action of the table, in the component's calling order: texts and picture, content,
// container and anchor, auth options with the mark and the follow accounts, one-key list and
// share options, then the share view.
void shareThroughComponent(IntroductionViewController& screen, const NetworkShare& row,
                           const std::shared_ptr<NSObject>& sender) {
    // Every text goes through textOf, so the None fields arrive as nullopt; shareImage is read
    // here, after the caller has already checked requireShareImage.
    auto content = SocialSharing::content_defaultContent_image_title_url_description_mediaType(
        textOf(row.content), textOf(row.defaultContent), pictureOf(screen.shareImage(), row.picture), textOf(row.title),
        textOf(row.url), textOf(row.description), row.mediaType);

    // Stays null for NoContainer, and is then handed to the share view as null.
    std::shared_ptr<ShareContainer> container;
    switch (row.anchor) {
    case Anchor::NoContainer: break;
    case Anchor::None: container = containerAnchoredAt(nullptr); break;
    // dynamic_pointer_cast yields null when the sender is null or is not a UIView, so the
    // container is then anchored at null, as with Anchor::None.
    case Anchor::Sender: container = containerAnchoredAt(std::dynamic_pointer_cast<UIView>(sender)); break;
    // viewWithTag searches the screen's root view; if no view has tag 10001, the anchor is null.
    case Anchor::Tag10001: container = containerAnchoredAt(screen.view()->viewWithTag(10001)); break;
    }

    // Read once and shared by the auth options and the share options, so both get the same
    // delegate or both get none.
    const auto styling = screen.stylingDelegate();
    // Every table row uses the modal auth style with callbacks allowed.
    auto auth = authOptions(ShareAuthViewStyleModal, true, styling);
    if (row.powerByHidden) auth->setPowerByHidden(true);
    // Set on every row, after the mark.
    auth->setFollowAccounts(followAccounts(row.follow));

    auto options = shareOptions(oneKeyListOf(row.oneKeyList), row.clientButtonsHidden, styling);
    // Status-bar tips are on, and the result goes only to the console logger under family A;
    // nothing comes back to the screen.
    SocialSharing::shared()->showShareViewWithType_container_content_statusBarTips_authOptions_shareOptions_result(
        row.shareType, container, content, true, auth, options, shareResultLogger(ShareResultTexts::FamilyA));
}

} // namespace

std::shared_ptr<ShareViewDelegate> IntroductionViewController::stylingDelegate() const {
    // _appDelegate is never set, so the component gets no styling delegate.
    return _appDelegate ? _appDelegate->viewDelegate() : nullptr;
}

std::function<void()> IntroductionViewController::customShareItemHandler(int32_t shareType,
                                                                          std::shared_ptr<ShareContent> content,
                                                                          std::shared_ptr<ShareAuthOptions> authOptions) {
    // Captures the type, content and auth options by value, so the item's handler keeps them alive
    // after the action returns. Each click shares straight through shareContent, with no share
    // view, and logs under family B.
    return [shareType, content = std::move(content), authOptions = std::move(authOptions)] {
        SocialSharing::shared()->shareContent_type_authOptions_statusBarTips_result(
            content, shareType, authOptions, true, shareResultLogger(ShareResultTexts::FamilyB));
    };
}

// ---- Per-network actions ----

void IntroductionViewController::shareToSinaWeiboClickHandler() {
    // Every table action first calls requireShareImage, which alerts and returns false when the
    // screen has no share image.
    if (requireShareImage()) shareThroughComponent(*this, kSinaWeibo, nullptr);
}

void IntroductionViewController::shareToTencentWeiboClickHandler() {
    if (!requireShareImage()) return;
    // leadingVersionNumber reads the leading number of the version, so "6.1.4" gives 6.1 and takes
    // the component path, and so does a version with no leading number, which gives 0.
    if (leadingVersionNumber(UIDevice::currentDevice()->systemVersion()) < 7.0 ||
        !SLComposeViewController::isAvailableForServiceType(SLServiceTypeTencentWeibo)) {
        // Before 7.0, or with no system sheet for the service, the component serves it.
        shareThroughComponent(*this, kTencentWeibo, nullptr);
        return;
    }
    // The screen keeps the sheet, so the sheet refers back weakly: neither keeps the other alive.
    // The screen lies under the sheet, and so lives, for as long as the sheet can complete.
    std::weak_ptr<IntroductionViewController> weakSelf = std::static_pointer_cast<IntroductionViewController>(shared_from_this());
    // The initial text is the share-content string and the one link is the download string; the
    // empty title is skipped by presentComposeSheet.
    presentComposeSheet(SLServiceTypeTencentWeibo, NSLocalizedString("sharecontent"), {NSLocalizedString("download")}, "",
                        [weakSelf](int32_t result) {
                            // Once the screen is gone, the result is dropped.
                            if (auto screen = weakSelf.lock()) screen->tencentWeiboSheetCompletion(result);
                        });
}

// Only Cancelled and Done are handled; any other result does nothing. Both dismiss the sheet that
// this screen presented.
void IntroductionViewController::tencentWeiboSheetCompletion(int32_t result) {
    NSLog("start completion block");
    if (result == SLComposeViewControllerResultCancelled) {
        dismissViewControllerAnimated_completion(true, nullptr);
    } else if (result == SLComposeViewControllerResultDone) {
        dismissViewControllerAnimated_completion(true, nullptr);
        // The alert is shown once the dismissal has started, with no completion to wait for.
        std::make_shared<UIAlertView>("TencentWeibo Message", "Post Successfull", nullptr, "Ok", std::vector<std::string>{})->show();
    }
}

void IntroductionViewController::shareToWeixinSessionClickHandler() {
    if (requireShareImage()) shareThroughComponent(*this, kWeixinSession, nullptr);
}
void IntroductionViewController::shareToFacebookClickHandler() {
    if (requireShareImage()) shareThroughComponent(*this, kFacebook, nullptr);
}
void IntroductionViewController::shareByMailClickHandler() {
    if (requireShareImage()) shareThroughComponent(*this, kMail, nullptr);
}
// The sender is passed on, but kQQFriend has no container, so it goes unused.
void IntroductionViewController::shareToQQFriendClickHandler(const std::shared_ptr<NSObject>& sender) {
    if (requireShareImage()) shareThroughComponent(*this, kQQFriend, sender);
}
// kQQSpace anchors its popover at the sender when that is a view.
void IntroductionViewController::shareToQQSpaceClickHandler(const std::shared_ptr<NSObject>& sender) {
    if (requireShareImage()) shareThroughComponent(*this, kQQSpace, sender);
}
void IntroductionViewController::shareToWeixinTimelineClickHandler() {
    if (requireShareImage()) shareThroughComponent(*this, kWeixinTimeline, nullptr);
}
void IntroductionViewController::shareToTwitterClickHandler() {
    if (requireShareImage()) shareThroughComponent(*this, kTwitter, nullptr);
}
// kSMS anchors its popover at the sender when that is a view.
void IntroductionViewController::shareBySMSClickHandler(const std::shared_ptr<NSObject>& sender) {
    if (requireShareImage()) shareThroughComponent(*this, kSMS, sender);
}
// Anchored at the view tagged 10001.
void IntroductionViewController::airPrintShareContent() {
    if (requireShareImage()) shareThroughComponent(*this, kAirPrint, nullptr);
}
void IntroductionViewController::copyShareContent() {
    if (requireShareImage()) shareThroughComponent(*this, kCopy, nullptr);
}

// ---- More networks ----

void IntroductionViewController::MoreShareButton(const std::shared_ptr<NSObject>& sender) {
    (void)sender;
    // The sender is dropped: the more-networks picker anchors at null.
    noneUIShareAllButtonClickHandler();
}

void IntroductionViewController::noneUIShareAllButtonClickHandler() {
    if (!requireShareImage()) return;
    // Each localized string is read once and reused by the content and by every unit.
    const auto s = NSLocalizedString("sharecontent"), d = NSLocalizedString("download"),
               sd = NSLocalizedString("sharedescription");
    auto text = [](const std::string& value) { return NSString::stringWithString(value); };
    // The content and the Instagram unit carry the same PNG: encode the picture once.
    const auto png = SocialSharing::pngPicture(shareImage());
    // Base content: the share text as content and title, the download string as URL and the
    // description string.
    auto content = SocialSharing::content_defaultContent_image_title_url_description_mediaType(
        s, s, png, s, d, sd, ShareMediaTypeImage);
    content->addInstagramUnitWithTitle_image(text(s), png);
    // The VKontakte unit's attachments take the component's inherit value, and its group,
    // friends-only and location are left null.
    content->addVKontakteUnitWithMessage_attachments_url_groupId_friendsOnly_location(
        text(s), SocialSharing::inheritValue(), text(kProductPageChinaLink), nullptr, nullptr, nullptr);
    // The WeChat timeline unit carries its own full-quality JPEG, the description string as
    // content and the download string as URL.
    content->addWeChatUnitForShareType_type_content_title_url_image_musicFileUrl_extInfo_fileData_emoticonData(
        ShareTypeWeChatTimeline, NSNumber::numberWithInteger(ShareMediaTypeImage), text(sd), text(s), text(d),
        SocialSharing::jpegPicture_quality(shareImage(), 1.0), nullptr, nullptr, nullptr, nullptr);
    // The QQ unit takes the same resized JPEG as Picture::JR, with the product name as title.
    content->addQQUnitWithType_content_title_url_image(NSNumber::numberWithInteger(ShareMediaTypeImage), text(s),
                                                       text(kProductName), text(d),
                                                       pictureOf(shareImage(), Picture::JR));
    // The mail unit sends an HTML body with inherited attachments; its to, cc and bcc are left
    // null.
    content->addMailUnitWithSubject_content_isHTML_attachments_to_cc_bcc(text(kBrand), text(s), NSNumber::numberWithBool(true),
                                                                        SocialSharing::inheritValue(), nullptr, nullptr,
                                                                        nullptr);

    auto container = containerAnchoredAt(nullptr);
    const auto styling = stylingDelegate();
    auto auth = authOptions(ShareAuthViewStyleModal, true, styling);
    // The Tencent follow pair: the maker on Sina Weibo, the Tencent account on Tencent Weibo.
    auth->setFollowAccounts(followAccounts(Follow::Tencent));

    // All four custom items share this content and these auth options, so a click on any of them
    // posts through customShareItemHandler with the same units.
    auto flickr = directShareItem(ShareTypeFlickr, content, auth);
    auto instagram = directShareItem(ShareTypeInstagram, content, auth);
    auto tumblr = directShareItem(ShareTypeTumblr, content, auth);
    auto vkontakte = directShareItem(ShareTypeVKontakte, content, auth);
    // Foreign mode leads with Instagram and leaves QQ out; the other mode leads with WeChat
    // timeline and QQ. Plain share types and custom items mix in one sheet list.
    auto list = isForeignMode()
                    ? SocialSharing::sheetList({instagram, flickr, tumblr, vkontakte, ShareTypeWeChatTimeline, ShareTypeMail})
                    : SocialSharing::sheetList(
                          {ShareTypeWeChatTimeline, ShareTypeQQ, instagram, flickr, tumblr, vkontakte, ShareTypeMail});

    // The component's default one-key list, with the client buttons shown.
    auto options = shareOptions(SocialSharing::defaultOneKeyShareList(), false, styling);
    SocialSharing::shared()->showShareSheet_sheetList_content_statusBarTips_authOptions_shareOptions_result(
        container, list, content, true, auth, options, shareResultLogger(ShareResultTexts::FamilyA));
    // Hidden only after the sheet is up: the sheet keeps the mark, the views it leads to do not.
    auth->setPowerByHidden(true);
}

// ---- Follow, Tencent Weibo picker, sample shares ----

void IntroductionViewController::followSinaWeiboClickHandler() {
    // No share image is needed, so there is no requireShareImage check; the mark is left as the
    // component sets it.
    auto auth = authOptions(ShareAuthViewStyleModal, true, stylingDelegate());
    auth->setFollowAccounts(followAccounts(Follow::Std));
    // Follows the maker's account by name on Sina Weibo; the outcome goes to followResultHandler,
    // which is the only outcome here shown to the person.
    SocialSharing::shared()->followUserWithType_field_fieldType_authOptions_viewDelegate_result(
        ShareTypeSinaWeibo, kMakerAccount, ShareAccountFieldTypeName, auth, stylingDelegate(), &followResultHandler);
}

// Only Fail and Success raise an alert; any other state returns quietly. A failure with a null
// error shows the failure text with nothing after the colon.
void IntroductionViewController::followResultHandler(int32_t state, const NSObjectPtr& userInfo,
                                                     const std::shared_ptr<ShareError>& error) {
    (void)userInfo;
    std::string message;
    if (state == ShareResponseStateFail) {
        message = "关注失败:" + (error ? error->errorDescription() : std::string());
    } else if (state == ShareResponseStateSuccess) {
        message = "关注成功";
    } else {
        return;
    }
    std::make_shared<UIAlertView>("提示", message, nullptr, "知道了", std::vector<std::string>{})->show();
}

// A picker holding a single custom Tencent Weibo item, and its one-key list holds only Tencent
// Weibo too; no follow accounts are set.
void IntroductionViewController::shareTenectWeibo() {
    if (!requireShareImage()) return;
    const auto s = NSLocalizedString("sharecontent");
    auto content = SocialSharing::content_defaultContent_image_title_url_description_mediaType(
        s, s, SocialSharing::jpegPicture_quality(shareImage(), 1.0), std::string(kProductName), NSLocalizedString("download"),
        std::string(kProductName), ShareMediaTypeImage);
    auto container = containerAnchoredAt(nullptr);
    const auto styling = stylingDelegate();
    auto auth = authOptions(ShareAuthViewStyleModal, true, styling);
    // Hidden before the sheet is shown, unlike in the more-networks picker.
    auth->setPowerByHidden(true);
    auto list = SocialSharing::sheetList({directShareItem(ShareTypeTencentWeibo, content, auth)});
    auto options = shareOptions(SocialSharing::shareTypeList({ShareTypeTencentWeibo}), false, styling);
    SocialSharing::shared()->showShareSheet_sheetList_content_statusBarTips_authOptions_shareOptions_result(
        container, list, content, true, auth, options, shareResultLogger(ShareResultTexts::FamilyA));
}

namespace {

// The sample shares' placeholders: not the product's texts.
const char* const kSampleTitle = "Sample share";
const char* const kSampleLink = "https://example.org/pellora/sample";
const char* const kSampleDescription = "A sample of what a share can carry";
const char* const kSampleMusicLink = "https://example.org/pellora/sample.mp3";

} // namespace

void IntroductionViewController::sharepinterest() {
    if (!requireShareImage()) return;
    auto content = SocialSharing::content_defaultContent_image_title_url_description_mediaType(
        std::string(kBrandTag), std::string(), SocialSharing::pngPicture(shareImage()), std::string(kSampleTitle),
        std::string(kSampleLink), std::string(kSampleDescription), ShareMediaTypeNews);
    auto text = [](const char* value) -> NSObjectPtr { return NSString::stringWithString(value); };
    const auto inherit = SocialSharing::inheritValue();
    const auto news = NSNumber::numberWithInteger(ShareMediaTypeNews);
    // Each unit sets only its own fields; the units whose image takes the component's inherit
    // value take it from this content's PNG.
    content->addUnit(ShareTypeRenRen, {{ShareFieldContent, text("A sample for RenRen")}, {ShareFieldTitle, text(kSampleTitle)},
                                       {ShareFieldURL, text(kSampleLink)}, {ShareFieldImage, inherit}});
    content->addUnit(ShareTypeQZone, {{ShareFieldContent, text("A sample for QZone")}, {ShareFieldTitle, text(kSampleTitle)},
                                      {ShareFieldURL, text(kSampleLink)}, {ShareFieldImage, inherit}});
    content->addWeChatUnitForShareType_type_content_title_url_image_musicFileUrl_extInfo_fileData_emoticonData(
        ShareTypeWeChatSession, news, text("A sample for WeChat"), text(kSampleTitle), text(kSampleLink), inherit, nullptr,
        nullptr, nullptr, nullptr);
    // The timeline unit is a music share that adds the sample music link.
    content->addWeChatUnitForShareType_type_content_title_url_image_musicFileUrl_extInfo_fileData_emoticonData(
        ShareTypeWeChatTimeline, NSNumber::numberWithInteger(ShareMediaTypeMusic), text("A sample tune"),
        text(kSampleTitle), text(kSampleLink), inherit, text(kSampleMusicLink), nullptr, nullptr, nullptr);
    content->addQQUnitWithType_content_title_url_image(news, text("A sample for QQ"), text(kSampleTitle), text(kSampleLink),
                                                       inherit);
    content->addMailUnitWithSubject_content_isHTML_attachments_to_cc_bcc(text(kSampleTitle), text("A sample mail"),
                                                                        NSNumber::numberWithBool(false), inherit, nullptr,
                                                                        nullptr, nullptr);
    // The SMS unit carries only text.
    content->addUnit(ShareTypeSMS, {{ShareFieldContent, text("A sample message")}});
    content->addUnit(ShareTypeYouDaoNote, {{ShareFieldContent, text("A sample note")}, {ShareFieldTitle, text(kSampleTitle)},
                                           {ShareFieldURL, text(kSampleLink)}});
    content->addUnit(ShareTypeInstapaper, {{ShareFieldURL, text(kSampleLink)}, {ShareFieldTitle, text(kSampleTitle)}});
    content->addUnit(ShareTypeSohuKan, {{ShareFieldURL, text(kSampleLink)}});

    auto container = containerAnchoredAt(nullptr);
    const auto styling = stylingDelegate();
    // Full-screen auth with callbacks not allowed, unlike every other action here; it follows the
    // placeholder accounts.
    auto auth = authOptions(ShareAuthViewStyleFullScreen, false, styling);
    auth->setFollowAccounts(followAccounts(Follow::Placeholder));
    // Simple share options with just the sample title and the styling delegate, so there is no
    // one-key list and no client-button choice.
    auto options = SocialSharing::simpleShareOptionsWithTitle_shareViewDelegate(std::string(kSampleTitle), styling);
    // No sheet list is passed, and results log under family B.
    SocialSharing::shared()->showShareSheet_sheetList_content_statusBarTips_authOptions_shareOptions_result(
        container, nullptr, content, true, auth, options, shareResultLogger(ShareResultTexts::FamilyB));
}

// No requireShareImage check: the picture is res6.gif from the bundle's resource path, not the
// share image.
void IntroductionViewController::shareGifPicClickHandler(const std::shared_ptr<NSObject>& sender) {
    auto picture = SocialSharing::pictureWithContentsOfFile(NSBundle::mainBundle().resourcePath() + "/res6.gif");
    auto content = SocialSharing::content_defaultContent_image_title_url_description_mediaType(
        std::string(kBrandTag), std::nullopt, picture, std::string(kSampleTitle), std::string(kSampleLink),
        std::string(kSampleDescription), ShareMediaTypeGif);
    // Anchored at the sender when it is a view, and at null otherwise.
    auto container = containerAnchoredAt(std::dynamic_pointer_cast<UIView>(sender));
    const auto styling = stylingDelegate();
    auto auth = authOptions(ShareAuthViewStyleFullScreen, true, styling);
    auth->setFollowAccounts(followAccounts(Follow::Placeholder));
    // An eight-network one-key list, with the client buttons shown.
    auto options = shareOptions(SocialSharing::shareTypeList({ShareTypeFacebook, ShareTypeTwitter, ShareTypeSinaWeibo,
                                                              ShareTypeTencentWeibo, ShareTypeQZone, ShareTypeWeChatTimeline,
                                                              ShareTypeFlickr, ShareTypeTumblr}),
                                false, styling);
    SocialSharing::shared()->showShareSheet_sheetList_content_statusBarTips_authOptions_shareOptions_result(
        container, nullptr, content, true, auth, options, shareResultLogger(ShareResultTexts::FamilyB));
}
