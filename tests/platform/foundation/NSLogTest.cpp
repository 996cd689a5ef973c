/*
 * Checks that NSStringWithFormat handles printf conversions plus %@ for objects. It also checks
 * that NSLog hands each whole line to the capture hook while one is set, and otherwise writes a
 * time-stamped line to standard error.
 */
#include "platform/foundation/NSLog.h"

#include "FoundationTestSupport.h"
#include "platform/foundation/NSTypes.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(NSLog, FormatsPrintfConversionsAndObjects) {
    auto info = std::make_shared<NSDictionary>(
        NSDictionary{{"key", NSString::stringWithString("value with space")},
                     {"n", NSNumber::numberWithInteger(3)}});
    auto name = NSString::stringWithString("Intro");
    struct Case {
        std::string got, expected;
    };
    // A null %@ or %s prints "(null)". A dictionary prints in a multi-line plist-like form with
    // quoted strings, and a lone trailing % is kept as it is.
    const Case cases[] = {
        {NSStringWithFormat("%@ callback", name.get()), "Intro callback"},
        {NSStringWithFormat("%@/authListCache.plist", name.get()), "Intro/authListCache.plist"},
        {NSStringWithFormat("nil is %@", static_cast<NSObject*>(nullptr)), "nil is (null)"},
        {NSStringWithFormat("%d|%5d|%-3d|%03d", -1, 42, 7, 5), "-1|   42|7  |005"},
        {NSStringWithFormat("%ld %lld %zu %u", 1L, -2LL, size_t{3}, 4u), "1 -2 3 4"},
        {NSStringWithFormat("%.2f %g %e", 3.14159, 0.5, 1000.0), "3.14 0.5 1.000000e+03"},
        {NSStringWithFormat("%s %s %c %%", "text", static_cast<const char*>(nullptr), 'x'),
         "text (null) x %"},
        {NSStringWithFormat("%*d|%.*f", 4, 9, 1, 2.26), "   9|2.3"},
        {NSStringWithFormat("%x %X %o", 255u, 255u, 8u), "ff FF 10"},
        {NSStringWithFormat("%d %@ %s", 1, name.get(), "z"), "1 Intro z"},
        {NSStringWithFormat("params = %@", info.get()),
         "params = {\n    key = \"value with space\";\n    n = 3;\n}"},
        {NSStringWithFormat("dangling %"), "dangling %"},
        {NSStringWithFormat("%lld", INT64_MIN), "-9223372036854775808"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
}

TEST(NSLog, LinesGoToTheCaptureHookWhileSet) {
    {
        LogCapture log;
        NSLog("online config has fininshed and params = %@", static_cast<NSObject*>(nullptr));
        NSLog("%s", std::string(5000, 'x').c_str()); // longer than any fixed buffer
        // Each call gives exactly one captured line, without the stderr prefix.
        ASSERT_EQ(log.lines().size(), 2u);
        EXPECT_EQ(log.lines()[0], "online config has fininshed and params = (null)");
        EXPECT_EQ(log.lines()[1].size(), 5000u);
    }
    ::testing::internal::CaptureStderr();
    NSLog("to standard error %d", 5);
    std::string err = ::testing::internal::GetCapturedStderr();
    // "YYYY-MM-DD HH:MM:SS.mmm pellora[pid] text"
    EXPECT_NE(err.find(" pellora["), std::string::npos) << err;
    EXPECT_NE(err.find("] to standard error 5\n"), std::string::npos) << err;
    // In "YYYY-MM-DD HH:MM:SS.mmm", index 4 is the first dash and index 19 is the dot before the
    // milliseconds.
    EXPECT_EQ(err[4], '-');
    EXPECT_EQ(err[19], '.');
}

} // namespace
