// Start-up: the registrations in their order with the values of the settings, the first-launch
// flags, and what the delegate hands to the components afterwards.
#include "app/AppDelegate.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIWindow.h"
#include "tests/app/StartupTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include <sys/stat.h>

namespace {

// Every outside call of the launch, in order, with what the platform looked like at that moment.
struct CallLog {
    // Each entry is the call name followed by a bracketed state snapshot; names() and find() split
    // on the " [" separator, so a call name must not itself contain " [".
    std::vector<std::string> calls;
    // Held weakly so the log never keeps the delegate alive; while it is unset or expired, add()
    // records mask=-1 and key=0.
    std::weak_ptr<AppDelegate> delegate;

    // Snapshots the platform at the moment of the call: the remote-notification types registered
    // so far, the delegate's orientation mask, whether its window is the key window, and the
    // ever-launched default. The tests compare these snapshots to pin where each start-up step
    // falls between two outside calls.
    void add(const std::string& call) {
        auto d = delegate.lock();
        auto window = d ? d->window() : nullptr;
        calls.push_back(call + NSStringWithFormat(" [remote=%u mask=%d key=%d ever=%d]", UIRemoteNotificationsRegisteredTypes(),
                                                  d ? d->interfaceOrientationMask() : -1,
                                                  window && window->isKeyWindow() ? 1 : 0,
                                                  NSUserDefaults::standardUserDefaults()->boolForKey(kEverLaunchedKey) ? 1 : 0));
    }
    // The call names only, without the state.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        // Cuts at the first " [" to drop the state; if the separator were absent, find gives npos
        // and substr keeps the whole string.
        for (const auto& c : calls) out.push_back(c.substr(0, c.find(" [")));
        return out;
    }
    // Returns the first logged line for that name, state included, or an empty string if the call
    // never happened.
    std::string find(const std::string& name) const {
        for (const auto& c : calls)
            if (c.rfind(name + " [", 0) == 0) return c;
        return "";
    }
};

// Replaces the shared push client for the tests. It records the configure values, the payloads
// handed over and the tokens saved, and logs configure so its place in the order shows.
struct RecordingPush : PushNotificationClient {
    explicit RecordingPush(CallLog& log) : log(log) {}
    CallLog& log;
    std::vector<std::string> values;
    std::vector<std::shared_ptr<NSDictionary>> pushes;
    std::shared_ptr<PushInstallation> installation;
    std::vector<std::string> savedTokens;
    void setApplicationId_clientKey(const std::string& a, const std::string& k) override {
        values = {a, k};
        log.add("push.configure");
    }
    std::shared_ptr<PushInstallation> currentInstallation() override {
        // Made on first use and cached, so every call returns the same installation.
        // shared_from_this needs this client to be owned by a shared_ptr, which SetUp's
        // make_shared provides.
        if (!installation)
            installation = std::make_shared<PushInstallation>(std::static_pointer_cast<PushNotificationClient>(shared_from_this()));
        return installation;
    }
    void handlePush(const std::shared_ptr<NSDictionary>& payload) override { pushes.push_back(payload); }
    // Only the token is kept, so a test can count the saves and check the token's length.
    void saveInstallationInBackground(const PushInstallation& i) override { savedTokens.push_back(i.deviceToken()); }
};

// Replaces the shared statistics component. The value each post carries ("early" or "late") tells
// the test which post the delegate's observer heard.
struct RecordingStatistics : UsageStatistics {
    explicit RecordingStatistics(CallLog& log) : log(log) {}
    CallLog& log;
    std::string key;
    void startWithAppkey(const std::string& k) override {
        key = k;
        log.add("stats.start");
    }
    // The parameters "arrive" at once: before the delegate subscribes (nobody hears them) ...
    void updateOnlineConfig() override {
        log.add("stats.onlineConfig");
        post("early");
    }
    // ... and again once it has (the delegate writes them to the console).
    void checkUpdate() override {
        log.add("stats.checkUpdate");
        post("late");
    }
    // Logged as on or off, so the order test sees which way the delegate sets it (stats.logOff is
    // expected).
    void setLogEnabled(bool enabled) override { log.add(enabled ? "stats.logOn" : "stats.logOff"); }
    // Posts synchronously on the default centre. The userInfo holds "when", so the console line
    // the delegate prints contains "early" or "late".
    void post(const char* value) {
        NSNotificationCenter::defaultCenter().postNotificationName_object_userInfo(
            UsageStatisticsOnlineConfigDidFinishNotification, nullptr, nsdict({{"when", nsstr(value)}}));
    }
};

// Logs each call, then forwards it to the LocalSocialSharing base. The connections and
// subscriptions are therefore really kept: later tests look connections up with
// connectionForShareType and post notifications that reach the subscribed handler.
struct RecordingSharing : LocalSocialSharing {
    explicit RecordingSharing(CallLog& log) : log(log) {}
    CallLog& log;
    std::string key;
    void registerApp(const std::string& k) override {
        key = k;
        log.add("sharing.register");
        LocalSocialSharing::registerApp(k);
    }
    void addConnection(ShareConnection connection) override {
        // The numeric connection type goes into the log line, which the order test matches
        // against.
        log.add("sharing.connect " + std::to_string(connection.type));
        LocalSocialSharing::addConnection(std::move(connection));
    }
    void addNotificationWithName_handler(const std::string& name, NSNotificationHandler handler) override {
        log.add("sharing.subscribe " + name);
        LocalSocialSharing::addNotificationWithName_handler(name, std::move(handler));
    }
};

// Only logs. The version check is the last outside call of a launch, and the tests use it as the
// end marker.
struct RecordingVersionCheck : VersionCheck {
    explicit RecordingVersionCheck(CallLog& log) : log(log) {}
    CallLog& log;
    void checkVersion() override { log.add("version.check"); }
};

class LaunchTest : public ::testing::Test {
protected:
    // Writes the settings from the test keys, then installs the four recorders as the shared
    // components so the delegate talks to them. All of this must happen before launch().
    void SetUp() override {
        StartupHome::writeSettings(keys);
        push = std::make_shared<RecordingPush>(log);
        stats = std::make_shared<RecordingStatistics>(log);
        sharing = std::make_shared<RecordingSharing>(log);
        version = std::make_shared<RecordingVersionCheck>(log);
        PushNotificationClient::setShared(push);
        UsageStatistics::setShared(stats);
        SocialSharing::setShared(sharing);
        VersionCheck::setShared(version);
    }
    // Launches like the host does, with the delegate known to the call log from the start.
    std::unique_ptr<HeadlessHost> launch() {
        // Setting log.delegate before host->launch lets add() report the delegate's mask and
        // window from the very first outside call. The returned host keeps the launched
        // application alive for the caller's scope.
        auto host = std::make_unique<HeadlessHost>();
        delegate = std::make_shared<AppDelegate>();
        log.delegate = delegate;
        host->launch(delegate, storyboard);
        return host;
    }

    // Members are built in declaration order: the scratch folder first, then the home inside it,
    // all before SetUp writes the settings.
    ScratchFolder folder;
    StartupHome home{folder.path()};
    TestKeys keys;
    CallLog log;
    std::shared_ptr<RecordingPush> push;
    std::shared_ptr<RecordingStatistics> stats;
    std::shared_ptr<RecordingSharing> sharing;
    std::shared_ptr<RecordingVersionCheck> version;
    std::shared_ptr<AppDelegate> delegate;
    std::shared_ptr<UIStoryboard> storyboard = MainStoryboard();
};

TEST_F(LaunchTest, RegistersWithTheComponentsInOrder) {
    // Created before the launch so it hears everything the launch prints.
    LogCapture console;
    auto host = launch();

    // Push comes first, then four statistics calls, the sharing registration, twelve connections,
    // the single subscription, and the version check last.
    EXPECT_EQ(log.names(), (std::vector<std::string>{
                               "push.configure", "stats.start", "stats.onlineConfig", "stats.checkUpdate", "stats.logOff",
                               "sharing.register",
                               // Sina Weibo, Tencent Weibo, QZone, Facebook, Twitter, Flickr, Tumblr, QQ,
                               // WeChat, Instagram, VKontakte, Mail.
                               "sharing.connect 1", "sharing.connect 2", "sharing.connect 6", "sharing.connect 10",
                               "sharing.connect 11", "sharing.connect 34", "sharing.connect 17", "sharing.connect 24",
                               "sharing.connect 22", "sharing.connect 15", "sharing.connect 36", "sharing.connect 18",
                               "sharing.subscribe ssnUserInfoUpdate", "version.check"}));
    // Remote notifications are asked for between the push client and the statistics.
    EXPECT_EQ(log.find("push.configure"), "push.configure [remote=0 mask=0 key=0 ever=0]");
    EXPECT_EQ(log.find("stats.start"), "stats.start [remote=7 mask=0 key=0 ever=0]");
    // The orientation mask is set after the connections, before the subscription; the flags and
    // the window follow the subscription and come before the version check.
    EXPECT_EQ(log.find("sharing.connect 18"), "sharing.connect 18 [remote=7 mask=0 key=0 ever=0]");
    EXPECT_EQ(log.find("sharing.subscribe ssnUserInfoUpdate"), "sharing.subscribe ssnUserInfoUpdate [remote=7 mask=30 key=0 ever=0]");
    EXPECT_EQ(log.find("version.check"), "version.check [remote=7 mask=30 key=1 ever=1]");

    // The online-parameter observer is in place after the fetch and before the update check.
    size_t heard = 0;
    // Only lines starting with the observer's prefix count. The "early" post comes before the
    // observer exists, so exactly one such line carrying "late" shows the observer was added
    // between updateOnlineConfig and checkUpdate.
    for (const auto& line : console.lines()) {
        if (line.rfind("online config has fininshed and params = ", 0) != 0) continue;
        ++heard;
        EXPECT_NE(line.find("late"), std::string::npos) << line;
    }
    EXPECT_EQ(heard, 1u);
}

TEST_F(LaunchTest, PassesTheSettingsValues) {
    auto host = launch();
    // Each component must receive the values from the settings unchanged and in order.
    EXPECT_EQ(push->values, (std::vector<std::string>{keys.pushAppId, keys.pushClientKey}));
    EXPECT_EQ(stats->key, keys.statsKey);
    EXPECT_EQ(sharing->key, keys.sharingKey);

    // For one share type: the values its connection holds, in order, and the names of the kits
    // attached to it.
    struct Expected {
        ShareType type;
        std::vector<std::string> values;
        std::vector<std::string> kits;
    };
    // QQ reuses the QZone key, and Sina and Tencent share one redirect. Tumblr and Instagram take
    // makerSite as their third value, and Mail holds no values at all.
    const Expected expected[] = {
        {ShareTypeSinaWeibo, {keys.sinaKey, keys.sinaSecret, keys.weiboRedirect}, {}},
        {ShareTypeTencentWeibo, {keys.tencentKey, keys.tencentSecret, keys.weiboRedirect}, {}},
        {ShareTypeQZone, {keys.qzoneKey, keys.qzoneSecret}, {}},
        {ShareTypeFacebook, {keys.facebookId, keys.facebookSecret}, {}},
        {ShareTypeTwitter, {keys.twitterKey, keys.twitterSecret, keys.twitterRedirect}, {}},
        {ShareTypeFlickr, {keys.flickrKey, keys.flickrSecret}, {}},
        {ShareTypeTumblr, {keys.tumblrKey, keys.tumblrSecret, keys.makerSite}, {}},
        {ShareTypeQQ, {keys.qzoneKey}, {"QQApiInterface", "TencentOAuth"}},
        {ShareTypeWeChatTimeline, {keys.wechatId}, {"WeChatApi"}},
        {ShareTypeInstagram, {keys.instagramId, keys.instagramSecret, keys.makerSite}, {}},
        {ShareTypeVKontakte, {keys.vkKey, keys.vkSecret}, {}},
        {ShareTypeMail, {}, {}},
    };
    for (const auto& e : expected) {
        // Tags any failure inside this iteration with the share type.
        SCOPED_TRACE(e.type);
        const ShareConnection* c = sharing->connectionForShareType(e.type);
        // Returns from the whole test if the connection is missing, since c is dereferenced just
        // below.
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->values, e.values);
        std::vector<std::string> kits;
        for (const auto& kit : c->kits) kits.push_back(kit->kitName());
        EXPECT_EQ(kits, e.kits);
    }
    // After a plain launch the delegate holds neither a view controller nor a view delegate.
    EXPECT_EQ(delegate->viewController(), nullptr);
    EXPECT_EQ(delegate->viewDelegate(), nullptr);
}

TEST_F(LaunchTest, HandsTokenAndPushesToThePushClient) {
    auto host = launch();
    // The platform's token arrived on a pass of the run loop after the launch.
    ASSERT_EQ(push->savedTokens.size(), 1u);
    // Only the token's length is checked, not its content.
    EXPECT_EQ(push->savedTokens[0].size(), 64u);

    auto payload = nsdict({{"aps", nsdict({{"alert", nsstr("hi")}})}});
    // The delivery must report success, and the push client must receive it exactly once.
    EXPECT_TRUE(UIRemoteNotificationsDeliver(payload));
    ASSERT_EQ(push->pushes.size(), 1u);
    // Comparing the shared_ptrs compares pointers, so the push client must receive this very
    // payload object.
    EXPECT_EQ(push->pushes[0], payload);
}

// Drives the delegate by hand instead of through launch(), so the launch options can carry a
// remote-notification payload.
TEST_F(LaunchTest, ALaunchFromAPushDoesNotHandThePushOver) {
    HeadlessHost host;
    auto app = UIApplication::sharedApplication();
    delegate = std::make_shared<AppDelegate>();
    log.delegate = delegate;
    app->setDelegate(delegate);
    // The launch call finds the host's window already set on the delegate.
    delegate->setWindow(host.window());
    auto payload = nsdict({{"aps", nsdict({{"alert", nsstr("tapped")}})}});
    EXPECT_TRUE(delegate->application_didFinishLaunchingWithOptions(
        app, nsdict({{"UIApplicationLaunchOptionsRemoteNotificationKey", payload}})));
    // Lets work queued on the run loop finish before checking that no push was handed over.
    host.driver().runUntilIdle();
    EXPECT_TRUE(push->pushes.empty());
    // The version check is still the last call, so the launch went all the way through despite the
    // payload.
    EXPECT_EQ(log.names().back(), "version.check") << "the launch ran as usual";
}

TEST_F(LaunchTest, UserInfoUpdatesReachTheHandler) {
    auto host = launch();
    // Captured after the launch, so only lines caused by the notification are seen.
    LogCapture console;
    // Posting through the sharing component reaches the handler that the launch subscribed for
    // ssnUserInfoUpdate.
    sharing->postNotificationName_userInfo(
        SocialSharingUserInfoUpdateNotification,
        nsdict({{SocialSharingUserInfoPlatformKey, NSNumber::numberWithInteger(11)},
                {SocialSharingUserInfoUserKey, std::make_shared<SocialSharingUser>("Private Nick")}}));
    // The handler must log the platform number but never the user's nickname.
    EXPECT_TRUE(console.contains("share type 11"));
    EXPECT_FALSE(console.contains("Private Nick")) << "personal data stays off the log";
}

TEST_F(LaunchTest, URLsGoToTheSharingComponent) {
    auto host = launch();
    auto app = UIApplication::sharedApplication();
    struct Case {
        std::string url;
        bool handled;
    };
    // URLs built from the configured keys with their scheme prefixes are handled. Any other
    // scheme, an ordinary web address, text that is no URL, and the empty string are not.
    const Case cases[] = {
        {"wb" + keys.sinaKey + "://response?code=1", true},
        {"fb" + keys.facebookId + "://authorize", true},
        {keys.wechatId + "://oauth?code=2", true},
        {"pellora://anything", false},
        {"https://example.org/", false},
        {"not a url at all", false},
        {"", false},
    };
    for (const auto& c : cases) {
        auto url = NSURL::URLWithString(c.url); // nullptr for text that is no URL
        EXPECT_EQ(delegate->application_handleOpenURL(app, url), c.handled) << c.url;
        // Both entry points must give the same answer for every case, including a null URL.
        EXPECT_EQ(delegate->application_openURL_sourceApplication_annotation(app, url, "com.example.other", nullptr),
                  c.handled)
            << c.url;
    }
}

// With the real local components: a configured launch writes no key or secret to the log.
TEST(Launch, NoSecretReachesTheLog) {
    ScratchFolder folder;
    StartupHome home(folder.path());
    TestKeys keys;
    StartupHome::writeSettings(keys);
    LogCapture console;
    {
        LaunchedApp app;
        EXPECT_TRUE(app.launched);
        app.ui().runUntilIdle();
    }
    // Stops the test if nothing was logged, so the loop below cannot pass with nothing to check.
    ASSERT_FALSE(console.lines().empty());
    for (const auto& line : console.lines()) {
        for (const auto& secret : keys.secrets()) EXPECT_EQ(line.find(secret), std::string::npos) << line;
        // The push application id and the statistics key are checked as well as everything in
        // secrets().
        EXPECT_EQ(line.find(keys.pushAppId), std::string::npos) << line;
        EXPECT_EQ(line.find(keys.statsKey), std::string::npos) << line;
    }
    // These positive checks show that logging really worked during the launch.
    EXPECT_TRUE(console.contains("online config has fininshed and params = "));
    EXPECT_TRUE(console.contains("greeting"));
}

// An installation without settings still starts; each component that needs a key says once
// that it is off. Sharing needs none here and says nothing.
TEST(Launch, WithoutKeysTheApplicationStillStarts) {
    // No settings are written here, so the home has no keys.
    ScratchFolder folder;
    StartupHome home(folder.path());
    LogCapture console;
    LaunchedApp app;
    EXPECT_TRUE(app.launched);
    ASSERT_TRUE(app.delegate->window());
    EXPECT_TRUE(app.delegate->window()->isKeyWindow());
    EXPECT_TRUE(console.contains("Push notifications: the application id or client key is not set up"));
    EXPECT_TRUE(console.contains("Usage statistics: the application key is not set up"));
    // Sharing prints nothing, and with statistics off no online-config line appears.
    EXPECT_FALSE(console.contains("Social sharing"));
    EXPECT_FALSE(console.contains("online config has fininshed"));
}

// The flags of the first launch: set on the very first launch only; later launches leave them.
TEST(Launch, FirstLaunchFlags) {
    ScratchFolder folder;
    // Reports each default as 1 or 0 when present and -1 when absent, so a missing key is told
    // apart from a false one.
    auto flags = [] {
        auto d = NSUserDefaults::standardUserDefaults();
        return std::make_pair(d->objectForKey(kEverLaunchedKey) ? d->boolForKey(kEverLaunchedKey) : -1,
                              d->objectForKey(kFirstLaunchKey) ? d->boolForKey(kFirstLaunchKey) : -1);
    };
    {
        // Each block opens a new home on the same folder and ends by destroying it, so only what
        // was stored on disk carries over to the next block.
        StartupHome home(folder.path());
        EXPECT_EQ(flags(), std::make_pair(-1, -1)) << "a fresh home has neither";
        LaunchedApp app;
        EXPECT_EQ(flags(), std::make_pair(1, 1));
    }
    {
        StartupHome home(folder.path()); // a restart: the defaults are read back from disk
        EXPECT_EQ(flags(), std::make_pair(1, 1));
        LaunchedApp app;
        EXPECT_EQ(flags(), std::make_pair(1, 1)) << "the intro was never finished: still asked for";
        // Setting the first-launch flag to false marks the intro as finished. The next launch must
        // keep it false while ever-launched stays true.
        NSUserDefaults::standardUserDefaults()->setBool_forKey(false, kFirstLaunchKey);
    }
    {
        StartupHome home(folder.path());
        LaunchedApp app;
        EXPECT_EQ(flags(), std::make_pair(1, 0)) << "a finished intro is not asked for again";
    }
}

} // namespace

// The share-account cache: one entry, made by the first notification, whose nickname follows
// every later one; a file that is missing, broken or no list counts as empty.
class AccountCacheTest : public LaunchTest {
protected:
    // Builds the userInfo by hand so either key can be left out. An empty optional means that key
    // is missing from the notification.
    void post(std::optional<int64_t> plat, std::optional<std::string> nickname) {
        auto info = std::make_shared<NSDictionary>();
        if (plat) info->setObject_forKey(NSNumber::numberWithInteger(*plat), SocialSharingUserInfoPlatformKey);
        if (nickname) info->setObject_forKey(std::make_shared<SocialSharingUser>(*nickname), SocialSharingUserInfoUserKey);
        sharing->postNotificationName_userInfo(SocialSharingUserInfoUpdateNotification, info);
    }
    // The file's entries as "title|type|username" ("-" for an absent username).
    static std::vector<std::string> entries() {
        // A missing title, or a type that is not an integer NSNumber, reads as "?". Members that
        // are not dictionaries read as "not a dictionary".
        std::vector<std::string> out;
        auto list = NSArray::arrayWithContentsOfFile(AppDelegate::authListCachePath());
        // A file that cannot be read as an array gives the single line "no list", so comparisons
        // fail with a readable message.
        if (!list) return {"no list"};
        for (const auto& item : list->items()) {
            auto entry = std::dynamic_pointer_cast<NSDictionary>(item);
            if (!entry) {
                out.push_back("not a dictionary");
                continue;
            }
            auto title = entry->objectForKeyAs<NSString>("title");
            auto type = entry->objectForKeyAs<NSNumber>("type");
            auto name = entry->objectForKeyAs<NSString>("username");
            out.push_back((title ? title->string() : "?") + "|" +
                          (type && type->kind() == NSNumber::Kind::Integer ? type->description() : "?") + "|" +
                          (name ? name->string() : "-"));
        }
        return out;
    }
    void SetUp() override {
        LaunchTest::SetUp();
        // Every test starts with the application launched and the update handler subscribed.
        host = launch();
    }
    std::unique_ptr<HeadlessHost> host;
};

TEST_F(AccountCacheTest, OneEntryWhoseNicknameFollowsTheLatestAccount) {
    // The cache lives in the temporary directory under a fixed name.
    EXPECT_EQ(AppDelegate::authListCachePath(), NSTemporaryDirectory() + "/authListCache.plist");
    struct Step {
        std::optional<int64_t> plat;
        std::optional<std::string> nickname;
        std::string entry;
    };
    // The first post creates the single entry with the title and type of its network. Later posts,
    // from any network or none, change only the username. No user object, or an empty nickname,
    // leaves the entry with no username.
    const Step steps[] = {
        {1, "Nick N", "新浪微博|1|Nick N"},
        {11, "Mara M", "新浪微博|1|Mara M"}, // another network changes only the nickname
        {2, "王小明", "新浪微博|1|王小明"},
        {6, std::nullopt, "新浪微博|1|-"},    // no user object: no nickname is kept for it
        {24, "", "新浪微博|1|-"},             // a user without a nickname, likewise
        {std::nullopt, "Last", "新浪微博|1|Last"},
    };
    for (const auto& step : steps) {
        post(step.plat, step.nickname);
        EXPECT_EQ(entries(), std::vector<std::string>{step.entry}) << step.entry;
    }
    // Other keys of the entry and further entries stay as they were.
    NSArray kept{nsdict({{"title", nsstr("Twitter")}, {"type", NSNumber::numberWithInteger(11)}, {"extra", nsstr("x")}}),
                 nsdict({{"title", nsstr("QQ空间")}, {"type", NSNumber::numberWithInteger(6)}})};
    // Replaces the file with a two-entry list that has an extra key. The next post changes only
    // the first entry's username: its title and type stay Twitter/11 even though the post names
    // network 1, and the second entry stays as it was.
    ASSERT_TRUE(kept.writeToFile_atomically(AppDelegate::authListCachePath(), true));
    post(1, "Z");
    EXPECT_EQ(entries(), (std::vector<std::string>{"Twitter|11|Z", "QQ空间|6|-"}));
    // The extra key of the first entry survives the rewrite.
    auto first = std::dynamic_pointer_cast<NSDictionary>(NSArray::arrayWithContentsOfFile(AppDelegate::authListCachePath())->firstObject());
    ASSERT_TRUE(first && first->objectForKeyAs<NSString>("extra"));
}

TEST_F(AccountCacheTest, ANewEntryTakesTheTitleOfItsNetwork) {
    struct Case {
        std::optional<int64_t> plat;
        std::optional<std::string> nickname;
        std::string entry;
    };
    const Case cases[] = {
        {1, "N", "新浪微博|1|N"},   {2, "N", "腾讯微博|2|N"},  {6, "N", "QQ空间|6|N"},
        {10, "N", "Facebook|10|N"}, {11, "N", "Twitter|11|N"}, {24, "N", "未知|24|N"},
        {std::nullopt, "N", "未知|0|N"}, {1, std::nullopt, "新浪微博|1|-"},
    };
    for (const auto& c : cases) {
        // Removing the file first makes each post create a new entry instead of updating the
        // previous case's.
        std::filesystem::remove(AppDelegate::authListCachePath());
        post(c.plat, c.nickname);
        EXPECT_EQ(entries(), std::vector<std::string>{c.entry}) << c.entry;
    }
}

TEST_F(AccountCacheTest, AFileThatIsNoListCountsAsEmpty) {
    // Four contents: empty, text that is no property list, a property list holding a dictionary,
    // and an empty array. Each must end as a single new entry.
    const std::string contents[] = {
        "",
        "not a property list",
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key><string>b</string></dict></plist>",
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><array></array></plist>",
    };
    for (const auto& bytes : contents) {
        // Writes the raw bytes atomically over the cache path.
        ASSERT_TRUE(writeFileContents(AppDelegate::authListCachePath(), bytes, true));
        post(2, "M");
        EXPECT_EQ(entries(), std::vector<std::string>{"腾讯微博|2|M"}) << bytes;
    }
    // A list whose first member is no dictionary: that member becomes an entry with the nickname.
    NSArray odd{nsstr("stray")};
    ASSERT_TRUE(odd.writeToFile_atomically(AppDelegate::authListCachePath(), true));
    post(1, "M");
    auto list = NSArray::arrayWithContentsOfFile(AppDelegate::authListCachePath());
    // The list keeps one member: the stray string is replaced by a dictionary that holds the
    // nickname.
    ASSERT_TRUE(list && list->count() == 1);
    auto entry = std::dynamic_pointer_cast<NSDictionary>(list->firstObject());
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->objectForKeyAs<NSString>("username")->string(), "M");
}

TEST_F(AccountCacheTest, ALinkInItsPlaceIsWrittenThroughOnlyToAList) {
    namespace fs = std::filesystem;
    ScratchFolder outside;
    const std::string cache = AppDelegate::authListCachePath();
    // A named pipe as the link's target; the pipe must still be there, unchanged, after the post.
    ASSERT_EQ(mkfifo((outside / "pipe").c_str(), 0600), 0);
    fs::create_symlink(outside / "pipe", cache);
    post(1, "N");
    EXPECT_EQ(entries(), std::vector<std::string>{"新浪微博|1|N"});
    // symlink_status does not follow links, so this shows the cache path now holds a regular file
    // of its own instead of the link.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(cache)));
    EXPECT_TRUE(fs::is_fifo(outside / "pipe")) << "what the link pointed at is left alone";
    // Counts the entries in the temporary directory whose names start with the unreadable prefix
    // and that are links to the pipe. The && runs read_symlink only on names with that prefix.
    size_t aside = 0;
    for (const auto& entry : fs::directory_iterator(NSTemporaryDirectory()))
        aside += entry.path().filename().string().rfind("authListCache.plist.unreadable-", 0) == 0 &&
                 fs::read_symlink(entry.path()) == outside / "pipe";
    EXPECT_EQ(aside, 1u) << "the link itself is kept aside";

    // A link the user made to a list of their own is written through, and stays.
    fs::remove(cache);
    NSArray{nsdict({{"title", nsstr("Twitter")}, {"type", NSNumber::numberWithInteger(11)}})}.writeToFile_atomically(
        outside / "list.plist", true);
    fs::create_symlink(outside / "list.plist", cache);
    post(11, "M");
    // The link stays in place and the nickname lands in the target file.
    EXPECT_TRUE(fs::is_symlink(cache));
    auto list = NSArray::arrayWithContentsOfFile(outside / "list.plist");
    ASSERT_TRUE(list && list->count() == 1);
    EXPECT_EQ(std::dynamic_pointer_cast<NSDictionary>(list->firstObject())->objectForKeyAs<NSString>("username")->string(), "M");
}
