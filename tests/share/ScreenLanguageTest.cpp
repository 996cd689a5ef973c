// Every screen the sharing flow reaches speaks the language of the run: the share screen's bar,
// the More picker, the compose sheet and its alert, the mail composer, the store sheet, the
// sharing component's authorisation page, edit view and tips. Each is walked in English and in
// Chinese, by tapping its captions in that language, and no caption on it is in the other one.
#include "tests/share/ShareSession.h"

#include "platform/components/SocialSharingAccounts.h"
#include "platform/components/SocialSharingViews.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITextInput.h"
#include "platform/ui/UIWindow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// The captions a person taps, and the headings the screens must show, in one language.
struct Language {
    const char* name;
    const char* code;
    const char* row;        // the share-screen row that opens a compose sheet
    const char* sheetHeading;
    const char* componentRow; // the row that shares through the sharing component
    const char* network;    // its name as the component shows it
    const char* cancel, *post, *ok, *send, *save, *close, *back, *authorise, *mailTo, *mailSubject, *shareTo;
    const char* shared, *failed; // the tips, for the network and for Flickr
};
void PrintTo(const Language& l, std::ostream* out) { *out << l.name; }

const Language kEnglish{"English", "en", "twitterbutton", "Twitter", "facebookbutton", "Facebook",
                        "Cancel", "Post", "OK", "Send", "Save", "Close", "Back", "Authorise", "To:", "Subject:",
                        "Share to", "Shared to Facebook", "Sharing to Flickr failed"};
const Language kChinese{"Chinese", "zh-Hans", "facebookbutton", "腾讯微博", "sinabutton", "新浪微博",
                        "取消", "发表", "好", "发送", "存储", "关闭", "返回", "授权", "收件人：", "主题：",
                        "分享到", "已分享到新浪微博", "分享到Flickr失败"};

// Names that are the same in every language, and texts the share screen fixes in one language
// for both: a caption made of these alone belongs to neither.
const char* const kNames[] = {"Facebook", "Twitter", "Instagram", "Tumblr", "Flickr", "VKontakte", "QQ",
                              "Pellora", "Brambleworks"};

bool hasCJK(const std::string& text) {
    // Lead bytes E3 to E9 start U+3000..U+9FFF: CJK punctuation, kana and ideographs; EF BC/BD
    // the full-width forms (：).
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0xE3 && c <= 0xE9) return true;
        if (c == 0xEF && i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xFE) == 0xBC) return true;
    }
    return false;
}

bool hasEnglishWord(const std::string& text) {
    size_t run = 0;
    for (unsigned char c : text) {
        run = std::isalpha(c) ? run + 1 : 0;
        if (run >= 2) return true;
    }
    return false;
}

std::string without(std::string text, const std::string& part) {
    if (part.empty()) return text;
    for (size_t at; (at = text.find(part)) != std::string::npos;) text.erase(at, part.size());
    return text;
}

// Every caption showing in the window: labels, button titles and bar items, not what a text field
// holds (the person's own text and what the share fills in).
void collectCaptions(const std::shared_ptr<UIView>& view, std::vector<std::string>& out) {
    if (!view || view->isHidden() || view->alpha() <= 0) return;
    if (std::dynamic_pointer_cast<UITextInput>(view)) return;
    if (auto alert = std::dynamic_pointer_cast<UIAlertView>(view)) {
        out.push_back(alert->title());
        out.push_back(alert->message());
    }
    if (auto label = std::dynamic_pointer_cast<UILabel>(view)) out.push_back(label->text());
    else if (auto button = std::dynamic_pointer_cast<UIButton>(view)) out.push_back(button->currentTitle());
    else if (auto item = std::dynamic_pointer_cast<UIBarButtonItemView>(view)) out.push_back(item->caption());
    for (const auto& subview : view->subviews()) collectCaptions(subview, out);
}

class ScreenLanguage : public ::testing::TestWithParam<Language> {
protected:
    ScreenLanguage() : session({.language = GetParam().code}) {}

    UIDriver& ui() { return session.ui(); }

    // The captions of the screen as it shows now that are in the other language.
    std::vector<std::string> foreignCaptions() {
        std::vector<std::string> captions, foreign;
        collectCaptions(ui().window(), captions);
        const bool chinese = std::string(GetParam().code) == "zh-Hans";
        const std::string nickname = SocialSharingAccounts::localNickname();
        for (const auto& caption : captions) {
            if (caption.find("://") != std::string::npos) continue; // a link the share carries
            std::string rest = without(caption, nickname);
            for (const char* name : kNames) rest = without(rest, name);
            if (chinese ? hasEnglishWord(rest) : hasCJK(rest)) foreign.push_back(caption);
        }
        return foreign;
    }
    // Looks at the screen: nothing in the other language, and a screenshot when asked for.
    void look(const std::string& screen) {
        SCOPED_TRACE(screen);
        EXPECT_EQ(foreignCaptions(), std::vector<std::string>{});
        maybeScreenshot(session, std::string("language-") + GetParam().code + "-" + screen + ".png");
    }
    void tapAndSettle(const std::string& caption, double seconds = 1) {
        ui().tap(caption);
        ui().advance(seconds);
    }

    ShareSession session;
};

TEST_P(ScreenLanguage, TheShareScreenItsPickerAndItsSheetsSpeakIt) {
    const Language& l = GetParam();
    auto screen = session.open();
    ASSERT_TRUE(screen);
    session.connectSharingComponent();
    EXPECT_TRUE(ui().find(l.back)) << "the navigation bar's way back";
    look("share-screen");

    tapAndSettle("moreShareButton");
    EXPECT_TRUE(ui().find(l.shareTo));
    look("more-picker");
    tapAndSettle(l.cancel);
    EXPECT_EQ(ui().topViewController(), screen);

    // The compose sheet, then its alert when the post cannot be written.
    tapAndSettle(l.row);
    EXPECT_TRUE(ui().find(l.sheetHeading));
    EXPECT_TRUE(ui().find(l.post));
    look("compose-sheet");
    const std::string outbox = session.dataFolder() + "/outbox";
    std::ofstream(outbox) << "in the way";
    tapAndSettle(l.post);
    ASSERT_EQ(session.alerts().size(), 1u);
    EXPECT_EQ(ui().topAlert()->buttonTitleAtIndex(0), l.ok);
    look("compose-alert");
    ui().answerAlert(0);
    std::filesystem::remove(outbox);
    tapAndSettle(l.cancel);
    EXPECT_EQ(ui().topViewController(), screen) << "the sheet closes with " << l.cancel;
    EXPECT_TRUE(session.alerts().empty());

    // The mail composer, where the machine can send mail.
    session.writeUserSettings(NSDictionary{
        {"MailComposer", std::make_shared<NSDictionary>(NSDictionary{{"SenderAddress", NSString::stringWithString("me@home.example")}})}});
    tapAndSettle("feedbackbutton");
    ASSERT_TRUE(session.presented());
    for (const char* caption : {l.send, l.save, l.mailTo, l.mailSubject}) EXPECT_TRUE(ui().find(caption)) << caption;
    look("mail-composer");
    tapAndSettle(l.cancel);
    EXPECT_FALSE(session.presented()) << "the composer closes with " << l.cancel;
    EXPECT_TRUE(session.alerts().empty()) << "a cancelled mail says nothing";

    tapAndSettle("mebutton");
    ASSERT_TRUE(session.presented());
    look("store-sheet");
    tapAndSettle(l.close);
    EXPECT_FALSE(session.presented());
}

TEST_P(ScreenLanguage, TheSharingComponentsPagesAndTipsSpeakIt) {
    const Language& l = GetParam();
    auto screen = session.open();
    ASSERT_TRUE(screen);
    session.connectSharingComponent();

    tapAndSettle(l.componentRow);
    EXPECT_TRUE(ui().find(l.network));
    look("authorisation-page");
    tapAndSettle(l.authorise);
    EXPECT_TRUE(ui().find(l.network));
    look("edit-view");
    tapAndSettle(l.send, 0.5);
    EXPECT_EQ(ui().topViewController(), screen);
    EXPECT_TRUE(ui().find(l.shared));
    look("tip-shared");
    EXPECT_EQ(folderEntries(session.dataFolder() + "/outbox").size(), 1u) << "the share left its outbox entry";
    ui().advance(kSocialSharingStatusTipSeconds);

    // A file where the config folder should be: the next network cannot be authorised.
    const std::string config = applicationConfigDirectory();
    std::filesystem::remove_all(config);
    std::ofstream(config) << "in the way";
    tapAndSettle("moreShareButton");
    tapAndSettle("Flickr");
    tapAndSettle(l.authorise, 0.5);
    EXPECT_TRUE(ui().find(l.failed));
    look("tip-failed");
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, ScreenLanguage, ::testing::Values(kEnglish, kChinese),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
