#pragma once
// What the sharing component is handed for one share: the picture in the form the network gets,
// the content with its per-network units, the iPad container, the authorisation and share
// options, the entries of a network picker sheet, and the callbacks that hear the outcome.
// Plain values: the screens build them afresh for each share, the component reads them.
//
//   auto content = SocialSharing::content_defaultContent_image_title_url_description_mediaType(
//       text, text, SocialSharing::jpegPicture_quality(image, 1.0), title, nullptr, nullptr,
//       ShareMediaTypeImage);
//   content->addQQUnitWithType_content_title_url_image(...);   // replaces an earlier QQ unit
//   auto fields = content->fieldsForShareType(ShareTypeQQ);   // what QQ gets
#include "platform/foundation/NSTypes.h"
#include "platform/ui/UIViewController.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

class UIImage;
class UIView;

// The component's numbers for the networks.
enum ShareType : int32_t {
    ShareTypeSinaWeibo = 1,
    ShareTypeTencentWeibo = 2,
    ShareTypeQZone = 6,
    ShareTypeRenRen = 7,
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
    ShareTypeInstapaper = 25,
    ShareTypeYouDaoNote = 27,
    ShareTypeSohuKan = 28,
    ShareTypeFlickr = 34,
    ShareTypeVKontakte = 36,
};

// The share type whose connection, and so whose account, serves a share: WeChat's chat and
// timeline go through one connection.
constexpr int32_t ShareConnectionType(int32_t shareType) {
    return shareType == ShareTypeWeChatTimeline ? ShareTypeWeChatSession : shareType;
}

// How an item is presented.
enum ShareMediaType : int32_t {
    ShareMediaTypeText = 0,
    ShareMediaTypeImage = 1,
    ShareMediaTypeNews = 2,
    ShareMediaTypeMusic = 3,
    ShareMediaTypeGif = 7,
};

// The states a share's or a follow's outcome reports.
enum ShareResponseState : int32_t {
    ShareResponseStateBegan = 0,
    ShareResponseStateSuccess = 1,
    ShareResponseStateFail = 2,
    ShareResponseStateCancel = 3,
};

// How the authorisation page is shown.
enum ShareAuthViewStyle : int32_t {
    ShareAuthViewStyleModal = 1,      // modally, inside a navigation controller
    ShareAuthViewStyleFullScreen = 2, // a full-screen popup
};

inline constexpr int32_t ShareAccountFieldTypeName = 1; // an account given by its name
inline constexpr int32_t SharePopoverArrowDirectionUp = 1;

// The content's own field names; a unit's fields replace them for its network. Fields a unit adds
// beyond these keep their own names (ShareFieldIsHTML...).
inline constexpr const char* ShareFieldContent = "content";
inline constexpr const char* ShareFieldDefaultContent = "defaultContent";
inline constexpr const char* ShareFieldImage = "image";
inline constexpr const char* ShareFieldTitle = "title";
inline constexpr const char* ShareFieldURL = "url";
inline constexpr const char* ShareFieldDescription = "description";
inline constexpr const char* ShareFieldMediaType = "mediaType";
inline constexpr const char* ShareFieldIsHTML = "isHTML";
inline constexpr const char* ShareFieldTo = "to";
inline constexpr const char* ShareFieldCc = "cc";
inline constexpr const char* ShareFieldBcc = "bcc";
inline constexpr const char* ShareFieldGroupId = "groupId";
inline constexpr const char* ShareFieldFriendsOnly = "friendsOnly";
inline constexpr const char* ShareFieldLocation = "location";
inline constexpr const char* ShareFieldMusicFileURL = "musicFileUrl";
inline constexpr const char* ShareFieldExtInfo = "extInfo";
inline constexpr const char* ShareFieldFileData = "fileData";
inline constexpr const char* ShareFieldEmoticonData = "emoticonData";

// A picture as the network gets it: encoded bytes and the extension of their format.
class SharePicture : public NSObject {
public:
    SharePicture(std::vector<uint8_t> bytes, std::string extension)
        : bytes_(std::move(bytes)), extension_(std::move(extension)) {}
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    const std::string& extension() const { return extension_; } // "jpg", "png", "gif"
    // Decoded for showing; nullptr when the bytes are no picture the platform reads.
    std::shared_ptr<UIImage> image() const;
    std::string description() const override { return "<SharePicture " + extension_ + ">"; }

private:
    std::vector<uint8_t> bytes_;
    std::string extension_;
};

// Stands in a unit's field for "the content's own value of this field".
class ShareInheritMarker : public NSObject {
public:
    static const std::shared_ptr<ShareInheritMarker>& marker();
    std::string description() const override { return "<inherit>"; }
};

// A network's unit: its fields in the order given; nullptr is a field left out.
using ShareUnit = std::vector<std::pair<std::string, NSObjectPtr>>;

class ShareContent : public NSObject {
public:
    ShareContent(std::optional<std::string> content, std::optional<std::string> defaultContent,
                 std::shared_ptr<SharePicture> image, std::optional<std::string> title, std::optional<std::string> url,
                 std::optional<std::string> description, int32_t mediaType);

    const std::optional<std::string>& content() const { return content_; }
    const std::optional<std::string>& defaultContent() const { return defaultContent_; }
    const std::shared_ptr<SharePicture>& image() const { return image_; }
    const std::optional<std::string>& title() const { return title_; }
    const std::optional<std::string>& url() const { return url_; } // the text as given
    const std::optional<std::string>& descriptionText() const { return description_; }
    int32_t mediaType() const { return mediaType_; }

    // Units, one per network: a second one for the same share type replaces the first.
    void addUnit(int32_t shareType, ShareUnit unit);
    const ShareUnit* unitForShareType(int32_t shareType) const;
    const std::map<int32_t, ShareUnit>& units() const { return units_; }

    void addInstagramUnitWithTitle_image(NSObjectPtr title, NSObjectPtr image);
    void addVKontakteUnitWithMessage_attachments_url_groupId_friendsOnly_location(NSObjectPtr message,
                                                                                  NSObjectPtr attachments, NSObjectPtr url,
                                                                                  NSObjectPtr groupId,
                                                                                  NSObjectPtr friendsOnly,
                                                                                  NSObjectPtr location);
    void addQQUnitWithType_content_title_url_image(NSObjectPtr type, NSObjectPtr content, NSObjectPtr title,
                                                   NSObjectPtr url, NSObjectPtr image);
    // The two WeChat kinds take the same fields; shareType is 22 (chat) or 23 (timeline).
    void addWeChatUnitForShareType_type_content_title_url_image_musicFileUrl_extInfo_fileData_emoticonData(
        int32_t shareType, NSObjectPtr type, NSObjectPtr content, NSObjectPtr title, NSObjectPtr url, NSObjectPtr image,
        NSObjectPtr musicFileUrl, NSObjectPtr extInfo, NSObjectPtr fileData, NSObjectPtr emoticonData);
    void addMailUnitWithSubject_content_isHTML_attachments_to_cc_bcc(NSObjectPtr subject, NSObjectPtr content,
                                                                    NSObjectPtr isHTML, NSObjectPtr attachments,
                                                                    NSObjectPtr to, NSObjectPtr cc, NSObjectPtr bcc);

    // Every field as the network of shareType sees it: the content's fields, then its unit's laid
    // over them, the inherit marker resolved to the content's value; absent values are left out.
    // The picture is under ShareFieldImage as a SharePicture, the media type as an NSNumber.
    NSDictionary fieldsForShareType(int32_t shareType) const;

    std::string description() const override { return "<ShareContent>"; }

private:
    NSObjectPtr ownField(const std::string& name) const;

    std::optional<std::string> content_, defaultContent_;
    std::shared_ptr<SharePicture> image_;
    std::optional<std::string> title_, url_, description_;
    int32_t mediaType_;
    std::map<int32_t, ShareUnit> units_;
};

// Where the component anchors its popover on iPad.
class ShareContainer : public NSObject {
public:
    void setIPadAnchorView_arrowDirection(const std::shared_ptr<UIView>& view, int32_t arrowDirection) {
        anchorView_ = view;
        arrowDirection_ = arrowDirection;
        anchorSet_ = true;
    }
    std::shared_ptr<UIView> anchorView() const { return anchorView_.lock(); }
    int32_t arrowDirection() const { return arrowDirection_; }
    bool isAnchorSet() const { return anchorSet_; }
    std::string description() const override { return "<ShareContainer>"; }

private:
    std::weak_ptr<UIView> anchorView_;
    int32_t arrowDirection_ = 0;
    bool anchorSet_ = false;
};

// The styling delegate the component asks before showing one of its screens and when one turns.
class ShareViewDelegate {
public:
    virtual ~ShareViewDelegate() = default;
    virtual void viewOnWillDisplay_shareType(const std::shared_ptr<UIViewController>& viewController,
                                             int32_t shareType) = 0;
    virtual void view_autorotateToInterfaceOrientation_shareType(const std::shared_ptr<UIViewController>& viewController,
                                                                 UIInterfaceOrientation orientation,
                                                                 int32_t shareType) = 0;
};

// An account on a network, here always given by name.
struct ShareAccountField {
    int32_t fieldType = ShareAccountFieldTypeName;
    std::string value;
    bool operator==(const ShareAccountField&) const = default;
};

class ShareAuthOptions : public NSObject {
public:
    bool autoAuth = true;
    bool allowCallback = true;
    int32_t authViewStyle = ShareAuthViewStyleModal;
    std::shared_ptr<ShareViewDelegate> viewDelegate;
    std::shared_ptr<ShareViewDelegate> authManagerViewDelegate;
    // Unset: the component's default (the mark shows).
    std::optional<bool> powerByHidden;
    std::map<int32_t, ShareAccountField> followAccounts;

    void setPowerByHidden(bool hidden) { powerByHidden = hidden; }
    void setFollowAccounts(std::map<int32_t, ShareAccountField> accounts) { followAccounts = std::move(accounts); }
    bool isPowerByHidden() const { return powerByHidden.value_or(false); }
    std::string description() const override { return "<ShareAuthOptions>"; }
};

// A list of share types; `isDefault` marks the component's own default one-key list.
struct ShareTypeList {
    std::vector<int32_t> types;
    bool isDefault = false;
    bool operator==(const ShareTypeList&) const = default;
};

class ShareOptions : public NSObject {
public:
    std::optional<std::string> title;
    ShareTypeList oneKeyShareList;
    bool qqButtonHidden = false;
    bool wxSessionButtonHidden = false;
    bool wxTimelineButtonHidden = false;
    bool showKeyboardOnAppear = false;
    std::shared_ptr<ShareViewDelegate> shareViewDelegate;
    std::shared_ptr<ShareViewDelegate> friendsViewDelegate;
    std::shared_ptr<ShareViewDelegate> picViewerViewDelegate;
    bool simple = false; // made by the simple form (title and share-view delegate only)
    std::string description() const override { return "<ShareOptions>"; }
};

// A custom entry of a network picker sheet: its own title and icon; a tap runs the handler.
class ShareSheetItem : public NSObject {
public:
    ShareSheetItem(std::string title, std::shared_ptr<UIImage> icon, std::function<void()> clickHandler)
        : title_(std::move(title)), icon_(std::move(icon)), clickHandler_(std::move(clickHandler)) {}
    const std::string& title() const { return title_; }
    const std::shared_ptr<UIImage>& icon() const { return icon_; }
    void click() const {
        if (clickHandler_) clickHandler_();
    }
    std::string description() const override { return "<ShareSheetItem " + title_ + ">"; }

private:
    std::string title_;
    std::shared_ptr<UIImage> icon_;
    std::function<void()> clickHandler_;
};

// An entry of a picker sheet: a network by share type, or a custom item.
using ShareSheetEntry = std::variant<int32_t, std::shared_ptr<ShareSheetItem>>;
using ShareSheetList = std::vector<ShareSheetEntry>;

class ShareError : public NSObject {
public:
    ShareError(int32_t code, std::string text) : code_(code), text_(std::move(text)) {}
    int32_t errorCode() const { return code_; }
    const std::string& errorDescription() const { return text_; }
    std::string description() const override { return text_; }

private:
    int32_t code_;
    std::string text_;
};

// The outcome of a share: share type, state, what the network answered (a dictionary on success),
// the error on failure, and whether this is the last report of the share.
using ShareResultHandler = std::function<void(int32_t shareType, int32_t state, const NSObjectPtr& statusInfo,
                                              const std::shared_ptr<ShareError>& error, bool end)>;
// The outcome of a follow: state, the followed account's information, the error on failure.
using ShareFollowResultHandler =
    std::function<void(int32_t state, const NSObjectPtr& userInfo, const std::shared_ptr<ShareError>& error)>;
