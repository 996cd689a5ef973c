#include "platform/components/MFMailComposeViewController.h"

#include "platform/components/ComponentAlert.h"
#include "platform/components/ComponentSettings.h"
#include "platform/components/MailAddress.h"
#include "platform/components/Outbox.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UITextView.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <random>

namespace {

constexpr const char* kSenderAddressSetting = "MailComposer.SenderAddress";
constexpr size_t kBase64Line = 76;        // MIME's longest encoded line
constexpr size_t kEncodedWordLine = 76;   // the longest line of encoded words the mail standard allows
constexpr size_t kFoldAt = 78;            // the line length the mail standard asks writers to keep to
constexpr size_t kMaxLine = 998;          // the longest line it allows, without the CRLF

// The addresses as a header's list shows them: "a@x, b@y".
std::string addressList(const std::vector<std::string>& addresses) {
    std::string list;
    for (const auto& address : addresses) list += (list.empty() ? "" : ", ") + address;
    return list;
}

// An address header, its list folded before an address that would take the line past 78
// characters, so that no number of recipients makes a line too long. An entry may hold folds of
// its own (a long encoded name).
std::string addressHeader(const std::string& name, const std::vector<std::string>& addresses) {
    std::string header = name + ": ";
    size_t lineStart = 0;
    for (size_t i = 0; i < addresses.size(); ++i) {
        const std::string& address = addresses[i];
        if (i > 0) {
            header += ',';
            if (header.size() - lineStart + 1 + std::min(address.size(), address.find("\r\n")) > kFoldAt) {
                header += "\r\n";
                lineStart = header.size();
            }
            header += ' ';
        }
        header += address;
        if (const size_t fold = header.rfind("\r\n"); fold != std::string::npos && fold >= lineStart) lineStart = fold + 2;
    }
    return header + "\r\n";
}

// Whether every line of the text, without its CRLF, is within the mail standard's limit.
bool linesWithinLimit(const std::string& text) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        if (end - start > kMaxLine) return false;
        start = end + 2;
    }
    return true;
}

bool hasLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

std::string base64(const std::string& bytes) {
    return NSBase64Encode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// A header value as it may stand: printable ASCII as it is while its line stays within the limit,
// anything else as encoded words, one to a line, each line within 76 characters with what stands
// before the word ("Subject: " on the first, the folding space on the others). Words are cut
// between UTF-8 characters, never inside one.
std::string headerText(const std::string& name, const std::string& text) {
    const bool plain = std::all_of(text.begin(), text.end(), [](unsigned char c) { return c >= 0x20 && c < 0x7F; });
    if (plain && name.size() + 2 + text.size() <= kMaxLine) return text;
    const std::string open = "=?UTF-8?B?", close = "?=";
    // The bytes a word may hold after a prefix: whole base64 groups of 3, at least one character.
    auto wordBytes = [&](size_t prefix) {
        const size_t room = kEncodedWordLine - std::min(kEncodedWordLine, prefix + open.size() + close.size());
        return std::max<size_t>(room / 4 * 3, 4);
    };
    std::string out;
    size_t start = 0;
    while (start < text.size()) {
        const size_t bytes = wordBytes(out.empty() ? name.size() + 2 : 1);
        size_t end = std::min(text.size(), start + bytes);
        while (end < text.size() && end > start + 1 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
        if (!out.empty()) out += "\r\n ";
        out += open + base64(text.substr(start, end - start)) + close;
        start = end;
    }
    return out;
}

// A recipient as its header shows it: the plain address, or the name and the address in angle
// brackets, the name as it stands when it is words of printable ASCII, quoted when it holds the
// mail standard's specials, as encoded words when it holds anything else.
std::string recipientText(const MailRecipient& recipient) {
    if (recipient.name.empty()) return recipient.address;
    const std::string& name = recipient.name;
    std::string shown;
    if (!std::all_of(name.begin(), name.end(), [](unsigned char c) { return c >= 0x20 && c < 0x7F; })) {
        shown = headerText("To", name);
    } else if (std::all_of(name.begin(), name.end(), [](unsigned char c) { return c == ' ' || isMailAtext(c); })) {
        shown = name;
    } else {
        shown = "\"";
        for (char c : name) shown += c == '"' || c == '\\' ? std::string{'\\', c} : std::string(1, c);
        shown += '"';
    }
    // The address goes on a line of its own where the name's last line leaves it no room.
    const size_t fold = shown.rfind("\r\n");
    const size_t lastLine = fold == std::string::npos ? shown.size() : shown.size() - fold - 1;
    const bool room = lastLine + 3 + recipient.address.size() + 1 <= kFoldAt;
    return shown + (room ? " <" : "\r\n <") + recipient.address + ">";
}

std::string rfc5322Date(std::time_t when) {
    static const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm utc{};
    gmtime_r(&when, &utc);
    char text[48];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d +0000", kDays[utc.tm_wday], utc.tm_mday,
                  kMonths[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}

std::string randomHex(size_t bytes) {
    std::random_device device;
    std::string out;
    char pair[3];
    for (size_t i = 0; i < bytes; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", static_cast<unsigned>(device() & 0xFF));
        out += pair;
    }
    return out;
}

// The character a reference stands for ("amp" for &amp;), "" for one not known here.
std::string referencedCharacter(const std::string& name) {
    static const std::pair<const char*, const char*> kNamed[] = {
        {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}, {"#39", "'"}, {"nbsp", "\u00A0"}};
    for (const auto& [entity, character] : kNamed)
        if (name == entity) return character;
    return "";
}

// What a person typed, as an alert names it: cut (between characters) where it would fill the screen.
std::string namedInAlert(const std::string& text) {
    constexpr size_t kLongest = 80;
    if (text.size() <= kLongest) return text;
    size_t end = kLongest;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end) + "…";
}

// The composer's heading: the subject, or a plain name while there is none.
std::string headingFor(const std::string& subject) {
    return subject.empty() ? localizedText("MailNewMessage", "New Message") : subject;
}

} // namespace

std::optional<std::string> MailMessageText(const MailMessage& message, std::string* error) {
    auto fail = [&](const std::string& reason) -> std::optional<std::string> {
        if (error) *error = reason;
        return std::nullopt;
    };
    if (!isPlainAddress(message.from)) return fail("the sender address is not a plain address");
    if (message.to.empty() && !message.isDraft) return fail("there is no recipient");
    std::vector<std::string> recipients;
    for (const auto& to : message.to) {
        auto recipient = parseMailRecipient(to);
        if (!recipient) return fail("the recipient \"" + to + "\" is not an address a mail can go to");
        recipients.push_back(recipientText(*recipient));
    }
    if (hasLineBreak(message.subject) || hasLineBreak(message.messageId) ||
        message.messageId.find_first_of("<> ") != std::string::npos)
        return fail("a header field holds a line break");

    std::string text;
    text += "From: " + message.from + "\r\n";
    if (!recipients.empty()) text += addressHeader("To", recipients);
    text += "Subject: " + headerText("Subject", message.subject) + "\r\n";
    text += "Date: " + rfc5322Date(message.date) + "\r\n";
    text += "Message-ID: <" + message.messageId + ">\r\n";
    text += "MIME-Version: 1.0\r\n";
    text += std::string("Content-Type: ") + (message.bodyIsHTML ? "text/html" : "text/plain") + "; charset=UTF-8\r\n";
    text += "Content-Transfer-Encoding: base64\r\n";
    if (!linesWithinLimit(text)) return fail("a header line is longer than the mail standard allows");
    text += "\r\n";
    const std::string body = base64(message.body);
    for (size_t i = 0; i < body.size(); i += kBase64Line) text += body.substr(i, kBase64Line) + "\r\n";
    return text;
}

std::string MailReadableText(const std::string& html) {
    std::string out;
    size_t pos = 0;
    while (pos < html.size()) {
        if (html[pos] == '&') {
            const size_t semicolon = html.find(';', pos);
            const std::string character =
                semicolon == std::string::npos ? "" : referencedCharacter(html.substr(pos + 1, semicolon - pos - 1));
            if (!character.empty()) {
                out += character;
                pos = semicolon + 1;
                continue;
            }
        }
        if (html[pos] != '<') {
            out += html[pos++];
            continue;
        }
        const size_t close = html.find('>', pos);
        if (close == std::string::npos) break;
        std::string tag = html.substr(pos + 1, close - pos - 1);
        std::transform(tag.begin(), tag.end(), tag.begin(), [](unsigned char c) { return std::tolower(c); });
        // A line break always starts a line; a paragraph's end only when its text did not.
        if (tag.rfind("br", 0) == 0) out += '\n';
        else if (tag == "/p" && !out.empty() && out.back() != '\n') out += '\n';
        pos = close + 1;
    }
    return out;
}

std::string MailHTMLFromText(const std::string& text) {
    std::string html;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line;
        for (size_t i = start; i < end; ++i) {
            switch (text[i]) {
            case '&': line += "&amp;"; break;
            case '<': line += "&lt;"; break;
            case '>': line += "&gt;"; break;
            case '"': line += "&quot;"; break;
            case '\'': line += "&#39;"; break;
            case '\r': break;
            default: line += text[i]; break;
            }
        }
        html += "<p>" + (line.empty() ? std::string("<br>") : line) + "</p>";
        start = end + 1;
    }
    return html;
}

bool MFMailComposeViewController::canSendMail() {
    return !ComponentSettings::shared().stringForKeyPath(kSenderAddressSetting).empty();
}

MFMailComposeViewController::MFMailComposeViewController() = default;

std::string MFMailComposeViewController::sheetHeading() const { return headingFor(subject_); }

std::vector<ComponentSheetViewController::SheetButton> MFMailComposeViewController::sheetButtons() {
    return {buttonCalling(localizedText("ComponentCancel", "Cancel"), "cancelButton", true, &MFMailComposeViewController::cancel),
            buttonCalling(localizedText("ComponentSend", "Send"), "sendButton", false, &MFMailComposeViewController::send),
            buttonCalling(localizedText("MailSave", "Save"), "saveButton", false, &MFMailComposeViewController::save)};
}

void MFMailComposeViewController::setSubject(const std::string& subject) {
    if (!isViewLoaded()) subject_ = subject;
}

void MFMailComposeViewController::setToRecipients(const std::vector<std::string>& recipients) {
    if (!isViewLoaded()) to_ = recipients;
}

void MFMailComposeViewController::setMessageBody_isHTML(const std::string& body, bool isHTML) {
    if (isViewLoaded()) return;
    body_ = body;
    isHTML_ = isHTML;
}

std::string MFMailComposeViewController::subject() const { return subjectField_ ? subjectField_->text() : subject_; }

std::vector<std::string> MFMailComposeViewController::toRecipients() const {
    return toField_ ? splitMailRecipients(toField_->text()) : to_;
}

std::string MFMailComposeViewController::messageBody() const {
    if (!bodyView_ || bodyView_->text() == shownBody_) return body_;
    return isHTML_ ? MailHTMLFromText(bodyView_->text()) : bodyView_->text();
}

void MFMailComposeViewController::buildPage(UIView& page) {
    constexpr CGFloat kRowHeight = 40, kCaptionWidth = 64, kSide = 10;
    const CGFloat width = page.bounds().size.width;
    CGFloat y = 0;
    // One line a field: its caption, the field, a hairline under both.
    auto addRow = [&](const std::string& caption, const std::string& text, const std::string& outletName) {
        auto label = std::make_shared<UILabel>(CGRectMake(kSide, y, kCaptionWidth, kRowHeight));
        label->setText(caption);
        label->setFont(UIFont::systemFontOfSize(15));
        label->setTextColor(UIColor::grayColor());
        page.addSubview(label);
        auto field = std::make_shared<UITextField>(
            CGRectMake(kSide + kCaptionWidth, y, width - 2 * kSide - kCaptionWidth, kRowHeight));
        field->setFont(UIFont::systemFontOfSize(15));
        field->setTextColor(UIColor::darkGrayColor());
        field->setText(text);
        page.addSubview(field);
        registerOutlet(outletName, field);
        y += kRowHeight;
        auto line = std::make_shared<UIView>(CGRectMake(kSide, y - 1, width - kSide, 1));
        line->setBackgroundColor(UIColor::colorWithWhite_alpha(0.85, 1));
        page.addSubview(line);
        return field;
    };
    toField_ = addRow(localizedText("MailTo", "To:"), addressList(to_), "toField");
    subjectField_ = addRow(localizedText("MailSubject", "Subject:"), subject_, "subjectField");
    std::weak_ptr<UILabel> heading = headingLabel();
    subjectField_->addHandler_forControlEvents(
        [heading](const std::shared_ptr<NSObject>& sender) {
            auto field = std::dynamic_pointer_cast<UITextField>(sender);
            if (auto label = heading.lock(); label && field) label->setText(headingFor(field->text()));
        },
        UIControlEventEditingChanged);
    shownBody_ = isHTML_ ? MailReadableText(body_) : body_;
    // The body's own inset puts its text in line with the captions.
    const CGFloat inset = UITextView::kTextInset, bodyHeight = std::max<CGFloat>(0, page.bounds().size.height - y - 8);
    bodyView_ = addTextView(page, shownBody_, CGRectMake(kSide - inset, y + 4, width - 2 * (kSide - inset), bodyHeight),
                            15, bodyHeight, "bodyView");
}

void MFMailComposeViewController::viewWillAppear(bool animated) {
    ComponentSheetViewController::viewWillAppear(animated);
    if (toField_ && toField_->text().empty()) toField_->becomeFirstResponder();
    else if (bodyView_) bodyView_->becomeFirstResponder();
}

void MFMailComposeViewController::send() { write(OutboxMailDirectory(), MFMailComposeResultSent); }
void MFMailComposeViewController::save() { write(MailDraftsDirectory(), MFMailComposeResultSaved); }

bool MFMailComposeViewController::edited() const {
    return (toField_ && toField_->text() != addressList(to_)) || (subjectField_ && subjectField_->text() != subject_) ||
           (bodyView_ && bodyView_->text() != shownBody_);
}

void MFMailComposeViewController::cancel() {
    if (finished_) return;
    if (!edited()) return finish(MFMailComposeResultCancelled, nullptr);
    // What the person wrote goes only when they say so; backing out of the question keeps editing.
    std::weak_ptr<MFMailComposeViewController> weak = std::static_pointer_cast<MFMailComposeViewController>(shared_from_this());
    ComponentShowAlert(localizedText("MailDraftQuestion", "Keep this mail as a draft?"), "",
                       localizedText("MailDraftKeepEditing", "Keep Editing"),
                       {localizedText("MailDraftDelete", "Delete Draft"), localizedText("MailDraftSave", "Save Draft")},
                       [weak](int button) {
                           auto self = weak.lock();
                           if (!self || self->finished_) return;
                           if (button == 1) self->finish(MFMailComposeResultCancelled, nullptr);
                           else if (button == 2) self->save();
                       });
}

std::string MFMailComposeViewController::reasonNotWritten(const MailMessage& message) const {
    if (!isPlainAddress(message.from))
        return localizedText("MailSenderRefused", "The sender address in the settings is not one a mail can go from: %@",
                             {namedInAlert(message.from)});
    if (message.to.empty() && !message.isDraft)
        return localizedText("MailNoRecipient", "There is no recipient: write an address in the To field.");
    for (const auto& to : message.to)
        if (!parseMailRecipient(to))
            return localizedText("MailRecipientRefused", "This is not an address a mail can go to: %@", {namedInAlert(to)});
    if (hasLineBreak(message.subject))
        return localizedText("MailSubjectRefused", "The subject cannot go into a mail as it stands.");
    return localizedText("MailNotWritable", "The mail cannot be written as it stands.");
}

void MFMailComposeViewController::showNotWritten(bool draft, const std::string& reason) {
    // The composer stays with everything in it, for the person to mend and try again, save or cancel.
    ComponentShowAlert(draft ? localizedText("MailNotSaved", "The mail could not be saved.")
                             : localizedText("MailNotSent", "The mail could not be sent."),
                       reason, localizedText("NotWrittenAlertOK", "OK"), std::vector<std::string>{}, nullptr);
}

void MFMailComposeViewController::write(const std::string& folder, MFMailComposeResult success) {
    if (finished_) return;
    const bool draft = success == MFMailComposeResultSaved;
    MailMessage message;
    message.isDraft = draft;
    message.from = ComponentSettings::shared().stringForKeyPath(kSenderAddressSetting);
    message.to = toRecipients();
    message.subject = subject();
    message.body = messageBody();
    message.bodyIsHTML = isHTML_;
    message.date = std::time(nullptr);
    const size_t at = message.from.rfind('@');
    message.messageId = OutboxStamp() + "." + randomHex(8) + "@" +
                        (at == std::string::npos ? std::string("localhost") : message.from.substr(at + 1));
    std::string reason;
    auto text = MailMessageText(message, &reason);
    if (!text) {
        NSLog("Mail: the message cannot be written: %s", reason.c_str());
        return showNotWritten(draft, reasonNotWritten(message));
    }
    auto path = OutboxWriteMessage(folder, *text, &reason);
    if (!path) return showNotWritten(draft, localizedText("MailFolderRefused", "It cannot be written into the folder: %@", {folder}));
    writtenPath_ = *path;
    finish(success, nullptr);
}

void MFMailComposeViewController::finish(MFMailComposeResult result, NSObjectPtr error) {
    finished_ = true;
    auto delegate = delegate_.lock();
    if (!delegate) return;
    auto self = std::static_pointer_cast<MFMailComposeViewController>(shared_from_this());
    performOnMainThread([delegate, self, result, error] {
        delegate->mailComposeController_didFinishWithResult_error(self, result, error);
    }, true);
}
