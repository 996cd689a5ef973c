/*
 * Tests the reading of .strings tables and the main bundle's lookup of localized text and of its
 * resources folder. NSStringsTableFromText turns UTF-8, or UTF-16 with a byte-order mark, into a
 * key-to-value map, or gives nothing and writes a reason. NSBundle picks a language from
 * environment variables, reads tables from that language's .lproj folder under the resources path
 * and falls back to the key. The bundle and the environment are process-wide, so the tests restore
 * them through TearDown, ScopedEnv or setResourcePath("").
 */
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/StringsFile.h"

#include "FoundationTestSupport.h"
#include "tests/tools/SourceTree.h"
#include "platform/foundation/Paths.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// Writes a byte-order mark for the chosen order, then splits each UTF-16 unit into its low and
// high byte, low first when little. Example: u'A' (0x0041) gives 41 00 little and 00 41 big.
// Characters beyond 16 bits are already surrogate pairs in a u16string.
std::string utf16(const std::u16string& text, bool little) {
    std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
    for (char16_t u : text) {
        char lo = static_cast<char>(u & 0xff), hi = static_cast<char>(u >> 8);
        bytes += little ? lo : hi;
        bytes += little ? hi : lo;
    }
    return bytes;
}

TEST(StringsFile, ReadsCommentsEscapesAndPlainWords) {
    const char* text = "\xEF\xBB\xBF/* The busy overlay */\n"
                       "\"ProcessSymbol\" = \"处理中…\";\n"
                       "// line comment with \"quotes\" = \"x\";\n"
                       "\"quote\" = \"say \\\"hi\\\" \\\\ done\";\n"
                       "\"lines\"=\"a\\nb\\tc\\rd\";\n"
                       "\"unicode\" = \"\\U4E2D\\u6587 \\UD83D\\UDE00\";\n"
                       "\"More App\" = \"More apps\";\n"
                       "foregin = yes;\n"
                       "\"key only\";\n"
                       "\"repeated\" = \"first\"; \"repeated\" = \"second\";\n"
                       "'single' = 'quoted';\n"
                       "\"empty\" = \"\";\n"
                       "/* trailing comment */";
    std::string error;
    auto table = NSStringsTableFromText(text, &error);
    ASSERT_TRUE(table) << error;
    const std::pair<const char*, const char*> expected[] = {
        {"ProcessSymbol", "处理中…"},
        {"quote", "say \"hi\" \\ done"},
        {"lines", "a\nb\tc\rd"},
        {"unicode", "中文 😀"},
        {"More App", "More apps"},
        {"foregin", "yes"},
        {"key only", "key only"},
        {"repeated", "second"},
        {"single", "quoted"},
        {"empty", ""},
    };
    // The size check catches extra entries the loop never looks up, such as one taken from inside
    // the line comment.
    EXPECT_EQ(table->size(), std::size(expected));
    for (auto [key, value] : expected) EXPECT_EQ((*table)[key], value) << key;
}

// Both byte orders must give the same UTF-8 value; empty or comment-only text gives an empty
// table, not a failure.
TEST(StringsFile, ReadsUTF16InBothByteOrders) {
    for (bool little : {true, false}) {
        auto table = NSStringsTableFromText(utf16(u"\"guide\" = \"使用指南 😀\";", little));
        ASSERT_TRUE(table) << little;
        EXPECT_EQ((*table)["guide"], "使用指南 😀");
    }
    EXPECT_TRUE(NSStringsTableFromText("")->empty());
    EXPECT_TRUE(NSStringsTableFromText("  /* nothing */ \n// here")->empty());
}

// Each parameter is a text that must be refused with a reason that is not empty.
class BrokenStringsFile : public ::testing::TestWithParam<std::string> {};

TEST_P(BrokenStringsFile, IsRefusedWithAReason) {
    std::string error;
    EXPECT_FALSE(NSStringsTableFromText(GetParam(), &error));
    EXPECT_FALSE(error.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenStringsFile,
    ::testing::Values("\"a\" = \"b\"",                  // no ';'
                      "\"a\" = \"b",                    // unterminated string
                      "\"a\" = ;",                      // no value
                      "= \"b\";",                       // no key
                      "\"a\" \"b\";",                   // no '='
                      "/* never closed",                // unterminated comment
                      "\"a\" = \"b\"; }",               // stray brace
                      "{ \"a\" = \"b\";",               // missing brace
                      "\"a\" = \"\\U\";",               // \U without digits
                      "\"a\" = \"b\\",                  // escape at the end
                      "\"a\" = \"\xC3\x28\";",          // invalid UTF-8
                      std::string("\xFF\xFE\x41", 3),   // odd UTF-16
                      std::string("\xFF\xFE\x00\xD8\x41\x00", 6))); // unpaired surrogate

// The en table is UTF-8 and the zh-Hans table UTF-16 little-endian, so lookups cover both
// encodings; Broken.strings lacks its ';' and cannot be read.
class LocalizedStringTest : public ::testing::Test {
protected:
    void SetUp() override {
        createDirectoryAtPath(resources / "en.lproj");
        createDirectoryAtPath(resources / "zh-Hans.lproj");
        writeFileContents(resources / "en.lproj/Localizable.strings",
                          "\"foregin\" = \"yes\";\n\"guide\" = \"Guide\";\n\"enOnly\" = \"E\";", true);
        writeFileContents(resources / "zh-Hans.lproj/Localizable.strings",
                          utf16(u"\"foregin\" = \"no\";\n\"guide\" = \"使用指南\";", true), true);
        writeFileContents(resources / "en.lproj/Broken.strings", "\"a\" = \"b\" oops", true);
        NSBundle::mainBundle().setResourcePath(resources.path());
    }
    void TearDown() override { NSBundle::mainBundle().setResourcePath(""); }

    ScratchFolder resources;
};

// Order: PELLORA_LANG, then LC_ALL, LC_MESSAGES, LANG, with an empty value counted as unset. zh_CN
// and zh_TW both give zh-Hans, while other languages and C give en. The setting names the variable
// that decided, or is empty when none did.
TEST_F(LocalizedStringTest, LanguageComesFromTheEnvironment) {
    struct Case {
        std::optional<std::string> pelloraLang, lcAll, lcMessages, lang;
        const char* expected;
        const char* setting;  // the one that chose it
    };
    const std::nullopt_t unset = std::nullopt;
    const Case cases[] = {
        {unset, unset, unset, unset, "en", ""},
        {unset, unset, unset, "zh_CN.UTF-8", "zh-Hans", "LANG=zh_CN.UTF-8"},
        {unset, unset, unset, "zh_TW.UTF-8", "zh-Hans", "LANG=zh_TW.UTF-8"},
        {unset, unset, unset, "de_DE.UTF-8", "en", "LANG=de_DE.UTF-8"},
        {unset, unset, "zh_CN.UTF-8", "en_US.UTF-8", "zh-Hans", "LC_MESSAGES=zh_CN.UTF-8"},
        {unset, "en_US.UTF-8", "zh_CN.UTF-8", "zh_CN.UTF-8", "en", "LC_ALL=en_US.UTF-8"},
        {unset, "zh_CN.UTF-8", unset, "en_US.UTF-8", "zh-Hans", "LC_ALL=zh_CN.UTF-8"},
        {unset, "C", unset, "zh_CN.UTF-8", "en", "LC_ALL=C"},
        {unset, "", "", "zh_CN.UTF-8", "zh-Hans", "LANG=zh_CN.UTF-8"}, // empty means unset
        {"en", "zh_CN.UTF-8", "zh_CN.UTF-8", "zh_CN.UTF-8", "en", "PELLORA_LANG=en"},
        {"zh-Hans", unset, unset, "en_US.UTF-8", "zh-Hans", "PELLORA_LANG=zh-Hans"},
    };
    for (const Case& c : cases) {
        ScopedEnv a("PELLORA_LANG", c.pelloraLang), b("LC_ALL", c.lcAll), m("LC_MESSAGES", c.lcMessages),
            d("LANG", c.lang);
        // A summary of the four values for failure messages, with "-" for unset.
        const std::string what = c.pelloraLang.value_or("-") + " " + c.lcAll.value_or("-") + " " +
                                 c.lcMessages.value_or("-") + " " + c.lang.value_or("-");
        EXPECT_EQ(NSBundle::preferredLocalization(), c.expected) << what;
        EXPECT_EQ(NSBundle::preferredLocalizationSetting(), c.setting) << what;
    }
}

// Only the chosen language's table is read, so a key missing there returns the key itself rather
// than the en text.
TEST_F(LocalizedStringTest, LooksUpTheLanguagesTableAndFallsBackToTheKey) {
    {
        ScopedEnv lang("PELLORA_LANG", "zh-Hans");
        EXPECT_EQ(NSLocalizedString("guide"), "使用指南");
        EXPECT_EQ(NSLocalizedString("foregin"), "no");
        EXPECT_EQ(NSLocalizedString("enOnly"), "enOnly") << "a table is not mixed with en's";
        EXPECT_EQ(NSLocalizedString("missing key"), "missing key");
    }
    ScopedEnv lang("PELLORA_LANG", "en");
    EXPECT_EQ(NSLocalizedString("guide"), "Guide");
    EXPECT_EQ(NSLocalizedString("foregin"), "yes");
    auto& bundle = NSBundle::mainBundle();
    // A given value is the fallback for a missing key; with an empty value, the key is returned,
    // also for a table that does not exist.
    EXPECT_EQ(bundle.localizedStringForKey_value_table("nope", "fallback", ""), "fallback");
    EXPECT_EQ(bundle.localizedStringForKey_value_table("nope", "", "NoSuchTable"), "nope");
}

TEST_F(LocalizedStringTest, LanguageWithoutItsFolderUsesEnglish) {
    std::filesystem::remove_all(resources / "zh-Hans.lproj");
    // Reloads so the removed folder is seen; the missing zh-Hans folder then leads to the en
    // table.
    NSBundle::mainBundle().reloadStringTables();
    ScopedEnv lang("PELLORA_LANG", "zh-Hans");
    EXPECT_EQ(NSLocalizedString("guide"), "Guide");
}

// A table that cannot be read answers with keys and is logged once, however often it is asked.
TEST_F(LocalizedStringTest, BrokenTableGivesKeysAndOneLogLine) {
    LogCapture log;
    ScopedEnv lang("PELLORA_LANG", "en");
    auto& bundle = NSBundle::mainBundle();
    EXPECT_EQ(bundle.localizedStringForKey_value_table("a", "", "Broken"), "a");
    EXPECT_EQ(bundle.localizedStringForKey_value_table("a", "", "Broken"), "a");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("Broken.strings"), std::string::npos) << log.lines()[0];
    EXPECT_EQ(bundle.localizedStringForKey_value_table("x", "", "../en.lproj/Localizable"),
              "x");
}

// The platform's own captions: the table's text with its "%@" filled in turn; the English text
// given with the key where the table has none.
TEST_F(LocalizedStringTest, FillsPlaceholdersOfTheTablesTextOrTheGivenOne) {
    // Replaces the zh-Hans table with a UTF-8 one and reloads it. Each "%@" is filled left to
    // right by the next argument, with text a filled-in argument brought not scanned again.
    writeFileContents(resources / "zh-Hans.lproj/Localizable.strings",
                      "\"tip\" = \"已分享到%@\";\n\"two\" = \"%@：%@。\";\n\"cancel\" = \"取消\";", true);
    NSBundle::mainBundle().reloadStringTables();
    struct Case {
        const char* language;
        const char* key;
        const char* english;
        std::vector<std::string> arguments;
        const char* expected;
    };
    const Case cases[] = {
        {"zh-Hans", "cancel", "Cancel", {}, "取消"},
        {"en", "cancel", "Cancel", {}, "Cancel"},
        {"zh-Hans", "tip", "Shared to %@", {"新浪微博"}, "已分享到新浪微博"},
        {"en", "tip", "Shared to %@", {"Flickr"}, "Shared to Flickr"},
        {"zh-Hans", "two", "%@: %@.", {"A", "B"}, "A：B。"},
        {"zh-Hans", "two", "", {"A"}, "A：%@。"},             // too few: the rest stays as written
        {"zh-Hans", "tip", "", {"A", "B"}, "已分享到A"},      // too many: the rest is not used
        {"zh-Hans", "tip", "", {"%@ %@"}, "已分享到%@ %@"},   // an argument is never filled in itself
        {"zh-Hans", "absent", "Percent %d %s", {"x"}, "Percent %d %s"}, // no printf directives
    };
    for (const Case& c : cases) {
        ScopedEnv lang("PELLORA_LANG", c.language);
        EXPECT_EQ(localizedText(c.key, c.english, c.arguments), c.expected) << c.language << " " << c.key;
    }
}

// Every text of the shipped tables exists in both languages, and both tables read whole; only the
// English table marks the foreign mode.
TEST(ShippedStringTables, HaveTheSameKeysInEnglishAndChinese) {
    std::map<std::string, std::map<std::string, std::string>> tables;
    for (const char* language : {"en", "zh-Hans"}) {
        std::string error;
        auto bytes = readFileContents(sourcePath("resources/" + std::string(language) + ".lproj/Localizable.strings"),
                                      &error);
        ASSERT_TRUE(bytes) << error;
        auto table = NSStringsTableFromText(*bytes, &error);
        ASSERT_TRUE(table) << language << ": " << error;
        tables[language] = *table;
    }
    EXPECT_EQ(tables["en"]["foregin"], "yes");
    EXPECT_FALSE(tables["zh-Hans"].count("foregin"));
    tables["en"].erase("foregin");
    for (const auto& [from, to] : {std::pair{"en", "zh-Hans"}, std::pair{"zh-Hans", "en"}})
        for (const auto& [key, text] : tables[from]) EXPECT_TRUE(tables[to].count(key)) << key << " is missing in " << to;
}

// Where the resources folder is found from the program's own path: installed as PREFIX/bin and
// PREFIX/share, or deeper in a build tree whose top holds share/pellora/resources.
TEST(ResourceFolder, IsFoundBesideTheProgram) {
    ScratchFolder tree;
    for (const char* folder : {"usr/bin", "usr/share/pellora/resources", "build/share/pellora/resources",
                               "build/main", "build/tests/app", "lonely/bin"})
        ASSERT_TRUE(createDirectoryAtPath(tree / folder));
    struct Case {
        const char* program;
        const char* expected;
    };
    const Case cases[] = {
        {"usr/bin/pellora", "usr/share/pellora/resources"},
        {"build/main/pellora", "build/share/pellora/resources"},
        {"build/tests/app/app_tests", "build/share/pellora/resources"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NSBundle::resourcePathBesideProgram(tree / c.program), tree / c.expected) << c.program;

    // With no folder anywhere above, the installed place is named.
    EXPECT_EQ(NSBundle::resourcePathBesideProgram(tree / "lonely/bin/pellora"), tree / "lonely/share/pellora/resources");
}

// A folder without Info.plist is no resources folder; the reason names the folder and how it was
// chosen, and tells how to choose another unless the host chose it.
TEST(ResourceFolder, HoldsResourcesOnlyWithItsInfoPlist) {
    // plist-folder holds a folder named Info.plist, which does not count; whole holds a real file.
    ScratchFolder scratch;
    ASSERT_TRUE(createDirectoryAtPath(scratch / "empty"));
    ASSERT_TRUE(createDirectoryAtPath(scratch / "whole"));
    ASSERT_TRUE(createDirectoryAtPath(scratch / "plist-folder/Info.plist"));
    ASSERT_TRUE(writeFileContents(scratch / "whole/Info.plist", "<plist/>", false));
    struct Case {
        std::string folder;
        bool set;  // by the host, else by PELLORA_RESOURCES
        std::string why;  // "" when it holds the resources
    };
    const Case cases[] = {
        {scratch / "whole", false, ""},
        {scratch / "whole", true, ""},
        {scratch / "none", false,
         "PELLORA_RESOURCES names " + scratch / "none" + ", which is not a folder; set PELLORA_RESOURCES to the resources folder"},
        {scratch / "empty", false, "PELLORA_RESOURCES names " + scratch / "empty" + ", which holds no Info.plist; set"},
        {scratch / "plist-folder", false, "PELLORA_RESOURCES names " + scratch / "plist-folder" + ", which holds no Info.plist"},
        {scratch / "empty", true, scratch / "empty" + " holds no Info.plist"},
    };
    auto& bundle = NSBundle::mainBundle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder + (c.set ? " set" : " in the variable"));
        // A host-set case leaves the variable unset, and a variable case sets the host path to "",
        // so exactly one of them chooses the folder.
        ScopedEnv variable("PELLORA_RESOURCES", c.set ? std::nullopt : std::optional<std::string>(c.folder));
        bundle.setResourcePath(c.set ? c.folder : "");
        std::string why = "unchanged";
        // why keeps "unchanged" on success, so hasResources writes a reason only on failure;
        // rfind(c.why, 0) == 0 checks that the reason begins with the expected text.
        EXPECT_EQ(bundle.hasResources(&why), c.why.empty());
        if (c.why.empty()) {
            EXPECT_EQ(why, "unchanged");
        } else {
            EXPECT_EQ(why.rfind(c.why, 0), 0u) << why;
            EXPECT_EQ(why.find("set PELLORA_RESOURCES") != std::string::npos, !c.set) << why;
        }
    }
    bundle.setResourcePath("");
    // This test program, from the build tree, finds the source tree's.
    ScopedEnv unset("PELLORA_RESOURCES", std::nullopt);
    EXPECT_TRUE(bundle.hasResources());
}

// The path the host sets wins over PELLORA_RESOURCES, which wins over the folder found beside the
// program.
TEST(ResourceFolder, VariableOverridesAndTheBuildTreeLeadsToTheSourceTree) {
    auto& bundle = NSBundle::mainBundle();
    {
        ScopedEnv unset("PELLORA_RESOURCES", std::nullopt);
        // This test program runs from the build tree: its resources are the source tree's.
        EXPECT_TRUE(std::filesystem::equivalent(bundle.resourcePath(), sourcePath("resources")))
            << bundle.resourcePath();
    }
    ScratchFolder other;
    ScopedEnv set("PELLORA_RESOURCES", other.path());
    EXPECT_EQ(bundle.resourcePath(), other.path());
    bundle.setResourcePath("/somewhere/else");
    EXPECT_EQ(bundle.resourcePath(), "/somewhere/else") << "what the host sets wins";
    bundle.setResourcePath("");
}

} // namespace
