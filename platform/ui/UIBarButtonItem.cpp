/*
 * Implements bar button items and the control that shows one. Factories make title, image, system
 * (treated as a space) or custom-view items. performTap runs the item's action and then any segue.
 * Background images are stored per state and metrics and resolved with fallbacks.
 * UIBarButtonItemView holds its item weakly, forwards touch-up to performTap, and draws the item's
 * background, image or title faded to match its state.
 */
#include "platform/ui/UIBarButtonItem.h"

#include "platform/foundation/NSLog.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/graphics/UIStringDrawing.h"
#include "platform/ui/UIViewController.h"

#include <algorithm>
#include <cmath>

namespace {

// Done-style items use bold text; all items share the same blue at 16 points.
UITextStyle itemTextStyle(bool bold) {
    UITextStyle style;
    style.font = bold ? UIFont::boldSystemFontOfSize(16) : UIFont::systemFontOfSize(16);
    style.alignment = NSTextAlignmentCenter;
    style.color = UIColor::colorWithRed_green_blue_alpha(0, 122 / 255.0, 1, 1);
    return style;
}

constexpr CGFloat kItemPadding = 8;

} // namespace

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::itemWithTitle(const std::string& title, UIBarButtonItemStyle style) {
    auto item = std::make_shared<UIBarButtonItem>();
    item->setTitle(title);
    item->style_ = style;
    return item;
}

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::itemWithImage(std::shared_ptr<UIImage> image,
                                                                UIBarButtonItemStyle style) {
    auto item = std::make_shared<UIBarButtonItem>();
    item->setImage(std::move(image));
    item->style_ = style;
    return item;
}

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::itemWithBarButtonSystemItem(UIBarButtonSystemItem systemItem) {
    auto item = std::make_shared<UIBarButtonItem>();
    // Every system item is made a space: it ignores taps and has zero width unless a width is set.
    item->isSpace_ = true;
    item->systemItem_ = systemItem;
    return item;
}

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::itemWithCustomView(std::shared_ptr<UIView> view) {
    auto item = std::make_shared<UIBarButtonItem>();
    item->customView_ = std::move(view);
    return item;
}

void UIBarButtonItem::setSegue(const std::shared_ptr<UIViewController>& source, const std::string& identifier) {
    segueSource_ = source;
    segueIdentifier_ = identifier;
}

void UIBarButtonItem::performTap() {
    // Disabled items and spaces ignore taps.
    if (!isEnabled() || isSpace_) return;
    auto self = shared_from_this();
    // The action runs before the segue.
    action_.perform(self);
    if (!segueIdentifier_.empty()) {
        // The source controller is held weakly; if it is gone, no segue happens.
        if (auto source = segueSource_.lock()) source->performSegueWithIdentifier_sender(segueIdentifier_, self);
    }
}

std::shared_ptr<UIImage> UIBarButtonItem::lookup(const std::map<StateKey, std::shared_ptr<UIImage>>& table,
                                                 UIControlState state, UIBarMetrics metrics) {
    // For state S and metrics M, tries (S, M), (Normal, M), (S, Default), then (Normal, Default);
    // the first non-null image wins.
    for (UIBarMetrics m : {metrics, UIBarMetricsDefault}) {
        auto it = table.find({state, m});
        if (it != table.end() && it->second) return it->second;
        it = table.find({UIControlStateNormal, m});
        if (it != table.end() && it->second) return it->second;
    }
    return nullptr;
}

void UIBarButtonItem::setBackgroundImage_forState_barMetrics(std::shared_ptr<UIImage> image, UIControlState state,
                                                              UIBarMetrics metrics) {
    // Storing nullptr keeps the entry, but lookup skips it and falls back.
    backgrounds_[{state, metrics}] = std::move(image);
}

std::shared_ptr<UIImage> UIBarButtonItem::backgroundImageForState_barMetrics(UIControlState state,
                                                                             UIBarMetrics metrics) const {
    return lookup(backgrounds_, state, metrics);
}

void UIBarButtonItem::setBackButtonBackgroundImage_forState_barMetrics(std::shared_ptr<UIImage> image,
                                                                        UIControlState state, UIBarMetrics metrics) {
    backButtonBackgrounds_[{state, metrics}] = std::move(image);
}

std::shared_ptr<UIImage> UIBarButtonItem::backButtonBackgroundImageForState_barMetrics(UIControlState state,
                                                                                       UIBarMetrics metrics) const {
    return lookup(backButtonBackgrounds_, state, metrics);
}

CGFloat UIBarButtonItem::preferredWidth() const {
    // An explicit width wins. Otherwise spaces are 0, custom views use their frame width, and
    // image or title items add 8 on each side, rounded up: a title measuring 41.3 gives 58.
    if (width_ > 0) return width_;
    if (isSpace_) return 0;
    if (customView_) return customView_->frame().size.width;
    CGFloat w = 0;
    if (image()) w = image()->size().width;
    else if (!title().empty()) w = UITextMeasure(title(), itemTextStyle(style_ == UIBarButtonItemStyleDone), 0).width;
    return std::ceil(w + 2 * kItemPadding);
}

std::string UIBarButtonItem::description() const {
    return NSStringWithFormat("<UIBarButtonItem '%s' tag %d%s>", title().c_str(), tag(), isEnabled() ? "" : " disabled");
}

UIBarButtonItemView::UIBarButtonItemView(const std::shared_ptr<UIBarButtonItem>& item, bool backButton)
    : item_(item), backButton_(backButton) {
    // Weak, so the view does not keep its item alive.
    std::weak_ptr<UIBarButtonItem> weakItem = item;
    addHandler_forControlEvents(
        [weakItem](const std::shared_ptr<NSObject>&) {
            if (auto i = weakItem.lock()) i->performTap();
        },
        UIControlEventTouchUpInside);
}

std::string UIBarButtonItemView::caption() const {
    auto item = item_.lock();
    return item ? item->title() : std::string();
}

bool UIBarButtonItemView::acceptsTouches() const {
    auto item = item_.lock();
    // Touches need a living, enabled item as well as the control's own checks.
    return item && item->isEnabled() && UIControl::acceptsTouches();
}

void UIBarButtonItemView::drawRect(CGRect) {
    auto item = item_.lock();
    CGContextRef c = UIGraphicsGetCurrentContext();
    if (!item || !c) return;
    CGRect b = bounds();
    // Saved and restored around the drawing so the alpha set below does not leak into later
    // drawing.
    CGContextSaveGState(c);
    // Disabled items are faded, pressed ones dimmed, as a person expects from a bar.
    if (!item->isEnabled())
        CGContextSetAlpha(c, 0.35);
    else if (isHighlighted())
        CGContextSetAlpha(c, 0.5);
    UIControlState s = isHighlighted() ? UIControlStateHighlighted : UIControlStateNormal;
    // Disabled overrides highlighted when choosing the background.
    if (!item->isEnabled()) s = UIControlStateDisabled;
    auto background = backButton_ ? item->backButtonBackgroundImageForState_barMetrics(s, UIBarMetricsDefault)
                                  : item->backgroundImageForState_barMetrics(s, UIBarMetricsDefault);
    if (background) background->drawInRect(b);
    if (auto image = item->image()) {
        CGSize size = image->size();
        // Only scales down, keeping the aspect ratio: a 30×40 image in a 30-tall view is drawn
        // 22.5×30.
        if (size.height > b.size.height && size.height > 0) {
            size.width *= b.size.height / size.height;
            size.height = b.size.height;
        }
        // Centred, rounded down to whole points.
        image->drawInRect({{b.origin.x + std::floor((b.size.width - size.width) / 2),
                            b.origin.y + std::floor((b.size.height - size.height) / 2)},
                           size});
    } else if (!item->title().empty()) {
        UITextStyle style = itemTextStyle(item->style() == UIBarButtonItemStyleDone);
        std::string text = backButton_ ? "\xE2\x80\xB9 " + item->title() : item->title(); // ‹ before a back title
        CGSize size = UITextMeasure(text, style, b.size.width);
        // The text spans the full width and is centred vertically using its measured height.
        UITextDraw(c, text, {{b.origin.x, b.origin.y + std::floor((b.size.height - size.height) / 2)}, {b.size.width, size.height}},
                   style);
    }
    CGContextRestoreGState(c);
}

std::string UIBarButtonItemView::description() const {
    auto item = item_.lock();
    return "<UIBarButtonItemView " + (item ? item->description() : std::string("(gone)")) + ">";
}
