#pragma once
// The system compose sheet: a screen, presented modally, on which the user posts a text with a
// picture and links to one service. The text starts as the initial text and is the person's to
// edit: it has focus when the sheet appears (the caret at its end), wraps beside the picture and
// scrolls when it grows taller than its field. Post hands the post on and reports result 1
// (done), Cancel (or Escape) reports 0 (cancelled); either way the sheet takes itself down.
//
// On this machine a post goes to the outbox (Outbox.h): an entry for the service holding the text
// as edited, the title, links and picture. A post that cannot be written reports nothing: the
// sheet stays up with an alert saying so, and the person may post again or cancel.
//
//   auto sheet = SLComposeViewController::composeViewControllerForServiceType(SLServiceTypeTwitter);
//   sheet->setInitialText("text");
//   sheet->addImage(picture);
//   sheet->addURL(NSURL::URLWithString("https://example.org/"));
//   presentViewController_animated_completion(sheet, true, nullptr);
//   sheet->setCompletionHandler([](SLComposeViewControllerResult result) { ... });
//
// Main thread: the completion handler runs on the main thread.
#include "platform/components/ComponentSheet.h"
#include "platform/foundation/NSURL.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class UIImage;
class UITextView;

using SLComposeViewControllerResult = int32_t;
inline constexpr SLComposeViewControllerResult SLComposeViewControllerResultCancelled = 0;
inline constexpr SLComposeViewControllerResult SLComposeViewControllerResultDone = 1;

// Service types; the value names the service's outbox entries.
inline constexpr const char* SLServiceTypeTwitter = "twitter";
inline constexpr const char* SLServiceTypeFacebook = "facebook";
inline constexpr const char* SLServiceTypeSinaWeibo = "sinaweibo";
inline constexpr const char* SLServiceTypeTencentWeibo = "tencentweibo";

// Keys of a post's record in the outbox.
inline constexpr const char* kComposePostServiceKey = "service";
inline constexpr const char* kComposePostTextKey = "text";
inline constexpr const char* kComposePostTitleKey = "title";
inline constexpr const char* kComposePostLinksKey = "links";

class SLComposeViewController : public ComponentSheetViewController {
public:
    using CompletionHandler = std::function<void(SLComposeViewControllerResult result)>;

    // True for the four service types above.
    static bool isAvailableForServiceType(const std::string& serviceType);
    // A new sheet for the service; nullptr for a service that is not available.
    static std::shared_ptr<SLComposeViewController> composeViewControllerForServiceType(const std::string& serviceType);
    // The service's name as the sheet shows it, in the language of the run ("Twitter", "Sina Weibo"...).
    static std::string serviceDisplayName(const std::string& serviceType);

    explicit SLComposeViewController(std::string serviceType);

    const std::string& serviceType() const { return serviceType_; }
    // Each returns whether the sheet took the value (false once the sheet is on screen, and for a
    // nil picture or link).
    bool setInitialText(const std::string& text);
    bool addImage(const std::shared_ptr<UIImage>& image);
    bool addURL(const std::shared_ptr<NSURL>& url);
    const std::string& initialText() const { return text_; }
    // The text the person has made of it (the initial text until the sheet is shown).
    std::string text() const;
    const std::vector<std::shared_ptr<UIImage>>& images() const { return images_; }
    const std::vector<std::shared_ptr<NSURL>>& urls() const { return urls_; }

    void setCompletionHandler(CompletionHandler handler) { completion_ = std::move(handler); }

    // The person's two choices (what the Post and Cancel buttons do).
    void post();
    void cancel();
    // The outbox entry the last post wrote ("" before a post).
    const std::string& outboxEntry() const { return outboxEntry_; }

    std::string description() const override { return "<SLComposeViewController " + serviceType_ + ">"; }
    void viewWillAppear(bool animated) override;

protected:
    std::string sheetHeading() const override;
    std::vector<SheetButton> sheetButtons() override;
    void buildPage(UIView& page) override;

private:
    void finish(SLComposeViewControllerResult result);

    std::string serviceType_;
    std::string text_;
    std::vector<std::shared_ptr<UIImage>> images_;
    std::vector<std::shared_ptr<NSURL>> urls_;
    std::shared_ptr<UITextView> textView_;
    CompletionHandler completion_;
    std::string outboxEntry_;
    bool finished_ = false;
};
