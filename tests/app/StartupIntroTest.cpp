// The first-launch intro across launches of the whole application: shown on the first launch
// and at every launch until the user finishes it, then never again, also after restarts.
#include "app/ViewController.h"
#include "platform/components/UIPagedIntroView.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UINavigationController.h"
#include "tests/app/StartupTestSupport.h"

#include <gtest/gtest.h>

namespace {

std::shared_ptr<ViewController> editorOf(LaunchedApp& app) {
    auto navigation = std::dynamic_pointer_cast<UINavigationController>(app.host.window()->rootViewController());
    return navigation ? std::dynamic_pointer_cast<ViewController>(navigation->viewControllers().front()) : nullptr;
}

// The intro views over the editor right now.
std::vector<std::shared_ptr<UIPagedIntroView>> introsOver(LaunchedApp& app) {
    std::vector<std::shared_ptr<UIPagedIntroView>> intros;
    if (auto editor = editorOf(app))
        for (const auto& v : editor->view()->subviews())
            if (auto intro = std::dynamic_pointer_cast<UIPagedIntroView>(v)) intros.push_back(intro);
    return intros;
}

bool firstLaunchFlagOnDisk() {
    NSUserDefaults::resetStandardUserDefaults(); // read what was written, not what is in memory
    return NSUserDefaults::standardUserDefaults()->boolForKey(kFirstLaunchKey);
}

class StartupIntro : public ::testing::Test {
protected:
    void SetUp() override { NSBundle::mainBundle().reloadStringTables(); }
    void TearDown() override { NSBundle::mainBundle().reloadStringTables(); }
    ScratchFolder folder;
    ScopedEnv lang{"PELLORA_LANG", "en"};
};

TEST_F(StartupIntro, ShownUntilFinishedThenNeverAgainAfterRestarts) {
    {
        StartupHome home(folder.path());
        LaunchedApp app;
        auto intros = introsOver(app);
        ASSERT_EQ(intros.size(), 1u) << "the first launch covers the editor with the intro";
        EXPECT_EQ(intros[0]->frame(), editorOf(app)->view()->bounds());
        EXPECT_TRUE(UIDriver::isShowing(intros[0]));
        // The program ends with the intro still on screen.
    }
    {
        StartupHome home(folder.path());
        LaunchedApp app;
        auto intros = introsOver(app);
        ASSERT_EQ(intros.size(), 1u) << "not finished last time: shown again";
        LogCapture log;
        app.ui().tapView(intros[0]->skipButton());
        app.ui().advance(1);
        EXPECT_TRUE(introsOver(app).empty()) << "the intro left by itself";
        EXPECT_TRUE(log.contains("Intro callback"));
        EXPECT_FALSE(firstLaunchFlagOnDisk()) << "cleared and written out at once";

        // Away to the picture-source screen and back: no intro.
        app.ui().tap("imageOneButton");
        app.ui().advance(1);
        app.ui().tapBackButton();
        app.ui().advance(1);
        EXPECT_TRUE(introsOver(app).empty());
    }
    for (int restart = 0; restart < 2; ++restart) {
        StartupHome home(folder.path());
        LaunchedApp app;
        EXPECT_TRUE(introsOver(app).empty()) << "restart " << restart;
        EXPECT_TRUE(NSUserDefaults::standardUserDefaults()->boolForKey(kEverLaunchedKey));
    }
}

TEST_F(StartupIntro, PagingPastTheLastPageFinishesIt) {
    StartupHome home(folder.path());
    LaunchedApp app;
    auto intros = introsOver(app);
    ASSERT_EQ(intros.size(), 1u);
    // A tap turns to the next page; the fifth tap goes on from the last page.
    for (int page = 0; page < 5; ++page) {
        EXPECT_FALSE(intros[0]->isFinished()) << page;
        app.ui().tapAt({160, 300});
        app.ui().advance(1);
    }
    EXPECT_TRUE(intros[0]->isFinished());
    EXPECT_TRUE(introsOver(app).empty());
    EXPECT_FALSE(firstLaunchFlagOnDisk());
}

} // namespace
