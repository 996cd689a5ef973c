#include "platform/components/MFMailComposeViewController.h"

#include "platform/components/ComponentSettings.h"
#include "platform/components/MailAddress.h"
#include "platform/components/Outbox.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <random>

namespace {

constexpr const char* kSenderAddressSetting = "MailComposer.SenderAddress";
constexpr size_t kBase64Line = 76;        // MIME's longest encoded line
constexpr size_t kEncodedWordBytes = 45;  // 60 base64 characters: each word stays within 75
constexpr size_t kFoldAt = 78;            // the line length the mail standard asks writers to keep to
constexpr size_t kMaxLine = 998;          // the longest line it allows, without the CRLF

// The addresses as a header's list shows them: "a@x, b@y".
std::string addressList(const std::vector<std::string>& addresses) {
    std::string list;
    for (const auto& address : addresses) list += (list.empty() ? "" : ", ") + address;
    return list;
}

// An address header, its list folded before an address that would take the line past 78
// characters, so that no number of recipients makes a line too long.
std::string addressHeader(const std::string& name, const std::vector<std::string>& addresses) {
    std::string header = name + ": ";
    size_t lineStart = 0;
    for (size_t i = 0; i < addresses.size(); ++i) {
        const std::string& address = addresses[i];
        if (i > 0) {
            header += ',';
            if (header.size() - lineStart + 1 + address.size() > kFoldAt) {
                header += "\r\n";
                lineStart = header.size();
            }
            header += ' ';
        }
        header += address;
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
// anything else as encoded words on folded lines (cut between UTF-8 characters, never inside one).
std::string headerText(const std::string& name, const std::string& text) {
    const bool plain = std::all_of(text.begin(), text.end(), [](unsigned char c) { return c >= 0x20 && c < 0x7F; });
    if (plain && name.size() + 2 + text.size() <= kMaxLine) return text;
    std::string out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = std::min(text.size(), start + kEncodedWordBytes);
        while (end < text.size() && end > start + 1 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
        if (!out.empty()) out += "\r\n ";
        out += "=?UTF-8?B?" + base64(text.substr(start, end - start)) + "?=";
        start = end;
    }
    return out;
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

// What a person reads of an HTML body in the composer: the text between the tags, a paragraph
// or line break starting a new line.
std::string readableText(const std::string& html) {
    std::string out;
    size_t pos = 0;
    while (pos < html.size()) {
        if (html[pos] != '<') {
            out += html[pos++];
            continue;
        }
        const size_t close = html.find('>', pos);
        if (close == std::string::npos) break;
        std::string tag = html.substr(pos + 1, close - pos - 1);
        std::transform(tag.begin(), tag.end(), tag.begin(), [](unsigned char c) { return std::tolower(c); });
        if ((tag == "/p" || tag.rfind("br", 0) == 0) && !out.empty() && out.back() != '\n') out += '\n';
        pos = close + 1;
    }
    return out;
}

} // namespace

std::optional<std::string> MailMessageText(const MailMessage& message, std::string* error) {
    auto fail = [&](const std::string& reason) -> std::optional<std::string> {
        if (error) *error = reason;
        return std::nullopt;
    };
    if (!isPlainAddress(message.from)) return fail("the sender address is not a plain address");
    if (message.to.empty()) return fail("there is no recipient");
    for (const auto& to : message.to)
        if (!isPlainAddress(to)) return fail("a recipient address is not a plain address");
    if (hasLineBreak(message.subject) || hasLineBreak(message.messageId) ||
        message.messageId.find_first_of("<> ") != std::string::npos)
        return fail("a header field holds a line break");

    std::string text;
    text += "From: " + message.from + "\r\n";
    text += addressHeader("To", message.to);
    text += "Subject: " + headerText("Subject", message.subject) + "\r\n";
    text += "Date: " + rfc5322Date(message.date) + "\r\n";
    text += "Message-ID: <" + message.messageId + ">\r\n";
    text += "MIME-Version: 1.0\r\n";
    text += std::string("Content-Type: ") + (message.bodyIsHTML ? "text/html" : "text/plain") + "; charset=UTF-8\r\n";
    text += "Content-Transfer-Encoding: base64\r\n";
    text += "\r\n";
    const std::string body = base64(message.body);
    for (size_t i = 0; i < body.size(); i += kBase64Line) text += body.substr(i, kBase64Line) + "\r\n";
    if (!linesWithinLimit(text)) return fail("a header line is longer than the mail standard allows");
    return text;
}

bool MFMailComposeViewController::canSendMail() {
    return !ComponentSettings::shared().stringForKeyPath(kSenderAddressSetting).empty();
}

MFMailComposeViewController::MFMailComposeViewController() = default;

std::string MFMailComposeViewController::sheetHeading() const { return subject_.empty() ? "New Message" : subject_; }

std::vector<ComponentSheetViewController::SheetButton> MFMailComposeViewController::sheetButtons() {
    return {buttonCalling("Cancel", "cancelButton", true, &MFMailComposeViewController::cancel),
            buttonCalling("Send", "sendButton", false, &MFMailComposeViewController::send),
            buttonCalling("Save", "saveButton", false, &MFMailComposeViewController::save)};
}

void MFMailComposeViewController::buildPage(UIView& page) {
    CGFloat y = addText(page, "To: " + addressList(to_), 10, 15, false, "toLabel") + 8;
    y = addText(page, "Subject: " + subject_, y, 15, false, "subjectLabel") + 14;
    addText(page, isHTML_ ? readableText(body_) : body_, y, 15, false, "bodyLabel");
}

void MFMailComposeViewController::send() { write(OutboxMailDirectory(), MFMailComposeResultSent); }
void MFMailComposeViewController::save() { write(MailDraftsDirectory(), MFMailComposeResultSaved); }
void MFMailComposeViewController::cancel() {
    if (!finished_) finish(MFMailComposeResultCancelled, nullptr);
}

void MFMailComposeViewController::write(const std::string& folder, MFMailComposeResult success) {
    if (finished_) return;
    MailMessage message;
    message.from = ComponentSettings::shared().stringForKeyPath(kSenderAddressSetting);
    message.to = to_;
    message.subject = subject_;
    message.body = body_;
    message.bodyIsHTML = isHTML_;
    message.date = std::time(nullptr);
    const size_t at = message.from.rfind('@');
    message.messageId = OutboxStamp() + "." + randomHex(8) + "@" +
                        (at == std::string::npos ? std::string("localhost") : message.from.substr(at + 1));
    std::string reason;
    auto text = MailMessageText(message, &reason);
    if (!text) {
        NSLog("Mail: the message cannot be written: %s", reason.c_str());
        finish(MFMailComposeResultFailed, NSString::stringWithString(reason));
        return;
    }
    auto path = OutboxWriteMessage(folder, *text, &reason);
    if (!path) {
        finish(MFMailComposeResultFailed, NSString::stringWithString(reason));
        return;
    }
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
