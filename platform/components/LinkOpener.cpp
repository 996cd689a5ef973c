#include "platform/components/LinkOpener.h"

#include "platform/foundation/NSLog.h"

#include <cerrno>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

// The first executable xdg-open on the PATH; "" when none.
std::string findOpener() {
    const char* path = std::getenv("PATH");
    if (!path) return {};
    std::string list(path);
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        const std::string folder = list.substr(start, end - start);
        // Only absolute folders: a relative PATH entry would run whatever lies in the working folder.
        if (!folder.empty() && folder[0] == '/') {
            const std::string candidate = folder + "/xdg-open";
            struct stat st{};
            if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        start = end + 1;
    }
    return {};
}

} // namespace

bool isSystemOpenableScheme(const std::string& scheme) {
    return scheme == "http" || scheme == "https" || scheme == "mailto";
}

bool SystemLinkOpener(const std::shared_ptr<NSURL>& url) {
    if (!url) return false;
    if (!isSystemOpenableScheme(url->scheme())) {
        NSLog("Links: nothing on this machine opens %@", url.get());
        return false;
    }
    const std::string opener = findOpener();
    if (opener.empty()) {
        NSLog("Links: xdg-open is not installed; not opened: %@", url.get());
        return false;
    }
    std::string link = url->absoluteString();
    // A link starting with '-' would read as an option.
    if (link.empty() || link[0] == '-') return false;
    char* argv[] = {const_cast<char*>(opener.c_str()), link.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, opener.c_str(), nullptr, nullptr, argv, environ) != 0) {
        NSLog("Links: xdg-open could not be started for %@", url.get());
        return false;
    }
    // xdg-open may wait for the browser it starts; reap it off the main thread so the screen
    // stays live and no zombie is left behind.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}
