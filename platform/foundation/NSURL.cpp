#include "platform/foundation/NSURL.h"

#include "platform/foundation/Internal.h"

#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isUnreserved(char c) {
    return isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}
// strchr also finds the terminating '\0', so without this test a NUL byte would count as a
// sub-delimiter.
bool isSubDelim(char c) { return c != '\0' && std::strchr("!$&'()*+,;=", c) != nullptr; }
bool isPchar(char c) { return isUnreserved(c) || isSubDelim(c) || c == ':' || c == '@'; }

// Only called after isHex has passed, so anything that is not a digit or lower-case letter is an
// upper-case A to F.
int hexValue(char c) {
    if (isDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

// Every character of s is allowed by ok() or is a well-formed percent-escape.
template <typename Allowed>
bool onlyChars(const std::string& s, Allowed ok) {
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%') {
            // An escape needs two more characters: for "%41" (size 3) at i = 0, i + 2 = 2 is
            // inside, and the loop skips past both digits; "%4" at the end fails.
            if (i + 2 >= s.size() || !isHex(s[i + 1]) || !isHex(s[i + 2])) return false;
            i += 2;
        } else if (!ok(s[i])) {
            return false;
        }
    }
    return true;
}

// A bracketed host may hold only hex digits, ':' and '.', and needs at least one ':': "[::1]"
// passes, "[]" fails on length and "[1.2]" fails for having no colon. An empty registered name
// passes.
bool validHost(const std::string& host) {
    if (!host.empty() && host.front() == '[') {
        if (host.size() < 3 || host.back() != ']') return false;
        for (size_t i = 1; i + 1 < host.size(); ++i)
            if (!isHex(host[i]) && host[i] != ':' && host[i] != '.') return false;
        return host.find(':') != std::string::npos;
    }
    return onlyChars(host, [](char c) { return isUnreserved(c) || isSubDelim(c); });
}

} // namespace

std::shared_ptr<NSURL> NSURL::URLWithString(const std::string& text) {
    // Empty text is refused outright.
    if (text.empty()) return nullptr;
    auto url = std::make_shared<NSURL>();
    url->text_ = text;
    std::string rest = text;

    // Fragment, then query.
    if (size_t hash = rest.find('#'); hash != std::string::npos) {
        url->fragment_ = rest.substr(hash + 1);
        rest.resize(hash);
        // A second '#' stays in the fragment and fails here, since '#' is not allowed.
        if (!onlyChars(url->fragment_, [](char c) { return isPchar(c) || c == '/' || c == '?'; }))
            return nullptr;
    }
    if (size_t question = rest.find('?'); question != std::string::npos) {
        url->query_ = rest.substr(question + 1);
        url->hasQuery_ = true;
        rest.resize(question);
        if (!onlyChars(url->query_, [](char c) { return isPchar(c) || c == '/' || c == '?'; }))
            return nullptr;
    }

    // Scheme: the text before the first ':' when no '/' comes earlier.
    size_t colon = rest.find(':');
    size_t slash = rest.find('/');
    // "mailto:x" gets the scheme "mailto", while in "a/b:c" the '/' comes first, so the text is
    // relative and has no scheme.
    if (colon != std::string::npos && (slash == std::string::npos || colon < slash)) {
        std::string scheme = rest.substr(0, colon);
        if (scheme.empty() || !isAlpha(scheme[0])) return nullptr;
        for (char& c : scheme) {
            if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') return nullptr;
            // Stored in lower case: "HTTP" becomes "http".
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        url->scheme_ = scheme;
        rest.erase(0, colon + 1);
    }

    if (rest.compare(0, 2, "//") == 0) {
        size_t end = rest.find('/', 2);
        // The authority runs to the next '/', which stays on the front of the path; "//host"
        // leaves an empty path.
        std::string authority = rest.substr(2, end == std::string::npos ? std::string::npos : end - 2);
        rest = end == std::string::npos ? std::string() : rest.substr(end);
        // The last '@' splits user info from host; an earlier '@' remains in the user info and
        // fails its check.
        if (size_t at = authority.rfind('@'); at != std::string::npos) {
            url->userInfo_ = authority.substr(0, at);
            authority.erase(0, at + 1);
            if (!onlyChars(url->userInfo_,
                           [](char c) { return isUnreserved(c) || isSubDelim(c) || c == ':'; }))
                return nullptr;
        }
        // A port follows the last ':' that is not inside an IPv6 literal.
        size_t bracket = authority.rfind(']');
        size_t portColon = authority.rfind(':');
        // "[::1]:8080" has its last ':' after the ']', so the port is 8080; in "[::1]" every ':'
        // is inside the brackets and there is no port.
        if (portColon != std::string::npos &&
            (bracket == std::string::npos || portColon > bracket)) {
            std::string port = authority.substr(portColon + 1);
            authority.resize(portColon);
            // Capping at five digits keeps the sum within int before the range test: "65536"
            // passes this test but fails the next. "host:" has an empty port and sets none.
            if (port.size() > 5) return nullptr;
            int value = 0;
            for (char c : port) {
                if (!isDigit(c)) return nullptr;
                value = value * 10 + (c - '0');
            }
            if (value > 65535) return nullptr;
            if (!port.empty()) url->port_ = value;
        }
        if (!validHost(authority)) return nullptr;
        // Brackets come off only after validHost has approved them.
        url->host_ = authority.size() >= 2 && authority.front() == '['
                         ? authority.substr(1, authority.size() - 2)
                         : authority;
    }

    if (!onlyChars(rest, [](char c) { return isPchar(c) || c == '/'; })) return nullptr;
    url->path_ = rest;
    return url;
}

std::shared_ptr<NSURL> NSURL::fileURLWithPath(const std::string& path) {
    std::string absolute = path;
    // A relative path is joined to the current folder: "/home" and "a" give "/home/a", and "/" and
    // "a" give "/a" without a doubled slash. "." and ".." are kept as written. When getcwd fails,
    // the path is put under "/".
    if (absolute.empty() || absolute[0] != '/') {
        std::vector<char> cwd(4096);
        if (getcwd(cwd.data(), cwd.size())) {
            std::string base(cwd.data());
            absolute = base + (base.size() > 1 ? "/" : "") + path;
        } else {
            absolute = "/" + path;
        }
    }
    std::string escaped = "file://";
    static const char* kHex = "0123456789ABCDEF";
    for (char c : absolute) {
        // Each byte outside pchar and '/' is escaped on its own, so a space becomes "%20" and a
        // multi-byte UTF-8 character becomes several escapes.
        if (isPchar(c) || c == '/') {
            escaped += c;
        } else {
            auto b = static_cast<unsigned char>(c);
            escaped += '%';
            escaped += kHex[b >> 4];
            escaped += kHex[b & 15];
        }
    }
    return URLWithString(escaped);
}

// When decoding fails, the path comes back still escaped.
std::string NSURL::path() const { return stringByRemovingPercentEncoding(path_).value_or(path_); }

bool NSURL::isEqual(const NSObject& other) const {
    auto* u = dynamic_cast<const NSURL*>(&other);
    return u && u->text_ == text_;
}

std::string stringByAddingPercentEscapes(const std::string& text) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // RFC 2396's legal characters: unreserved marks and the reserved separators.
        bool legal = isAlpha(c) || isDigit(c) || (c != '\0' && std::strchr("-_.!~*'();/?:@&=+$,", c));
        if (legal) {
            out += c;
        } else {
            auto b = static_cast<unsigned char>(c);
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
    }
    return out;
}

std::optional<std::string> stringByRemovingPercentEncoding(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // One malformed escape anywhere rejects the whole text, for example "%2" at the end.
        if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])) return std::nullopt;
        out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
        i += 2;
    }
    // Decoded bytes must form UTF-8: "%FF" decodes to the byte 0xFF alone and gives nullopt.
    if (!foundation_detail::isValidUTF8(out)) return std::nullopt;
    return out;
}
