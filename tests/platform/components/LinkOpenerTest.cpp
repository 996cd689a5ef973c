// Links handed to the desktop: only web and mail links, only through xdg-open, never a shell.
#include "platform/components/LinkOpener.h"
#include "platform/foundation/Paths.h"

#include "tests/platform/foundation/FoundationTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sys/stat.h>
#include <thread>

namespace {

// A folder with a stand-in xdg-open that writes its arguments, one a line, to a file.
class FakeOpener {
public:
    FakeOpener() : path_("PATH", folder_.path() + ":/usr/bin:/bin") {
        std::ofstream script(folder_ / "xdg-open");
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << record() << ".tmp'\nmv '"
               << record() << ".tmp' '" << record() << "'\n";
        script.close();
        chmod((folder_ / "xdg-open").c_str(), 0755);
    }
    std::string record() const { return folder_ / "arguments"; }
    // The arguments the stand-in got, once it has run (waits up to five seconds).
    std::optional<std::string> arguments() const {
        for (int i = 0; i < 500; ++i) {
            if (auto text = readFileContents(record())) return text;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return std::nullopt;
    }

private:
    ScratchFolder folder_;
    ScopedEnv path_;
};

TEST(LinkOpener, WebAndMailLinksGoToXdgOpenAsOneArgument) {
    const char* links[] = {"https://example.org/a?b=1&c=$(touch%20x)", "http://example.org/", "mailto:a@b.example?subject=Hi"};
    for (const char* link : links) {
        SCOPED_TRACE(link);
        FakeOpener opener;
        EXPECT_TRUE(SystemLinkOpener(NSURL::URLWithString(link)));
        EXPECT_EQ(opener.arguments(), std::string(link) + "\n");
    }
}

TEST(LinkOpener, OtherLinksAndAMissingOpenerAreOnlyLogged) {
    {
        FakeOpener opener;
        LogCapture log;
        EXPECT_FALSE(SystemLinkOpener(NSURL::URLWithString("itms-apps://itunes.apple.com/app/id1")));
        EXPECT_FALSE(SystemLinkOpener(NSURL::URLWithString("file:///etc/passwd")));
        EXPECT_EQ(log.lines().size(), 2u);
        EXPECT_FALSE(readFileContents(opener.record()));
    }
    ScratchFolder empty;
    ScopedEnv path("PATH", empty.path());
    LogCapture log;
    EXPECT_FALSE(SystemLinkOpener(NSURL::URLWithString("https://example.org/")));
    EXPECT_TRUE(log.contains("xdg-open is not installed"));
}

} // namespace
