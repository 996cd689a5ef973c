// What the share screen's own rows do: save to the album, the rate prompt and rating link, the
// compose sheets, the feedback mail and the store sheet, and the rows used before any picture.
#include "tests/share/ShareSession.h"

#include "Vision/UIImageCVMatConverter.h"
#include "app/GlobalData.h"
#include "platform/components/ImagePickerController.h"
#include "platform/components/Outbox.h"
#include "platform/components/SLComposeViewController.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UITextView.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIStringDrawing.h"
#include "platform/graphics/UITextLayout.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>

namespace {

using Alerts = std::vector<std::pair<std::string, std::string>>;

// Pixel-exact comparison: the size and type must match, and the largest channel difference must be
// 0. The size and type are checked first, so cv::norm is only reached with matrices it can
// compare.
bool samePixels(const cv::Mat& a, const cv::Mat& b) {
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

// The text of the one post in the outbox; "" (and a failure) when there is not exactly one.
std::string postedText() {
    // Exactly one entry is expected. Any other count records a failure and returns "", so a
    // caller's comparison fails without reading a missing record.
    const auto entries = folderEntries(OutboxDirectory());
    EXPECT_EQ(entries.size(), 1u);
    if (entries.size() != 1) return "";
    auto record = std::dynamic_pointer_cast<NSDictionary>(
        NSPropertyListSerialization::readFromFile(OutboxDirectory() + "/" + entries[0] + "/post.plist"));
    EXPECT_TRUE(record);
    // A record that cannot be read and a record without a text key both give "".
    auto text = record ? record->objectForKeyAs<NSString>("text") : nullptr;
    return text ? text->string() : "";
}

// ---- Save to the album ----

TEST(SaveToAlbum, EachPressAddsOnePictureEqualToTheSharedOne) {
    ShareSession session;
    session.open();
    const std::string album = session.dataFolder() + "/album";
    const cv::Mat expected = UIImageCVMatConverter::cvMatFromUIImage(session.picture());
    std::vector<std::string> before;
    // After press n, the album folder holds n files and the library lists n pictures. The newest
    // is listed first and was not in the previous listing, so a press never replaces an earlier
    // file. Every saved file decodes to the shared picture.
    for (size_t press = 1; press <= 3; ++press) {
        session.ui().tap("savebutton");
        const auto files = folderEntries(album);
        ASSERT_EQ(files.size(), press) << "a new file per press, none replaced";
        // The photo library lists the newest picture first.
        const auto listed = PhotoAlbumPicturePaths();
        ASSERT_EQ(listed.size(), press);
        EXPECT_EQ(std::count(before.begin(), before.end(), listed.front()), 0);
        before = listed;
        for (const auto& name : files) {
            EXPECT_EQ(name.substr(name.size() - 4), ".png");
            cv::Mat saved = cv::imread(album + "/" + name, cv::IMREAD_COLOR);
            ASSERT_FALSE(saved.empty()) << name;
            // imread gives BGR order. It is turned into RGB before comparing, since the
            // converter's matrix is expected in that order.
            cv::cvtColor(saved, saved, cv::COLOR_BGR2RGB);
            EXPECT_TRUE(samePixels(saved, expected)) << name;
        }
    }
    EXPECT_TRUE(session.alerts().empty()) << "saving is silent";
    // Saving leaves the share scene on top; no sheet or alert replaces it.
    EXPECT_EQ(session.ui().topViewController()->storyboardIdentifier(), "share");
}

TEST(SaveToAlbum, AnAlbumThatCannotBeWrittenLeavesALogLineAndTheScreenWorking) {
    ShareSession session;
    session.open();
    // A file where the album folder should be: nothing can be made inside it.
    createDirectoryAtPath(session.dataFolder());
    std::ofstream(session.dataFolder() + "/album") << "not a folder";
    session.ui().tap("savebutton");
    EXPECT_TRUE(session.logContains("Photo album: the picture was not saved")) ;
    EXPECT_TRUE(session.alerts().empty());
    // Removing the blocking file is enough. The next press makes the folder and saves one picture,
    // with no restart of the screen.
    std::remove((session.dataFolder() + "/album").c_str());
    session.ui().tap("savebutton");
    EXPECT_EQ(folderEntries(session.dataFolder() + "/album").size(), 1u) << "the row works again";
}

// ---- Rows used before any picture was made ----

TEST(NoPictureYet, PictureRowsSayWhyAndWriteNothingWhileTheOthersWork) {
    // Without a picture, the save, Sina and Twitter rows each raise one alert with an empty title
    // and the localised message, and present nothing. Facebook has no row, so its operation is
    // called directly and must alert the same way.
    ShareSession session({.withPicture = false});
    auto screen = session.open();
    const std::string message = NSLocalizedString("noshareimage");
    for (const char* row : {"savebutton", "sinabutton", "twitterbutton"}) {
        SCOPED_TRACE(row);
        session.ui().tap(row);
        EXPECT_EQ(session.alerts(), (Alerts{{"", message}}));
        EXPECT_FALSE(session.presented());
        session.ui().answerAlert(0);
    }
    screen->sendtoFacebook();
    EXPECT_EQ(session.alerts().size(), 1u);
    session.ui().answerAlert(0);
    EXPECT_TRUE(folderEntries(session.dataFolder() + "/album").empty());
    EXPECT_TRUE(folderEntries(OutboxDirectory()).empty());

    // The rate and store rows do not need a picture. One opens one link, and the other presents
    // the store sheet.
    session.ui().tap("ratemebutton");
    EXPECT_EQ(session.openedLinks().size(), 1u);
    session.ui().tap("mebutton");
    session.ui().advance(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<SKStoreProductViewController>(session.presented()));
}

// ---- Rate prompt ----

struct PromptCase {
    const char* name;
    // What the person does at each opening: 'L' later, 'G' go, 'R' no answer but the rate row;
    // '-' no prompt expected (then nothing is done).
    std::string openings;
};

void PrintTo(const PromptCase& c, std::ostream* os) { *os << c.name; }

class RatePrompt : public ::testing::TestWithParam<PromptCase> {};

// With the prompt due from the start, each opening in the string opens the share screen afresh.
// session.back between openings makes the next open a new appearance.
TEST_P(RatePrompt, ShowsOnEachOpeningUntilThePersonHasGoneToTheRatingPage) {
    const PromptCase& c = GetParam();
    ShareSession session({.ratePromptDue = true});
    for (size_t i = 0; i < c.openings.size(); ++i) {
        SCOPED_TRACE("opening " + std::to_string(i + 1));
        auto screen = session.open();
        ASSERT_TRUE(screen);
        const char answer = c.openings[i];
        auto alert = session.ui().topAlert();
        // A prompt must appear exactly when the planned answer is not '-'. A prompt that is
        // missing, or one that is unexpected, stops this opening.
        ASSERT_EQ(alert != nullptr, answer != '-');
        if (alert) {
            EXPECT_EQ(alert->title(), NSLocalizedString("ratetitle"));
            EXPECT_EQ(alert->message(), NSLocalizedString("ratecontent"));
            EXPECT_EQ(alert->buttonTitleAtIndex(0), NSLocalizedString("ratelater"));
            EXPECT_EQ(alert->buttonTitleAtIndex(1), NSLocalizedString("go"));
            EXPECT_EQ(alert->delegate(), screen);
            auto box = alert->boxColor(), group = UIColor::groupTableViewBackgroundColor();
            ASSERT_TRUE(box);
            // The box colour is compared channel by channel with the grouped table background,
            // rather than as one colour object.
            EXPECT_EQ((std::array{box->red(), box->green(), box->blue(), box->alpha()}),
                      (std::array{group->red(), group->green(), group->blue(), group->alpha()}));
            // Made last: the rows and the scroll view are all there behind it.
            EXPECT_EQ(screen->scrollView()->subviews().size(), 14u);
            const size_t linksBefore = session.openedLinks().size();
            // Button 1 ("go") must open one link, and button 0 ("later") none. For 'R' the alert
            // is answered with later, and then the rate row is tapped.
            session.ui().answerAlert(answer == 'G' ? 1 : 0);
            EXPECT_EQ(session.openedLinks().size(), linksBefore + (answer == 'G' ? 1 : 0));
            if (answer == 'R') session.ui().tap("ratemebutton");
        }
        auto defaults = NSUserDefaults::standardUserDefaults();
        // Every opening records that the share screen was launched, whatever the answer.
        EXPECT_TRUE(defaults->boolForKey(kShareEverLaunchedKey));
        session.back();
    }
}

// "LLL" is asked at all three openings. "LG--" stops after Go at the second opening, and "R--"
// stops after the rate row at the first.
INSTANTIATE_TEST_SUITE_P(Openings, RatePrompt,
                         ::testing::Values(PromptCase{"LaterKeepsAsking", "LLL"}, PromptCase{"GoEndsIt", "LG--"},
                                           PromptCase{"TheRateRowEndsItToo", "R--"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RatingLink, FollowsTheSystemVersion) {
    const std::string page = "itms-apps://itunes.apple.com/app/id900000001";
    const std::string reviews =
        "itms-apps://ax.itunes.apple.com/WebObjects/MZStore.woa/wa/viewContentsUserReviews?type=Purple+Software&id=900000001";
    // Versions below 7, and strings that are not version numbers ("" and "beta"), get the reviews
    // link; 7.0 and above get the app page. The 10.x cases need a numeric comparison, since as
    // text "10" sorts before "7".
    const std::pair<const char*, std::string> cases[] = {
        {"6.1.3", reviews}, {"6.9", reviews}, {"7.0", page}, {"7.0.4", page}, {"7.1.2", page}, {"10.0", page},
        {"10.3", page},     {"", reviews},    {"beta", reviews},
    };
    for (const auto& [version, link] : cases) {
        SCOPED_TRACE(version);
        ShareSession session({.systemVersion = version});
        session.open();
        session.ui().tap("ratemebutton");
        EXPECT_EQ(session.openedLinks(), std::vector<std::string>{link});
        // Following the link from the row never sets the rate-prompt key.
        EXPECT_FALSE(NSUserDefaults::standardUserDefaults()->boolForKey(kShareRatePromptKey));
    }
}

// ---- Compose sheets ----

struct SheetCase {
    const char* name;
    const char* row;          // nullptr: no row, the operation is called
    std::string service;
    std::string text;
    std::vector<std::string> links;
    std::string title;
    std::pair<std::string, std::string> doneAlert;
};

void PrintTo(const SheetCase& c, std::ostream* os) { *os << c.name; }

std::vector<SheetCase> sheetCases() {
    const std::string share = "https://brambleworks.example/pellora";
    const std::string download = "https://brambleworks.example/pellora/download";
    // Sina Weibo carries two links, download first, and a title. Twitter and Facebook have an
    // empty title, which post.plist may leave out. doneAlert is the title and message shown after
    // a post.
    return {
        {"Twitter", "twitterbutton", SLServiceTypeTwitter, "Brambleworks", {share}, "", {"Twitter Message", "Post Successfull"}},
        {"SinaWeibo", "sinabutton", SLServiceTypeSinaWeibo, "#Pellora#", {download, share}, "来自Pellora", {"微博信息", "发送成功"}},
        {"Facebook", nullptr, SLServiceTypeFacebook, share, {download}, "", {"Facebook Message", "Post Successfull"}},
    };
}

class ComposeSheets : public ::testing::TestWithParam<SheetCase> {
protected:
    // Reuses the share screen when it is on top, or else opens it. It then taps the row, or calls
    // sendtoFacebook when there is none, and checks that the screen holds the presented sheet in
    // slComposerSheet.
    std::shared_ptr<SLComposeViewController> openSheet(ShareSession& session) {
        auto screen = std::dynamic_pointer_cast<IntroductionViewController>(session.ui().topViewController());
        if (!screen) screen = session.open();
        if (GetParam().row) session.ui().tap(GetParam().row);
        else screen->sendtoFacebook();
        session.ui().advance(1);
        auto sheet = std::dynamic_pointer_cast<SLComposeViewController>(session.presented());
        if (sheet) {
            EXPECT_EQ(screen->slComposerSheet, sheet);
        }
        return sheet;
    }
};

TEST_P(ComposeSheets, CarryTheTextPictureLinksAndTitle) {
    const SheetCase& c = GetParam();
    ShareSession session;
    auto sheet = openSheet(session);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->serviceType(), c.service);
    EXPECT_EQ(sheet->initialText(), c.text);
    EXPECT_EQ(sheet->images(), std::vector<std::shared_ptr<UIImage>>{session.picture()});
    std::vector<std::string> links;
    for (const auto& url : sheet->urls()) links.push_back(url->absoluteString());
    EXPECT_EQ(links, c.links);
    EXPECT_EQ(sheet->title(), c.title);
    // What the person sees on it.
    EXPECT_TRUE(session.ui().find(SLComposeViewController::serviceDisplayName(c.service)));
    EXPECT_TRUE(session.ui().find(c.text));
    for (const auto& link : c.links) EXPECT_TRUE(session.ui().find(link)) << link;
    auto pictureView = std::dynamic_pointer_cast<UIImageView>(sheet->outlet("pictureView"));
    ASSERT_TRUE(pictureView);
    EXPECT_EQ(pictureView->image(), session.picture());
    maybeScreenshot(session, std::string("compose-") + c.name + ".png");
}

// Cancel closes the sheet with no alert, no outbox entry and only the completion log line. Post
// gives that same single log line, one alert, and one entry whose name holds "-" plus the service,
// with exactly picture.png and post.plist inside.
TEST_P(ComposeSheets, PostGivesOneAlertAndOneOutboxEntryCancelNeither) {
    const SheetCase& c = GetParam();
    ShareSession session;
    auto sheet = openSheet(session);
    ASSERT_TRUE(sheet);
    session.clearLog();
    session.ui().tap("cancelButton");
    session.ui().advance(1);
    EXPECT_FALSE(session.presented());
    EXPECT_TRUE(session.alerts().empty());
    EXPECT_TRUE(folderEntries(OutboxDirectory()).empty());
    EXPECT_EQ(session.log(), std::vector<std::string>{"start completion block"});

    sheet = openSheet(session);
    ASSERT_TRUE(sheet);
    session.clearLog();
    session.ui().tap("postButton");
    session.ui().advance(1);
    EXPECT_FALSE(session.presented()) << "the sheet takes itself down";
    EXPECT_EQ(session.alerts(), (Alerts{c.doneAlert}));
    EXPECT_EQ(session.log(), std::vector<std::string>{"start completion block"});
    const auto entries = folderEntries(OutboxDirectory());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_NE(entries[0].find("-" + c.service), std::string::npos) << entries[0];
    const std::string entry = OutboxDirectory() + "/" + entries[0];
    EXPECT_EQ(folderEntries(entry), (std::vector<std::string>{"picture.png", "post.plist"}));
    auto record = std::dynamic_pointer_cast<NSDictionary>(NSPropertyListSerialization::readFromFile(entry + "/post.plist"));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->objectForKeyAs<NSString>("service")->string(), c.service);
    EXPECT_EQ(record->objectForKeyAs<NSString>("text")->string(), c.text);
    EXPECT_EQ(record->objectForKeyAs<NSString>("picture")->string(), "picture.png");
    auto title = record->objectForKeyAs<NSString>("title");
    // A missing title key compares as "", which matches the empty titles of Twitter and Facebook.
    EXPECT_EQ(title ? title->string() : "", c.title);
    std::vector<std::string> links;
    for (const auto& item : record->objectForKeyAs<NSArray>("links")->items())
        links.push_back(std::dynamic_pointer_cast<NSString>(item)->string());
    EXPECT_EQ(links, c.links);
    cv::Mat posted = cv::imread(entry + "/picture.png", cv::IMREAD_COLOR);
    ASSERT_FALSE(posted.empty());
    cv::cvtColor(posted, posted, cv::COLOR_BGR2RGB);
    EXPECT_TRUE(samePixels(posted, UIImageCVMatConverter::cvMatFromUIImage(session.picture())));
    session.ui().answerAlert(0);
}

TEST_P(ComposeSheets, TheTextHasFocusAndWhatIsTypedIsPosted) {
    const SheetCase& c = GetParam();
    ShareSession session;
    auto sheet = openSheet(session);
    ASSERT_TRUE(sheet);
    auto text = std::dynamic_pointer_cast<UITextView>(sheet->outlet("textView"));
    ASSERT_TRUE(text);
    EXPECT_EQ(session.ui().focusedTextInput(), text) << "the text has focus as the sheet appears";
    EXPECT_EQ(text->selectedRange(), (std::pair<size_t, size_t>{c.text.size(), c.text.size()})) << "the caret at its end";
    // After the backspace removes the final '>', the post is the initial text plus " 测试 <typed".
    // For Twitter that is "Brambleworks 测试 <typed". The Chinese and the angle bracket check that
    // the text is kept as typed.
    session.ui().typeText(" 测试 <typed>");
    session.ui().pressKey(UIKey::Backspace);
    maybeScreenshot(session, std::string("compose-typed-") + c.name + ".png");
    session.ui().tap("postButton");
    session.ui().advance(1);
    EXPECT_EQ(postedText(), c.text + " 测试 <typed");
}

INSTANTIATE_TEST_SUITE_P(ThreeServices, ComposeSheets, ::testing::ValuesIn(sheetCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Cancelling the Twitter sheet and then asking for Weibo leaves the screen holding a new sheet for
// Sina Weibo, not the first one.
TEST(ComposeSheetsHeld, ANewSheetReplacesTheOneHeld) {
    ShareSession session;
    auto screen = session.open();
    screen->sendtotwitter();
    auto first = screen->slComposerSheet;
    session.ui().advance(1);
    session.ui().tap("cancelButton");
    session.ui().advance(1);
    screen->sendtoWeibo();
    ASSERT_TRUE(screen->slComposerSheet);
    EXPECT_NE(screen->slComposerSheet, first);
    EXPECT_EQ(screen->slComposerSheet->serviceType(), SLServiceTypeSinaWeibo);
}

// The Weibo request while Twitter's sheet is up is refused by the platform, with a log line, yet
// slComposerSheet is replaced. Posting from the sheet on screen still writes a Twitter entry and
// shows Twitter's alert.
TEST(ComposeSheetsHeld, ASheetAskedForWhileOneIsUpIsNotShownAndTheFirstStillPosts) {
    ShareSession session;
    auto screen = session.open();
    session.ui().tap("twitterbutton");
    session.ui().advance(1);
    auto twitter = std::dynamic_pointer_cast<SLComposeViewController>(session.presented());
    ASSERT_TRUE(twitter);
    screen->sendtoWeibo();
    session.ui().advance(1);
    EXPECT_EQ(session.presented(), twitter) << "the platform presents one sheet at a time";
    EXPECT_TRUE(session.logContains("which is already presenting"));
    ASSERT_TRUE(screen->slComposerSheet);
    EXPECT_EQ(screen->slComposerSheet->serviceType(), SLServiceTypeSinaWeibo) << "the field holds the newest sheet";
    session.ui().tap("postButton");
    session.ui().advance(1);
    EXPECT_EQ(session.alerts(), (Alerts{{"Twitter Message", "Post Successfull"}}));
    const auto entries = folderEntries(OutboxDirectory());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_NE(entries[0].find("-twitter"), std::string::npos);
}

// A blocked outbox gives a "Cannot Post" alert and a log line, keeps the sheet with its typed
// text, and runs no completion. Once the blocking file is removed, Post sends "Brambleworks" plus
// " again".
TEST(ComposeSheetsHeld, APostThatCannotBeWrittenSaysSoAndTheSheetStaysToTryAgain) {
    ShareSession session;
    session.open();
    session.ui().tap("twitterbutton");
    session.ui().advance(1);
    auto sheet = session.presented();
    session.ui().typeText(" again");
    createDirectoryAtPath(session.dataFolder());
    std::ofstream(OutboxDirectory()) << "not a folder";
    session.clearLog();
    session.ui().tap("postButton");
    session.ui().advance(1);
    const auto alerts = session.alerts();
    ASSERT_EQ(alerts.size(), 1u) << "the person is told";
    EXPECT_EQ(alerts[0].first, "Cannot Post");
    EXPECT_NE(alerts[0].second.find("The post to Twitter was not sent: "), std::string::npos) << alerts[0].second;
    EXPECT_TRUE(session.logContains("Outbox: the twitter post could not be written"));
    EXPECT_EQ(session.presented(), sheet) << "not closed as if cancelled";
    EXPECT_FALSE(session.logContains("start completion block")) << "no result yet";

    // Once the outbox can be written, Post sends what the sheet still holds.
    session.ui().answerAlert(0);
    std::remove(OutboxDirectory().c_str());
    session.ui().tap("postButton");
    session.ui().advance(1);
    EXPECT_FALSE(session.presented());
    EXPECT_EQ(session.alerts(), (Alerts{{"Twitter Message", "Post Successfull"}}));
    EXPECT_EQ(postedText(), "Brambleworks again");
}

// ---- The compose sheet's text beside the picture ----

// The text laid out at the width the sheet's text view gives it, as a label would set it.
CGSize laidOut(const std::shared_ptr<UITextView>& view) {
    // Measures the view's text in its own font, with unlimited lines and word wrap, at the text
    // container width. It then adds the inset above and below, so the height compares with the
    // view's content size.
    UITextStyle style;
    style.font = view->font();
    style.numberOfLines = 0;
    style.lineBreakMode = NSLineBreakByWordWrapping;
    const CGSize size = UITextMeasure(view->text(), style, view->textContainerWidth());
    return {size.width, size.height + 2 * UITextView::kTextInset};
}

TEST(ComposeSheetText, TheTencentWeiboSheetDrawsItsWholeLinkBesideThePicture) {
    ShareSession session({.language = "zh-Hans"});
    session.open();
    session.ui().tap("facebookbutton");  // row 3: Tencent Weibo's system sheet on 7.0
    session.ui().advance(1);
    auto sheet = std::dynamic_pointer_cast<SLComposeViewController>(session.presented());
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->serviceType(), SLServiceTypeTencentWeibo);
    auto text = std::dynamic_pointer_cast<UITextView>(sheet->outlet("textView"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), "https://brambleworks.example/pellora");
    text->resignFirstResponder();  // no caret in the picture
    session.ui().runUntilIdle();

    // Beside the picture the link takes more than one line, and every line fits the frame.
    const CGSize whole = laidOut(text);
    // Taller than two lines of the font, including the insets, yet no taller than the view: the
    // whole link fits without scrolling, with the offset at 0.
    EXPECT_GT(whole.height, 2 * text->font()->lineHeight());
    EXPECT_LE(whole.height, text->bounds().size.height);
    EXPECT_NEAR(text->contentSize().height, whole.height, 1);
    EXPECT_EQ(text->contentOffset().y, 0);
    maybeScreenshot(session, "compose-tencent-zh.png");

    // The last line is drawn: ink where it lies inside the field.
    const UITextLayout layout(text->text(), text->font(), text->textContainerWidth());
    const CGRect last = layout.caretRectForIndex(text->text().size());
    const CGRect band = text->convertRect_toView(
        CGRectMake(UITextView::kTextInset, UITextView::kTextInset + last.origin.y, last.origin.x, last.size.height), nullptr);
    // The band must lie inside the field as seen in the window. Otherwise the ink count below
    // would measure pixels that do not belong to the text.
    ASSERT_LE(CGRectGetMaxY(band), CGRectGetMaxY(text->convertRect_toView(text->bounds(), nullptr)));
    auto picture = session.ui().snapshot();
    const CGImageRef& bitmap = picture->CGImage();
    const CGFloat scale = picture->scale();
    int ink = 0;
    // The band is scanned in device pixels, since the point coordinates are multiplied by the
    // snapshot scale. Each pixel is 4 bytes. A pixel counts as ink when its first three channels
    // are all below 140, so the channel order does not matter. More than 40 such pixels must be
    // found.
    for (int y = static_cast<int>(band.origin.y * scale); y < static_cast<int>(CGRectGetMaxY(band) * scale); ++y) {
        for (int x = static_cast<int>(band.origin.x * scale); x < static_cast<int>(CGRectGetMaxX(band) * scale); ++x) {
            const uint8_t* p = bitmap->bytes() + y * bitmap->bytesPerRow() + x * 4;
            if (p[0] < 140 && p[1] < 140 && p[2] < 140) ++ink;
        }
    }
    EXPECT_GT(ink, 40) << "the link's last line is on screen";
}

// The sheet is built directly with 30 added words, so its text is taller than the field. The view
// must measure it at its drawn width and scroll to its bottom, which is the whole height minus the
// field height, so that the caret at the end stays inside the bounds.
TEST(ComposeSheetText, ALongTextScrollsInsideItsFieldToItsLastLine) {
    ShareSession session;
    auto screen = session.open();
    std::string text = "A rocket in a meadow, cut out and blended:";
    for (int i = 0; i < 30; ++i) text += " word" + std::to_string(i);
    auto sheet = SLComposeViewController::composeViewControllerForServiceType(SLServiceTypeTwitter);
    sheet->setInitialText(text);
    sheet->addImage(session.picture());
    screen->presentViewController_animated_completion(sheet, true, nullptr);
    session.ui().advance(1);
    auto view = std::dynamic_pointer_cast<UITextView>(sheet->outlet("textView"));
    ASSERT_TRUE(view);
    const CGSize whole = laidOut(view);
    EXPECT_GT(whole.height, view->bounds().size.height) << "taller than its field";
    EXPECT_NEAR(view->contentSize().height, whole.height, 1) << "measured at the width it is drawn at";
    EXPECT_NEAR(view->contentOffset().y, whole.height - view->bounds().size.height, 1)
        << "scrolled to the caret at its end";
    EXPECT_LE(CGRectGetMaxY(view->caretRect()), CGRectGetMaxY(view->bounds()));
    maybeScreenshot(session, "compose-long.png");
}

} // namespace
