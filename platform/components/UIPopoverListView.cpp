/*
 * Shows a titled table centred in the key window above a full-window dimming control, and closes
 * it with a fade. The table's data-source and delegate calls are passed on to this list's own
 * weakly held data source and delegate, giving an empty list and 44-point rows when they are gone.
 * showing_ governs every path: show() and dismiss() each act once per showing, and selections and
 * cancels are ignored while the list is not showing.
 */
#include "platform/components/UIPopoverListView.h"

#include "platform/foundation/NSLog.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIBezierPath.h"
#include "platform/ui/UIControl.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIWindow.h"

#include <cmath>

namespace {

// The title band's height; the table starts right below it.
constexpr CGFloat kTitleHeight = 30;
constexpr double kFadeSeconds = 0.2;

// The dimmed screen behind the list; a touch on it closes the list.
class PopoverDimmingView : public UIControl {
public:
    using UIControl::UIControl;
    void drawRect(CGRect) override {
        CGContextRef c = UIGraphicsGetCurrentContext();
        // Black at 30% over the whole window.
        CGContextSetRGBFillColor(c, 0, 0, 0, 0.3);
        CGContextFillRect(c, bounds());
    }
};

} // namespace

UIPopoverListView::UIPopoverListView(CGRect frame) : UIView(frame) {
    titleLabel_ = std::make_shared<UILabel>();
    titleLabel_->setFont(UIFont::boldSystemFontOfSize(16));
    titleLabel_->setTextColor(UIColor::whiteColor());
    titleLabel_->setTextAlignment(NSTextAlignmentCenter);
    table_ = std::make_shared<UITableView>(CGRectZero);
    layer()->setCornerRadius(6);
    // Clips the title and the table to the rounded corners.
    layer()->setMasksToBounds(true);
}

void UIPopoverListView::ensureSubviews() {
    // The superview checks keep repeated calls from adding the views twice or rewiring the table.
    if (titleLabel_->superview().get() != this) addSubview(titleLabel_);
    if (table_->superview().get() != this) {
        auto self = std::static_pointer_cast<UIPopoverListView>(selfView());
        table_->setDataSource(self);
        table_->setDelegate(self);
        addSubview(table_);
    }
    layoutSubviews();
}

std::shared_ptr<UITableView> UIPopoverListView::listView() {
    ensureSubviews();
    return table_;
}

std::string UIPopoverListView::title() const { return titleLabel_->text(); }

void UIPopoverListView::setTitle(const std::string& title) { titleLabel_->setText(title); }

void UIPopoverListView::layoutSubviews() {
    CGRect b = bounds();
    titleLabel_->setFrame({{8, 0}, {std::max<CGFloat>(0, b.size.width - 16), kTitleHeight}});
    // With bounds 280x300, the title is 264x30 at (8,0) and the table is 280x270 at (0,30); sizes
    // below zero become 0.
    table_->setFrame({{0, kTitleHeight}, {b.size.width, std::max<CGFloat>(0, b.size.height - kTitleHeight)}});
}

void UIPopoverListView::drawRect(CGRect) {
    CGContextRef c = UIGraphicsGetCurrentContext();
    CGContextSetRGBFillColor(c, 0.2, 0.2, 0.22, 1);
    // Only the title band is filled; the table draws the rows.
    CGContextFillRect(c, {{0, 0}, {bounds().size.width, kTitleHeight}});
}

void UIPopoverListView::show() {
    auto window = UIApplication::sharedApplication()->keyWindow();
    if (!window) {
        NSLog("UIPopoverListView: no key window to show \"%s\" in", title().c_str());
        return;
    }
    if (showing_) return;
    ensureSubviews();
    auto self = std::static_pointer_cast<UIPopoverListView>(selfView());
    CGRect w = window->bounds();
    CGSize size = bounds().size;
    // Centred and rounded down: a 280x300 list in a 320x568 window lands at (20,134).
    setFrame({{std::floor((w.size.width - size.width) / 2), std::floor((w.size.height - size.height) / 2)}, size});

    // A fade-out that is still running ends here.
    setAlpha(1);
    setUserInteractionEnabled(true);

    // Each showing makes a new dimmer, added before the list so it lies beneath it; a touch down
    // on it cancels.
    auto dimmer = std::make_shared<PopoverDimmingView>(w);
    std::weak_ptr<UIPopoverListView> weakSelf = self;
    dimmer->addHandler_forControlEvents(
        [weakSelf](const std::shared_ptr<NSObject>&) {
            if (auto list = weakSelf.lock()) list->cancel();
        },
        UIControlEventTouchDown);
    dimmer_ = dimmer;
    window->addSubview(dimmer_);
    window->addSubview(self);
    // Rows are loaded afresh each time the list is shown.
    table_->reloadData();
    showing_ = true;
}

void UIPopoverListView::dismiss(bool animated) {
    if (!showing_) return;
    // Cleared first so that a second dismiss or cancel does nothing.
    showing_ = false;
    auto self = std::static_pointer_cast<UIPopoverListView>(selfView());
    auto dimmer = dimmer_;
    // The dimmer is moved into the finish step, so a show during the fade makes its own dimmer
    // while this one is still removed.
    dimmer_.reset();
    // Off before the fade, so neither view takes another touch while it fades.
    setUserInteractionEnabled(false);
    if (dimmer) dimmer->setUserInteractionEnabled(false);
    auto finish = [self, dimmer](bool) {
        if (dimmer) dimmer->removeFromSuperview();
        if (self->showing_) return; // shown again while fading out: that showing stays
        self->removeFromSuperview();
        self->setUserInteractionEnabled(true);
        // Restored so that the next show starts opaque and touchable.
        self->setAlpha(1);
    };
    // Without animation, the same finish step runs at once.
    if (!animated) return finish(true);
    UIView::animateWithDuration_animations_completion(
        kFadeSeconds,
        [&] {
            setAlpha(0);
            if (dimmer) dimmer->setAlpha(0);
        },
        finish);
}

void UIPopoverListView::cancel() {
    if (!showing_) return;
    // A shared self is taken for the delegate call, which comes after the dismiss has begun, so
    // the list already reports that it is not showing.
    auto self = std::static_pointer_cast<UIPopoverListView>(selfView());
    dismiss(true);
    if (auto d = delegate()) d->popoverListViewCancel(self);
}

// Touches that reach the list itself missed every row.
void UIPopoverListView::touchesBegan_withEvent(const UITouchSet&, const std::shared_ptr<UIEvent>&) { touchBegan_ = true; }

void UIPopoverListView::touchesEnded_withEvent(const UITouchSet&, const std::shared_ptr<UIEvent>&) {
    if (!touchBegan_) return;
    // Only a touch that began on the list itself closes it.
    touchBegan_ = false;
    cancel();
}

int32_t UIPopoverListView::tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>&, int32_t section) {
    auto source = datasource();
    // No data source means an empty list.
    return source ? source->popoverListView_numberOfRowsInSection(
                        std::static_pointer_cast<UIPopoverListView>(selfView()), section)
                  : 0;
}

std::shared_ptr<UITableViewCell> UIPopoverListView::tableView_cellForRowAtIndexPath(
    const std::shared_ptr<UITableView>&, const std::shared_ptr<NSIndexPath>& indexPath) {
    auto source = datasource();
    return source ? source->popoverListView_cellForIndexPath(std::static_pointer_cast<UIPopoverListView>(selfView()),
                                                              indexPath)
                  : nullptr;
}

CGFloat UIPopoverListView::tableView_heightForRowAtIndexPath(const std::shared_ptr<UITableView>&,
                                                             const std::shared_ptr<NSIndexPath>& indexPath) {
    auto d = delegate();
    // 44 without a delegate, the same as the delegate's own default.
    return d ? d->popoverListView_heightForRowAtIndexPath(std::static_pointer_cast<UIPopoverListView>(selfView()),
                                                          indexPath)
             : 44;
}

void UIPopoverListView::tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>&,
                                                          const std::shared_ptr<NSIndexPath>& indexPath) {
    // Ignored once dismissed, for example during the fade-out.
    if (!showing_) return;
    auto self = std::static_pointer_cast<UIPopoverListView>(selfView());
    // The delegate hears the selection before the list starts closing.
    if (auto d = delegate()) d->popoverListView_didSelectIndexPath(self, indexPath);
    dismiss(true);
}

std::string UIPopoverListView::description() const { return "<UIPopoverListView '" + title() + "'>"; }
