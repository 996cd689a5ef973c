#include "platform/components/MailAddress.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// The mail standards' limits: a local part of at most 64 characters, a path of at most 256
// including the angle brackets.
constexpr size_t kMaxLocalPart = 64;
constexpr size_t kMaxAddress = 254;

bool isAtext(unsigned char c) {
    return std::isalnum(c) || (c != 0 && std::strchr("!#$%&'*+/=?^_`{|}~-", c) != nullptr);
}

// What a mailto: link's address may hold unencoded: unreserved characters, a few delimiters, '@'.
bool standsInLink(unsigned char c) {
    return std::isalnum(c) || (c != 0 && std::strchr("-._~!$'*+@", c) != nullptr);
}

} // namespace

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
    return dotted(local, isAtext) && dotted(domain, [](unsigned char c) { return std::isalnum(c) || c == '-'; });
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
