// Every share-screen row and More entry that reaches a network of the sharing component, from a
// fresh home with the settings exactly as installed: the component asks to authorise, shows the
// share where the network has a share view, and leaves one outbox entry; and a share that fails
// on the way says so on screen.
#include "tests/share/ShareSession.h"

#include "platform/components/Outbox.h"
#include "platform/components/SocialSharingViews.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

struct ShippedShareCase {
    const char* name;
    const char* language;
    const char* systemVersion;
    const char* start;  // the row's outlet, or the More picker's entry
    bool fromPicker;
    const char* network; // as the component shows it in the run's language
    const char* service; // as the outbox entry records it, in every language
    const char* slug;    // the outbox entry's suffix
    bool shareView;      // false: the entry shares at once, without a view
};
void PrintTo(const ShippedShareCase& c, std::ostream* out) { *out << c.name; }

class ShippedShares : public ::testing::TestWithParam<ShippedShareCase> {
protected:
    ShippedShares() : session({.language = GetParam().language, .systemVersion = GetParam().systemVersion}) {}

    UIDriver& ui() { return session.ui(); }
    template <class T> std::shared_ptr<T> top() { return std::dynamic_pointer_cast<T>(ui().topViewController()); }
    // Taps the row, or opens More and taps the entry.
    void start(const ShippedShareCase& c) {
        if (c.fromPicker) {
            ui().tap("moreShareButton");
            ui().advance(1);
            ASSERT_TRUE(top<ShareSheetViewController>());
        }
        ui().tap(c.start);
        ui().advance(1);
    }
    std::vector<std::string> outbox() const { return folderEntries(session.dataFolder() + "/outbox"); }
    bool chinese() const { return std::string(GetParam().language) == "zh-Hans"; }
    std::string authorise() const { return chinese() ? "授权" : "Authorise"; }
    std::string send() const { return chinese() ? "发送" : "Send"; }
    std::string sharedTip() const { return (chinese() ? "已分享到" : "Shared to ") + std::string(GetParam().network); }
    std::string failedTip() const {
        return chinese() ? "分享到" + std::string(GetParam().network) + "失败"
                         : "Sharing to " + std::string(GetParam().network) + " failed";
    }

    ShareSession session;
};

TEST_P(ShippedShares, AuthoriseShowAndLeaveAnOutboxEntry) {
    const ShippedShareCase& c = GetParam();
    auto screen = session.open();
    ASSERT_TRUE(screen);
    session.connectSharingComponent();
    ASSERT_NO_FATAL_FAILURE(start(c));

    auto page = top<ShareAuthViewController>();
    ASSERT_TRUE(page) << "the first share to a network asks to authorise it";
    EXPECT_EQ(page->title(), c.network);
    ui().tap(authorise());
    ui().advance(1);
    if (c.shareView) {
        auto view = top<ShareEditViewController>();
        ASSERT_TRUE(view);
        EXPECT_EQ(view->title(), c.network);
        ui().tap(send());
        ui().advance(0.5);
    }

    EXPECT_EQ(top<IntroductionViewController>(), screen) << "back on the share screen";
    EXPECT_TRUE(ui().find(sharedTip()));
    const auto entries = outbox();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries[0].ends_with(std::string("-") + c.slug)) << entries[0];
    auto record = std::dynamic_pointer_cast<NSDictionary>(NSPropertyListSerialization::readFromFile(
        session.dataFolder() + "/outbox/" + entries[0] + "/" + kOutboxPostRecordName));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->objectForKey("service")->description(), c.service);
    EXPECT_TRUE(session.alerts().empty());
}

INSTANTIATE_TEST_SUITE_P(
    EveryComponentRowAndEntry, ShippedShares,
    ::testing::Values(
        ShippedShareCase{"EnglishFacebook", "en", "7.0", "facebookbutton", false, "Facebook", "Facebook", "facebook", true},
        ShippedShareCase{"ChineseSinaWeibo", "zh-Hans", "7.0", "sinabutton", false, "新浪微博", "Sina Weibo", "sinaweibo",
                         true},
        ShippedShareCase{"ChineseTencentWeiboBeforeSeven", "zh-Hans", "6.1", "facebookbutton", false, "腾讯微博",
                         "Tencent Weibo", "tencentweibo", true},
        ShippedShareCase{"ChineseWeChat", "zh-Hans", "7.0", "twitterbutton", false, "微信", "WeChat", "wechat", true},
        ShippedShareCase{"EnglishMoreInstagram", "en", "7.0", "Instagram", true, "Instagram", "Instagram", "instagram",
                         false},
        ShippedShareCase{"EnglishMoreFlickr", "en", "7.0", "Flickr", true, "Flickr", "Flickr", "flickr", false},
        ShippedShareCase{"EnglishMoreTumblr", "en", "7.0", "Tumblr", true, "Tumblr", "Tumblr", "tumblr", false},
        ShippedShareCase{"EnglishMoreVKontakte", "en", "7.0", "VKontakte", true, "VKontakte", "VKontakte", "vkontakte",
                         false},
        ShippedShareCase{"EnglishMoreWeChatMoments", "en", "7.0", "WeChat Moments", true, "WeChat Moments",
                         "WeChat Moments", "wechatmoments", true},
        ShippedShareCase{"EnglishMoreMail", "en", "7.0", "Mail", true, "Mail", "Mail", "mail", true},
        ShippedShareCase{"ChineseMoreWeChatMoments", "zh-Hans", "7.0", "微信朋友圈", true, "微信朋友圈", "WeChat Moments",
                         "wechatmoments", true},
        ShippedShareCase{"ChineseMoreQQ", "zh-Hans", "7.0", "QQ", true, "QQ", "QQ", "qq", true},
        ShippedShareCase{"ChineseMoreInstagram", "zh-Hans", "7.0", "Instagram", true, "Instagram", "Instagram",
                         "instagram", false},
        ShippedShareCase{"ChineseMoreFlickr", "zh-Hans", "7.0", "Flickr", true, "Flickr", "Flickr", "flickr", false},
        ShippedShareCase{"ChineseMoreTumblr", "zh-Hans", "7.0", "Tumblr", true, "Tumblr", "Tumblr", "tumblr", false},
        ShippedShareCase{"ChineseMoreVKontakte", "zh-Hans", "7.0", "VKontakte", true, "VKontakte", "VKontakte",
                         "vkontakte", false},
        ShippedShareCase{"ChineseMoreMail", "zh-Hans", "7.0", "邮件", true, "邮件", "Mail", "mail", true}),
    [](const auto& info) { return std::string(info.param.name); });

// A share that cannot record its account: the row's and the picker entry's share end with the
// component's tip on screen (the screen itself only writes its console line), nothing else.
TEST_P(ShippedShares, AShareThatFailsSaysSoOnScreen) {
    const ShippedShareCase& c = GetParam();
    auto screen = session.open();
    ASSERT_TRUE(screen);
    session.connectSharingComponent();
    // A file where the config folder should be: the account cannot be recorded.
    const std::string config = applicationConfigDirectory();
    std::filesystem::remove_all(config);
    std::ofstream(config) << "in the way";
    session.clearLog();
    ASSERT_NO_FATAL_FAILURE(start(c));
    ui().tap(authorise());
    ui().advance(0.5);

    EXPECT_EQ(top<IntroductionViewController>(), screen);
    EXPECT_TRUE(ui().find(failedTip()));
    maybeScreenshot(session, std::string("share-failed-") + c.name + ".png");
    EXPECT_TRUE(session.logContains(c.fromPicker && !c.shareView ? "分享失败,错误码:103" : "发布失败!error code == 103"));
    EXPECT_TRUE(outbox().empty());
    EXPECT_TRUE(session.alerts().empty());
    ui().advance(kSocialSharingStatusTipSeconds);
    EXPECT_FALSE(ui().find(failedTip())) << "the tip goes by itself";
}

} // namespace
