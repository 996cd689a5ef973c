#pragma once
// The mail composer: a screen, presented modally, showing a message's recipients, subject and
// body for the person to edit, with Send, Save and Cancel (Escape too). The body has focus when
// the composer appears (the recipients when there are none). The choice goes to the delegate with
// its result; the presenting screen takes the composer down.
//
// What is sent is what the fields hold: the recipients as a comma-separated list (each a plain
// address or "Name <address>"), the subject, and the body. An HTML body the person did not change
// goes out as it was given; a changed one goes out as HTML made of the typed text, each line a
// paragraph, with everything typed escaped (a typed "<b>" arrives as text). A line break that
// reaches the subject is refused rather than forge a header. Nothing the person wrote is thrown
// away by a failure: the composer shows why and stays, so the result "failed" is not reported.
//
// On this machine a sent message is written as one standard RFC 5322 file (MIME, UTF-8) into the
// outbox's mail folder, and a saved one into the drafts folder (Outbox.h). The device can send
// mail when the user's settings give a sender address ("MailComposer.SenderAddress", see
// ComponentSettings.h; empty by default).
//
//   if (!MFMailComposeViewController::canSendMail()) return;
//   auto composer = std::make_shared<MFMailComposeViewController>();
//   composer->setMailComposeDelegate(self);
//   composer->setSubject("Hello");
//   composer->setToRecipients({"someone@example.org"});
//   composer->setMessageBody_isHTML("<p>Hi</p>", true);
//   presentViewController_animated_completion(composer, true, nullptr);
//
// Main thread; the delegate hears the result on the main thread.
#include "platform/components/ComponentSheet.h"
#include "platform/foundation/NSTypes.h"

#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class MFMailComposeViewController;
class UITextField;
class UITextView;

using MFMailComposeResult = int32_t;
inline constexpr MFMailComposeResult MFMailComposeResultCancelled = 0;
inline constexpr MFMailComposeResult MFMailComposeResultSaved = 1;
inline constexpr MFMailComposeResult MFMailComposeResultSent = 2;
inline constexpr MFMailComposeResult MFMailComposeResultFailed = 3;

class MFMailComposeViewControllerDelegate {
public:
    virtual ~MFMailComposeViewControllerDelegate() = default;
    // error: nullptr, or an NSString saying why the message failed.
    virtual void mailComposeController_didFinishWithResult_error(const std::shared_ptr<MFMailComposeViewController>& controller,
                                                                 MFMailComposeResult result, const NSObjectPtr& error) = 0;
};

// The parts of one message.
struct MailMessage {
    std::string from;
    std::vector<std::string> to;
    std::string subject;
    std::string body;
    bool bodyIsHTML = false;
    std::time_t date = 0;
    std::string messageId; // without the angle brackets
    bool isDraft = false;  // a draft may have no recipient yet (and then no To header)
};

// The message as RFC 5322 text with MIME (CRLF line ends, UTF-8 body in base64, a non-ASCII subject
// or recipient name as RFC 2047 encoded words). A recipient is a plain address or a name and
// one ("Name <a@x>", see parseMailRecipient). Nullopt, with the reason, when the sender is not a
// plain local@domain address, a recipient is neither, there is no recipient (but for a draft) or
// a field holds a line break (it could forge headers).
std::optional<std::string> MailMessageText(const MailMessage& message, std::string* error = nullptr);

// Plain text as an HTML body: each line a paragraph (an empty one kept as a blank line), with
// &, <, >, " and ' escaped.
std::string MailHTMLFromText(const std::string& text);
// What a person reads of an HTML body: the text between the tags, a paragraph or line break
// starting a new line, the common character references decoded.
std::string MailReadableText(const std::string& html);

class MFMailComposeViewController : public ComponentSheetViewController {
public:
    // Whether the user's settings give a sender address.
    static bool canSendMail();

    MFMailComposeViewController();

    std::shared_ptr<MFMailComposeViewControllerDelegate> mailComposeDelegate() const { return delegate_.lock(); }
    void setMailComposeDelegate(const std::shared_ptr<MFMailComposeViewControllerDelegate>& delegate) {
        delegate_ = delegate;
    }
    // Setting a field once the composer is shown has no effect: the person has it then.
    void setSubject(const std::string& subject);
    void setToRecipients(const std::vector<std::string>& recipients);
    void setMessageBody_isHTML(const std::string& body, bool isHTML);
    // What the message carries now (as the person has edited it once the composer is shown).
    std::string subject() const;
    std::vector<std::string> toRecipients() const;
    std::string messageBody() const;
    bool isHTML() const { return isHTML_; }

    // The person's three choices (the Send, Save and Cancel buttons). A Send or Save that cannot
    // be written shows why in an alert and the composer stays as it is. Cancel on a composer
    // whose fields were changed asks first: Delete Draft (cancelled), Save Draft (saved), or back
    // to editing. The delegate hears once, when the composer is done.
    void send();
    void save();
    void cancel();
    // The file the last Send or Save wrote ("" when none).
    const std::string& writtenPath() const { return writtenPath_; }

    std::string description() const override { return "<MFMailComposeViewController>"; }
    void viewWillAppear(bool animated) override;

protected:
    std::string sheetHeading() const override;
    std::vector<SheetButton> sheetButtons() override;
    void buildPage(UIView& page) override;

private:
    // Whether the person changed any field.
    bool edited() const;
    void write(const std::string& folder, MFMailComposeResult success);
    // Why a message that MailMessageText refused cannot go, in the person's words.
    std::string reasonNotWritten(const MailMessage& message) const;
    void showNotWritten(bool draft, const std::string& reason);
    void finish(MFMailComposeResult result, NSObjectPtr error);

    std::weak_ptr<MFMailComposeViewControllerDelegate> delegate_;
    std::string subject_, body_;
    std::vector<std::string> to_;
    bool isHTML_ = false;
    std::string writtenPath_;
    bool finished_ = false;
    std::shared_ptr<UITextField> toField_, subjectField_;
    std::shared_ptr<UITextView> bodyView_;
    std::string shownBody_; // the body as the composer first showed it
};
