/*
 * Tests the XML property list reader and writer. Values written and read back must be equal and
 * keep their number kinds. The reader must accept the forms other tools write, including UTF-16
 * input, and must reject malformed text with a reason. The writer must refuse values it cannot
 * represent and leave out characters XML cannot hold, checked against Python's plistlib. Files
 * must be written whole, problems must be logged, and deep copies must not share containers with
 * the original.
 */
#include "platform/foundation/PropertyList.h"

#include "FoundationTestSupport.h"
#include "platform/foundation/Paths.h"
#include "tests/tools/PythonCheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <sys/stat.h>

namespace {

// Thin wrappers that return NSObjectPtr, so mixed values fit into NSArray and NSDictionary
// initializer lists.
NSObjectPtr str(const std::string& s) { return NSString::stringWithString(s); }
NSObjectPtr integer(int64_t v) { return NSNumber::numberWithInteger(v); }
NSObjectPtr real(double v) { return NSNumber::numberWithDouble(v); }
NSObjectPtr boolean(bool v) { return NSNumber::numberWithBool(v); }

// Writes XML and parses it back. It uses EXPECT rather than ASSERT because gtest's ASSERT needs a
// void function; returning nullptr lets the caller's ASSERT_TRUE stop the test.
NSObjectPtr roundTrip(const NSObject& value) {
    std::string error;
    auto xml = NSPropertyListSerialization::XMLFromPropertyList(value, &error);
    EXPECT_TRUE(xml) << error;
    if (!xml) return nullptr;
    NSObjectPtr back = NSPropertyListSerialization::propertyListFromXML(*xml, &error);
    // The XML is printed along with the error so a parse failure shows what was written.
    EXPECT_TRUE(back) << error << "\n" << *xml;
    return back;
}

// Edge cases in one tree: markup characters that need escaping, non-ASCII text, -7 as both an
// integer and a real, and empty containers and string. It also holds the int64 extremes, the
// smallest subnormal and the largest finite double, a negative date, bytes including 0 and 0xff,
// 200-byte data, every line-break form, and characters outside the BMP in both a key and a value.
std::shared_ptr<NSDictionary> sampleSettings() {
    auto inner = std::make_shared<NSDictionary>(NSDictionary{
        {"title", str("新浪微博")},
        {"type", integer(1)},
        {"username", str("小明 & <friends> \"quoted\" 'single'")},
    });
    return std::make_shared<NSDictionary>(NSDictionary{
        {"accounts", std::make_shared<NSArray>(NSArray{inner, std::make_shared<NSArray>(NSArray{
                                                                  integer(-7), real(-7.0),
                                                                  std::make_shared<NSArray>()})})},
        {"empty dict", std::make_shared<NSDictionary>()},
        {"empty string", str("")},
        {"flags", std::make_shared<NSArray>(NSArray{boolean(true), boolean(false)})},
        {"big", integer(INT64_MIN)},
        {"bigger", integer(INT64_MAX)},
        {"ratio", real(0.1)},
        {"whole real", real(3.0)},
        {"tiny", real(5e-324)},
        {"huge", real(1.7976931348623157e308)},
        {"when", std::make_shared<NSDate>(-1000000000.0)},
        {"bytes", std::make_shared<NSData>(std::vector<uint8_t>{0, 1, 2, 0xfe, 0xff})},
        {"long bytes", std::make_shared<NSData>(std::vector<uint8_t>(200, 0xab))},
        {"lines", str("one\ntwo\r\nthree\rfour\ttab")},
        {"emoji 😀", str("𝄞 and 😀")},
    });
}

TEST(PropertyList, RoundTripKeepsTextNestingAndNumberKinds) {
    auto settings = sampleSettings();
    NSObjectPtr back = roundTrip(*settings);
    ASSERT_TRUE(back);
    // isEqual compares the whole tree; the parsed tree's description is printed on mismatch.
    EXPECT_TRUE(settings->isEqual(*back)) << back->description();

    auto dict = std::dynamic_pointer_cast<NSDictionary>(back);
    ASSERT_TRUE(dict);
    // accounts[1] is the nested array [-7, -7.0, []].
    auto nested = std::dynamic_pointer_cast<NSArray>(
        dict->objectForKeyAs<NSArray>("accounts")->objectAtIndex(1));
    ASSERT_TRUE(nested);
    // Equal values of different kinds must stay apart: -7 stays Integer here and -7.0 stays Real
    // below.
    EXPECT_EQ(std::dynamic_pointer_cast<NSNumber>(nested->objectAtIndex(0))->kind(),
              NSNumber::Kind::Integer);
    EXPECT_EQ(std::dynamic_pointer_cast<NSNumber>(nested->objectAtIndex(1))->kind(),
              NSNumber::Kind::Real);
    // A real with no fraction must not come back as an integer.
    EXPECT_EQ(dict->objectForKeyAs<NSNumber>("whole real")->kind(), NSNumber::Kind::Real);
    // Raw \r\n and \r would be turned into \n by XML line-end handling, so this proves they came
    // back unchanged.
    EXPECT_EQ(dict->objectForKeyAs<NSString>("lines")->string(),
              "one\ntwo\r\nthree\rfour\ttab");
}

TEST(PropertyList, SpecialRealsRoundTrip) {
    // 123456789.125 is exact in binary, so plain equality works once the written digits are
    // precise enough.
    for (double v : {std::nan(""), double(INFINITY), -double(INFINITY), -0.0, 1e300, 123456789.125}) {
        NSObjectPtr back = roundTrip(*real(v));
        auto n = std::dynamic_pointer_cast<NSNumber>(back);
        ASSERT_TRUE(n);
        EXPECT_EQ(n->kind(), NSNumber::Kind::Real);
        // NaN never compares equal to itself, so it is checked with isnan.
        if (std::isnan(v)) EXPECT_TRUE(std::isnan(n->doubleValue()));
        else EXPECT_EQ(n->doubleValue(), v);
    }
}

// Text as plist tools write it: header, DOCTYPE, comments, entities, CDATA, whitespace.
TEST(PropertyList, ReadsTheFormOtherToolsWrite) {
    // Covers a DOCTYPE, comments, named entities, hex and decimal character references, and CDATA
    // followed by plain text. It also covers a space-padded integer, a hex integer, an exponent
    // real, the <false></false> and <string/> forms, a date, and base64 split over indented lines.
    const char* xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<!-- settings -->
<plist version="1.0">
<dict>
	<key>CFBundleName</key>
	<string>Pellora</string>
	<key>escaped</key>
	<string>a &lt;b&gt; &amp; &quot;c&quot; &apos;d&apos; &#x4E2D;&#25991;</string>
	<key>cdata</key>
	<string><![CDATA[<raw> & text]]> and more</string>
	<key>count</key>
	<integer> 42 </integer>
	<key>hex</key>
	<integer>0x1F</integer>
	<key>negative</key>
	<real>-2.5e3</real>
	<key>yes</key>
	<true/>
	<key>no</key>
	<false></false>
	<key>empty</key>
	<string/>
	<key>when</key>
	<date>2001-01-01T00:00:10Z</date>
	<key>blob</key>
	<data>
	AAEC
	/w==
	</data>
	<!-- a comment between entries -->
	<key>list</key>
	<array>
		<integer>1</integer>
		<dict/>
	</array>
</dict>
</plist>
)";
    std::string error;
    auto dict = std::dynamic_pointer_cast<NSDictionary>(
        NSPropertyListSerialization::propertyListFromXML(xml, &error));
    ASSERT_TRUE(dict) << error;
    EXPECT_EQ(dict->objectForKeyAs<NSString>("CFBundleName")->string(), "Pellora");
    EXPECT_EQ(dict->objectForKeyAs<NSString>("escaped")->string(), "a <b> & \"c\" 'd' 中文");
    EXPECT_EQ(dict->objectForKeyAs<NSString>("cdata")->string(), "<raw> & text and more");
    EXPECT_EQ(dict->objectForKeyAs<NSNumber>("count")->integerValue(), 42);
    // The hex form 0x1F reads as 31.
    EXPECT_EQ(dict->objectForKeyAs<NSNumber>("hex")->integerValue(), 31);
    EXPECT_EQ(dict->objectForKeyAs<NSNumber>("negative")->doubleValue(), -2500.0);
    EXPECT_EQ(dict->objectForKeyAs<NSNumber>("yes")->kind(), NSNumber::Kind::Bool);
    EXPECT_TRUE(dict->objectForKeyAs<NSNumber>("yes")->boolValue());
    EXPECT_FALSE(dict->objectForKeyAs<NSNumber>("no")->boolValue());
    EXPECT_EQ(dict->objectForKeyAs<NSString>("empty")->string(), "");
    // The date is 10 seconds after 2001-01-01T00:00:00Z, the reference date, so the interval is
    // 10.0.
    EXPECT_EQ(dict->objectForKeyAs<NSDate>("when")->timeIntervalSinceReferenceDate(), 10.0);
    // The whitespace between the base64 lines is skipped: AAEC gives 0, 1, 2 and /w== gives 0xff.
    EXPECT_EQ(dict->objectForKeyAs<NSData>("blob")->bytes(), (std::vector<uint8_t>{0, 1, 2, 0xff}));
    EXPECT_EQ(dict->objectForKeyAs<NSArray>("list")->count(), 2u);
}

TEST(PropertyList, WritesTheStandardLayout) {
    // Keys are given b first but must be written sorted, with one tab per level of nesting and <
    // escaped as &lt;.
    NSDictionary dict{{"b", integer(2)}, {"a", std::make_shared<NSArray>(NSArray{str("x<y")})}};
    auto xml = NSPropertyListSerialization::XMLFromPropertyList(dict);
    ASSERT_TRUE(xml);
    EXPECT_EQ(*xml, R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>a</key>
	<array>
		<string>x&lt;y</string>
	</array>
	<key>b</key>
	<integer>2</integer>
</dict>
</plist>
)");
}

TEST(PropertyList, ReadsUTF16WithByteOrderMark) {
    const std::u16string text = u"<plist><array><string>中文 😀</string></array></plist>";
    // The byte order mark alone tells the reader which byte order follows.
    for (bool little : {true, false}) {
        std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
        for (char16_t u : text) {
            // Each UTF-16 unit is split into its low and high byte. The emoji is two surrogate
            // units, each split the same way.
            char lo = static_cast<char>(u & 0xff), hi = static_cast<char>(u >> 8);
            bytes += little ? lo : hi;
            bytes += little ? hi : lo;
        }
        auto array = std::dynamic_pointer_cast<NSArray>(
            NSPropertyListSerialization::propertyListFromXML(bytes));
        ASSERT_TRUE(array) << (little ? "LE" : "BE");
        EXPECT_EQ(std::dynamic_pointer_cast<NSString>(array->objectAtIndex(0))->string(),
                  "中文 😀");
    }
}

// The name doubles as the gtest test name through the name generator below, so it uses only
// letters, digits and underscores.
struct MalformedCase {
    const char* name;
    std::string text;
};
// Prints only the name, so a failure does not dump text such as 100000 nested tags.
void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.name; }

class MalformedPropertyList : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedPropertyList, GivesNoValueAndAReason) {
    std::string error;
    NSObjectPtr value = NSPropertyListSerialization::propertyListFromXML(GetParam().text, &error);
    // gtest evaluates the streamed message only when the expectation fails, so description() is
    // called only on a non-null value.
    EXPECT_EQ(value, nullptr) << value->description();
    EXPECT_FALSE(error.empty());
}

// For example, depth 2 gives <array><array></array></array>.
std::string deepArrays(int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += "<array>";
    for (int i = 0; i < depth; ++i) s += "</array>";
    return s;
}

// Each case must give no value and a non-empty reason. They cover tokens, structure, value syntax
// (integer_overflow is INT64_MAX plus one, bad_date is February 30), entities, encoding and
// nesting depth.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedPropertyList,
    ::testing::Values(
        MalformedCase{"empty", ""},
        MalformedCase{"only_space", "  \n"},
        MalformedCase{"not_xml", "hello"},
        MalformedCase{"binary", "bplist00\x01\x02"},
        MalformedCase{"unclosed_dict", "<plist><dict><key>a</key><string>b</string></plist>"},
        MalformedCase{"mismatched", "<array><string>a</array></string>"},
        MalformedCase{"key_without_value", "<dict><key>a</key></dict>"},
        MalformedCase{"value_without_key", "<dict><string>a</string></dict>"},
        MalformedCase{"key_outside_dict", "<array><key>a</key></array>"},
        MalformedCase{"unknown_element", "<plist><set/></plist>"},
        MalformedCase{"two_values", "<plist><true/><false/></plist>"},
        MalformedCase{"empty_plist", "<plist></plist>"},
        MalformedCase{"trailing", "<plist><true/></plist><plist/>"},
        MalformedCase{"text_in_array", "<array>loose</array>"},
        MalformedCase{"element_in_string", "<string>a<b/>c</string>"},
        MalformedCase{"bad_integer", "<integer>12abc</integer>"},
        MalformedCase{"empty_integer", "<integer></integer>"},
        MalformedCase{"integer_overflow", "<integer>9223372036854775808</integer>"},
        MalformedCase{"bad_real", "<real>1.2.3</real>"},
        MalformedCase{"bad_date", "<date>2001-02-30T00:00:00Z</date>"},
        MalformedCase{"date_without_zone", "<date>2001-01-01T00:00:00</date>"},
        MalformedCase{"bad_base64", "<data>AA*A</data>"},
        MalformedCase{"base64_after_padding", "<data>AA==AA</data>"},
        MalformedCase{"unknown_entity", "<string>&nbsp;</string>"},
        MalformedCase{"bad_char_ref", "<string>&#xD800;</string>"},
        MalformedCase{"unterminated_comment", "<!-- <true/>"},
        MalformedCase{"unterminated_cdata", "<string><![CDATA[abc</string>"},
        MalformedCase{"unterminated_tag", "<string"},
        MalformedCase{"unquoted_attribute", "<plist version=1.0><true/></plist>"},
        MalformedCase{"invalid_utf8", "<string>\xC3\x28</string>"},
        MalformedCase{"overlong_utf8", "<string>\xC0\xAF</string>"},
        MalformedCase{"true_with_text", "<true>yes</true>"},
        MalformedCase{"too_deep", deepArrays(100000)}),
    [](const ::testing::TestParamInfo<MalformedCase>& info) { return info.param.name; });

TEST(PropertyList, ReasonableDepthIsAccepted) {
    // 200 levels are accepted while 100000 are not, so the depth limit lies between them.
    EXPECT_TRUE(NSPropertyListSerialization::propertyListFromXML(deepArrays(200)));
}

TEST(PropertyList, RefusesToWriteWhatItCannotRead) {
    // An NSObject subclass with no property list form; one such element makes the whole array
    // fail.
    struct Foreign : NSObject {};
    std::string error;
    NSArray withForeign{str("ok"), std::make_shared<Foreign>()};
    EXPECT_FALSE(NSPropertyListSerialization::XMLFromPropertyList(withForeign, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(NSPropertyListSerialization::XMLFromPropertyList(*str("\xff\xfe bad")));
    EXPECT_FALSE(NSPropertyListSerialization::XMLFromPropertyList(
        NSDate(1e20))); // beyond year 9999

    auto self = std::make_shared<NSArray>();
    self->addObject(self); // holds itself: must fail, not recurse forever
    EXPECT_FALSE(NSPropertyListSerialization::XMLFromPropertyList(*self));
    // Breaks the array's shared_ptr reference to itself, which would otherwise keep it alive
    // forever.
    self->removeAllObjects();
}

// Two lowercase digits per byte, for example 0x1b gives "1b", matching Python's bytes.hex().
std::string hex(const std::string& bytes) {
    static const char* kDigits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) out += {kDigits[c >> 4], kDigits[c & 15]};
    return out;
}

// Whatever a string or key holds, the file parses with another XML reader: the characters XML
// cannot hold are left out, and all else, carriage returns and rare but legal characters
// included, reads back as it was.
TEST(PropertyList, WritesOnlyWhatAnyXMLReaderReads) {
    struct Case {
        std::string key, given, written;
    };
    // Each case is a key, the value given, and the value expected in the file after characters XML
    // cannot hold are left out.
    const Case cases[] = {
        {"controls", "a\x01" "b\x1f c\x1b[0m", "ab c[0m"},
        {"nul", std::string("a\0b", 3), "ab"},
        {"noncharacters", "x\uFFFEy\uFFFF\uFFFE", "xy"},
        {"legal", "\t\n\r\r\n\x7f\uFFFD\uFDD0\U0010FFFF 中文", "\t\n\r\r\n\x7f\uFFFD\uFDD0\U0010FFFF 中文"},
        {"a key\uFFFF\x02", "its key loses what XML cannot hold", "its key loses what XML cannot hold"},
    };
    NSDictionary dict;
    std::map<std::string, std::string> expected; // key as written -> value as written
    for (const auto& c : cases) {
        dict.setObject_forKey(str(c.given), c.key);
        // The expected map is keyed by the key as written, since the key itself may lose
        // characters.
        expected[XMLCharactersOnly(c.key)] = c.written;
    }
    ScratchFolder folder;
    const std::string path = folder / "post.plist";
    ASSERT_TRUE(dict.writeToFile_atomically(path, true));

    std::string wanted;
    // std::map orders keys by unsigned bytes, which for UTF-8 is code point order, the same order
    // as Python's sorted() on str.
    for (const auto& [key, value] : expected) wanted += hex(key) + " " + hex(value) + "\n";
    // An independent XML reader must load the file and print exactly the expected key and value
    // bytes.
    EXPECT_EQ(pythonOutput("import sys, plistlib\n"
                           "d = plistlib.load(open(sys.argv[1], \"rb\"))\n"
                           "for k in sorted(d): print(k.encode().hex(), d[k].encode().hex())",
                           path),
              wanted);
    auto back = NSDictionary::dictionaryWithContentsOfFile(path);
    ASSERT_TRUE(back);
    for (const auto& [key, value] : expected) EXPECT_EQ(back->objectForKeyAs<NSString>(key)->string(), value) << key;

    // Two keys that would be one in the file: refused, rather than one of them lost.
    std::string error;
    EXPECT_FALSE(NSPropertyListSerialization::XMLFromPropertyList(NSDictionary{{"a", str("1")}, {"a\uFFFE", str("2")}}, &error));
    EXPECT_NE(error.find("two keys"), std::string::npos) << error;
}

TEST(PropertyList, FilesAreWrittenWholeAndBadOnesLogged) {
    ScratchFolder folder;
    LogCapture log;
    const std::string path = folder / "authListCache.plist";

    // A missing file reads as nullptr and, as checked next, logs nothing.
    EXPECT_EQ(NSArray::arrayWithContentsOfFile(path), nullptr);
    EXPECT_TRUE(log.lines().empty()) << "a missing file is not worth a log line";

    auto entries = std::make_shared<NSArray>(NSArray{std::make_shared<NSDictionary>(
        NSDictionary{{"title", str("未知")}, {"type", integer(24)}})});
    ASSERT_TRUE(entries->writeToFile_atomically(path, true));
    // The second write replaces an existing file, which must also leave no temporary file behind.
    ASSERT_TRUE(entries->writeToFile_atomically(path, true));
    auto back = NSArray::arrayWithContentsOfFile(path);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->isEqual(*entries));
    // The file holds an array, so reading it as a dictionary gives nullptr.
    EXPECT_EQ(NSDictionary::dictionaryWithContentsOfFile(path), nullptr) << "holds an array";
    size_t files = 0;
    for (auto& e : std::filesystem::directory_iterator(folder.path())) (void)e, ++files;
    EXPECT_EQ(files, 1u) << "no temporary file is left behind";

    // A non-atomic write leaves truncated text in place, which must read as nullptr and log a
    // malformed-list line.
    ASSERT_TRUE(writeFileContents(path, "<plist><array><string>cut short", false));
    EXPECT_EQ(NSArray::arrayWithContentsOfFile(path), nullptr);
    EXPECT_TRUE(log.contains("Malformed property list")) << log.lines().size();

    // A write into a missing folder fails and logs a write failure.
    EXPECT_FALSE(entries->writeToFile_atomically(folder / "no/such/folder/x.plist", true));
    EXPECT_TRUE(log.contains("Cannot write the property list"));
}

TEST(PropertyList, DeepCopyIsIndependent) {
    auto original = sampleSettings();
    auto copy = std::dynamic_pointer_cast<NSDictionary>(NSPropertyListSerialization::deepCopy(original));
    ASSERT_TRUE(copy);
    // Clearing the copy's accounts must leave the original's two entries, so the nested arrays are
    // not shared.
    copy->objectForKeyAs<NSArray>("accounts")->removeAllObjects();
    EXPECT_EQ(original->objectForKeyAs<NSArray>("accounts")->count(), 2u);
}

} // namespace
