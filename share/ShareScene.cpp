#include "share/ShareScene.h"

#include "app/EditorScene.h"
#include "platform/ui/UIStoryboard.h"
#include "share/IntroductionViewController.h"

void addShareScene(UIStoryboard& board, const std::string& editorIdentifier, const std::string& identifier) {
    // The screen lays out everything itself; its scene is only the root view.
    board.addScene(identifier, [] { return std::make_shared<IntroductionViewController>(); });
    board.addSegue(editorIdentifier, kEditorShareSegue, identifier, UIStoryboardSegueKind::Push);
}
