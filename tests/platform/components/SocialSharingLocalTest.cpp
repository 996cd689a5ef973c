// The sharing component's local implementation, used through the headless host as a person
// would: authorisation page, edit view, picker sheet, direct shares and follows, and what each
// leaves in the outbox and the account file.
#include "platform/components/Outbox.h"
#include "platform/components/SocialSharing.h"
#include "platform/components/SocialSharingAccounts.h"
#include "platform/components/SocialSharingViews.h"
#include "platform/foundation/PropertyList.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/UIKit.h"
#include "tests/platform/components/ComponentTestSupport.h"
#include "tests/tools/PythonCheck.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

// A small two-colour picture: red on the left half, blue on the right.
std::shared_ptr<UIImage> twoColourPicture() {
    // Opaque and at scale 1, so the picture is 40 by 30 pixels; its PNG bytes are later compared
    // with what the outbox holds.
    UIGraphicsBeginImageContextWithOptions({40, 30}, true, 1);
    UIColor::redColor()->setFill();
    UIRectFill(CGRectMake(0, 0, 20, 30));
    UIColor::blueColor()->setFill();
    UIRectFill(CGRectMake(20, 0, 20, 30));
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

// One report from the share result callback; the defaulted equality lets whole lists be compared,
// and the printer below shows them when they differ.
struct Outcome {
    int32_t type, state;
    int32_t code; // 0 without an error
    std::string text;
    bool operator==(const Outcome&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    return out << "{" << o.type << ", " << o.state << ", " << o.code << ", \"" << o.text << "\"}";
}

// Connected with the values of the shipped settings, which are all empty.
void connectAsShipped(LocalSocialSharing& sharing) {
    // Connection order matters: a sheet shown without a list offers the connected networks in this
    // order, with WeChat giving two entries.
    sharing.connectSinaWeiboWithAppKey_appSecret_redirectUri("", "", "");
    sharing.connectTencentWeiboWithAppKey_appSecret_redirectUri("", "", "");
    sharing.connectQZoneWithAppKey_appSecret("", "");
    sharing.connectFlickrWithApiKey_apiSecret("", "");
    sharing.connectWeChatWithAppId_wechatApi("", std::make_shared<WeChatApiKit>());
    sharing.connectMail();
}

class LocalSharingTest : public ::testing::Test {
protected:
    LocalSharingTest() {
        // The nickname in the user settings is the one an authorised account records and the
        // update notification announces.
        home.writeUserSettings(NSDictionary{{"SocialSharing", dict({{"AccountNickname", str("Wren Alder")}})}});
        // Registering with an empty key still counts as registered; the not-registered failure
        // case builds a component that skips this call.
        sharing->registerApp(""); // the settings ship without keys
        connectAsShipped(*sharing);
        // Each account update is kept as "platform nickname", with -1 or ? for a missing field, so
        // tests can check who was announced and how often.
        sharing->addNotificationWithName_handler(SocialSharingUserInfoUpdateNotification, [this](const NSNotificationPtr& n) {
            auto plat = n->userInfo()->objectForKeyAs<NSNumber>(SocialSharingUserInfoPlatformKey);
            auto user = n->userInfo()->objectForKeyAs<SocialSharingUser>(SocialSharingUserInfoUserKey);
            announced.push_back(std::to_string(plat ? plat->integerValue() : -1) + " " + (user ? user->nickname() : "?"));
        });
        host.launchWithRootViewController(root);
    }

    UIDriver& ui() { return host.driver(); }
    ShareResultHandler recorder() {
        // Every report must be the final one for its share; a report without an error is stored as
        // code 0 and empty text.
        return [this](int32_t type, int32_t state, const NSObjectPtr&, const std::shared_ptr<ShareError>& error, bool end) {
            EXPECT_TRUE(end);
            outcomes.push_back({type, state, error ? error->errorCode() : 0, error ? error->errorDescription() : ""});
        };
    }
    std::shared_ptr<ShareContent> content() {
        // Content and default content start equal, so a post whose content differs shows the
        // person's edit; no description is given, and the post must leave that field out.
        auto content = SocialSharing::content_defaultContent_image_title_url_description_mediaType(
            "A meadow with a rocket", "A meadow with a rocket", SocialSharing::pngPicture(picture), "Title",
            "https://example.org/get", std::nullopt, ShareMediaTypeImage);
        return content;
    }
    std::shared_ptr<ShareAuthOptions> auth(int32_t style = ShareAuthViewStyleModal) {
        // Automatic authorisation is allowed, so a share on a network without an account shows the
        // authorisation page instead of failing.
        return SocialSharing::authOptionsWithAutoAuth_allowCallback_authViewStyle_viewDelegate_authManagerViewDelegate(
            true, true, style, nullptr, nullptr);
    }
    void share(int32_t type) {
        sharing->showShareViewWithType_container_content_statusBarTips_authOptions_shareOptions_result(
            type, SocialSharing::container(), content(), true, auth(), nullptr, recorder());
        // One second lets the first page of the share appear before the test looks at the top view
        // controller.
        ui().advance(1);
    }
    // The outbox's post folders, oldest first.
    static std::vector<std::string> posts() {
        std::vector<std::string> found;
        // An outbox that is missing, or is a file as the blocked cases make it, gives no posts
        // instead of an error from the directory iterator.
        if (!std::filesystem::is_directory(OutboxDirectory())) return found;
        for (const auto& entry : std::filesystem::directory_iterator(OutboxDirectory()))
            if (entry.is_directory() && entry.path().filename() != "mail") found.push_back(entry.path());
        // Sorted by full path, so the order is the same on every run.
        std::sort(found.begin(), found.end());
        return found;
    }
    static std::shared_ptr<NSDictionary> record(const std::string& post) {
        return std::dynamic_pointer_cast<NSDictionary>(
            NSPropertyListSerialization::readFromFile(post + "/" + kOutboxPostRecordName));
    }
    static std::string text(const std::shared_ptr<NSDictionary>& d, const std::string& key) {
        auto value = d ? d->objectForKey(key) : nullptr;
        return value ? value->description() : "<none>";
    }
    std::shared_ptr<UIViewController> top() { return ui().topViewController(); }

    ComponentHome home;
    HeadlessHost host;
    std::shared_ptr<UIViewController> root = std::make_shared<UIViewController>();
    std::shared_ptr<LocalSocialSharing> sharing = std::make_shared<LocalSocialSharing>();
    std::shared_ptr<UIImage> picture = twoColourPicture();
    std::vector<Outcome> outcomes;
    std::vector<std::string> announced;
};

// The full first share on one network: the authorisation page, the account recorded and announced,
// the edit view, the report, the tip, and the post's fields and picture in the outbox.
TEST_F(LocalSharingTest, FirstShareAuthorisesThenSendsWhatTheNetworkSees) {
    share(ShareTypeSinaWeibo);
    auto page = std::dynamic_pointer_cast<ShareAuthViewController>(top());
    ASSERT_TRUE(page) << "the first share on a network asks for authorisation";
    EXPECT_TRUE(std::dynamic_pointer_cast<UINavigationController>(page->parentViewController())) << "style 1: modal in a navigation bar";
    EXPECT_TRUE(ui().find("Powered by the sharing component")) << "the mark shows unless hidden";
    ui().tap("Authorise");
    ui().advance(1);

    // Platform 1 is Sina Weibo, the type the post record below also stores as 1.
    EXPECT_EQ(announced, std::vector<std::string>{"1 Wren Alder"});
    EXPECT_EQ(SocialSharingAccounts::nicknameForShareType(ShareTypeSinaWeibo), "Wren Alder");
    struct stat st {};
    ASSERT_EQ(stat(SocialSharingAccounts::path().c_str(), &st), 0);
    // Masking with 0777 must leave 0600: only the owner reads or writes the account file.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the account file is private";

    auto edit = std::dynamic_pointer_cast<ShareEditViewController>(top());
    ASSERT_TRUE(edit) << "then the edit view";
    EXPECT_EQ(edit->title(), "Sina Weibo");
    EXPECT_TRUE(ui().find("A meadow with a rocket"));
    EXPECT_TRUE(outcomes.empty());
    ui().tap("Send");
    ui().advance(1);

    // One report: Sina Weibo, state 1 for success, no error.
    EXPECT_EQ(outcomes, (std::vector<Outcome>{{1, 1, 0, ""}}));
    EXPECT_FALSE(std::dynamic_pointer_cast<ShareEditViewController>(top())) << "Send takes the view down";
    EXPECT_TRUE(ui().find("Shared to Sina Weibo")) << "a status tip tells the outcome";
    // Advancing by the tip's own duration is enough for it to go.
    ui().advance(kSocialSharingStatusTipSeconds);
    EXPECT_FALSE(ui().find("Shared to Sina Weibo")) << "and goes by itself";

    const auto entries = posts();
    ASSERT_EQ(entries.size(), 1u);
    // The post folder's name carries the network's short name, which tells posts of different
    // networks apart.
    EXPECT_NE(entries[0].find("-sinaweibo"), std::string::npos) << entries[0];
    auto fields = record(entries[0]);
    ASSERT_TRUE(fields);
    EXPECT_EQ(text(fields, "service"), "Sina Weibo");
    EXPECT_EQ(text(fields, "shareType"), "1");
    EXPECT_EQ(text(fields, "content"), "A meadow with a rocket");
    EXPECT_EQ(text(fields, "defaultContent"), "A meadow with a rocket");
    EXPECT_EQ(text(fields, "title"), "Title");
    EXPECT_EQ(text(fields, "url"), "https://example.org/get");
    EXPECT_EQ(text(fields, "description"), "<none>") << "absent fields are left out";
    EXPECT_EQ(text(fields, "mediaType"), "1");
    // The record names the picture file inside the post folder, and the file is loaded by that
    // name.
    auto sent = UIImage::imageWithContentsOfFile(entries[0] + "/" + text(fields, kOutboxPostPictureKey));
    ASSERT_TRUE(sent);
    // Compared as PNG bytes, so any change to the picture on the way out would show.
    EXPECT_EQ(UIImagePNGRepresentation(sent), UIImagePNGRepresentation(picture)) << "the picture as it was given";

    // The second share on the network goes straight to the edit view.
    share(ShareTypeSinaWeibo);
    EXPECT_TRUE(std::dynamic_pointer_cast<ShareEditViewController>(top()));
    EXPECT_EQ(announced.size(), 1u);
}

TEST_F(LocalSharingTest, CancelAndRefusalsLeaveNothingBehind) {
    // Cancel on the authorisation page: no account, no entry, a cancel report.
    share(ShareTypeTencentWeibo);
    ui().tap("authCancelButton");
    ui().advance(1);
    EXPECT_FALSE(SocialSharingAccounts::nicknameForShareType(ShareTypeTencentWeibo));
    // Cancel on the edit view, after authorising.
    share(ShareTypeTencentWeibo);
    ui().tap("Authorise");
    ui().advance(1);
    ui().tap("Cancel");
    ui().advance(1);
    // Both cancels are reported as type 2, Tencent Weibo, with state 3, cancel, and neither leaves
    // a post.
    EXPECT_EQ(outcomes, (std::vector<Outcome>{{2, 3, 0, ""}, {2, 3, 0, ""}}));
    EXPECT_TRUE(posts().empty());
    EXPECT_EQ(top(), root);

    // Networks nothing connected: nothing shown, nothing written, no report.
    outcomes.clear();
    // SMS, Print and Copy were not connected: a share view, a direct share and a follow on each
    // must show and report nothing, and the follow callback's marker entry would reveal any call.
    for (int32_t type : {ShareTypeSMS, ShareTypePrint, ShareTypeCopy}) {
        share(type);
        sharing->shareContent_type_authOptions_statusBarTips_result(content(), type, auth(), true, recorder());
        sharing->followUserWithType_field_fieldType_authOptions_viewDelegate_result(
            type, "x", 1, auth(), nullptr, [this](int32_t, const NSObjectPtr&, const std::shared_ptr<ShareError>&) {
                outcomes.push_back({0, 0, 0, "follow"});
            });
        ui().advance(1);
        EXPECT_EQ(top(), root) << type;
    }
    EXPECT_TRUE(outcomes.empty());
    EXPECT_TRUE(posts().empty());

    // No account and authorising not allowed: a failure with its reason, nothing shown.
    auto noAuto = auth();
    // With no account and automatic authorisation off, the direct share fails at once without
    // tips: type 6, QZone, state 2, fail, with the not-authorised code and its reason.
    noAuto->autoAuth = false;
    sharing->shareContent_type_authOptions_statusBarTips_result(content(), ShareTypeQZone, noAuto, false, recorder());
    EXPECT_EQ(outcomes, (std::vector<Outcome>{{6, 2, kShareErrorNotAuthorised, "no account of this network is authorised"}}));
    EXPECT_EQ(top(), root);
}

// Whichever way a share came (its network's share view, a picker entry, a direct share) and
// whatever stopped it, the result hears the failure and the person is told: by an alert over the
// edit view where the Send from it failed (the view stays), else by the status tip.
enum class SharePath { View, PickerEntry, Direct };
// Three ways to stop a share: a component never registered, a regular file where the config folder
// goes so no account can be saved, and a regular file where the outbox folder goes so no post can
// be written.
enum class Breakage { NotRegistered, AccountFileBlocked, OutboxBlocked };

// One row of the failure matrix; its name becomes the test's suffix and is all PrintTo shows.
struct FailureCase {
    const char* name;
    SharePath path;
    Breakage breakage;
    int32_t code;
};
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

// Each row runs in a fresh fixture, so one row's blocking file never reaches the next.
class ShareFailures : public LocalSharingTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ShareFailures, TellThePersonAndReportStateTwoWithCodeAndReason) {
    const FailureCase& c = GetParam();
    // Only a Send from the edit view is told by an alert; that needs a view or picker path and an
    // account already there, which only the outbox case arranges, while the other breakages end
    // before the edit view.
    const bool sentFromTheView = c.path != SharePath::Direct && c.breakage == Breakage::OutboxBlocked;
    // Direct shares use Flickr and the other paths Sina Weibo; both are connected in the fixture.
    const int32_t type = c.path == SharePath::Direct ? ShareTypeFlickr : ShareTypeSinaWeibo;
    auto component = sharing;
    switch (c.breakage) {
    case Breakage::NotRegistered:
        // A second component, connected but never registered, takes the place of the fixture's
        // one.
        component = std::make_shared<LocalSocialSharing>();
        connectAsShipped(*component);
        break;
    case Breakage::AccountFileBlocked: {
        // A file where the config folder should be: no account can be recorded.
        const std::string config = applicationConfigDirectory();
        // The config folder and everything in it is removed, then a regular file is written at its
        // path.
        std::filesystem::remove_all(config);
        std::ofstream(config) << "in the way";
        ASSERT_TRUE(std::filesystem::is_regular_file(config));
        break;
    }
    case Breakage::OutboxBlocked:
        // The account is recorded first, so the share goes past authorisation to the edit view and
        // the Send hits the blocked outbox.
        ASSERT_TRUE(SocialSharingAccounts::authorise(type, "Wren"));
        // The data folder must exist for a file to take the outbox's path inside it.
        createDirectoryAtPath(applicationDataDirectory());
        ASSERT_TRUE(writeFileContents(OutboxDirectory(), "in the way", false));
        break;
    }

    switch (c.path) {
    case SharePath::View:
        component->showShareViewWithType_container_content_statusBarTips_authOptions_shareOptions_result(
            type, SocialSharing::container(), content(), true, auth(), nullptr, recorder());
        break;
    case SharePath::PickerEntry:
        component->showShareSheet_sheetList_content_statusBarTips_authOptions_shareOptions_result(
            SocialSharing::container(), SocialSharing::sheetList({type}), content(), true, auth(), nullptr, recorder());
        // The sheet must be up before its entry can be tapped; the entry's title is the network's
        // name.
        ui().advance(1);
        ui().tap(SocialSharing::networkNameWithType(type));
        break;
    case SharePath::Direct:
        component->shareContent_type_authOptions_statusBarTips_result(content(), type, auth(), true, recorder());
        break;
    }
    // The person agrees to everything the component asks, until the share ends.
    for (int step = 0; step < 4 && outcomes.empty(); ++step) {
        ui().advance(0.5);
        if (std::dynamic_pointer_cast<ShareAuthViewController>(top())) ui().tap("Authorise");
        if (std::dynamic_pointer_cast<ShareEditViewController>(top())) ui().tap("Send");
    }
    ui().advance(0.5); // the pages go down; the tip stays for a while

    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].type, type);
    EXPECT_EQ(outcomes[0].state, ShareResponseStateFail);
    EXPECT_EQ(outcomes[0].code, c.code);
    EXPECT_FALSE(outcomes[0].text.empty());
    // The tip's text names the network by its display name.
    const bool tip = ui().find("Sharing to " + SocialSharing::networkNameWithType(type) + " failed") != nullptr;
    if (sentFromTheView) {
        EXPECT_FALSE(tip) << "the alert tells the person";
        auto alert = ui().topAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), SocialSharing::networkNameWithType(type));
        EXPECT_EQ(alert->message(), "The post was not sent: the outbox folder cannot be made");
        EXPECT_TRUE(std::dynamic_pointer_cast<ShareEditViewController>(top())) << "the view stays";
    } else {
        EXPECT_TRUE(tip) << "the tip tells the person";
        EXPECT_EQ(top(), root) << "every page the share showed is down";
    }
    // No path may leave a post folder behind.
    EXPECT_TRUE(posts().empty());
}

// A Send from the edit view that fails leaves the view with the person's text: OK closes the
// alert, and once the outbox can be written a second Send goes, reported as a success. What the
// person typed, characters XML cannot hold included, arrives in a post any reader can read.
TEST_F(LocalSharingTest, AFailedSendKeepsTheEditViewToSendAgain) {
    // The account is recorded and a file takes the outbox's path before sharing, so the Send
    // reaches the outbox and fails there.
    ASSERT_TRUE(SocialSharingAccounts::authorise(ShareTypeSinaWeibo, "Wren"));
    createDirectoryAtPath(applicationDataDirectory());
    ASSERT_TRUE(writeFileContents(OutboxDirectory(), "in the way", false));
    share(ShareTypeSinaWeibo);
    ui().advance(1);
    ASSERT_TRUE(std::dynamic_pointer_cast<ShareEditViewController>(top()));
    ui().tap("shareText");
    ui().pressKey(UIKey::End);
    // U+FFFE and U+FFFF cannot appear in XML; the text expected in the view below has the typed
    // words without them.
    ui().typeText(" \uFFFEand\uFFFF mine");
    ui().tap("Send");
    ui().advance(1);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].state, ShareResponseStateFail);
    EXPECT_EQ(outcomes[0].code, kShareErrorNotWritten);
    ui().pressEscape(); // the alert's OK
    ui().advance(1);
    EXPECT_FALSE(ui().topAlert());
    auto edit = std::dynamic_pointer_cast<ShareEditViewController>(top());
    ASSERT_TRUE(edit) << "the view stays";
    EXPECT_EQ(edit->text(), "A meadow with a rocket and mine");

    // Removing the blocking file lets the outbox folder be made on the next Send, with the same
    // text still in the view.
    std::filesystem::remove(OutboxDirectory());
    ui().tap("Send");
    ui().advance(1);
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[1].state, ShareResponseStateSuccess);
    EXPECT_EQ(top(), root);
    const auto entries = posts();
    ASSERT_EQ(entries.size(), 1u);
    // A separate reader, Python's plistlib, must parse the post and find the typed words as its
    // content.
    EXPECT_EQ(pythonOutput("import sys, plistlib\n"
                           "print(plistlib.load(open(sys.argv[1], \"rb\"))[\"content\"], end=\"\")",
                           entries[0] + "/post.plist"),
              "A meadow with a rocket and mine");
}

// Every path paired with every breakage gives nine rows; only the not-registered rows expect the
// not-set-up code, the rest the not-written code.
INSTANTIATE_TEST_SUITE_P(
    EveryPath, ShareFailures,
    ::testing::Values(
        FailureCase{"ViewNotRegistered", SharePath::View, Breakage::NotRegistered, kShareErrorNotSetUp},
        FailureCase{"ViewAccountFileBlocked", SharePath::View, Breakage::AccountFileBlocked, kShareErrorNotWritten},
        FailureCase{"ViewOutboxBlocked", SharePath::View, Breakage::OutboxBlocked, kShareErrorNotWritten},
        FailureCase{"PickerNotRegistered", SharePath::PickerEntry, Breakage::NotRegistered, kShareErrorNotSetUp},
        FailureCase{"PickerAccountFileBlocked", SharePath::PickerEntry, Breakage::AccountFileBlocked, kShareErrorNotWritten},
        FailureCase{"PickerOutboxBlocked", SharePath::PickerEntry, Breakage::OutboxBlocked, kShareErrorNotWritten},
        FailureCase{"DirectNotRegistered", SharePath::Direct, Breakage::NotRegistered, kShareErrorNotSetUp},
        FailureCase{"DirectAccountFileBlocked", SharePath::Direct, Breakage::AccountFileBlocked, kShareErrorNotWritten},
        FailureCase{"DirectOutboxBlocked", SharePath::Direct, Breakage::OutboxBlocked, kShareErrorNotWritten}),
    [](const auto& info) { return std::string(info.param.name); });

// A sheet lists only entries that lead somewhere: SMS, connected to nothing, is dropped, and the
// timeline entry shows as WeChat Moments.
TEST_F(LocalSharingTest, SheetListsEntriesInOrderAndCustomItemsRunTheirHandler) {
    int flickrTaps = 0;
    // A custom entry with Flickr's name and icon; tapping it must run its handler once and close
    // the sheet without a report.
    auto flickr = SocialSharing::sheetItemWithTitle_icon_clickHandler(
        SocialSharing::networkNameWithType(ShareTypeFlickr), SocialSharing::networkIconWithType(ShareTypeFlickr),
        [&] { ++flickrTaps; });
    auto list = SocialSharing::sheetList({ShareTypeWeChatTimeline, flickr, ShareTypeSMS, ShareTypeMail});
    // Shows a sheet and returns its row titles, or an empty list if no sheet is on top.
    auto show = [&](std::shared_ptr<ShareSheetList> entries) {
        sharing->showShareSheet_sheetList_content_statusBarTips_authOptions_shareOptions_result(
            SocialSharing::container(), entries, content(), true, auth(), nullptr, recorder());
        ui().advance(1);
        auto sheet = std::dynamic_pointer_cast<ShareSheetViewController>(top());
        std::vector<std::string> titles;
        if (sheet)
            for (const auto& row : sheet->rows()) titles.push_back(row.title);
        return titles;
    };
    EXPECT_EQ(show(list), (std::vector<std::string>{"WeChat Moments", "Flickr", "Mail"})) << "SMS is connected to nothing";
    ui().tap("Flickr");
    ui().advance(1);
    EXPECT_EQ(flickrTaps, 1);
    EXPECT_EQ(top(), root);

    // No list: every connected network, in the order of connection.
    EXPECT_EQ(show(nullptr), (std::vector<std::string>{"Sina Weibo", "Tencent Weibo", "QZone", "Flickr", "WeChat",
                                                        "WeChat Moments", "Mail"}));
    // A standard entry leads to that network's share, with the sheet's callback.
    ui().tap("Mail");
    ui().advance(1);
    ASSERT_TRUE(std::dynamic_pointer_cast<ShareAuthViewController>(top()));
    ui().tap("Authorise");
    ui().advance(1);
    ui().tap("Send");
    ui().advance(1);
    EXPECT_EQ(outcomes, (std::vector<Outcome>{{18, 1, 0, ""}}));
    ASSERT_EQ(posts().size(), 1u);
    EXPECT_NE(posts()[0].find("-mail"), std::string::npos);

    // Cancel closes the sheet and reports nothing.
    show(list);
    // Cancel on the sheet closes it, and the report count stays at one.
    ui().tap("sheetCancelButton");
    ui().advance(1);
    EXPECT_EQ(top(), root);
    EXPECT_EQ(outcomes.size(), 1u);
}

TEST_F(LocalSharingTest, FollowAuthorisesOnceAndRecordsTheAccount) {
    std::vector<std::string> follows;
    // Follows on Sina Weibo by account name with the given page style; each callback is stored as
    // its state, plus the error's reason if there is one.
    auto follow = [&](const std::string& name, int32_t style) {
        sharing->followUserWithType_field_fieldType_authOptions_viewDelegate_result(
            ShareTypeSinaWeibo, name, ShareAccountFieldTypeName, auth(style), nullptr,
            [&](int32_t state, const NSObjectPtr&, const std::shared_ptr<ShareError>& error) {
                follows.push_back(std::to_string(state) + (error ? " " + error->errorDescription() : ""));
            });
        ui().advance(1);
    };
    follow("Quorrelby", ShareAuthViewStyleFullScreen);
    auto page = std::dynamic_pointer_cast<ShareAuthViewController>(top());
    ASSERT_TRUE(page);
    // Full-screen style shows the page without a parent, where modal style wraps it in a
    // navigation controller.
    EXPECT_FALSE(page->parentViewController()) << "style 2: the page alone, full screen";
    ui().tap("Authorise");
    ui().advance(1);
    // With the account kept, these follows show no page; a repeated name is stored once, and an
    // empty name fails with state 2 and its reason.
    follow("Quorrelby", ShareAuthViewStyleModal); // following twice keeps one name
    follow("", ShareAuthViewStyleModal);
    EXPECT_EQ(follows, (std::vector<std::string>{"1", "1", "2 no account name was given"}));
    EXPECT_EQ(SocialSharingAccounts::followingForShareType(ShareTypeSinaWeibo), std::vector<std::string>{"Quorrelby"});
    // Authorising through a follow announces the account once, as a share does.
    EXPECT_EQ(announced, std::vector<std::string>{"1 Wren Alder"});
}

TEST_F(LocalSharingTest, TheNicknameFallsBackToTheLoginName) {
    // Settings without a nickname: the local nickname falls back to another name, checked only as
    // non-empty and different from the settings' one.
    home.writeUserSettings(NSDictionary{});
    const std::string nickname = SocialSharingAccounts::localNickname();
    EXPECT_FALSE(nickname.empty());
    EXPECT_NE(nickname, "Wren Alder");
}

TEST_F(LocalSharingTest, TheEditViewsTextIsThePersonsAndTakesFocusAsTheOptionsSay) {
    // Two rounds, without and then with the keyboard on appear; the first round authorises, and
    // the second finds the account kept and goes straight to the edit view.
    for (const bool showKeyboard : {false, true}) {
        SCOPED_TRACE(showKeyboard ? "keyboard on appear" : "no keyboard on appear");
        auto options = SocialSharing::
            shareOptionsWithTitle_oneKeyShareList_qqButtonHidden_wxSessionButtonHidden_wxTimelineButtonHidden_showKeyboardOnAppear_shareViewDelegate_friendsViewDelegate_picViewerViewDelegate(
                std::nullopt, SocialSharing::shareTypeList({ShareTypeSinaWeibo}), false, false, false, showKeyboard,
                nullptr, nullptr, nullptr);
        sharing->showShareViewWithType_container_content_statusBarTips_authOptions_shareOptions_result(
            ShareTypeSinaWeibo, SocialSharing::container(), content(), true, auth(), options, recorder());
        ui().advance(1);
        if (auto page = std::dynamic_pointer_cast<ShareAuthViewController>(top())) {
            ui().tap("Authorise");
            ui().advance(1);
        }
        auto edit = std::dynamic_pointer_cast<ShareEditViewController>(top());
        ASSERT_TRUE(edit);
        // The text view is reached through its outlet name.
        auto text = std::dynamic_pointer_cast<UITextView>(edit->outlet("shareText"));
        ASSERT_TRUE(text);
        EXPECT_EQ(text->text(), "A meadow with a rocket");
        EXPECT_EQ(ui().focusedTextInput() != nullptr, showKeyboard);
        if (!showKeyboard) {
            ui().tap("shareText");
            EXPECT_EQ(ui().focusedTextInput(), text) << "a tap gives it focus";
        }
        // Selecting everything first makes the typed text replace the default content instead of
        // adding to it.
        text->selectAll();
        // Non-ASCII text and a '<' check that the post keeps characters that need encoding in XML.
        ui().typeText("Rocket, meadow, 你好 <3");
        ui().tap("Send");
        ui().advance(1);
    }
    const auto entries = posts();
    ASSERT_EQ(entries.size(), 2u);
    for (const auto& entry : entries) {
        // Both posts carry the typed text while the default content stays as given.
        EXPECT_EQ(text(record(entry), "content"), "Rocket, meadow, 你好 <3") << "what the person wrote goes out";
        EXPECT_EQ(text(record(entry), "defaultContent"), "A meadow with a rocket");
    }
}

// Escape acts as cancel: on the authorisation page and on the edit view it reports a cancel, and
// on the picker it closes without a report.
TEST_F(LocalSharingTest, EscapeIsEachViewsCancel) {
    share(ShareTypeQZone);
    ASSERT_TRUE(std::dynamic_pointer_cast<ShareAuthViewController>(top()));
    ui().pressEscape();
    ui().advance(1);
    EXPECT_FALSE(std::dynamic_pointer_cast<ShareAuthViewController>(top()));
    EXPECT_EQ(outcomes, (std::vector<Outcome>{{ShareTypeQZone, ShareResponseStateCancel, 0, ""}}));

    share(ShareTypeQZone);
    ui().tap("Authorise");
    ui().advance(1);
    ASSERT_TRUE(std::dynamic_pointer_cast<ShareEditViewController>(top()));
    ui().pressEscape();
    ui().advance(1);
    EXPECT_EQ(top(), root);
    EXPECT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes.back().state, ShareResponseStateCancel);

    sharing->showShareSheet_sheetList_content_statusBarTips_authOptions_shareOptions_result(
        SocialSharing::container(), nullptr, content(), true, auth(), nullptr, recorder());
    ui().advance(1);
    ASSERT_TRUE(std::dynamic_pointer_cast<ShareSheetViewController>(top()));
    ui().pressEscape();
    ui().advance(1);
    EXPECT_EQ(top(), root);
    EXPECT_EQ(outcomes.size(), 2u) << "the picker closes without a report";
    EXPECT_TRUE(posts().empty());
}

} // namespace
