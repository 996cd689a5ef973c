// The sharing component: what it keeps of each connection, which URLs it takes as answers, and
// its own notifications.
#include "platform/components/SocialSharing.h"
#include "tests/platform/foundation/FoundationTestSupport.h"

#include <gtest/gtest.h>

namespace {

struct RecordingReceiver : WeChatCallbackReceiver {
    std::vector<std::string> responses;
    void onReq(const std::shared_ptr<NSObject>&) override {}
    void onResp(const std::shared_ptr<NSObject>& response) override {
        auto info = std::dynamic_pointer_cast<NSDictionary>(response);
        responses.push_back(info && info->objectForKeyAs<NSString>("url") ? info->objectForKeyAs<NSString>("url")->string() : "?");
    }
};

std::shared_ptr<LocalSocialSharing> connectedSharing() {
    auto sharing = std::make_shared<LocalSocialSharing>();
    sharing->registerApp("0123456789a");
    sharing->connectSinaWeiboWithAppKey_appSecret_redirectUri("1234567890", "s1", "https://weibo.example/cb");
    sharing->connectQZoneWithAppKey_appSecret("123456789", "s2");
    sharing->connectFacebookWithAppKey_appSecret("123456789012345", "s3");
    sharing->connectQQWithQZoneAppKey_qqApiInterface_tencentOAuth("123456789", std::make_shared<QQApiInterfaceKit>(),
                                                                  std::make_shared<TencentOAuthKit>());
    sharing->connectWeChatWithAppId_wechatApi("wx0123456789abcdef", std::make_shared<WeChatApiKit>());
    sharing->connectVKontakteWithAppKey_secretKey("1234567", "s4");
    sharing->connectMail();
    return sharing;
}

TEST(SocialSharing, KeepsEachConnectionAsGiven) {
    auto sharing = connectedSharing();
    const auto* weibo = sharing->connectionForShareType(ShareTypeSinaWeibo);
    ASSERT_NE(weibo, nullptr);
    EXPECT_EQ(weibo->values, (std::vector<std::string>{"1234567890", "s1", "https://weibo.example/cb"}));

    const auto* qq = sharing->connectionForShareType(ShareTypeQQ);
    ASSERT_NE(qq, nullptr);
    EXPECT_EQ(qq->values, std::vector<std::string>{"123456789"});
    ASSERT_EQ(qq->kits.size(), 2u);
    EXPECT_EQ(qq->kits[0]->kitName(), "QQApiInterface");
    EXPECT_EQ(qq->kits[1]->kitName(), "TencentOAuth");
    EXPECT_FALSE(qq->kits[0]->isClientInstalled());

    // One WeChat connection serves chat and timeline.
    EXPECT_EQ(sharing->connectionForShareType(ShareTypeWeChatSession), sharing->connectionForShareType(ShareTypeWeChatTimeline));
    ASSERT_NE(sharing->connectionForShareType(ShareTypeMail), nullptr);
    EXPECT_TRUE(sharing->connectionForShareType(ShareTypeMail)->values.empty());
    EXPECT_EQ(sharing->connectionForShareType(ShareTypeSMS), nullptr);

    // Connecting again replaces, it does not add.
    sharing->connectVKontakteWithAppKey_secretKey("7654321", "t");
    EXPECT_EQ(sharing->connectionForShareType(ShareTypeVKontakte)->values.front(), "7654321");
    EXPECT_EQ(sharing->connections().size(), 7u);
}

TEST(SocialSharing, TakesOnlyAnswersOfConnectedNetworks) {
    struct Case {
        const char* url;
        bool handled;
    };
    const Case cases[] = {
        {"wb1234567890://response?id=1", true},
        {"sinaweibosso.1234567890://auth", true},
        {"WB1234567890://response", true},            // schemes are case-insensitive
        {"tencent123456789://qzapp/mqzone/0", true},
        {"qq075bcd15://response_from_qq", true},      // 123456789 as eight hex digits
        {"fb123456789012345://authorize#access_token=x", true},
        {"vk1234567://authorize", true},
        {"wx0123456789abcdef://oauth?code=abc", true},
        {"wb999://response", false},                   // another application's key
        {"wb://response", false},
        {"https://weibo.example/cb?code=1", false},    // web addresses are never opened in the application
        {"mailto:someone@example.com", false},
        {"relative/path", false},
    };
    auto sharing = connectedSharing();
    auto receiver = std::make_shared<RecordingReceiver>();
    for (const auto& c : cases) {
        EXPECT_EQ(sharing->handleOpenURL_wxDelegate(NSURL::URLWithString(c.url), receiver), c.handled) << c.url;
        EXPECT_EQ(sharing->handleOpenURL_sourceApplication_annotation_wxDelegate(NSURL::URLWithString(c.url), "com.other",
                                                                                 nullptr, receiver),
                  c.handled)
            << c.url;
    }
    EXPECT_FALSE(sharing->handleOpenURL_wxDelegate(nullptr, receiver));
    // Only WeChat's answers reach the receiver (once per hand-off above).
    EXPECT_EQ(receiver->responses, (std::vector<std::string>(2, "wx0123456789abcdef://oauth?code=abc")));
}

TEST(SocialSharing, UnregisteredOrUnconfiguredTakesNothing) {
    LogCapture log;
    auto sharing = std::make_shared<LocalSocialSharing>();
    sharing->registerApp("not-a-key");
    EXPECT_FALSE(sharing->isRegistered());
    EXPECT_TRUE(log.contains("Social sharing: the application key is not set up"));
    EXPECT_FALSE(log.contains("not-a-key")) << "keys never reach the log";
    sharing->connectFacebookWithAppKey_appSecret("123456789012345", "s");
    EXPECT_FALSE(sharing->handleOpenURL_wxDelegate(NSURL::URLWithString("fb123456789012345://authorize"), nullptr));

    // Registered, but a network connected with empty values answers on no scheme.
    auto empty = std::make_shared<LocalSocialSharing>();
    empty->registerApp("0123456789a");
    empty->connectFacebookWithAppKey_appSecret("", "");
    empty->connectWeChatWithAppId_wechatApi("", std::make_shared<WeChatApiKit>());
    EXPECT_FALSE(empty->handleOpenURL_wxDelegate(NSURL::URLWithString("fb://authorize"), nullptr));
}

struct Subscriber : NSObject {
    std::vector<int64_t> platforms;
    void handler(const NSNotificationPtr& notification) {
        platforms.push_back(notification->userInfo()->objectForKeyAs<NSNumber>(SocialSharingUserInfoPlatformKey)->integerValue());
    }
};

TEST(SocialSharing, NotifiesSubscribersWhileTheyLive) {
    auto sharing = std::make_shared<LocalSocialSharing>();
    auto subscriber = std::make_shared<Subscriber>();
    sharing->addNotificationWithName_target_action(SocialSharingUserInfoUpdateNotification, subscriber.get(),
                                                   &Subscriber::handler);
    auto info = [](int64_t plat) {
        return std::make_shared<NSDictionary>(NSDictionary{{SocialSharingUserInfoPlatformKey, NSNumber::numberWithInteger(plat)},
                                                           {SocialSharingUserInfoUserKey, std::make_shared<SocialSharingUser>("N")}});
    };
    sharing->postNotificationName_userInfo(SocialSharingUserInfoUpdateNotification, info(1));
    sharing->postNotificationName_userInfo("otherNotification", info(2));
    sharing->postNotificationName_userInfo(SocialSharingUserInfoUpdateNotification, info(11));
    EXPECT_EQ(subscriber->platforms, (std::vector<int64_t>{1, 11}));

    subscriber.reset(); // a gone subscriber is skipped, not called
    sharing->postNotificationName_userInfo(SocialSharingUserInfoUpdateNotification, info(6));
}

} // namespace
