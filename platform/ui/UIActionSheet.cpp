/*
 * Builds and shows an action sheet. The constructor puts the cancel title after the other titles.
 * showFromBarButtonItem_animated makes one custom button per title over the key window's bounds,
 * and layoutSubviews stacks those buttons upward from the bottom edge, with the title rect above
 * them. A tap reaches buttonTapped through a weak handle, which reports the index to the delegate
 * and removes the sheet; dismissWithClickedButtonIndex_animated removes it without the delegate.
 * drawRect dims the whole view and draws the title into the rect left by the last layout.
 */
#include "platform/ui/UIActionSheet.h"

#include "platform/foundation/NSLog.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIStringDrawing.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIWindow.h"

namespace {

constexpr CGFloat kMargin = 10;
constexpr CGFloat kButtonHeight = 44;
constexpr CGFloat kTitleHeight = 30;

} // namespace

UIActionSheet::UIActionSheet(std::string title, const std::shared_ptr<UIActionSheetDelegate>& delegate,
                             std::string cancelButtonTitle, std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)), delegate_(delegate), buttonTitles_(std::move(otherButtonTitles)) {
    if (!cancelButtonTitle.empty()) {
        // The cancel index is the title count before the push, so with two other titles the cancel
        // button gets index 2, the last one.
        cancelButtonIndex_ = static_cast<int32_t>(buttonTitles_.size());
        buttonTitles_.push_back(std::move(cancelButtonTitle));
    }
}

void UIActionSheet::showFromBarButtonItem_animated(const std::shared_ptr<UIBarButtonItem>& item, bool animated) {
    (void)animated;
    auto window = UIApplication::sharedApplication()->keyWindow();
    if (!window) {
        NSLog("UIActionSheet: no key window to show \"%s\" in", title_.c_str());
        return;
    }
    // A sheet already in a window is not shown again and its buttons are not rebuilt.
    if (isVisible()) return;
    shownFrom_ = item;
    setFrame(window->bounds());
    // buttons_ is refilled in title order, so buttons()[i] is the control that reports index i.
    buttons_.clear();
    for (size_t i = 0; i < buttonTitles_.size(); ++i) {
        auto button = UIButton::buttonWithType(UIButtonTypeCustom);
        button->setTitle_forState(buttonTitles_[i], UIControlStateNormal);
        button->setTitleColor_forState(UIColor::colorWithRed_green_blue_alpha(0, 0.48, 1, 1), UIControlStateNormal);
        button->setBackgroundColor(UIColor::colorWithWhite_alpha(0.97, 1));
        button->layer()->setCornerRadius(6);
        const int32_t index = static_cast<int32_t>(i);
        // The handler holds the sheet only weakly, so a button does not keep its sheet alive; a
        // tap after the sheet is gone does nothing.
        auto weak = std::weak_ptr<UIActionSheet>(std::static_pointer_cast<UIActionSheet>(selfView()));
        button->addHandler_forControlEvents(
            [weak, index](const std::shared_ptr<NSObject>&) {
                if (auto sheet = weak.lock()) sheet->buttonTapped(index);
            },
            UIControlEventTouchUpInside);
        addSubview(button);
        buttons_.push_back(button);
    }
    window->addSubview(selfView());
    // Lays the new buttons out now instead of waiting for a later layout pass.
    layoutIfNeeded();
}

void UIActionSheet::dismissWithClickedButtonIndex_animated(int32_t buttonIndex, bool animated) {
    (void)buttonIndex;
    (void)animated;
    removeFromSuperview();
}

void UIActionSheet::buttonTapped(int32_t index) {
    auto self = std::static_pointer_cast<UIActionSheet>(selfView());
    // The delegate is weak; when it is gone the sheet still closes.
    if (auto d = delegate()) d->actionSheet_clickedButtonAtIndex(self, index);
    removeFromSuperview();
}

void UIActionSheet::layoutSubviews() {
    // Works upward from the bottom margin. With a 480-tall view and two buttons: y starts at 470,
    // the last button spans 426–470, y becomes 421, and the first button spans 377–421.
    CGFloat y = bounds().size.height - kMargin;
    for (auto it = buttons_.rbegin(); it != buttons_.rend(); ++it) {
        y -= kButtonHeight;
        (*it)->setFrame(CGRectMake(kMargin, y, bounds().size.width - 2 * kMargin, kButtonHeight));
        // This half-margin gap is added once more after the topmost button. The title line below
        // subtracts it back out, so in the two-button example the title spans 337–367, ten points
        // above the button at 377.
        y -= kMargin / 2;
    }
    // The title stands a margin above the topmost button.
    titleRect_ = CGRectMake(kMargin, y + kMargin / 2 - kMargin - kTitleHeight, bounds().size.width - 2 * kMargin,
                            kTitleHeight);
}

void UIActionSheet::drawRect(CGRect rect) {
    CGContextRef c = UIGraphicsGetCurrentContext();
    // Dims the dirty area with 40% black behind the buttons.
    CGContextSetRGBFillColor(c, 0, 0, 0, 0.4);
    CGContextFillRect(c, rect);
    if (title_.empty()) return;
    UITextDraw(c, title_, titleRect_,
               {.font = UIFont::systemFontOfSize(13), .color = UIColor::whiteColor(), .alignment = NSTextAlignmentCenter});
}
