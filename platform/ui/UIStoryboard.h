#pragma once
// A storyboard built in code: scenes by identifier (how the screen is made, and what its view
// holds when it loads: the storyboard's own subviews and outlets), segues by identifier from a
// scene to another (push onto the navigation controller, or modal), and the initial scene.
//
//   auto board = std::make_shared<UIStoryboard>();
//   board->addScene("editor", [] { return std::make_shared<ViewController>(); },
//                   [](UIViewController& c, UIView& view) {
//                       auto& editor = static_cast<ViewController&>(c);
//                       auto toolbar = std::make_shared<UIToolbar>(CGRectMake(0, H - 44, 320, 44));
//                       view.addSubview(toolbar);
//                       editor.setToolbar(toolbar);
//                       editor.registerOutlet("toolbar", toolbar);
//                   });
//   board->addNavigationScene("root", "editor");
//   board->addSegue("editor", "photo", "picker", UIStoryboardSegueKind::Push);
//   board->setInitialScene("root");
#include "platform/foundation/NSObject.h"
#include "platform/ui/UIViewController.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

enum class UIStoryboardSegueKind { Push, Modal };

class UIStoryboardSegue : public NSObject {
public:
    UIStoryboardSegue(std::string identifier, std::shared_ptr<UIViewController> source,
                      std::shared_ptr<UIViewController> destination)
        : identifier_(std::move(identifier)), source_(std::move(source)), destination_(std::move(destination)) {}

    const std::string& identifier() const { return identifier_; }
    const std::shared_ptr<UIViewController>& sourceViewController() const { return source_; }
    const std::shared_ptr<UIViewController>& destinationViewController() const { return destination_; }
    std::string description() const override { return "<UIStoryboardSegue " + identifier_ + ">"; }

private:
    std::string identifier_;
    std::shared_ptr<UIViewController> source_;
    std::shared_ptr<UIViewController> destination_;
};

class UIStoryboard : public NSObject {
public:
    using SceneFactory = std::function<std::shared_ptr<UIViewController>()>;
    using SceneViewBuilder = std::function<void(UIViewController& controller, UIView& view)>;

    // Adding a scene or segue twice replaces the earlier one.
    void addScene(const std::string& identifier, SceneFactory make, SceneViewBuilder buildView = nullptr);
    // A navigation controller whose root is a new screen of the root scene.
    void addNavigationScene(const std::string& identifier, const std::string& rootScene);
    void addSegue(const std::string& sourceScene, const std::string& identifier, const std::string& destinationScene,
                  UIStoryboardSegueKind kind);
    void setInitialScene(const std::string& identifier) { initialScene_ = identifier; }

    // A new screen of the scene; unknown identifiers throw NSException.
    std::shared_ptr<UIViewController> instantiateViewControllerWithIdentifier(const std::string& identifier);
    std::shared_ptr<UIViewController> instantiateInitialViewController();
    bool hasSegue(const std::string& sourceScene, const std::string& identifier) const;

    // Makes the segue's destination, lets the source prepare, then pushes or presents it.
    void performSegue(const std::shared_ptr<UIViewController>& source, const std::string& identifier,
                      const std::shared_ptr<NSObject>& sender);

    std::string description() const override { return "<UIStoryboard>"; }

private:
    struct Scene {
        SceneFactory make;
        SceneViewBuilder buildView;
    };
    struct Segue {
        std::string destination;
        UIStoryboardSegueKind kind;
    };
    std::map<std::string, Scene> scenes_;
    std::map<std::pair<std::string, std::string>, Segue> segues_;
    std::string initialScene_;
};
