/*
 * Builds the share screen as a scroll view of seven flat buttons, each with an icon, laid out from
 * one table and wired to its action: saving the share image, sharing, rating, the feedback mail
 * and a store sheet. viewDidLoad reads the share image from the global data once, and
 * requireShareImage guards every action that needs it. On load a rate prompt appears while a
 * stored flag is set; rateMe clears that flag. Compose sheets, the mail composer and the store
 * sheet are presented on this screen and report back through completion handlers or delegate
 * methods, which show alerts.
 */
#include "share/IntroductionViewController.h"

#include "app/BarCaptions.h"
#include "app/GlobalData.h"
#include "platform/components/ComponentSettings.h"
#include "platform/components/MailAddress.h"
#include "platform/components/PhotoAlbum.h"
#include "platform/components/SLComposeViewController.h"
#include "platform/components/UIFlatButton.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIScrollView.h"

#include <cstdlib>
#include <optional>
#include <vector>

namespace {

using Action = void (IntroductionViewController::*)();

// One row of the screen: its button's place and look, what it fires and its icon.
struct Row {
    // Pointer to the screen's member that keeps the row's button; makeRows assigns it through this
    // pointer.
    std::shared_ptr<UIFlatButton> IntroductionViewController::*field;
    // Registered as the button's outlet, and with "Icon" appended for its icon.
    const char* outlet;
    // The row's top in scroll-view points; rows sit 60 apart, from 80 to 440.
    CGFloat y;
    std::optional<CGFloat> depth; // none: the button's own default
    bool warm;                    // orange face (rows 5 to 7), else blue
    // Picture for the normal state, over the transparent face colour.
    const char* background;
    std::string caption;
    // Shows touch when highlighted; true for rows 1 to 4.
    bool glow;
    // Fired on touch down.
    Action action;
    const char* icon;
    // Where the icon sits; its size comes from its picture.
    CGPoint iconOrigin;
};

// Every button shares x, width and height; only y differs.
constexpr CGFloat kRowX = 60, kRowWidth = 200, kRowHeight = 48;

// Rows 2 to 4 follow the language mode.
std::vector<Row> rowTable(bool f) {
    using C = IntroductionViewController;
    // f chooses rows 2 to 4: row 2 is Sina Weibo either way, but uses the compose sheet in foreign
    // mode and the component otherwise; row 3 is Facebook or Tencent Weibo, and row 4 is Twitter
    // or WeChat session.
    return {
        {&C::savebutton, "savebutton", 80, std::nullopt, false, "bj_btn.png", NSLocalizedString("savealbum"), true,
         &C::saveImage, "album.png", {69, 89}},
        {&C::sinabutton, "sinabutton", 140, 6, false, "xg_btn.png", NSLocalizedString("shharesina"), true,
         f ? &C::sendtoWeibo : &C::shareToSinaWeiboClickHandler, "SHKSinaWeibo_icon.png", {67, 145}},
        {&C::facebookbutton, "facebookbutton", 200, 6, false, "bj_btn.png",
         f ? NSLocalizedString("sharefacebook") : "分享到腾讯微博", true,
         f ? &C::shareToFacebookClickHandler : &C::shareToTencentWeiboClickHandler,
         f ? "Sharing-FollowMe-Facebook.png" : "mini_icon_qqweibo.png", f ? CGPoint{71, 211} : CGPoint{71, 210}},
        {&C::twitterbutton, "twitterbutton", 260, 6, false, "xc_btn.png",
         f ? NSLocalizedString("sharetwitter") : "分享到微信", true,
         f ? &C::sendtotwitter : &C::shareToWeixinSessionClickHandler,
         f ? "Sharing-FollowMe-Twitter.png" : "mini_icon_weixin.png", f ? CGPoint{67, 269} : CGPoint{69, 269}},
        {&C::ratemebutton, "ratemebutton", 320, 6, true, "xp_btn.png", NSLocalizedString("encourage"), false,
         &C::rateMe, "rate.png", {67, 329}},
        {&C::feedbackbutton, "feedbackbutton", 380, 7, true, "bj_btn.png", NSLocalizedString("feedback"), false,
         &C::sendEMail, "feedback.png", {67, 389}},
        {&C::mebutton, "mebutton", 440, 7, true, "xc_btn1.png", NSLocalizedString("More App"), false,
         &C::moreappbutton, "appstore.png", {67, 446}},
    };
}

// Takes 0 to 255 channels and divides each by 255, so 243 becomes about 0.953.
std::shared_ptr<UIColor> rgba(CGFloat r, CGFloat g, CGFloat b) {
    // Every row colour is fully transparent: the row is seen through its background picture.
    return UIColor::colorWithRed_green_blue_alpha(r / 255, g / 255, b / 255, 0);
}

// A setting of the share screen, e.g. "ShareFeedbackAddress".
std::string shareSetting(const char* name) { return ComponentSettings::shared().stringForKeyPath(name); }

// One Ok button, no delegate.
void showCompletionAlert(const char* title, const char* message) {
    auto alert = std::make_shared<UIAlertView>(title, message, nullptr, "Ok", std::vector<std::string>{});
    alert->show();
}

} // namespace

// strtod reads the longest leading number, so "7.0.3" gives 7.0 and "10.2" gives 10.2; text with
// no leading number leaves end at the start and gives 0.
double leadingVersionNumber(const std::string& version) {
    const char* text = version.c_str();
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    return end == text ? 0 : value;
}

// Versions from 7.0 up get the short app link, and earlier or unparsable versions the reviews-page
// link; both end with the rated item's identifier.
std::string ratingLinkForSystemVersion(const std::string& systemVersion) {
    const std::string id = std::to_string(kRatedItemIdentifier);
    if (leadingVersionNumber(systemVersion) >= 7.0) return "itms-apps://itunes.apple.com/app/id" + id;
    return "itms-apps://ax.itunes.apple.com/WebObjects/MZStore.woa/wa/viewContentsUserReviews?type=Purple+Software&id=" +
           id;
}

IntroductionViewController::IntroductionViewController() = default;

// ---- Screen ----

void IntroductionViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(UIColor::colorWithPatternImage(UIImage::imageNamed("home_bg-5682.png")));

    const CGRect screen = UIScreen::mainScreen()->bounds();
    const CGFloat W = screen.size.width, H = screen.size.height;
    // Fills the screen's bounds and resizes with the root view.
    scrollView_ = std::make_shared<UIScrollView>(CGRectMake(0, 0, W, H));
    scrollView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    registerOutlet("scrollView", scrollView_);

    // Read once, on load; requireShareImage tests this member, so an image set in the global data
    // later is not seen.
    shareImage_ = GlobalData::shareData()->shareImage();

    // The appearance proxy sets the disabled face and side colours of flat buttons.
    UIFlatButton::appearance().setFaceColor_forState(UIColor::colorWithWhite_alpha(0.75, 1), UIControlStateDisabled);
    UIFlatButton::appearance().setSideColor_forState(UIColor::colorWithWhite_alpha(0.55, 1), UIControlStateDisabled);

    // Needs scrollView_ made first, since the rows are added to it.
    makeRows(*scrollView_);

    // Always 20 points taller than the screen, so the rows always give a little when dragged.
    scrollView_->setContentSize(CGSizeMake(W, H + 20));
    root->addSubview(scrollView_);

    // Runs last, once the rows are in place.
    showRatePromptIfDue();
}

void IntroductionViewController::makeRows(UIScrollView& scroll) {
    // isForeignMode is read once per call, and that mode fixes the captions and actions until the
    // next load.
    for (const Row& row : rowTable(isForeignMode())) {
        auto button = std::make_shared<UIFlatButton>(CGRectMake(kRowX, row.y, kRowWidth, kRowHeight));
        // Row 1 has no depth and keeps the button's default.
        if (row.depth) button->setDepth(*row.depth);
        // Orange face for the warm rows, blue for the rest; every side uses the same colour.
        button->setFaceColor(row.warm ? rgba(243, 152, 0) : rgba(86, 161, 217));
        button->setSideColor(rgba(170, 105, 0));
        button->setBackgroundImage_forState(UIImage::imageNamed(row.background), UIControlStateNormal);
        button->titleLabel()->setFont(UIFont::boldSystemFontOfSize(16));
        button->setTitleColor_forState(UIColor::whiteColor(), UIControlStateNormal);
        button->setTitle_forState(row.caption, UIControlStateNormal);
        button->setShowsTouchWhenHighlighted(row.glow);
        button->addTarget_action_forControlEvents(this, row.action, UIControlEventTouchDown);
        scroll.addSubview(button);
        // Stores the button in the row's member, so the actions can reach it later.
        this->*row.field = button;
        registerOutlet(row.outlet, button);

        // A missing picture gives an empty icon at its place.
        auto picture = UIImage::imageNamed(row.icon);
        auto icon = std::make_shared<UIImageView>(picture);
        // The frame takes the picture's own size at the row's icon origin, e.g. (69, 89) for row
        // 1.
        icon->setFrame({row.iconOrigin, picture ? picture->size() : CGSizeZero});
        scroll.addSubview(icon);
        registerOutlet(std::string(row.outlet) + "Icon", icon);
    }
}

// With no share image, shows the noshareimage alert and returns false; every share and save path
// asks here first.
bool IntroductionViewController::requireShareImage() {
    if (shareImage_) return true;
    alertWithTitle_msg("", NSLocalizedString("noshareimage"));
    return false;
}

void IntroductionViewController::showDialog() {
    // Shows nothing while alertView_ is null.
    if (alertView_) alertView_->show();
}

// ---- Row 1 ----

void IntroductionViewController::saveImage() {
    if (!requireShareImage()) return;
    // Silent to the person either way; a failure leaves its line on the log.
    UIImageWriteToSavedPhotosAlbum(shareImage_);
}

// ---- Rate prompt ----

void IntroductionViewController::showRatePromptIfDue() {
    auto defaults = NSUserDefaults::standardUserDefaults();
    // The first launch sets both flags, so the prompt shows on the first load and on each load
    // after that until rateMe clears it.
    if (!defaults->boolForKey(kShareEverLaunchedKey)) {
        defaults->setBool_forKey(true, kShareEverLaunchedKey);
        defaults->setBool_forKey(true, kShareRatePromptKey);
    }
    if (!defaults->boolForKey(kShareRatePromptKey)) return;
    auto self = std::static_pointer_cast<IntroductionViewController>(shared_from_this());
    // The screen is the alert's delegate; the later button has index 0 and the go button index 1.
    auto alert = std::make_shared<UIAlertView>(NSLocalizedString("ratetitle"), NSLocalizedString("ratecontent"), self,
                                               NSLocalizedString("ratelater"),
                                               std::vector<std::string>{NSLocalizedString("go")});
    alert->setBackgroundColor(UIColor::groupTableViewBackgroundColor());
    alert->show();
}

void IntroductionViewController::alertView_clickedButtonAtIndex(const std::shared_ptr<UIAlertView>&,
                                                                int32_t buttonIndex) {
    // Only go rates; the later button leaves the flag set, so the prompt comes back on the next
    // load.
    if (buttonIndex == 1) rateMe();
}

void IntroductionViewController::rateMe() {
    // The flag is cleared before the link is opened.
    NSUserDefaults::standardUserDefaults()->setBool_forKey(false, kShareRatePromptKey);
    const std::string link = ratingLinkForSystemVersion(UIDevice::currentDevice()->systemVersion());
    UIApplication::sharedApplication()->openURL(NSURL::URLWithString(link));
}

// ---- Compose sheets ----

void IntroductionViewController::presentComposeSheet(const std::string& serviceType, const std::string& text,
                                                     const std::vector<std::string>& links, const std::string& title,
                                                     std::function<void(int32_t)> completion) {
    if (!requireShareImage()) return;
    // Null when the system has no sheet for the service; the action then only logs.
    slComposerSheet = SLComposeViewController::composeViewControllerForServiceType(serviceType);
    if (!slComposerSheet) {
        NSLog("Share: no compose sheet for %s on this system", serviceType.c_str());
        return;
    }
    slComposerSheet->setInitialText(text);
    slComposerSheet->addImage(shareImage_);
    for (const auto& link : links) slComposerSheet->addURL(NSURL::URLWithString(link));
    // An empty title leaves the sheet's own title in place.
    if (!title.empty()) slComposerSheet->setTitle(title);
    presentViewController_animated_completion(slComposerSheet, true, nullptr);
    // The completion is set after presenting.
    slComposerSheet->setCompletionHandler(std::move(completion));
}

void IntroductionViewController::sendtotwitter() {
    // A fixed initial text, with the share-content string as its one link.
    presentComposeSheet(SLServiceTypeTwitter, "Brambleworks", {NSLocalizedString("sharecontent")}, "",
                        &IntroductionViewController::twitterSheetCompletion);
}

void IntroductionViewController::sendtoWeibo() {
    // A tag as text, two links and a fixed title.
    presentComposeSheet(SLServiceTypeSinaWeibo, "#Pellora#",
                        {NSLocalizedString("download"), NSLocalizedString("sharecontent")}, "来自Pellora",
                        &IntroductionViewController::weiboSheetCompletion);
}

void IntroductionViewController::sendtoFacebook() {
    presentComposeSheet(SLServiceTypeFacebook, NSLocalizedString("sharecontent"), {NSLocalizedString("download")}, "",
                        &IntroductionViewController::facebookSheetCompletion);
}

void IntroductionViewController::twitterSheetCompletion(int32_t result) {
    NSLog("start completion block");
    if (result == SLComposeViewControllerResultDone)
        performOnMainThread([] { showCompletionAlert("Twitter Message", "Post Successfull"); }, false);
}

void IntroductionViewController::weiboSheetCompletion(int32_t result) {
    NSLog("start completion block");
    if (result == SLComposeViewControllerResultDone)
        performOnMainThread([] { showCompletionAlert("微博信息", "发送成功"); }, false);
}

void IntroductionViewController::facebookSheetCompletion(int32_t result) {
    NSLog("start completion block");
    if (result == SLComposeViewControllerResultDone)
        performOnMainThread([] { showCompletionAlert("Facebook Message", "Post Successfull"); }, false);
}

void IntroductionViewController::showLeaveAppMessage() {
    // Opens the link stored under the ShareMakerWeiboPage setting.
    UIApplication::sharedApplication()->openURL(NSURL::URLWithString(shareSetting("ShareMakerWeiboPage")));
}

// ---- Feedback mail ----

void IntroductionViewController::sendEMail() {
    // The in-app composer when the device can send mail, else a mailto link.
    if (MFMailComposeViewController::canSendMail())
        displayComposerSheet();
    else
        launchMailAppOnDevice();
}

void IntroductionViewController::displayComposerSheet() {
    auto composer = std::make_shared<MFMailComposeViewController>();
    // The screen is the composer's delegate, so the finish handler below gets its result.
    composer->setMailComposeDelegate(std::static_pointer_cast<IntroductionViewController>(shared_from_this()));
    composer->setSubject(NSLocalizedString("feedback"));
    // The one recipient comes from the ShareFeedbackAddress setting.
    composer->setToRecipients({shareSetting("ShareFeedbackAddress")});
    composer->setMessageBody_isHTML(NSLocalizedString("emailbody"), true);
    presentViewController_animated_completion(composer, true, nullptr);
}

void IntroductionViewController::launchMailAppOnDevice() {
    // The address comes from a settings file: only a plain one goes into the link, encoded so that
    // it can add no field of its own to it.
    const std::string address = mailtoAddress(shareSetting("ShareMailLinkAddress"));
    // mailtoAddress gives an empty string for a setting it rejects, and then nothing opens.
    if (address.empty()) {
        NSLog("Feedback: the mail link's address setting is not a plain mail address; no link opened");
        return;
    }
    // The fixed query is percent-escaped as a whole and appended after the address.
    const std::string link = "mailto:" + address + stringByAddingPercentEscapes("?subject=my email!&body=email body!");
    UIApplication::sharedApplication()->openURL(NSURL::URLWithString(link));
}

void IntroductionViewController::mailComposeController_didFinishWithResult_error(
    const std::shared_ptr<MFMailComposeViewController>&, MFMailComposeResult result, const NSObjectPtr&) {
    // Saved, Sent and Failed each show their own alert; any other result shows none, and the
    // composer is dismissed in every case.
    switch (result) {
    case MFMailComposeResultSaved: alertWithTitle_msg("", NSLocalizedString("mailsavesucess")); break;
    case MFMailComposeResultSent: alertWithTitle_msg("", NSLocalizedString("mailsendsucess")); break;
    case MFMailComposeResultFailed: alertWithTitle_msg("", NSLocalizedString("mailmailsendfailed")); break;
    default: break;
    }
    dismissViewControllerAnimated_completion(true, nullptr);
}

void IntroductionViewController::alertWithTitle_msg(const std::string& title, const std::string& msg) {
    // One button, titled with the buttonTitle string, and no delegate.
    auto alert = std::make_shared<UIAlertView>(title, msg, nullptr, NSLocalizedString("buttonTitle"),
                                               std::vector<std::string>{});
    alert->show();
}

// ---- More applications ----

void IntroductionViewController::moreappbutton() { openAppWithIdentifier(kMoreAppItemIdentifier); }

void IntroductionViewController::openAppWithIdentifier(const std::string& identifier) {
    // The screen is the store sheet's delegate, so productViewControllerDidFinish dismisses it.
    auto sheet = std::make_shared<SKStoreProductViewController>();
    auto self = std::static_pointer_cast<IntroductionViewController>(shared_from_this());
    sheet->setDelegate(self);
    NSDictionary parameters{{SKStoreProductParameterITunesItemIdentifier, NSString::stringWithString(identifier)}};
    // storeProductLoadCompletion: holds the screen and the sheet until the store has answered.
    sheet->loadProductWithParameters_completionBlock(parameters, [self, sheet](bool loaded, const NSObjectPtr&) {
        // The sheet is presented only once the product has loaded; a failed load presents nothing.
        if (loaded) self->presentViewController_animated_completion(sheet, true, nullptr);
    });
}

// Called when the person closes the store sheet; the sheet dismisses itself.
void IntroductionViewController::productViewControllerDidFinish(
    const std::shared_ptr<SKStoreProductViewController>& controller) {
    // storeSheetDismissCompletion does nothing.
    controller->dismissViewControllerAnimated_completion(true, [] {});
}
