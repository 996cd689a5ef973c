// Alerts show over everything, take every touch while they show, and report the index of the
// button a person taps (cancel 0, the others in order).
#include "UITestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Records the alert's title and the reported index for each click, in the order they arrive.
class Answers : public UIAlertViewDelegate {
public:
    std::vector<std::pair<std::string, int32_t>> got;
    void alertView_clickedButtonAtIndex(const std::shared_ptr<UIAlertView>& alert, int32_t index) override {
        got.push_back({alert->title(), index});
    }
};

// Each test has a host launched with a `RecordingScreen`; alerts made through `alert()` share one
// `Answers` delegate.
class Alerts : public ::testing::Test {
protected:
    void SetUp() override {
        screen = std::make_shared<RecordingScreen>();
        host.launchWithRootViewController(screen);
    }
    std::shared_ptr<UIAlertView> alert(const std::string& title, std::string cancel, std::vector<std::string> others) {
        return std::make_shared<UIAlertView>(title, "message", answers, std::move(cancel), std::move(others));
    }
    HeadlessHost host;
    std::shared_ptr<RecordingScreen> screen;
    std::shared_ptr<Answers> answers = std::make_shared<Answers>();
};

// With a cancel title, cancel is index 0 and the others follow from 1; with an empty one,
// `cancelButtonIndex` is -1 and the first other is 0, so {"Cancel", {"One", "Two"}} maps index 2
// to "Two".
TEST_F(Alerts, ReportTheIndexOfTheTappedButton) {
    struct Case {
        std::string cancel;
        std::vector<std::string> others;
        int32_t tapped;
        std::string title;
    } cases[] = {
        {"OK", {}, 0, "OK"},
        {"Cancel", {"Undo"}, 1, "Undo"},
        {"Cancel", {"Undo"}, 0, "Cancel"},
        {"Cancel", {"One", "Two"}, 2, "Two"},
        {"Cancel", {"One", "Two"}, 0, "Cancel"},
        {"", {"One", "Two", "Three"}, 0, "One"},
    };
    auto& ui = host.driver();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // Cleared for each case, so exactly one entry is expected after the answer.
        answers->got.clear();
        auto a = alert("Title", c.cancel, c.others);
        a->show();
        EXPECT_EQ(a->cancelButtonIndex(), c.cancel.empty() ? -1 : 0);
        EXPECT_EQ(a->buttonTitleAtIndex(c.tapped), c.title);
        ui.answerAlert(c.tapped);
        EXPECT_EQ(answers->got, (std::vector<std::pair<std::string, int32_t>>{{"Title", c.tapped}}));
        EXPECT_FALSE(a->isVisible());
        EXPECT_FALSE(ui.topAlert());
    }
}

TEST_F(Alerts, WhileShownNothingElseTakesTouches) {
    int taps = 0;
    auto button = std::make_shared<UIButton>(CGRectMake(0, 0, 320, 100));
    button->addHandler_forControlEvents([&](const auto&) { ++taps; }, UIControlEventTouchUpInside);
    screen->view()->addSubview(button);
    auto a = alert("Title", "OK", {});
    a->show();
    auto& ui = host.driver();
    // One tap falls on the button (y 50 lies in 0 to 100) and one misses it; neither reaches the
    // button, the screen or the alert's delegate.
    ui.tapAt({160, 50});
    ui.tapAt({160, 500});
    EXPECT_EQ(taps, 0);
    EXPECT_TRUE(screen->touches.empty());
    EXPECT_TRUE(answers->got.empty());

    // Views added later still lie under the alert.
    auto late = std::make_shared<UIView>(CGRectMake(0, 0, 320, 568));
    // Added to the window after the alert is shown, yet the alert stays the last, topmost subview.
    screen->view()->window()->addSubview(late);
    EXPECT_EQ(host.window()->subviews().back(), a);

    ui.answerAlert(0);
    ui.tapAt({160, 50});
    // The 320 by 568 late view now covers the button and takes the tap.
    EXPECT_EQ(taps, 0) << "the late view covers the button";
    late->removeFromSuperview();
    ui.tapAt({160, 50});
    EXPECT_EQ(taps, 1);
}

TEST_F(Alerts, ASecondAlertCoversTheFirstUntilAnswered) {
    auto first = alert("first", "OK", {});
    auto second = alert("second", "Cancel", {"Go"});
    first->show();
    second->show();
    auto& ui = host.driver();
    EXPECT_EQ(ui.topAlert(), second);
    // The first alert stays hidden under the second until the second is answered.
    EXPECT_TRUE(first->isHidden());
    ui.answerAlert(1);
    EXPECT_EQ(ui.topAlert(), first);
    EXPECT_FALSE(first->isHidden());
    ui.answerAlert(0);
    EXPECT_EQ(answers->got, (std::vector<std::pair<std::string, int32_t>>{{"second", 1}, {"first", 0}}));
    // With no alert left, answering throws.
    EXPECT_THROW(ui.answerAlert(0), NSException);
}

TEST_F(Alerts, DismissingInCodeTellsNobodyAndBadIndicesAreRefused) {
    auto a = alert("Title", "Cancel", {"Go"});
    a->show();
    // With two buttons only 0 and 1 are valid; refused calls leave the alert showing.
    EXPECT_THROW(host.driver().answerAlert(2), NSException);
    EXPECT_THROW(host.driver().answerAlert(-1), NSException);
    EXPECT_TRUE(a->isVisible());
    // Dismissing in code with a valid index closes the alert without calling the delegate.
    a->dismissWithClickedButtonIndex_animated(1, true);
    EXPECT_FALSE(a->isVisible());
    EXPECT_TRUE(answers->got.empty());
}

TEST_F(Alerts, AnAlertWithoutADelegateStillCloses) {
    auto a = std::make_shared<UIAlertView>("Saved", "", nullptr, "OK", std::vector<std::string>{});
    a->show();
    host.driver().answerAlert(0);
    EXPECT_FALSE(a->isVisible());
}

TEST(AlertLayout, ButtonsStayOnScreenWhateverTheText) {
    // One unbroken 10000-character word, and 10000 or more characters of short words, test both
    // ways the text can wrap.
    const std::string longText(10000, 'x');
    std::string words;
    while (words.size() < 10000) words += "version 1.2.3.4 ";
    struct Case {
        const char* name;
        std::string title, message;
        std::vector<std::string> others;
    };
    const Case cases[] = {
        {"LongMessageOfOneWord", "Update", longText, {"Update"}},
        {"LongMessageOfWords", "Update", words, {"Update"}},
        {"LongTitle", words, "message", {"Update"}},
        {"BothLongWithStackedButtons", words, words, {"One", "Two", "Three"}},
    };
    for (CGFloat height : {480, 568}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (height == 480 ? " on 480" : " on 568"));
            HeadlessHost host({.screenHeight = height});
            host.launchWithRootViewController(std::make_shared<RecordingScreen>());
            auto answers = std::make_shared<Answers>();
            auto a = std::make_shared<UIAlertView>(c.title, c.message, answers, "Later", c.others);
            a->show();
            // Lays out now, so the frames checked below are the final ones.
            a->layoutIfNeeded();
            const CGRect screen = host.window()->bounds();
            // True when all four edges of `inner` lie within `outer`; shared edges count as
            // inside.
            auto inside = [](CGRect outer, CGRect inner) {
                return CGRectGetMinX(inner) >= CGRectGetMinX(outer) && CGRectGetMinY(inner) >= CGRectGetMinY(outer) &&
                       CGRectGetMaxX(inner) <= CGRectGetMaxX(outer) && CGRectGetMaxY(inner) <= CGRectGetMaxY(outer);
            };
            EXPECT_TRUE(inside(screen, a->boxFrame()));
            for (const auto& button : a->buttons()) EXPECT_TRUE(inside(a->boxFrame(), button->frame()));
            if (const char* folder = std::getenv("PELLORA_SCREENSHOT_DIR"))
                host.driver().screenshot(std::string(folder) + "/alert-" + c.name + ".png");
            // A person can answer it: the tap lands on the button through hit testing.
            host.driver().answerAlert(a->numberOfButtons() - 1);
            EXPECT_EQ(answers->got.size(), 1u);
            EXPECT_FALSE(a->isVisible());
        }
    }
}

TEST(AlertBeforeAWindow, WaitsAndShowsOnceAWindowIsKey) {
    HeadlessHost host;
    auto answers = std::make_shared<Answers>();
    auto a = std::make_shared<UIAlertView>("Early", "asked for during the launch", answers, "OK",
                                           std::vector<std::string>{});
    a->show();
    // No window is key yet, so the alert waits instead of showing.
    EXPECT_FALSE(a->isVisible());
    host.launchWithRootViewController(std::make_shared<RecordingScreen>());
    ASSERT_TRUE(a->isVisible());
    EXPECT_EQ(host.driver().topAlert(), a);
    host.driver().answerAlert(0);
    EXPECT_EQ(answers->got, (std::vector<std::pair<std::string, int32_t>>{{"Early", 0}}));

    // One asked for and then given up with the run shows in no later one.
    auto dropped = std::make_shared<UIAlertView>("Dropped", "", nullptr, "OK", std::vector<std::string>{});
    {
        // This host is never launched and is destroyed while the alert still waits; the next host
        // must not show it.
        HeadlessHost unlaunched;
        dropped->show();
    }
    HeadlessHost next;
    next.launchWithRootViewController(std::make_shared<RecordingScreen>());
    EXPECT_FALSE(dropped->isVisible());
}

} // namespace
