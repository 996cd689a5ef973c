// The program's command line: refusals with a message and status 2, scripts that stop with
// their line and status 1, and where a script's pictures go.
#include "platform/foundation/NSTypes.h"
#include "platform/foundation/PropertyList.h"
#include "tests/platform/foundation/FoundationTestSupport.h"
#include "tests/tools/SourceTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// The test process's own environment, which runPellora copies into each child before applying its
// changes.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// Outcome of one run: status stays -1 when the pipe could not be made, the fork failed or the
// child did not exit normally (for example, killed by a signal).
struct ProgramRun {
    int status = -1;
    // Both streams share one pipe, so their lines appear interleaved in the order the child wrote
    // them.
    std::string output;  // standard output and error
};

// Runs the program with the arguments and the environment changes (nullopt removes a variable),
// without a shell.
ProgramRun runPellora(const std::vector<std::string>& arguments,
                      const std::map<std::string, std::optional<std::string>>& env = {},
                      const std::string& program = PELLORA_BINARY) {
    // Every inherited entry whose name is listed in env is dropped here; only the listed names
    // with a value are added back below. So {"DISPLAY", nullopt} removes "DISPLAY=:0" and adds
    // nothing, which unsets it.
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // The name is everything before the first '='; an entry without '=' is compared whole.
        if (!env.count(entry.substr(0, entry.find('=')))) environment.push_back(entry);
    }
    for (const auto& [name, value] : env)
        if (value) environment.push_back(name + "=" + *value);
    // argv[0] is the program path itself; the pointers borrow the strings in arguments and
    // program, which outlive execve.
    std::vector<char*> argv{const_cast<char*>(program.c_str())}, envp;
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // envp points into environment's strings, so environment must not grow or change after this
    // line.
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);

    ProgramRun run;
    int pipeEnds[2];
    // Without a pipe nothing is run: status -1 and empty output.
    if (pipe(pipeEnds) != 0) return run;
    const pid_t child = fork();
    // In the child, fd 1 and fd 2 both become the pipe's write end, and the original descriptors
    // are closed so no stray copy of either end stays open.
    if (child == 0) {
        dup2(pipeEnds[1], 1);
        dup2(pipeEnds[1], 2);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        execve(program.c_str(), argv.data(), envp.data());
        // Reached only when execve fails; _exit skips the test runner's exit handlers in the
        // forked copy, and the parent sees status 127.
        _exit(127);
    }
    // The parent must drop its write end, or read would never see end of file while the parent
    // itself still held a writer.
    close(pipeEnds[1]);
    char buffer[4096];
    // Reading to end of file before waitpid keeps a child that writes more than the pipe buffer
    // holds from blocking forever.
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) run.output.append(buffer, static_cast<size_t>(n));
    close(pipeEnds[0]);
    int status = 0;
    // A failed fork (child is -1) skips the wait; only a normal exit sets status, so a signal
    // leaves -1.
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    return run;
}

// Each test gets two fresh folders: one for scripts and pictures, one used as the program's home.
class CommandLine : public ::testing::Test {
protected:
    // The temporary stream is flushed and closed at the end of the statement, so the file is
    // complete before the program runs.
    void write(const std::string& name, const std::string& text) { std::ofstream(folder / name) << text; }
    // The program headless on the scratch home, in English.
    ProgramRun headless(std::vector<std::string> arguments) {
        // --headless always comes first, ahead of the test's own arguments.
        arguments.insert(arguments.begin(), "--headless");
        return runPellora(arguments, {{"PELLORA_HOME", home.path()}, {"PELLORA_LANG", "en"}});
    }

    ScratchFolder folder, home;
};

struct Refusal {
    const char* name;
    // Worked example: "@/none.script" becomes the scratch folder's path followed by
    // "/none.script", and "@" alone becomes the folder itself.
    std::vector<std::string> arguments;  // "@" stands for the scratch folder
    const char* message;
};
// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

class CommandLineRefusal : public CommandLine, public ::testing::WithParamInterface<Refusal> {};

TEST_P(CommandLineRefusal, SaysWhyAndEndsWithStatusTwo) {
    write("bad.script", "advance 1\n\ntapp okButton\n");
    // An empty file, used by HomeIsAFile as a home that is not a folder.
    write("not-a-folder", "");
    std::vector<std::string> arguments;
    for (std::string a : GetParam().arguments) {
        // rfind with position 0 only matches a leading '@', so an '@' elsewhere in an argument is
        // kept as it is.
        if (a.rfind('@', 0) == 0) a = folder.path() + a.substr(1);
        arguments.push_back(a);
    }
    // The display variables are removed so the case without --headless meets "no display" instead
    // of opening a window; no language is forced here.
    ProgramRun run = runPellora(arguments, {{"PELLORA_HOME", home.path()},
                                            {"DISPLAY", std::nullopt},
                                            {"WAYLAND_DISPLAY", std::nullopt},
                                            {"SDL_VIDEODRIVER", std::nullopt}});
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find(GetParam().message), std::string::npos) << run.output;
    // No config folder in the home shows the refusal came before the application started.
    EXPECT_FALSE(fs::exists(home / "config")) << "nothing started";
}

// The fourth argument names each instance after its case, such as
// Table/CommandLineRefusal.ScriptMissing/ScaleHeadless.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineRefusal,
    ::testing::Values(
        Refusal{"UnknownOption", {"--headless", "--frobnicate"}, "unknown argument \"--frobnicate\""},
        Refusal{"ScriptMissing", {"--headless", "--script", "@/none.script"}, "none.script: no such script"},
        Refusal{"ScriptIsAFolder", {"--headless", "--script", "@"}, "the script cannot be read"},
        Refusal{"ScriptWithoutName", {"--headless", "--script"}, "--script takes a script file"},
        Refusal{"ScriptWithABadLine", {"--headless", "--script", "@/bad.script"}, "bad.script:3: unknown step \"tapp\""},
        Refusal{"UnknownLanguage", {"--headless", "--lang", "fr"}, "--lang takes en or zh-Hans"},
        Refusal{"HomeIsAFile", {"--headless", "--home", "@/not-a-folder"}, "is not a folder"},
        Refusal{"ScaleHeadless", {"--headless", "--scale", "2"}, "--scale is for the window"},
        Refusal{"ScaleOutOfRange", {"--scale", "9"}, "--scale takes a number from 0.5 to 4"},
        Refusal{"ScreenshotInTheWindow", {"--screenshot", "@/x.png"}, "go with --headless"},
        Refusal{"NoDisplayForTheWindow", {}, "no display"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST_F(CommandLine, HelpListsTheOptions) {
    ProgramRun run = runPellora({"--help"});
    EXPECT_EQ(run.status, 0);
    // Each option is checked separately, so a failure names the missing one.
    for (const char* option : {"--headless", "--script", "--screen-height", "--lang", "--home", "--scale", "--version"})
        EXPECT_NE(run.output.find(option), std::string::npos) << option;
}

// The option word at the start of text ("--home DIR ..." gives "--home"), or "" when none.
std::string leadingOption(const std::string& text) {
    // Text that does not start with "--" has no option, and the result is empty.
    if (text.rfind("--", 0) != 0) return "";
    // The word ends at the first character that is not a lowercase letter or hyphen; with none,
    // npos takes the rest. "--screen-height N" gives "--screen-height".
    const size_t end = text.find_first_not_of("abcdefghijklmnopqrstuvwxyz-", 2);
    return text.substr(0, end);
}

// The options --help lists: lines that start with two blanks and an option.
std::set<std::string> helpOptions(const std::string& help) {
    std::set<std::string> options;
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
        // Only lines beginning with exactly two blanks and "--" count, so wrapped descriptions
        // indented further or differently are skipped.
        if (line.rfind("  --", 0) != 0) continue;
        // The two blanks are cut off first because leadingOption needs "--" at position 0.
        options.insert(leadingOption(line.substr(2)));
    }
    return options;
}

// The options the manual page explains: its tagged paragraphs (.TP) whose tag (.B or .BI) is an
// option, with roff's escaped hyphens made plain.
std::set<std::string> manualOptions(const std::string& page) {
    std::set<std::string> options;
    std::istringstream lines(page);
    bool tagged = false;
    // tagged is set after each line from that line itself, so inside the loop it tells whether the
    // previous line was ".TP".
    for (std::string line; std::getline(lines, line); tagged = line == ".TP") {
        if (!tagged) continue;
        const size_t blank = line.find(' ');
        // Only a tag line written as ".B" or ".BI" followed by a blank is taken; any other line
        // after .TP is ignored.
        if (blank == std::string::npos || (line.substr(0, blank) != ".B" && line.substr(0, blank) != ".BI")) continue;
        std::string tag = line.substr(blank + 1);
        // Only the backslash is erased: ".BI \-\-home DIR" gives the tag "--home DIR" and then the
        // option "--home".
        for (size_t at; (at = tag.find("\\-")) != std::string::npos;) tag.erase(at, 1);
        if (const std::string option = leadingOption(tag); !option.empty()) options.insert(option);
    }
    return options;
}

TEST_F(CommandLine, TheManualPageExplainsTheOptionsOfHelp) {
    ProgramRun run = runPellora({"--help"});
    ASSERT_EQ(run.status, 0);
    const std::set<std::string> help = helpOptions(run.output);
    // Guards the comparison below, which would pass trivially if both parsers found nothing.
    EXPECT_TRUE(help.count("--headless") && help.count("--version")) << run.output;
    std::ifstream file(sourcePath("docs/pellora.1"));
    ASSERT_TRUE(file) << "no manual page";
    std::stringstream page;
    page << file.rdbuf();
    // Set equality fails both ways: an option missing from the page, or a page option that --help
    // no longer lists.
    EXPECT_EQ(manualOptions(page.str()), help);
}

TEST_F(CommandLine, VersionIsTheApplicationsOwn) {
    auto info = std::dynamic_pointer_cast<NSDictionary>(
        NSPropertyListSerialization::readFromFile(sourcePath("resources/Info.plist")));
    ASSERT_TRUE(info);
    auto version = info->objectForKeyAs<NSString>("CFBundleShortVersionString");
    ASSERT_TRUE(version && !version->string().empty());
    ProgramRun run = runPellora({"--version"});
    EXPECT_EQ(run.status, 0);
    // The whole output must match exactly, including the single trailing newline.
    EXPECT_EQ(run.output, "pellora " + version->string() + "\n");
}

TEST_F(CommandLine, AStepThatCannotBeDoneEndsWithItsLineAndStatusOne) {
    // On a fresh home the intro lies over the editor.
    write("blocked.script", "advance 1\ntap cutImageButton\nscreenshot never.png\n");
    ProgramRun run = headless({"--script", folder / "blocked.script"});
    EXPECT_EQ(run.status, 1) << run.output;
    // Only the start of the message is pinned; the reason after "is" may vary.
    EXPECT_NE(run.output.find("blocked.script:2: tap cutImageButton: \"cutImageButton\" is"), std::string::npos)
        << run.output;
    EXPECT_FALSE(fs::exists(folder / "never.png"));
}

// Without its resources every screen would be black: the program says where it looked and ends
// with a failure before any screen shows, headless or in the window.
TEST_F(CommandLine, MissingResourcesAreNamedBeforeAnyScreenShows) {
    fs::create_directories(folder / "empty");
    // The program moved away from its resources: alone in a bin folder of its own.
    fs::create_directories(folder / "moved/bin");
    // A copy of the program with no share folder beside its bin folder, and PELLORA_RESOURCES
    // unset, so the program has to search on its own.
    const std::string moved = folder / "moved/bin/pellora";
    fs::copy_file(PELLORA_BINARY, moved);
    // A screenshot beside the script would prove a screen had been drawn before the resources were
    // checked.
    write("never.script", "screenshot shown.png\n");  // beside the script, were it to run
    struct Case {
        const char* name;
        std::string program;
        // nullopt removes the variable, making the program look beside itself, as the ProgramMoved
        // case does.
        std::optional<std::string> resources;  // PELLORA_RESOURCES
        bool window;
        std::string says;
    };
    const Case cases[] = {
        {"NoSuchFolder", PELLORA_BINARY, folder / "none", false, "PELLORA_RESOURCES names " + folder / "none" + ", which is not a folder"},
        {"EmptyFolder", PELLORA_BINARY, folder / "empty", false, "PELLORA_RESOURCES names " + folder / "empty" + ", which holds no Info.plist"},
        {"EmptyFolderInTheWindow", PELLORA_BINARY, folder / "empty", true, "PELLORA_RESOURCES names " + folder / "empty" + ", which holds no Info.plist"},
        {"ProgramMoved", moved, std::nullopt, false,
         "there is no share/pellora/resources folder beside the program " + moved + " (looked for " + folder / "moved/share/pellora/resources"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new home for every case, so the config check below only sees what that run left.
        ScratchFolder fresh;
        std::vector<std::string> arguments{"--script", folder / "never.script"};
        // Window cases run without --headless and meet the same resources check.
        if (!c.window) arguments.insert(arguments.begin(), "--headless");
        ProgramRun run = runPellora(arguments,
                                    {{"PELLORA_RESOURCES", c.resources},
                                     {"PELLORA_HOME", fresh.path()},
                                     {"DISPLAY", std::nullopt},
                                     {"WAYLAND_DISPLAY", std::nullopt},
                                     {"SDL_VIDEODRIVER", c.window ? std::optional<std::string>("dummy") : std::nullopt}},
                                    c.program);
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find("pellora: the resources are missing: " + c.says), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("set PELLORA_RESOURCES to the resources folder"), std::string::npos) << run.output;
        EXPECT_FALSE(fs::exists(folder / "shown.png")) << "a screen showed";
        // The application creates the config folder when it starts, so its absence shows the run
        // ended before then.
        EXPECT_FALSE(fs::exists(fresh / "config")) << "the application started";
    }
}

// A home folder one run has used has seen the intro: the examples stop at its Skip, and say
// that they expect a fresh home folder.
TEST_F(CommandLine, AnExampleOnAUsedHomeSaysItExpectsAFreshOne) {
    write("skip.script", "advance 0.5\ntap Skip\n");
    // The first run skips the intro, which marks this home as already launched.
    ASSERT_EQ(headless({"--script", folder / "skip.script"}).status, 0);
    // The same folder is given both through PELLORA_HOME (set by headless) and through --home, so
    // the example meets the used home and finds no intro.
    ProgramRun run = headless({"--script", sourcePath("examples/tutorial.script"), "--home", home.path()});
    EXPECT_EQ(run.status, 1) << run.output;
    // The miss message names the script's line and the language captions are matched in, then the
    // program's own "pellora: " line follows.
    EXPECT_NE(run.output.find("tutorial.script:12: tap skipButton: nothing named or showing \"skipButton\" is on screen; "
                              "captions are matched in English (en, from --lang or PELLORA_LANG=en); outlet names "
                              "and string-table keys work in either language\npellora: "),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("tutorial.script:9: note: The intro shows on a first launch only, so this script "
                              "expects a fresh home folder"),
              std::string::npos)
        << run.output;
}

TEST_F(CommandLine, PicturesGoToTheHomeFolderElseBesideTheScript) {
    write("look.script", "advance 1\nscreenshot shots/intro.png\n");
    // With the home given only through PELLORA_HOME, the relative picture path lands beside the
    // script.
    ProgramRun run = headless({"--script", folder / "look.script"});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(fs::is_regular_file(folder / "shots/intro.png"));

    const std::string other = home / "other-home";
    // With --home, the same relative path lands in that home instead, and the folder is created
    // with its config.
    run = headless({"--script", folder / "look.script", "--home", other});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(fs::is_regular_file(other + "/shots/intro.png"));
    EXPECT_TRUE(fs::is_directory(other + "/config")) << "the home holds the settings and user defaults";
    // The run reports where its files went.
    EXPECT_NE(run.output.find("its files are in " + other), std::string::npos) << run.output;
}

// --lang, else the machine's language: PELLORA_LANG, LC_ALL, LC_MESSAGES, LANG, the first set.
TEST_F(CommandLine, LanguageComesFromTheOptionElseFromTheMachine) {
    // The picture-source screen's title is the foreground's name in the run's language.
    write("title.script", "advance 1\ntap skipButton\nadvance 1\ntap imageOneButton\nadvance 1\ntap 前景图\n");
    struct Case {
        const char* name;
        std::vector<std::string> option;
        std::optional<std::string> pelloraLang, lcAll, lang;
        // A case with nullptr expects status 0, because the Chinese caption was found; any other
        // case expects the miss message and status 1.
        const char* language;  // what a miss says the captions are in; nullptr where 前景图 shows
    };
    // An alias for nullopt that keeps the table short; each unset entry removes the variable for
    // that run.
    const std::nullopt_t unset = std::nullopt;
    const Case cases[] = {
        {"ChineseOverAnEnglishMachine", {"--lang", "zh-Hans"}, "en", "en_US.UTF-8", "en_US.UTF-8", nullptr},
        {"EnglishOverAChineseMachine", {"--lang", "en"}, "zh-Hans", "zh_CN.UTF-8", "zh_CN.UTF-8",
         "English (en, from --lang or PELLORA_LANG=en)"},
        {"TheMachinesLang", {}, unset, unset, "zh_CN.UTF-8", nullptr},
        {"TheMachinesLcAllOverLang", {}, unset, "zh_CN.UTF-8", "en_US.UTF-8", nullptr},
        {"AnEnglishMachine", {}, unset, unset, "en_US.UTF-8", "English (en, from LANG=en_US.UTF-8)"},
        {"NoLanguageSet", {}, unset, unset, unset, "English (en, as no language is set)"},
    };
    for (const Case& c : cases) {
        ScratchFolder fresh;
        std::vector<std::string> arguments = c.option;
        arguments.insert(arguments.end(), {"--headless", "--script", folder / "title.script"});
        // LC_MESSAGES is always removed, so an inherited value cannot change the outcome. In
        // TheMachinesLcAllOverLang, LC_ALL=zh_CN wins over LANG=en_US, and the tap succeeds.
        ProgramRun run = runPellora(arguments, {{"PELLORA_HOME", fresh.path()},
                                                {"PELLORA_LANG", c.pelloraLang},
                                                {"LC_ALL", c.lcAll},
                                                {"LC_MESSAGES", unset},
                                                {"LANG", c.lang}});
        // The case name is printed with the output because the loop does not use SCOPED_TRACE.
        EXPECT_EQ(run.status, c.language ? 1 : 0) << c.name << "\n" << run.output;
        if (c.language) {
            EXPECT_NE(run.output.find(std::string("\"前景图\" is on screen; captions are matched in ") + c.language),
                      std::string::npos)
                << c.name << "\n" << run.output;
        }
    }
}

// Up to the Cut of the rocket, headless; the pass is still running when the step returns.
const char* const kStepsToACut =
    "advance 0.5\ntap Skip\nadvance 0.5\ntap imageOneButton\nadvance 0.5\ntap sceneButton\n"
    "advance 0.5\nscene Landmark 1\nadvance 0.5\ntap doneButton\nadvance 0.5\n"
    "drag 82 179 100 112\ndrag 238 388 164 478\ntap cutImageButton\n";

TEST_F(CommandLine, AScriptEndingDuringACutEndsWithTheStatusItEarned) {
    struct Case {
        const char* name;
        const char* after;  // the steps after the Cut
        int status;
        const char* says;
    };
    for (const Case& c : {Case{"CutIsTheLastStep", "", 0, "the script ran to its end"},
                          Case{"TheNextStepFails", "tap noSuchButton\n", 1, "cut.script:15: tap noSuchButton"}}) {
        // The script is rewritten for each case before that case's run.
        write("cut.script", std::string(kStepsToACut) + c.after);
        ScratchFolder fresh;  // a first launch each time, with the intro to skip
        ProgramRun run = runPellora({"--headless", "--script", folder / "cut.script"},
                                    {{"PELLORA_HOME", fresh.path()}, {"PELLORA_LANG", "en"}});
        EXPECT_EQ(run.status, c.status) << c.name << "\n" << run.output;
        // Both outcomes, success and failure, must say why the script ended.
        EXPECT_NE(run.output.find(c.says), std::string::npos) << c.name << "\n" << run.output;
        // The pass ran to its end before the process went.
        EXPECT_NE(run.output.find("0>\n", run.output.find("<0... ")), std::string::npos) << c.name << "\n" << run.output;
    }
}

// Forked by hand instead of with runPellora, because the parent must signal the child while it
// runs and read its log as it grows.
TEST_F(CommandLine, ClosingTheWindowDuringACutLetsThePassFinishFirst) {
    // The window on SDL's display-less driver; the script cuts the rocket and waits for the pass.
    write("cut.script",
          "advance 0.5\ntap Skip\nadvance 0.5\ntap imageOneButton\nadvance 0.5\ntap sceneButton\n"
          "advance 0.5\nscene Landmark 1\nadvance 0.5\ntap doneButton\nadvance 0.5\n"
          "drag 82 179 100 112\ndrag 238 388 164 478\ntap cutImageButton\nwait\n");
    const std::string log = folder / "window.log";
    const pid_t child = fork();
    if (child == 0) {
        // Output goes to a file instead of a pipe, so the parent can poll it without having to
        // drain it.
        const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, 1);
        dup2(out, 2);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("PELLORA_HOME", home.path().c_str(), 1);
        setenv("PELLORA_LANG", "en", 1);
        const std::string script = folder / "cut.script";
        // No --headless, so this is the window path on SDL's dummy driver.
        execl(PELLORA_BINARY, PELLORA_BINARY, "--script", script.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(child, 0);
    // Rereads the whole log on each call, so it sees whatever the child has flushed so far.
    auto logText = [&] {
        std::ifstream in(log);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Close the window (SIGTERM, as the close button) as soon as the pass has started.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Polls every 5 ms for the pass's start marker; after 60 s the signal is sent anyway, and the
    // assertion on started below reports the miss.
    while (logText().find("<0... ") == std::string::npos && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // SIGTERM stands for the window's close button.
    kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const std::string output = logText();
    // On a machine where even the dummy driver cannot open a window, the test is skipped instead
    // of failed.
    if (output.find("the window cannot be opened") != std::string::npos) GTEST_SKIP() << output;
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << output;
    // Status 1 because the closed window cut the script's final wait short.
    EXPECT_EQ(WEXITSTATUS(status), 1) << "the script could not wait to its end\n" << output;
    EXPECT_NE(output.find("the window was closed"), std::string::npos) << output;
    // The pass ran to its end before the process went, and nothing failed under it.
    const size_t started = output.find("<0... ");
    ASSERT_NE(started, std::string::npos) << output;
    // The end marker after the start marker shows the pass finished before the process exited.
    EXPECT_NE(output.find("0>\n", started), std::string::npos) << output;
    EXPECT_EQ(output.find("pass failed"), std::string::npos) << output;
}

TEST_F(CommandLine, SceneReachesPicturesBelowTheVisiblePartOfTheCatalogue) {
    struct Case {
        const char* height;
        const char* scene;
    };
    // Each case is a screen height and a picture beyond what that height shows in the catalogue at
    // first, so reaching it means scrolling.
    for (const Case& c : {Case{"568", "Landmark 38"}, Case{"480", "Landmark 29"}, Case{"480", "Occasions 39"}}) {
        write("scene.script", std::string("advance 0.5\ntap Skip\nadvance 0.5\ntap imageOneButton\nadvance 0.5\n"
                                          "tap sceneButton\nadvance 0.5\nscene ") +
                                  c.scene + "\nadvance 0.5\ntap doneButton\n");
        // A fresh home per case, so every run begins with the intro that the script skips.
        ScratchFolder fresh;
        ProgramRun run = runPellora({"--headless", "--screen-height", c.height, "--script", folder / "scene.script"},
                                    {{"PELLORA_HOME", fresh.path()}, {"PELLORA_LANG", "en"}});
        EXPECT_EQ(run.status, 0) << c.scene << " on " << c.height << "\n" << run.output;
    }
}

// The share examples, as the README runs them: a fresh home, the settings as installed, each
// share through the sharing component leaves its outbox entry, in the order shared.
TEST_F(CommandLine, TheShareExamplesLeaveAnOutboxEntryPerShare) {
    struct Case {
        const char* script;
        const char* language;
        std::vector<std::string> networks;
    };
    for (const Case& c : {Case{"share-english.script", "en", {"facebook", "mail", "flickr"}},
                          Case{"share-chinese.script", "zh-Hans", {"sinaweibo", "wechat", "qq", "tumblr"}}}) {
        ScratchFolder fresh;
        ProgramRun run = runPellora({"--headless", "--script", sourcePath(std::string("examples/") + c.script), "--home",
                                     fresh.path(), "--lang", c.language},
                                    {{"PELLORA_HOME", std::nullopt}, {"PELLORA_LANG", std::nullopt}});
        ASSERT_EQ(run.status, 0) << c.script << "\n" << run.output;
        EXPECT_EQ(run.output.find("failed"), std::string::npos) << run.output;
        std::vector<std::string> names;
        // A directory iterator gives no order, hence the sort that follows.
        for (const auto& entry : fs::directory_iterator(fresh / "data/outbox")) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end()); // by their time stamps
        std::vector<std::string> networks;
        for (const auto& name : names) {
            // <yyyymmdd>-<hhmmss>-<ms>-<network>, each with its post record
            EXPECT_TRUE(fs::is_regular_file(fresh / ("data/outbox/" + name + "/post.plist"))) << name;
            // The first twenty characters are "yyyymmdd-hhmmss-mmm-", with the milliseconds as
            // three digits, so "...-mmm-facebook" gives "facebook"; a shorter name is kept whole,
            // and the comparison below then shows it.
            networks.push_back(name.size() > 20 ? name.substr(20) : name);
        }
        EXPECT_EQ(networks, c.networks) << c.script;
    }
}

TEST_F(CommandLine, TheOldHeadlessRunStillWorks) {
    // The older options --seconds and --screenshot, without a script, still run and write a
    // picture.
    ProgramRun run = headless({"--screen-height", "480", "--seconds", "0.5", "--screenshot", folder / "shot.png"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(fs::is_regular_file(folder / "shot.png"));
}

} // namespace
