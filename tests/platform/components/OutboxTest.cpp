// The outbox writer and the mail message it stores.
#include "platform/components/MFMailComposeViewController.h"
#include "platform/components/Outbox.h"
#include "platform/foundation/PropertyList.h"

#include "ComponentTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

std::vector<std::string> entriesOf(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(Outbox, APostIsAFolderWithItsRecordBesideThePicture) {
    ComponentHome home;
    NSDictionary fields{{"text", str("hello")}, {"links", std::make_shared<NSArray>(NSArray{str("https://a.example/")})}};
    auto entry = OutboxWritePost("twitter", fields, OutboxPicture{"png", {1, 2, 3}});
    ASSERT_TRUE(entry);
    EXPECT_EQ(std::filesystem::path(*entry).parent_path(), OutboxDirectory());
    EXPECT_EQ(entriesOf(*entry), (std::vector<std::string>{"picture.png", "post.plist"}));
    auto record = std::dynamic_pointer_cast<NSDictionary>(NSPropertyListSerialization::readFromFile(*entry + "/post.plist"));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->objectForKeyAs<NSString>("text")->string(), "hello");
    EXPECT_EQ(record->objectForKeyAs<NSString>("picture")->string(), "picture.png");
    EXPECT_EQ(record->objectForKeyAs<NSArray>("links")->count(), 1u);
    EXPECT_EQ(readFileContents(*entry + "/picture.png"), std::string("\x01\x02\x03", 3));
}

TEST(Outbox, PostsInTheSameMomentKeepTheirOwnEntries) {
    ComponentHome home;
    std::vector<std::string> written;
    for (int i = 0; i < 5; ++i) {
        auto entry = OutboxWritePost("../../weibo", NSDictionary{{"n", NSNumber::numberWithInteger(i)}}, std::nullopt);
        ASSERT_TRUE(entry);
        written.push_back(*entry);
    }
    const auto names = entriesOf(OutboxDirectory());
    ASSERT_EQ(names.size(), 5u) << "none replaced another";
    for (const auto& name : names) {
        EXPECT_NE(name.find("-weibo"), std::string::npos) << name;
        EXPECT_EQ(name.find(".."), std::string::npos) << "the network name stays inside the outbox";
    }
    for (size_t i = 0; i < written.size(); ++i) {
        auto record = std::dynamic_pointer_cast<NSDictionary>(
            NSPropertyListSerialization::readFromFile(written[i] + "/post.plist"));
        ASSERT_TRUE(record);
        EXPECT_EQ(record->objectForKeyAs<NSNumber>("n")->integerValue(), static_cast<int64_t>(i));
    }
}

TEST(Outbox, AnEntryThatCannotBeWrittenLeavesNothingBehind) {
    ComponentHome home;
    // A value no property list can hold: the record cannot be written.
    NSDictionary fields{{"bad", std::make_shared<NSObject>()}};
    std::string why;
    EXPECT_FALSE(OutboxWritePost("twitter", fields, OutboxPicture{"png", {1}}, &why));
    EXPECT_FALSE(why.empty());
    EXPECT_TRUE(entriesOf(OutboxDirectory()).empty()) << "no scratch folder left";

    // An outbox that is a file.
    std::filesystem::remove_all(OutboxDirectory());
    std::ofstream(OutboxDirectory()) << "x";
    EXPECT_FALSE(OutboxWritePost("twitter", NSDictionary{}, std::nullopt));
    EXPECT_FALSE(OutboxWriteMessage(OutboxMailDirectory(), "mail"));
}

// ---- Mail messages ----

MailMessage sample() {
    MailMessage m;
    m.from = "me@home.example";
    m.to = {"you@there.example"};
    m.subject = "Hello";
    m.body = "<p>Hi</p>";
    m.bodyIsHTML = true;
    m.date = 1798998432; // 2027-01-03 17:47:12 UTC, a Sunday
    m.messageId = "abc@home.example";
    return m;
}

TEST(MailMessage, HasTheStandardHeadersAndABase64Body) {
    auto text = MailMessageText(sample());
    ASSERT_TRUE(text);
    for (const char* header :
         {"From: me@home.example\r\n", "To: you@there.example\r\n", "Subject: Hello\r\n",
          "Date: Sun, 03 Jan 2027 17:47:12 +0000\r\n", "Message-ID: <abc@home.example>\r\n", "MIME-Version: 1.0\r\n",
          "Content-Type: text/html; charset=UTF-8\r\n", "Content-Transfer-Encoding: base64\r\n\r\nPHA+SGk8L3A+\r\n"})
        EXPECT_NE(text->find(header), std::string::npos) << header;
}

TEST(MailMessage, ALongNonAsciiSubjectIsCutIntoEncodedWordsBetweenCharacters) {
    MailMessage m = sample();
    m.subject.clear();
    for (int i = 0; i < 20; ++i) m.subject += "意见"; // three bytes each
    auto text = MailMessageText(m);
    ASSERT_TRUE(text);
    const size_t start = text->find("Subject: ") + 9, end = text->find("\r\nDate:");
    const std::string subject = text->substr(start, end - start);
    std::string decoded;
    size_t pos = 0;
    int words = 0;
    while ((pos = subject.find("=?UTF-8?B?", pos)) != std::string::npos) {
        const size_t close = subject.find("?=", pos + 10);
        ASSERT_NE(close, std::string::npos);
        EXPECT_LE(close + 2 - pos, 75u) << "an encoded word is at most 75 characters";
        auto bytes = NSPropertyListSerialization::propertyListFromXML(
            "<plist><data>" + subject.substr(pos + 10, close - pos - 10) + "</data></plist>");
        auto data = std::dynamic_pointer_cast<NSData>(bytes);
        ASSERT_TRUE(data);
        const std::string part(data->bytes().begin(), data->bytes().end());
        EXPECT_EQ(part.size() % 3, 0u) << "each word holds whole characters";
        decoded += part;
        pos = close + 2;
        ++words;
    }
    EXPECT_GT(words, 1);
    EXPECT_EQ(decoded, m.subject);
}

TEST(MailMessage, RefusesFieldsThatCouldForgeHeaders) {
    struct Case {
        const char* name;
        void (*spoil)(MailMessage&);
    };
    const Case cases[] = {
        {"subject with a line break", [](MailMessage& m) { m.subject = "Hi\r\nBcc: all@example.org"; }},
        {"recipient with a line break", [](MailMessage& m) { m.to = {"you@there.example\nBcc: x@y.z"}; }},
        {"recipient with a display name", [](MailMessage& m) { m.to = {"You <you@there.example>"}; }},
        {"no recipient", [](MailMessage& m) { m.to.clear(); }},
        {"empty sender", [](MailMessage& m) { m.from.clear(); }},
        {"two at signs", [](MailMessage& m) { m.from = "a@b@c.example"; }},
        {"message id with a bracket", [](MailMessage& m) { m.messageId = "a>b@c"; }},
    };
    for (const auto& c : cases) {
        MailMessage m = sample();
        c.spoil(m);
        std::string why;
        EXPECT_FALSE(MailMessageText(m, &why)) << c.name;
        EXPECT_FALSE(why.empty()) << c.name;
    }
}

TEST(MailMessage, TypedTextBecomesAnEscapedHTMLBodyAndReadsBack) {
    struct Case {
        const char* text;
        const char* html;
    };
    const Case cases[] = {
        {"", ""},
        {"Hi", "<p>Hi</p>"},
        {"Hi\n", "<p>Hi</p>"},
        {"one\n\nthree", "<p>one</p><p><br></p><p>three</p>"},
        {"<script>alert('x')</script>", "<p>&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;</p>"},
        {"a & \"b\" 你好", "<p>a &amp; &quot;b&quot; 你好</p>"},
        {"line\r\nnext", "<p>line</p><p>next</p>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MailHTMLFromText(c.text), c.html) << c.text;
        // What the composer shows of the body it made is what was typed, line by line.
        std::string shown = MailReadableText(c.html);
        std::string typed = c.text;
        typed.erase(std::remove(typed.begin(), typed.end(), '\r'), typed.end());
        if (!typed.empty() && typed.back() != '\n') typed += '\n';
        EXPECT_EQ(shown, typed) << c.text;
    }
    EXPECT_EQ(MailReadableText("<p>Hello,</p><p>A &amp; B&nbsp;&lt;3 &unknown;</p>"), "Hello,\nA & B\u00A0<3 &unknown;\n");
}

} // namespace
