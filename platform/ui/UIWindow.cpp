/*
 * Holds the root screen and feeds it touches. Setting a root controller on a hidden window only
 * records it; makeKeyAndVisible or a visible window installs the root view at the bottom and sends
 * it will/did-appear. sendTouches keeps one UITouch per finger across reports. It counts taps, hit
 * tests each new finger once, and may hand a moving finger over to an enclosing scroll view. It
 * then delivers the changed touches by phase, one call per view, and forgets lifted fingers. The
 * subview hooks keep alerts stacked above other views with only the last one visible.
 */
#include "platform/ui/UIWindow.h"

#include "platform/foundation/NSLog.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UIViewController.h"

#include <algorithm>
#include <cmath>

namespace {
// A finger put down within both limits of the previous one continues its tap run. For example,
// down at (10,10), then 0.3 s later at (14,13), is 5 points away, so the tap count goes from 1 to
// 2.
constexpr double kMultipleTapSeconds = 0.5;
constexpr CGFloat kMultipleTapDistance = 8;
} // namespace

UIWindow::UIWindow() : UIWindow(UIScreen::mainScreen()->bounds()) {}

// Starts hidden, so a root controller set now waits for makeKeyAndVisible to install its view.
UIWindow::UIWindow(CGRect frame) : UIView(frame) { setHidden(true); }

std::shared_ptr<UIWindow> UIWindow::window() const {
    // The window is its own window; the const cast only drops the const that selfView carries in
    // this const method.
    return std::static_pointer_cast<UIWindow>(std::const_pointer_cast<UIView>(selfView()));
}

void UIWindow::setRootViewController(const std::shared_ptr<UIViewController>& controller) {
    // Setting the same controller again returns early, so no duplicate appearance calls are made.
    if (controller == rootViewController_) return;
    if (auto old = rootViewController_) {
        // Disappear callbacks go only to an old root whose view actually sat in this window; its
        // view is removed either way.
        bool wasShown = old->isViewLoaded() && old->view()->superview().get() == this;
        if (wasShown) old->beginAppearanceTransition(false, false);
        if (old->isViewLoaded()) old->view()->removeFromSuperview();
        if (wasShown) old->endAppearanceTransition();
    }
    rootViewController_ = controller;
    // On a hidden window the install waits for makeKeyAndVisible.
    if (!isHidden()) installRootView();
}

void UIWindow::installRootView() {
    auto root = rootViewController_;
    if (!root) return;
    auto view = root->view();
    // Makes a second call (setRootViewController, then makeKeyAndVisible) a no-op, so the root
    // hears appear only once.
    if (view->superview().get() == this) return;
    view->setFrame(bounds());
    // Index 0 puts the root view beneath anything already in the window, such as alerts.
    insertSubview_atIndex(view, 0);
    root->beginAppearanceTransition(true, false);
    root->endAppearanceTransition();
}

// Unhides, becomes key and installs the root view, and only then calls
// UIAlertView::showWaitingAlerts.
void UIWindow::makeKeyAndVisible() {
    setHidden(false);
    makeKeyWindow();
    installRootView();
    UIAlertView::showWaitingAlerts();
}

void UIWindow::makeKeyWindow() {
    auto app = UIApplication::sharedApplication();
    auto self = window();
    app->keyWindow_ = self;
    auto& list = app->windows_;
    // Dead windows are pruned first, and this window is appended only if absent, so repeated calls
    // leave one entry.
    list.erase(std::remove_if(list.begin(), list.end(), [](const std::weak_ptr<UIWindow>& w) { return w.expired(); }),
               list.end());
    if (std::none_of(list.begin(), list.end(), [&](const std::weak_ptr<UIWindow>& w) { return w.lock() == self; }))
        list.push_back(self);
}

bool UIWindow::isKeyWindow() const { return UIApplication::sharedApplication()->keyWindow().get() == this; }

std::shared_ptr<UIViewController> UIWindow::topViewController() const {
    auto c = rootViewController_;
    // Each step prefers a presented screen over the visible child and repeats from there. The walk
    // stops at the first controller with neither.
    while (c) {
        if (auto presented = c->presentedViewController())
            c = presented;
        else if (auto child = c->visibleChildViewController())
            c = child;
        else
            break;
    }
    return c;
}

std::shared_ptr<UIView> UIWindow::firstResponder() const {
    auto view = firstResponder_.lock();
    // A view that has left the window has left its focus behind.
    if (view && view->window().get() != this) {
        // firstResponder_ is mutable so this const getter can drop focus that a departed view left
        // behind.
        firstResponder_.reset();
        return nullptr;
    }
    return view;
}

// The application ends the responder chain after the window.
std::shared_ptr<UIResponder> UIWindow::nextResponder() const { return UIApplication::sharedApplication(); }

std::vector<std::shared_ptr<UIAlertView>> UIWindow::alerts() const {
    std::vector<std::shared_ptr<UIAlertView>> out;
    // Subviews run bottom to top, so the result has the same stacking order.
    for (auto& sub : subviews())
        if (auto alert = std::dynamic_pointer_cast<UIAlertView>(sub)) out.push_back(alert);
    return out;
}

void UIWindow::didAddSubview(const std::shared_ptr<UIView>& subview) {
    // Alerts stay above everything, in the order they were shown; only the last one shows.
    if (!std::dynamic_pointer_cast<UIAlertView>(subview)) {
        // When a non-alert view is added, each alert is brought to the front in turn. This keeps
        // them above it and in their own order.
        for (auto& alert : alerts()) bringSubviewToFront(alert);
    }
    auto list = alerts();
    // Only the last alert is unhidden; with three alerts, indices 0 and 1 are hidden and 2 shows.
    for (size_t i = 0; i < list.size(); ++i) list[i]->setHidden(i + 1 != list.size());
}

void UIWindow::willRemoveSubview(const std::shared_ptr<UIView>& subview) {
    auto list = alerts();
    // The alert being removed is still a subview here, so it is dropped from the list. With alerts
    // A and B, removing B leaves A shown.
    list.erase(std::remove(list.begin(), list.end(), subview), list.end());
    for (size_t i = 0; i < list.size(); ++i) list[i]->setHidden(i + 1 != list.size());
}

void UIWindow::deliver(UITouchPhase phase, const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) {
    // One call per view, the touches in the order they were reported.
    std::vector<std::pair<std::shared_ptr<UIView>, UITouchSet>> groups;
    for (auto& touch : touches) {
        // Touches of other phases and touches whose hit test found no view are skipped. Stationary
        // touches are never delivered, since the switch ignores that phase.
        if (touch->phase() != phase) continue;
        auto view = touch->view();
        if (!view) continue;
        auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == view; });
        if (it == groups.end())
            groups.push_back({view, {touch}});
        else
            it->second.push_back(touch);
    }
    for (auto& [view, set] : groups) {
        switch (phase) {
        case UITouchPhaseBegan:
            view->touchesBegan_withEvent(set, event);
            break;
        case UITouchPhaseMoved:
            view->touchesMoved_withEvent(set, event);
            break;
        case UITouchPhaseEnded:
            view->touchesEnded_withEvent(set, event);
            break;
        case UITouchPhaseCancelled:
            view->touchesCancelled_withEvent(set, event);
            break;
        default:
            break;
        }
    }
}

void UIWindow::sendTouches(const std::vector<TouchInput>& inputs) {
    auto self = window(); // a handler may drop the last other reference to this window
    // Lays out first so the hit tests below see current frames.
    layoutIfNeeded();
    double now = NSRunLoop::mainRunLoop().now();
    // Every finger is marked stationary first; only fingers named in this report change phase
    // below.
    for (auto& [finger, touch] : touches_) touch->phase_ = UITouchPhaseStationary;

    auto event = std::make_shared<UIEvent>();
    event->timestamp_ = now;
    UITouchSet changed;
    for (const auto& in : inputs) {
        auto it = touches_.find(in.finger);
        if (in.phase == UITouchPhaseBegan) {
            if (it != touches_.end()) {
                NSLog("UIWindow: finger %d is already down; ignored", in.finger);
                continue;
            }
            auto touch = std::make_shared<UITouch>();
            touch->window_ = self;
            touch->location_ = touch->previousLocation_ = touch->initialLocation_ = in.location;
            touch->phase_ = UITouchPhaseBegan;
            touch->timestamp_ = now;
            // Within half a second and a few points of the last finger down: one more tap of a run.
            const bool again = lastTouchTime_ >= 0 && now - lastTouchTime_ <= kMultipleTapSeconds &&
                               std::hypot(in.location.x - lastTouchLocation_.x, in.location.y - lastTouchLocation_.y) <=
                                   kMultipleTapDistance;
            // A quick, close second finger-down continues the run; anything else starts again at
            // 1.
            touch->tapCount_ = lastTapCount_ = again ? lastTapCount_ + 1 : 1;
            lastTouchTime_ = now;
            lastTouchLocation_ = in.location;
            // The hit test runs only at finger-down; later moves and the lift go to the same view.
            touch->view_ = hitTest_withEvent(in.location, event);
            touches_[in.finger] = touch;
            changed.push_back(touch);
            continue;
        }
        if (it == touches_.end()) {
            NSLog("UIWindow: finger %d is not down; ignored", in.finger);
            continue;
        }
        auto& touch = it->second;
        touch->previousLocation_ = touch->location_;
        touch->location_ = in.location;
        touch->timestamp_ = now;
        // A report of stationary for a finger that is down still updates its location and is
        // delivered as moved.
        touch->phase_ = in.phase == UITouchPhaseStationary ? UITouchPhaseMoved : in.phase;
        // A finger named twice in one report is listed once; its last location and phase win.
        if (std::find(changed.begin(), changed.end(), touch) == changed.end()) changed.push_back(touch);
    }
    // allTouches holds every finger down, stationary ones included, in finger-number order.
    for (auto& [finger, touch] : touches_) event->allTouches_.push_back(touch);

    // A finger moving over a scroll view's content becomes a drag of the scroll view.
    for (auto& touch : changed) {
        // Only moving touches can become drags. A view can refuse via keepsTouchFromScrollViews,
        // and the nearest willing ancestor scroll view wins.
        if (touch->phase_ != UITouchPhaseMoved) continue;
        auto view = touch->view();
        if (view && view->keepsTouchFromScrollViews(touch)) continue;
        for (auto v = view ? view->superview() : nullptr; v; v = v->superview()) {
            auto scroll = std::dynamic_pointer_cast<UIScrollView>(v);
            if (!scroll || !scroll->shouldBeginDraggingTouch(touch)) continue;
            // The view sees the touch cancelled and the scroll view sees it begin. It is then set
            // to moved, so the delivery below sends this report's move to the scroll view.
            touch->phase_ = UITouchPhaseCancelled;
            view->touchesCancelled_withEvent({touch}, event);
            touch->view_ = scroll;
            touch->phase_ = UITouchPhaseBegan;
            scroll->touchesBegan_withEvent({touch}, event);
            touch->phase_ = UITouchPhaseMoved;
            break;
        }
    }

    // Lifted fingers are forgotten even when a handler throws: else the finger would stay down
    // and every later touch with it would be ignored.
    struct ForgetLifted {
        std::map<int32_t, std::shared_ptr<UITouch>>& touches;
        ~ForgetLifted() {
            for (auto it = touches.begin(); it != touches.end();) {
                UITouchPhase p = it->second->phase_;
                it = (p == UITouchPhaseEnded || p == UITouchPhaseCancelled) ? touches.erase(it) : std::next(it);
            }
        }
    } forgetLifted{touches_};
    // Phases go out in this order, so each view gets at most one call per phase per report.
    for (UITouchPhase phase : {UITouchPhaseBegan, UITouchPhaseMoved, UITouchPhaseEnded, UITouchPhaseCancelled})
        deliver(phase, changed, event);
}

void UIWindow::cancelAllTouches() {
    std::vector<TouchInput> inputs;
    // Each finger is cancelled at its current location, so its previous and current locations end
    // up equal. The guard stops a report with no fingers from even laying out; after it,
    // activeTouchCount is 0.
    for (auto& [finger, touch] : touches_) inputs.push_back({finger, UITouchPhaseCancelled, touch->location_});
    if (!inputs.empty()) sendTouches(inputs);
}
