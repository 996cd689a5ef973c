#include "main/UIApplicationMain.h"

#include "app/AppDelegate.h"
#include "main/MainStoryboard.h"
#include "platform/foundation/NSLog.h"
#include "platform/host/HeadlessHost.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace {

// The application delegate classes the entry can make, by name.
std::shared_ptr<UIApplicationDelegate> makeDelegate(const std::string& className) {
    static const std::map<std::string, std::function<std::shared_ptr<UIApplicationDelegate>()>> classes = {
        {AppDelegate::className(), [] { return std::make_shared<AppDelegate>(); }},
    };
    auto found = classes.find(className);
    return found == classes.end() ? nullptr : found->second();
}

struct Options {
    bool headless = false;
    double screenHeight = 568;
    double seconds = 1;
    std::string screenshot;
};

const char* kUsage =
    "usage: pellora --headless [--screen-height 480|568] [--seconds S] [--screenshot FILE]\n";

std::optional<double> number(const char* text) {
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (errno != 0 || end == text || *end != '\0' || !std::isfinite(value)) return std::nullopt;
    return value;
}

// nullopt (with a message on standard error) for a command line that makes no sense.
std::optional<Options> parse(int argc, char* argv[]) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--screen-height") {
            const char* v = value();
            auto h = v ? number(v) : std::nullopt;
            if (!h || (*h != 480 && *h != 568)) {
                std::fprintf(stderr, "pellora: --screen-height takes 480 or 568\n");
                return std::nullopt;
            }
            options.screenHeight = *h;
        } else if (arg == "--seconds") {
            const char* v = value();
            auto s = v ? number(v) : std::nullopt;
            if (!s || *s < 0 || *s > 3600) {
                std::fprintf(stderr, "pellora: --seconds takes a number from 0 to 3600\n");
                return std::nullopt;
            }
            options.seconds = *s;
        } else if (arg == "--screenshot") {
            const char* v = value();
            if (!v || !*v) {
                std::fprintf(stderr, "pellora: --screenshot takes a file name\n");
                return std::nullopt;
            }
            options.screenshot = v;
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else {
            std::fprintf(stderr, "pellora: unknown argument \"%s\"\n%s", arg.c_str(), kUsage);
            return std::nullopt;
        }
    }
    if (!options.headless) {
        std::fprintf(stderr, "pellora: this build runs headless only; pass --headless\n%s", kUsage);
        return std::nullopt;
    }
    return options;
}

} // namespace

int UIApplicationMain(int argc, char* argv[], const char* principalClassName, const char* delegateClassName) {
    auto options = parse(argc, argv);
    if (!options) return 2;
    if (principalClassName) {
        NSLog("UIApplicationMain: only the platform's own application class exists; %s is not used", principalClassName);
    }
    auto delegate = makeDelegate(delegateClassName ? delegateClassName : "");
    if (!delegate) {
        NSLog("UIApplicationMain: no application delegate class named %s", delegateClassName ? delegateClassName : "(null)");
        return 1;
    }

    // The application keeps its main storyboard for the whole run; screens hold it weakly.
    const auto storyboard = MainStoryboard();
    HeadlessHost host({.screenHeight = options->screenHeight});
    const bool launched = host.launch(delegate, storyboard);
    host.driver().advance(options->seconds);
    bool written = true;
    if (!options->screenshot.empty()) {
        written = host.driver().screenshot(options->screenshot);
        if (!written) NSLog("pellora: the screenshot could not be written to %s", options->screenshot.c_str());
    }
    return launched && written ? 0 : 1;
}
