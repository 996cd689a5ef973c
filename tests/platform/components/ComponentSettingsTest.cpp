// Settings of the outside components: the shipped Info.plist under the user's settings file.
#include "platform/components/ComponentSettings.h"
#include "tests/platform/components/ComponentTestSupport.h"
#include "tests/tools/SourceTree.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

TEST(ComponentSettings, UserSettingsOverrideShippedOnesKeyByKey) {
    ComponentHome home;
    // Each write through ComponentHome reloads ComponentSettings::shared() right away, so the
    // lookups below see both files without a reload of their own.
    home.writeInfoPlist(*dict({
        {"CFBundleShortVersionString", str("1.0")},
        {"SocialSharing", dict({{"AppKey", str("")},
                                {"SinaWeibo", dict({{"AppKey", str("")}, {"RedirectUri", str("https://a.example/cb")}})}})},
    }));
    // The user's file names only SinaWeibo.AppKey; the checks below show that the merge goes down
    // into nested dictionaries instead of replacing the whole SocialSharing dictionary.
    home.writeUserSettings(*dict({
        {"SocialSharing", dict({{"SinaWeibo", dict({{"AppKey", str("0123456789")}})}})},
    }));
    // shared() hands out one instance; ComponentHome's constructor and destructor reload it, so
    // settings from one test do not carry into the next.
    auto& settings = ComponentSettings::shared();
    EXPECT_EQ(settings.stringForKeyPath("SocialSharing.SinaWeibo.AppKey"), "0123456789");
    // Keys the user's file does not name keep their shipped values, however deep.
    EXPECT_EQ(settings.stringForKeyPath("SocialSharing.SinaWeibo.RedirectUri"), "https://a.example/cb");
    // A top-level key that exists only in the shipped file is still readable after the merge.
    EXPECT_EQ(settings.stringForKeyPath("CFBundleShortVersionString"), "1.0");
    // A sibling of the overridden SinaWeibo dictionary keeps its shipped empty value.
    EXPECT_EQ(settings.stringForKeyPath("SocialSharing.AppKey"), "");
}

// stringForKeyPath gives "" for any path that does not end at a string, whether a segment is
// missing, a value has the wrong type, or the path is empty.
TEST(ComponentSettings, AbsentOrMistypedPathsGiveEmptyValues) {
    ComponentHome home;
    // One number leaf (wrong type for a string lookup) and one string that a deeper path tries to
    // walk through.
    home.writeInfoPlist(*dict({{"UsageStatistics", dict({{"AppKey", NSNumber::numberWithInteger(5)}})},
                               {"Flat", str("x")}}));
    auto& settings = ComponentSettings::shared();
    EXPECT_EQ(settings.stringForKeyPath("UsageStatistics.AppKey"), ""); // a number, not a string
    EXPECT_EQ(settings.stringForKeyPath("UsageStatistics.Missing"), "");
    EXPECT_EQ(settings.stringForKeyPath("Flat.Deeper"), "");          // through a string
    EXPECT_EQ(settings.stringForKeyPath(""), "");
    // A missing path still gives a non-null, empty dictionary, which is why count() can be called
    // on the result directly.
    EXPECT_EQ(settings.dictionaryForKeyPath("Nowhere")->count(), 0u);
    // objectForKeyPath, unlike the string lookup, gives nullptr; the trailing dot leaves an empty
    // last segment that matches no key.
    EXPECT_EQ(settings.objectForKeyPath("Flat."), nullptr);
}

// A broken user file must not take the shipped settings with it, and says which file it was.
TEST(ComponentSettings, BrokenUserFileIsIgnoredWithALogLine) {
    // name labels the failure through SCOPED_TRACE, and bytes goes to the user's file exactly as
    // written.
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Unparseable text, XML cut off inside a dict, and a well-formed plist whose root is an array;
    // the last case shows that the root has to be a dictionary.
    const Case cases[] = {
        {"not xml", "this is not a property list"},
        {"truncated", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>A</key>"},
        {"array root", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>x</string></array></plist>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh ComponentHome for each case gives it its own scratch folder and a freshly
        // reloaded shared instance.
        ComponentHome home;
        home.writeInfoPlist(*dict({{"VersionCheck", dict({{"AppStoreItemId", str("42")}})}}));
        // writeRaw skips serialization so that malformed bytes can reach the file, then reloads.
        home.writeRaw(ComponentSettings::userSettingsPath(), c.bytes);
        LogCapture log;
        EXPECT_EQ(ComponentSettings::shared().stringForKeyPath("VersionCheck.AppStoreItemId"), "42");
        // Settings.plist is the file name at the end of userSettingsPath(), so the log line has to
        // name the user's file.
        EXPECT_TRUE(log.contains("Settings.plist")) << "the log names the file";
    }
}

// Reads the real resources/Info.plist from the source tree, not a scratch copy.
TEST(ComponentSettings, ShippedInfoPlistParsesAndKeepsItsKeysEmpty) {
    // The project's own resources: readable, and carrying no key or secret of its own.
    auto root = std::dynamic_pointer_cast<NSDictionary>(
        NSPropertyListSerialization::readFromFile(sourcePath("resources/Info.plist")));
    // The cast is null when the root is not a dictionary, so the test stops here instead of
    // dereferencing null below.
    ASSERT_TRUE(root);
    EXPECT_EQ(root->objectForKeyAs<NSString>("CFBundleDisplayName")->string(), "Pellora");
    // The lambda calls itself, so it is held in a std::function it can name; path collects the key
    // prefix, e.g. "SocialSharing.SinaWeibo.".
    std::function<void(const NSDictionary&, const std::string&)> check = [&](const NSDictionary& d, const std::string& path) {
        for (const auto& [key, value] : d.entries()) {
            // The recursion comes before the top-level skip, so dictionaries under top-level keys
            // are still searched.
            if (auto child = std::dynamic_pointer_cast<NSDictionary>(value)) check(*child, path + key + ".");
            // Top-level strings such as the display name are allowed values; only strings inside
            // nested dictionaries must be empty.
            if (path.empty()) continue; // application information at the top level
            if (auto text = std::dynamic_pointer_cast<NSString>(value)) {
                EXPECT_EQ(text->string(), "") << path + key;
            }
        }
    };
    // An empty prefix marks the top level for the skip above.
    check(*root, "");
}

// isKeyOfForm needs the exact length and every byte in the charset.
TEST(KeyForm, MatchesLengthAndCharacters) {
    struct Case {
        std::string value;
        size_t length;
        KeyCharset charset;
        bool expected;
    };
    // Mixed-case hex passes; the accented case is 38 + 2 UTF-8 bytes = 40, so only the charset
    // check rejects it; an empty value matches length 0 but not length 11.
    const Case cases[] = {
        {"0123456789", 10, KeyCharset::Digits, true},
        {"012345678a", 10, KeyCharset::Digits, false},
        {"0123456789", 9, KeyCharset::Digits, false},
        {"deadBEEF0123456789abcdef", 24, KeyCharset::HexDigits, true},
        {"deadBEEF0123456789abcdeg", 24, KeyCharset::HexDigits, false},
        {std::string(40, 'Z'), 40, KeyCharset::LettersAndDigits, true},
        {std::string(39, 'Z') + "-", 40, KeyCharset::LettersAndDigits, false},
        {std::string(38, 'a') + "\xc3\xa9", 40, KeyCharset::LettersAndDigits, false}, // é is not ASCII
        {"", 0, KeyCharset::Digits, true},
        {"", 11, KeyCharset::HexDigits, false},
    };
    for (const auto& c : cases) EXPECT_EQ(isKeyOfForm(c.value, c.length, c.charset), c.expected) << c.value;
}

// compareVersionNumbers returns -1, 0 or 1, and nullopt when either string is malformed.
TEST(VersionNumbers, CompareAsNumbersPartByPart) {
    struct Case {
        const char* a;
        const char* b;
        std::optional<int> expected;
    };
    // Parts compare as numbers, so 9 < 10 gives "1.9" < "1.10"; missing parts count as zero ("1.0"
    // == "1") and leading zeros are ignored ("1.02" == "1.2"); empty parts, letters, a trailing
    // dot or a part too large for an integer give nullopt.
    const Case cases[] = {
        {"1.0", "1.0", 0},      {"1.0", "1", 0},        {"1.9", "1.10", -1},   {"2", "1.99", 1},
        {"1.0.1", "1.0", 1},    {"10.0", "9.9.9", 1},   {"1.02", "1.2", 0},    {"", "1.0", std::nullopt},
        {"1..0", "1.0", std::nullopt}, {"1.0b", "1.0", std::nullopt}, {"1.", "1", std::nullopt},
        {"99999999999999999999999", "1", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(compareVersionNumbers(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

} // namespace
