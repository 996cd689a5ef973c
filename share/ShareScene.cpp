/*
 * Registers the share screen as a storyboard scene and a push from the editor's share segue. The
 * factory makes a fresh IntroductionViewController for each push. The builder then adds the "More"
 * bar item, which calls MoreShareButton.
 */
#include "share/ShareScene.h"

#include "app/EditorScene.h"
#include "platform/foundation/NSBundle.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIStoryboard.h"
#include "platform/ui/UIToolbar.h"
#include "share/IntroductionViewController.h"

namespace {

// The screen lays out its rows itself; the scene adds the navigation bar's "More" item, which
// opens the more-networks picker.
void buildShareScene(UIViewController& controller, UIView& view) {
    (void)view;
    // The builder gets a plain reference, and shared_from_this recovers the owning pointer that
    // the item's target needs. The static cast relies on the factory above having made this type.
    auto screen = std::static_pointer_cast<IntroductionViewController>(controller.shared_from_this());
    auto more = UIBarButtonItem::itemWithTitle(NSLocalizedString("moreshare"), UIBarButtonItemStyleBordered);
    more->setTarget_action(screen, &IntroductionViewController::MoreShareButton);
    screen->setMoreShareButton(more);
    screen->navigationItem()->setRightBarButtonItem(more);
    // Registered as an outlet and set through the property, so a storyboard lookup and the
    // screen's own code reach the same item.
    screen->registerOutlet("moreShareButton", more);
}

} // namespace

void addShareScene(UIStoryboard& board, const std::string& editorIdentifier, const std::string& identifier) {
    board.addScene(identifier, [] { return std::make_shared<IntroductionViewController>(); }, buildShareScene);
    board.addSegue(editorIdentifier, kEditorShareSegue, identifier, UIStoryboardSegueKind::Push);
}
