#include "platform/components/MailAddress.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// The mail standards' limits: a local part of at most 64 characters, a path of at most 256
// including the angle brackets.
constexpr size_t kMaxLocalPart = 64;
constexpr size_t kMaxAddress = 254;

// What a mailto: link's address may hold unencoded: unreserved characters, a few delimiters, '@'.
bool standsInLink(unsigned char c) {
    return std::isalnum(c) || (c != 0 && std::strchr("-._~!$'*+@", c) != nullptr);
}

} // namespace

bool isMailAtext(unsigned char c) {
    return std::isalnum(c) || (c != 0 && std::strchr("!#$%&'*+/=?^_`{|}~-", c) != nullptr);
}

bool isPlainAddress(const std::string& address) {
    const size_t at = address.find('@');
    if (at == std::string::npos || at == 0 || at + 1 >= address.size() || address.find('@', at + 1) != std::string::npos)
        return false;
    if (at > kMaxLocalPart || address.size() > kMaxAddress) return false;
    const std::string local = address.substr(0, at), domain = address.substr(at + 1);
    auto dotted = [](const std::string& part, auto allowed) {
        if (part.front() == '.' || part.back() == '.' || part.find("..") != std::string::npos) return false;
        return std::all_of(part.begin(), part.end(), [&](unsigned char c) { return c == '.' || allowed(c); });
    };
    return dotted(local, isMailAtext) && dotted(domain, [](unsigned char c) { return std::isalnum(c) || c == '-'; });
}

std::string mailtoAddress(const std::string& address) {
    if (!isPlainAddress(address)) return {};
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : address) {
        if (standsInLink(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

namespace {

std::string trimmedBlanks(const std::string& text) {
    const size_t a = text.find_first_not_of(" \t"), b = text.find_last_not_of(" \t");
    return a == std::string::npos ? std::string() : text.substr(a, b - a + 1);
}

} // namespace

std::optional<MailRecipient> parseMailRecipient(const std::string& text) {
    if (std::any_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; })) return std::nullopt;
    const std::string trimmed = trimmedBlanks(text);
    if (isPlainAddress(trimmed)) return MailRecipient{"", trimmed};
    const size_t open = trimmed.rfind('<');
    if (open == std::string::npos || trimmed.back() != '>') return std::nullopt;
    const std::string address = trimmed.substr(open + 1, trimmed.size() - open - 2);
    if (!isPlainAddress(address)) return std::nullopt;
    std::string name = trimmedBlanks(trimmed.substr(0, open));
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
        // A quoted name: a backslash takes the character after it as it is.
        std::string unquoted;
        for (size_t i = 1; i + 1 < name.size(); ++i) {
            if (name[i] == '\\' && i + 2 < name.size()) ++i;
            else if (name[i] == '"' || name[i] == '\\') return std::nullopt;
            unquoted += name[i];
        }
        name = unquoted;
    } else if (name.find_first_of("()<>[]:;@\\,\"") != std::string::npos) {
        // Unquoted, the mail standard's specials would make the name read as more addresses
        // ("a@x; Name <b@y>" is not one recipient); a dot, as in "J. Smith", is common and harmless.
        return std::nullopt;
    }
    return MailRecipient{name, address};
}

std::vector<std::string> splitMailRecipients(const std::string& list) {
    std::vector<std::string> out;
    std::string current;
    bool quoted = false;
    for (size_t i = 0; i <= list.size(); ++i) {
        const char c = i < list.size() ? list[i] : ',';
        if (c == ',' && !quoted) {
            if (auto recipient = trimmedBlanks(current); !recipient.empty()) out.push_back(recipient);
            current.clear();
            continue;
        }
        current += c;
        if (c == '"') quoted = !quoted;
        else if (c == '\\' && quoted && i + 1 < list.size()) current += list[++i]; // taken as it is

    }
    return out;
}
