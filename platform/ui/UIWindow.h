#pragma once
// The window: the top of the view tree, its root screen, and the door for touches. Hosts turn
// their input into touch reports (finger, phase, point in window coordinates); the window hit
// tests each new finger and delivers began/moved/ended/cancelled to the view it landed on,
// which passes what it does not handle up the responder chain. Alerts lie above everything.
#include "platform/ui/UIEvent.h"
#include "platform/ui/UIView.h"

#include <cstdint>
#include <map>
#include <vector>

class UIViewController;
class UIAlertView;

class UIWindow : public UIView {
public:
    UIWindow();
    explicit UIWindow(CGRect frame);

    std::shared_ptr<UIViewController> rootViewController() const { return rootViewController_; }
    // The root screen's view fills the window; on a visible window it appears at once.
    void setRootViewController(const std::shared_ptr<UIViewController>& controller);
    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const;

    // The screen a person sees on top: the last presented one, or the root's visible child.
    std::shared_ptr<UIViewController> topViewController() const;

    struct TouchInput {
        int32_t finger = 0;
        UITouchPhase phase = UITouchPhaseBegan;
        CGPoint location{};
    };
    // One report of fingers that changed together. A finger that begins while down, or moves
    // or ends while up, is ignored with a log line. Main thread only.
    void sendTouches(const std::vector<TouchInput>& inputs);
    // Ends every finger as cancelled (a host losing its input, a test tearing down).
    void cancelAllTouches();
    size_t activeTouchCount() const { return touches_.size(); }

    // The view that has focus, while it is in this window; nullptr when none has.
    std::shared_ptr<UIView> firstResponder() const;

    // The alerts shown over this window, bottom to top; only the top one shows and takes touches.
    std::vector<std::shared_ptr<UIAlertView>> alerts() const;

    std::shared_ptr<UIWindow> window() const override;
    std::shared_ptr<UIResponder> nextResponder() const override;
    void didAddSubview(const std::shared_ptr<UIView>& subview) override;
    void willRemoveSubview(const std::shared_ptr<UIView>& subview) override;
    std::string description() const override { return "<UIWindow>"; }

private:
    friend class UIView;

    void installRootView();
    void deliver(UITouchPhase phase, const UITouchSet& touches, const std::shared_ptr<UIEvent>& event);

    std::shared_ptr<UIViewController> rootViewController_;
    std::map<int32_t, std::shared_ptr<UITouch>> touches_;
    // The last finger put down, so that a quick second one on the same spot counts as a double tap.
    double lastTouchTime_ = -1;
    CGPoint lastTouchLocation_{};
    int32_t lastTapCount_ = 0;
    mutable std::weak_ptr<UIView> firstResponder_;
};
