/*
 * Builds the sharing component's screens in code, with absolute frames worked out from the main
 * screen's size. These are an edit view for the text and picture to send, an authorisation page
 * and a bottom picker grid. Each controller keeps the callbacks it was given and calls them from
 * its buttons, bar items and the accessibility escape. None of these methods dismisses a
 * controller, so that is left to the callbacks. Key views are registered under outlet names. The
 * file also finds the key window's top controller to present from, and shows a short status label
 * on the key window that a timer later removes.
 */
#include "platform/components/SocialSharingViews.h"

#include "platform/components/ComponentSheet.h"
#include "platform/components/SocialSharing.h"
#include "platform/components/SocialSharingAccounts.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UITextView.h"
#include "platform/ui/UIToolbar.h"
#include "platform/ui/UIWindow.h"

#include <algorithm>

namespace {

// Content starts below a bar of this height, so the edit view's first row sits at 44 + 12 = 56.
constexpr CGFloat kBarHeight = 44;
constexpr CGFloat kMargin = 12;

// Every layout here uses the main screen's size, not the size of the controller's own view.
CGSize screenSize() { return UIScreen::mainScreen()->bounds().size; }

// Returns the label after adding it, so callers can register it as an outlet or change it further.
std::shared_ptr<UILabel> addLabel(UIView& parent, CGRect frame, const std::string& text, std::shared_ptr<UIFont> font,
                                  std::shared_ptr<UIColor> color, int32_t lines = 1,
                                  NSTextAlignment alignment = NSTextAlignmentLeft) {
    auto label = std::make_shared<UILabel>(frame);
    label->setText(text);
    label->setFont(std::move(font));
    label->setTextColor(std::move(color));
    label->setNumberOfLines(lines);
    label->setTextAlignment(alignment);
    label->setBackgroundColor(UIColor::clearColor());
    parent.addSubview(label);
    return label;
}

// The component's mark, a line across the screen at top (by default near the screen's bottom).
void addPoweredBy(UIView& parent, bool hidden, CGFloat top = screenSize().height - 24) {
    if (hidden) return;
    addLabel(parent, CGRectMake(0, top, screenSize().width, 16),
             localizedText("SharePoweredBy", "Powered by the sharing component"), UIFont::systemFontOfSize(11),
             UIColor::grayColor(), 1, NSTextAlignmentCenter);
}

// A prominent button has white text on a blue fill; any other has blue text on light grey.
std::shared_ptr<UIButton> addPageButton(UIView& parent, CGRect frame, const std::string& caption, bool prominent,
                                        std::function<void()> action) {
    auto button = std::make_shared<UIButton>(frame);
    button->setTitle_forState(caption, UIControlStateNormal);
    button->titleLabel()->setFont(UIFont::boldSystemFontOfSize(17));
    button->setTitleColor_forState(prominent ? UIColor::whiteColor() : UIColor::colorWithRed_green_blue_alpha(0, 0.48, 1, 1),
                                   UIControlStateNormal);
    button->setBackgroundColor(prominent ? UIColor::colorWithRed_green_blue_alpha(0, 0.48, 1, 1)
                                         : UIColor::colorWithWhite_alpha(0.92, 1));
    button->layer()->setCornerRadius(8);
    button->addHandler_forControlEvents([action = std::move(action)](const std::shared_ptr<NSObject>&) { action(); },
                                        UIControlEventTouchUpInside);
    parent.addSubview(button);
    return button;
}

std::shared_ptr<UIBarButtonItem> barItem(const std::string& caption, std::function<void()> action) {
    auto item = UIBarButtonItem::itemWithTitle(caption, UIBarButtonItemStyleBordered);
    item->setHandler([action = std::move(action)](const std::shared_ptr<NSObject>&) { action(); });
    return item;
}

// Gives an empty string when the field is absent or is not a string.
std::string textField(const NSDictionary& fields, const char* key) {
    auto value = fields.objectForKeyAs<NSString>(key);
    return value ? value->string() : "";
}

} // namespace

// ---- Edit view ----

ShareEditViewController::ShareEditViewController(int32_t shareType, NSDictionary fields, bool powerByHidden,
                                                 bool showKeyboardOnAppear,
                                                 std::function<void(const std::string&)> onSend,
                                                 std::function<void()> onCancel)
    : shareType_(shareType), fields_(std::move(fields)), powerByHidden_(powerByHidden),
      showKeyboardOnAppear_(showKeyboardOnAppear), onSend_(std::move(onSend)), onCancel_(std::move(onCancel)) {
    setTitle(SocialSharing::networkNameWithType(shareType));
    auto item = navigationItem();
    // Send reads text() at the moment of the tap, so edits made in the text view are what gets
    // sent.
    item->setLeftBarButtonItem(barItem(localizedText("ComponentCancel", "Cancel"), [this] { onCancel_(); }));
    item->setRightBarButtonItem(barItem(localizedText("ComponentSend", "Send"), [this] { onSend_(text()); }));
}

std::string ShareEditViewController::text() const {
    // Until viewDidLoad creates the text view, the content field from fields_ stands in for the
    // text.
    return textView_ ? textView_->text() : textField(fields_, ShareFieldContent);
}

void ShareEditViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    // The keyboard is raised only when asked for and once the view is loaded.
    if (showKeyboardOnAppear_ && textView_) textView_->becomeFirstResponder();
}

bool ShareEditViewController::accessibilityPerformEscape() {
    // Escape counts as Cancel, and true reports it as handled.
    onCancel_();
    return true;
}

void ShareEditViewController::viewDidLoad() {
    auto root = view();
    const CGSize size = screenSize();
    root->setBackgroundColor(UIColor::whiteColor());

    CGFloat y = kBarHeight + kMargin;
    auto icon = std::make_shared<UIImageView>(SocialSharing::networkIconWithType(shareType_));
    icon->setFrame(CGRectMake(kMargin, y, 40, 40));
    root->addSubview(icon);
    registerOutlet("shareNetworkIcon", icon);
    // The label shows the title set in the constructor, which is the network's name.
    auto name = addLabel(*root, CGRectMake(kMargin + 50, y, size.width - 2 * kMargin - 50, 40), title(),
                         UIFont::boldSystemFontOfSize(17), UIColor::blackColor());
    registerOutlet("shareNetworkName", name);
    y += 40 + kMargin;

    // Across the screen, the view's own inset keeping the text in line with the margin.
    const CGFloat textX = kMargin - UITextView::kTextInset;
    textView_ = addComponentTextView(*root, textField(fields_, ShareFieldContent),
                                     CGRectMake(textX, y, size.width - 2 * textX, 60), 15, 120);
    registerOutlet("shareText", textView_);
    // Takes the text view's frame as it is after creation rather than the 60 points requested.
    y = CGRectGetMaxY(textView_->frame()) + kMargin;

    auto picture = fields_.objectForKeyAs<SharePicture>(ShareFieldImage);
    if (auto image = picture ? picture->image() : nullptr) {
        // With the mark shown, 32 points are kept for its 16-point line at height - 24. For
        // example, height 480 and y 200 give bottom 448 and a picture 248 high. If y passes
        // bottom, the height clamps to 0.
        const CGFloat bottom = size.height - (powerByHidden_ ? kMargin : 32);
        auto view = std::make_shared<UIImageView>(CGRectMake(kMargin, y, size.width - 2 * kMargin, std::max<CGFloat>(bottom - y, 0)));
        view->setImage(image);
        view->setContentMode(UIViewContentModeScaleAspectFit);
        root->addSubview(view);
        registerOutlet("sharePicture", view);
    }
    addPoweredBy(*root, powerByHidden_);
}

// ---- Authorisation page ----

ShareAuthViewController::ShareAuthViewController(int32_t shareType, bool powerByHidden, std::function<void()> onAuthorise,
                                                 std::function<void()> onCancel)
    : shareType_(shareType), powerByHidden_(powerByHidden), onAuthorise_(std::move(onAuthorise)),
      onCancel_(std::move(onCancel)) {
    setTitle(SocialSharing::networkNameWithType(shareType));
}

void ShareAuthViewController::viewDidLoad() {
    auto root = view();
    const CGSize size = screenSize();
    root->setBackgroundColor(UIColor::colorWithWhite_alpha(0.96, 1));

    // A fixed vertical stack: icon, title, question, account, then two 44-point buttons, each row
    // offset from the last.
    CGFloat y = kBarHeight + 30;
    auto icon = std::make_shared<UIImageView>(SocialSharing::networkIconWithType(shareType_));
    // The 72-point icon is centred across the screen.
    icon->setFrame(CGRectMake((size.width - 72) / 2, y, 72, 72));
    root->addSubview(icon);
    y += 72 + 20;
    addLabel(*root, CGRectMake(kMargin, y, size.width - 2 * kMargin, 28), title(), UIFont::boldSystemFontOfSize(22),
             UIColor::blackColor(), 1, NSTextAlignmentCenter);
    y += 40;
    // Zero lines lets the question wrap to as many lines as the 60-point frame shows.
    auto question = addLabel(*root, CGRectMake(2 * kMargin, y, size.width - 4 * kMargin, 60),
                             localizedText("ShareAuthQuestion", "Allow this application to share to %@ with your account?",
                                           {title()}),
                             UIFont::systemFontOfSize(16), UIColor::darkGrayColor(), 0, NSTextAlignmentCenter);
    registerOutlet("authQuestion", question);
    y += 64;
    // Shows the name a new account would take, not any nickname already stored for this network.
    addLabel(*root, CGRectMake(2 * kMargin, y, size.width - 4 * kMargin, 20),
             localizedText("ShareAuthAccount", "Account: %@", {SocialSharingAccounts::localNickname()}),
             UIFont::systemFontOfSize(14), UIColor::grayColor(), 1,
             NSTextAlignmentCenter);
    y += 44;
    registerOutlet("authAuthoriseButton", addPageButton(*root, CGRectMake(40, y, size.width - 80, 44),
                                                        localizedText("ShareAuthorise", "Authorise"), true,
                                                        [this] { onAuthorise_(); }));
    y += 56;
    registerOutlet("authCancelButton", addPageButton(*root, CGRectMake(40, y, size.width - 80, 44),
                                                     localizedText("ComponentCancel", "Cancel"), false,
                                                     [this] { onCancel_(); }));
    addPoweredBy(*root, powerByHidden_);
}

bool ShareAuthViewController::accessibilityPerformEscape() {
    onCancel_();
    return true;
}

// ---- Picker sheet ----

ShareSheetViewController::ShareSheetViewController(std::optional<std::string> title, std::vector<Row> rows,
                                                   bool powerByHidden, std::function<void(size_t)> onPick,
                                                   std::function<void()> onCancel)
    : title_(std::move(title)), rows_(std::move(rows)), powerByHidden_(powerByHidden), onPick_(std::move(onPick)),
      onCancel_(std::move(onCancel)) {}

void ShareSheetViewController::viewDidLoad() {
    auto root = view();
    const CGSize size = screenSize();
    root->setBackgroundColor(UIColor::colorWithWhite_alpha(0.25, 1));

    // A grid of four entries a line in a panel at the bottom, Cancel below it.
    constexpr int kColumns = 4;
    constexpr CGFloat kCellHeight = 100, kIcon = 52, kTitleHeight = 40;
    const CGFloat cellWidth = size.width / kColumns;
    // Rounds up. For example, 5 rows give 2 lines, and 0 rows give 0 lines, leaving just the title
    // and Cancel.
    const size_t lines = (rows_.size() + kColumns - 1) / kColumns;
    // With 5 rows and the mark shown: 40 + 2 × 100 + 64 + 20 = 324 points, anchored to the
    // screen's bottom.
    const CGFloat panelHeight = kTitleHeight + lines * kCellHeight + 64 + (powerByHidden_ ? 0 : 20);
    auto panel = std::make_shared<UIView>(CGRectMake(0, size.height - panelHeight, size.width, panelHeight));
    panel->setBackgroundColor(UIColor::colorWithWhite_alpha(0.97, 1));
    root->addSubview(panel);

    addLabel(*panel, CGRectMake(kMargin, 0, size.width - 2 * kMargin, kTitleHeight), title_.value_or(localizedText("SharePickerTitle", "Share to")),
             UIFont::boldSystemFontOfSize(16), UIColor::darkGrayColor(), 1, NSTextAlignmentCenter);
    for (size_t i = 0; i < rows_.size(); ++i) {
        const CGFloat x = (i % kColumns) * cellWidth, y = kTitleHeight + (i / kColumns) * kCellHeight;
        auto cell = std::make_shared<UIButton>(CGRectMake(x, y, cellWidth, kCellHeight));
        // i is captured by value, so each cell reports its own index into rows_.
        cell->addHandler_forControlEvents([this, i](const std::shared_ptr<NSObject>&) { onPick_(i); },
                                          UIControlEventTouchUpInside);
        auto icon = std::make_shared<UIImageView>(rows_[i].icon);
        icon->setFrame(CGRectMake((cellWidth - kIcon) / 2, 6, kIcon, kIcon));
        // The icon and caption take no touches, so a tap anywhere in the cell reaches the cell's
        // button.
        icon->setUserInteractionEnabled(false);
        cell->addSubview(icon);
        auto caption = addLabel(*cell, CGRectMake(2, 6 + kIcon + 4, cellWidth - 4, 36), rows_[i].title,
                                UIFont::systemFontOfSize(12), UIColor::darkGrayColor(), 2, NSTextAlignmentCenter);
        caption->setUserInteractionEnabled(false);
        panel->addSubview(cell);
    }
    // Cancel sits 10 points below the grid. Its 44-point height plus 10 points on either side
    // makes up the 64 in panelHeight.
    const CGFloat cancelY = kTitleHeight + lines * kCellHeight + 10;
    registerOutlet("sheetCancelButton", addPageButton(*panel, CGRectMake(kMargin, cancelY, size.width - 2 * kMargin, 44),
                                                      localizedText("ComponentCancel", "Cancel"), false,
                                                      [this] { onCancel_(); }));
    // Placed in the 20 points that panelHeight adds at the panel's bottom for the mark.
    addPoweredBy(*panel, powerByHidden_, panelHeight - 20);
}

bool ShareSheetViewController::accessibilityPerformEscape() {
    onCancel_();
    return true;
}

// ---- Presenter and status tip ----

std::shared_ptr<UIViewController> SocialSharingPresenter() {
    auto window = UIApplication::sharedApplication()->keyWindow();
    // Null when there is no key window.
    return window ? window->topViewController() : nullptr;
}

void SocialSharingShowStatusTip(const std::string& text) {
    auto window = UIApplication::sharedApplication()->keyWindow();
    // With no key window the tip is dropped and no timer is started.
    if (!window) return;
    const CGSize size = screenSize();
    auto tip = std::make_shared<UILabel>(CGRectMake(20, 24, size.width - 40, 30));
    tip->setText(text);
    tip->setFont(UIFont::boldSystemFontOfSize(14));
    tip->setTextColor(UIColor::whiteColor());
    tip->setTextAlignment(NSTextAlignmentCenter);
    tip->setBackgroundColor(UIColor::colorWithWhite_alpha(0.1, 0.85));
    tip->layer()->setCornerRadius(15);
    tip->setUserInteractionEnabled(false); // it covers nothing a person may want to touch
    window->addSubview(tip);
    // The timer holds the label only weakly. If the label is gone by the time it fires, the timer
    // does nothing.
    std::weak_ptr<UILabel> weak = tip;
    NSTimer::scheduledTimerWithTimeInterval(kSocialSharingStatusTipSeconds, [weak] {
        if (auto shown = weak.lock()) shown->removeFromSuperview();
    });
}
