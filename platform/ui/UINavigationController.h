#pragma once
// A stack of screens under a navigation bar. Every screen's view fills the whole screen; the
// bar (44 points) lies over its top. Pushing and popping change the stack at once; animated
// transitions slide the views over 0.3 s on the run loop's clock, and the appeared/disappeared
// calls come when the slide ends.
#include "platform/ui/UIToolbar.h"
#include "platform/ui/UIViewController.h"

#include <vector>

class UINavigationController : public UIViewController {
public:
    UINavigationController();
    // Made with its root screen.
    static std::shared_ptr<UINavigationController> withRootViewController(
        const std::shared_ptr<UIViewController>& root);

    const std::vector<std::shared_ptr<UIViewController>>& viewControllers() const { return stack_; }
    std::shared_ptr<UIViewController> topViewController() const { return stack_.empty() ? nullptr : stack_.back(); }
    // The presented screen of the top one, if any, else the top one.
    std::shared_ptr<UIViewController> visibleViewController() const;

    void pushViewController_animated(const std::shared_ptr<UIViewController>& controller, bool animated);
    // Returns the screen taken off; nullptr (and nothing happens) at the root.
    std::shared_ptr<UIViewController> popViewControllerAnimated(bool animated);
    std::vector<std::shared_ptr<UIViewController>> popToRootViewControllerAnimated(bool animated);

    const std::shared_ptr<UINavigationBar>& navigationBar() const { return navigationBar_; }
    bool isNavigationBarHidden() const { return navigationBarHidden_; }
    // Animated: the bar slides up out of the screen (or down into it) over 0.2 s.
    void setNavigationBarHidden_animated(bool hidden, bool animated);
    void setNavigationBarHidden(bool hidden) { setNavigationBarHidden_animated(hidden, false); }

    void loadView() override;
    std::shared_ptr<UIViewController> visibleChildViewController() const override { return topViewController(); }
    std::string description() const override;

private:
    void transition(const std::shared_ptr<UIViewController>& from, const std::shared_ptr<UIViewController>& to,
                    bool forward, bool animated, std::vector<std::shared_ptr<UIViewController>> released);

    std::vector<std::shared_ptr<UIViewController>> stack_;
    std::shared_ptr<UINavigationBar> navigationBar_;
    bool navigationBarHidden_ = false;
};
