// Usage statistics and the version check on this machine: sessions, online parameters and the
// offer of a newer version.
#include "platform/components/UsageStatistics.h"
#include "platform/components/VersionCheck.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIWindow.h"
#include "tests/platform/components/ComponentTestSupport.h"

#include <gtest/gtest.h>

namespace {

// A 24-character key. The wrong-key test below shows 23 characters are refused.
const std::string kKey = "0123456789abcdef01234567";

// Records each UsageStatisticsOnlineConfigDidFinishNotification. onMainThread becomes false for
// good once any delivery arrives off the main thread.
struct ConfigObserver : NSObject {
    std::vector<NSNotificationPtr> received;
    bool onMainThread = true;
    ConfigObserver() {
        NSNotificationCenter::defaultCenter().addObserver_selector_name_object(
            this,
            [this](const NSNotificationPtr& n) {
                received.push_back(n);
                onMainThread = onMainThread && NSRunLoop::mainRunLoop().isMainThread();
            },
            UsageStatisticsOnlineConfigDidFinishNotification, nullptr);
    }
    // Unregisters so the default center cannot call an observer that no longer exists.
    ~ConfigObserver() override { NSNotificationCenter::defaultCenter().removeObserver(this); }
};

// Session count from the record file. It is 0 when the file is missing or unparsable, or when the
// "sessions" key is absent.
int64_t sessionsRecorded() {
    auto record = std::dynamic_pointer_cast<NSDictionary>(
        NSPropertyListSerialization::readFromFile(LocalUsageStatistics::sessionRecordPath()));
    auto count = record ? record->objectForKeyAs<NSNumber>("sessions") : nullptr;
    return count ? count->integerValue() : 0;
}

TEST(UsageStatistics, CountsSessionsAcrossStarts) {
    ComponentHome home;
    // Each new instance started with the key adds one session to the persisted count: 1, then 2,
    // then 3.
    for (int64_t expected = 1; expected <= 3; ++expected) {
        auto stats = std::make_shared<LocalUsageStatistics>();
        stats->startWithAppkey(kKey);
        EXPECT_TRUE(stats->isStarted());
        EXPECT_EQ(sessionsRecorded(), expected);
    }
    // A damaged record starts again from zero instead of failing the start.
    home.writeRaw(LocalUsageStatistics::sessionRecordPath(), "garbage");
    auto stats = std::make_shared<LocalUsageStatistics>();
    stats->startWithAppkey(kKey);
    EXPECT_EQ(sessionsRecorded(), 1);
}

TEST(UsageStatistics, OnlineParametersArriveLaterOnTheMainThread) {
    ComponentHome home;
    // The online parameters come from the settings, under UsageStatistics/OnlineParameters.
    home.writeInfoPlist(*dict({{"UsageStatistics", dict({{"OnlineParameters", dict({{"sale", str("on")}})}})}}));
    ConfigObserver observer;
    auto stats = std::make_shared<LocalUsageStatistics>();
    stats->startWithAppkey(kKey);
    stats->updateOnlineConfig();
    // updateOnlineConfig only schedules the notification; runUntilIdle below delivers it.
    EXPECT_TRUE(observer.received.empty()) << "not before the run loop turns";
    NSRunLoop::mainRunLoop().runUntilIdle();
    ASSERT_EQ(observer.received.size(), 1u);
    EXPECT_TRUE(observer.onMainThread);
    ASSERT_TRUE(observer.received[0]->userInfo());
    EXPECT_EQ(observer.received[0]->userInfo()->objectForKeyAs<NSString>("sale")->string(), "on");
    // The notification's sender is the statistics instance that fetched the parameters.
    EXPECT_EQ(observer.received[0]->object(), stats);
}

TEST(UsageStatistics, AWrongKeyLeavesItOffAndSilent) {
    ComponentHome home;
    ConfigObserver observer;
    LogCapture log;
    auto stats = std::make_shared<LocalUsageStatistics>();
    stats->startWithAppkey("0123456789abcdef0123456"); // 23 digits
    stats->updateOnlineConfig();
    stats->checkUpdate();
    NSRunLoop::mainRunLoop().runUntilIdle();
    EXPECT_FALSE(stats->isStarted());
    EXPECT_TRUE(observer.received.empty());
    // A refused key records no session.
    EXPECT_EQ(sessionsRecorded(), 0);
    EXPECT_TRUE(log.contains("Usage statistics: the application key is not set up"));
}

TEST(UsageStatistics, LogSwitchSilencesItsOwnLines) {
    ComponentHome home;
    LogCapture log;
    auto stats = std::make_shared<LocalUsageStatistics>();
    stats->setLogEnabled(false);
    stats->startWithAppkey(kKey);
    stats->updateOnlineConfig();
    NSRunLoop::mainRunLoop().runUntilIdle();
    // With logging off, none of the component's own lines appear, though the fetch still runs.
    EXPECT_FALSE(log.contains("Usage statistics:"));
    stats->setLogEnabled(true);
    stats->updateOnlineConfig();
    NSRunLoop::mainRunLoop().runUntilIdle();
    // Turning logging back on brings the fetch line back on the next update.
    EXPECT_TRUE(log.contains("Usage statistics: fetching online parameters"));
}

// Both the statistics' update check and the version check offer a higher version only.
class VersionOfferTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Offers are shown as alerts on the key window, so one is made key first.
        window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 568));
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        // Dismisses every alert still shown, so each check starts with none. The test body also
        // calls it between its two checks.
        for (auto& alert : window->alerts()) alert->dismissWithClickedButtonIndex_animated(0, false);
    }
    void settings(const std::string& installed, const std::string& latest, const std::string& store,
                  const std::string& itemId = "123456789") {
        home.writeInfoPlist(*dict({
            {"CFBundleDisplayName", str("Pellora")},
            {"CFBundleShortVersionString", str(installed)},
            {"UsageStatistics", dict({{"LatestVersion", str(latest)}})},
            {"VersionCheck", dict({{"AppStoreItemId", str(itemId)}, {"StoreVersion", str(store)}})},
        }));
    }
    ComponentHome home;
    std::shared_ptr<UIWindow> window;
};

TEST_F(VersionOfferTest, OffersOnlyAHigherVersion) {
    struct Case {
        const char* installed;
        const char* offered;
        bool offers;
    };
    const Case cases[] = {
        {"1.0", "1.1", true}, {"1.9", "1.10", true}, {"1.0", "1.0", false}, {"1.0", "1.0.0", false},
        {"2.0", "1.9", false}, {"1.0", "", false},   {"1.0", "1.1beta", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.installed) + " -> " + c.offered);
        // The same version goes to both checks, so each path must reach the same decision.
        settings(c.installed, c.offered, c.offered);
        auto stats = std::make_shared<LocalUsageStatistics>();
        stats->startWithAppkey(kKey);
        stats->checkUpdate();
        EXPECT_EQ(window->alerts().size(), c.offers ? 1u : 0u);
        TearDown();
        LocalVersionCheck().checkVersion();
        ASSERT_EQ(window->alerts().size(), c.offers ? 1u : 0u);
        if (c.offers) {
            auto alert = window->alerts().front();
            EXPECT_NE(alert->message().find(c.offered), std::string::npos);
            // An offer has two buttons, the second of which accepts it.
            EXPECT_EQ(alert->numberOfButtons(), 2);
        }
        TearDown();
    }
}

TEST_F(VersionOfferTest, AnOfferMadeBeforeTheWindowIsKeyShowsOnceItIs) {
    // The launch asks for the update check before it makes the window key.
    settings("1.0", "1.1", "");
    // This window is never made key before the check.
    auto early = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 568));
    // With the shared application reset, no key window exists yet to show the offer.
    UIApplication::sharedApplication()->reset();
    auto stats = std::make_shared<LocalUsageStatistics>();
    stats->startWithAppkey(kKey);
    stats->checkUpdate();
    EXPECT_TRUE(early->alerts().empty());

    LogCapture log;
    // Making the window key shows the pending offer.
    early->makeKeyAndVisible();
    ASSERT_EQ(early->alerts().size(), 1u);
    EXPECT_NE(early->alerts().front()->message().find("1.1"), std::string::npos);
    early->alerts().front()->buttons()[1]->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_TRUE(log.contains("the update to 1.1 was accepted")) << "its answer still reaches the component";
}

TEST_F(VersionOfferTest, WithoutAStoreItemTheVersionCheckAsksNothing) {
    // Without a store item id the version check stays silent, even with store version 9.0 above
    // the installed 1.0.
    settings("1.0", "", "9.0", "");
    LocalVersionCheck().checkVersion();
    EXPECT_TRUE(window->alerts().empty());
}

TEST_F(VersionOfferTest, AcceptingTheOfferIsLogged) {
    // Only the store version is set, so the offer here comes from the version check.
    settings("1.0", "", "1.2");
    LogCapture log;
    LocalVersionCheck().checkVersion();
    ASSERT_EQ(window->alerts().size(), 1u);
    auto buttons = window->alerts().front()->buttons();
    ASSERT_EQ(buttons.size(), 2u);
    buttons[1]->sendActionsForControlEvents(UIControlEventTouchUpInside); // "Update"
    EXPECT_TRUE(log.contains("the update to 1.2 was accepted"));
}

} // namespace
