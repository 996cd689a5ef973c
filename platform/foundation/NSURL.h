#pragma once
// URLs and percent-escaping.
//
//   auto url = NSURL::URLWithString(text);     // nullptr when the text is not a valid URL
//   auto link = NSURL::URLWithString(stringByAddingPercentEscapes("mailto:a@b.c?subject=Hi there"));
//
// URLWithString takes RFC 3986 URI references (absolute or relative) and refuses text with
// spaces, non-ASCII or other characters that must be escaped, a '%' not followed by two hex
// digits, a bad scheme or port, or an unbalanced IPv6 host.
#include "platform/foundation/NSObject.h"

#include <memory>
#include <optional>
#include <string>

class NSURL : public NSObject {
public:
    static std::shared_ptr<NSURL> URLWithString(const std::string& text);
    // A file URL for an absolute path (relative paths are taken from the current folder).
    static std::shared_ptr<NSURL> fileURLWithPath(const std::string& path);

    const std::string& absoluteString() const { return text_; }
    const std::string& scheme() const { return scheme_; }  // lower case; empty when relative
    const std::string& host() const { return host_; }      // without brackets for IPv6
    std::optional<int> port() const { return port_; }
    std::string path() const;                              // percent-decoded
    const std::string& query() const { return query_; }    // as written, without '?'
    const std::string& fragment() const { return fragment_; }
    bool hasQuery() const { return hasQuery_; }
    bool isFileURL() const { return scheme_ == "file"; }

    std::string description() const override { return text_; }
    bool isEqual(const NSObject& other) const override;

    NSURL() = default; // made through URLWithString or fileURLWithPath

private:
    std::string text_, scheme_, userInfo_, host_, path_, query_, fragment_;
    std::optional<int> port_;
    bool hasQuery_ = false;
};

// Escapes, as UTF-8, every character that may not appear in a URL (space, '"', '%', '#',
// '<', '>', '[', '\\', ']', '^', '`', '{', '|', '}', controls, non-ASCII), leaving the
// characters that separate URL parts (":/?@&=+$,;") and the unreserved ones as they are.
std::string stringByAddingPercentEscapes(const std::string& text);

// Undoes percent-escapes; nullopt when an escape is malformed or the result is not UTF-8.
std::optional<std::string> stringByRemovingPercentEncoding(const std::string& text);
