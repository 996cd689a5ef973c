/*
 * Holds one share's content and works out what each network gets of it. The constructor keeps the
 * content's own fields. Per-network units live in a map keyed by share type, and each unit holds
 * field overrides in the order given. The typed add… methods each build one unit under fixed field
 * names and pass it to addUnit. fieldsForShareType starts from the content's present values, taken
 * through ownField, then lays the unit's pairs over them. The shared inherit marker in a unit
 * resolves back through ownField to the content's own value.
 */
#include "platform/components/ShareContent.h"

#include "platform/graphics/UIImage.h"

// Empty bytes give nullptr without asking the decoder. Any other bytes are decoded afresh on every
// call; nothing keeps the decoded picture.
std::shared_ptr<UIImage> SharePicture::image() const { return bytes_.empty() ? nullptr : UIImage::imageWithData(bytes_); }

// A function-local static, so every caller gets the same pointer, made on first use.
// fieldsForShareType tests for the marker by pointer identity, so a unit must hold this very
// object; a freshly made ShareInheritMarker counts as an ordinary value.
const std::shared_ptr<ShareInheritMarker>& ShareInheritMarker::marker() {
    static const auto shared = std::make_shared<ShareInheritMarker>();
    return shared;
}

ShareContent::ShareContent(std::optional<std::string> content, std::optional<std::string> defaultContent,
                           std::shared_ptr<SharePicture> image, std::optional<std::string> title,
                           std::optional<std::string> url, std::optional<std::string> description, int32_t mediaType)
    : content_(std::move(content)), defaultContent_(std::move(defaultContent)), image_(std::move(image)),
      title_(std::move(title)), url_(std::move(url)), description_(std::move(description)), mediaType_(mediaType) {}

// operator[] inserts or overwrites. A second unit for the same type drops the first one whole; its
// fields are not merged.
void ShareContent::addUnit(int32_t shareType, ShareUnit unit) { units_[shareType] = std::move(unit); }

// The pointer aims into units_. A later addUnit for the same type changes the fields it shows, and
// it must not outlive the content.
const ShareUnit* ShareContent::unitForShareType(int32_t shareType) const {
    auto found = units_.find(shareType);
    return found == units_.end() ? nullptr : &found->second;
}

void ShareContent::addInstagramUnitWithTitle_image(NSObjectPtr title, NSObjectPtr image) {
    // Only title and image are overridden for Instagram; every other field falls through from the
    // content's own values.
    addUnit(ShareTypeInstagram, {{ShareFieldTitle, std::move(title)}, {ShareFieldImage, std::move(image)}});
}

void ShareContent::addVKontakteUnitWithMessage_attachments_url_groupId_friendsOnly_location(
    NSObjectPtr message, NSObjectPtr attachments, NSObjectPtr url, NSObjectPtr groupId, NSObjectPtr friendsOnly,
    NSObjectPtr location) {
    // The message goes under the content field and the attachments under the image field. A
    // nullptr in either leaves the content's own text or picture in place, since
    // fieldsForShareType skips empty values.
    addUnit(ShareTypeVKontakte, {{ShareFieldContent, std::move(message)},
                 {ShareFieldImage, std::move(attachments)},
                 {ShareFieldURL, std::move(url)},
                 {ShareFieldGroupId, std::move(groupId)},
                 {ShareFieldFriendsOnly, std::move(friendsOnly)},
                 {ShareFieldLocation, std::move(location)}});
}

void ShareContent::addQQUnitWithType_content_title_url_image(NSObjectPtr type, NSObjectPtr content, NSObjectPtr title,
                                                             NSObjectPtr url, NSObjectPtr image) {
    addUnit(ShareTypeQQ, {{ShareFieldMediaType, std::move(type)},
                 {ShareFieldContent, std::move(content)},
                 {ShareFieldTitle, std::move(title)},
                 {ShareFieldURL, std::move(url)},
                 {ShareFieldImage, std::move(image)}});
}

void ShareContent::addWeChatUnitForShareType_type_content_title_url_image_musicFileUrl_extInfo_fileData_emoticonData(
    int32_t shareType, NSObjectPtr type, NSObjectPtr content, NSObjectPtr title, NSObjectPtr url, NSObjectPtr image,
    NSObjectPtr musicFileUrl, NSObjectPtr extInfo, NSObjectPtr fileData, NSObjectPtr emoticonData) {
    // shareType is stored as given and never checked, so chat (22) and timeline (23) can hold
    // different units, and any other number also gets one.
    addUnit(shareType, {{ShareFieldMediaType, std::move(type)},
                        {ShareFieldContent, std::move(content)},
                        {ShareFieldTitle, std::move(title)},
                        {ShareFieldURL, std::move(url)},
                        {ShareFieldImage, std::move(image)},
                        {ShareFieldMusicFileURL, std::move(musicFileUrl)},
                        {ShareFieldExtInfo, std::move(extInfo)},
                        {ShareFieldFileData, std::move(fileData)},
                        {ShareFieldEmoticonData, std::move(emoticonData)}});
}

// The attachments are stored under the image field, so they replace the content's picture for
// mail. to, cc, bcc and isHTML add fields the content itself never has.
void ShareContent::addMailUnitWithSubject_content_isHTML_attachments_to_cc_bcc(NSObjectPtr subject, NSObjectPtr content,
                                                                              NSObjectPtr isHTML, NSObjectPtr attachments,
                                                                              NSObjectPtr to, NSObjectPtr cc,
                                                                              NSObjectPtr bcc) {
    // A mail's subject is its title.
    addUnit(ShareTypeMail, {{ShareFieldTitle, std::move(subject)},
                 {ShareFieldContent, std::move(content)},
                 {ShareFieldIsHTML, std::move(isHTML)},
                 {ShareFieldImage, std::move(attachments)},
                 {ShareFieldTo, std::move(to)},
                 {ShareFieldCc, std::move(cc)},
                 {ShareFieldBcc, std::move(bcc)}});
}

// Present optional strings become NSStrings, and absent ones give nullptr. The picture comes back
// as stored, possibly nullptr, and the media type is always present as an NSNumber. Any other name
// gives nullptr, so a marker on an added field such as isHTML resolves to nothing.
NSObjectPtr ShareContent::ownField(const std::string& name) const {
    auto text = [](const std::optional<std::string>& value) -> NSObjectPtr {
        return value ? NSString::stringWithString(*value) : nullptr;
    };
    if (name == ShareFieldContent) return text(content_);
    if (name == ShareFieldDefaultContent) return text(defaultContent_);
    if (name == ShareFieldImage) return image_;
    if (name == ShareFieldTitle) return text(title_);
    if (name == ShareFieldURL) return text(url_);
    if (name == ShareFieldDescription) return text(description_);
    if (name == ShareFieldMediaType) return NSNumber::numberWithInteger(mediaType_);
    return nullptr;
}

NSDictionary ShareContent::fieldsForShareType(int32_t shareType) const {
    NSDictionary fields;
    // Only present values are set, so the dictionary never holds a null. Each of these names is
    // set at most once.
    for (const char* name : {ShareFieldContent, ShareFieldDefaultContent, ShareFieldImage, ShareFieldTitle, ShareFieldURL,
                             ShareFieldDescription, ShareFieldMediaType}) {
        if (auto value = ownField(name)) fields.setObject_forKey(value, name);
    }
    // The unit's pairs are applied in order, and a later pair for the same name wins. Example: the
    // content's title is "A" and it has no url; the QQ unit is {title: marker, url: marker,
    // content: nullptr}. Title resolves to "A", url resolves to nothing and removes nothing, and
    // content keeps the content's own text.
    if (const ShareUnit* unit = unitForShareType(shareType)) {
        for (const auto& [name, value] : *unit) {
            // Identity comparison of the shared pointers, not a comparison of values.
            NSObjectPtr resolved = value == ShareInheritMarker::marker() ? ownField(name) : value;
            if (resolved) {
                fields.setObject_forKey(resolved, name);
            } else if (value) {
                fields.removeObjectForKey(name); // inherits a value the content does not have
            }
        }
    }
    return fields;
}
