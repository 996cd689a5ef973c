// The program itself: started headless on a fresh home folder it launches, shows the intro over
// the editor and writes what it shows; bad command lines are refused.
#include "platform/graphics/UIImage.h"
#include "tests/platform/foundation/FoundationTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace {

struct ProgramRun {
    int status = -1;
    std::string output;
};

// Runs the program with the arguments (plain words, no quoting needed) and its standard error
// folded into the output.
ProgramRun runPellora(const std::string& arguments) {
    ProgramRun run;
    const std::string command = std::string(PELLORA_BINARY) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buffer{};
    while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) run.output.append(buffer.data(), n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(Program, StartsHeadlessAndShowsTheIntroOnAFreshHome) {
    ScratchFolder home;
    ScopedEnv env("PELLORA_HOME", home.path());
    ScopedEnv lang("PELLORA_LANG", "en");
    const std::string shot = home / "first.png";
    ProgramRun run = runPellora("--headless --screenshot " + shot);
    ASSERT_EQ(run.status, 0) << run.output;
    auto picture = UIImage::imageWithContentsOfFile(shot);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size(), CGSizeMake(640, 1136)) << "the 320 x 568 screen at scale 2";
    // The defaults are written out when the program ends: the next start knows it ran before.
    EXPECT_TRUE(std::filesystem::exists(home / "config/UserDefaults.plist"));
    EXPECT_NE(run.output.find("not set up"), std::string::npos) << "no keys on a fresh home, and it says so";

    run = runPellora("--headless --screen-height 480 --seconds 0.5 --screenshot " + home / "second.png");
    ASSERT_EQ(run.status, 0) << run.output;
    picture = UIImage::imageWithContentsOfFile(home / "second.png");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size(), CGSizeMake(640, 960));
}

TEST(Program, RefusesBadCommandLines) {
    ScratchFolder home;
    ScopedEnv env("PELLORA_HOME", home.path());
    // Without a display an empty command line cannot open the window and is refused; with one
    // it would open the window and wait for the person.
    ScopedEnv x11("DISPLAY", std::nullopt);
    ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
    for (const char* arguments : {"", "--headless --screen-height 500", "--headless --seconds", "--headless --seconds -1",
                                  "--headless --bogus", "--headless --screenshot"}) {
        ProgramRun run = runPellora(arguments);
        EXPECT_EQ(run.status, 2) << arguments << "\n" << run.output;
        EXPECT_NE(run.output.find("pellora"), std::string::npos) << arguments;
    }
    EXPECT_EQ(runPellora("--help").status, 0);
}

TEST(Program, AnUnwritableScreenshotFails) {
    ScratchFolder home;
    ScopedEnv env("PELLORA_HOME", home.path());
    ProgramRun run = runPellora("--headless --seconds 0 --screenshot " + home / "no/such/folder/shot.png");
    EXPECT_EQ(run.status, 1) << run.output;
}

} // namespace
