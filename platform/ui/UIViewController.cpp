/*
 * Manages a controller's lazily loaded root view, its appearance state, modal presentation and
 * dismissal, segues and outlets held weakly by name. view() loads the view through loadView (which
 * may run a scene builder) and then calls viewDidLoad. beginAppearanceTransition and
 * endAppearanceTransition work in pairs, and each passes the call on to the visible child.
 * Presentation always starts from the outermost ancestor: it adds the presented view to the
 * window, slides it up when animated, and only then takes the covered view out. Dismissal puts the
 * covered view back below and slides the presented one down.
 */
#include "platform/ui/UIViewController.h"

#include "platform/foundation/NSException.h"
#include "platform/foundation/NSLog.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIStoryboard.h"
#include "platform/ui/UIToolbar.h"
#include "platform/ui/UIWindow.h"

namespace {

// Modal screens slide the height of the screen over this time.
constexpr double kModalTransitionSeconds = 0.3;

// Climbs parentViewController to the root; for example, a controller inside a navigation
// controller yields the navigation controller. The argument must not be null.
std::shared_ptr<UIViewController> outermost(std::shared_ptr<UIViewController> controller) {
    while (auto parent = controller->parentViewController()) controller = parent;
    return controller;
}

} // namespace

UIViewController::UIViewController() = default;

// Clears the view's back-link so the view no longer names this controller.
UIViewController::~UIViewController() {
    if (view_) view_->viewController_.reset();
}

// loadingView_ makes a nested view() call from inside loadView throw. The flag is cleared on both
// the throwing and the normal path, so a failed load can be tried again. If loadView set no view,
// an empty screen-sized view is put in before viewDidLoad.
std::shared_ptr<UIView> UIViewController::view() {
    if (!view_) {
        if (loadingView_) throw NSException(NSInternalInconsistencyException, "view requested while it is loading");
        loadingView_ = true;
        try {
            loadView();
        } catch (...) {
            loadingView_ = false;
            throw;
        }
        loadingView_ = false;
        if (!view_) setView(std::make_shared<UIView>(UIScreen::mainScreen()->bounds()));
        viewDidLoad();
    }
    return view_;
}

// The old view forgets this controller before the new one learns it, so only the current view
// answers viewController().
void UIViewController::setView(std::shared_ptr<UIView> view) {
    if (view_) view_->viewController_.reset();
    view_ = std::move(view);
    if (view_) view_->viewController_ = selfController();
}

// The view is set before the builder runs, so the builder can call view() without hitting the
// loading guard.
void UIViewController::loadView() {
    auto view = std::make_shared<UIView>(UIScreen::mainScreen()->bounds());
    setView(view);
    if (sceneBuilder_) sceneBuilder_(*this, *view);
}

// title_ is assigned first, so an item created here by navigationItem() already carries the new
// title.
void UIViewController::setTitle(const std::string& title) {
    title_ = title;
    navigationItem()->setTitle(title);
}

std::shared_ptr<UINavigationItem> UIViewController::navigationItem() {
    if (!navigationItem_) navigationItem_ = std::make_shared<UINavigationItem>(title_);
    return navigationItem_;
}

// Searches ancestors only, not this controller; the nearest UINavigationController wins.
std::shared_ptr<UINavigationController> UIViewController::navigationController() const {
    for (auto parent = parentViewController(); parent; parent = parent->parentViewController())
        if (auto nav = std::dynamic_pointer_cast<UINavigationController>(parent)) return nav;
    return nullptr;
}

// A second call in the same direction is ignored, so viewWillAppear is not called twice while
// Appearing. Appearing forces the view to load first. animated is kept for the matching
// did-callback.
void UIViewController::beginAppearanceTransition(bool appearing, bool animated) {
    if (appearing) {
        if (appearance_ == Appearance::Appeared || appearance_ == Appearance::Appearing) return;
        view();
        appearance_ = Appearance::Appearing;
        appearanceAnimated_ = animated;
        viewWillAppear(animated);
    } else {
        if (appearance_ == Appearance::Disappeared || appearance_ == Appearance::Disappearing) return;
        appearance_ = Appearance::Disappearing;
        appearanceAnimated_ = animated;
        viewWillDisappear(animated);
    }
    if (auto child = visibleChildViewController()) child->beginAppearanceTransition(appearing, animated);
}

// Acts only on a transition in progress; otherwise it returns without passing the call to the
// child.
void UIViewController::endAppearanceTransition() {
    if (appearance_ == Appearance::Appearing) {
        appearance_ = Appearance::Appeared;
        viewDidAppear(appearanceAnimated_);
    } else if (appearance_ == Appearance::Disappearing) {
        appearance_ = Appearance::Disappeared;
        viewDidDisappear(appearanceAnimated_);
    } else {
        return;
    }
    if (auto child = visibleChildViewController()) child->endAppearanceTransition();
}

// A null controller is ignored silently. A busy presenter, a controller already shown, or a
// presenter outside any window each log a warning and do nothing. The new screen begins appearing
// before the presenter begins disappearing.
void UIViewController::presentViewController_animated_completion(const std::shared_ptr<UIViewController>& controller,
                                                                 bool animated, std::function<void()> completion) {
    if (!controller) return;
    auto presenter = outermost(selfController());
    if (presenter->presented_) {
        NSLog("Warning: Attempt to present %@ on %@ which is already presenting %@", controller.get(),
              presenter.get(), presenter->presented_.get());
        return;
    }
    if (controller->presentingViewController() || controller->parentViewController()) {
        NSLog("Warning: Attempt to present %@ which is already on screen", controller.get());
        return;
    }
    auto presenterView = presenter->view();
    auto window = presenterView->window();
    if (!window) {
        NSLog("Warning: Attempt to present %@ on %@ whose view is not in the window hierarchy!", controller.get(),
              presenter.get());
        return;
    }
    presenter->presented_ = controller;
    controller->presenting_ = presenter;
    auto view = controller->view();
    view->setFrame(window->bounds());
    window->addSubview(view);
    controller->beginAppearanceTransition(true, animated);
    presenter->beginAppearanceTransition(false, animated);

    // If a dismissal replaced presented_ before the slide ended, the presenter's view is left in
    // the window.
    auto finish = [presenter, controller, presenterView, completion = std::move(completion)] {
        // The covered screen leaves the window while it is covered, as on the platform.
        if (presenter->presented_ == controller) presenterView->removeFromSuperview();
        controller->endAppearanceTransition();
        presenter->endAppearanceTransition();
        if (completion) completion();
    };
    // Without animation, finish runs synchronously before this returns.
    if (!animated) return finish();
    // With a window height of 480 and a center y of 240, the view starts at y 720 and animates
    // back to 240.
    CGPoint center = view->center();
    view->setCenter({center.x, center.y + window->bounds().size.height});
    UIView::animateWithDuration_animations_completion(
        kModalTransitionSeconds, [&] { view->setCenter(center); }, [finish](bool) { finish(); });
}

// Asks up the parent chain, so a child of a presenting navigation controller reports the same
// presented controller.
std::shared_ptr<UIViewController> UIViewController::presentedViewController() const {
    if (presented_) return presented_;
    auto parent = parentViewController();
    return parent ? parent->presentedViewController() : nullptr;
}

std::shared_ptr<UIViewController> UIViewController::presentingViewController() const {
    if (auto p = presenting_.lock()) return p;
    auto parent = parentViewController();
    return parent ? parent->presentingViewController() : nullptr;
}

// Works from either side: a root that presents dismisses what it presents, a presented root
// dismisses itself, and anything else returns.
void UIViewController::dismissViewControllerAnimated_completion(bool animated, std::function<void()> completion) {
    auto root = outermost(selfController());
    std::shared_ptr<UIViewController> presenter, presented;
    if (root->presented_) {
        presenter = root;
        presented = root->presented_;
    } else if (auto p = root->presenting_.lock()) {
        presenter = p;
        presented = root;
    } else {
        return;
    }
    // Whatever the dismissed screen presents goes with it.
    if (presented->presented_) presented->dismissViewControllerAnimated_completion(false, nullptr);

    auto presentedView = presented->view();
    auto presenterView = presenter->view();
    auto window = presentedView->window();
    // The presenter's view left the window when presentation finished, so it is put back below the
    // presented view, which can then slide away over it.
    if (window && !presenterView->superview()) {
        presenterView->setFrame(window->bounds());
        window->insertSubview_belowSubview(presenterView, presentedView);
    }
    // The links are cleared before the slide, so the screen may be presented again before finish
    // runs. finish then leaves its view in the window because presenting_ is set again.
    presenter->presented_ = nullptr;
    presented->presenting_.reset();
    presented->beginAppearanceTransition(false, animated);
    presenter->beginAppearanceTransition(true, animated);

    auto finish = [presenter, presented, presentedView, completion = std::move(completion)] {
        if (!presented->presenting_.lock()) presentedView->removeFromSuperview();
        presented->endAppearanceTransition();
        presenter->endAppearanceTransition();
        if (completion) completion();
    };
    // Without animation or a window, finish runs at once.
    if (!animated || !window) return finish();
    CGPoint center = presentedView->center();
    CGFloat height = window->bounds().size.height;
    UIView::animateWithDuration_animations_completion(
        kModalTransitionSeconds, [&] { presentedView->setCenter({center.x, center.y + height}); },
        [finish, presentedView, center](bool) {
            // After sliding down by the window height, the center is restored so the view has its
            // old geometry if it is shown again.
            presentedView->setCenter(center);
            finish();
        });
}

// Without a storyboard, this throws NSInvalidArgumentException naming the identifier. Otherwise
// the storyboard performs the segue.
void UIViewController::performSegueWithIdentifier_sender(const std::string& identifier,
                                                         const std::shared_ptr<NSObject>& sender) {
    auto board = storyboard();
    if (!board)
        throw NSException(NSInvalidArgumentException,
                          NSStringWithFormat("Receiver (%s) has no segue with identifier '%s'", description().c_str(),
                                             identifier.c_str()));
    board->performSegue(selfController(), identifier, sender);
}

void UIViewController::registerOutlet(const std::string& name, const std::shared_ptr<NSObject>& object) {
    outlets_[name] = object;
}

// Gives nullptr both for an unknown name and for an object that no longer exists.
std::shared_ptr<NSObject> UIViewController::outlet(const std::string& name) const {
    auto it = outlets_.find(name);
    return it == outlets_.end() ? nullptr : it->second.lock();
}

// Includes names whose objects have already died.
std::vector<std::string> UIViewController::outletNames() const {
    std::vector<std::string> names;
    for (const auto& [name, object] : outlets_) names.push_back(name);
    return names;
}

// Reads view_ directly, so asking for the next responder never loads the view. The view's super
// view comes before the parent controller.
std::shared_ptr<UIResponder> UIViewController::nextResponder() const {
    if (view_) {
        if (auto parent = view_->superview()) return parent;
    }
    return parentViewController();
}

std::string UIViewController::description() const {
    return sceneIdentifier_.empty() ? "<UIViewController>" : "<UIViewController " + sceneIdentifier_ + ">";
}
