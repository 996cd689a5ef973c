/*
 * Builds, lays out and draws alerts. The constructor places the cancel title at index 0, ahead of
 * the others. show either queues the alert in a shared waiting list when there is no key window
 * yet, or covers the window's bounds and builds one button per title. layoutSubviews shares the
 * screen height between the title, the message and the buttons, so the box always fits. Buttons
 * call buttonTapped through a weak handle; it tells the delegate and removes the alert. Text rects
 * are kept relative to the box and shifted in drawRect.
 */
#include "platform/ui/UIAlertView.h"

#include "platform/foundation/NSLog.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIStringDrawing.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIBezierPath.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIWindow.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr CGFloat kBoxWidth = 270;
constexpr CGFloat kTextInset = 16;
constexpr CGFloat kButtonHeight = 44;
constexpr CGFloat kScreenMargin = 10; // the box keeps this far from the screen's edges

// Title and message: centred black text wrapped onto as many lines as it needs, and cut with
// "…" where more would push the buttons off the screen.
UITextStyle alertTextStyle(std::shared_ptr<UIFont> font) {
    UITextStyle s;
    s.font = std::move(font);
    s.alignment = NSTextAlignmentCenter;
    s.lineBreakMode = NSLineBreakByTruncatingTail;
    s.numberOfLines = 0;
    s.color = UIColor::blackColor();
    return s;
}

// Alerts asked for before there is a key window, shown once there is one.
std::vector<std::shared_ptr<UIAlertView>>& waitingAlerts() {
    // One list shared by every alert. It holds strong references, so a queued alert stays alive
    // until it is shown or dropped.
    static std::vector<std::shared_ptr<UIAlertView>> alerts;
    return alerts;
}

UITextStyle titleStyle() { return alertTextStyle(UIFont::boldSystemFontOfSize(17)); }
UITextStyle messageStyle() { return alertTextStyle(UIFont::systemFontOfSize(14)); }

} // namespace

UIAlertView::UIAlertView(std::string title, std::string message, const std::shared_ptr<UIAlertViewDelegate>& delegate,
                         std::string cancelButtonTitle, std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)), message_(std::move(message)), delegate_(delegate) {
    if (!cancelButtonTitle.empty()) {
        // The cancel title comes first, so the other titles start at index 1.
        cancelButtonIndex_ = 0;
        buttonTitles_.push_back(std::move(cancelButtonTitle));
    }
    for (auto& t : otherButtonTitles) buttonTitles_.push_back(std::move(t));
}

int32_t UIAlertView::addButtonWithTitle(const std::string& title) {
    buttonTitles_.push_back(title);
    // Once shown, the controls are rebuilt so the new title gets a button at once.
    if (shown_) buildButtons();
    return numberOfButtons() - 1;
}

std::string UIAlertView::buttonTitleAtIndex(int32_t index) const {
    // Negative and past-the-end indexes both give an empty string.
    if (index < 0 || index >= numberOfButtons()) return {};
    return buttonTitles_[static_cast<size_t>(index)];
}

void UIAlertView::show() {
    auto window = UIApplication::sharedApplication()->keyWindow();
    if (!window) {
        auto self = std::static_pointer_cast<UIAlertView>(selfView());
        auto& waiting = waitingAlerts();
        // Calling show again while waiting does not queue the alert twice.
        if (std::find(waiting.begin(), waiting.end(), self) == waiting.end()) waiting.push_back(self);
        return;
    }
    // An alert already in a window is not rebuilt or added again.
    if (isVisible()) return;
    setFrame(window->bounds());
    // shown_ is set first so that later addButtonWithTitle calls rebuild the controls.
    shown_ = true;
    buildButtons();
    window->addSubview(selfView());
}

void UIAlertView::showWaitingAlerts() {
    std::vector<std::shared_ptr<UIAlertView>> waiting;
    // The swap empties the shared list before the loop. An alert that still finds no key window
    // re-queues itself into the fresh list rather than into the one being walked.
    waiting.swap(waitingAlerts());
    for (auto& alert : waiting) alert->show();
}

void UIAlertView::dropWaitingAlerts() { waitingAlerts().clear(); }

bool UIAlertView::isVisible() const { return static_cast<bool>(superview()); }

// The index is ignored and the delegate is not told.
void UIAlertView::dismissWithClickedButtonIndex_animated(int32_t, bool) { removeFromSuperview(); }

void UIAlertView::buttonTapped(int32_t index) {
    auto self = std::static_pointer_cast<UIAlertView>(selfView());
    if (auto d = delegate()) d->alertView_clickedButtonAtIndex(self, index);
    removeFromSuperview();
}

std::vector<std::shared_ptr<UIButton>> UIAlertView::buttons() const { return buttons_; }

void UIAlertView::buildButtons() {
    // Old controls leave the view first, so a rebuild does not stack duplicates.
    for (auto& b : buttons_) b->removeFromSuperview();
    buttons_.clear();
    // A weak handle, so the buttons' handlers do not keep the alert alive.
    std::weak_ptr<UIView> weakSelf = selfView();
    for (int32_t i = 0; i < numberOfButtons(); ++i) {
        auto button = std::make_shared<UIButton>();
        button->setTitle_forState(buttonTitleAtIndex(i), UIControlStateNormal);
        button->setTitleColor_forState(UIColor::colorWithRed_green_blue_alpha(0, 122 / 255.0, 1, 1),
                                       UIControlStateNormal);
        // Only the cancel button's title is bold.
        button->titleLabel()->setFont(i == cancelButtonIndex_ ? UIFont::boldSystemFontOfSize(17)
                                                              : UIFont::systemFontOfSize(17));
        button->addHandler_forControlEvents(
            [weakSelf, i](const std::shared_ptr<NSObject>&) {
                if (auto alert = std::static_pointer_cast<UIAlertView>(weakSelf.lock())) alert->buttonTapped(i);
            },
            UIControlEventTouchUpInside);
        buttons_.push_back(button);
        addSubview(button);
    }
    setNeedsLayout();
}

void UIAlertView::layoutSubviews() {
    CGRect b = bounds();
    CGFloat textWidth = kBoxWidth - 2 * kTextInset;
    // Two buttons stand side by side (cancel on the left); otherwise they stack, cancel last.
    size_t n = buttons_.size();
    // Two buttons share one row; any other count takes one row each, so three buttons need 132
    // points.
    CGFloat buttonsHeight = n == 2 ? kButtonHeight : kButtonHeight * static_cast<CGFloat>(n);
    // The texts get what the screen leaves beside the buttons and the spacing, the title at most
    // half of it when there is a message; the buttons always stay on the screen.
    const CGFloat spacing = 20 + (title_.empty() ? 0 : 4) + 20;
    // For example, on a 480-tall screen with a title and three buttons: 480 − 20 − 132 − 44 leaves
    // 284 for text. The title may take 142 of that when there is a message, and the message gets
    // 284 minus the title's measured height.
    const CGFloat forText = std::max<CGFloat>(0, b.size.height - 2 * kScreenMargin - buttonsHeight - spacing);
    CGFloat y = 20;
    CGSize titleSize = title_.empty() ? CGSizeZero
                                      : UITextMeasure(title_, titleStyle(), textWidth,
                                                      std::max<CGFloat>(1, message_.empty() ? forText : forText / 2));
    titleRect_ = {{kTextInset, y}, {textWidth, titleSize.height}};
    if (!title_.empty()) y += titleSize.height + 4;
    CGSize messageSize = message_.empty() ? CGSizeZero
                                          : UITextMeasure(message_, messageStyle(), textWidth,
                                                          std::max<CGFloat>(1, forText - titleSize.height));
    messageRect_ = {{kTextInset, y}, {textWidth, messageSize.height}};
    if (!message_.empty()) y += messageSize.height;
    // The 20 below the texts and the 20 above them, plus the 4 after a title, are what spacing
    // reserved above.
    y += 20;
    CGFloat height = y + buttonsHeight;
    // Centred in the window, rounded down to whole points.
    box_ = {{std::floor((b.size.width - kBoxWidth) / 2), std::floor((b.size.height - height) / 2)}, {kBoxWidth, height}};
    if (n == 2) {
        for (size_t i = 0; i < 2; ++i)
            buttons_[i]->setFrame({{box_.origin.x + kBoxWidth / 2 * static_cast<CGFloat>(i), box_.origin.y + y},
                                   {kBoxWidth / 2, kButtonHeight}});
    } else {
        CGFloat row = 0;
        for (size_t i = 0; i < n; ++i) {
            // The first pass skips the cancel button; it then takes the row after all the others.
            if (static_cast<int32_t>(i) == cancelButtonIndex_) continue;
            buttons_[i]->setFrame({{box_.origin.x, box_.origin.y + y + row * kButtonHeight}, {kBoxWidth, kButtonHeight}});
            row += 1;
        }
        // Only a cancel index that falls inside the built buttons is placed.
        if (cancelButtonIndex_ >= 0 && static_cast<size_t>(cancelButtonIndex_) < n)
            buttons_[static_cast<size_t>(cancelButtonIndex_)]->setFrame(
                {{box_.origin.x, box_.origin.y + y + row * kButtonHeight}, {kBoxWidth, kButtonHeight}});
    }
}

void UIAlertView::drawRect(CGRect) {
    CGContextRef c = UIGraphicsGetCurrentContext();
    if (!c) return;
    CGContextSetRGBFillColor(c, 0, 0, 0, 0.4);
    CGContextFillRect(c, bounds());
    // A colour set through setBackgroundColor fills the box; without one, the box is near-white.
    if (boxColor_)
        CGContextSetFillColorWithColor(c, boxColor_);
    else
        CGContextSetRGBFillColor(c, 0.97, 0.97, 0.97, 1);
    UIBezierPath::bezierPathWithRoundedRect_cornerRadius(box_, 7)->addToContext(c);
    CGContextFillPath(c);
    // titleRect_ and messageRect_ are box-relative, so they are offset by the box origin here.
    if (!title_.empty()) UITextDraw(c, title_, CGRectOffset(titleRect_, box_.origin.x, box_.origin.y), titleStyle());
    if (!message_.empty())
        UITextDraw(c, message_, CGRectOffset(messageRect_, box_.origin.x, box_.origin.y), messageStyle());
    // Hairlines between the buttons.
    CGContextSetRGBFillColor(c, 0.8, 0.8, 0.8, 1);
    for (auto& button : buttons_) {
        CGRect f = button->frame();
        // A hairline runs along the top edge of every button.
        CGContextFillRect(c, {{f.origin.x, f.origin.y}, {f.size.width, 0.5}});
        // A vertical hairline is drawn only for a button not starting at the box's left edge,
        // which is the right-hand one of a pair.
        if (f.origin.x > box_.origin.x) CGContextFillRect(c, {{f.origin.x, f.origin.y}, {0.5, f.size.height}});
    }
}

std::string UIAlertView::description() const {
    return NSStringWithFormat("<UIAlertView title = '%s' message = '%s' buttons = %d>", title_.c_str(),
                              message_.c_str(), numberOfButtons());
}
