// A whole share through the sharing component as a person does it, in the application with its
// own storyboard, settings and components: a blend, Share, a network row, Authorise, Send; then
// what the outbox, the console and the share-account cache hold.
#include "app/GlobalData.h"
#include "main/MainStoryboard.h"
#include "main/UIApplicationMain.h"
#include "platform/components/Outbox.h"
#include "platform/components/SocialSharingViews.h"
#include "platform/components/UIFlatButton.h"
#include "platform/graphics/UIImage.h"
#include "platform/host/ScriptRunner.h"
#include "platform/ui/UINavigationController.h"
#include "share/IntroductionViewController.h"
#include "tests/app/StartupTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace {

// Foreground, Cut, Done, background, Blend, by outlet names only (the captions change with the
// language).
const char* const kBlendScript = R"(
tap imageOneButton
advance 0.5
tap sceneButton
advance 0.5
scene Landmark 1
advance 0.5
tap doneButton
advance 0.5
drag 82 179 100 112
drag 238 388 164 478
tap cutImageButton
wait
advance 0.5
tap doneButton
advance 0.5
tap imageTwoButton
advance 0.5
tap sceneButton
advance 0.5
scene Animal 17
advance 0.5
tap doneButton
advance 0.5
drag 163 477 143 368
drag 122 240 60 330
advance 0.5
tap blendImageButton
wait
advance 0.5
)";

// Gives each test the whole application, built from the main storyboard, with a scratch home and
// Chinese captions. Members are constructed in declaration order: folder, home, lang, board, host.
// So the home and the language exist before the storyboard and the host are made, and the host is
// destroyed first. SetUp then runs the blend script, so every test starts on the editor with a
// blended picture in GlobalData.
class ShareRoad : public ::testing::Test {
protected:
    // The string tables are read again so they follow PELLORA_LANG, which the lang member set
    // before SetUp ran.
    void SetUp() override {
        NSBundle::mainBundle().reloadStringTables();
        // The settings as shipped; the user's file names only the nickname of new accounts.
        setNickname("Wren Alder");
        markAsReturningUser();
        auto defaults = NSUserDefaults::standardUserDefaults();
        // These are the same two defaults ShareSession writes when ratePromptDue is false, so no
        // rating prompt is due.
        defaults->setBool_forKey(true, kShareEverLaunchedKey);
        defaults->setBool_forKey(false, kShareRatePromptKey);
        // A fatal failure here ends SetUp, and gtest then skips the test body.
        ASSERT_TRUE(host.launch(std::make_shared<AppDelegate>(), board));
        // Picture files named by the script are looked up in the scratch folder's pictures.
        ScriptRunner runner(ui(), folder / "pictures");
        addApplicationScriptSteps(runner);
        // The script makes the foreground and cuts it, then makes the background and blends. On
        // failure, error() carries the runner's message into the report.
        ASSERT_TRUE(runner.loadText(kBlendScript, "blend.script")) << runner.error();
        ASSERT_TRUE(runner.run()) << runner.error();
    }

    UIDriver& ui() { return host.driver(); }
    // The user's settings file: the nickname for new local accounts and nothing else.
    static void setNickname(const std::string& nickname) {
        // The file has one key, SocialSharing, whose dictionary holds only AccountNickname.
        const NSDictionary settings{{"SocialSharing", nsdict({{"AccountNickname", nsstr(nickname)}})}};
        // This ASSERT is inside a helper, so a failed write ends only this helper and not the
        // calling test.
        ASSERT_TRUE(NSPropertyListSerialization::writeToFile_atomically(settings, ComponentSettings::userSettingsPath(), true));
        // Reloading makes the component see the new nickname at once. The second authorisation in
        // the Sina Weibo test depends on this.
        ComponentSettings::shared().reload();
    }
    void screenshot(const std::string& name) {
        // This does nothing unless PELLORA_SCREENSHOT_DIR is set.
        if (const char* dir = std::getenv("PELLORA_SCREENSHOT_DIR")) ui().screenshot(std::string(dir) + "/" + name);
    }
    template <class T>
    std::shared_ptr<T> top() {
        // Returns null when the top controller is not a T, which is what the
        // ASSERT_TRUE(top<...>()) checks rely on.
        return std::dynamic_pointer_cast<T>(ui().topViewController());
    }
    // Taps a row of the share screen (they fire on touch down) and lets the views come up.
    void tapRow(const std::string& row) {
        // The tap is followed by one second so the pushed or presented screen finishes appearing
        // before the next check.
        ui().tap(row);
        ui().advance(1);
    }
    // Each post is one subfolder of the outbox, and the "mail" folder is left out. The result
    // holds full paths.
    static std::vector<std::string> posts() {
        std::vector<std::string> found;
        // This overload throws if the outbox folder does not exist yet.
        for (const auto& entry : std::filesystem::directory_iterator(OutboxDirectory()))
            if (entry.is_directory() && entry.path().filename() != "mail") found.push_back(entry.path());
        // The paths are sorted so the result does not depend on the order the directory lists
        // them.
        std::sort(found.begin(), found.end());
        return found;
    }
    // The cache's entries as "title|type|username".
    static std::vector<std::string> cachedAccounts() {
        std::vector<std::string> out;
        auto list = NSArray::arrayWithContentsOfFile(AppDelegate::authListCachePath());
        // A missing or unreadable cache file counts as no accounts.
        if (!list) return out;
        for (const auto& item : list->items()) {
            // Each item must be a dictionary with title and type. A missing username is shown as
            // "-".
            auto entry = std::dynamic_pointer_cast<NSDictionary>(item);
            out.push_back(entry->objectForKey("title")->description() + "|" + entry->objectForKey("type")->description() +
                          "|" + (entry->objectForKey("username") ? entry->objectForKey("username")->description() : "-"));
        }
        return out;
    }

    ScratchFolder folder;
    StartupHome home{folder.path()};
    // Chinese mode: buttons are tapped by their Chinese captions, and the Sina Weibo row goes
    // through the sharing component.
    ScopedEnv lang{"PELLORA_LANG", "zh-Hans"};
    std::shared_ptr<UIStoryboard> board = MainStoryboard();
    HeadlessHost host;
};

// The first Sina Weibo share in Chinese mode goes Authorise, then edit, then Send. One post lands
// in the outbox and one cache entry carries the nickname.
TEST_F(ShareRoad, SinaWeiboShareLandsInTheOutboxAndTheAccountCache) {
    LogCapture console;
    // The blended picture is kept so its size can be compared with the picture written to the
    // outbox.
    const auto blended = GlobalData::shareData()->shareImage();
    ASSERT_TRUE(blended);
    tapRow("shareButton");
    ASSERT_TRUE(top<IntroductionViewController>());

    tapRow("sinabutton");
    ASSERT_TRUE(top<ShareAuthViewController>()) << "the first share on Sina Weibo asks for authorisation";
    screenshot("share-authorise.png");
    ui().tap("授权");
    ui().advance(1);
    ASSERT_TRUE(top<ShareEditViewController>());
    EXPECT_TRUE(ui().find(NSLocalizedString("sharecontent"))) << "the edit view shows the text";
    screenshot("share-edit.png");
    ui().tap("发送");
    ui().advance(1);
    EXPECT_TRUE(top<IntroductionViewController>()) << "back on the share screen";
    EXPECT_TRUE(console.contains("发表成功"));

    const auto entries = posts();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_NE(entries[0].find("-sinaweibo"), std::string::npos);
    auto record = std::dynamic_pointer_cast<NSDictionary>(
        NSPropertyListSerialization::readFromFile(entries[0] + "/" + kOutboxPostRecordName));
    ASSERT_TRUE(record);
    // All five text fields of the post record hold the same localised share content.
    const std::string s = NSLocalizedString("sharecontent");
    for (const char* key : {"content", "defaultContent", "title", "url", "description"})
        EXPECT_EQ(record->objectForKey(key)->description(), s) << key;
    EXPECT_EQ(record->objectForKey("service")->description(), "Sina Weibo");
    EXPECT_EQ(record->objectForKey("shareType")->description(), "1");
    EXPECT_EQ(record->objectForKey("mediaType")->description(), "1");
    const std::string pictureName = record->objectForKey(kOutboxPostPictureKey)->description();
    EXPECT_EQ(pictureName, "picture.jpg");
    // The saved picture is a JPEG, which is lossy, so only its size is compared with the blend.
    auto sent = UIImage::imageWithContentsOfFile(entries[0] + "/" + pictureName);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->size().width, blended->size().width);
    EXPECT_EQ(sent->size().height, blended->size().height);

    // There is one entry: the network's Chinese title, type 1, and the nickname from the settings
    // file.
    EXPECT_EQ(cachedAccounts(), std::vector<std::string>{"新浪微博|1|Wren Alder"});

    // A second network's authorisation, under another nickname, changes only the nickname.
    setNickname("Moss Fern");
    tapRow("twitterbutton"); // WeChat in Chinese mode
    ASSERT_TRUE(top<ShareAuthViewController>());
    ui().tap("授权");
    ui().advance(1);
    ASSERT_TRUE(top<ShareEditViewController>());
    // Cancelling the edit view returns without posting.
    ui().tap("取消");
    ui().advance(1);
    EXPECT_EQ(cachedAccounts(), std::vector<std::string>{"新浪微博|1|Moss Fern"});
    EXPECT_EQ(posts().size(), 1u) << "a cancelled share sends nothing";
}

// The More sheet lists seven networks. Picking Flickr authorises and posts straight away, without
// an edit view.
TEST_F(ShareRoad, MoreNetworksSheetSharesFlickrDirectly) {
    LogCapture console;
    tapRow("shareButton");
    tapRow("moreShareButton");
    auto sheet = top<ShareSheetViewController>();
    ASSERT_TRUE(sheet);
    std::vector<std::string> titles;
    for (const auto& row : sheet->rows()) titles.push_back(row.title);
    // Only WeChat Moments and Mail are translated; the other names stay in Latin script.
    EXPECT_EQ(titles, (std::vector<std::string>{"微信朋友圈", "QQ", "Instagram", "Flickr", "Tumblr", "VKontakte", "邮件"}));
    screenshot("share-more-networks.png");

    ui().tap("Flickr");
    ui().advance(1);
    ASSERT_TRUE(top<ShareAuthViewController>());
    ui().tap("授权");
    ui().advance(1);
    EXPECT_TRUE(top<IntroductionViewController>()) << "a custom item shares without an edit view";
    // This is the FamilyB success wording, not the FamilyA wording the Sina Weibo share logged.
    EXPECT_TRUE(console.contains("分享成功"));
    const auto entries = posts();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_NE(entries[0].find("-flickr"), std::string::npos);
    EXPECT_TRUE(ui().find("已分享到Flickr")) << "the status tip";

    // SMS, print and copy: nothing shown, nothing written, no console line.
    LogCapture quiet;
    auto screen = top<IntroductionViewController>();
    // These handlers are called directly on the screen, not through a row tap.
    screen->shareBySMSClickHandler(screen->sinabutton);
    screen->airPrintShareContent();
    screen->copyShareContent();
    ui().advance(1);
    // The same screen object is still on top, so nothing was pushed or replaced.
    EXPECT_EQ(top<IntroductionViewController>(), screen);
    EXPECT_EQ(posts().size(), 1u);
    EXPECT_TRUE(quiet.lines().empty());
}

} // namespace
