// The feedback mail (composer or mail link) and the store sheet of the share screen.
#include "tests/share/ShareSession.h"

#include "platform/components/Outbox.h"
#include "platform/components/UIFlatButton.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UITextView.h"
#include "platform/ui/UIWindow.h"
#include "tests/tools/PythonCheck.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

namespace {

using Alerts = std::vector<std::pair<std::string, std::string>>;

// Sender address for the composer tests; a session with it reports canSendMail as true, while one
// without it does not and falls back to the mail link.
constexpr const char* kSender = "me@home.example";

// Puts the sender under a nested "MailComposer" dictionary and returns the whole settings, so a
// caller can add more top-level keys before writing them.
NSDictionary senderSettings(const std::string& sender) {
    NSDictionary settings;
    settings.setObject_forKey(std::make_shared<NSDictionary>(NSDictionary{{"SenderAddress", NSString::stringWithString(sender)}}),
                              "MailComposer");
    return settings;
}

// Reads an .eml file with Python's standard mail parser: subject, recipient, content type and
// the decoded body, one per line (the body last, on the lines that remain).
std::string parsedByPython(const std::string& path) {
    // The script prints the subject, the To header ("None" when absent), the content type, and
    // "True True" when both Date and Message-ID exist. The decoded body comes last with no
    // trailing newline, so callers can compare the whole output with one string.
    return pythonOutput("import sys, email, email.policy\n"
                        "m = email.message_from_binary_file(open(sys.argv[1], \"rb\"), policy=email.policy.default)\n"
                        "print(m[\"subject\"]); print(m[\"to\"]); print(m.get_content_type()); "
                        "print(bool(m[\"date\"]), bool(m[\"message-id\"]))\n"
                        "print(m.get_content(), end=\"\")",
                        path);
}

// The path of the one message in the folder; "" (and a failure) when there is not exactly one.
std::string theMessageIn(const std::string& folder) {
    // The folder is expected to hold exactly one entry, the message itself.
    const auto files = folderEntries(folder);
    // EXPECT rather than ASSERT, so the helper can still return "" and let each caller stop with
    // its own ASSERT_FALSE on the empty path.
    EXPECT_EQ(files.size(), 1u) << folder;
    return files.size() == 1 ? folder + "/" + files[0] : "";
}

// With no sender setting, the composer cannot send, so the row opens a mailto link instead; spaces
// in the subject and body are percent-encoded as %20.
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
    // First case: '?', '=', '/' and '&' in the local part are percent-encoded, so they stay part
    // of the address. A '?' after the domain, a local part of 65 characters (one past the
    // standard's 64) and an empty address are each refused.
    const std::pair<std::string, std::string> cases[] = {
        {"a?attach=/etc/passwd&x@b.example",
         "mailto:a%3Fattach%3D%2Fetc%2Fpasswd%26x@b.example?subject=my%20email!&body=email%20body!"},
        {"a@b.example?attach=/etc/passwd&cc=x@y.example&", ""},
        {"a@b.example?attach=/etc/passwd", ""},
        {std::string(65, 'a') + "@b.example", ""},
        {"", ""},
    };
    // A fresh session per case, so one case's settings file and opened links never reach the next.
    for (const auto& [address, link] : cases) {
        SCOPED_TRACE(address);
        ShareSession session;
        // The address setting must be in place before open(), since it is written into the
        // settings file the screen reads.
        session.writeUserSettings(NSDictionary{{"ShareMailLinkAddress", NSString::stringWithString(address)}});
        session.open();
        session.ui().tap("feedbackbutton");
        EXPECT_FALSE(session.presented());
        // An empty expected link marks a refused address: nothing opens and the log names the
        // reason.
        if (link.empty()) {
            EXPECT_TRUE(session.openedLinks().empty());
            EXPECT_TRUE(session.logContains("Feedback: the mail link's address setting is not a plain mail address"));
        } else {
            EXPECT_EQ(session.openedLinks(), std::vector<std::string>{link});
        }
    }
}

// A feedback address past the mail standards' limits is refused as a forged field is: the
// composer shows it, Send names it (cut short) and stays, and nothing is written.
TEST(FeedbackMail, AnAddressPastTheStandardsLimitsIsNamedAndNothingIsSent) {
    ShareSession session;
    NSDictionary settings = senderSettings(kSender);
    // About 50000 characters, far past any length the mail standards allow for an address.
    const std::string address = std::string(50000, 'a') + "@brambleworks.example";
    settings.setObject_forKey(NSString::stringWithString(address), "ShareFeedbackAddress");
    session.writeUserSettings(settings);
    session.open();
    session.ui().tap("feedbackbutton");
    session.ui().advance(1);
    auto composer = std::dynamic_pointer_cast<MFMailComposeViewController>(session.presented());
    ASSERT_TRUE(composer);
    // The composer still shows the address in full; it is only refused on Send.
    EXPECT_EQ(composer->toRecipients(), std::vector<std::string>{address});
    maybeScreenshot(session, "mail-long-address.png");
    session.ui().tap("sendButton");
    session.ui().advance(1);
    // The composer stays presented after the failed Send, as it does for a forged field.
    EXPECT_EQ(session.presented(), composer);
    // The alert names the address cut to its first 80 characters, followed by a single ellipsis
    // character.
    EXPECT_EQ(session.alerts(), (Alerts{{"The mail could not be sent.", "This is not an address a mail can go to: " +
                                                                             std::string(80, 'a') + "\u2026"}}));
    // Neither the outbox nor its mail folder receives a message.
    EXPECT_TRUE(folderEntries(session.dataFolder() + "/outbox/mail").empty());
}

// One row per composer button: the button to tap, the localized key of the share screen's alert,
// and the folder the message should land in.
struct ResultCase {
    const char* name;
    const char* button;
    const char* alertKey;  // nullptr: no alert
    const char* folder;    // where the message lands, relative to the data folder; nullptr: nowhere
};

// gtest uses this to print the case by name in failure messages instead of dumping the struct's
// bytes.
void PrintTo(const ResultCase& c, std::ostream* os) { *os << c.name; }

class ComposerResults : public ::testing::TestWithParam<ResultCase> {};

TEST_P(ComposerResults, ShowTheirAlertAndCloseTheComposer) {
    const ResultCase& c = GetParam();
    ShareSession session;
    session.writeUserSettings(senderSettings(kSender));
    auto screen = session.open();
    // The sender setting written just above is what makes canSendMail true here.
    EXPECT_TRUE(MFMailComposeViewController::canSendMail());
    session.ui().tap("feedbackbutton");
    session.ui().advance(1);
    auto composer = std::dynamic_pointer_cast<MFMailComposeViewController>(session.presented());
    ASSERT_TRUE(composer);
    EXPECT_TRUE(session.openedLinks().empty());
    // The subject, recipient and body come prefilled from the localized strings, and the body is
    // HTML.
    EXPECT_EQ(composer->subject(), NSLocalizedString("feedback"));
    // The subject is the feedback row's caption.
    EXPECT_EQ(composer->subject(), screen->feedbackbutton->titleForState(UIControlStateNormal));
    EXPECT_EQ(composer->toRecipients(), std::vector<std::string>{"feedback@brambleworks.example"});
    EXPECT_EQ(composer->messageBody(), NSLocalizedString("emailbody"));
    EXPECT_TRUE(composer->isHTML());
    maybeScreenshot(session, std::string("mail-") + c.name + ".png");

    session.ui().tap(c.button);
    session.ui().advance(1);
    // Cancel, Save and Send all dismiss the composer; only the alert and the folder differ.
    EXPECT_FALSE(session.presented()) << "closed whatever the result";
    // These alerts have an empty title and the localized result text as their message.
    if (c.alertKey) EXPECT_EQ(session.alerts(), (Alerts{{"", NSLocalizedString(c.alertKey)}}));
    else EXPECT_TRUE(session.alerts().empty());
    // Cancel has no folder and writes nothing. Save and Send each write one .eml file, and Python
    // reads it back with the prefilled fields plus Date and Message-ID headers.
    if (c.folder) {
        const std::string message = theMessageIn(session.dataFolder() + "/" + c.folder);
        ASSERT_FALSE(message.empty());
        EXPECT_TRUE(message.ends_with(".eml")) << message;
        EXPECT_EQ(parsedByPython(message),
                  NSLocalizedString("feedback") + "\nfeedback@brambleworks.example\ntext/html\nTrue True\n" +
                      NSLocalizedString("emailbody"));
    }
}

// The name generator uses each case's name, so the runs are reported as .../Cancel, .../Save and
// .../Send.
INSTANTIATE_TEST_SUITE_P(
    EveryResult, ComposerResults,
    ::testing::Values(ResultCase{"Cancel", "cancelButton", nullptr, nullptr},
                      ResultCase{"Save", "saveButton", "mailsavesucess", "drafts"},
                      ResultCase{"Send", "sendButton", "mailsendsucess", "outbox/mail"}),
    [](const auto& info) { return std::string(info.param.name); });

// The composer of a session with a sender, shown.
std::shared_ptr<MFMailComposeViewController> openComposer(ShareSession& session) {
    // Returns null when something other than the mail composer is presented, so every caller
    // checks the result with ASSERT_TRUE.
    session.writeUserSettings(senderSettings(kSender));
    session.open();
    session.ui().tap("feedbackbutton");
    session.ui().advance(1);
    return std::dynamic_pointer_cast<MFMailComposeViewController>(session.presented());
}

// Sends what the composer holds, which reports success; the path of the message it wrote.
std::string sendTheMessage(ShareSession& session) {
    // Tapping Send and advancing one step is enough for the success alert and the written file;
    // the helper expects exactly one message in outbox/mail.
    session.ui().tap("sendButton");
    session.ui().advance(1);
    EXPECT_EQ(session.alerts(), (Alerts{{"", NSLocalizedString("mailsendsucess")}}));
    return theMessageIn(session.dataFolder() + "/outbox/mail");
}

TEST(FeedbackMail, AChineseSubjectSurvivesAsAnEncodedWord) {
    // The zh-Hans session localizes the default subject to non-ASCII text.
    ShareSession session({.language = "zh-Hans"});
    openComposer(session);
    // No advance here: the message file is already there right after the tap.
    session.ui().tap("sendButton");
    const std::string message = theMessageIn(session.dataFolder() + "/outbox/mail");
    ASSERT_FALSE(message.empty());
    const std::string raw = readFileContents(message).value_or("");
    // The subject travels as an RFC 2047 encoded word (UTF-8, base64), so the raw header holds
    // only ASCII.
    EXPECT_NE(raw.find("Subject: =?UTF-8?B?"), std::string::npos);
    EXPECT_EQ(raw.find("意见反馈"), std::string::npos) << "no raw UTF-8 in the headers";
    // Python decodes the encoded word back, and the subject is the first line of its output.
    EXPECT_EQ(parsedByPython(message).substr(0, std::string("意见反馈\n").size()), "意见反馈\n");
}

TEST(FeedbackMail, WhatIsTypedIsWhatIsSentWithTheBodyEscaped) {
    ShareSession session;
    auto composer = openComposer(session);
    ASSERT_TRUE(composer);
    auto body = std::dynamic_pointer_cast<UITextView>(composer->outlet("bodyView"));
    ASSERT_TRUE(body);
    // The HTML body as shown in the text view: each paragraph is one line ending in a newline.
    EXPECT_EQ(body->text(), "Hello,\nhere is what I think of Pellora:\n") << "the HTML body as a person reads it";
    EXPECT_EQ(session.ui().focusedTextInput(), body) << "the body has focus as the composer appears";
    // The typed text holds every HTML special character plus one non-ASCII character, to check
    // escaping and UTF-8 in the body.
    session.ui().typeText("<script>alert('x')</script> & 好");

    session.ui().tap("subjectField");
    // selectAll makes the typing replace the prefilled subject instead of adding to it.
    std::dynamic_pointer_cast<UITextField>(composer->outlet("subjectField"))->selectAll();
    session.ui().typeText("Pellora 反馈");
    EXPECT_EQ(composer->headingLabel()->text(), "Pellora 反馈") << "the heading follows the subject";
    session.ui().tap("toField");
    std::dynamic_pointer_cast<UITextField>(composer->outlet("toField"))->selectAll();
    // Leading and trailing spaces and a comma with no space after it; the parsed header comes back
    // as two addresses joined by ", ".
    session.ui().typeText(" a@example.org,b@example.org ");
    maybeScreenshot(session, "mail-typed.png");

    const std::string message = sendTheMessage(session);
    ASSERT_FALSE(message.empty());
    // The body is HTML: each line becomes a <p>. In the typed text '<', '>', '\'' and '&' become
    // entities while the non-ASCII character stays as it is.
    EXPECT_EQ(parsedByPython(message),
              "Pellora 反馈\na@example.org, b@example.org\ntext/html\nTrue True\n"
              "<p>Hello,</p><p>here is what I think of Pellora:</p>"
              "<p>&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; 好</p>");
}

// One field to paste into, the text with line breaks, and which line of the Python output holds
// the header that results.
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
    // Checked on the raw file: no line anywhere starts a Bcc header.
    EXPECT_EQ(readFileContents(message).value_or("").find("\nBcc:"), std::string::npos);
}

// CRLF inside a subject becomes a single space. In To, the LF, CRLF and trailing CR are dropped,
// leaving the two addresses joined by ", ".
INSTANTIATE_TEST_SUITE_P(
    Fields, HeaderLineBreaks,
    ::testing::Values(PastedLines{"subjectField", "Hi\r\nBcc: everyone@example.org", 0, "Hi Bcc: everyone@example.org"},
                      PastedLines{"toField", "a@example.org,\n\r\nb@example.org\r", 1, "a@example.org, b@example.org"}));

// ---- Nothing written is lost ----

std::shared_ptr<UITextField> composerField(const std::shared_ptr<MFMailComposeViewController>& composer,
                                           const char* outlet) {
    return std::dynamic_pointer_cast<UITextField>(composer->outlet(outlet));
}

// An empty string when there is no body text view, so find() on the result just fails instead of
// crashing.
std::string bodyText(const std::shared_ptr<MFMailComposeViewController>& composer) {
    auto body = std::dynamic_pointer_cast<UITextView>(composer->outlet("bodyView"));
    return body ? body->text() : "";
}

// Types into the body (which has focus as the composer opens) and puts to into the To field.
void fillComposer(ShareSession& session, const std::shared_ptr<MFMailComposeViewController>& composer,
                  const std::string& typed, const std::string& to) {
    session.ui().typeText(typed);
    session.ui().tap("toField");
    composerField(composer, "toField")->selectAll();
    // After selectAll, Backspace clears the To field for an empty recipient; otherwise typing
    // replaces the selection.
    if (to.empty()) session.ui().pressKey(UIKey::Backspace);
    else session.ui().typeText(to);
}

// Writes a plain file where a folder would be created, so the folder and anything beneath it
// cannot be made. For example, dataFolder/outbox as a file leaves outbox/mail unwritable.
void blockFolder(const std::string& path) {
    createDirectoryAtPath(path.substr(0, path.rfind('/')));
    std::ofstream(path) << "a file where the folder would go";
}

std::vector<std::string> alertButtons() {
    std::vector<std::string> titles;
    // The last alert on the key window is the one on top; only call this while at least one alert
    // is showing.
    auto alert = UIApplication::sharedApplication()->keyWindow()->alerts().back();
    for (int32_t i = 0; i < alert->numberOfButtons(); ++i) titles.push_back(alert->buttonTitleAtIndex(i));
    return titles;
}

// One Send that cannot go: the To text, whether the outbox is blocked by a file, and the alert
// message expected.
struct SendFailure {
    const char* name;
    const char* to;
    bool blockOutbox;
    // Left empty, the message is built at run time from OutboxMailDirectory().
    const char* reason;  // the alert's message; the outbox's mail folder follows an empty one's "folder:"
};

void PrintTo(const SendFailure& c, std::ostream* os) { *os << c.name; }

class SendFailures : public ::testing::TestWithParam<SendFailure> {};

// A Send that cannot go says why over the composer; OK (Escape) leaves the composer as it was,
// and the share screen hears nothing until the person is done.
TEST_P(SendFailures, NameTheReasonAndKeepEverything) {
    const SendFailure& c = GetParam();
    ShareSession session;
    auto composer = openComposer(session);
    ASSERT_TRUE(composer);
    // "Keep this." is typed into the body first, so the test can check afterwards that the body
    // survived the failed Send.
    fillComposer(session, composer, "Keep this.", c.to);
    if (c.blockOutbox) blockFolder(session.dataFolder() + "/outbox");
    session.ui().tap("sendButton");
    session.ui().advance(1);
    // An empty reason selects the folder message, which names the outbox mail folder's full path.
    const std::string reason = *c.reason ? c.reason : "It cannot be written into the folder: " + OutboxMailDirectory();
    EXPECT_EQ(session.alerts(), (Alerts{{"The mail could not be sent.", reason}}));
    // The failure alert has a single OK button, and Escape acts as that button.
    EXPECT_EQ(alertButtons(), std::vector<std::string>{"OK"});
    maybeScreenshot(session, std::string("mail-not-sent-") + c.name + ".png");
    session.ui().pressEscape();
    session.ui().advance(1);
    EXPECT_TRUE(session.alerts().empty());
    // After dismissing the alert, the same composer is still presented, with the To field and body
    // exactly as typed.
    EXPECT_EQ(session.presented(), composer);
    EXPECT_EQ(composerField(composer, "toField")->text(), c.to);
    EXPECT_NE(bodyText(composer).find("Keep this."), std::string::npos);
    // Nothing reached the outbox's mail folder, in the blocked case and the refused ones alike.
    EXPECT_TRUE(folderEntries(OutboxMailDirectory()).empty());
}

// Semicolons are not accepted as address separators, and a display name without angle brackets is
// refused. An empty To gets its own message, and a blocked outbox gets the folder message.
INSTANTIATE_TEST_SUITE_P(
    Table, SendFailures,
    ::testing::Values(
        SendFailure{"Semicolons", "me@example.org; you@example.org", false,
                    "This is not an address a mail can go to: me@example.org; you@example.org"},
        SendFailure{"NameWithoutBrackets", "Jörg Müller j@x.org", false,
                    "This is not an address a mail can go to: Jörg Müller j@x.org"},
        SendFailure{"NoRecipient", "", false, "There is no recipient: write an address in the To field."},
        SendFailure{"OutboxBlocked", "you@example.org", true, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A subject given with a line break in it (the field keeps what it is given) would forge a header:
// refused, and said so.
TEST(FeedbackMail, ASubjectThatWouldForgeAHeaderIsRefusedAndSaidSo) {
    ShareSession session;
    auto composer = openComposer(session);
    ASSERT_TRUE(composer);
    // setText skips the typing path that folds line breaks into spaces, so the subject keeps its
    // CRLF and Send has to refuse it.
    composerField(composer, "subjectField")->setText("Hi\r\nBcc: all@example.org");
    session.ui().tap("sendButton");
    // The refusal alert is there right after the tap, with no advance.
    EXPECT_EQ(session.alerts(), (Alerts{{"The mail could not be sent.", "The subject cannot go into a mail as it stands."}}));
    EXPECT_EQ(session.presented(), composer);
    // The composer stays presented and no file is written.
    EXPECT_TRUE(folderEntries(OutboxMailDirectory()).empty());
}

// The Python reading of the one draft, and the share screen's alert for it.
std::string theDraftAsPythonReadsIt(ShareSession& session) {
    // Expects the composer to be gone and the save-success alert showing, then reads the single
    // draft in the drafts folder.
    EXPECT_FALSE(session.presented());
    EXPECT_EQ(session.alerts(), (Alerts{{"", NSLocalizedString("mailsavesucess")}}));
    const std::string draft = theMessageIn(MailDraftsDirectory());
    // An empty result when there is not exactly one draft, so the caller's comparison fails too.
    return draft.empty() ? "" : parsedByPython(draft);
}

TEST(FeedbackMail, SaveWithNoRecipientKeepsADraft) {
    ShareSession session;
    auto composer = openComposer(session);
    ASSERT_TRUE(composer);
    // The empty To clears the prefilled recipient, so the draft has no To header and Python prints
    // None for it.
    fillComposer(session, composer, "Draft me.", "");
    session.ui().tap("saveButton");
    session.ui().advance(1);
    EXPECT_EQ(theDraftAsPythonReadsIt(session), NSLocalizedString("feedback") +
                                                    "\nNone\ntext/html\nTrue True\n"
                                                    "<p>Hello,</p><p>here is what I think of Pellora:</p><p>Draft me.</p>");
}

// The road a person takes when the outbox cannot be written: Send, OK, Cancel, Save Draft.
TEST(FeedbackMail, AFailedSendCanBeSavedAsADraftFromCancel) {
    ShareSession session;
    auto composer = openComposer(session);
    ASSERT_TRUE(composer);
    session.ui().typeText("Do not lose me.");
    // Blocking the outbox makes Send fail while the drafts folder can still be written.
    blockFolder(session.dataFolder() + "/outbox");
    session.ui().tap("sendButton");
    // Escape dismisses the failure alert; the body still holds the text, so Cancel asks about a
    // draft.
    session.ui().pressEscape();
    session.ui().tap("cancelButton");
    EXPECT_EQ(session.alerts(), (Alerts{{"Keep this mail as a draft?", ""}}));
    EXPECT_EQ(alertButtons(), (std::vector<std::string>{"Keep Editing", "Delete Draft", "Save Draft"}));
    maybeScreenshot(session, "mail-draft-question.png");
    // Index 2 is Save Draft, the third of the three buttons checked just above.
    session.ui().answerAlert(2);
    session.ui().advance(1);
    EXPECT_NE(theDraftAsPythonReadsIt(session).find("<p>Do not lose me.</p>"), std::string::npos);
}

// The text to type, the answer to the draft question, and whether the composer should still be
// presented at the end.
struct CancelCase {
    const char* name;
    const char* typed;     // "" leaves the composer as it opened
    const char* answer;    // to the draft question: a button's caption, or "Escape"; "" when none is asked
    bool stays;
};

void PrintTo(const CancelCase& c, std::ostream* os) { *os << c.name; }

class CancelComposer : public ::testing::TestWithParam<CancelCase> {};

TEST_P(CancelComposer, AsksOnlyWhenSomethingWasWritten) {
    const CancelCase& c = GetParam();
    ShareSession session;
    auto composer = openComposer(session);
    ASSERT_TRUE(composer);
    // An empty typed string leaves the composer unchanged, so Cancel then closes it without
    // asking.
    if (*c.typed) session.ui().typeText(c.typed);
    // The body has focus as the composer opens, so the first Escape only leaves the text and the
    // second one cancels.
    session.ui().pressEscape(); // leaves the body
    session.ui().pressEscape(); // Cancel
    session.ui().advance(1);
    if (*c.answer) {
        ASSERT_EQ(session.alerts().size(), 1u);
        // "Escape" on the question keeps the composer, just as Keep Editing does; any other answer
        // is found by its caption and tapped.
        if (std::string(c.answer) == "Escape") session.ui().pressEscape();
        else session.ui().tapView(session.ui().findView(c.answer));
        session.ui().advance(1);
    }
    // Closed for Unchanged and Delete Draft; still presented for Keep Editing and Escape.
    EXPECT_EQ(session.presented() == composer, c.stays);
    EXPECT_TRUE(session.alerts().empty()) << "a cancelled mail has no alert";
    // No case writes a draft, not even Delete Draft, which throws the typed text away.
    EXPECT_TRUE(folderEntries(MailDraftsDirectory()).empty());
    if (c.stays) {
        // Only the cases that stay check that the typed text is still in the body.
        EXPECT_NE(bodyText(composer).find(c.typed), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CancelComposer,
    ::testing::Values(CancelCase{"Unchanged", "", "", false},
                      CancelCase{"DeleteDraft", "Throw me away.", "Delete Draft", false},
                      CancelCase{"KeepEditing", "Keep me.", "Keep Editing", true},
                      CancelCase{"EscapeOnTheQuestion", "Keep me.", "Escape", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FeedbackMail, TheDraftQuestionAndTheFailureSpeakChinese) {
    ShareSession session({.language = "zh-Hans"});
    auto composer = openComposer(session);
    ASSERT_TRUE(composer);
    // An empty To makes Send fail with the no-recipient message, here in the session's language.
    fillComposer(session, composer, "你好", "");
    session.ui().tap("sendButton");
    EXPECT_EQ(session.alerts(), (Alerts{{"邮件无法发送。", "没有收件人：请在“收件人”一栏填写地址。"}}));
    // The failure alert keeps its single button, and the draft question below keeps its three in
    // the same order as in English.
    EXPECT_EQ(alertButtons(), std::vector<std::string>{"好"});
    maybeScreenshot(session, "mail-not-sent-zh.png");
    session.ui().pressEscape();
    session.ui().tap("cancelButton");
    EXPECT_EQ(alertButtons(), (std::vector<std::string>{"继续编辑", "删除草稿", "存储草稿"}));
    maybeScreenshot(session, "mail-draft-question-zh.png");
}

// A Save that cannot be written says so, in its own words, and keeps the composer.
TEST(FeedbackMail, ASaveThatCannotBeWrittenSaysSoAndStays) {
    ShareSession session;
    auto composer = openComposer(session);
    ASSERT_TRUE(composer);
    session.ui().typeText("Still here.");
    // The drafts folder itself is a file here, so Save fails while the rest of the data folder can
    // still be written.
    blockFolder(MailDraftsDirectory());
    session.ui().tap("saveButton");
    // A failed save has its own title, separate from a failed send, and names the drafts folder's
    // full path.
    EXPECT_EQ(session.alerts(),
              (Alerts{{"The mail could not be saved.", "It cannot be written into the folder: " + MailDraftsDirectory()}}));
    // Escape dismisses the alert and leaves the composer in place with the body unchanged.
    session.ui().pressEscape();
    EXPECT_EQ(session.presented(), composer);
    EXPECT_NE(bodyText(composer).find("Still here."), std::string::npos);
}

// A recipient may carry a display name; a non-ASCII one travels as encoded words, one with the
// standard's specials quoted, and a reader gets every name back.
TEST(FeedbackMail, RecipientsWithDisplayNamesReachTheHeader) {
    ShareSession session;
    auto composer = openComposer(session);
    ASSERT_TRUE(composer);
    session.ui().tap("toField");
    composerField(composer, "toField")->selectAll();
    // Mixed forms: a plain non-ASCII name, a quoted name holding a comma, extra spaces around
    // entries, and a bare address.
    session.ui().typeText("Jörg Müller <j@x.org>, \"Müller, Jörg\" <k@x.org>,  Ann Lee <a@x.org> , b@x.org");
    // Commas inside quotes do not split, surrounding spaces are trimmed, and each recipient keeps
    // its display name.
    EXPECT_EQ(composer->toRecipients(),
              (std::vector<std::string>{"Jörg Müller <j@x.org>", "\"Müller, Jörg\" <k@x.org>", "Ann Lee <a@x.org>", "b@x.org"}));
    const std::string message = sendTheMessage(session);
    ASSERT_FALSE(message.empty());
    const std::string raw = readFileContents(message).value_or("");
    // Non-ASCII names are encoded in the raw headers, so the raw file never holds "Jörg" as UTF-8.
    EXPECT_EQ(raw.find("Jörg"), std::string::npos) << "no raw UTF-8 in the headers";
    std::istringstream parsed(parsedByPython(message));
    std::string subject, to;
    std::getline(parsed, subject);
    std::getline(parsed, to);
    // Python decodes every name, keeps the quotes around the name that holds a comma, and joins
    // the recipients with ", ".
    EXPECT_EQ(to, "Jörg Müller <j@x.org>, \"Müller, Jörg\" <k@x.org>, Ann Lee <a@x.org>, b@x.org");
}

// ---- Escape on the share screen's sheets ----

struct EscapeCase {
    // The row to tap, how many Escapes close the sheet, and whether a sender is set.
    const char* name;
    const char* row;
    // 2 for sheets that open with a focused text field: the first Escape only drops focus. 1 for
    // sheets without text.
    int escapes;            // the sheets with text: the first leaves the text
    // Only the mail composer case sets a sender; without one, the feedback row would open a link
    // instead of a sheet.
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
    // The store sheet appears only once the store has answered, which takes a pass of the run
    // loop.
    session.ui().runUntilIdle();
    session.ui().advance(1);
    ASSERT_TRUE(session.presented());
    // Runs escapes minus one times, so a sheet that needs a single Escape skips this loop.
    for (int i = 1; i < c.escapes; ++i) {
        session.ui().pressEscape();
        EXPECT_TRUE(session.presented()) << "the first Escape only leaves the text";
        EXPECT_FALSE(session.ui().focusedTextInput());
    }
    session.ui().pressEscape();
    session.ui().advance(1);
    EXPECT_FALSE(session.presented());
    EXPECT_EQ(session.ui().topViewController(), screen);
    // Escape closes the sheet as Cancel would: no result alert and nothing in the outbox.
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
    // The product's name and maker are both visible on the sheet.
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
    // Identifiers the store has no item for, including a path-like one and an empty one: each
    // presents nothing and raises no alert.
    for (const char* id : {"123", "../Info", ""}) {
        SCOPED_TRACE(id);
        screen->openAppWithIdentifier(id);
        session.ui().advance(1);
        EXPECT_FALSE(session.presented());
        EXPECT_TRUE(session.alerts().empty());
    }
    // After those failed loads, the row still opens its sheet, so a load with no answer does not
    // leave it blocked.
    session.ui().tap("mebutton");
    session.ui().advance(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<SKStoreProductViewController>(session.presented()));
}

TEST(StoreSheet, AnAnswerAfterThePersonLeftShowsNothing) {
    ShareSession session;
    auto screen = session.open();
    // The screen is left before its load starts, so the store's answer arrives after the person
    // has gone.
    session.back();
    // The store's answer comes once the screen has gone (the load holds the screen till then).
    screen->moreappbutton();
    session.ui().advance(1);
    EXPECT_FALSE(session.presented());
    // The answer presents nothing on the screen that was left, and the editor screen stays on top.
    EXPECT_FALSE(screen->presentedViewController()) << "nothing hangs on the screen that left";
    EXPECT_EQ(session.ui().topViewController()->storyboardIdentifier(), "editor");
}

} // namespace
