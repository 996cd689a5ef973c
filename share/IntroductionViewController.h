#pragma once
// The share screen: seven rows in a vertical scroll view that take the finished picture (copied
// from GlobalData when the view loads) to the photo album, to three networks chosen by the
// language mode, to a rating of the application, to a feedback mail and to the maker's other
// application. Each visit makes a new screen; it asks for a rating each time it is opened until
// the person has once gone to the rating page.
//
// Rows fire on touch down. Rows 2 to 4 in Chinese mode go through the social-sharing component
// (IntroductionViewController+Share.cpp); in English mode rows 2 and 4 open the system compose
// sheets. A row that sends the picture, used before any picture was made, says so in an alert
// and writes nothing.
//
// Fields that the screen's other source files read and write are public members with their
// own names; properties have name() / setName(value) accessors. Main thread.
#include "platform/components/MFMailComposeViewController.h"
#include "platform/components/ShareContent.h"
#include "platform/components/SKStoreProductViewController.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIViewController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class AppDelegate;
class SLComposeViewController;
class UIBarButtonItem;
class UIFlatButton;
class UIImage;
class UIScrollView;

// The product's store item, and the maker's other item shown by the last row.
inline constexpr int64_t kRatedItemIdentifier = 900000001;
inline constexpr const char* kMoreAppItemIdentifier = "900000002";

// User-defaults flags of the rate prompt.
inline constexpr const char* kShareEverLaunchedKey = "everLaunched12";
inline constexpr const char* kShareRatePromptKey = "firstLaunch12";

// The leading number of a version text: "7.0.4" reads 7.0, "10.3" reads 10.3, junk reads 0.
double leadingVersionNumber(const std::string& version);

// The rating link for a system version: the store's page link from 7.0 on, the older
// review-page link before.
std::string ratingLinkForSystemVersion(const std::string& systemVersion);

class IntroductionViewController : public UIViewController,
                                   public UIAlertViewDelegate,
                                   public MFMailComposeViewControllerDelegate,
                                   public SKStoreProductViewControllerDelegate {
public:
    IntroductionViewController();

    // ---- Fields, in declaration order ----
    std::shared_ptr<UIImage> shareImage_;
    std::shared_ptr<UIFlatButton> savebutton;
    std::shared_ptr<UIFlatButton> sinabutton;
    std::shared_ptr<UIFlatButton> facebookbutton;
    std::shared_ptr<UIFlatButton> twitterbutton;
    std::shared_ptr<UIFlatButton> ratemebutton;
    std::shared_ptr<UIFlatButton> feedbackbutton;
    std::shared_ptr<UIFlatButton> mebutton;
    std::shared_ptr<SLComposeViewController> slComposerSheet;

    // ---- Properties ----
    const std::shared_ptr<UIImage>& shareImage() const { return shareImage_; }
    void setShareImage(std::shared_ptr<UIImage> image) { shareImage_ = std::move(image); }
    const std::string& urlString() const { return urlString_; }
    void setUrlString(std::string url) { urlString_ = std::move(url); }
    const std::shared_ptr<UIBarButtonItem>& moreShareButton() const { return moreShareButton_; }
    void setMoreShareButton(std::shared_ptr<UIBarButtonItem> item) { moreShareButton_ = std::move(item); }
    const std::shared_ptr<UIAlertView>& alertView() const { return alertView_; }
    void setAlertView(std::shared_ptr<UIAlertView> alert) { alertView_ = std::move(alert); }
    // The scroll view holding the rows (nullptr before the view loads).
    const std::shared_ptr<UIScrollView>& scrollView() const { return scrollView_; }

    // ---- Screen ----
    void viewDidLoad() override;
    void didReceiveMemoryWarning() override {}

    // ---- Row 1: save to the photo album ----
    void saveImage();

    // ---- Rate prompt and rating link ----
    void rateMe();
    void alertView_clickedButtonAtIndex(const std::shared_ptr<UIAlertView>& alertView, int32_t buttonIndex) override;

    // ---- System compose sheets ----
    void sendtotwitter();
    void sendtoWeibo();
    void sendtoFacebook();
    void showLeaveAppMessage();
    static void twitterSheetCompletion(int32_t result);
    static void weiboSheetCompletion(int32_t result);
    static void facebookSheetCompletion(int32_t result);
    // Makes a compose sheet for the service into slComposerSheet with the text, the picture, the
    // links (a text that forms no valid link gives none) and the title (none when empty),
    // presents it and sets its completion.
    void presentComposeSheet(const std::string& serviceType, const std::string& text,
                             const std::vector<std::string>& links, const std::string& title,
                             std::function<void(int32_t)> completion);

    // ---- Feedback mail ----
    void sendEMail();
    void displayComposerSheet();
    void launchMailAppOnDevice();
    void mailComposeController_didFinishWithResult_error(const std::shared_ptr<MFMailComposeViewController>& controller,
                                                         MFMailComposeResult result, const NSObjectPtr& error) override;
    // A one-button alert (the localized "buttonTitle"); an empty title or message shows none.
    void alertWithTitle_msg(const std::string& title, const std::string& msg);

    // ---- More applications ----
    void moreappbutton();
    void openAppWithIdentifier(const std::string& identifier);
    void productViewControllerDidFinish(const std::shared_ptr<SKStoreProductViewController>& controller) override;

    // ---- Paths through the social-sharing component (IntroductionViewController+Share.cpp) ----
    // Never set: the styling delegate read through it is always empty.
    std::shared_ptr<AppDelegate> _appDelegate;
    std::shared_ptr<ShareViewDelegate> stylingDelegate() const;

    // One action per network; those with a sender anchor the iPad popover to it (QQ ignores it).
    void shareToSinaWeiboClickHandler();
    // From system 7.0 the system compose sheet, before it the component.
    void shareToTencentWeiboClickHandler();
    void tencentWeiboSheetCompletion(int32_t result);
    void shareToWeixinSessionClickHandler();
    void shareToFacebookClickHandler();
    void shareByMailClickHandler();
    void shareToQQFriendClickHandler(const std::shared_ptr<NSObject>& sender);
    void shareToQQSpaceClickHandler(const std::shared_ptr<NSObject>& sender);
    void shareToWeixinTimelineClickHandler();
    void shareToTwitterClickHandler();
    // SMS, print and copy: no network serves them, so nothing is shown or sent.
    void shareBySMSClickHandler(const std::shared_ptr<NSObject>& sender);
    void airPrintShareContent();
    void copyShareContent();

    // The more-networks picker: units for five networks, four items that share straight away.
    void noneUIShareAllButtonClickHandler();
    void MoreShareButton(const std::shared_ptr<NSObject>& sender);
    // A picker item's tap: shares the content (with its unit) directly, family-B console line.
    static std::function<void()> customShareItemHandler(int32_t shareType, std::shared_ptr<ShareContent> content,
                                                        std::shared_ptr<ShareAuthOptions> authOptions);

    // Following the maker's Sina Weibo account; the outcome shows in an alert.
    void followSinaWeiboClickHandler();
    static void followResultHandler(int32_t state, const NSObjectPtr& userInfo, const std::shared_ptr<ShareError>& error);
    // A picker with one item that shares straight to Tencent Weibo.
    void shareTenectWeibo();
    // Sample shares with placeholder texts, offered to every connected network.
    void sharepinterest();
    void shareGifPicClickHandler(const std::shared_ptr<NSObject>& sender);

    // Shows the custom alert held by alertView (none: nothing), without animation.
    void showDialog();

    // True when there is a picture to send; otherwise tells the person in a one-button alert
    // (the localized "noshareimage") and answers false, so the row writes nothing.
    bool requireShareImage();

    std::string description() const override { return "<IntroductionViewController>"; }

private:
    void makeRows(UIScrollView& scroll);
    void showRatePromptIfDue();

    std::string urlString_;
    std::shared_ptr<UIBarButtonItem> moreShareButton_;
    std::shared_ptr<UIAlertView> alertView_;
    std::shared_ptr<UIScrollView> scrollView_;
};
