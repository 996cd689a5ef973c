// The sharing component's account file: a damaged one is kept, never overwritten, and programs
// sharing a home that authorise at the same time keep each other's accounts.
#include "platform/components/ShareContent.h"
#include "platform/components/SocialSharingAccounts.h"
#include "tests/platform/components/ComponentTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Lists the entries in the account file's folder whose names start with the account file's name
// plus .unreadable-, the name a damaged file is moved to.
std::vector<std::string> keptAside() {
    return entriesStartingWith(fs::path(SocialSharingAccounts::path()).parent_path(),
                               "SocialSharingAccounts.plist.unreadable-");
}

const std::string kHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n";

// Five damaged forms of the file: each must read as no accounts, and the first write must move it
// aside unchanged rather than write over it.
TEST(SocialSharingAccountFile, ADamagedFileIsKeptAsideNotOverwritten) {
    // The explicit length keeps the NUL bytes of the binary case, which building the string from
    // the bare literal would cut at the first one.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"an unescaped ampersand from a hand edit",
         kHeader + "<dict><key>1</key><dict><key>nickname</key><string>Wren & Alder</string></dict></dict></plist>"},
        {"cut short", kHeader + "<dict><key>1</key><dict><key>nickname</key><string>Wren"},
        {"an array, not a dictionary", kHeader + "<array><string>Wren</string></array></plist>"},
        {"not a property list", std::string("\x00\x01 binary \xff", 12)},
        {"empty", ""},
    };
    // A fresh home for each case, so exactly one set-aside file is expected after the write.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ComponentHome home;
        home.writeRaw(SocialSharingAccounts::path(), c.bytes);
        EXPECT_FALSE(SocialSharingAccounts::nicknameForShareType(ShareTypeSinaWeibo)) << "reads as no accounts";

        LogCapture log;
        ASSERT_TRUE(SocialSharingAccounts::authorise(ShareTypeFacebook, "Quill"));
        const auto aside = keptAside();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(contentsOf(aside[0]), c.bytes) << "the damaged file, byte for byte";
        EXPECT_TRUE(log.contains("it is kept as " + aside[0])) << ::testing::PrintToString(log.lines());
        EXPECT_EQ(SocialSharingAccounts::nicknameForShareType(ShareTypeFacebook), "Quill");

        // A second write finds a readable file, so it replaces it and no second copy is set aside.
        ASSERT_TRUE(SocialSharingAccounts::follow(ShareTypeFacebook, "Quorrelby"));
        EXPECT_EQ(keptAside().size(), 1u) << "a readable file is simply replaced";
    }
}

// Eight processes each authorise a different network at the same time, five rounds over; a write
// built on a copy read before another process's write landed would drop that network's nickname.
TEST(SocialSharingAccountFile, ProgramsAuthorisingAtOnceLoseNoAccount) {
    ComponentHome home;
    const int32_t networks[] = {ShareTypeSinaWeibo, ShareTypeTencentWeibo, ShareTypeQZone, ShareTypeRenRen,
                                ShareTypeFacebook,  ShareTypeTwitter,      ShareTypeTumblr, ShareTypeFlickr};
    for (int round = 0; round < 5; ++round) {
        // Each round starts with no account file, so all eight writers race to create it.
        fs::remove(SocialSharingAccounts::path());
        runProcessesAtOnce(static_cast<int>(std::size(networks)), [&](int i) -> std::function<bool()> {
            return [network = networks[i]] {
                return SocialSharingAccounts::authorise(network, "account " + std::to_string(network));
            };
        });
        for (int32_t network : networks)
            EXPECT_EQ(SocialSharingAccounts::nicknameForShareType(network), "account " + std::to_string(network))
                << "round " << round;
    }
}

} // namespace
