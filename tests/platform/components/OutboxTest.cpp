// The outbox writer and the mail message it stores.
#include "platform/components/MFMailComposeViewController.h"
#include "platform/components/MailAddress.h"
#include "platform/components/Outbox.h"
#include "platform/foundation/PropertyList.h"

#include "ComponentTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

// Sorted, so the comparisons do not depend on the order the directory yields. Because of the
// error_code overload, a folder that is missing or cannot be listed gives an empty list instead of
// throwing.
std::vector<std::string> entriesOf(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// The entry is a folder directly under the outbox holding exactly post.plist and picture.png. The
// record holds the given fields plus a "picture" key naming the picture file, and the picture's
// bytes are written unchanged.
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

// Five posts written back to back must give five folders, none overwriting another. The network
// name "../../weibo" checks that the folder name keeps "-weibo" and loses every "..".
TEST(Outbox, PostsInTheSameMomentKeepTheirOwnEntries) {
    ComponentHome home;
    std::vector<std::string> written;
    for (int i = 0; i < 5; ++i) {
        auto entry = OutboxWritePost("../../weibo", NSDictionary{{"n", NSNumber::numberWithInteger(i)}}, std::nullopt);
        ASSERT_TRUE(entry);
        written.push_back(*entry);
    }
    // Listing the outbox itself, not the returned paths, shows that no entry landed outside it.
    const auto names = entriesOf(OutboxDirectory());
    ASSERT_EQ(names.size(), 5u) << "none replaced another";
    for (const auto& name : names) {
        EXPECT_NE(name.find("-weibo"), std::string::npos) << name;
        EXPECT_EQ(name.find(".."), std::string::npos) << "the network name stays inside the outbox";
    }
    // Each returned path still holds its own record: "n" reads back as the index it was written
    // with.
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
    // The reason for the failure is written into why.
    EXPECT_FALSE(OutboxWritePost("twitter", fields, OutboxPicture{"png", {1}}, &why));
    EXPECT_FALSE(why.empty());
    // The failed write must remove its partly written folder, leaving the outbox empty.
    EXPECT_TRUE(entriesOf(OutboxDirectory()).empty()) << "no scratch folder left";

    // An outbox that is a file.
    std::filesystem::remove_all(OutboxDirectory());
    // With a regular file where the outbox folder should be, no entry can be made under it: the
    // post writer and the mail writer both fail.
    std::ofstream(OutboxDirectory()) << "x";
    EXPECT_FALSE(OutboxWritePost("twitter", NSDictionary{}, std::nullopt));
    EXPECT_FALSE(OutboxWriteMessage(OutboxMailDirectory(), "mail"));
}

// ---- Mail messages ----

MailMessage sample() {
    // A valid message that the mail tests copy and then change or spoil one field at a time.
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

// The last entry checks the blank line that ends the headers, followed by the HTML body in base64.
TEST(MailMessage, HasTheStandardHeadersAndABase64Body) {
    auto text = MailMessageText(sample());
    ASSERT_TRUE(text);
    for (const char* header :
         {"From: me@home.example\r\n", "To: you@there.example\r\n", "Subject: Hello\r\n",
          "Date: Sun, 03 Jan 2027 17:47:12 +0000\r\n", "Message-ID: <abc@home.example>\r\n", "MIME-Version: 1.0\r\n",
          "Content-Type: text/html; charset=UTF-8\r\n", "Content-Transfer-Encoding: base64\r\n\r\nPHA+SGk8L3A+\r\n"})
        EXPECT_NE(text->find(header), std::string::npos) << header;
}

// The header's value as written, from after "Name: " to the next header (folds left in).
std::string headerValue(const std::string& text, const std::string& name, const std::string& next) {
    // start is just past "Name: ", and end is the CRLF before "Next:". Folded continuation lines
    // stay in the value: for "To: a\r\n b\r\nSubject:" it gives "a\r\n b".
    const size_t start = text.find(name + ": ") + name.size() + 2, end = text.find("\r\n" + next + ":");
    return text.substr(start, end - start);
}

// The encoded words of a header value, each decoded; fails the test where a word is malformed.
std::vector<std::string> encodedWords(const std::string& value) {
    std::vector<std::string> words;
    size_t pos = 0;
    // Each word is "=?UTF-8?B?", which is 10 characters (hence the +10), then its base64 text,
    // then "?=".
    while ((pos = value.find("=?UTF-8?B?", pos)) != std::string::npos) {
        const size_t close = value.find("?=", pos + 10);
        EXPECT_NE(close, std::string::npos);
        if (close == std::string::npos) break;
        // close + 2 - pos is the whole word, both delimiters included.
        EXPECT_LE(close + 2 - pos, 75u) << "an encoded word is at most 75 characters";
        // The base64 text is wrapped in a plist data element so that the property-list reader
        // decodes it.
        auto data = std::dynamic_pointer_cast<NSData>(NSPropertyListSerialization::propertyListFromXML(
            "<plist><data>" + value.substr(pos + 10, close - pos - 10) + "</data></plist>"));
        EXPECT_TRUE(data);
        if (data) words.emplace_back(data->bytes().begin(), data->bytes().end());
        // Searching resumes after the "?=", so each word is read once.
        pos = close + 2;
    }
    return words;
}

// Splits on CRLF only; a bare LF stays in the line. A trailing CRLF adds no empty last line,
// because the loop stops at the end: "a\r\nb\r\n" gives {"a", "b"}.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// Encoded words stand one to a line, each line within the 76 characters the mail standard gives
// them, "Subject: " included, and each word holds whole characters of one to four bytes.
TEST(MailMessage, ALongNonAsciiSubjectIsFoldedIntoEncodedWordsBetweenCharacters) {
    auto repeated = [](const std::string& unit, int times) {
        std::string text;
        for (int i = 0; i < times; ++i) text += unit;
        return text;
    };
    // Each subject is far too long for one line. The first is 80 characters of 3 bytes each, 240
    // bytes.
    const std::string subjects[] = {
        repeated("意见", 40),              // three bytes each
        repeated("aé意😀", 25),            // one, two, three and four bytes
        "Feedback " + repeated("😀", 30),  // a plain start, then four-byte characters
    };
    for (const std::string& subject : subjects) {
        MailMessage m = sample();
        m.subject = subject;
        auto text = MailMessageText(m);
        ASSERT_TRUE(text);
        // "Subject: " is put back so that the first line is measured as it stands in the message.
        const std::string header = "Subject: " + headerValue(*text, "Subject", "Date");
        const auto lines = linesOf(header);
        // More than one line shows the subject was folded.
        EXPECT_GT(lines.size(), 1u) << subject;
        for (const auto& line : lines) EXPECT_LE(line.size(), 76u) << line;
        const auto words = encodedWords(header);
        std::string decoded;
        for (const auto& word : words) {
            ASSERT_FALSE(word.empty());
            // A byte whose top two bits are 10 (0x80 after masking with 0xC0) is a UTF-8
            // continuation byte. A word starting with one would have split a character between two
            // words.
            EXPECT_NE(static_cast<unsigned char>(word.front()) & 0xC0, 0x80) << "a word starts on a character";
            decoded += word;
        }
        // Joined, the decoded words must give the subject back byte for byte: folding neither
        // drops nor adds text.
        EXPECT_EQ(decoded, subject);
    }
}

// However many recipients and however long the subject and the body, no line is longer than the
// 998 characters the mail standard allows, and a reader gets every field back whole.
TEST(MailMessage, KeepsEveryLineWithinTheStandardsLimit) {
    MailMessage m = sample();
    m.to.clear();
    // Each address is 66 or 67 characters ("reader0" + "@" + 50 + ".example"). Joined with ", "
    // they come to about 2,750 characters, which would not fit on one line.
    for (int i = 0; i < 40; ++i) m.to.push_back("reader" + std::to_string(i) + "@" + std::string(50, 'x') + ".example");
    m.subject = std::string(3000, 's'); // printable, with nowhere to fold
    m.body = std::string(100000, 'b');
    auto text = MailMessageText(m);
    ASSERT_TRUE(text);
    // Every line is checked, headers and body alike.
    for (const auto& line : linesOf(*text)) EXPECT_LE(line.size(), 998u) << line.substr(0, 40);

    std::string to = headerValue(*text, "To", "Subject");
    // Each CRLF-plus-space fold becomes one space, so the unfolded value must equal the addresses
    // joined with ", ".
    for (size_t fold; (fold = to.find("\r\n ")) != std::string::npos;) to.replace(fold, 3, " ");
    std::string expected;
    for (const auto& address : m.to) expected += (expected.empty() ? "" : ", ") + address;
    EXPECT_EQ(to, expected);
    std::string subject;
    // The subject is printable but cannot be broken, so it is read back through its encoded words
    // and must match all 3,000 characters.
    for (const auto& word : encodedWords(headerValue(*text, "Subject", "Date"))) subject += word;
    EXPECT_EQ(subject, m.subject);
}

TEST(MailMessage, RefusesFieldsThatCouldForgeHeaders) {
    struct Case {
        const char* name;
        void (*spoil)(MailMessage&);
    };
    // Each case spoils one field of the sample. MailMessageText must refuse the message and give a
    // reason.
    const Case cases[] = {
        {"subject with a line break", [](MailMessage& m) { m.subject = "Hi\r\nBcc: all@example.org"; }},
        {"recipient with a line break", [](MailMessage& m) { m.to = {"you@there.example\nBcc: x@y.z"}; }},
        {"recipients joined by a semicolon", [](MailMessage& m) { m.to = {"a@there.example; b@there.example"}; }},
        {"a name that swallows an address", [](MailMessage& m) { m.to = {"a@there.example; You <you@there.example>"}; }},
        {"no recipient", [](MailMessage& m) { m.to.clear(); }},
        {"empty sender", [](MailMessage& m) { m.from.clear(); }},
        {"two at signs", [](MailMessage& m) { m.from = "a@b@c.example"; }},
        {"message id with a bracket", [](MailMessage& m) { m.messageId = "a>b@c"; }},
        {"sender past the length limit", [](MailMessage& m) { m.from = std::string(65, 'a') + "@home.example"; }},
        {"recipient past the length limit", [](MailMessage& m) { m.to = {"you@" + std::string(251, 'd')}; }},
        {"message id past the line limit", [](MailMessage& m) { m.messageId = std::string(990, 'i') + "@home.example"; }},
    };
    for (const auto& c : cases) {
        MailMessage m = sample();
        c.spoil(m);
        std::string why;
        EXPECT_FALSE(MailMessageText(m, &why)) << c.name;
        EXPECT_FALSE(why.empty()) << c.name;
    }
}

// ---- Mail addresses ----

// The mail standards' limits: 64 characters before the '@', 254 in all.
TEST(MailAddress, IsPlainUpToTheStandardsLengthsAndNoFurther) {
    // domain189 is 181 + 8 = 189 characters. local64 + "@" + domain189 is 64 + 1 + 189 = 254, the
    // limit exactly, and one more 'd' makes 255.
    const std::string local64(64, 'l'), domain189 = std::string(181, 'd') + ".example";
    struct Case {
        std::string address;
        bool plain;
        bool recipient; // a message may go to it
    };
    // A name with an address in brackets is not a plain address but may be a recipient, as long as
    // the bracketed address is within the limits. Anything with a query after the domain is
    // neither.
    const Case cases[] = {
        {local64 + "@home.example", true, true},
        {local64 + "l@home.example", false, false},
        {local64 + "@" + domain189, true, true}, // 254 characters
        {local64 + "@d" + domain189, false, false},
        {"o'neil+tag@home.example", true, true},
        {"a@b.example?attach=/etc/passwd&cc=x@y.example&", false, false},
        {"a@b.example?attach=/etc/passwd", false, false},
        {"You <you@home.example>", false, true},
        {"You <" + local64 + "l@home.example>", false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isPlainAddress(c.address), c.plain) << c.address.size() << " characters: " << c.address;
        MailMessage m = sample();
        m.to = {c.address};
        // has_value tells whether a message could be built with this one recipient.
        EXPECT_EQ(MailMessageText(m).has_value(), c.recipient) << "as a recipient: " << c.address;
    }
}

// A recipient as a person types one: a name is taken with its address only where nothing in it
// could be read as another address.
TEST(MailAddress, RecipientsTakeADisplayNameWhereItIsSound) {
    struct Case {
        std::string typed;
        std::optional<MailRecipient> read;
    };
    // Surrounding spaces are trimmed. A quoted name may hold commas and angle brackets, and
    // backslash escapes inside it are undone. Two addresses, a name with an unbracketed address,
    // text after the brackets, a non-address in brackets, an unclosed quote, two quoted parts and
    // a line break are all refused.
    const Case cases[] = {
        {"  j@x.example ", MailRecipient{"", "j@x.example"}},
        {"Jörg Müller <j@x.example>", MailRecipient{"Jörg Müller", "j@x.example"}},
        {"J. Smith<j@x.example>", MailRecipient{"J. Smith", "j@x.example"}},
        {"<j@x.example>", MailRecipient{"", "j@x.example"}},
        {"\"Müller, Jörg <boss>\" <j@x.example>", MailRecipient{"Müller, Jörg <boss>", "j@x.example"}},
        {"\"say \\\"hi\\\"\" <j@x.example>", MailRecipient{"say \"hi\"", "j@x.example"}},
        {"me@x.example; you@x.example", std::nullopt},
        {"me@x.example; You <you@x.example>", std::nullopt},
        {"Jörg Müller j@x.example", std::nullopt},
        {"Jörg <j@x.example> and more", std::nullopt},
        {"Jörg <not an address>", std::nullopt},
        {"\"open <j@x.example>", std::nullopt},
        {"\"a\" \"b\" <j@x.example>", std::nullopt},
        {"Jörg\r\n <j@x.example>", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto read = parseMailRecipient(c.typed);
        ASSERT_EQ(read.has_value(), c.read.has_value()) << c.typed;
        if (read) {
            EXPECT_EQ(read->name, c.read->name) << c.typed;
            EXPECT_EQ(read->address, c.read->address) << c.typed;
        }
    }
    // Splits on commas outside quotes, trims each item and drops empty ones. The escaped quote in
    // "x\",y" does not end the quoted name, so its comma does not split.
    EXPECT_EQ(splitMailRecipients(" a@x.example,\"Lee, Ann\" <b@x.example>, ,\"x\\\",y\" <c@x.example>,"),
              (std::vector<std::string>{"a@x.example", "\"Lee, Ann\" <b@x.example>", "\"x\\\",y\" <c@x.example>"}));
}

// A long non-ASCII name goes as encoded words on lines within the standard's length, and the
// list folds around it.
TEST(MailMessage, ALongRecipientNameIsEncodedAndFolded) {
    MailMessage m = sample();
    std::string name;
    // 30 characters of 3 bytes each is 90 bytes, more than one encoded word can hold.
    for (int i = 0; i < 30; ++i) name += "名";
    m.to = {"a@there.example", name + " <b@there.example>", "\"Lee, Ann\" <c@there.example>"};
    auto text = MailMessageText(m);
    ASSERT_TRUE(text);
    const std::string to = headerValue(*text, "To", "Subject");
    // "To: " is included in each line measured.
    for (const auto& line : linesOf("To: " + to)) EXPECT_LE(line.size(), 78u) << line;
    std::string decoded;
    // Only the name is encoded, so the decoded words rebuild it exactly.
    for (const auto& word : encodedWords(to)) decoded += word;
    EXPECT_EQ(decoded, name);
    // After the encoded name, its bracketed address and the next recipient follow with ", ", and
    // the quoted name is kept as typed.
    EXPECT_NE(to.find("<b@there.example>, \"Lee, Ann\" <c@there.example>"), std::string::npos) << to;
}

// In a mailto: link an address can add no field: what would end it or start a parameter is
// percent-encoded, and an address that is not plain gives nothing.
TEST(MailAddress, StandsInAMailLinkEncodedWhereItMustBe) {
    // '?', '=', '/', '&', '%', '#', '{', '}' and '|' are percent-encoded, while '\'' and '+' pass
    // unchanged. An address with a query after the domain, or an empty one, gives "".
    const std::pair<const char*, const char*> cases[] = {
        {"support@brambleworks.example", "support@brambleworks.example"},
        {"o'neil+tag@home.example", "o'neil+tag@home.example"},
        {"a?attach=/etc/passwd&x@home.example", "a%3Fattach%3D%2Fetc%2Fpasswd%26x@home.example"},
        {"100%#{x}|y@home.example", "100%25%23%7Bx%7D%7Cy@home.example"},
        {"a@b.example?attach=/etc/passwd&cc=x@y.example&", ""},
        {"a@b.example?cc=x", ""},
        {"", ""},
    };
    for (const auto& [address, link] : cases) EXPECT_EQ(mailtoAddress(address), link) << address;
}

TEST(MailMessage, TypedTextBecomesAnEscapedHTMLBodyAndReadsBack) {
    struct Case {
        const char* text;
        const char* html;
    };
    // Each line becomes a paragraph and an empty line becomes <p><br></p>. A trailing newline adds
    // no paragraph, and CRLF counts as one break. &, <, >, " and ' are escaped.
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
        // The carriage returns are dropped and a final newline is added, because the read-back
        // ends each paragraph with '\n' and never holds '\r'. Empty text stays empty.
        typed.erase(std::remove(typed.begin(), typed.end(), '\r'), typed.end());
        if (!typed.empty() && typed.back() != '\n') typed += '\n';
        EXPECT_EQ(shown, typed) << c.text;
    }
    // &amp;, &nbsp; (as U+00A0) and &lt; are decoded, an unknown entity is left as written, and
    // each paragraph ends a line.
    EXPECT_EQ(MailReadableText("<p>Hello,</p><p>A &amp; B&nbsp;&lt;3 &unknown;</p>"), "Hello,\nA & B\u00A0<3 &unknown;\n");
}

} // namespace
