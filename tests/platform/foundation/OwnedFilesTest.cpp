// The one rule for files the program owns: what is in the file's place decides whether it is
// replaced, written through or moved aside, and nothing outside the file's folder changes unless
// it is the readable file a link leads to. Then the lock beside the file, and the sweep of
// temporary files a killed run left.
#include "platform/foundation/OwnedFiles.h"

#include "FoundationTestSupport.h"
#include "platform/foundation/Paths.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The local date and time, as in 20261212-174751.
bool isStamp(const std::string& text) {
    if (text.size() != 15 || text[8] != '-') return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (i != 8 && !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

// Files of this kind read when they start with "ours:".
OwnedFileOptions oursOptions(bool keepUnreadable = true) {
    OwnedFileOptions options;
    options.isReadable = [](std::string_view bytes) { return bytes.substr(0, 5) == "ours:"; };
    options.keepUnreadable = keepUnreadable;
    return options;
}

enum class Outcome {
    Replaced,        // a regular file with the new bytes, nothing aside
    KeptAside,       // the entry moved aside unchanged, a regular file with the new bytes
    WrittenThrough,  // the link stays; the file outside it leads to holds the new bytes
};

struct InPlace {
    const char* name;
    // Makes what is at path (in the owned folder "mine"), using "outside" for link targets.
    std::function<void(const std::string& path, const std::string& outside)> make;
    Outcome outcome;
    bool keepUnreadable = true;
};
void PrintTo(const InPlace& c, std::ostream* os) { *os << c.name; }

class OwnedFileRule : public ::testing::TestWithParam<InPlace> {};

TEST_P(OwnedFileRule, DecidesByWhatIsInTheFilesPlace) {
    ScratchFolder root;
    const std::string mine = root / "mine", outside = root / "outside";
    fs::create_directories(mine);
    fs::create_directories(outside);
    const std::string path = mine + "/file.plist";
    GetParam().make(path, outside);
    const auto outsideBefore = folderSnapshot(outside);
    const auto linkTarget = fs::is_symlink(fs::symlink_status(path)) ? fs::read_symlink(path) : fs::path();
    const std::string oldContent = fs::is_regular_file(fs::symlink_status(path)) ? contentsOf(path) : "";

    LogCapture log;
    std::string error;
    ASSERT_TRUE(writeOwnedFile(path, "ours:new", oursOptions(GetParam().keepUnreadable), &error)) << error;

    const std::vector<std::string> aside = entriesStartingWith(mine, "file.plist.unreadable-");
    switch (GetParam().outcome) {
    case Outcome::Replaced:
        EXPECT_TRUE(aside.empty());
        EXPECT_EQ(folderSnapshot(outside), outsideBefore);
        break;
    case Outcome::KeptAside:
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_TRUE(isStamp(fs::path(aside[0]).filename().string().substr(22))) << "dated: " << aside[0];
        if (!linkTarget.empty()) {
            EXPECT_EQ(fs::read_symlink(aside[0]), linkTarget) << "the link itself moved";
        } else if (!oldContent.empty()) {
            EXPECT_EQ(contentsOf(aside[0]), oldContent);
        }
        EXPECT_TRUE(log.contains("it is kept as " + aside[0])) << ::testing::PrintToString(log.lines());
        EXPECT_EQ(folderSnapshot(outside), outsideBefore) << "nothing outside was renamed, made or changed";
        break;
    case Outcome::WrittenThrough: {
        EXPECT_TRUE(aside.empty());
        EXPECT_EQ(fs::read_symlink(path), linkTarget) << "the link stays";
        EXPECT_EQ(contentsOf(path), "ours:new");
        auto expected = outsideBefore;
        expected[outside + "/real.plist"] = std::to_string(static_cast<int>(fs::file_type::regular)) + " ours:new";
        EXPECT_EQ(folderSnapshot(outside), expected) << "only the file the link leads to changed, in place";
        return;
    }
    }
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
    EXPECT_EQ(contentsOf(path), "ours:new");
    EXPECT_EQ(namesIn(mine).size(), 1 + aside.size()) << "no temporary file left";
}

void writeText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

void symlinkTo(const std::string& target, const std::string& path) { fs::create_symlink(target, path); }

void damagedFile(const std::string& path, const std::string&) { writeText(path, "damaged"); }

void linkToTheUsersNotes(const std::string& path, const std::string& outside) {
    writeText(outside + "/passwords", "the user's own notes");
    symlinkTo(outside + "/passwords", path);
}

INSTANTIATE_TEST_SUITE_P(
    Table, OwnedFileRule,
    ::testing::Values(
        InPlace{"Nothing", [](const std::string&, const std::string&) {}, Outcome::Replaced},
        InPlace{"AReadableFile", [](const std::string& p, const std::string&) { writeText(p, "ours:old"); },
                Outcome::Replaced},
        InPlace{"AnUnreadableFile", damagedFile, Outcome::KeptAside},
        InPlace{"AnUnreadableCacheEntry", damagedFile, Outcome::Replaced, false},
        InPlace{"AFileThatCannotBeOpened",
                [](const std::string& p, const std::string&) {
                    writeText(p, "ours:old");
                    chmod(p.c_str(), 0);
                },
                // Root reads it all the same: then it is simply replaced.
                geteuid() == 0 ? Outcome::Replaced : Outcome::KeptAside},
        InPlace{"APipe", [](const std::string& p, const std::string&) { mkfifo(p.c_str(), 0600); }, Outcome::KeptAside},
        InPlace{"AFolder", [](const std::string& p, const std::string&) { fs::create_directory(p); },
                Outcome::KeptAside},
        InPlace{"ALinkToAReadableFile",
                [](const std::string& p, const std::string& out) {
                    writeText(out + "/real.plist", "ours:old and more than the new bytes");
                    symlinkTo(out + "/real.plist", p);
                },
                Outcome::WrittenThrough},
        InPlace{"AChainOfLinksToAReadableFile",
                [](const std::string& p, const std::string& out) {
                    writeText(out + "/real.plist", "ours:old");
                    symlinkTo("real.plist", out + "/hop");
                    symlinkTo(out + "/hop", p);
                },
                Outcome::WrittenThrough},
        InPlace{"ALinkToAnUnreadableFile", linkToTheUsersNotes, Outcome::KeptAside},
        // A cache entry obeys the same rule for links: only its own regular files are replaced.
        InPlace{"ALinkToAnUnreadableFileAsACacheEntry", linkToTheUsersNotes, Outcome::KeptAside, false},
        InPlace{"ALinkToAPipe",
                [](const std::string& p, const std::string& out) {
                    mkfifo((out + "/pipe").c_str(), 0600);
                    symlinkTo(out + "/pipe", p);
                },
                Outcome::KeptAside},
        InPlace{"ALinkToAFolder",
                [](const std::string& p, const std::string& out) {
                    fs::create_directory(out + "/folder");
                    symlinkTo(out + "/folder", p);
                },
                Outcome::KeptAside},
        InPlace{"ALinkToNothing",
                [](const std::string& p, const std::string& out) { symlinkTo(out + "/not/yet/there.plist", p); },
                Outcome::KeptAside},
        InPlace{"ALoopOfLinks", [](const std::string& p, const std::string&) { symlinkTo("file.plist", p); },
                Outcome::KeptAside}),
    [](const ::testing::TestParamInfo<InPlace>& info) { return std::string(info.param.name); });

TEST(OwnedFiles, TheLockIsHeldAcrossOpenFilesAndItsPlaceObeysTheRule) {
    ScratchFolder root;
    fs::create_directories(root / "mine");
    fs::create_directories(root / "outside");
    writeText(root / "outside/precious", "not a lock");
    symlinkTo(root / "outside/precious", root / "mine/file.plist.lock");
    const std::string lockFile = root / "mine/file.plist.lock";

    // Another open file of the lock (as another process or thread has) cannot take it meanwhile.
    auto tryLock = [&] {
        const int fd = open(lockFile.c_str(), O_RDWR | O_CLOEXEC);
        const bool got = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (fd >= 0) close(fd);
        return got;
    };
    {
        LogCapture log;
        OwnedFileLock lock(root / "mine/file.plist");
        EXPECT_TRUE(lock.held());
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(lockFile))) << "a lock file of its own replaced the link";
        EXPECT_FALSE(tryLock());
        EXPECT_TRUE(log.contains("not a lock file; it is kept as"));
    }
    EXPECT_TRUE(tryLock()) << "released with the object";
    EXPECT_EQ(contentsOf(root / "outside/precious"), "not a lock");

    LogCapture log;
    OwnedFileLock nowhere(root / "missing-folder/file.plist");
    EXPECT_FALSE(nowhere.held());
    EXPECT_TRUE(log.contains("it is changed without the lock"));
}

TEST(OwnedFiles, TheWritersTemporaryNamesAreTheOnesTheSweepKnows) {
    ScratchFolder root;
    std::string temporary;
    ASSERT_TRUE(writeTemporaryBeside(root / "UserDefaults.plist", "x", 0600, &temporary));
    EXPECT_TRUE(isTemporaryName(fs::path(temporary).filename())) << temporary;
    EXPECT_EQ(temporaryNameTarget(fs::path(temporary).filename()), "UserDefaults.plist");
    std::string folder = temporaryNameTemplate(root / "post");
    ASSERT_TRUE(mkdtemp(folder.data()));
    EXPECT_TRUE(isTemporaryName(fs::path(folder).filename())) << folder;
    EXPECT_EQ(temporaryNameTarget(fs::path(folder).filename()), "post");
    EXPECT_EQ(temporaryNameTarget(".a.pellora-abcdef"), "a");

    for (const char* name : {"UserDefaults.plist", ".hidden", "IMG-1.png.XXXXXX", ".a.pellora-abc",
                             ".a.pellora-abcdef~", "a.pellora-abcdef", ".a.pellora-ab/def"}) {
        EXPECT_FALSE(isTemporaryName(name)) << name;
        EXPECT_EQ(temporaryNameTarget(name), "") << name;
    }
}

// The sweep knows what the program writes in the folder: files made for these final names, and
// scratch folders for "post".
TEST(OwnedFiles, TheSweepDropsOnlyOldTemporaryFilesOfOurs) {
    ScratchFolder root;
    fs::create_directories(root / "mine");
    fs::create_directories(root / "outside");
    writeText(root / "outside/keep", "the user's");
    const std::string mine = root / "mine";
    auto age = [](const std::string& path, int minutes) {
        const timespec when[2] = {{time(nullptr) - minutes * 60, 0}, {time(nullptr) - minutes * 60, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), when, AT_SYMLINK_NOFOLLOW), 0) << path;
    };
    const TemporaryNamesIn ours{
        [](const std::string& name) { return name == "UserDefaults.plist" || name == "push-device-token" || name.starts_with("IMG-"); },
        [](const std::string& name) { return name == "post"; }};

    writeText(mine + "/.UserDefaults.plist.pellora-a1B2c3", "half a file");
    age(mine + "/.UserDefaults.plist.pellora-a1B2c3", 60);
    fs::create_directories(mine + "/.post.pellora-Zz9Yy8/inside");
    writeText(mine + "/.post.pellora-Zz9Yy8/inside/picture.png", "half a picture");
    for (const char* path : {"/.post.pellora-Zz9Yy8/inside/picture.png", "/.post.pellora-Zz9Yy8/inside", "/.post.pellora-Zz9Yy8"})
        age(mine + path, 60);
    symlinkTo(root / "outside/keep", mine + "/.push-device-token.pellora-qqqqqq");
    age(mine + "/.push-device-token.pellora-qqqqqq", 60);
    // Kept however old: names not of the pattern, names of it made for a name the program does
    // not write here, a file named as a scratch folder and a folder named as a file.
    for (const char* name : {"IMG-2.png", ".IMG-2.png.XXXXXX", ".IMG-2.png.pellora-abc", ".x.pellora-abc123",
                             ".notes.pellora-qwerty", ".post.pellora-f1le00"}) {
        writeText(mine + "/" + name, "the user's");
        age(mine + "/" + name, 60);
    }
    for (const char* name : {".backup.pellora-Xy12ab", ".UserDefaults.plist.pellora-f0lder"}) {
        fs::create_directories(mine + "/" + name);
        age(mine + "/" + name, 60);
    }
    // Kept while young: a file being written now, and a scratch folder old by its own date with a
    // file in it written now.
    writeText(mine + "/.IMG-1.png.pellora-n0wn0w", "being written");
    age(mine + "/.IMG-1.png.pellora-n0wn0w", 1);
    fs::create_directories(mine + "/.post.pellora-busy00");
    writeText(mine + "/.post.pellora-busy00/picture.png", "being written");
    age(mine + "/.post.pellora-busy00", 60);

    LogCapture log;
    EXPECT_EQ(removeStaleTemporaryFiles(mine, std::chrono::minutes(5), ours), 3u);
    EXPECT_EQ(namesIn(mine),
              (std::vector<std::string>{".IMG-1.png.pellora-n0wn0w", ".IMG-2.png.XXXXXX", ".IMG-2.png.pellora-abc",
                                        ".UserDefaults.plist.pellora-f0lder", ".backup.pellora-Xy12ab",
                                        ".notes.pellora-qwerty", ".post.pellora-busy00", ".post.pellora-f1le00",
                                        ".x.pellora-abc123", "IMG-2.png"}));
    EXPECT_EQ(contentsOf(root / "outside/keep"), "the user's") << "a link is removed, not followed";
    EXPECT_TRUE(log.contains("Removed 3 temporary files a stopped run left in " + mine));
    EXPECT_EQ(removeStaleTemporaryFiles(root / "no-such-folder", std::chrono::minutes(5), ours), 0u);
}

} // namespace
