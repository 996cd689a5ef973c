/*
 * Turns the command line into options, checks the bundled resources, exports PELLORA_HOME and
 * PELLORA_LANG when asked, makes the named application delegate and the main storyboard, then
 * hands them to a headless host or a window host. In either host an optional ScriptRunner is
 * loaded and checked before the launch and run after it, so a malformed script ends with status 2
 * before any screen shows. The runner also gets two steps that know this application's screens:
 * one picks a picture in the scene catalogue, the other writes the picture to share as PNG. Exit
 * status is 0 on success, 1 on a failed launch, script or screenshot, and 2 on a command line that
 * cannot be carried out.
 */
#include "main/UIApplicationMain.h"

#include "app/AppDelegate.h"
#include "app/GlobalData.h"
#include "app/ImageListViewController.h"
#include "main/MainStoryboard.h"
#include "platform/components/LinkOpener.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/UIImage.h"
#include "platform/host/HeadlessHost.h"
#include "platform/host/ScriptRunner.h"
#include "platform/host/WindowHost.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UISegmentedControl.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The application delegate classes the entry can make, by name.
std::shared_ptr<UIApplicationDelegate> makeDelegate(const std::string& className) {
    // Built once on first use. An unknown name gives nullptr, which UIApplicationMain logs before
    // ending with status 1.
    static const std::map<std::string, std::function<std::shared_ptr<UIApplicationDelegate>()>> classes = {
        {AppDelegate::className(), [] { return std::make_shared<AppDelegate>(); }},
    };
    auto found = classes.find(className);
    return found == classes.end() ? nullptr : found->second();
}

// Defaults for an empty command line. A scale of 0 means no --scale was given, and it is passed on
// to the window host as is.
struct Options {
    bool headless = false;
    double screenHeight = 568;
    // Optional so runHeadless can tell an absent value (default 1 s, or 0 with a script) from an
    // explicit 0.
    std::optional<double> seconds;
    std::string screenshot;
    std::string script;
    std::string lang;
    std::string home;
    double scale = 0;
};

const char* kUsage =
    "usage: pellora [--script FILE] [--screen-height 480|568] [--lang en|zh-Hans] [--home DIR] [--scale S]\n"
    "       pellora --headless [--script FILE] [--screen-height 480|568] [--lang en|zh-Hans] [--home DIR]\n"
    "               [--seconds S] [--screenshot FILE]\n"
    "       pellora --help | --version\n"
    "\n"
    "  (no --headless)     show the application in a window; the mouse is the finger, the keyboard types\n"
    "                      into the text that has focus, Escape leaves it, cancels a sheet or goes back\n"
    "  --headless          run without a window: launch, run the script or let S seconds pass, and end\n"
    "  --script FILE       run the steps of FILE (in the window, the window stays open afterwards);\n"
    "                      the files it writes go to --home, else to the script's folder\n"
    "  --screen-height H   the phone screen's height in points: 480 or 568 (default)\n"
    "  --lang L            the language of the screens: en or zh-Hans (default: from the environment)\n"
    "  --home DIR          keep the album, outbox, settings, user defaults and thumbnail cache in DIR\n"
    "                      (made if missing)\n"
    "  --scale S           pixels per point in the window, 0.5 to 4 (default 2, less on small displays)\n"
    "  --seconds S         headless: seconds to let pass after the launch (default 1; 0 with a script)\n"
    "  --screenshot FILE   headless: write the screen at the end as a PNG file\n"
    "  --help              show this text\n"
    "  --version           show the program's name and version\n";

// Strict number parsing: the whole text must parse, it must not overflow, and it must be finite.
// "568" gives 568. "568 " and "2x" give nullopt because of the trailing characters, and "inf"
// gives nullopt through isfinite. errno is reset first because strtod only sets it on failure.
std::optional<double> number(const char* text) {
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (errno != 0 || end == text || *end != '\0' || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Returns false so bool functions can report and fail in one statement with return refuse(...).
bool refuse(const std::string& message) {
    std::fprintf(stderr, "pellora: %s\n", message.c_str());
    return false;
}

// nullopt (with a message on standard error) for a command line that makes no sense.
std::optional<Options> parse(int argc, char* argv[]) {
    Options options;
    bool scaleGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Consumes the next argument by advancing i, so the loop skips an option's operand. It
        // gives nullptr when the option is last, and each option then refuses.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        // Like value, but an empty operand is refused too.
        auto word = [&](const char* what) -> std::optional<std::string> {
            const char* v = value();
            if (!v || !*v) {
                refuse(arg + " takes " + what);
                return std::nullopt;
            }
            return std::string(v);
        };
        if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--screen-height") {
            const char* v = value();
            auto h = v ? number(v) : std::nullopt;
            // Compared numerically, so "480.0" is accepted as 480.
            if (!h || (*h != 480 && *h != 568)) {
                refuse("--screen-height takes 480 or 568");
                return std::nullopt;
            }
            options.screenHeight = *h;
        } else if (arg == "--seconds") {
            const char* v = value();
            auto s = v ? number(v) : std::nullopt;
            if (!s || *s < 0 || *s > 3600) {
                refuse("--seconds takes a number from 0 to 3600");
                return std::nullopt;
            }
            options.seconds = *s;
        } else if (arg == "--scale") {
            const char* v = value();
            auto s = v ? number(v) : std::nullopt;
            if (!s || *s < 0.5 || *s > 4) {
                refuse("--scale takes a number from 0.5 to 4");
                return std::nullopt;
            }
            options.scale = *s;
            scaleGiven = true;
        } else if (arg == "--lang") {
            const char* v = value();
            // An exact, case-sensitive match: "EN" is refused.
            if (!v || (std::string(v) != "en" && std::string(v) != "zh-Hans")) {
                refuse("--lang takes en or zh-Hans");
                return std::nullopt;
            }
            options.lang = v;
        } else if (arg == "--screenshot") {
            auto v = word("a file name");
            if (!v) return std::nullopt;
            options.screenshot = *v;
        } else if (arg == "--script") {
            auto v = word("a script file");
            if (!v) return std::nullopt;
            options.script = *v;
        } else if (arg == "--home") {
            auto v = word("a folder");
            if (!v) return std::nullopt;
            options.home = *v;
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else if (arg == "--version") {
            std::printf("pellora %s\n", PELLORA_VERSION);
            std::exit(0);
        } else {
            std::fprintf(stderr, "pellora: unknown argument \"%s\" (pellora --help lists the options)\n", arg.c_str());
            return std::nullopt;
        }
    }
    // These checks come after the loop, so the order of options on the command line does not
    // matter.
    if (options.headless && scaleGiven) {
        refuse("--scale is for the window; headless screenshots are at the screen's scale 2");
        return std::nullopt;
    }
    if (!options.headless && (options.seconds || !options.screenshot.empty())) {
        refuse("--seconds and --screenshot go with --headless");
        return std::nullopt;
    }
    return options;
}

// Points PELLORA_HOME at the folder (made when missing); false with a message when it cannot be.
bool useHome(const std::string& folder) {
    // Uses the error_code overloads, so filesystem failures become messages instead of exceptions.
    std::error_code ec;
    const fs::path path = fs::absolute(folder, ec);
    if (ec) return refuse("--home " + folder + ": " + ec.message());
    if (fs::exists(path, ec) && !fs::is_directory(path, ec)) return refuse("--home " + folder + " is not a folder");
    if (!createDirectoryAtPath(path.string())) return refuse("--home " + folder + " cannot be made");
    // Read, write and search rights are all required, since the folder holds the album, settings
    // and caches named in the usage text.
    if (access(path.c_str(), R_OK | W_OK | X_OK) != 0) return refuse("--home " + folder + " is not writable");
    // Exports the normalised absolute path, overwriting any inherited value. A relative --home
    // such as "data" is therefore fixed against the starting directory.
    setenv("PELLORA_HOME", path.lexically_normal().c_str(), 1);
    return true;
}

// Where a script's files go: --home when given, else beside the script.
std::string scriptOutputFolder(const Options& options) {
    // Reads the value useHome exported. UIApplicationMain runs useHome before either host, so the
    // variable is set whenever home is given.
    if (!options.home.empty()) return std::getenv("PELLORA_HOME");
    const fs::path folder = fs::path(options.script).parent_path();
    // A bare script name such as "run.txt" has an empty parent, so the files go to the current
    // folder.
    return folder.empty() ? std::string(".") : folder.string();
}

// The script's error on standard error, each of its lines (the reason, a note) as the program's.
void reportScriptError(const ScriptRunner& runner) {
    std::string error = runner.error();
    // Prefixes every continuation line. "bad step\nnote" prints as "pellora: bad step" and
    // "pellora: note". The search restarts after the newline, and the inserted text holds none.
    for (size_t at = error.find('\n'); at != std::string::npos; at = error.find('\n', at + 1)) error.insert(at + 1, "pellora: ");
    std::fprintf(stderr, "pellora: %s\n", error.c_str());
}

// Loads and checks the script; false with the message on standard error.
bool loadScript(ScriptRunner& runner, const std::string& path) {
    if (runner.loadFile(path)) return true;
    reportScriptError(runner);
    return false;
}

bool runScript(ScriptRunner& runner) {
    if (runner.run()) {
        NSLog("pellora: the script ran to its end (%zu steps); its files are in %s", runner.steps().size(),
              runner.outputFolder().c_str());
        return true;
    }
    reportScriptError(runner);
    return false;
}

// The program's icon as installed beside its resources (PREFIX/share/icons, the build tree's
// share/icons likewise): the desktop shows it for the window.
std::string installedIconPath() {
    // Goes two folders up from the normalised resource folder and appends the hicolor 64x64 icon
    // path.
    const fs::path resources = fs::path(NSBundle::mainBundle().resourcePath()).lexically_normal();
    return (resources.parent_path().parent_path() / "icons/hicolor/64x64/apps/pellora.png").string();
}

bool hasDisplay() {
    // Any one of these, when set and non-empty, counts as a display.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

int runHeadless(const Options& options, const std::shared_ptr<UIApplicationDelegate>& delegate,
                const std::shared_ptr<UIStoryboard>& storyboard) {
    // The order matters: the script is loaded before the launch, so a malformed script returns 2
    // with nothing launched.
    HeadlessHost host({.screenHeight = options.screenHeight});
    std::optional<ScriptRunner> runner;
    if (!options.script.empty()) {
        runner.emplace(host.driver(), scriptOutputFolder(options));
        addApplicationScriptSteps(*runner);
        if (!loadScript(*runner, options.script)) return 2;
    }
    const bool launched = host.launch(delegate, storyboard);
    // Lets 1 second of the run loop's clock pass without a script and 0 with one, unless --seconds
    // says otherwise.
    host.driver().advance(options.seconds.value_or(runner ? 0 : 1));
    // A failed script ends here with 1, and no screenshot is written.
    if (runner && !runScript(*runner)) return 1;
    bool written = true;
    if (!options.screenshot.empty()) {
        written = host.driver().screenshot(options.screenshot);
        if (!written) NSLog("pellora: the screenshot could not be written to %s", options.screenshot.c_str());
    }
    // A failed launch still runs the script and writes the screenshot, but the status is 1.
    return launched && written ? 0 : 1;
}

int runInWindow(const Options& options, const std::shared_ptr<UIApplicationDelegate>& delegate,
                const std::shared_ptr<UIStoryboard>& storyboard) {
    // Returns 2 when there is no display and 1 when the window fails to open, matching the
    // statuses the header documents.
    if (!hasDisplay()) {
        refuse("there is no display to show the window on (DISPLAY is not set); run with --headless");
        return 2;
    }
    std::string why;
    auto host = WindowHost::open(
        {.screenHeight = options.screenHeight, .scale = options.scale, .iconPath = installedIconPath()}, &why);
    if (!host) {
        refuse("the window cannot be opened: " + why + "; run with --headless");
        return 1;
    }
    std::optional<ScriptRunner> runner;
    if (!options.script.empty()) {
        // The host's pacer is passed to the runner here but not in the headless host, so a script
        // in the window runs on the real clock.
        runner.emplace(host->driver(), scriptOutputFolder(options), host->scriptPacer());
        addApplicationScriptSteps(*runner);
        if (!loadScript(*runner, options.script)) return 2;
    }
    // Links open in the desktop's own programs only from the window: a headless or scripted run
    // must never start a browser, so there they are only logged.
    UIApplication::sharedApplication()->setOpenURLHandler(SystemLinkOpener);
    const bool launched = host->launch(delegate, storyboard);
    bool scriptRan = true;
    if (runner) {
        host->setTakesInput(false);  // the script has the finger until it ends
        scriptRan = runScript(*runner);
        host->setTakesInput(true);
    }
    // The window is only handed to the user when the script, if any, succeeded. Otherwise the
    // process ends with 1.
    if (scriptRan) host->run();
    // The window can close while a Cut's pass is still running; the process must not end under
    // the worker (the cut workspace and the image library's state go with it), so the pass
    // finishes and hands its result back first.
    NSRunLoop::mainRunLoop().runUntilIdle(true);
    return launched && scriptRan ? 0 : 1;
}

// ---- Steps of this application's own screens ----

std::string lowercase(std::string s) {
    // Cast through unsigned char because tolower is undefined for negative char values.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// Fails with a ScriptError unless the catalogue is on top. It then finds the category by title,
// taps its segment if needed, and taps the grid button whose tag is the picture's index.
void chooseScene(ScriptRunner& runner, const ScriptStep& step) {
    UIDriver& ui = runner.driver();
    auto catalogue = std::dynamic_pointer_cast<ImageListViewController>(ui.topViewController());
    if (!catalogue) throw ScriptError("the scene catalogue is not on screen");
    auto segments = std::dynamic_pointer_cast<UISegmentedControl>(catalogue->outlet("segmentedControl"));
    if (!segments) throw ScriptError("the scene catalogue shows no categories");
    int32_t category = -1;
    std::string names;
    for (int32_t i = 0; i < segments->numberOfSegments(); ++i) {
        const std::string title = segments->titleForSegmentAtIndex(i);
        // Matching ignores case, and the last matching title wins. names collects every title for
        // the error message.
        if (lowercase(title) == lowercase(step.arguments[0])) category = i;
        names += (names.empty() ? "" : ", ") + title;
    }
    if (category < 0) throw ScriptError("the catalogue has no category \"" + step.arguments[0] + "\" (it has " + names + ")");
    const int32_t count = ImageListViewController::thumbnailCount(category);
    const double position = ScriptRunner::number(step, 1);
    // The lower bound and whole-number rule are checked when the step is added. The upper bound
    // needs the live count for the category.
    if (position > count)
        throw ScriptError(NSStringWithFormat("%s has %d pictures", segments->titleForSegmentAtIndex(category).c_str(), count));

    if (segments->selectedSegmentIndex() != category) {
        // Segment widths are assumed equal. For example, with a control 300 wide, 4 segments and
        // category 2, the tap lands at x = origin + 75 × 2.5 = origin + 187.5.
        const CGRect f = segments->convertRect_toView(segments->bounds(), nullptr);
        const CGFloat width = f.size.width / segments->numberOfSegments();
        ui.tapAt({f.origin.x + width * (category + 0.5), CGRectGetMidY(f)});
        // Checked again after the tap, so a tap that missed fails the step instead of choosing
        // from the wrong grid.
        if (segments->selectedSegmentIndex() != category)
            throw ScriptError("the category \"" + segments->titleForSegmentAtIndex(category) + "\" did not take the tap");
    }
    // POSITION counts from 1 and tags from 0, so position 3 taps the button tagged 2.
    const auto index = static_cast<int32_t>(position) - 1;
    auto grid = catalogue->gridForCategory(category);
    // A missing grid is treated as empty, so the step ends with "not in the grid".
    for (const auto& view : grid ? grid->subviews() : std::vector<std::shared_ptr<UIView>>{}) {
        if (view->tag() == index && std::dynamic_pointer_cast<UIButton>(view)) {
            runner.tapView(view, NSStringWithFormat("picture %d of %s", index + 1,
                                                    segments->titleForSegmentAtIndex(category).c_str()));
            return;
        }
    }
    throw ScriptError(NSStringWithFormat("picture %d is not in the grid", index + 1));
}

void saveShareImage(ScriptRunner& runner, const ScriptStep& step) {
    auto image = GlobalData::shareData()->shareImage();
    if (!image) throw ScriptError("there is no picture to share yet (Blend makes it)");
    const std::vector<uint8_t> png = UIImagePNGRepresentation(image);
    if (png.empty()) throw ScriptError("the picture to share cannot be encoded as PNG");
    // writeOutput decides the path in the output folder, and the callback writes the PNG there
    // with mode 0644.
    runner.writeOutput(step.arguments[0], [&png](const std::string& path) {
        std::string why;
        if (!writeFileContents(path, std::string(png.begin(), png.end()), true, 0644, &why))
            throw ScriptError("the picture could not be written to " + path + ": " + why);
    });
}

} // namespace

void addApplicationScriptSteps(ScriptRunner& runner) {
    // Each step is given a name, usage text, minimum and maximum argument counts, the action that
    // drives the screens, and a check that looks only at the step's text.
    runner.addStep(
        "scene", "scene CATEGORY POSITION", 2, 2, [&runner](const ScriptStep& step) { chooseScene(runner, step); },
        [](const ScriptStep& step) {
            const double position = ScriptRunner::number(step, 1);
            // Rejects positions such as 0 and 2.5.
            if (position < 1 || position != std::floor(position))
                throw ScriptError("POSITION counts the pictures from 1, left to right and down");
        });
    runner.addStep(
        "share-image", "share-image FILE.png", 1, 1, [&runner](const ScriptStep& step) { saveShareImage(runner, step); },
        [](const ScriptStep& step) {
            ScriptRunner::checkOutputName(step.arguments[0]);
            const std::string& name = step.arguments[0];
            // The extension test ignores case, so "out.PNG" is accepted.
            if (name.size() < 4 || lowercase(name.substr(name.size() - 4)) != ".png")
                throw ScriptError("the picture is written as PNG: name a *.png file");
        });
}

// The order matters: options, then resources, then home and language in the environment, and only
// then the delegate, storyboard and host, so everything made later sees the chosen folder and
// language.
int UIApplicationMain(int argc, char* argv[], const char* principalClassName, const char* delegateClassName) {
    auto options = parse(argc, argv);
    if (!options) return 2;
    // Without them every screen is black and every text a key: say so before any screen shows.
    if (std::string why; !NSBundle::mainBundle().hasResources(&why)) {
        refuse("the resources are missing: " + why);
        return 1;
    }
    if (!options->home.empty() && !useHome(options->home)) return 2;
    if (!options->lang.empty()) {
        setenv("PELLORA_LANG", options->lang.c_str(), 1);
        // Reloads the string tables so the strings follow the new PELLORA_LANG.
        NSBundle::mainBundle().reloadStringTables();
    }
    // A principal class name is accepted but only logged.
    if (principalClassName) {
        NSLog("UIApplicationMain: only the platform's own application class exists; %s is not used", principalClassName);
    }
    // A null name is looked up as the empty string, which matches no class.
    auto delegate = makeDelegate(delegateClassName ? delegateClassName : "");
    if (!delegate) {
        NSLog("UIApplicationMain: no application delegate class named %s", delegateClassName ? delegateClassName : "(null)");
        return 1;
    }

    const auto storyboard = MainStoryboard();
    // Both hosts share the same delegate and storyboard, and the host's status is the process's
    // status.
    return options->headless ? runHeadless(*options, delegate, storyboard) : runInWindow(*options, delegate, storyboard);
}
