/*
 * Lays out and draws two bars. The toolbar turns its items into views once in setItems: none for a
 * space, the item's own custom view, or a new UIBarButtonItemView. layoutSubviews then places them
 * left to right, with flexible spaces sharing the width the other items leave. The navigation bar
 * keeps a stack of navigation items and, on each layout, rebuilds a left view (the top item's left
 * button, or a back button that pops the navigation controller), a right view and a title, reusing
 * views already shown. Both bars draw a background picture when one is set; otherwise, unless a
 * background colour is set, they draw a plain grey bar with a hairline.
 */
#include "platform/ui/UIToolbar.h"

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSLog.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/graphics/UIStringDrawing.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UINavigationController.h"

#include <algorithm>
#include <cmath>

namespace {

// The plain bar look when no picture is set: light grey with a hairline edge.
void drawPlainBar(const CGContextRef& c, CGRect b, bool hairlineAtTop) {
    CGContextSetRGBFillColor(c, 0.97, 0.97, 0.97, 1);
    CGContextFillRect(c, b);
    CGContextSetRGBFillColor(c, 0.7, 0.7, 0.7, 1);
    // The hairline is half a point high, along the top edge for the toolbar and the bottom edge
    // for the navigation bar.
    CGContextFillRect(c, {{b.origin.x, hairlineAtTop ? b.origin.y : CGRectGetMaxY(b) - 0.5}, {b.size.width, 0.5}});
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Toolbar

UIToolbar::UIToolbar() : UIToolbar(CGRectMake(0, 0, 320, 44)) {}

UIToolbar::UIToolbar(CGRect frame) : UITouchSwallowingView(frame) {}

void UIToolbar::setItems(std::vector<std::shared_ptr<UIBarButtonItem>> items) {
    // The previous items' views leave the bar before the new items are built.
    for (auto& v : itemViews_) v->removeFromSuperview();
    itemViews_.clear();
    items_ = std::move(items);
    // Null items are dropped before the views are made, so items_ and itemViews_ stay index for
    // index; a space has a null view in itemViews_.
    items_.erase(std::remove(items_.begin(), items_.end(), nullptr), items_.end());
    for (auto& item : items_) {
        std::shared_ptr<UIView> view;
        if (item->isSpace()) {
            view = nullptr;
        } else if (item->customView()) {
            view = item->customView();
        } else {
            auto itemView = std::make_shared<UIBarButtonItemView>(item, false);
            // The item keeps a reference to its view.
            item->itemView_ = itemView;
            view = itemView;
        }
        itemViews_.push_back(view);
        if (view) addSubview(view);
    }
    setNeedsLayout();
}

void UIToolbar::layoutSubviews() {
    CGRect b = bounds();
    CGFloat fixed = 0;
    int flexible = 0;
    for (auto& item : items_) {
        if (item->isFlexibleSpace())
            ++flexible;
        else
            fixed += item->preferredWidth();
    }
    // The room the fixed items leave is shared equally. For example, a width of 320 with 200 fixed
    // and two flexible spaces gives 60 each; a negative share becomes 0.
    CGFloat share = flexible ? std::max<CGFloat>(0, (b.size.width - fixed) / flexible) : 0;
    CGFloat x = 0;
    for (size_t i = 0; i < items_.size(); ++i) {
        auto& item = items_[i];
        CGFloat w = item->isFlexibleSpace() ? share : item->preferredWidth();
        if (auto& view = itemViews_[i]) {
            // A custom view keeps its own size, centred in its slot; an item view fills its slot
            // to the bar's height.
            if (item->customView()) {
                CGSize size = view->bounds().size;
                // For example, a 40×30 view in a 60-wide slot at x 100 on a bar 44 high is placed
                // at (110, 7).
                view->setFrame({{x + std::floor((w - size.width) / 2), std::floor((b.size.height - size.height) / 2)},
                                size});
            } else {
                view->setFrame({{x, 0}, {w, b.size.height}});
            }
        }
        x += w;
    }
}

void UIToolbar::setBackgroundImage_forToolbarPosition_barMetrics(std::shared_ptr<UIImage> image,
                                                                 UIToolbarPosition position, UIBarMetrics metrics) {
    backgrounds_[{position, metrics}] = std::move(image);
}

std::shared_ptr<UIImage> UIToolbar::backgroundImageForToolbarPosition_barMetrics(UIToolbarPosition position,
                                                                                UIBarMetrics metrics) const {
    auto it = backgrounds_.find({position, metrics});
    return it == backgrounds_.end() ? nullptr : it->second;
}

void UIToolbar::drawRect(CGRect) {
    CGContextRef c = UIGraphicsGetCurrentContext();
    if (!c) return;
    // An image set for the bottom position is used first, then one set for any position; only the
    // default metrics are looked at.
    auto image = backgroundImageForToolbarPosition_barMetrics(UIToolbarPositionBottom, UIBarMetricsDefault);
    if (!image) image = backgroundImageForToolbarPosition_barMetrics(UIToolbarPositionAny, UIBarMetricsDefault);
    if (image)
        image->drawInRect(bounds());
    else if (!backgroundColor())
        drawPlainBar(c, bounds(), true);
}

std::string UIToolbar::description() const {
    CGRect f = frame();
    return NSStringWithFormat("<UIToolbar frame = (%g %g; %g %g) %zu items>", f.origin.x, f.origin.y, f.size.width,
                              f.size.height, items_.size());
}

// ---------------------------------------------------------------------------------------------
// Navigation bar

UINavigationBar::UINavigationBar() : UINavigationBar(CGRectMake(0, 0, 320, 44)) {}

UINavigationBar::UINavigationBar(CGRect frame) : UITouchSwallowingView(frame) {}

void UINavigationBar::pushNavigationItem(std::shared_ptr<UINavigationItem> item) {
    // A null item is ignored.
    if (item) items_.push_back(std::move(item));
}

void UINavigationBar::popNavigationItem() {
    if (!items_.empty()) items_.pop_back();
}

void UINavigationBar::setItems(std::vector<std::shared_ptr<UINavigationItem>> items) { items_ = std::move(items); }

void UINavigationBar::setBackgroundImage_forBarMetrics(std::shared_ptr<UIImage> image, UIBarMetrics metrics) {
    backgrounds_[metrics] = std::move(image);
}

std::shared_ptr<UIImage> UINavigationBar::backgroundImageForBarMetrics(UIBarMetrics metrics) const {
    auto it = backgrounds_.find(metrics);
    return it == backgrounds_.end() ? nullptr : it->second;
}

std::shared_ptr<UIControl> UINavigationBar::backButtonView() const {
    auto view = backButtonView_.lock();
    // The back button view counts only while it is still a subview of this bar.
    return view && view->superview().get() == this ? view : nullptr;
}

void UINavigationBar::layoutSubviews() {
    CGRect b = bounds();
    auto top = topItem();
    auto back = backItem();

    // What should show, reusing the views already there so a finger on one keeps its view.
    std::vector<std::shared_ptr<UIView>> wanted;
    std::shared_ptr<UIView> leftView, rightView, titleView;
    // Returns an item's custom view; otherwise a shown UIBarButtonItemView of the same item and
    // the same back-or-not kind, so a finger on it keeps its view; otherwise a new one. Only a
    // view that is not a back button is recorded on its item.
    auto viewFor = [&](const std::shared_ptr<UIBarButtonItem>& item, bool isBack) -> std::shared_ptr<UIView> {
        if (item->customView()) return item->customView();
        for (auto& shown : shownViews_) {
            auto iv = std::dynamic_pointer_cast<UIBarButtonItemView>(shown);
            if (iv && iv->item() == item && iv->isBackButton() == isBack) return iv;
        }
        auto iv = std::make_shared<UIBarButtonItemView>(item, isBack);
        if (!isBack) item->itemView_ = iv;
        return iv;
    };
    if (top) {
        if (auto left = top->leftBarButtonItem()) {
            leftView = viewFor(left, false);
        } else if (back && !top->hidesBackButton()) {
            // The back title is taken from the back item's own back button item when that has a
            // title, then from the back item's title, and finally from the localized "Back".
            std::string title = back->backBarButtonItem() && !back->backBarButtonItem()->title().empty()
                                    ? back->backBarButtonItem()->title()
                                    : (!back->title().empty() ? back->title() : localizedText("NavigationBack", "Back"));
            // One back item is made per bar and reused. Its handler holds the bar weakly and pops
            // the bar's navigation controller, doing nothing once either is gone.
            if (!backButtonItem_) {
                backButtonItem_ = std::make_shared<UIBarButtonItem>();
                std::weak_ptr<UINavigationBar> weakBar = std::static_pointer_cast<UINavigationBar>(shared_from_this());
                backButtonItem_->setHandler([weakBar](const std::shared_ptr<NSObject>&) {
                    auto bar = weakBar.lock();
                    if (!bar) return;
                    if (auto nav = bar->navigationController_.lock()) nav->popViewControllerAnimated(true);
                });
            }
            backButtonItem_->setTitle(title);
            if (back->backBarButtonItem()) {
                // The back item's background images for the normal and highlighted states are
                // copied to the shared back item.
                for (UIControlState s : {UIControlStateNormal, UIControlStateHighlighted})
                    backButtonItem_->setBackButtonBackgroundImage_forState_barMetrics(
                        back->backBarButtonItem()->backButtonBackgroundImageForState_barMetrics(s, UIBarMetricsDefault), s,
                        UIBarMetricsDefault);
            }
            leftView = viewFor(backButtonItem_, true);
            backButtonView_ = std::static_pointer_cast<UIControl>(leftView);
        }
        if (auto right = top->rightBarButtonItem()) rightView = viewFor(right, false);
        if (top->titleView()) {
            titleView = top->titleView();
        } else if (!top->title().empty()) {
            std::shared_ptr<UILabel> label;
            // The first label among the shown views is reused as the title label.
            for (auto& shown : shownViews_)
                if ((label = std::dynamic_pointer_cast<UILabel>(shown))) break;
            if (!label) label = std::make_shared<UILabel>();
            label->setText(top->title());
            label->setFont(UIFont::boldSystemFontOfSize(17));
            label->setTextAlignment(NSTextAlignmentCenter);
            titleView = label;
        }
    }
    for (auto& v : {leftView, titleView, rightView})
        if (v) wanted.push_back(v);
    // Views no longer wanted are removed, but only if they are still in this bar.
    for (auto& shown : shownViews_)
        if (std::find(wanted.begin(), wanted.end(), shown) == wanted.end() && shown->superview().get() == this)
            shown->removeFromSuperview();
    // A title view that leaves the bar gets back the size the bar may have narrowed.
    if (auto sized = sizedTitleView_.lock(); sized && sized != titleView) {
        // The size is restored only if the view still has the size the bar gave it; a size its
        // owner set since then is kept.
        if (sized->bounds().size == titleViewGiven_) {
            CGRect f = sized->frame();
            sized->setFrame({f.origin, titleViewSize_});
        }
        sizedTitleView_.reset();
    }
    for (auto& v : wanted)
        if (v->superview().get() != this) addSubview(v);
    shownViews_ = wanted;

    const CGFloat margin = 5;
    CGFloat leftEdge = margin, rightEdge = b.size.width - margin;
    if (leftView) {
        UITextStyle backStyle;
        backStyle.font = UIFont::systemFontOfSize(16);
        // The back button's width is measured from its title with a prefix at 16 points, plus 16;
        // other left views keep their frame width unless they are item views, which use their
        // item's preferred width.
        CGFloat w = leftView == backButtonView_.lock()
                        ? UITextMeasure("\xE2\x80\xB9 " + backButtonItem_->title(), backStyle, 0).width + 16
                        : leftView->frame().size.width;
        if (auto iv = std::dynamic_pointer_cast<UIBarButtonItemView>(leftView); iv && iv->item() && !iv->isBackButton())
            w = iv->item()->preferredWidth();
        // The width is capped at a third of the bar's width.
        w = std::min<CGFloat>(w, b.size.width / 3);
        // Only item views are framed here; a custom left view keeps the frame it has.
        if (std::dynamic_pointer_cast<UIBarButtonItemView>(leftView))
            leftView->setFrame({{margin, 0}, {w, b.size.height}});
        leftEdge = margin + w;
    }
    if (rightView) {
        CGFloat w;
        if (auto iv = std::dynamic_pointer_cast<UIBarButtonItemView>(rightView)) {
            w = std::min<CGFloat>(iv->item()->preferredWidth(), b.size.width / 3);
            rightView->setFrame({{b.size.width - margin - w, 0}, {w, b.size.height}});
        } else {
            w = rightView->frame().size.width;
            rightView->setFrame({{b.size.width - margin - w, std::floor((b.size.height - rightView->frame().size.height) / 2)},
                                 rightView->frame().size});
        }
        rightEdge = b.size.width - margin - w;
    }
    if (titleView) {
        if (auto label = std::dynamic_pointer_cast<UILabel>(titleView); label && !top->titleView()) {
            // The title label spans exactly the room between the side items.
            label->setFrame({{leftEdge, 0}, {std::max<CGFloat>(0, rightEdge - leftEdge), b.size.height}});
        } else {
            // A title view keeps its own size in the middle of the bar as long as it clears the
            // side items; otherwise it moves over, and is narrowed when even the room between
            // them is too small, so the back button always stays in reach.
            if (sizedTitleView_.lock() != titleView || titleView->bounds().size != titleViewGiven_)
                titleViewSize_ = titleView->bounds().size; // a new view, or one its owner resized
            // For example, on a bar 320 wide with edges at 85 and 255 and both sides present, lo
            // is 90 and hi is 250. A title 100 wide goes at its centre, 110. A title 200 wide is
            // narrowed to 160, and its centre of 80 is raised to 90.
            const CGFloat lo = std::ceil(leftView ? leftEdge + margin : leftEdge);
            const CGFloat hi = std::floor(rightView ? rightEdge - margin : rightEdge);
            const CGSize size{std::clamp<CGFloat>(titleViewSize_.width, 0, std::max<CGFloat>(0, hi - lo)),
                              titleViewSize_.height};
            const CGFloat x = std::max(lo, std::min(std::floor((b.size.width - size.width) / 2), hi - size.width));
            titleView->setFrame({{x, std::floor((b.size.height - size.height) / 2)}, size});
            // The view and the size it was given are remembered, so that the next layout can tell
            // whether its owner has resized it.
            sizedTitleView_ = titleView;
            titleViewGiven_ = size;
        }
    }
}

void UINavigationBar::drawRect(CGRect) {
    CGContextRef c = UIGraphicsGetCurrentContext();
    if (!c) return;
    // The navigation bar looks up its picture by metrics only, with no position.
    if (auto image = backgroundImageForBarMetrics(UIBarMetricsDefault))
        image->drawInRect(bounds());
    else if (!backgroundColor())
        drawPlainBar(c, bounds(), false);
}
