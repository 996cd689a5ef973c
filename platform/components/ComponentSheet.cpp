/*
 * Builds the shared sheet screen in viewDidLoad. The subclass's sheetButtons fill a header bar,
 * and the heading takes the room left between the buttons. Then the page view is handed to
 * buildPage. Each button is kept by outlet name for sheetButton, and the first leading one becomes
 * the Escape target. The helpers add wrapped labels and bordered text views to a page.
 */
#include "platform/components/ComponentSheet.h"

#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UITextView.h"

#include <algorithm>

namespace {

constexpr CGFloat kHeaderHeight = 44;
constexpr CGFloat kMargin = 10;
constexpr CGFloat kButtonWidth = 64;

} // namespace

void ComponentSheetViewController::viewDidLoad() {
    auto root = view();
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    root->setBackgroundColor(UIColor::colorWithWhite_alpha(0.94, 1));

    // Widths come from the main screen's bounds, not from the root view's.
    auto header = std::make_shared<UIView>(CGRectMake(0, 0, screen.width, kHeaderHeight));
    header->setBackgroundColor(UIColor::colorWithRed_green_blue_alpha(0.97, 0.97, 0.98, 1));
    root->addSubview(header);

    heading_ = std::make_shared<UILabel>();
    heading_->setFont(UIFont::boldSystemFontOfSize(17));
    heading_->setTextColor(UIColor::blackColor());
    heading_->setTextAlignment(NSTextAlignmentCenter);
    heading_->setText(sheetHeading());
    header->addSubview(heading_);

    CGFloat left = 0, right = screen.width;
    for (auto& wanted : sheetButtons()) {
        // Leading buttons go from the left edge rightward, trailing ones from the right edge
        // leftward, in list order. Example on a 320-point screen with a leading Cancel and a
        // trailing Send: Cancel at x 0 (left becomes 64) and Send at x 256 (right becomes 256), so
        // the heading gets x 74 and width 172.
        const CGFloat x = wanted.leading ? left : right - kButtonWidth;
        auto button = std::make_shared<UIButton>(CGRectMake(x, 0, kButtonWidth, kHeaderHeight));
        button->setTitle_forState(wanted.caption, UIControlStateNormal);
        button->setTitleColor_forState(UIColor::colorWithRed_green_blue_alpha(0, 0.48, 1, 1), UIControlStateNormal);
        button->titleLabel()->setFont(UIFont::systemFontOfSize(16));
        // The action moves into the handler; the vector from sheetButtons is a temporary that ends
        // with the loop.
        auto action = std::move(wanted.action);
        button->addHandler_forControlEvents([action](const std::shared_ptr<NSObject>&) { action(); },
                                            UIControlEventTouchUpInside);
        header->addSubview(button);
        registerOutlet(wanted.outletName, button);
        buttons_.emplace_back(wanted.outletName, button);
        if (wanted.leading && !wayOut_) wayOut_ = button;
        (wanted.leading ? left += kButtonWidth : right -= kButtonWidth);
    }
    // The heading takes the room the buttons leave.
    heading_->setFrame(CGRectMake(left + kMargin, 0, std::max<CGFloat>(0, right - left - 2 * kMargin), kHeaderHeight));

    page_ = std::make_shared<UIView>(CGRectMake(0, kHeaderHeight, screen.width, screen.height - kHeaderHeight));
    page_->setBackgroundColor(UIColor::whiteColor());
    page_->setClipsToBounds(true);
    root->addSubview(page_);
    // Called last, once page_ exists, so a subclass's buildPage can already use pageView().
    buildPage(*page_);
}

std::shared_ptr<UIButton> ComponentSheetViewController::sheetButton(const std::string& outletName) const {
    // A linear search. With duplicate names the first button registered wins; an unknown name
    // gives nullptr.
    for (const auto& [name, button] : buttons_)
        if (name == outletName) return button;
    return nullptr;
}

bool ComponentSheetViewController::accessibilityPerformEscape() {
    // False reports the key as not handled when there is no leading button or it is disabled. The
    // press goes through sendActionsForControlEvents, so the handler a tap would run is called.
    if (!wayOut_ || !wayOut_->isEnabled()) return false;
    wayOut_->sendActionsForControlEvents(UIControlEventTouchUpInside);
    return true;
}

std::shared_ptr<UITextView> addComponentTextView(UIView& parent, const std::string& text, CGRect frame,
                                                 CGFloat fontSize, CGFloat maxHeight) {
    auto view = std::make_shared<UITextView>(frame);
    view->setFont(UIFont::systemFontOfSize(fontSize));
    view->setTextColor(UIColor::darkGrayColor());
    view->setText(text);
    // A light frame, so that a person sees where the text is to be clicked and typed into.
    view->layer()->setBorderWidth(1);
    view->layer()->setBorderColor(UIColor::colorWithWhite_alpha(0.85, 1));
    view->layer()->setCornerRadius(6);
    parent.addSubview(view);
    const CGFloat needed = view->sizeThatFits({frame.size.width, 0}).height;
    // The text's need is capped at maxHeight but never goes below the frame's own height. With
    // frame height 40 and maxHeight 100, a text needing 120 gets 100 and one needing 30 keeps 40.
    frame.size.height = std::max(frame.size.height, std::min(needed, maxHeight));
    view->setFrame(frame);
    return view;
}

std::shared_ptr<UITextView> ComponentSheetViewController::addTextView(UIView& page, const std::string& text,
                                                                      CGRect frame, CGFloat fontSize,
                                                                      CGFloat maxHeight,
                                                                      const std::string& outletName) {
    auto view = addComponentTextView(page, text, frame, fontSize, maxHeight);
    // Registered even when outletName is empty, unlike addText.
    registerOutlet(outletName, view);
    return view;
}

CGFloat ComponentSheetViewController::addText(UIView& page, const std::string& text, CGFloat y, CGFloat fontSize,
                                              bool bold, const std::string& outletName) {
    const CGFloat width = page.bounds().size.width - 2 * kMargin;
    auto label = std::make_shared<UILabel>(CGRectMake(kMargin, y, width, 0));
    label->setFont(bold ? UIFont::boldSystemFontOfSize(fontSize) : UIFont::systemFontOfSize(fontSize));
    label->setTextColor(UIColor::darkGrayColor());
    label->setNumberOfLines(0);
    label->setLineBreakMode(NSLineBreakByWordWrapping);
    label->setText(text);
    // The 10000-point bound lets the label be as tall as its wrapped text. Callers chain the
    // returned bottom as the next y, as in y = addText(page, a, y, 15).
    const CGSize fitted = label->sizeThatFits({width, 10000});
    label->setFrame(CGRectMake(kMargin, y, width, std::max<CGFloat>(fitted.height, 0)));
    page.addSubview(label);
    if (!outletName.empty()) registerOutlet(outletName, label);
    return y + fitted.height;
}
