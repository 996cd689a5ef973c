// The share screen's seven rows as a person sees them on both screen heights and in both
// language modes, and what each row does when touched.
#include "tests/share/ShareSession.h"

#include "app/GlobalData.h"
#include "platform/components/SLComposeViewController.h"
#include "platform/components/SocialSharing.h"
#include "platform/components/SocialSharingViews.h"
#include "platform/components/UIFlatButton.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScrollView.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// RowLook holds one row's expected look. warm picks the orange face over the blue one, and glow is
// showsTouchWhenHighlighted.
struct RowLook {
    const char* outlet;
    CGFloat y;
    CGFloat depth;
    bool warm;
    const char* background;
    std::string caption;
    bool glow;
    const char* icon;
    CGPoint iconOrigin;
};

struct ScreenCase {
    const char* name;
    const char* language;
    CGFloat height;
};

// Makes gtest print a case by its name in failure reports.
void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

// Rows sit 60 points apart from y 80, so the seventh row is at 80 + 6 × 60 = 440. With a height of
// 48 it ends at 488, inside the 500-point content of a 480 screen. Only the captions and the
// facebookbutton and twitterbutton icons change with the language.
std::vector<RowLook> expectedRows(bool foreign) {
    return {
        {"savebutton", 80, UIFlatButton::kDefaultDepth, false, "bj_btn.png", foreign ? "Save to Album" : "保存到相册", true,
         "album.png", {69, 89}},
        {"sinabutton", 140, 6, false, "xg_btn.png", foreign ? "Sina Weibo" : "分享到新浪微博", true, "SHKSinaWeibo_icon.png",
         {67, 145}},
        {"facebookbutton", 200, 6, false, "bj_btn.png", foreign ? "Facebook" : "分享到腾讯微博", true,
         foreign ? "Sharing-FollowMe-Facebook.png" : "mini_icon_qqweibo.png", foreign ? CGPoint{71, 211} : CGPoint{71, 210}},
        {"twitterbutton", 260, 6, false, "xc_btn.png", foreign ? "Twitter" : "分享到微信", true,
         foreign ? "Sharing-FollowMe-Twitter.png" : "mini_icon_weixin.png", foreign ? CGPoint{67, 269} : CGPoint{69, 269}},
        {"ratemebutton", 320, 6, true, "xp_btn.png", foreign ? "Rate Pellora" : "给我们评分", false, "rate.png", {67, 329}},
        {"feedbackbutton", 380, 7, true, "bj_btn.png", foreign ? "Feedback" : "意见反馈", false, "feedback.png", {67, 389}},
        {"mebutton", 440, 7, true, "xc_btn1.png", foreign ? "More Apps" : "更多应用", false, "appstore.png", {67, 446}},
    };
}

// A null colour adds one failure and skips the component checks, because ASSERT returns only from
// this helper.
void expectColor(const std::shared_ptr<UIColor>& color, CGFloat r, CGFloat g, CGFloat b, CGFloat a, const char* what) {
    ASSERT_TRUE(color) << what;
    EXPECT_NEAR(color->red(), r, 1e-6) << what;
    EXPECT_NEAR(color->green(), g, 1e-6) << what;
    EXPECT_NEAR(color->blue(), b, 1e-6) << what;
    EXPECT_NEAR(color->alpha(), a, 1e-6) << what;
}

class ShareRows : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(ShareRows, LayOutAsTheTableSays) {
    const ScreenCase& c = GetParam();
    // Only "en" counts as foreign mode. Every other language gets the Chinese table.
    const bool foreign = std::string(c.language) == "en";
    ShareSession session({.screenHeight = c.height, .language = c.language});
    auto screen = session.open();
    ASSERT_TRUE(screen);

    auto scroll = screen->scrollView();
    ASSERT_TRUE(scroll);
    EXPECT_EQ(scroll->frame(), CGRectMake(0, 0, 320, c.height));
    EXPECT_EQ(scroll->autoresizingMask(), 18u);
    // On a 480-point screen the content is 500 points high.
    EXPECT_EQ(scroll->contentSize(), CGSizeMake(320, c.height + 20)) << "always scrolls by 20 points";
    EXPECT_EQ(scroll->superview(), screen->view());
    // This compares pointers: the screen holds the very picture object the session put in
    // GlobalData.
    EXPECT_EQ(screen->shareImage(), session.picture());
    maybeScreenshot(session, std::string("share-") + c.name + ".png");

    // Each row's button, then its icon, in row order: the icon lies over its button's left end.
    const auto rows = expectedRows(foreign);
    // Fourteen subviews for seven rows: the button at index 2i and its icon at 2i + 1.
    ASSERT_EQ(scroll->subviews().size(), 2 * rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const RowLook& row = rows[i];
        // Names the row in every failure inside this loop.
        SCOPED_TRACE(row.outlet);
        auto button = std::dynamic_pointer_cast<UIFlatButton>(scroll->subviews()[2 * i]);
        ASSERT_TRUE(button);
        EXPECT_EQ(std::static_pointer_cast<NSObject>(button), screen->outlet(row.outlet));
        // Every button is 200 wide at x 60, so it is centred on the 320-point screen: 60 + 200 +
        // 60.
        EXPECT_EQ(button->frame(), CGRectMake(60, row.y, 200, 48));
        EXPECT_EQ(button->depth(), row.depth);
        EXPECT_EQ(button->titleForState(UIControlStateNormal), row.caption);
        EXPECT_EQ(button->backgroundImageForState(UIControlStateNormal), UIImage::imageNamed(row.background));
        EXPECT_EQ(button->showsTouchWhenHighlighted(), row.glow);
        EXPECT_EQ(button->titleLabel()->font()->pointSize(), 16);
        EXPECT_TRUE(button->titleLabel()->font()->isBold());
        expectColor(button->titleColorForState(UIControlStateNormal), 1, 1, 1, 1, "title");
        // The warm rows have an orange face. The others have a blue face; both have alpha 0. All
        // rows share the same side colour.
        if (row.warm) expectColor(button->faceColorForState(UIControlStateNormal), 243 / 255.0, 152 / 255.0, 0, 0, "face");
        else expectColor(button->faceColorForState(UIControlStateNormal), 86 / 255.0, 161 / 255.0, 217 / 255.0, 0, "face");
        expectColor(button->sideColorForState(UIControlStateNormal), 170 / 255.0, 105 / 255.0, 0, 0, "side");
        // The class-wide disabled look, though no row is ever disabled.
        expectColor(button->faceColorForState(UIControlStateDisabled), 0.75, 0.75, 0.75, 1, "disabled face");
        expectColor(button->sideColorForState(UIControlStateDisabled), 0.55, 0.55, 0.55, 1, "disabled side");
        EXPECT_TRUE(button->isEnabled());
        // There is one touch-down action and no touch-up-inside action. This is why the action
        // test can slide off a row and still expect it to fire.
        EXPECT_EQ(button->actionCountForControlEvents(UIControlEventTouchDown), 1u);
        EXPECT_EQ(button->actionCountForControlEvents(UIControlEventTouchUpInside), 0u);

        auto icon = std::dynamic_pointer_cast<UIImageView>(scroll->subviews()[2 * i + 1]);
        ASSERT_TRUE(icon);
        auto picture = UIImage::imageNamed(row.icon);
        ASSERT_TRUE(picture) << row.icon;
        EXPECT_EQ(icon->image(), picture);
        // The frame is the row's icon origin plus the picture's own size.
        EXPECT_EQ(icon->frame(), (CGRect{row.iconOrigin, picture->size()})) << "the icon has its picture's size";
    }
}

// The four cases cover both languages on both heights. Each case's name becomes its test-name
// suffix.
INSTANTIATE_TEST_SUITE_P(BothModesBothHeights, ShareRows,
                         ::testing::Values(ScreenCase{"English480", "en", 480}, ScreenCase{"English568", "en", 568},
                                           ScreenCase{"Chinese480", "zh-Hans", 480},
                                           ScreenCase{"Chinese568", "zh-Hans", 568}),
                         [](const auto& info) { return std::string(info.param.name); });

// What a touch on each row leads to, by language mode.
enum class Effect { AlbumPicture, ComposeSheet, ComponentPath, RatingLink, MailLink, StoreSheet };

// One row's touch in one language, the effect expected, and the service or network title expected
// (detail).
struct ActionCase {
    const char* name;
    const char* language;
    const char* outlet;
    Effect effect;
    const char* detail; // the compose sheet's service, or the network the sharing component asks to authorise
};

void PrintTo(const ActionCase& c, std::ostream* os) { *os << c.name; }

class ShareRowActions : public ::testing::TestWithParam<ActionCase> {};

TEST_P(ShareRowActions, FireOnTouchDownEvenWhenTheTouchSlidesOff) {
    const ActionCase& c = GetParam();
    ShareSession session({.language = c.language});
    auto screen = session.open();
    ASSERT_TRUE(screen);
    // Clears the log lines written while the screen was opening.
    session.clearLog();
    auto row = session.ui().findView(c.outlet);
    ASSERT_TRUE(row);
    // The launch is not run here, so only rows that go through the sharing component need it
    // connected.
    if (c.effect == Effect::ComponentPath) {
        // The sharing component set up as the launch does it, with the settings as shipped.
        session.connectSharingComponent();
    }

    // Down on the row, slide off it to the left margin, lift there.
    const CGPoint centre = UIDriver::centerOnScreen(row);
    session.ui().touchDown(centre);
    session.ui().touchMove({20, centre.y});
    session.ui().touchUp({20, centre.y});
    session.ui().advance(1);

    // Only the Save row puts a picture into the album folder. A missing album folder reads as
    // empty.
    const auto album = folderEntries(session.dataFolder() + "/album");
    auto sheet = std::dynamic_pointer_cast<SLComposeViewController>(session.presented());
    EXPECT_EQ(album.size(), c.effect == Effect::AlbumPicture ? 1u : 0u);
    EXPECT_EQ(sheet ? sheet->serviceType() : "", c.effect == Effect::ComposeSheet ? c.detail : "");
    if (c.effect == Effect::ComposeSheet) {
        // For the compose-sheet rows, the screen also keeps the presented sheet in
        // slComposerSheet.
        EXPECT_EQ(screen->slComposerSheet, sheet);
    }
    if (c.effect == Effect::ComponentPath) {
        // The first share on the network asks for authorisation.
        auto page = std::dynamic_pointer_cast<ShareAuthViewController>(session.ui().topViewController());
        // The authorisation page's title names the network, for example 新浪微博.
        EXPECT_EQ(page ? page->title() : "", c.detail);
    }
    const auto& links = session.openedLinks();
    if (c.effect == Effect::RatingLink) {
        // The session's default system version is "7.0", so the link expected is the one for that
        // version.
        EXPECT_EQ(links, std::vector<std::string>{ratingLinkForSystemVersion("7.0")});
    } else if (c.effect == Effect::MailLink) {
        // Exactly one link, starting with "mailto:"; rfind from position 0 is a prefix check.
        EXPECT_TRUE(links.size() == 1 && links[0].rfind("mailto:", 0) == 0);
    } else {
        EXPECT_TRUE(links.empty());
    }
    EXPECT_EQ(std::dynamic_pointer_cast<SKStoreProductViewController>(session.presented()) != nullptr,
              c.effect == Effect::StoreSheet);
    // No row shows an alert, whatever its effect.
    EXPECT_TRUE(session.alerts().empty());
}

// There are thirteen cases: all seven rows in English and six in Chinese, with no Chinese feedback
// case. In English, Sina Weibo and Twitter use compose sheets while Facebook goes through the
// component. In Chinese, the facebookbutton uses a Tencent Weibo compose sheet, while Sina Weibo
// and WeChat go through the component.
INSTANTIATE_TEST_SUITE_P(
    EveryRow, ShareRowActions,
    ::testing::Values(ActionCase{"EnglishSave", "en", "savebutton", Effect::AlbumPicture, ""},
                      ActionCase{"EnglishSinaWeibo", "en", "sinabutton", Effect::ComposeSheet, SLServiceTypeSinaWeibo},
                      ActionCase{"EnglishFacebook", "en", "facebookbutton", Effect::ComponentPath, "Facebook"},
                      ActionCase{"EnglishTwitter", "en", "twitterbutton", Effect::ComposeSheet, SLServiceTypeTwitter},
                      ActionCase{"EnglishRate", "en", "ratemebutton", Effect::RatingLink, ""},
                      ActionCase{"EnglishFeedback", "en", "feedbackbutton", Effect::MailLink, ""},
                      ActionCase{"EnglishMoreApps", "en", "mebutton", Effect::StoreSheet, ""},
                      ActionCase{"ChineseSave", "zh-Hans", "savebutton", Effect::AlbumPicture, ""},
                      ActionCase{"ChineseSinaWeibo", "zh-Hans", "sinabutton", Effect::ComponentPath, "新浪微博"},
                      ActionCase{"ChineseTencentWeibo", "zh-Hans", "facebookbutton", Effect::ComposeSheet,
                                 SLServiceTypeTencentWeibo},
                      ActionCase{"ChineseWeChat", "zh-Hans", "twitterbutton", Effect::ComponentPath, "微信"},
                      ActionCase{"ChineseRate", "zh-Hans", "ratemebutton", Effect::RatingLink, ""},
                      ActionCase{"ChineseMoreApps", "zh-Hans", "mebutton", Effect::StoreSheet, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShareScreen, EveryVisitMakesANewScreenThatCopiesThePictureOfThatMoment) {
    ShareSession session;
    auto first = session.open();
    ASSERT_TRUE(first);
    // Back on the editor, the first screen has been popped but is still held by first.
    session.back();
    auto later = UIImage::imageNamed("album.png");
    // Replaces the global picture only after the first screen has been left.
    GlobalData::shareData()->setShareImage(later);
    EXPECT_EQ(first->shareImage(), session.picture()) << "copied once, when its view loaded";
    auto second = session.open();
    ASSERT_TRUE(second);
    EXPECT_NE(first, second);
    // The second screen takes the picture as it is when the second screen opens.
    EXPECT_EQ(second->shareImage(), later);
}

} // namespace
