/*
 * Checks NSURL parsing against two tables: strings that URLWithString must split into scheme,
 * host, port, path and query, and strings for which it must return null. The file-URL builder and
 * the free percent-escape helpers are tested last, including that escaping a raw mailto text
 * yields a string URLWithString accepts.
 */
#include "platform/foundation/NSURL.h"

#include <gtest/gtest.h>

namespace {

// One row of expectations; each string field is compared exactly with the matching accessor, so an
// empty string expects that part to be empty.
struct ValidCase {
    const char* name;
    const char* text;
    const char* scheme;
    const char* host;
    int port; // -1: none
    const char* path;
    const char* query;
};
void PrintTo(const ValidCase& c, std::ostream* os) { *os << c.name; }

class ValidURL : public ::testing::TestWithParam<ValidCase> {};

TEST_P(ValidURL, IsTakenApart) {
    const ValidCase& c = GetParam();
    auto url = NSURL::URLWithString(c.text);
    ASSERT_TRUE(url) << c.text;
    EXPECT_EQ(url->absoluteString(), c.text);
    EXPECT_EQ(url->scheme(), c.scheme);
    EXPECT_EQ(url->host(), c.host);
    EXPECT_EQ(url->port().value_or(-1), c.port);
    EXPECT_EQ(url->path(), c.path);
    EXPECT_EQ(url->query(), c.query);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ValidURL,
    ::testing::Values(
        ValidCase{"StoreItem", "itms-apps://itunes.example.com/app/id900000001", "itms-apps",
                  "itunes.example.com", -1, "/app/id900000001", ""},
        ValidCase{"StoreReviewsWithQuery", "itms-apps://store.example.com/WebObjects/MZStore.woa/wa/viewContentsUserReviews"
                  "?type=Purple+Software&id=900000001",
                  "itms-apps", "store.example.com", -1,
                  "/WebObjects/MZStore.woa/wa/viewContentsUserReviews",
                  "type=Purple+Software&id=900000001"},
        ValidCase{"UserPortEscapesAndFragment", "HTTP://user:pw@Example.com:8080/a%20b/?q=1#top", "http", "Example.com", 8080,
                  "/a b/", "q=1"},
        ValidCase{"BracketedAddress", "http://[::1]:80/", "http", "::1", 80, "/", ""},
        ValidCase{"Mail", "mailto:someone@example.com?subject=my%20email!&body=email%20body!", "mailto",
                  "", -1, "someone@example.com", "subject=my%20email!&body=email%20body!"},
        ValidCase{"File", "file:///tmp/x.png", "file", "", -1, "/tmp/x.png", ""},
        ValidCase{"Relative", "relative/path.html", "", "", -1, "relative/path.html", ""},
        ValidCase{"EmptyPort", "http://host:/", "http", "host", -1, "/", ""}),
    [](const auto& info) { return std::string(info.param.name); });

class InvalidURL : public ::testing::TestWithParam<const char*> {};

// Each string must yield nullptr: spaces, raw non-ASCII, bad or short escapes, port 99999 or one
// with a letter, a scheme starting with a digit, a broken bracket host, two fragments, angle
// brackets, quotes and a backslash path.
TEST_P(InvalidURL, GivesNoURL) { EXPECT_EQ(NSURL::URLWithString(GetParam()), nullptr); }

INSTANTIATE_TEST_SUITE_P(Cases, InvalidURL,
                         ::testing::Values("", "Share this picture with friends!",
                                           "http://exa mple.com/", "http://example.com/中文",
                                           "http://example.com/%zz", "http://example.com/%4",
                                           "http://example.com:99999/", "http://example.com:8a/",
                                           "1http://x/", "ht tp://x/", "http://[::1/",
                                           "http://example.com/a#b#c", "http://ex<am>ple.com/",
                                           "http://a/\"quoted\"", "C:\\Windows", "http://[zz]/"));

// The absolute string must carry the space and each non-ASCII byte as %XX escapes, while path()
// gives back the original text.
TEST(URL, FileURLsEscapeTheirPath) {
    auto url = NSURL::fileURLWithPath("/tmp/a b/中.png");
    ASSERT_TRUE(url);
    EXPECT_TRUE(url->isFileURL());
    EXPECT_EQ(url->absoluteString(), "file:///tmp/a%20b/%E4%B8%AD.png");
    EXPECT_EQ(url->path(), "/tmp/a b/中.png");
}

TEST(PercentEscapes, EscapeWhatURLsCannotHoldAndComeBack) {
    const std::pair<const char*, const char*> cases[] = {
        {"mailto:a@example.com?subject=my email!&body=email body!",
         "mailto:a@example.com?subject=my%20email!&body=email%20body!"},
        {"100% \"sure\" <tag> #1 {x|y} [z] ^`\\", "100%25%20%22sure%22%20%3Ctag%3E%20%231%20%7Bx%7Cy%7D%20%5Bz%5D%20%5E%60%5C"},
        {"中文", "%E4%B8%AD%E6%96%87"},
        {"a-b_c.d~e*f'g(h)i;j/k?l:m@n&o=p+q$r,s", "a-b_c.d~e*f'g(h)i;j/k?l:m@n&o=p+q$r,s"},
        {"", ""},
    };
    // Each pair must round-trip both ways; the last non-empty pair lists characters that escaping
    // leaves alone, and "%" itself becomes %25.
    for (auto [raw, escaped] : cases) {
        EXPECT_EQ(stringByAddingPercentEscapes(raw), escaped);
        EXPECT_EQ(stringByRemovingPercentEncoding(escaped), raw);
    }
    EXPECT_TRUE(NSURL::URLWithString(stringByAddingPercentEscapes(
        "mailto:a@example.com?subject=my email!&body=email body!")));
    // Decoding gives nullopt for a bare "%", a non-hex digit, or bytes that are not valid UTF-8.
    EXPECT_EQ(stringByRemovingPercentEncoding("%"), std::nullopt);
    EXPECT_EQ(stringByRemovingPercentEncoding("%G0"), std::nullopt);
    EXPECT_EQ(stringByRemovingPercentEncoding("%FF"), std::nullopt) << "not UTF-8";
}

} // namespace
