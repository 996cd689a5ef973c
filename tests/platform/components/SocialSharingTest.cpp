// The sharing component: what it keeps of each connection, which URLs it takes as answers, and
// its own notifications.
#include "platform/components/SocialSharing.h"
#include "platform/foundation/Paths.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "tests/platform/foundation/FoundationTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Records the "url" string of each WeChat response, or "?" when a response is not a dictionary or
// carries no "url" string, so that an unexpected answer still shows up as an entry; requests are
// ignored.
struct RecordingReceiver : WeChatCallbackReceiver {
    std::vector<std::string> responses;
    void onReq(const std::shared_ptr<NSObject>&) override {}
    void onResp(const std::shared_ptr<NSObject>& response) override {
        auto info = std::dynamic_pointer_cast<NSDictionary>(response);
        responses.push_back(info && info->objectForKeyAs<NSString>("url") ? info->objectForKeyAs<NSString>("url")->string() : "?");
    }
};

// Builds a registered sharing object with seven connect calls, one per connection. The keys given
// here are the ones the scheme cases in TakesOnlyAnswersOfConnectedNetworks expect.
std::shared_ptr<LocalSocialSharing> connectedSharing() {
    auto sharing = std::make_shared<LocalSocialSharing>();
    // Registering comes first because an unregistered object takes no answers at all (see
    // UnregisteredOrUnconfiguredTakesNothing).
    sharing->registerApp("0123456789a");
    sharing->connectSinaWeiboWithAppKey_appSecret_redirectUri("1234567890", "s1", "https://weibo.example/cb");
    sharing->connectQZoneWithAppKey_appSecret("123456789", "s2");
    sharing->connectFacebookWithAppKey_appSecret("123456789012345", "s3");
    // QQ keeps only its key as a value; the two kits are kept as a separate list, in the order
    // they are passed here.
    sharing->connectQQWithQZoneAppKey_qqApiInterface_tencentOAuth("123456789", std::make_shared<QQApiInterfaceKit>(),
                                                                  std::make_shared<TencentOAuthKit>());
    sharing->connectWeChatWithAppId_wechatApi("wx0123456789abcdef", std::make_shared<WeChatApiKit>());
    sharing->connectVKontakteWithAppKey_secretKey("1234567", "s4");
    sharing->connectMail();
    return sharing;
}

TEST(SocialSharing, KeepsEachConnectionAsGiven) {
    auto sharing = connectedSharing();
    // connectionForShareType returns a pointer into the object's own storage, or nullptr for a
    // network that was never connected.
    const auto* weibo = sharing->connectionForShareType(ShareTypeSinaWeibo);
    ASSERT_NE(weibo, nullptr);
    // Weibo keeps all three arguments, in call order: key, secret, redirect address.
    EXPECT_EQ(weibo->values, (std::vector<std::string>{"1234567890", "s1", "https://weibo.example/cb"}));

    const auto* qq = sharing->connectionForShareType(ShareTypeQQ);
    ASSERT_NE(qq, nullptr);
    EXPECT_EQ(qq->values, std::vector<std::string>{"123456789"});
    ASSERT_EQ(qq->kits.size(), 2u);
    EXPECT_EQ(qq->kits[0]->kitName(), "QQApiInterface");
    EXPECT_EQ(qq->kits[1]->kitName(), "TencentOAuth");
    // A freshly made kit reports that its client is not installed.
    EXPECT_FALSE(qq->kits[0]->isClientInstalled());

    // One WeChat connection serves chat and timeline.
    EXPECT_EQ(sharing->connectionForShareType(ShareTypeWeChatSession), sharing->connectionForShareType(ShareTypeWeChatTimeline));
    // Mail is connected with no arguments, so its connection exists but holds no values; SMS was
    // never connected, so it has no connection at all.
    ASSERT_NE(sharing->connectionForShareType(ShareTypeMail), nullptr);
    EXPECT_TRUE(sharing->connectionForShareType(ShareTypeMail)->values.empty());
    EXPECT_EQ(sharing->connectionForShareType(ShareTypeSMS), nullptr);

    // Connecting again replaces, it does not add.
    sharing->connectVKontakteWithAppKey_secretKey("7654321", "t");
    EXPECT_EQ(sharing->connectionForShareType(ShareTypeVKontakte)->values.front(), "7654321");
    // Seven connections, one per connect call in connectedSharing. WeChat counts once although it
    // serves two share types, and connecting VKontakte again left the count at seven.
    EXPECT_EQ(sharing->connections().size(), 7u);
}

// Each URL goes through both open-URL entry points, and the two must agree on whether it is taken.
// Handled schemes are built from the connected keys; unknown keys, empty keys, web and mail
// addresses are turned away.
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
    // The receiver is shared by every call. Only the WeChat URL reaches it, once through each
    // entry point, which gives the two equal entries expected at the end.
    auto receiver = std::make_shared<RecordingReceiver>();
    for (const auto& c : cases) {
        // Streaming c.url names the failing case, because the loop otherwise hides which row
        // failed.
        EXPECT_EQ(sharing->handleOpenURL_wxDelegate(NSURL::URLWithString(c.url), receiver), c.handled) << c.url;
        EXPECT_EQ(sharing->handleOpenURL_sourceApplication_annotation_wxDelegate(NSURL::URLWithString(c.url), "com.other",
                                                                                 nullptr, receiver),
                  c.handled)
            << c.url;
    }
    // A null URL is refused rather than dereferenced.
    EXPECT_FALSE(sharing->handleOpenURL_wxDelegate(nullptr, receiver));
    // Only WeChat's answers reach the receiver (once per hand-off above).
    EXPECT_EQ(receiver->responses, (std::vector<std::string>(2, "wx0123456789abcdef://oauth?code=abc")));
}

// Nothing here could check the application key: registering works with the shipped empty key
// and with one of the right form; one of another form works too, and is noted once on the log.
TEST(SocialSharing, RegisteringWorksWhateverTheKeyAndNotesAMalformedOne) {
    // Four keys: empty, eleven hex digits, not hex at all, and twelve hex digits. Only the last
    // two count as malformed.
    struct Case {
        const char* key;
        bool noted;
    };
    for (const Case& c : {Case{"", false}, Case{"0123456789a", false}, Case{"not-a-key", true},
                          Case{"0123456789ab", true}}) {
        // A fresh capture and a fresh sharing object for each case, so log lines and registration
        // state cannot carry over from an earlier key.
        LogCapture log;
        auto sharing = std::make_shared<LocalSocialSharing>();
        sharing->registerApp(c.key);
        EXPECT_TRUE(sharing->isRegistered()) << c.key;
        // Exactly one line for a malformed key; none for the empty key or a well-formed one.
        EXPECT_EQ(log.lines().size(), c.noted ? 1u : 0u) << c.key;
        if (c.noted) {
            EXPECT_TRUE(log.contains("Social sharing: the application key in the settings is not 11 hex digits"));
            // The log line describes the problem without echoing the key itself.
            EXPECT_FALSE(log.contains(c.key)) << "keys never reach the log";
        }
        sharing->connectFacebookWithAppKey_appSecret("123456789012345", "s");
        // After any registration, a connected network's answer is still taken, and a null WeChat
        // delegate is accepted for a non-WeChat URL.
        EXPECT_TRUE(sharing->handleOpenURL_wxDelegate(NSURL::URLWithString("fb123456789012345://authorize"), nullptr))
            << c.key;
    }
}

TEST(SocialSharing, UnregisteredOrUnconfiguredTakesNothing) {
    // Never registered: no answer is taken.
    auto sharing = std::make_shared<LocalSocialSharing>();
    sharing->connectFacebookWithAppKey_appSecret("123456789012345", "s");
    EXPECT_FALSE(sharing->isRegistered());
    // Facebook is connected here, but without registerApp its answer is still refused.
    EXPECT_FALSE(sharing->handleOpenURL_wxDelegate(NSURL::URLWithString("fb123456789012345://authorize"), nullptr));

    // Registered, but a network connected with empty values answers on no scheme.
    auto empty = std::make_shared<LocalSocialSharing>();
    empty->registerApp("0123456789a");
    empty->connectFacebookWithAppKey_appSecret("", "");
    empty->connectWeChatWithAppId_wechatApi("", std::make_shared<WeChatApiKit>());
    EXPECT_FALSE(empty->handleOpenURL_wxDelegate(NSURL::URLWithString("fb://authorize"), nullptr));
}

// Collects the platform number from each notification it receives, in arrival order.
struct Subscriber : NSObject {
    std::vector<int64_t> platforms;
    void handler(const NSNotificationPtr& notification) {
        platforms.push_back(notification->userInfo()->objectForKeyAs<NSNumber>(SocialSharingUserInfoPlatformKey)->integerValue());
    }
};

TEST(SocialSharing, NotifiesSubscribersWhileTheyLive) {
    auto sharing = std::make_shared<LocalSocialSharing>();
    auto subscriber = std::make_shared<Subscriber>();
    // The target is a raw pointer plus a member function, so delivery depends on the subscriber
    // still being alive when a notification is posted.
    sharing->addNotificationWithName_target_action(SocialSharingUserInfoUpdateNotification, subscriber.get(),
                                                   &Subscriber::handler);
    auto info = [](int64_t plat) {
        return std::make_shared<NSDictionary>(NSDictionary{{SocialSharingUserInfoPlatformKey, NSNumber::numberWithInteger(plat)},
                                                           {SocialSharingUserInfoUserKey, std::make_shared<SocialSharingUser>("N")}});
    };
    sharing->postNotificationName_userInfo(SocialSharingUserInfoUpdateNotification, info(1));
    // A post under a different name is not delivered, so only platforms 1 and 11 arrive.
    sharing->postNotificationName_userInfo("otherNotification", info(2));
    sharing->postNotificationName_userInfo(SocialSharingUserInfoUpdateNotification, info(11));
    EXPECT_EQ(subscriber->platforms, (std::vector<int64_t>{1, 11}));

    subscriber.reset(); // a gone subscriber is skipped, not called
    // There is no expectation after this post; the check is that posting to a released subscriber
    // returns without calling it.
    sharing->postNotificationName_userInfo(SocialSharingUserInfoUpdateNotification, info(6));
}

// What each network gets of a content: its own fields, a unit laid over them, the inherit marker
// resolved to the content's value; a later unit for a network replaces the earlier one.
TEST(ShareContent, EachNetworkSeesItsUnitOverTheContent) {
    // The two pictures are compared by pointer identity in seen, which prints them as P and J.
    auto png = std::make_shared<SharePicture>(std::vector<uint8_t>{1, 2, 3}, "png");
    auto jpg = std::make_shared<SharePicture>(std::vector<uint8_t>{4, 5}, "jpg");
    // Positional arguments give content=S, defaultContent=S, image=png, title=T, url=D,
    // description=SD and mediaType=1.
    auto content = SocialSharing::content_defaultContent_image_title_url_description_mediaType(
        "S", "S", png, "T", "D", "SD", ShareMediaTypeImage);
    auto s = [](const char* text) { return NSString::stringWithString(text); };
    const auto inherit = SocialSharing::inheritValue();
    // Instagram's unit overrides only title (S instead of T); its image is the same png.
    content->addInstagramUnitWithTitle_image(s("S"), png);
    // The VKontakte message becomes content=VK and its url replaces D. The attachments are the
    // inherit marker, so image resolves to the content's png, and the nullptr arguments leave
    // their fields untouched.
    content->addVKontakteUnitWithMessage_attachments_url_groupId_friendsOnly_location(s("VK"), inherit, s("https://vk/app"),
                                                                                      nullptr, nullptr, nullptr);
    content->addQQUnitWithType_content_title_url_image(NSNumber::numberWithInteger(1), s("Q1"), s("first"), s("D"), jpg);
    // This second QQ unit replaces the first one entirely, so QQ sees title Pellora and content S,
    // never "first" or Q1.
    content->addQQUnitWithType_content_title_url_image(NSNumber::numberWithInteger(1), s("S"), s("Pellora"), s("D"), jpg);
    // The unit applies to the timeline only: the timeline sees content SD, title S and image J,
    // while the chat session keeps the base title T and image P.
    content->addWeChatUnitForShareType_type_content_title_url_image_musicFileUrl_extInfo_fileData_emoticonData(
        ShareTypeWeChatTimeline, NSNumber::numberWithInteger(1), s("SD"), s("S"), s("D"), jpg, nullptr, nullptr, nullptr,
        nullptr);
    // Mail maps its subject to title and adds an isHTML field. Its attachments inherit the
    // content's picture, so mail sees image P.
    content->addMailUnitWithSubject_content_isHTML_attachments_to_cc_bcc(s("Brambleworks"), s("S"),
                                                                        NSNumber::numberWithBool(true), inherit, nullptr,
                                                                        nullptr, nullptr);
    // QQ was added twice, yet there are five units, because the later QQ unit took the earlier
    // one's place.
    EXPECT_EQ(content->units().size(), 5u) << "one unit per network";

    // Every field in key order, pictures by name.
    auto seen = [&](int32_t type) {
        std::string out;
        const NSDictionary fields = content->fieldsForShareType(type);
        for (const auto& [key, value] : fields.entries()) {
            // A picture is shown by its identity; every other value is shown by its description.
            std::string shown = value == png ? "P" : value == jpg ? "J" : value->description();
            out += key + "=" + shown + ";";
        }
        return out;
    };
    struct Case {
        int32_t type;
        std::string fields;
    };
    // Weibo has no unit, so it shows the content's own fields. Each row lists its keys in sorted
    // order, as entries() returns them.
    const Case cases[] = {
        {ShareTypeSinaWeibo, "content=S;defaultContent=S;description=SD;image=P;mediaType=1;title=T;url=D;"},
        {ShareTypeInstagram, "content=S;defaultContent=S;description=SD;image=P;mediaType=1;title=S;url=D;"},
        {ShareTypeVKontakte, "content=VK;defaultContent=S;description=SD;image=P;mediaType=1;title=T;url=https://vk/app;"},
        {ShareTypeQQ, "content=S;defaultContent=S;description=SD;image=J;mediaType=1;title=Pellora;url=D;"},
        {ShareTypeWeChatTimeline, "content=SD;defaultContent=S;description=SD;image=J;mediaType=1;title=S;url=D;"},
        {ShareTypeWeChatSession, "content=S;defaultContent=S;description=SD;image=P;mediaType=1;title=T;url=D;"},
        {ShareTypeMail, "content=S;defaultContent=S;description=SD;image=P;isHTML=1;mediaType=1;title=Brambleworks;url=D;"},
    };
    for (const auto& c : cases) EXPECT_EQ(seen(c.type), c.fields) << c.type;

    // Absent content fields stay absent, also where a unit inherits them.
    auto bare = SocialSharing::content_defaultContent_image_title_url_description_mediaType("#tag", "", nullptr, std::nullopt,
                                                                                           std::nullopt, std::nullopt, 0);
    // This content has no image, title, url or description. The mail unit's inherited attachments
    // therefore add no image; the subject adds title, and a null isHTML adds nothing.
    bare->addMailUnitWithSubject_content_isHTML_attachments_to_cc_bcc(s("B"), s("#tag"), nullptr, inherit, nullptr, nullptr,
                                                                     nullptr);
    EXPECT_EQ(bare->fieldsForShareType(ShareTypeMail).objectForKey(ShareFieldImage), nullptr);
    EXPECT_EQ(bare->fieldsForShareType(ShareTypeMail).count(), 4u); // content, defaultContent, mediaType, title
}

// Builds pictures from a drawn image and from files on disk, including the failing cases.
TEST(ShareContent, PicturesFromImagesAndFiles) {
    ScratchFolder folder;
    // An opaque 8x6 context at scale 1, filled solid green, gives a small image with known pixels.
    UIGraphicsBeginImageContextWithOptions({8, 6}, true, 1);
    UIColor::greenColor()->setFill();
    UIRectFill(CGRectMake(0, 0, 8, 6));
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();

    auto jpg = SocialSharing::jpegPicture_quality(image, 1.0);
    auto png = SocialSharing::pngPicture(image);
    ASSERT_TRUE(jpg && png);
    EXPECT_EQ(jpg->extension(), "jpg");
    // The JPEG picture's bytes are exactly what encoding the same image at the same quality
    // produces.
    EXPECT_EQ(jpg->bytes(), UIImageJPEGRepresentation(image, 1.0));
    EXPECT_EQ(png->extension(), "png");
    ASSERT_TRUE(png->image());
    // A PNG picture can hand back an image, and that image keeps the drawn width of 8.
    EXPECT_EQ(png->image()->size().width, 8);
    EXPECT_EQ(SocialSharing::jpegPicture_quality(nullptr, 1.0), nullptr) << "no picture, no bytes";
    EXPECT_EQ(SocialSharing::pngPicture(nullptr), nullptr);

    // A file keeps its bytes; its extension names the kind.
    const std::string gif = folder / "res6.GIF";
    // The name ends in upper-case .GIF, and the contents are plain text, not a real image.
    ASSERT_TRUE(writeFileContents(gif, "GIF89a-bytes", false));
    auto fromFile = SocialSharing::pictureWithContentsOfFile(gif);
    ASSERT_TRUE(fromFile);
    // The extension comes from the file name, lower-cased; the bytes are not checked as an image.
    EXPECT_EQ(fromFile->extension(), "gif");
    EXPECT_EQ(std::string(fromFile->bytes().begin(), fromFile->bytes().end()), "GIF89a-bytes");
    // The capture is scoped around the two failing reads below; its lines are not checked.
    LogCapture console;
    EXPECT_EQ(SocialSharing::pictureWithContentsOfFile(folder / "missing.gif"), nullptr);
    // A directory path yields no picture, just as a missing file does.
    EXPECT_EQ(SocialSharing::pictureWithContentsOfFile(folder.path()), nullptr) << "a folder is no picture";
}

TEST(ShareContent, NetworkNamesAndIcons) {
    // Names in the run's language; a network known by its own name keeps it in both.
    for (const auto& [language, sinaWeibo] : {std::pair<const char*, const char*>{"en", "Sina Weibo"}, {"zh-Hans", "新浪微博"}}) {
        // ScopedEnv sets PELLORA_LANG for one iteration, and network names follow it. An unknown
        // type such as 999 gives an empty name in both languages.
        ScopedEnv lang("PELLORA_LANG", language);
        EXPECT_EQ(SocialSharing::networkNameWithType(ShareTypeSinaWeibo), sinaWeibo);
        EXPECT_EQ(SocialSharing::networkNameWithType(ShareTypeFlickr), "Flickr");
        EXPECT_EQ(SocialSharing::networkNameWithType(999), "");
    }
    // The icon is 57 points wide. A second request returns the same pointer, and another network's
    // icon is a different object.
    auto icon = SocialSharing::networkIconWithType(ShareTypeTencentWeibo);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->size().width, 57);
    EXPECT_EQ(SocialSharing::networkIconWithType(ShareTypeTencentWeibo), icon) << "drawn once";
    EXPECT_NE(SocialSharing::networkIconWithType(ShareTypeQQ), icon);
}

} // namespace
