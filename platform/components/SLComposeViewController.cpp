/*
 * A compose sheet for a fixed table of four social services. Before its view loads the caller may
 * set the text and add images and links; once the view is loaded these setters refuse. buildPage
 * lays out an editable text view, the first picture beside it and the links below. post writes
 * service, text, title and links, with the first picture as PNG, into the outbox; post and cancel
 * both end in finish, which marks the sheet done, dismisses it when presented and calls the
 * completion handler on the main thread.
 */
#include "platform/components/SLComposeViewController.h"

#include "platform/components/ComponentAlert.h"
#include "platform/components/Outbox.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UITextView.h"

#include <algorithm>
#include <array>

namespace {

// One supported service: its type string, the localization key of its name and the name used when
// no translation exists.
struct Service {
    const char* type;
    const char* nameKey; // the same keys as the sharing component's network names
    const char* name;
};
constexpr std::array<Service, 4> kServices{{{SLServiceTypeTwitter, "ShareNetwork.twitter", "Twitter"},
                                            {SLServiceTypeFacebook, "ShareNetwork.facebook", "Facebook"},
                                            {SLServiceTypeSinaWeibo, "ShareNetwork.sinaweibo", "Sina Weibo"},
                                            {SLServiceTypeTencentWeibo, "ShareNetwork.tencentweibo", "Tencent Weibo"}}};

// Linear search by exact type string; an unknown type gives nullptr, which makes the service
// unavailable.
const Service* findService(const std::string& type) {
    for (const auto& service : kServices)
        if (type == service.type) return &service;
    return nullptr;
}

constexpr CGFloat kThumbnailSide = 72;
constexpr CGFloat kMargin = 10;
// The text's field: room for a few lines of typing beside the picture, and at most this much; a
// taller text scrolls.
constexpr CGFloat kMinTextHeight = 120, kMaxTextHeight = 200;

} // namespace

bool SLComposeViewController::isAvailableForServiceType(const std::string& serviceType) {
    return findService(serviceType) != nullptr;
}

std::shared_ptr<SLComposeViewController> SLComposeViewController::composeViewControllerForServiceType(
    const std::string& serviceType) {
    // An unknown service gives nullptr rather than a sheet.
    if (!isAvailableForServiceType(serviceType)) return nullptr;
    return std::make_shared<SLComposeViewController>(serviceType);
}

std::string SLComposeViewController::serviceDisplayName(const std::string& serviceType) {
    const Service* service = findService(serviceType);
    // An unknown type is shown as the type string itself.
    return service ? localizedText(service->nameKey, service->name) : serviceType;
}

SLComposeViewController::SLComposeViewController(std::string serviceType) : serviceType_(std::move(serviceType)) {}

bool SLComposeViewController::setInitialText(const std::string& text) {
    // Once the view is loaded the text view holds the text, so a change here would not show; the
    // call reports false instead.
    if (isViewLoaded()) return false;
    text_ = text;
    return true;
}

bool SLComposeViewController::addImage(const std::shared_ptr<UIImage>& image) {
    // Null images are refused. Several may be added, but only the first is shown and posted.
    if (isViewLoaded() || !image) return false;
    images_.push_back(image);
    return true;
}

bool SLComposeViewController::addURL(const std::shared_ptr<NSURL>& url) {
    // Links added before loading are each shown as a line under the text and posted in this order.
    if (isViewLoaded() || !url) return false;
    urls_.push_back(url);
    return true;
}

std::string SLComposeViewController::sheetHeading() const { return serviceDisplayName(serviceType_); }

std::vector<ComponentSheetViewController::SheetButton> SLComposeViewController::sheetButtons() {
    return {buttonCalling(localizedText("ComponentCancel", "Cancel"), "cancelButton", true, &SLComposeViewController::cancel),
            buttonCalling(localizedText("ComposePost", "Post"), "postButton", false, &SLComposeViewController::post)};
}

void SLComposeViewController::buildPage(UIView& page) {
    CGFloat y = 10;
    if (!title().empty()) y = addText(page, title(), y, 15, true, "titleLabel") + 6;
    // The text on the left, laid out at the width it has there (the view's own inset puts it in
    // line with the title and the links); the picture beside it on the right; the links under both.
    const CGFloat pageWidth = page.bounds().size.width, x = kMargin - UITextView::kTextInset;
    // With a picture the text narrows by 82, the thumbnail side plus one margin; without one it
    // runs to the right margin.
    const CGFloat textWidth = pageWidth - kMargin - x - (images_.empty() ? 0 : kThumbnailSide + kMargin);
    textView_ = addTextView(page, text_, CGRectMake(x, y, textWidth, kMinTextHeight), 16, kMaxTextHeight, "textView");
    // bottom becomes the lower of the text view and the thumbnail, so the links overlap neither.
    CGFloat bottom = CGRectGetMaxY(textView_->frame());
    if (!images_.empty()) {
        auto thumbnail = std::make_shared<UIImageView>(
            CGRectMake(pageWidth - kMargin - kThumbnailSide, y, kThumbnailSide, kThumbnailSide));
        thumbnail->setImage(images_.front());
        thumbnail->setContentMode(UIViewContentModeScaleAspectFit);
        page.addSubview(thumbnail);
        registerOutlet("pictureView", thumbnail);
        bottom = std::max(bottom, y + kThumbnailSide);
    }
    y = bottom + 12;
    for (const auto& url : urls_) y = addText(page, url->absoluteString(), y, 13) + 4;
}

void SLComposeViewController::viewWillAppear(bool animated) {
    // The base class runs first, so the sheet is set up before the text view takes the keyboard.
    ComponentSheetViewController::viewWillAppear(animated);
    // As the phone's own sheet: the keyboard is up on the text as soon as the sheet shows.
    if (textView_) textView_->becomeFirstResponder();
}

// Before the page is built this reports the initial text; afterwards, what the person has typed.
std::string SLComposeViewController::text() const { return textView_ ? textView_->text() : text_; }

void SLComposeViewController::post() {
    // A finished sheet ignores further presses of Post or Cancel.
    if (finished_) return;
    auto record = std::make_shared<NSDictionary>();
    record->setObject_forKey(NSString::stringWithString(serviceType_), kComposePostServiceKey);
    record->setObject_forKey(NSString::stringWithString(text()), kComposePostTextKey);
    if (!title().empty()) record->setObject_forKey(NSString::stringWithString(title()), kComposePostTitleKey);
    std::vector<NSObjectPtr> links;
    for (const auto& url : urls_) links.push_back(NSString::stringWithString(url->absoluteString()));
    record->setObject_forKey(std::make_shared<NSArray>(std::move(links)), kComposePostLinksKey);

    std::optional<OutboxPicture> picture;
    // Only the first image is posted, encoded as PNG.
    if (!images_.empty()) picture = OutboxPicture{"png", UIImagePNGRepresentation(images_.front())};
    std::string reason;
    std::optional<std::string> entry;
    // An empty PNG means encoding failed; the outbox is then not written, and the alert below
    // explains why.
    if (picture && picture->bytes.empty()) {
        reason = localizedText("ComposePictureNotEncoded", "the picture could not be encoded");
        NSLog("%s: %s; nothing was posted", sheetHeading().c_str(), reason.c_str());
    } else {
        // On failure OutboxWritePost leaves no entry and fills reason, which the alert shows.
        entry = OutboxWritePost(serviceType_, *record, picture, &reason);
    }
    if (!entry) {
        // The sheet stays with what the person wrote, to post again or cancel.
        ComponentShowAlert(localizedText("ComposeCannotPost", "Cannot Post"),
                           localizedText("ComposeNotSent", "The post to %@ was not sent: %@.", {sheetHeading(), reason}),
                           localizedText("ComponentOK", "OK"), "", nullptr);
        return;
    }
    // The sheet finishes only after the outbox accepted the post.
    outboxEntry_ = *entry;
    finish(SLComposeViewControllerResultDone);
}

void SLComposeViewController::cancel() {
    if (finished_) return;
    finish(SLComposeViewControllerResultCancelled);
}

void SLComposeViewController::finish(SLComposeViewControllerResult result) {
    // Set before dismissing, so presses that arrive while the sheet goes away are ignored.
    finished_ = true;
    if (presentingViewController()) dismissViewControllerAnimated_completion(true, nullptr);
    // The handler is the caller's; it is called on the main thread whatever thread this runs on.
    auto handler = completion_;
    if (!handler) return;
    performOnMainThread([handler, result] { handler(result); }, true);
}
