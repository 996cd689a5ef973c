#pragma once
// Screens: a controller that loads its view on first use (loadView, then viewDidLoad), hears
// when it appears and disappears, presents other screens modally, performs storyboard segues by
// identifier, and names its outlets so that tests and scripts can find them.
#include "platform/ui/UIResponder.h"
#include "platform/ui/UIView.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class UINavigationController;
class UINavigationItem;
class UIStoryboard;
class UIStoryboardSegue;
class UITabBarItem;

enum UIInterfaceOrientation : int32_t {
    UIInterfaceOrientationPortrait = 1,
    UIInterfaceOrientationPortraitUpsideDown = 2,
    UIInterfaceOrientationLandscapeRight = 3,
    UIInterfaceOrientationLandscapeLeft = 4,
};

class UIViewController : public UIResponder {
public:
    UIViewController();
    ~UIViewController() override;

    // The root view, loaded on first use: loadView (the storyboard's scene, else a plain view the
    // size of the screen), then viewDidLoad.
    std::shared_ptr<UIView> view();
    bool isViewLoaded() const { return static_cast<bool>(view_); }
    void setView(std::shared_ptr<UIView> view);
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewDidUnload() {}
    virtual void didReceiveMemoryWarning() {}

    virtual void viewWillAppear(bool animated) { (void)animated; }
    virtual void viewDidAppear(bool animated) { (void)animated; }
    virtual void viewWillDisappear(bool animated) { (void)animated; }
    virtual void viewDidDisappear(bool animated) { (void)animated; }
    // Upright portrait only, unless a screen says otherwise.
    virtual bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
        return orientation == UIInterfaceOrientationPortrait;
    }
    UIInterfaceOrientation interfaceOrientation() const { return UIInterfaceOrientationPortrait; }

    const std::string& title() const { return title_; }
    void setTitle(const std::string& title);
    std::shared_ptr<UINavigationItem> navigationItem();
    bool isEditing() const { return editing_; }
    virtual void setEditing(bool editing) { editing_ = editing; }
    const std::shared_ptr<UITabBarItem>& tabBarItem() const { return tabBarItem_; }
    void setTabBarItem(std::shared_ptr<UITabBarItem> item) { tabBarItem_ = std::move(item); }

    // Containment.
    std::shared_ptr<UIViewController> parentViewController() const { return parent_.lock(); }
    std::shared_ptr<UINavigationController> navigationController() const;

    // Modal presentation over the whole screen. The presenting screen is the outermost
    // container of this one; presenting while it already presents logs a line and does
    // nothing. Animated transitions slide the screen up (down on dismissal) on the run loop's
    // clock; the completion runs when the transition ends.
    void presentViewController_animated_completion(const std::shared_ptr<UIViewController>& controller, bool animated,
                                                   std::function<void()> completion);
    void presentModalViewController_animated(const std::shared_ptr<UIViewController>& controller, bool animated) {
        presentViewController_animated_completion(controller, animated, nullptr);
    }
    // Dismisses the screen this one presents, or, when it presents none, this one itself.
    void dismissViewControllerAnimated_completion(bool animated, std::function<void()> completion);
    void dismissModalViewControllerAnimated(bool animated) { dismissViewControllerAnimated_completion(animated, nullptr); }
    // For a screen inside a container these are its outermost container's.
    std::shared_ptr<UIViewController> presentedViewController() const;
    std::shared_ptr<UIViewController> presentingViewController() const;

    // Storyboard segues: the scene's segue with this identifier is made, prepareForSegue_sender
    // runs, then the destination is pushed or presented. An unknown identifier throws
    // NSException, as it is a fault of the storyboard.
    std::shared_ptr<UIStoryboard> storyboard() const { return storyboard_.lock(); }
    const std::string& storyboardIdentifier() const { return sceneIdentifier_; }
    void performSegueWithIdentifier_sender(const std::string& identifier, const std::shared_ptr<NSObject>& sender);
    virtual void prepareForSegue_sender(const std::shared_ptr<UIStoryboardSegue>& segue,
                                        const std::shared_ptr<NSObject>& sender) {
        (void)segue;
        (void)sender;
    }

    // Outlets by name (held weakly), for drivers and scripts: the storyboard registers them
    // when it builds the scene; a screen may register views it makes itself.
    void registerOutlet(const std::string& name, const std::shared_ptr<NSObject>& object);
    std::shared_ptr<NSObject> outlet(const std::string& name) const;
    std::vector<std::string> outletNames() const;

    // Responder chain: the super view of the root view (the window for a screen on top).
    std::shared_ptr<UIResponder> nextResponder() const override;
    std::string description() const override;

    // For containers and the window: appearance bookkeeping, called in will/did pairs; each
    // controller hears every change once. Containers pass it on to the child on screen.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();
    bool isAppeared() const { return appearance_ == Appearance::Appeared; }
    // The screen a person sees of this controller: itself, or for containers the child on top.
    virtual std::shared_ptr<UIViewController> visibleChildViewController() const { return nullptr; }

protected:
    std::shared_ptr<UIViewController> selfController() {
        return std::static_pointer_cast<UIViewController>(shared_from_this());
    }

private:
    friend class UINavigationController;
    friend class UIStoryboard;

    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };

    std::shared_ptr<UIView> view_;
    bool loadingView_ = false;
    std::string title_;
    std::shared_ptr<UINavigationItem> navigationItem_;
    bool editing_ = false;
    std::shared_ptr<UITabBarItem> tabBarItem_;
    std::weak_ptr<UIViewController> parent_;
    std::shared_ptr<UIViewController> presented_;
    std::weak_ptr<UIViewController> presenting_;
    std::weak_ptr<UIStoryboard> storyboard_;
    std::string sceneIdentifier_;
    std::function<void(UIViewController&, UIView&)> sceneBuilder_;
    std::map<std::string, std::weak_ptr<NSObject>> outlets_;
    Appearance appearance_ = Appearance::Disappeared;
    bool appearanceAnimated_ = false;
};
