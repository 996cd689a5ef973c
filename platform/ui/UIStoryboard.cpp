/*
 * Keeps scenes and segues in maps and turns them into live controllers on demand. Each
 * instantiation runs the scene's factory, then gives the new controller a shared pointer back to
 * this storyboard, its scene identifier and the scene's view builder. performSegue looks up the
 * segue by the source's storyboard identifier and the segue identifier, then instantiates the
 * destination. It lets the source prepare, and only then pushes or presents. The storyboard must
 * be owned by a shared_ptr, since instantiation calls shared_from_this.
 */
#include "platform/ui/UIStoryboard.h"

#include "platform/foundation/NSException.h"
#include "platform/foundation/NSLog.h"
#include "platform/ui/UINavigationController.h"

void UIStoryboard::addScene(const std::string& identifier, SceneFactory make, SceneViewBuilder buildView) {
    scenes_[identifier] = {std::move(make), std::move(buildView)};
}

void UIStoryboard::addNavigationScene(const std::string& identifier, const std::string& rootScene) {
    // The factory is stored in this storyboard's own scenes_, so it holds the board weakly to
    // avoid keeping it alive. Once the board is gone it yields nullptr.
    std::weak_ptr<NSObject> weakBoard = weak_from_this();
    addScene(identifier, [weakBoard, rootScene]() -> std::shared_ptr<UIViewController> {
        auto board = std::static_pointer_cast<UIStoryboard>(weakBoard.lock());
        if (!board) return nullptr;
        // The root is instantiated each time the factory runs, so every navigation scene gets a
        // new root screen. An unknown root scene throws from here.
        return UINavigationController::withRootViewController(board->instantiateViewControllerWithIdentifier(rootScene));
    });
}

void UIStoryboard::addSegue(const std::string& sourceScene, const std::string& identifier,
                            const std::string& destinationScene, UIStoryboardSegueKind kind) {
    segues_[{sourceScene, identifier}] = {destinationScene, kind};
}

std::shared_ptr<UIViewController> UIStoryboard::instantiateViewControllerWithIdentifier(const std::string& identifier) {
    auto it = scenes_.find(identifier);
    // A scene registered with an empty factory counts as missing.
    if (it == scenes_.end() || !it->second.make)
        throw NSException(NSInvalidArgumentException,
                          NSStringWithFormat("Storyboard doesn't contain a view controller with identifier '%s'",
                                             identifier.c_str()));
    auto controller = it->second.make();
    if (!controller)
        throw NSException(NSInternalInconsistencyException,
                          NSStringWithFormat("Scene '%s' made no view controller", identifier.c_str()));
    controller->storyboard_ = std::static_pointer_cast<UIStoryboard>(shared_from_this());
    controller->sceneIdentifier_ = identifier;
    controller->sceneBuilder_ = it->second.buildView;
    return controller;
}

std::shared_ptr<UIViewController> UIStoryboard::instantiateInitialViewController() {
    // With no initial scene set this returns nullptr rather than throwing.
    if (initialScene_.empty()) return nullptr;
    return instantiateViewControllerWithIdentifier(initialScene_);
}

bool UIStoryboard::hasSegue(const std::string& sourceScene, const std::string& identifier) const {
    return segues_.count({sourceScene, identifier}) != 0;
}

void UIStoryboard::performSegue(const std::shared_ptr<UIViewController>& source, const std::string& identifier,
                                const std::shared_ptr<NSObject>& sender) {
    if (!source) return;
    // The key pairs the source's storyboard identifier with the segue identifier, the same pair
    // addSegue stores under.
    auto it = segues_.find({source->storyboardIdentifier(), identifier});
    if (it == segues_.end())
        throw NSException(NSInvalidArgumentException,
                          NSStringWithFormat("Receiver (%s) has no segue with identifier '%s'",
                                             source->description().c_str(), identifier.c_str()));
    Segue segue = it->second;
    auto destination = instantiateViewControllerWithIdentifier(segue.destination);
    auto record = std::make_shared<UIStoryboardSegue>(identifier, source, destination);
    source->prepareForSegue_sender(record, sender);
    // The destination is made and prepareForSegue has already run before the push check. So a push
    // from a controller with no navigation controller throws only after both.
    if (segue.kind == UIStoryboardSegueKind::Push) {
        auto nav = source->navigationController();
        if (!nav)
            throw NSException(NSInternalInconsistencyException,
                              "Push segues can only be used when the source controller is managed by a navigation controller");
        nav->pushViewController_animated(destination, true);
    } else {
        source->presentViewController_animated_completion(destination, true, nullptr);
    }
}
