/*
 * Checks that NSUserDefaults keeps its values in a property-list file under the scratch home named
 * by PELLORA_HOME, with owner-only permissions, across a reset of the shared instance and across a
 * forked process. Further tests cover files that cannot be read (left untouched until a change,
 * then moved aside under a telling name), symbolic links in the file's place, several processes
 * writing at once, getter conversions, copying on store, and failed writes. The fixture resets the
 * shared instance around each test so every test reads from its own folder.
 */
#include "platform/foundation/NSUserDefaults.h"

#include "FoundationTestSupport.h"
#include "platform/foundation/NSException.h"
#include "platform/foundation/Paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// home is declared before pelloraHome, so the folder exists before the variable pointing at it is
// set; members are built in declaration order.
class UserDefaultsTest : public ::testing::Test {
protected:
    // Dropping the cached shared instance on both sides keeps one test's home from leaking into
    // the next.
    void SetUp() override { NSUserDefaults::resetStandardUserDefaults(); }
    void TearDown() override { NSUserDefaults::resetStandardUserDefaults(); }

    ScratchFolder home;
    ScopedEnv pelloraHome{"PELLORA_HOME", home.path()};
    std::string file() const { return home / "config/UserDefaults.plist"; }
};

TEST_F(UserDefaultsTest, ValuesSurviveANewInstanceAndANewProcess) {
    auto defaults = NSUserDefaults::standardUserDefaults();
    EXPECT_EQ(defaults->filePath(), file());
    EXPECT_FALSE(defaults->boolForKey("everLauncheda"));
    defaults->setBool_forKey(true, "everLauncheda");
    defaults->setBool_forKey(true, "firstLauncha");
    defaults->setInteger_forKey(-42, "count");
    defaults->setObject_forKey(NSString::stringWithString("中文"), "name");
    defaults->setObject_forKey(
        std::make_shared<NSArray>(NSArray{NSNumber::numberWithDouble(0.5)}), "list");
    ASSERT_TRUE(defaults->synchronize());

    struct stat st{};
    ASSERT_EQ(stat(file().c_str(), &st), 0);
    // Masking with 0777 keeps only the permission bits, so the check wants read and write for the
    // owner and nothing for anyone else.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the user's settings are private";

    NSUserDefaults::resetStandardUserDefaults();
    auto again = NSUserDefaults::standardUserDefaults();
    // A distinct object proves the following reads come from the file, not from the first
    // instance's memory.
    EXPECT_NE(again.get(), defaults.get());
    EXPECT_TRUE(again->boolForKey("everLauncheda"));
    EXPECT_EQ(again->integerForKey("count"), -42);
    EXPECT_EQ(again->stringForKey("name"), "中文");
    EXPECT_TRUE(again->objectForKey("list")->isEqual(
        NSArray{NSNumber::numberWithDouble(0.5)}));

    // A second process over the same folder, changing a value without an explicit synchronize:
    // the write at exit keeps it.
    pid_t child = fork();
    ASSERT_NE(child, -1);
    // The child exits through std::exit rather than _exit, so handlers for normal termination run;
    // exit code 3 tells the parent the saved values were not seen.
    if (child == 0) {
        auto d = NSUserDefaults::standardUserDefaults();
        int ok = d->boolForKey("firstLauncha") && d->integerForKey("count") == -42;
        d->setBool_forKey(false, "firstLauncha");
        std::exit(ok ? 0 : 3);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // WEXITSTATUS is only meaningful once WIFEXITED shows the child ended normally rather than by
    // a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child saw the saved values";
    // Built directly on the path, this instance bypasses the shared one and reads what is on disk
    // now.
    NSUserDefaults fresh(file());
    EXPECT_FALSE(fresh.boolForKey("firstLauncha"));
    EXPECT_TRUE(fresh.boolForKey("everLauncheda"));
}

// The garbage is a plist cut off after a key, so the reader must treat it as corrupt, start empty
// and log it; a synchronize with no changes must report success yet leave the bytes as they were.
TEST_F(UserDefaultsTest, CorruptFileStartsEmptyAndStaysUntilTheNextWrite) {
    const std::string garbage = "<?xml version=\"1.0\"?><plist><dict><key>a</key>";
    ASSERT_TRUE(createDirectoryAtPath(home / "config"));
    ASSERT_TRUE(writeFileContents(file(), garbage, true));

    LogCapture log;
    auto defaults = NSUserDefaults::standardUserDefaults();
    EXPECT_FALSE(defaults->boolForKey("a"));
    EXPECT_EQ(defaults->dictionaryRepresentation()->count(), 0u);
    EXPECT_TRUE(log.contains("corrupt")) << (log.lines().empty() ? "" : log.lines()[0]);

    EXPECT_TRUE(defaults->synchronize());
    NSUserDefaults::resetStandardUserDefaults();
    // If either synchronize or the reset wrote the empty defaults, this comparison would fail.
    EXPECT_EQ(readFileContents(file()), garbage) << "nothing changed, nothing written";

    defaults = NSUserDefaults::standardUserDefaults();
    defaults->setBool_forKey(true, "a");
    ASSERT_TRUE(defaults->synchronize());
    EXPECT_TRUE(NSUserDefaults(file()).boolForKey("a"));
}

// Well-formed XML whose root is an array rather than a dictionary is handled the same way as
// garbage.
TEST_F(UserDefaultsTest, FileHoldingSomethingElseCountsAsCorrupt) {
    ASSERT_TRUE(createDirectoryAtPath(home / "config"));
    ASSERT_TRUE(writeFileContents(file(), "<plist><array/></plist>", true));
    LogCapture log;
    NSUserDefaults defaults(file());
    EXPECT_EQ(defaults.dictionaryRepresentation()->count(), 0u);
    EXPECT_TRUE(log.contains("corrupt"));
}

// Files in the defaults' place that cannot be read; each is kept beside the new file.
struct UnreadableDefaults {
    const char* name;
    // Writes the unreadable content at the given path before the defaults are opened.
    std::function<void(const std::string& path)> make;
};
void PrintTo(const UnreadableDefaults& c, std::ostream* os) { *os << c.name; }

class UnreadableDefaultsTest : public UserDefaultsTest, public ::testing::WithParamInterface<UnreadableDefaults> {};

// The first bytes of a file (the large case is mostly a hole).
std::string headOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string head(4096, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<size_t>(in.gcount()));
    return head;
}

TEST_P(UnreadableDefaultsTest, SurvivesBesideTheNewFile) {
    ASSERT_TRUE(createDirectoryAtPath(home / "config"));
    GetParam().make(file());
    const std::string before = headOf(file());
    // Size is taken before opening so the moved file can be shown to be whole, not just its head.
    const auto size = fs::file_size(file());

    LogCapture log;
    auto defaults = NSUserDefaults::standardUserDefaults();
    EXPECT_EQ(defaults->dictionaryRepresentation()->count(), 0u);
    defaults->setBool_forKey(true, "everLauncheda");
    ASSERT_TRUE(defaults->synchronize());
    EXPECT_TRUE(NSUserDefaults(file()).boolForKey("everLauncheda")) << "the new defaults are written";

    // Exactly one entry with this prefix must appear, so one read plus one write moves the old
    // file aside once.
    const auto aside = entriesStartingWith(home / "config", "UserDefaults.plist.unreadable-2");
    ASSERT_EQ(aside.size(), 1u) << "moved aside under a name that says so, with the time";
    EXPECT_EQ(fs::file_size(aside[0]), size);
    EXPECT_TRUE(headOf(aside[0]) == before) << "what the file held is all there";
    EXPECT_TRUE(log.contains("it is kept as " + aside[0])) << ::testing::PrintToString(log.lines());

    // Once written, the defaults read again and nothing more is moved aside.
    NSUserDefaults::resetStandardUserDefaults();
    defaults = NSUserDefaults::standardUserDefaults();
    EXPECT_TRUE(defaults->boolForKey("everLauncheda"));
    defaults->setBool_forKey(true, "firstLauncha");
    ASSERT_TRUE(defaults->synchronize());
    // After the second write the folder must hold only the file, its lock and the single aside
    // file: no second move and no leftover temporaries.
    EXPECT_EQ(namesIn(home / "config"), (std::vector<std::string>{"UserDefaults.plist", "UserDefaults.plist.lock",
                                                                   fs::path(aside[0]).filename()}));
}

INSTANTIATE_TEST_SUITE_P(
    Table, UnreadableDefaultsTest,
    ::testing::Values(
        UnreadableDefaults{"Garbage", [](const std::string& path) { std::ofstream(path) << "\x01\x02 not a list \xff"; }},
        UnreadableDefaults{"Truncated",
                           [](const std::string& path) {
                               // Cut off inside an element, after a key whose value never ends.
                               std::ofstream(path) << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>keep</key><str";
                           }},
        UnreadableDefaults{"NestedTooDeeply",
                           [](const std::string& path) {
                               std::string text = "<plist version=\"1.0\">";
                               // 300 balanced levels of nested arrays, so only the depth makes the
                               // file unreadable.
                               for (int i = 0; i < 300; ++i) text += "<array>";
                               for (int i = 0; i < 300; ++i) text += "</array>";
                               std::ofstream(path) << text << "</plist>";
                           }},
        // Above the reader's size cap; sparse, so the test writes almost nothing.
        UnreadableDefaults{"LargerThanTheCap",
                           [](const std::string& path) {
                               std::ofstream(path) << "<plist version=\"1.0\"><dict/></plist>";
                               // 92u << 20 is 92 × 1,048,576 = 96,468,992 bytes; the head stays a
                               // valid empty dictionary, so only the size is at fault.
                               fs::resize_file(path, 92u << 20);
                           }}),
    [](const ::testing::TestParamInfo<UnreadableDefaults>& info) { return std::string(info.param.name); });

// A relative link, resolved from the config folder, to a readable plist: reading follows it, and
// the write must land in the target while the link stays and no lock or temporary file appears in
// the target's folder.
TEST_F(UserDefaultsTest, ALinkToReadableDefaultsIsWrittenThrough) {
    ASSERT_TRUE(createDirectoryAtPath(home / "config"));
    ASSERT_TRUE(createDirectoryAtPath(home / "dotfiles"));
    std::ofstream(home / "dotfiles/defaults.plist") << "<plist version=\"1.0\"><dict><key>kept</key><true/></dict></plist>";
    fs::create_symlink("../dotfiles/defaults.plist", file());

    auto defaults = NSUserDefaults::standardUserDefaults();
    EXPECT_TRUE(defaults->boolForKey("kept"));
    defaults->setBool_forKey(true, "everLauncheda");
    ASSERT_TRUE(defaults->synchronize());

    EXPECT_TRUE(fs::is_symlink(file())) << "the link stays a link";
    NSUserDefaults target(home / "dotfiles/defaults.plist");
    EXPECT_TRUE(target.boolForKey("everLauncheda"));
    EXPECT_TRUE(target.boolForKey("kept"));
    // The dotfiles folder must still hold exactly its one file.
    EXPECT_EQ(std::distance(fs::directory_iterator(home / "dotfiles"), fs::directory_iterator()), 1)
        << "nothing made beside the user's file";
}

// A link in the defaults' place to something that is not a readable property list: the link is
// moved aside in the config folder, and what it points at, outside, stays exactly as it was.
struct ForeignLink {
    const char* name;
    // Creates whatever the link should point at under the given folder and returns the link's
    // target text.
    std::function<std::string(const std::string& outside)> make; // the link's target
};
void PrintTo(const ForeignLink& c, std::ostream* os) { *os << c.name; }

class ForeignLinkTest : public UserDefaultsTest, public ::testing::WithParamInterface<ForeignLink> {};

TEST_P(ForeignLinkTest, IsMovedAsideAndItsTargetLeftAlone) {
    ASSERT_TRUE(createDirectoryAtPath(home / "config"));
    ASSERT_TRUE(createDirectoryAtPath(home / "outside"));
    const std::string target = GetParam().make(home / "outside");
    fs::create_symlink(target, file());
    // Snapshot of the outside folder, compared after the write to show nothing there was touched.
    const auto before = folderSnapshot(home / "outside");

    LogCapture log;
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setBool_forKey(true, "everLauncheda");
    ASSERT_TRUE(defaults->synchronize());

    EXPECT_EQ(folderSnapshot(home / "outside"), before) << "nothing outside the config folder changed";
    // symlink_status does not follow links, so this checks the path itself is now a regular file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file()))) << "a file of the program's own in its place";
    EXPECT_TRUE(NSUserDefaults(file()).boolForKey("everLauncheda"));
    const auto aside = entriesStartingWith(home / "config", "UserDefaults.plist.unreadable-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(fs::is_symlink(aside[0]));
    // read_symlink returns the stored target text, showing the link was renamed rather than
    // rewritten.
    EXPECT_EQ(fs::read_symlink(aside[0]), target) << "the link itself was moved, unchanged";
    EXPECT_TRUE(log.contains("it is kept as " + aside[0])) << ::testing::PrintToString(log.lines());
}

INSTANTIATE_TEST_SUITE_P(
    Table, ForeignLinkTest,
    ::testing::Values(
        ForeignLink{"ToAPipe",
                    [](const std::string& outside) {
                        const std::string pipe = outside + "/pipe";
                        // Opening a FIFO for reading without O_NONBLOCK waits for a writer, so the
                        // test only finishes if the defaults never wait on it this way.
                        EXPECT_EQ(mkfifo(pipe.c_str(), 0600), 0);
                        return pipe;
                    }},
        ForeignLink{"ToAFileThatIsNoPropertyList",
                    [](const std::string& outside) {
                        // A readable file, but not a property list.
                        std::ofstream(outside + "/notes.txt") << "the user's notes";
                        return outside + "/notes.txt";
                    }},
        ForeignLink{"ToAFolder",
                    [](const std::string& outside) {
                        // The target exists but is a folder, not a file.
                        fs::create_directory(outside + "/folder");
                        return outside + "/folder";
                    }},
        ForeignLink{"ToNothing", [](const std::string& outside) { return outside + "/missing/defaults.plist"; }},
        ForeignLink{"ToItself", [](const std::string&) { return std::string("UserDefaults.plist"); }}),
    [](const ::testing::TestParamInfo<ForeignLink>& info) { return std::string(info.param.name); });

// In each of three rounds eight processes open the file before any of them writes, then each sets
// its own key and synchronizes; every key must end with the round's value, so a write must merge
// with what the others saved rather than replace the file with its stale copy. Later rounds also
// overwrite keys already present.
TEST_F(UserDefaultsTest, ProcessesSharingTheFileKeepEachOthersKeys) {
    ASSERT_TRUE(createDirectoryAtPath(home / "config"));
    constexpr int kProcesses = 8;
    for (int round = 0; round < 3; ++round) {
        // Each read the file at its start, before any wrote.
        runProcessesAtOnce(kProcesses, [&](int i) -> std::function<bool()> {
            // Made in the setup lambda so the read happens before any process writes; the returned
            // writer captures the shared pointer by value and keeps it alive.
            auto defaults = std::make_shared<NSUserDefaults>(file());
            return [=] {
                defaults->setInteger_forKey(round, "key" + std::to_string(i));
                return defaults->synchronize();
            };
        });
        NSUserDefaults written(file());
        for (int i = 0; i < kProcesses; ++i)
            EXPECT_EQ(written.integerForKey("key" + std::to_string(i)), round) << "round " << round << ", key" << i;
    }
}

// Conversion table: nil gives false, 0 and no string; -2.75 truncates to -2; 1e300 clamps to
// INT64_MAX; "YES" and "true" read as true but as integer 0; "12" is true and 12; an array gives
// no string.
TEST_F(UserDefaultsTest, GettersConvertLikeUserDefaults) {
    NSUserDefaults defaults(home / "d.plist");
    struct Case {
        NSObjectPtr value;
        bool asBool;
        int64_t asInteger;
        std::optional<std::string> asString;
    };
    const Case cases[] = {
        {nullptr, false, 0, std::nullopt},
        {NSNumber::numberWithBool(true), true, 1, "1"},
        {NSNumber::numberWithInteger(7), true, 7, "7"},
        {NSNumber::numberWithDouble(-2.75), true, -2, "-2.75"},
        {NSNumber::numberWithDouble(1e300), true, INT64_MAX, "1e+300"},
        {NSString::stringWithString("YES"), true, 0, "YES"},
        {NSString::stringWithString("true"), true, 0, "true"},
        {NSString::stringWithString("12"), true, 12, "12"},
        {NSString::stringWithString("no"), false, 0, "no"},
        {std::make_shared<NSArray>(), false, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        defaults.setObject_forKey(c.value, "k");
        // Text for failure messages, with "nil" for the null case.
        const std::string shown = c.value ? c.value->description() : "nil";
        EXPECT_EQ(defaults.boolForKey("k"), c.asBool) << shown;
        EXPECT_EQ(defaults.integerForKey("k"), c.asInteger) << shown;
        EXPECT_EQ(defaults.stringForKey("k"), c.asString) << shown;
    }
}

// Neither changing the original array after storing it nor changing the array returned by
// objectForKey may alter the stored value, so the count stays 1.
TEST_F(UserDefaultsTest, StoresCopiesOfPropertyListsOnly) {
    NSUserDefaults defaults(home / "d.plist");
    auto list = std::make_shared<NSArray>(NSArray{NSString::stringWithString("a")});
    defaults.setObject_forKey(list, "list");
    list->addObject(NSString::stringWithString("b"));
    std::dynamic_pointer_cast<NSArray>(defaults.objectForKey("list"))->removeAllObjects();
    EXPECT_EQ(std::dynamic_pointer_cast<NSArray>(defaults.objectForKey("list"))->count(), 1u);

    // A local NSObject subclass outside the property-list types; storing it, even nested in an
    // array, must throw and leave the key unset.
    struct NotAValue : NSObject {};
    EXPECT_THROW(defaults.setObject_forKey(std::make_shared<NotAValue>(), "x"), NSException);
    EXPECT_THROW(defaults.setObject_forKey(
                     std::make_shared<NSArray>(NSArray{std::make_shared<NotAValue>()}), "x"),
                 NSException);
    EXPECT_EQ(defaults.objectForKey("x"), nullptr);

    // Storing nullptr removes the key.
    defaults.setObject_forKey(nullptr, "list");
    EXPECT_EQ(defaults.objectForKey("list"), nullptr);
}

// The parent of the defaults path is a regular file, so saving cannot create the folder;
// synchronize must return false and log, and a second call must fail too, showing the change is
// still pending rather than dropped.
TEST_F(UserDefaultsTest, FailedWriteIsReportedAndRetried) {
    ASSERT_TRUE(writeFileContents(home / "blocker", "a file where a folder should be", true));
    LogCapture log;
    NSUserDefaults defaults(home / "blocker/d.plist");
    defaults.setBool_forKey(true, "a");
    EXPECT_FALSE(defaults.synchronize());
    EXPECT_TRUE(log.contains("Cannot save the user defaults"));
    EXPECT_FALSE(defaults.synchronize()) << "the change is still waiting to be written";
}

} // namespace
