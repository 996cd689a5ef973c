/*
 * Tests how the path helpers choose folders and read and write files. Folders come from
 * PELLORA_HOME first, then from absolute XDG variables, then from HOME's defaults. The temporary
 * folder must be private to the user and must not be a planted link. Reads and writes take whole
 * files, and reads obey a size limit. New files and moved folders take the first free numbered
 * name beside names already taken.
 */
#include "platform/foundation/Paths.h"

#include "FoundationTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Uses lstat, so a link reports its own mode. The 07777 mask drops the file-type bits, so 0700
// means exactly owner-only access.
mode_t modeOf(const std::string& path) {
    struct stat st{};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

TEST(Paths, PelloraHomeHoldsAllThreeFolders) {
    ScratchFolder home;
    ScopedEnv env("PELLORA_HOME", home.path() + "/"); // a trailing slash is harmless
    EXPECT_EQ(NSTemporaryDirectory(), home / "tmp");
    EXPECT_EQ(applicationDataDirectory(), home / "data");
    EXPECT_EQ(applicationConfigDirectory(), home / "config");
    EXPECT_EQ(userCacheDirectory(), home / "cache");
    // The cache folder's mode is not checked in this loop.
    for (const char* folder : {"tmp", "data", "config"})
        EXPECT_EQ(modeOf(home / folder), 0700u) << folder;
}

TEST(Paths, XdgFoldersAreUsedWhenAbsolute) {
    ScratchFolder root;
    // Unset, so the XDG variables decide rather than PELLORA_HOME.
    ScopedEnv noHome("PELLORA_HOME", std::nullopt);
    {
        ScopedEnv data("XDG_DATA_HOME", root / "data"), config("XDG_CONFIG_HOME", root / "conf");
        ScopedEnv cache("XDG_CACHE_HOME", root / "cache");
        EXPECT_EQ(applicationDataDirectory(), root / "data/pellora");
        EXPECT_EQ(applicationConfigDirectory(), root / "conf/pellora");
        EXPECT_EQ(userCacheDirectory(), root / "cache") << "shared with the desktop, not ours alone";
    }
    // Relative XDG values are to be ignored: HOME's defaults apply.
    ScopedEnv home("HOME", root.path());
    // An empty XDG_CONFIG_HOME is treated like a relative one and falls back to HOME.
    ScopedEnv data("XDG_DATA_HOME", "relative/data"), config("XDG_CONFIG_HOME", "");
    ScopedEnv cache("XDG_CACHE_HOME", "cache");
    // With HOME set to root, data resolves to root/.local/share/pellora.
    EXPECT_EQ(applicationDataDirectory(), root / ".local/share/pellora");
    EXPECT_EQ(applicationConfigDirectory(), root / ".config/pellora");
    EXPECT_EQ(userCacheDirectory(), root / ".cache");
}

TEST(Paths, TemporaryFolderIsPrivateAndNeverSomeoneElses) {
    ScratchFolder tmp;
    ScopedEnv noHome("PELLORA_HOME", std::nullopt);
    ScopedEnv tmpdir("TMPDIR", tmp.path());
    // For example, euid 1000 gives TMPDIR/pellora-1000.
    const std::string expected = tmp / ("pellora-" + std::to_string(geteuid()));

    EXPECT_EQ(NSTemporaryDirectory(), expected);
    EXPECT_EQ(modeOf(expected), 0700u);

    // A folder of ours left open to others is closed again.
    ASSERT_EQ(chmod(expected.c_str(), 0777), 0);
    // A second call checks the existing folder again and narrows 0777 back to 0700.
    EXPECT_EQ(NSTemporaryDirectory(), expected);
    EXPECT_EQ(modeOf(expected), 0700u);

    // A link planted under the name is not followed.
    ASSERT_EQ(rmdir(expected.c_str()), 0);
    ScratchFolder elsewhere;
    // The name now holds a link to another folder, which must not be adopted.
    ASSERT_EQ(symlink(elsewhere.path().c_str(), expected.c_str()), 0);
    LogCapture log;
    std::string chosen = NSTemporaryDirectory();
    EXPECT_NE(chosen, expected);
    // rfind at position 0 tests for a prefix: the replacement is the expected name plus "-" and a
    // suffix.
    EXPECT_EQ(chosen.rfind(expected + "-", 0), 0u) << chosen;
    EXPECT_EQ(modeOf(chosen), 0700u);
    EXPECT_TRUE(log.contains("not private"));
    // The fallback folder is remembered, so later calls return it without making another.
    EXPECT_EQ(NSTemporaryDirectory(), chosen) << "the fresh folder is kept for the process";
}

TEST(Paths, FileWritesAreWholeAndReadsBounded) {
    ScratchFolder folder;
    const std::string path = folder / "f.txt";
    std::string error;
    bool missing = false;
    EXPECT_FALSE(readFileContents(path, &error, &missing));
    // The missing flag tells an absent file apart from other read failures.
    EXPECT_TRUE(missing);

    for (bool atomically : {true, false}) {
        // The embedded NUL must survive both the atomic write and the direct write.
        ASSERT_TRUE(writeFileContents(path, std::string("a\0b", 3), atomically, 0600));
        EXPECT_EQ(readFileContents(path), std::string("a\0b", 3));
    }
    // A limit of 2 bytes is below the 3-byte file. The file exists, so missing stays false.
    EXPECT_FALSE(readFileContents(path, &error, &missing, 2)) << "over the size limit";
    EXPECT_FALSE(missing);
    EXPECT_FALSE(readFileContents(folder.path(), &error)) << "a folder is not a file";
    // Parent folders are not created for a write, and the failure fills the error text.
    EXPECT_FALSE(writeFileContents(folder / "none/f.txt", "x", true, 0644, &error));
    EXPECT_FALSE(error.empty());
}

TEST(Paths, CreateDirectoryMakesParentsAndRefusesFiles) {
    ScratchFolder folder;
    EXPECT_TRUE(createDirectoryAtPath(folder / "a/b/c"));
    EXPECT_TRUE(createDirectoryAtPath(folder / "a/b/c")) << "existing is fine";
    ASSERT_TRUE(writeFileContents(folder / "file", "x", false));
    // A parent that is a regular file cannot hold a folder.
    EXPECT_FALSE(createDirectoryAtPath(folder / "file/sub"));
}

} // namespace

TEST(Paths, FreshPathsNeverReplaceWhatIsThere) {
    ScratchFolder folder;
    ASSERT_TRUE(writeFileContents(folder / "shot.png", "old", true));
    // shot.png and shot-2.png are both taken, one by a folder. shot-1.png is free yet not chosen,
    // so numbering begins at 2 and the first free name is shot-3.png.
    ASSERT_TRUE(createDirectoryAtPath(folder / "shot-2.png"));

    // A file: the first free name after the taken ones; the old file keeps its bytes.
    auto first = writeFileContentsToFreshPath(folder.path(), "shot", ".png", "new");
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, folder / "shot-3.png");
    EXPECT_EQ(readFileContents(folder / "shot.png"), "old");
    EXPECT_EQ(readFileContents(*first), "new");

    // A folder moves the same way, contents and all.
    ASSERT_TRUE(createDirectoryAtPath(folder / ".scratch"));
    ASSERT_TRUE(writeFileContents(folder / ".scratch/inside", "x", true));
    auto moved = moveToFreshPath(folder / ".scratch", folder.path(), "shot", ".png");
    ASSERT_TRUE(moved);
    // shot-3.png now holds the first write, so the move lands at shot-4.png.
    EXPECT_EQ(*moved, folder / "shot-4.png");
    EXPECT_EQ(readFileContents(*moved + "/inside"), "x");

    // Nothing to move, or nowhere to put it: no path, and the reason.
    std::string why;
    EXPECT_FALSE(moveToFreshPath(folder / "missing", folder.path(), "shot", ".png", &why));
    EXPECT_FALSE(why.empty());
    EXPECT_FALSE(writeFileContentsToFreshPath(folder / "no-such-folder", "shot", ".png", "bytes", 0644, &why));

    // No temporary file is left behind by any of it.
    size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        (void)entry;
        ++entries;
    }
    // Four entries remain: shot.png, shot-2.png, shot-3.png and shot-4.png. .scratch was moved
    // away.
    EXPECT_EQ(entries, 4u);
}
