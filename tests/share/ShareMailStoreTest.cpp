// The feedback mail (composer or mail link) and the store sheet of the share screen.
#include "tests/share/ShareSession.h"

#include "platform/components/Outbox.h"
#include "platform/components/UIFlatButton.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UITextView.h"
#include "tests/tools/PythonCheck.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

namespace {

using Alerts = std::vector<std::pair<std::string, std::string>>;

constexpr const char* kSender = "me@home.example";

NSDictionary senderSettings(const std::string& sender) {
    NSDictionary settings;
    settings.setObject_forKey(std::make_shared<NSDictionary>(NSDictionary{{"SenderAddress", NSString::stringWithString(sender)}}),
                              "MailComposer");
    return settings;
}

// Reads an .eml file with Python's standard mail parser: subject, recipient, content type and
// the decoded body, one per line (the body last, on the lines that remain).
std::string parsedByPython(const std::string& path) {
    return pythonOutput("import sys, email, email.policy\n"
                        "m = email.message_from_binary_file(open(sys.argv[1], \"rb\"), policy=email.policy.default)\n"
                        "print(m[\"subject\"]); print(m[\"to\"]); print(m.get_content_type()); "
                        "print(bool(m[\"date\"]), bool(m[\"message-id\"]))\n"
                        "print(m.get_content(), end=\"\")",
                        path);
}

// The path of the one message in the folder; "" (and a failure) when there is not exactly one.
std::string theMessageIn(const std::string& folder) {
    const auto files = folderEntries(folder);
    EXPECT_EQ(files.size(), 1u) << folder;
    return files.size() == 1 ? folder + "/" + files[0] : "";
}

TEST(FeedbackMail, WithoutASenderTheMailLinkOpens) {
    ShareSession session;
    session.open();
    EXPECT_FALSE(MFMailComposeViewController::canSendMail());
    session.ui().tap("feedbackbutton");
    EXPECT_FALSE(session.presented());
    EXPECT_EQ(session.openedLinks(),
              std::vector<std::string>{"mailto:support@brambleworks.example?subject=my%20email!&body=email%20body!"});
}

// The mail link's address comes from a settings file: only a plain address goes into the link,
// encoded so that it can add no parameter; anything else opens nothing and says why.
TEST(FeedbackMail, TheMailLinkTakesOnlyAPlainAddress) {
    const std::pair<std::string, std::string> cases[] = {
        {"a?attach=/etc/passwd&x@b.example",
         "mailto:a%3Fattach%3D%2Fetc%2Fpasswd%26x@b.example?subject=my%20email!&body=email%20body!"},
        {"a@b.example?attach=/etc/passwd&cc=x@y.example&", ""},
        {"a@b.example?attach=/etc/passwd", ""},
        {std::string(65, 'a') + "@b.example", ""},
        {"", ""},
    };
    for (const auto& [address, link] : cases) {
        SCOPED_TRACE(address);
        ShareSession session;
        session.writeUserSettings(NSDictionary{{"ShareMailLinkAddress", NSString::stringWithString(address)}});
        session.open();
        session.ui().tap("feedbackbutton");
        EXPECT_FALSE(session.presented());
        if (link.empty()) {
            EXPECT_TRUE(session.openedLinks().empty());
            EXPECT_TRUE(session.logContains("Feedback: the mail link's address setting is not a plain mail address"));
        } else {
            EXPECT_EQ(session.openedLinks(), std::vector<std::string>{link});
        }
    }
}

// A feedback address past the mail standards' limits is refused as a forged field is: the
// composer shows it, Send fails and nothing is written.
TEST(FeedbackMail, AnAddressPastTheStandardsLimitsFailsToSend) {
    ShareSession session;
    NSDictionary settings = senderSettings(kSender);
    const std::string address = std::string(50000, 'a') + "@brambleworks.example";
    settings.setObject_forKey(NSString::stringWithString(address), "ShareFeedbackAddress");
    session.writeUserSettings(settings);
    session.open();
    session.ui().tap("feedbackbutton");
    session.ui().advance(1);
    auto composer = std::dynamic_pointer_cast<MFMailComposeViewController>(session.presented());
    ASSERT_TRUE(composer);
    EXPECT_EQ(composer->toRecipients(), std::vector<std::string>{address});
    maybeScreenshot(session, "mail-long-address.png");
    session.ui().tap("sendButton");
    session.ui().advance(1);
    EXPECT_FALSE(session.presented());
    EXPECT_EQ(session.alerts(), (Alerts{{"", NSLocalizedString("mailmailsendfailed")}}));
    EXPECT_TRUE(folderEntries(session.dataFolder() + "/outbox/mail").empty());
}

struct ResultCase {
    const char* name;
    const char* button;
    const char* alertKey;  // nullptr: no alert
    const char* folder;    // where the message lands, relative to the data folder; nullptr: nowhere
    bool breakFolder;      // a file stands where the folder should be
};

void PrintTo(const ResultCase& c, std::ostream* os) { *os << c.name; }

class ComposerResults : public ::testing::TestWithParam<ResultCase> {};

TEST_P(ComposerResults, ShowTheirAlertAndCloseTheComposer) {
    const ResultCase& c = GetParam();
    ShareSession session;
    session.writeUserSettings(senderSettings(kSender));
    auto screen = session.open();
    EXPECT_TRUE(MFMailComposeViewController::canSendMail());
    session.ui().tap("feedbackbutton");
    session.ui().advance(1);
    auto composer = std::dynamic_pointer_cast<MFMailComposeViewController>(session.presented());
    ASSERT_TRUE(composer);
    EXPECT_TRUE(session.openedLinks().empty());
    EXPECT_EQ(composer->subject(), NSLocalizedString("feedback"));
    // The subject is the feedback row's caption.
    EXPECT_EQ(composer->subject(), screen->feedbackbutton->titleForState(UIControlStateNormal));
    EXPECT_EQ(composer->toRecipients(), std::vector<std::string>{"feedback@brambleworks.example"});
    EXPECT_EQ(composer->messageBody(), NSLocalizedString("emailbody"));
    EXPECT_TRUE(composer->isHTML());
    maybeScreenshot(session, std::string("mail-") + c.name + ".png");

    if (c.breakFolder) {
        createDirectoryAtPath(session.dataFolder());
        std::ofstream(session.dataFolder() + "/outbox") << "not a folder";
    }
    session.ui().tap(c.button);
    session.ui().advance(1);
    EXPECT_FALSE(session.presented()) << "closed whatever the result";
    if (c.alertKey) EXPECT_EQ(session.alerts(), (Alerts{{"", NSLocalizedString(c.alertKey)}}));
    else EXPECT_TRUE(session.alerts().empty());
    if (c.folder) {
        const std::string message = theMessageIn(session.dataFolder() + "/" + c.folder);
        ASSERT_FALSE(message.empty());
        EXPECT_TRUE(message.ends_with(".eml")) << message;
        EXPECT_EQ(parsedByPython(message),
                  NSLocalizedString("feedback") + "\nfeedback@brambleworks.example\ntext/html\nTrue True\n" +
                      NSLocalizedString("emailbody"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryResult, ComposerResults,
    ::testing::Values(ResultCase{"Cancel", "cancelButton", nullptr, nullptr, false},
                      ResultCase{"Save", "saveButton", "mailsavesucess", "drafts", false},
                      ResultCase{"Send", "sendButton", "mailsendsucess", "outbox/mail", false},
                      ResultCase{"SendFails", "sendButton", "mailmailsendfailed", nullptr, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The composer of a session with a sender, shown.
std::shared_ptr<MFMailComposeViewController> openComposer(ShareSession& session) {
    session.writeUserSettings(senderSettings(kSender));
    session.open();
    session.ui().tap("feedbackbutton");
    session.ui().advance(1);
    return std::dynamic_pointer_cast<MFMailComposeViewController>(session.presented());
}

// Sends what the composer holds, which reports success; the path of the message it wrote.
std::string sendTheMessage(ShareSession& session) {
    session.ui().tap("sendButton");
    session.ui().advance(1);
    EXPECT_EQ(session.alerts(), (Alerts{{"", NSLocalizedString("mailsendsucess")}}));
    return theMessageIn(session.dataFolder() + "/outbox/mail");
}

TEST(FeedbackMail, AChineseSubjectSurvivesAsAnEncodedWord) {
    ShareSession session({.language = "zh-Hans"});
    openComposer(session);
    session.ui().tap("sendButton");
    const std::string message = theMessageIn(session.dataFolder() + "/outbox/mail");
    ASSERT_FALSE(message.empty());
    const std::string raw = readFileContents(message).value_or("");
    EXPECT_NE(raw.find("Subject: =?UTF-8?B?"), std::string::npos);
    EXPECT_EQ(raw.find("意见反馈"), std::string::npos) << "no raw UTF-8 in the headers";
    EXPECT_EQ(parsedByPython(message).substr(0, std::string("意见反馈\n").size()), "意见反馈\n");
}

TEST(FeedbackMail, WhatIsTypedIsWhatIsSentWithTheBodyEscaped) {
    ShareSession session;
    auto composer = openComposer(session);
    ASSERT_TRUE(composer);
    auto body = std::dynamic_pointer_cast<UITextView>(composer->outlet("bodyView"));
    ASSERT_TRUE(body);
    EXPECT_EQ(body->text(), "Hello,\nhere is what I think of Pellora:\n") << "the HTML body as a person reads it";
    EXPECT_EQ(session.ui().focusedTextInput(), body) << "the body has focus as the composer appears";
    session.ui().typeText("<script>alert('x')</script> & 好");

    session.ui().tap("subjectField");
    std::dynamic_pointer_cast<UITextField>(composer->outlet("subjectField"))->selectAll();
    session.ui().typeText("Pellora 反馈");
    EXPECT_EQ(composer->headingLabel()->text(), "Pellora 反馈") << "the heading follows the subject";
    session.ui().tap("toField");
    std::dynamic_pointer_cast<UITextField>(composer->outlet("toField"))->selectAll();
    session.ui().typeText(" a@example.org,b@example.org ");
    maybeScreenshot(session, "mail-typed.png");

    const std::string message = sendTheMessage(session);
    ASSERT_FALSE(message.empty());
    EXPECT_EQ(parsedByPython(message),
              "Pellora 反馈\na@example.org, b@example.org\ntext/html\nTrue True\n"
              "<p>Hello,</p><p>here is what I think of Pellora:</p>"
              "<p>&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; 好</p>");
}

struct PastedLines {
    const char* field;
    const char* pasted;
    int line;             // of Python's reading: 0 the subject, 1 the recipients
    const char* header;   // as Python's mail parser reads it
};

void PrintTo(const PastedLines& c, std::ostream* os) { *os << c.field; }

class HeaderLineBreaks : public ::testing::TestWithParam<PastedLines> {};

// A field is one line: text pasted with line breaks in it goes out on one header line, and
// nothing after a break can become a header of its own.
TEST_P(HeaderLineBreaks, PastedIntoAFieldForgeNoHeader) {
    const PastedLines& c = GetParam();
    ShareSession session;
    auto composer = openComposer(session);
    ASSERT_TRUE(composer);
    session.ui().tap(c.field);
    std::dynamic_pointer_cast<UITextField>(composer->outlet(c.field))->selectAll();
    session.ui().typeText(c.pasted);
    const std::string message = sendTheMessage(session);
    ASSERT_FALSE(message.empty());
    std::istringstream parsed(parsedByPython(message));
    std::string header;
    for (int i = 0; i <= c.line; ++i) std::getline(parsed, header);
    EXPECT_EQ(header, c.header);
    EXPECT_EQ(readFileContents(message).value_or("").find("\nBcc:"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, HeaderLineBreaks,
    ::testing::Values(PastedLines{"subjectField", "Hi\r\nBcc: everyone@example.org", 0, "Hi Bcc: everyone@example.org"},
                      PastedLines{"toField", "a@example.org,\n\r\nb@example.org\r", 1, "a@example.org, b@example.org"}));

// ---- Escape on the share screen's sheets ----

struct EscapeCase {
    const char* name;
    const char* row;
    int escapes;            // the sheets with text: the first leaves the text
    bool withSender;
};

void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.name; }

class EscapeOnSheets : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeOnSheets, IsTheirCancel) {
    const EscapeCase& c = GetParam();
    ShareSession session;
    if (c.withSender) session.writeUserSettings(senderSettings(kSender));
    auto screen = session.open();
    session.ui().tap(c.row);
    session.ui().runUntilIdle();
    session.ui().advance(1);
    ASSERT_TRUE(session.presented());
    for (int i = 1; i < c.escapes; ++i) {
        session.ui().pressEscape();
        EXPECT_TRUE(session.presented()) << "the first Escape only leaves the text";
        EXPECT_FALSE(session.ui().focusedTextInput());
    }
    session.ui().pressEscape();
    session.ui().advance(1);
    EXPECT_FALSE(session.presented());
    EXPECT_EQ(session.ui().topViewController(), screen);
    EXPECT_TRUE(session.alerts().empty()) << "cancelled, as Cancel would";
    EXPECT_TRUE(folderEntries(OutboxDirectory()).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Sheets, EscapeOnSheets,
    ::testing::Values(EscapeCase{"ComposeSheet", "twitterbutton", 2, false},
                      EscapeCase{"MailComposer", "feedbackbutton", 2, true},
                      EscapeCase{"StoreSheet", "mebutton", 1, false},
                      EscapeCase{"MorePicker", "More", 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Store sheet ----

TEST(StoreSheet, ShowsNothingUntilTheStoreAnswersThenTheItemWithClose) {
    ShareSession session;
    auto screen = session.open();
    // The row fires; until the run loop has had its next pass the store has not answered.
    screen->mebutton->sendActionsForControlEvents(UIControlEventTouchDown);
    EXPECT_FALSE(session.presented());
    EXPECT_EQ(session.ui().topViewController(), screen);
    session.ui().runUntilIdle();
    session.ui().advance(1);
    auto sheet = std::dynamic_pointer_cast<SKStoreProductViewController>(session.presented());
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(sheet->product());
    EXPECT_EQ(sheet->product()->identifier, "900000002");
    EXPECT_TRUE(session.ui().find(sheet->product()->name));
    EXPECT_TRUE(session.ui().find(sheet->product()->maker));
    maybeScreenshot(session, "store-sheet.png");
    session.ui().tap("closeButton");
    session.ui().advance(1);
    EXPECT_FALSE(session.presented());
    EXPECT_EQ(session.ui().topViewController(), screen);
}

TEST(StoreSheet, AnItemTheStoreLacksShowsNothingAndTheRowWorksAgain) {
    ShareSession session;
    auto screen = session.open();
    for (const char* id : {"123", "../Info", ""}) {
        SCOPED_TRACE(id);
        screen->openAppWithIdentifier(id);
        session.ui().advance(1);
        EXPECT_FALSE(session.presented());
        EXPECT_TRUE(session.alerts().empty());
    }
    session.ui().tap("mebutton");
    session.ui().advance(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<SKStoreProductViewController>(session.presented()));
}

TEST(StoreSheet, AnAnswerAfterThePersonLeftShowsNothing) {
    ShareSession session;
    auto screen = session.open();
    session.back();
    // The store's answer comes once the screen has gone (the load holds the screen till then).
    screen->moreappbutton();
    session.ui().advance(1);
    EXPECT_FALSE(session.presented());
    EXPECT_FALSE(screen->presentedViewController()) << "nothing hangs on the screen that left";
    EXPECT_EQ(session.ui().topViewController()->storyboardIdentifier(), "editor");
}

} // namespace
