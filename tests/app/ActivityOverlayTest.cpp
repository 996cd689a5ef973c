// The busy overlay over the editor: its text, one at a time, removal from anywhere, a timed
// tip, and that nothing under it can be pressed.
#include "app/UIViewShowActivity.h"
#include "platform/components/UIActivityOverlayView.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UINavigationController.h"
#include "tests/app/EditorSession.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<std::shared_ptr<UIActivityOverlayView>> overlaysIn(const std::shared_ptr<UIView>& view) {
    // Only direct subviews are searched, and dynamic_pointer_cast keeps just the overlays.
    std::vector<std::shared_ptr<UIActivityOverlayView>> found;
    for (const auto& subview : view->subviews())
        if (auto overlay = std::dynamic_pointer_cast<UIActivityOverlayView>(subview)) found.push_back(overlay);
    return found;
}

TEST(ActivityOverlay, NoTextShowsTheDefaultOverTheWholeEditor) {
    EditorSession session({.screenHeight = 480});
    auto root = session.editor()->view();
    // std::nullopt asks for the default text.
    showActivity(root, std::nullopt);
    auto overlays = overlaysIn(root);
    ASSERT_EQ(overlays.size(), 1u);
    EXPECT_EQ(overlays[0]->text(), "加载中");
    EXPECT_EQ(overlays[0]->frame(), root->bounds());  // bars included
    // The overlay is the last subview, so it is drawn on top of everything.
    EXPECT_EQ(root->subviews().back(), overlays[0]);
}

TEST(ActivityOverlay, ASecondShowReplacesTheFirst) {
    EditorSession session;
    auto root = session.editor()->view();
    showActivity(root, std::string("first"));
    showActivity(root, std::string("second"));
    // Once pending UI work has run, only the second overlay is left.
    session.ui().runUntilIdle();
    auto overlays = overlaysIn(root);
    ASSERT_EQ(overlays.size(), 1u);
    EXPECT_EQ(overlays[0]->text(), "second");
}

TEST(ActivityOverlay, RemovalWorksFromAnyViewAndWithNothingShown) {
    EditorSession session;
    auto editor = session.editor();
    const size_t children = editor->view()->subviews().size();
    removeActivity(editor->view());  // nothing shown: nothing happens
    session.ui().advance(1);
    EXPECT_EQ(editor->view()->subviews().size(), children);

    showActivity(editor->view(), std::string("busy"));
    // Removal goes through a view inside the covered one and still finds the overlay.
    removeActivity(editor->imageView());  // not the covered view
    session.ui().advance(1);              // past the fade
    EXPECT_TRUE(overlaysIn(editor->view()).empty());
    // The editor is back to its child count from before the overlay.
    EXPECT_EQ(editor->view()->subviews().size(), children);
}

TEST(ActivityOverlay, BarButtonsUnderItDoNothing) {
    EditorSession session;
    auto editor = session.editor();
    auto nav = editor->navigationController();
    showActivity(editor->view(), std::string("busy"));

    // A tap while the overlay is shown pushes nothing.
    session.ui().tapBarButton(editor->imageOneButton());
    session.ui().advance(1);
    EXPECT_EQ(nav->topViewController(), editor);

    removeActivity(editor->view());
    session.ui().tapBarButton(editor->imageOneButton());
    session.ui().advance(1);
    // The same tap navigates away once the overlay is removed.
    EXPECT_NE(nav->topViewController(), editor);  // the same tap works once it has gone
}

TEST(ActivityOverlay, ATipRemovesItselfAfterItsInterval) {
    EditorSession session;
    auto root = session.editor()->view();
    showTip_andTimeInterval(root, "saved", 1.5f);
    // At 1.4 seconds the 1.5-second tip is still shown.
    session.ui().advance(1.4);
    ASSERT_EQ(overlaysIn(root).size(), 1u);
    EXPECT_EQ(overlaysIn(root)[0]->text(), "saved");
    session.ui().advance(0.2);  // the timer fires and the fade starts
    // One more second lets the fade finish and removes the overlay.
    session.ui().advance(1);
    EXPECT_TRUE(overlaysIn(root).empty());
}

TEST(ActivityOverlay, FindActivityLooksOnlyForHeadsUpViewsAmongDirectChildren) {
    EditorSession session;
    auto root = session.editor()->view();
    showActivity(root, std::string("busy"));
    EXPECT_FALSE(findActivity(root));  // the busy overlay is another kind

    auto nested = std::make_shared<UIProgressHUD>(CGRectMake(0, 0, 10, 10));
    session.editor()->imageView()->addSubview(nested);
    // A heads-up view nested one level down is not found.
    EXPECT_FALSE(findActivity(root));

    auto first = std::make_shared<UIProgressHUD>(CGRectMake(0, 0, 10, 10));
    auto second = std::make_shared<UIProgressHUD>(CGRectMake(0, 0, 10, 10));
    root->addSubview(first);
    root->addSubview(second);
    // With two candidates, the first one added is returned; a null root gives null.
    EXPECT_EQ(findActivity(root), first);
    EXPECT_FALSE(findActivity(nullptr));
}

}  // namespace
