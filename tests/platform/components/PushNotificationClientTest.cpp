// The push client and the platform's remote-notification service, on this machine: the device
// token, the installation record saved in the background, and pushes shown as alerts.
#include "platform/components/PushNotificationClient.h"
#include "platform/components/RemoteNotifications.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIWindow.h"
#include "tests/platform/components/ComponentTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Forty copies of one letter give an application id of the accepted length; one case below drops a
// character to make it fail.
const std::string kAppId(40, 'A');
// A client key of forty letters and digits; the cases below add a forty-first character, or keep
// forty characters ending in '!', to make it fail.
const std::string kClientKey = "0123456789abcdefghijABCDEFGHIJ0123456789";

// Each case pairs an id and key with whether the client must then report itself configured, and in
// every case no captured log line may hold the key.
TEST(PushNotificationClient, KeysOfTheWrongFormLeaveItOff) {
    struct Case {
        std::string appId, clientKey;
        bool configured;
    };
    const Case cases[] = {
        {kAppId, kClientKey, true},
        {"", "", false},
        {kAppId.substr(1), kClientKey, false},
        {kAppId, kClientKey + "0", false},
        {kAppId, std::string(39, 'x') + "!", false},
    };
    for (const auto& c : cases) {
        LogCapture log;
        auto client = std::make_shared<LocalPushNotificationClient>();
        client->setApplicationId_clientKey(c.appId, c.clientKey);
        EXPECT_EQ(client->isConfigured(), c.configured) << c.appId << " / " << c.clientKey;
        for (const auto& line : log.lines()) {
            // The check is skipped for the empty key because find of an empty string matches at
            // position zero of any line.
            if (!c.clientKey.empty()) { EXPECT_EQ(line.find(c.clientKey), std::string::npos) << "the key reached the log"; }
        }
    }
}

TEST(PushNotificationClient, SavesTheInstallationRecordInTheBackground) {
    ComponentHome home;
    auto client = std::make_shared<LocalPushNotificationClient>();
    client->setApplicationId_clientKey(kAppId, kClientKey);
    auto installation = client->currentInstallation();
    // Two calls must return the same pointer, so the token set on one is the token the other
    // saves.
    EXPECT_EQ(installation, client->currentInstallation()) << "one record per installation";
    // Each byte becomes two lowercase hex digits, in order: 0x00, 0x1f, 0xa0, 0xff give 001fa0ff.
    installation->setDeviceTokenFromData(NSData({0x00, 0x1f, 0xa0, 0xff}));
    EXPECT_EQ(installation->deviceToken(), "001fa0ff");
    installation->saveInBackground();
    // The record is read straight after, so the run loop must first be drained until the
    // background save has finished.
    NSRunLoop::mainRunLoop().runUntilIdle(true); // the save runs on a worker thread

    // A top level other than a dictionary casts to null and stops the test at the assertion.
    auto record = std::dynamic_pointer_cast<NSDictionary>(
        NSPropertyListSerialization::readFromFile(LocalPushNotificationClient::installationRecordPath()));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->objectForKeyAs<NSString>("deviceToken")->string(), "001fa0ff");
    // The whole record's text is searched, so the key may appear under no field at all.
    const std::string text = record->description();
    EXPECT_EQ(text.find(kClientKey), std::string::npos) << "the client key is not stored with the record";
}

// No id or key is set here, so the save must write no file and log why.
TEST(PushNotificationClient, AnUnconfiguredClientSavesNothing) {
    ComponentHome home;
    LogCapture log;
    auto client = std::make_shared<LocalPushNotificationClient>();
    auto installation = client->currentInstallation();
    installation->setDeviceTokenFromData(NSData({1, 2, 3}));
    installation->saveInBackground();
    NSRunLoop::mainRunLoop().runUntilIdle(true);
    EXPECT_FALSE(std::filesystem::exists(LocalPushNotificationClient::installationRecordPath()));
    EXPECT_TRUE(log.contains("not set up"));
}

// A string alert is used as it is and a dictionary alert gives its body; every other shape, a null
// payload included, gives the empty string.
TEST(PushNotificationClient, AlertTextOfPayloads) {
    struct Case {
        const char* name;
        std::shared_ptr<NSDictionary> payload;
        std::string text;
    };
    const Case cases[] = {
        {"string alert", dict({{"aps", dict({{"alert", str("Hello")}})}}), "Hello"},
        {"dictionary alert", dict({{"aps", dict({{"alert", dict({{"body", str("Body")}})}})}}), "Body"},
        {"badge only", dict({{"aps", dict({{"badge", NSNumber::numberWithInteger(3)}})}}), ""},
        {"aps not a dictionary", dict({{"aps", str("x")}}), ""},
        {"no aps", dict({{"other", str("x")}}), ""},
        {"nil", nullptr, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(LocalPushNotificationClient::alertTextOfPayload(c.payload), c.text) << c.name;
}

TEST(PushNotificationClient, ShowsAPushOverTheKeyWindow) {
    // The window is made key and visible first, as the client puts its alert over the key window.
    auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 568));
    window->makeKeyAndVisible();
    auto client = std::make_shared<LocalPushNotificationClient>();
    client->handlePush(dict({{"aps", dict({{"alert", str("New scenes to try")}})}}));
    ASSERT_EQ(window->alerts().size(), 1u);
    EXPECT_EQ(window->alerts().front()->message(), "New scenes to try");
    // Dismissing the first alert empties the window's list, so the empty check after the second
    // push shows that push added none.
    window->alerts().front()->dismissWithClickedButtonIndex_animated(0, false);

    LogCapture log;
    // A badge-only push has no alert text: nothing is shown and the log says why.
    client->handlePush(dict({{"aps", dict({{"badge", NSNumber::numberWithInteger(1)}})}}));
    EXPECT_TRUE(window->alerts().empty());
    EXPECT_TRUE(log.contains("without alert text"));
}

// The platform side: registration hands the delegate a token kept for the user.
struct TokenDelegate : UIResponder, UIApplicationDelegate, UIRemoteNotificationDelegate {
    std::shared_ptr<UIWindow> window_;
    // Every token and payload the platform hands over, in order of arrival, for the tests to count
    // and compare.
    std::vector<std::shared_ptr<NSData>> tokens;
    std::vector<std::shared_ptr<NSDictionary>> pushes;
    std::shared_ptr<UIWindow> window() const override { return window_; }
    void setWindow(std::shared_ptr<UIWindow> w) override { window_ = std::move(w); }
    void application_didRegisterForRemoteNotificationsWithDeviceToken(const std::shared_ptr<UIApplication>&,
                                                                      const std::shared_ptr<NSData>& token) override {
        tokens.push_back(token);
    }
    void application_didReceiveRemoteNotification(const std::shared_ptr<UIApplication>&,
                                                  const std::shared_ptr<NSDictionary>& userInfo) override {
        pushes.push_back(userInfo);
    }
};

// Each test gets the shared application with a fresh recording delegate set on it before the test
// body runs.
class RemoteNotificationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        app = UIApplication::sharedApplication();
        delegate = std::make_shared<TokenDelegate>();
        app->setDelegate(delegate);
    }
    ComponentHome home;
    std::shared_ptr<UIApplication> app;
    std::shared_ptr<TokenDelegate> delegate;
};

TEST_F(RemoteNotificationsTest, RegistrationHandsOverAKeptTokenLater) {
    // Registration does not call the delegate at once; the token arrives once the run loop is
    // drained.
    UIApplicationRegisterForRemoteNotificationTypes(app, 7);
    EXPECT_TRUE(delegate->tokens.empty()) << "the token comes on a later pass of the run loop";
    NSRunLoop::mainRunLoop().runUntilIdle();
    ASSERT_EQ(delegate->tokens.size(), 1u);
    // The token is 32 bytes, and the registered types read back as the value asked for.
    EXPECT_EQ(delegate->tokens[0]->length(), 32u);
    EXPECT_EQ(UIRemoteNotificationsRegisteredTypes(), 7u);

    // The same user gets the same token again; the file is the user's alone.
    UIApplicationRegisterForRemoteNotificationTypes(app, 7);
    NSRunLoop::mainRunLoop().runUntilIdle();
    ASSERT_EQ(delegate->tokens.size(), 2u);
    // A second registration reads the kept file and hands over an equal token.
    EXPECT_TRUE(delegate->tokens[0]->isEqual(*delegate->tokens[1]));
    struct stat st{};
    ASSERT_EQ(stat((applicationConfigDirectory() + "/push-device-token").c_str(), &st), 0);
    // Masking with 0777 drops the file type bits; 0600 means only the owner may read or write the
    // token file.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(RemoteNotificationsTest, AMalformedKeptTokenIsKeptAsideAndANewOneMade) {
    const std::string path = applicationConfigDirectory() + "/push-device-token";
    // The kept token file is given text that is not hex before registering.
    home.writeRaw(path, "not hex at all\n");
    LogCapture log;
    UIApplicationRegisterForRemoteNotificationTypes(app, 7);
    NSRunLoop::mainRunLoop().runUntilIdle();
    ASSERT_EQ(delegate->tokens.size(), 1u);
    EXPECT_EQ(delegate->tokens[0]->length(), 32u);
    EXPECT_TRUE(log.contains("malformed"));
    // The log names the damaged path and the path it was moved to, which begins with the same path
    // plus .unreadable-; the full log is printed if this fails.
    EXPECT_TRUE(log.contains(path + " is not a readable file of this program (it does not parse); it is kept as " +
                             path + ".unreadable-"))
        << ::testing::PrintToString(log.lines());
    // The file now holds 65 bytes, not the 15 of the damaged text, so a new token was written in
    // its place.
    EXPECT_EQ(readFileContents(path)->size(), 65u) << "the new token, kept";
}

TEST_F(RemoteNotificationsTest, PushesReachOnlyARegisteredApplication) {
    auto payload = dict({{"aps", dict({{"alert", str("hi")}})}});
    // Before any registration, delivery returns false and the delegate hears nothing.
    EXPECT_FALSE(UIRemoteNotificationsDeliver(payload));
    UIApplicationRegisterForRemoteNotificationTypes(app, 0); // no types: not registered
    EXPECT_FALSE(UIRemoteNotificationsDeliver(payload));
    UIApplicationRegisterForRemoteNotificationTypes(app, 4);
    // Registering with a nonzero type value lets the payload through, and the delegate receives
    // the very same dictionary pointer.
    EXPECT_TRUE(UIRemoteNotificationsDeliver(payload));
    ASSERT_EQ(delegate->pushes.size(), 1u);
    EXPECT_EQ(delegate->pushes[0], payload);
    // Runs what the registrations left on the run loop before the test ends.
    NSRunLoop::mainRunLoop().runUntilIdle();
}

} // namespace
