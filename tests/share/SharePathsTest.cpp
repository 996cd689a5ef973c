// The share screen's paths through the sharing component, with a recording stand-in of the
// component where the exact values matter: every network action's content, container, options
// and result wording; the more-networks picker in both modes; the follow and its alerts; the
// Tencent Weibo picker and the sample shares.
#include "Vision/UIImageCVMatConverter.h"
#include "platform/components/SLComposeViewController.h"
#include "platform/components/SocialSharing.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/Paths.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/ui/UIKit.h"
#include "share/IntroductionViewController.h"
#include "tests/platform/foundation/FoundationTestSupport.h"
#include "tests/share/ShareSession.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>

namespace {

// What the screen asked of the component in one call.
struct Call {
    std::string op; // "view", "sheet", "direct" or "follow"
    int32_t type = 0;
    std::shared_ptr<ShareContainer> container;
    std::shared_ptr<ShareContent> content;
    std::shared_ptr<ShareAuthOptions> auth;
    // Copies auth->powerByHidden at the moment of the call, because the auth object is shared and
    // can change afterwards. The picker test depends on this: the copy is false while
    // isPowerByHidden() later reads true. It is nullopt when no auth object was passed or the
    // option was never set.
    std::optional<bool> powerByHiddenAtCall;
    std::shared_ptr<ShareOptions> options;
    std::shared_ptr<ShareSheetList> list;
    // Only one of result and followResult is filled for a given call: followResult for "follow"
    // calls, result for the other three kinds.
    ShareResultHandler result;
    ShareFollowResultHandler followResult;
    std::string account;
    int32_t fieldType = 0;
    bool tips = false;
};

// Each of the four overrides appends one Call and does nothing else. No view is shown, and a
// handler runs only when a test invokes the recorded copy.
class RecordingSharing : public LocalSocialSharing {
public:
    // Calls are kept in arrival order. Tests clear the vector after each check, so index 0 is
    // always the action just fired.
    std::vector<Call> calls;

    void showShareViewWithType_container_content_statusBarTips_authOptions_shareOptions_result(
        int32_t type, const std::shared_ptr<ShareContainer>& container, const std::shared_ptr<ShareContent>& content,
        bool tips, const std::shared_ptr<ShareAuthOptions>& auth, const std::shared_ptr<ShareOptions>& options,
        ShareResultHandler result) override {
        // Fields follow Call's declaration order. A view call has no sheet list, no follow
        // handler, an empty account and field type 0.
        calls.push_back({"view", type, container, content, auth, auth ? auth->powerByHidden : std::nullopt, options,
                         nullptr, std::move(result), nullptr, "", 0, tips});
    }
    void showShareSheet_sheetList_content_statusBarTips_authOptions_shareOptions_result(
        const std::shared_ptr<ShareContainer>& container, const std::shared_ptr<ShareSheetList>& list,
        const std::shared_ptr<ShareContent>& content, bool tips, const std::shared_ptr<ShareAuthOptions>& auth,
        const std::shared_ptr<ShareOptions>& options, ShareResultHandler result) override {
        // The sheet method takes no network type, so type stays 0 and the entry list is recorded
        // instead.
        calls.push_back({"sheet", 0, container, content, auth, auth ? auth->powerByHidden : std::nullopt, options, list,
                         std::move(result), nullptr, "", 0, tips});
    }
    void shareContent_type_authOptions_statusBarTips_result(const std::shared_ptr<ShareContent>& content, int32_t type,
                                                            const std::shared_ptr<ShareAuthOptions>& auth, bool tips,
                                                            ShareResultHandler result) override {
        // A direct share passes neither a container nor options, so both stay empty.
        calls.push_back({"direct", type, nullptr, content, auth, auth ? auth->powerByHidden : std::nullopt, nullptr,
                         nullptr, std::move(result), nullptr, "", 0, tips});
    }
    void followUserWithType_field_fieldType_authOptions_viewDelegate_result(
        int32_t type, const std::string& account, int32_t fieldType, const std::shared_ptr<ShareAuthOptions>& auth,
        const std::shared_ptr<ShareViewDelegate>&, ShareFollowResultHandler result) override {
        // A follow carries no content and no status-bar flag, so tips is false. The view delegate
        // argument is dropped.
        calls.push_back({"follow", type, nullptr, nullptr, auth, auth ? auth->powerByHidden : std::nullopt, nullptr,
                         nullptr, nullptr, std::move(result), account, fieldType, false});
    }
};

// An 800 x 600 picture, larger than the 640-pixel redraw, with a gradient so encodings differ.
std::shared_ptr<UIImage> sharePicture() {
    // Opaque context at scale 1, so the image's pixel size equals the 800 x 600 points.
    UIGraphicsBeginImageContextWithOptions({800, 600}, true, 1);
    // Sixteen stripes 50 pixels wide. Red rises from 0 and blue falls from 1 in steps of 1/16; at
    // x = 400 both are 0.5.
    for (int x = 0; x < 800; x += 50) {
        UIColor::colorWithRed_green_blue_alpha(x / 800.0, 0.4, 1 - x / 800.0, 1)->setFill();
        UIRectFill(CGRectMake(x, 0, 50, 600));
    }
    // The image must be taken before the context is ended.
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

// The share screen opened from the editor in the chosen language, with the component replaced
// by the recording stand-in and a picture large enough for the 640-pixel redraw to change it.
class SharePathsTest : public ::testing::Test {
protected:
    // Members are initialised in declaration order (session, picture, sharing, screen) before this
    // body runs. So the recorder already exists when it is installed, and it is installed before
    // the screen opens. The default language gives the Chinese mode.
    explicit SharePathsTest(const char* language = "zh-Hans") : session({.language = language}) {
        SocialSharing::setShared(sharing);
        screen = session.open();
        // Replaces the screen's picture with the gradient, so pictureForm can tell its encodings
        // apart.
        screen->setShareImage(picture);
    }
    // Clears the shared component so a later test does not inherit this fixture's recorder.
    ~SharePathsTest() override { SocialSharing::setShared(nullptr); }
    UIDriver& ui() { return session.ui(); }

    // The console line a result handler writes for a success.
    static std::string successLine(const ShareResultHandler& result) {
        // The capture collects console lines while it lives. The handler is called with the
        // success state, and the first line written is returned, or an empty string if it wrote
        // nothing.
        LogCapture console;
        result(1, ShareResponseStateSuccess, nullptr, nullptr, true);
        return console.lines().empty() ? "" : console.lines().front();
    }
    // Which form of the screen's picture a share carries.
    std::string pictureForm(const std::shared_ptr<SharePicture>& p) const {
        // Compares the share's bytes against four encodings in a fixed order, and the first match
        // wins. J is JPEG at quality 1.0 and P is PNG, both of the screen's picture. JR and PR are
        // the same encodings of the resizeQQshareImage output. Anything else is "other"; a null
        // picture is "none".
        if (!p) return "none";
        auto resized = UIImageCVMatConverter::resizeQQshareImage(picture);
        if (p->bytes() == UIImageJPEGRepresentation(picture, 1.0)) return "J";
        if (p->bytes() == UIImagePNGRepresentation(picture)) return "P";
        if (p->bytes() == UIImageJPEGRepresentation(resized, 1.0)) return "JR";
        if (p->bytes() == UIImagePNGRepresentation(resized)) return "PR";
        return "other";
    }
    // A text as the tables name it: S, D, SD, E, the product's page, the second item, else as is.
    static std::string named(const std::optional<std::string>& text) {
        // An absent text is "-". Localised strings are tried first, in this order.
        if (!text) return "-";
        if (*text == NSLocalizedString("sharecontent")) return "S";
        if (*text == NSLocalizedString("download")) return "D";
        if (*text == NSLocalizedString("sharedescription")) return "SD";
        if (*text == NSLocalizedString("emailshare")) return "E";
        auto link = [&](const std::string& path) {
            return text->rfind("https://", 0) == 0 && text->size() > path.size() &&
                   text->compare(text->size() - path.size(), path.size(), path) == 0 &&
                   text->find('/', 8) == text->size() - path.size();
        };
        if (link("/app/id900000001")) return "PAGE";
        if (link("/app/id900000002")) return "ITEM2";
        if (link("/cn/app/id900000001")) return "CNPAGE";
        // Unmatched texts are quoted, so an empty string shows as ''.
        return "'" + *text + "'";
    }
    // Writes each follow account as type:fieldType:value followed by a space, trailing space
    // included, in the container's iteration order. The constants below use this exact format.
    static std::string follows(const ShareAuthOptions& auth) {
        std::string out;
        for (const auto& [type, field] : auth.followAccounts)
            out += std::to_string(type) + ":" + std::to_string(field.fieldType) + ":" + field.value + " ";
        return out;
    }

    ShareSession session;
    std::shared_ptr<UIImage> picture = sharePicture();
    std::shared_ptr<RecordingSharing> sharing = std::make_shared<RecordingSharing>();
    std::shared_ptr<IntroductionViewController> screen;
};

using Fire = std::function<void(IntroductionViewController&, const std::shared_ptr<UIView>& sender)>;

// One row of expected values for a single handler on the share screen.
struct ActionRow {
    const char* action;
    Fire fire;
    int32_t type;
    // The five named() codes for content, default content, title, URL and description, joined by
    // single spaces.
    const char* content; // content / default / title / URL / description, by the tables' names
    const char* picture;
    int32_t mediaType;
    // "no container" expects a null container. The other three expect a container with its anchor
    // set and an anchor view of null, the sender, or the view tagged 10001.
    const char* anchor; // "no container", "none", "sender", "tag 10001"
    // The expected copy of powerByHidden; nullopt means the option was never set.
    std::optional<bool> powerByHidden;
    const char* follow;
    // Network types expected in oneKeyShareList.
    std::optional<std::vector<int32_t>> oneKey; // none: the component's default list
    // Expected value of all three client-button flags: QQ, WeChat session and WeChat timeline.
    bool clientButtonsHidden;
};

// Two follow accounts in follows() format: types 1 and 2, field type 1, same account.
const char* const kStd = "1:1:Quorrelby 2:1:Quorrelby ";
const char* const kTwitterMap = "2:1:Quorrelby 11:1:Quorrelby ";

// Each lambda takes auto& parameters so it converts to Fire. Only the handlers whose action name
// ends in ':' receive the sender.
const ActionRow kActionRows[] = {
    {"shareToSinaWeiboClickHandler", [](auto& s, auto&) { s.shareToSinaWeiboClickHandler(); }, 1, "S S S S S", "J", 1,
     "none", true, kStd, std::vector<int32_t>{1}, false},
    {"shareToWeixinSessionClickHandler", [](auto& s, auto&) { s.shareToWeixinSessionClickHandler(); }, 22,
     "S S 'Pellora' D 'Pellora'", "J", 1, "no container", true, kStd, std::vector<int32_t>{1}, false},
    {"shareToFacebookClickHandler", [](auto& s, auto&) { s.shareToFacebookClickHandler(); }, 10,
     "S S 'Brambleworks' PAGE -", "J", 2, "none", true, kTwitterMap, std::vector<int32_t>{10}, true},
    {"shareByMailClickHandler", [](auto& s, auto&) { s.shareByMailClickHandler(); }, 18, "S S E D E", "J", 0, "none",
     true, kStd, std::vector<int32_t>{18}, false},
    {"shareToQQFriendClickHandler:", [](auto& s, auto& b) { s.shareToQQFriendClickHandler(b); }, 24, "S S S D SD", "PR",
     1, "no container", true, kStd, std::nullopt, false},
    {"shareToQQSpaceClickHandler:", [](auto& s, auto& b) { s.shareToQQSpaceClickHandler(b); }, 6, "S S S D SD", "P", 1,
     "sender", true, kStd, std::vector<int32_t>{10, 11, 1, 2, 6, 23}, false},
    {"shareToWeixinTimelineClickHandler", [](auto& s, auto&) { s.shareToWeixinTimelineClickHandler(); }, 23,
     "S S S D SD", "P", 1, "no container", true, kStd, std::vector<int32_t>{23}, false},
    {"shareToTwitterClickHandler", [](auto& s, auto&) { s.shareToTwitterClickHandler(); }, 11, "S S S D SD", "PR", 1,
     "none", true, kTwitterMap, std::vector<int32_t>{11}, true},
    {"shareBySMSClickHandler:", [](auto& s, auto& b) { s.shareBySMSClickHandler(b); }, 19, "S '' - ITEM2 -", "J", 1,
     "sender", std::nullopt, "1:1:pellora-sample-account 2:1:pellora-sample-account ", std::nullopt, false},
    {"airPrintShareContent", [](auto& s, auto&) { s.airPrintShareContent(); }, 20, "S '' - - -", "J", 0, "tag 10001",
     std::nullopt, "1:1:pellora-sample-account 2:1:pellora-sample-account ", std::nullopt, false},
    {"copyShareContent", [](auto& s, auto&) { s.copyShareContent(); }, 21, "'#Brambleworks#' '' - - -", "J", 0,
     "tag 10001", std::nullopt, kStd, std::nullopt, false},
};

TEST_F(SharePathsTest, EveryNetworkActionHandsTheComponentItsRow) {
    auto sender = std::make_shared<UIButton>(CGRectMake(10, 10, 40, 40));
    auto tagged = std::make_shared<UIView>(CGRectMake(0, 0, 10, 10));
    for (const auto& row : kActionRows) {
        // Labels every failure inside the loop with the row's action name.
        SCOPED_TRACE(row.action);
        // The anchor of print and copy is the subview tagged 10001; the layout gives none.
        tagged->removeFromSuperview();
        // Tag rows fire twice. The first time, with no tagged subview, the anchor must be null.
        // Then the tagged view is added, and the second call is checked below.
        if (std::string(row.anchor) == "tag 10001") {
            row.fire(*screen, sender);
            ASSERT_EQ(sharing->calls.size(), 1u);
            EXPECT_FALSE(sharing->calls[0].container->anchorView()) << "no subview carries the tag";
            sharing->calls.clear();
            tagged->setTag(10001);
            screen->view()->addSubview(tagged);
        }
        row.fire(*screen, sender);
        ASSERT_EQ(sharing->calls.size(), 1u);
        // Copied before the vector is cleared, so the checks do not read freed storage.
        const Call call = sharing->calls[0];
        sharing->calls.clear();
        EXPECT_EQ(call.op, "view");
        EXPECT_EQ(call.type, row.type);
        ASSERT_TRUE(call.content);
        const auto& c = *call.content;
        // For example, the first row expects "S S S S S": all five fields equal the localised
        // sharecontent string.
        EXPECT_EQ(named(c.content()) + " " + named(c.defaultContent()) + " " + named(c.title()) + " " + named(c.url()) + " " +
                      named(c.descriptionText()),
                  row.content);
        EXPECT_EQ(pictureForm(c.image()), row.picture);
        EXPECT_EQ(c.mediaType(), row.mediaType);
        // None of the action rows attaches per-network units; the picker below does.
        EXPECT_TRUE(c.units().empty());

        const std::string anchor = row.anchor;
        if (anchor == "no container") {
            EXPECT_FALSE(call.container);
        } else {
            ASSERT_TRUE(call.container);
            EXPECT_TRUE(call.container->isAnchorSet());
            EXPECT_EQ(call.container->arrowDirection(), 1);
            // The first branch converts the button to shared_ptr<UIView> so the ternary has one
            // type. "none" expects a set anchor with no view.
            auto expected = anchor == "sender" ? std::shared_ptr<UIView>(sender) : anchor == "tag 10001" ? tagged : nullptr;
            EXPECT_EQ(call.container->anchorView(), expected);
        }
        ASSERT_TRUE(call.auth);
        EXPECT_TRUE(call.auth->autoAuth);
        EXPECT_TRUE(call.auth->allowCallback);
        EXPECT_EQ(call.auth->authViewStyle, 1);
        EXPECT_FALSE(call.auth->viewDelegate);
        EXPECT_FALSE(call.auth->authManagerViewDelegate) << "the styling delegate read is always empty";
        EXPECT_EQ(call.powerByHiddenAtCall, row.powerByHidden);
        EXPECT_EQ(follows(*call.auth), row.follow);

        ASSERT_TRUE(call.options);
        const ShareTypeList expectedList =
            row.oneKey ? SocialSharing::shareTypeList(*row.oneKey) : SocialSharing::defaultOneKeyShareList();
        EXPECT_EQ(call.options->oneKeyShareList, expectedList);
        EXPECT_FALSE(call.options->title);
        EXPECT_EQ(call.options->qqButtonHidden, row.clientButtonsHidden);
        EXPECT_EQ(call.options->wxSessionButtonHidden, row.clientButtonsHidden);
        EXPECT_EQ(call.options->wxTimelineButtonHidden, row.clientButtonsHidden);
        EXPECT_FALSE(call.options->showKeyboardOnAppear);
        EXPECT_FALSE(call.options->shareViewDelegate);
        EXPECT_TRUE(call.tips);
        // Every action row's handler logs the same success wording.
        EXPECT_EQ(successLine(call.result), "发表成功") << "family A";
    }
}

} // namespace

namespace {

// The rows that reach the component, as a person taps them (they fire on touch down).
TEST_F(SharePathsTest, ChineseRowsShareThroughTheComponent) {
    // Below 7.0 the Chinese rows take the component path. The version is set back to 7.0 at the
    // end.
    UIDevice::currentDevice()->setSystemVersion("6.1");
    struct Case {
        const char* row;
        int32_t type;
    };
    // Row views are found by name, and the type each sends is checked. In this mode facebookbutton
    // sends type 2 and twitterbutton sends 22.
    for (const Case& c : {Case{"sinabutton", 1}, Case{"facebookbutton", 2}, Case{"twitterbutton", 22}}) {
        // Touches down at the row's centre, then cancels. The row fires on touch down, so the
        // cancelled touch still records one call.
        ui().touchDown(UIDriver::centerOnScreen(ui().findView(c.row)));
        ui().touchCancel(); // a touch that never lifts still fired the row
        ASSERT_EQ(sharing->calls.size(), 1u) << c.row;
        EXPECT_EQ(sharing->calls[0].type, c.type) << c.row;
        sharing->calls.clear();
    }
    // Before 7.0 Tencent Weibo goes through the component with its own row of values.
    screen->shareToTencentWeiboClickHandler();
    ASSERT_EQ(sharing->calls.size(), 1u);
    const Call call = sharing->calls[0];
    EXPECT_EQ(call.type, 2);
    EXPECT_EQ(named(call.content->content()) + " " + named(call.content->defaultContent()) + " " +
                  named(call.content->title()) + " " + named(call.content->url()) + " " +
                  named(call.content->descriptionText()),
              "S S - - -");
    EXPECT_EQ(pictureForm(call.content->image()), "J");
    EXPECT_EQ(call.content->mediaType(), 0);
    // The second follow account differs from kStd's.
    EXPECT_EQ(follows(*call.auth), "1:1:Quorrelby 2:1:fernhollow ");
    EXPECT_EQ(call.options->oneKeyShareList, SocialSharing::shareTypeList({2}));
    EXPECT_EQ(call.powerByHiddenAtCall, true);
    EXPECT_EQ(successLine(call.result), "发表成功");
    UIDevice::currentDevice()->setSystemVersion("7.0");
}

// Runs at two system versions, cancelling and then posting at each one.
TEST_F(SharePathsTest, FromSevenTencentWeiboUsesTheSystemSheet) {
    for (const char* version : {"7.0", "10.0"}) {
        UIDevice::currentDevice()->setSystemVersion(version);
        for (bool post : {false, true}) {
            LogCapture console;
            // In the Chinese mode at 7.0 or above, this row opens the system compose sheet instead
            // of calling the component.
            ui().tap("facebookbutton");
            // Lets the presentation finish before the top view controller is read.
            ui().advance(1);
            auto sheet = std::dynamic_pointer_cast<SLComposeViewController>(ui().topViewController());
            ASSERT_TRUE(sheet) << version;
            // The screen keeps the presented sheet in slComposerSheet.
            EXPECT_EQ(sheet, screen->slComposerSheet);
            EXPECT_EQ(sheet->serviceType(), SLServiceTypeTencentWeibo);
            EXPECT_TRUE(sharing->calls.empty()) << "not through the component";
            // Buttons are found by their caption text, which is Chinese in this mode.
            ui().tap(post ? "发表" : "取消"); // the Chinese sheet's captions
            ui().advance(1);
            EXPECT_EQ(ui().topViewController(), screen) << "the sheet is down";
            // The completion logs this line whether the sheet was posted or cancelled.
            EXPECT_TRUE(console.contains("start completion block"));
            auto alerts = session.host().window()->alerts();
            if (post) {
                ASSERT_EQ(alerts.size(), 1u) << "exactly one alert";
                EXPECT_EQ(alerts[0]->title(), "TencentWeibo Message");
                EXPECT_EQ(alerts[0]->message(), "Post Successfull");
                EXPECT_EQ(alerts[0]->buttonTitleAtIndex(0), "Ok");
                EXPECT_EQ(alerts[0]->numberOfButtons(), 1);
                // Dismisses the alert. The next loop pass is a cancel that expects none, so a
                // leftover alert would fail it.
                ui().answerAlert(0);
            } else {
                EXPECT_TRUE(alerts.empty()) << "cancel shows nothing";
            }
        }
    }
}

// The same fixture opened in English, the foreign mode.
class ForeignSharePathsTest : public SharePathsTest {
protected:
    ForeignSharePathsTest() : SharePathsTest("en") {}
};

// In English, the facebookbutton row sends type 10 with the client buttons hidden, and sinabutton
// opens the system sheet.
TEST_F(ForeignSharePathsTest, RowThreeSharesToFacebookWithTheClientButtonsHidden) {
    ui().tap("facebookbutton");
    ASSERT_EQ(sharing->calls.size(), 1u);
    EXPECT_EQ(sharing->calls[0].type, 10);
    EXPECT_TRUE(sharing->calls[0].options->qqButtonHidden);
    sharing->calls.clear();
    ui().tap("sinabutton"); // the system sheet, not the component
    EXPECT_TRUE(sharing->calls.empty());
}

// The picker's content, units and entries; its custom items share straight away.
struct PickerCase {
    const char* language;
    std::vector<std::string> entries;
};
// Makes gtest print the language for a failing parameter instead of raw bytes.
void PrintTo(const PickerCase& c, std::ostream* out) { *out << c.language; }

class PickerTest : public SharePathsTest, public ::testing::WithParamInterface<PickerCase> {
protected:
    // gtest allows GetParam in the fixture constructor, so the screen opens in the case's
    // language.
    PickerTest() : SharePathsTest(GetParam().language) {}
};

TEST_P(PickerTest, OffersItsEntriesWithUnitsAndDirectItems) {
    EXPECT_EQ(screen->moreShareButton()->title(), GetParam().language == std::string("en") ? "More" : "更多");
    ui().tap("moreShareButton"); // the bar item fires MoreShareButton:
    ASSERT_EQ(sharing->calls.size(), 1u);
    const Call call = sharing->calls[0];
    sharing->calls.clear();
    EXPECT_EQ(call.op, "sheet");
    ASSERT_TRUE(call.list);
    std::vector<std::string> entries;
    std::map<std::string, std::shared_ptr<ShareSheetItem>> items;
    for (const auto& entry : *call.list) {
        // An entry is either a network type number or a custom item. Items are also kept by title
        // so they can be clicked later.
        if (const int32_t* type = std::get_if<int32_t>(&entry)) {
            entries.push_back(std::to_string(*type));
        } else {
            const auto& item = std::get<std::shared_ptr<ShareSheetItem>>(entry);
            entries.push_back(item->title());
            items[item->title()] = item;
            EXPECT_TRUE(item->icon());
        }
    }
    // Order is compared too. English lists the custom items first, while Chinese starts with types
    // 23 and 24.
    EXPECT_EQ(entries, GetParam().entries);

    const auto& c = *call.content;
    EXPECT_EQ(named(c.content()) + " " + named(c.defaultContent()) + " " + named(c.title()) + " " + named(c.url()) + " " +
                  named(c.descriptionText()),
              "S S S D SD");
    EXPECT_EQ(pictureForm(c.image()), "P");
    EXPECT_EQ(c.mediaType(), 1);
    // What each network sees: its unit over the content.
    auto seen = [&](int32_t type) {
        const NSDictionary f = c.fieldsForShareType(type);
        auto t = [&](const char* key) {
            auto v = f.objectForKeyAs<NSString>(key);
            return named(v ? std::optional<std::string>(v->string()) : std::nullopt);
        };
        auto n = [&](const char* key) {
            auto v = f.objectForKey(key);
            return v ? v->description() : std::string("-");
        };
        return t(ShareFieldContent) + " " + t(ShareFieldTitle) + " " + t(ShareFieldURL) + " " +
               pictureForm(f.objectForKeyAs<SharePicture>(ShareFieldImage)) + " " + n(ShareFieldMediaType) + " " +
               n(ShareFieldIsHTML);
    };
    EXPECT_EQ(c.units().size(), 5u);
    // Instagram sees content and title S, URL D, the PNG picture, media type 1 and no HTML key.
    EXPECT_EQ(seen(ShareTypeInstagram), "S S D P 1 -");
    EXPECT_EQ(seen(ShareTypeVKontakte), "S S CNPAGE P 1 -") << "attachments inherit the picture";
    EXPECT_EQ(seen(ShareTypeQQ), "S 'Pellora' D JR 1 -");
    EXPECT_EQ(seen(ShareTypeWeChatTimeline), "SD S D J 1 -");
    EXPECT_EQ(seen(ShareTypeMail), "S 'Brambleworks' D P 1 1");

    EXPECT_EQ(follows(*call.auth), "1:1:Quorrelby 2:1:fernhollow ");
    EXPECT_FALSE(call.powerByHiddenAtCall) << "the mark is hidden only after the sheet is shown";
    EXPECT_TRUE(call.auth->isPowerByHidden());
    EXPECT_EQ(call.options->oneKeyShareList, SocialSharing::defaultOneKeyShareList());
    EXPECT_FALSE(call.options->qqButtonHidden);
    ASSERT_TRUE(call.container);
    EXPECT_FALSE(call.container->anchorView());
    EXPECT_EQ(successLine(call.result), "发表成功");

    // Each custom item shares its network straight away, with the sheet's content and options.
    for (const auto& [title, type] : std::vector<std::pair<std::string, int32_t>>{
             {"Flickr", 34}, {"Instagram", 15}, {"Tumblr", 17}, {"VKontakte", 36}}) {
        // The entry check above only compares titles. This one makes sure the item object was
        // captured before it is clicked.
        ASSERT_TRUE(items.count(title)) << title;
        items[title]->click();
        ASSERT_EQ(sharing->calls.size(), 1u) << title;
        EXPECT_EQ(sharing->calls[0].op, "direct");
        EXPECT_EQ(sharing->calls[0].type, type);
        // Pointer equality: the direct share reuses the sheet's own content and auth objects.
        EXPECT_EQ(sharing->calls[0].content, call.content);
        EXPECT_EQ(sharing->calls[0].auth, call.auth);
        EXPECT_TRUE(sharing->calls[0].tips);
        // Direct shares log a different success wording from the view and sheet calls.
        EXPECT_EQ(successLine(sharing->calls[0].result), "分享成功") << "family B";
        sharing->calls.clear();
    }
}

// The third argument names the two instances Foreign and Chinese.
INSTANTIATE_TEST_SUITE_P(
    BothModes, PickerTest,
    ::testing::Values(PickerCase{"en", {"Instagram", "Flickr", "Tumblr", "VKontakte", "23", "18"}},
                      PickerCase{"zh-Hans", {"23", "24", "Instagram", "Flickr", "Tumblr", "VKontakte", "18"}}),
    [](const auto& info) { return std::string(info.param.language) == "en" ? "Foreign" : "Chinese"; });

TEST_F(SharePathsTest, FollowShowsSuccessAndFailureOnly) {
    screen->followSinaWeiboClickHandler();
    ASSERT_EQ(sharing->calls.size(), 1u);
    const Call call = sharing->calls[0];
    EXPECT_EQ(call.op, "follow");
    EXPECT_EQ(call.type, 1);
    EXPECT_EQ(call.account, "Quorrelby");
    EXPECT_EQ(call.fieldType, 1);
    EXPECT_EQ(follows(*call.auth), kStd);
    EXPECT_FALSE(call.powerByHiddenAtCall) << "the mark keeps the component's default";
    EXPECT_EQ(call.auth->authViewStyle, 1);

    struct Case {
        int32_t state;
        const char* message; // nullptr: no alert
    };
    // The same error is passed for every state. Only the failure message shows its text.
    const auto error = std::make_shared<ShareError>(20506, "already followed");
    // State 1 shows the success alert and state 2 the failure alert with the error text appended.
    // States 0 and 3 show no alert.
    for (const Case& c : {Case{1, "关注成功"}, Case{2, "关注失败:already followed"}, Case{0, nullptr}, Case{3, nullptr}}) {
        // The recorder never runs handlers, so the test calls the follow handler itself.
        call.followResult(c.state, nullptr, error);
        auto alerts = session.host().window()->alerts();
        if (!c.message) {
            EXPECT_TRUE(alerts.empty()) << c.state;
            continue;
        }
        ASSERT_EQ(alerts.size(), 1u) << c.state;
        EXPECT_EQ(alerts[0]->title(), "提示");
        EXPECT_EQ(alerts[0]->message(), c.message);
        EXPECT_EQ(alerts[0]->numberOfButtons(), 1);
        EXPECT_EQ(alerts[0]->buttonTitleAtIndex(0), "知道了");
        EXPECT_FALSE(alerts[0]->delegate());
        // Dismisses the alert, so the next state's check starts from an empty window.
        ui().answerAlert(0);
    }
}

TEST_F(SharePathsTest, TencentWeiboPickerHasOneDirectEntry) {
    // The method name is called exactly as the screen declares it.
    screen->shareTenectWeibo();
    ASSERT_EQ(sharing->calls.size(), 1u);
    const Call call = sharing->calls[0];
    sharing->calls.clear();
    ASSERT_TRUE(call.list);
    ASSERT_EQ(call.list->size(), 1u);
    // std::get throws if the only entry is a type number, which fails the test.
    auto item = std::get<std::shared_ptr<ShareSheetItem>>(call.list->front());
    EXPECT_EQ(item->title(), SocialSharing::networkNameWithType(2));
    const auto& c = *call.content;
    EXPECT_EQ(named(c.content()) + " " + named(c.defaultContent()) + " " + named(c.title()) + " " + named(c.url()) + " " +
                  named(c.descriptionText()),
              "S S 'Pellora' D 'Pellora'");
    EXPECT_EQ(pictureForm(c.image()), "J");
    // Unlike the action rows, this sheet carries no follow accounts.
    EXPECT_TRUE(call.auth->followAccounts.empty());
    EXPECT_EQ(call.powerByHiddenAtCall, true);
    EXPECT_EQ(call.options->oneKeyShareList, SocialSharing::shareTypeList({2}));
    EXPECT_EQ(successLine(call.result), "发表成功");
    // Clicking the single item shares type 2 directly, with the direct-share wording.
    item->click();
    ASSERT_EQ(sharing->calls.size(), 1u);
    EXPECT_EQ(sharing->calls[0].op, "direct");
    EXPECT_EQ(sharing->calls[0].type, 2);
    EXPECT_EQ(successLine(sharing->calls[0].result), "分享成功");
}

TEST_F(SharePathsTest, SampleSharesOfferEveryNetwork) {
    auto sender = std::make_shared<UIButton>(CGRectMake(0, 0, 20, 20));
    // Two sheet calls are recorded in this order: the news sample at index 0, then the GIF at
    // index 1.
    screen->sharepinterest();
    screen->shareGifPicClickHandler(sender);
    ASSERT_EQ(sharing->calls.size(), 2u);
    for (const Call& call : sharing->calls) {
        EXPECT_EQ(call.op, "sheet");
        EXPECT_FALSE(call.list) << "no list: every connected network";
        EXPECT_EQ(call.content->content(), "#Brambleworks#");
        EXPECT_EQ(call.auth->authViewStyle, 2);
        EXPECT_FALSE(call.powerByHiddenAtCall);
        EXPECT_EQ(follows(*call.auth), "1:1:pellora-sample-account 2:1:pellora-sample-account ");
        EXPECT_EQ(successLine(call.result), "分享成功");
    }
    const Call& news = sharing->calls[0];
    EXPECT_EQ(news.content->mediaType(), 2);
    // An empty default content here, whereas the GIF share leaves it absent.
    EXPECT_EQ(news.content->defaultContent(), "");
    EXPECT_EQ(pictureForm(news.content->image()), "P");
    EXPECT_EQ(news.content->units().size(), 10u);
    EXPECT_FALSE(news.auth->allowCallback);
    EXPECT_TRUE(news.options->simple);
    EXPECT_TRUE(news.options->title);
    EXPECT_FALSE(news.container->anchorView());

    const Call& gif = sharing->calls[1];
    EXPECT_EQ(gif.content->mediaType(), 7);
    EXPECT_FALSE(gif.content->defaultContent());
    ASSERT_TRUE(gif.content->image());
    EXPECT_EQ(gif.content->image()->extension(), "gif");
    // The GIF must carry the bundled file's exact bytes, compared as strings.
    auto file = readFileContents(NSBundle::mainBundle().resourcePath() + "/res6.gif");
    ASSERT_TRUE(file);
    EXPECT_EQ(std::string(gif.content->image()->bytes().begin(), gif.content->image()->bytes().end()), *file);
    EXPECT_TRUE(gif.auth->allowCallback);
    EXPECT_EQ(gif.container->anchorView(), sender);
    // The GIF sample's list of eight network types, in this order.
    EXPECT_EQ(gif.options->oneKeyShareList, SocialSharing::shareTypeList({10, 11, 1, 2, 6, 23, 34, 17}));
}

} // namespace
