/*
 * Thin free functions over the platform's single busy overlay: show it with a default text, remove
 * whichever overlay is current, find a heads-up subview, and show a tip that removes itself after
 * a delay.
 */
#include "app/UIViewShowActivity.h"

#include "platform/components/UIActivityOverlayView.h"
#include "platform/foundation/RunLoop.h"

void showActivity(const std::shared_ptr<UIView>& view, const std::optional<std::string>& text) {
    UIActivityOverlayView::showInView_withText(view, text.value_or("加载中"));
}

void removeActivity(const std::shared_ptr<UIView>& view) {
    (void)view;
    UIActivityOverlayView::removeCurrentOverlay(true);
}

std::shared_ptr<UIView> findActivity(const std::shared_ptr<UIView>& view) {
    if (!view) return nullptr;
    for (const auto& subview : view->subviews())
        if (std::dynamic_pointer_cast<UIProgressHUD>(subview)) return subview;
    return nullptr;
}

void showTip_andTimeInterval(const std::shared_ptr<UIView>& view, const std::string& text, float interval) {
    showActivity(view, text);
    // The timer keeps the view until it fires, as a timer keeps its target.
    NSTimer::scheduledTimerWithTimeInterval(static_cast<double>(interval), [view] { removeActivity(view); });
}
