// The first-launch intro over the editor: shown while the flag is set, cleared only by finishing.
#include "platform/components/UIPagedIntroView.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/Paths.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UINavigationController.h"
#include "tests/app/EditorSession.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Looks only at direct subviews and keeps each match, so two intros stacked on the same view count
// as two.
std::vector<std::shared_ptr<UIPagedIntroView>> introsIn(const std::shared_ptr<UIView>& view) {
    std::vector<std::shared_ptr<UIPagedIntroView>> found;
    for (const auto& subview : view->subviews())
        if (auto intro = std::dynamic_pointer_cast<UIPagedIntroView>(subview)) found.push_back(intro);
    return found;
}

// The pictures of the intro's pages, in order.
std::vector<std::shared_ptr<UIImage>> pagePictures(const UIPagedIntroView& intro) {
    // Non-image subviews of the page scroll view are skipped, so only the page pictures remain.
    std::vector<std::shared_ptr<UIImage>> pictures;
    for (const auto& view : intro.pageScrollView()->subviews())
        if (auto page = std::dynamic_pointer_cast<UIImageView>(view)) pictures.push_back(page->image());
    return pictures;
}

// The button is enabled because it is the segue's sender. Each one-second advance lets the push,
// then the pop, finish, so the editor appears again.
void leaveAndComeBack(EditorSession& session) {
    auto editor = session.editor();
    editor->imageOneButton()->setEnabled(true);
    editor->performSegueWithIdentifier_sender("photo", editor->imageOneButton());
    session.ui().advance(1);
    editor->navigationController()->popViewControllerAnimated(true);
    session.ui().advance(1);
}

struct IntroCase {
    std::string language;
    std::vector<std::string> pictures;
    double fadeSeconds;
};
void PrintTo(const IntroCase& c, std::ostream* os) { *os << c.language; }

class FirstLaunchIntro : public ::testing::TestWithParam<IntroCase> {};

TEST_P(FirstLaunchIntro, CoversTheEditorWithFivePages) {
    const IntroCase& c = GetParam();
    EditorSession session({.language = c.language, .firstLaunch = true});
    auto root = session.editor()->view();

    auto intros = introsIn(root);
    ASSERT_EQ(intros.size(), 1u);
    const auto& intro = intros[0];
    // The intro is the last subview, so it sits on top of the editor and fills the root's bounds.
    EXPECT_EQ(root->subviews().back(), intro);
    EXPECT_EQ(intro->frame(), root->bounds());
    EXPECT_EQ(intro->pageCount(), 5u);
    auto pictures = pagePictures(*intro);
    ASSERT_EQ(pictures.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_TRUE(pictures[i]) << i;
        EXPECT_EQ(pictures[i], UIImage::imageNamed(c.pictures[i])) << i;
    }
    // Shown at once, or faded in over the foreign-mode duration.
    if (c.fadeSeconds == 0) {
        EXPECT_EQ(intro->presentationAlpha(), 1);
    } else {
        // For English (0.3 s), alpha is under 0.1 at the start, between 0.2 and 0.8 at 0.15 s, and
        // exactly 1 at 0.31 s.
        EXPECT_LT(intro->presentationAlpha(), 0.1);
        session.ui().advance(c.fadeSeconds / 2);
        EXPECT_GT(intro->presentationAlpha(), 0.2);
        EXPECT_LT(intro->presentationAlpha(), 0.8);
        session.ui().advance(c.fadeSeconds / 2 + 0.01);
        EXPECT_EQ(intro->presentationAlpha(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, FirstLaunchIntro,
                         ::testing::Values(IntroCase{"en", {"111", "222", "333", "444", "555"}, 0.3},
                                           IntroCase{"zh-Hans", {"1", "2", "3", "4", "5"}, 0}),
                         [](const auto& info) { return std::string(info.param.language == "en" ? "English" : "Chinese"); });

TEST(FirstLaunchIntro, FinishingClearsTheFlagForGood) {
    EditorSession session({.language = "zh-Hans", .firstLaunch = true});
    auto root = session.editor()->view();
    auto intro = introsIn(root).at(0);

    // Skip finishes the intro; one second lets it remove itself.
    session.ui().tapView(intro->skipButton());
    session.ui().advance(1);

    EXPECT_EQ(session.countLog("Intro callback"), 1u);
    EXPECT_TRUE(introsIn(root).empty());  // it left by itself
    EXPECT_FALSE(NSUserDefaults::standardUserDefaults()->boolForKey("firstLauncha"));
    // Written through at once: a restart reads NO from the file.
    NSUserDefaults stored(applicationConfigDirectory() + "/UserDefaults.plist");
    ASSERT_TRUE(stored.objectForKey("firstLauncha"));
    EXPECT_FALSE(stored.boolForKey("firstLauncha"));

    // After a round trip through the picture screen, no intro appears once the flag is cleared.
    leaveAndComeBack(session);
    EXPECT_TRUE(introsIn(root).empty());
}

TEST(FirstLaunchIntro, UnfinishedItShowsAgainWhenTheEditorReturns) {
    EditorSession session({.language = "zh-Hans", .firstLaunch = true});
    leaveAndComeBack(session);
    // While the flag is still set, returning to the editor adds a second intro on top of the first
    // instead of reusing it.
    EXPECT_EQ(introsIn(session.editor()->view()).size(), 2u);
    EXPECT_TRUE(NSUserDefaults::standardUserDefaults()->boolForKey("firstLauncha"));
    EXPECT_EQ(session.countLog("Intro callback"), 0u);
}

TEST(FirstLaunchIntro, NoIntroWithoutTheFlag) {
    EditorSession session;
    EXPECT_TRUE(introsIn(session.editor()->view()).empty());
}

}  // namespace
