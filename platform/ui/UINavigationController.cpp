/*
 * Keeps a stack of view controllers, mirrors it in the navigation bar's items, and swaps their
 * views inside its own container view. Pushes and pops edit stack_ and the bar immediately. When
 * the container view is loaded, transition inserts the incoming view, starts appearance calls, and
 * then finishes either at once or when a slide animation completes. Finishing removes the outgoing
 * view, ends the appearance calls and clears parent links of screens that left the stack. Before
 * the view loads, only parent links change, and loadView later installs the top screen's view.
 */
#include "platform/ui/UINavigationController.h"

#include "platform/foundation/NSException.h"
#include "platform/foundation/NSLog.h"
#include "platform/ui/UIScreen.h"

#include <algorithm>

namespace {
constexpr double kPushSeconds = 0.3;
constexpr double kBarSlideSeconds = 0.2;
constexpr CGFloat kBarHeight = 44;
} // namespace

// The bar starts as wide as the main screen; loadView resizes it to the container's width.
UINavigationController::UINavigationController()
    : navigationBar_(std::make_shared<UINavigationBar>(CGRectMake(0, 0, UIScreen::mainScreen()->bounds().size.width,
                                                                  kBarHeight))) {}

std::shared_ptr<UINavigationController> UINavigationController::withRootViewController(
    const std::shared_ptr<UIViewController>& root) {
    auto nav = std::make_shared<UINavigationController>();
    // The bar's back link is set here because shared_from_this cannot be used inside the
    // constructor.
    nav->navigationBar_->navigationController_ = nav;
    // The root is pushed without animation; the view is not loaded yet, so only the stack, the bar
    // and the parent link change.
    if (root) nav->pushViewController_animated(root, false);
    return nav;
}

std::shared_ptr<UIViewController> UINavigationController::visibleViewController() const {
    auto top = topViewController();
    if (!top) return nullptr;
    auto shown = top;
    while (auto p = shown->presentedViewController()) shown = p;
    return shown;
}

void UINavigationController::loadView() {
    auto view = std::make_shared<UIView>(UIScreen::mainScreen()->bounds());
    setView(view);
    // The bar's link is set again for controllers made with the plain constructor rather than
    // withRootViewController.
    navigationBar_->navigationController_ =
        std::static_pointer_cast<UINavigationController>(shared_from_this());
    navigationBar_->setFrame({{0, 0}, {view->bounds().size.width, kBarHeight}});
    navigationBar_->setHidden(navigationBarHidden_);
    view->addSubview(navigationBar_);
    if (auto top = topViewController()) {
        auto topView = top->view();
        topView->setFrame(view->bounds());
        // The top view is placed below the bar so that the bar lies over its top edge.
        view->insertSubview_belowSubview(topView, navigationBar_);
    }
}

void UINavigationController::pushViewController_animated(const std::shared_ptr<UIViewController>& controller,
                                                         bool animated) {
    if (!controller) return;
    // Each instance may appear on the stack once; a repeat throws NSInvalidArgumentException
    // before anything changes.
    if (std::find(stack_.begin(), stack_.end(), controller) != stack_.end())
        throw NSException(NSInvalidArgumentException, "Pushing the same view controller instance more than once is not supported");
    if (controller->parentViewController() || controller->presentingViewController())
        throw NSException(NSInvalidArgumentException, "Pushing a view controller that is already on screen elsewhere");
    // The link is repeated here so the bar points back to this controller whichever way it was
    // created.
    navigationBar_->navigationController_ = std::static_pointer_cast<UINavigationController>(shared_from_this());
    // The outgoing top is read before the push, so it is nullptr when the stack was empty.
    auto from = topViewController();
    stack_.push_back(controller);
    controller->parent_ = std::static_pointer_cast<UIViewController>(shared_from_this());
    navigationBar_->pushNavigationItem(controller->navigationItem());
    // With no view yet, nothing is shown; loadView picks up the new top later.
    if (isViewLoaded()) transition(from, controller, true, animated, {});
}

std::shared_ptr<UIViewController> UINavigationController::popViewControllerAnimated(bool animated) {
    // The root is never popped: an empty or single-entry stack returns nullptr and changes
    // nothing.
    if (stack_.size() < 2) return nullptr;
    auto from = stack_.back();
    stack_.pop_back();
    navigationBar_->popNavigationItem();
    // With a loaded view, clearing the popped screen's parent waits for the transition's finish,
    // so the screen still has its parent while it slides out.
    if (isViewLoaded())
        transition(from, stack_.back(), false, animated, {from});
    else
        from->parent_.reset();
    return from;
}

std::vector<std::shared_ptr<UIViewController>> UINavigationController::popToRootViewControllerAnimated(bool animated) {
    if (stack_.size() < 2) return {};
    // Collects every screen above the root, bottom to top; these are what the caller gets back.
    std::vector<std::shared_ptr<UIViewController>> popped(stack_.begin() + 1, stack_.end());
    auto from = stack_.back();
    stack_.resize(1);
    // The bar's items are replaced in one step with the root's item rather than popped one at a
    // time.
    navigationBar_->setItems({stack_.front()->navigationItem()});
    if (isViewLoaded()) {
        // Only the old top's view is on screen, so the slide runs from it; the screens in between
        // only lose their parent links when the transition finishes.
        transition(from, stack_.front(), false, animated, popped);
    } else {
        for (auto& c : popped) c->parent_.reset();
    }
    return popped;
}

void UINavigationController::transition(const std::shared_ptr<UIViewController>& from,
                                        const std::shared_ptr<UIViewController>& to, bool forward, bool animated,
                                        std::vector<std::shared_ptr<UIViewController>> released) {
    auto container = view();
    // Appearance calls are made only when this controller has appeared or its view is in a window.
    bool onScreen = isAppeared() || container->window();
    // Without a window nothing is visible, so the change is applied without animation.
    animated = animated && container->window();
    auto toView = to->view();
    toView->setFrame(container->bounds());
    auto fromView = from ? from->view() : nullptr;
    // On a push, or when the old view is not in the container, the new view goes directly under
    // the bar. On a pop, it goes under the old view, so the old view slides off over it.
    if (forward || !fromView || !fromView->superview())
        container->insertSubview_belowSubview(toView, navigationBar_);
    else
        container->insertSubview_belowSubview(toView, fromView);
    // The bar shows the new top item at once, with what its screen put there on loading.
    navigationBar_->layoutIfNeeded();
    if (onScreen) {
        if (from) from->beginAppearanceTransition(false, animated);
        to->beginAppearanceTransition(true, animated);
    }
    auto self = std::static_pointer_cast<UINavigationController>(shared_from_this());
    CGRect bounds = container->bounds();
    // finish keeps self, both controllers and the old view alive until it runs, which may be after
    // the animation ends.
    auto finish = [self, from, to, fromView, bounds, onScreen, released = std::move(released)] {
        // Unless the screen is back on top by now (a quick push and pop), its view goes.
        if (fromView && from != self->topViewController()) {
            fromView->removeFromSuperview();
            fromView->setFrame(bounds);
        }
        if (onScreen) {
            if (from) from->endAppearanceTransition();
            to->endAppearanceTransition();
        }
        // A released screen keeps its parent if it has been pushed back onto the stack since the
        // pop.
        for (auto& c : released)
            if (std::find(self->stack_.begin(), self->stack_.end(), c) == self->stack_.end()) c->parent_.reset();
    };
    // Without animation, finish runs immediately, before transition returns.
    if (!animated) return finish();
    CGFloat width = bounds.size.width;
    CGPoint mid{CGRectGetMidX(bounds), CGRectGetMidY(bounds)};
    // A pushed view starts one full width to the right, and a revealed view starts a third of a
    // width to the left. Example: width 320 and mid.x 160 give 480 for a push and about 53.3 for a
    // pop.
    toView->setCenter({mid.x + (forward ? width : -width / 3), mid.y});
    UIView::animateWithDuration_delay_options_animations_completion(
        kPushSeconds, 0, UIViewAnimationOptionCurveEaseInOut,
        [&] {
            toView->setCenter(mid);
            if (fromView) fromView->setCenter({mid.x + (forward ? -width / 3 : width), mid.y});
        },
        [finish](bool) { finish(); });
}

void UINavigationController::setNavigationBarHidden_animated(bool hidden, bool animated) {
    // Repeating the current state does nothing, which also leaves any running slide alone.
    if (hidden == navigationBarHidden_) return;
    navigationBarHidden_ = hidden;
    // Before the view loads, only the flag is stored; loadView applies it to the bar.
    if (!isViewLoaded()) return;
    auto bar = navigationBar_;
    CGFloat width = view()->bounds().size.width;
    CGRect shown{{0, 0}, {width, kBarHeight}};
    CGRect gone{{0, -kBarHeight}, {width, kBarHeight}};
    // Without animation or a window, the bar is put back at its shown frame and simply hidden or
    // unhidden.
    if (!animated || !view()->window()) {
        bar->setFrame(shown);
        bar->setHidden(hidden);
        return;
    }
    auto self = std::static_pointer_cast<UINavigationController>(shared_from_this());
    if (hidden) {
        UIView::animateWithDuration_animations_completion(
            kBarSlideSeconds, [&] { bar->setFrame(gone); },
            [self, bar, shown](bool) {
                if (!self->navigationBarHidden_) return; // shown again meanwhile
                bar->setHidden(true);
                // The frame is reset to the shown position so a later non-animated show finds the
                // bar in place.
                bar->setFrame(shown);
            });
    } else {
        // To show the bar, it is unhidden above the screen at the gone frame and then slid down to
        // the shown frame.
        bar->setHidden(false);
        bar->setFrame(gone);
        UIView::animateWithDuration_animations(kBarSlideSeconds, [&] { bar->setFrame(shown); });
    }
}

std::string UINavigationController::description() const {
    return NSStringWithFormat("<UINavigationController %zu screens>", stack_.size());
}
