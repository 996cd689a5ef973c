// The device model lookup: the table's identifiers by exact equality, and identifiers it lacks.
#include "app/MachineType.h"
#include "tests/platform/foundation/FoundationTestSupport.h"

#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <string>
#include <vector>

namespace {

// A device identifier and the model name the lookup should return for it.
struct ModelCase {
    const char* identifier;
    const char* model;
};

void PrintTo(const ModelCase& c, std::ostream* os) { *os << '"' << c.identifier << '"'; }

class MachineTypeLookup : public ::testing::TestWithParam<ModelCase> {};

// Logged after the platform line only when the identifier is not in the table.
constexpr const char* kUnknownLine = "Not found the machine type.............";

// Every lookup first logs "platform: " plus the identifier; an identifier not in the table also
// logs kUnknownLine and gives "new apple machine".
TEST_P(MachineTypeLookup, GivesTheModelAndLogsTheIdentifier) {
    const ModelCase& c = GetParam();
    LogCapture log;
    EXPECT_EQ(MachineType::machineTypeForIdentifier(c.identifier), c.model);
    std::vector<std::string> expected{std::string("platform: ") + c.identifier};
    if (std::string(c.model) == "new apple machine") expected.push_back(kUnknownLine);
    EXPECT_EQ(log.lines(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MachineTypeLookup,
    ::testing::Values(ModelCase{"iPhone3,1", "iPhone 4"}, ModelCase{"iPhone3,3", "iPhone 4"},
                      ModelCase{"iPhone4,1", "iPhone 4S"}, ModelCase{"iPhone5,1", "iPhone 5"},
                      ModelCase{"iPod1,1", "iPod Touch 1G"}, ModelCase{"iPod4,1", "iPod Touch 4G"},
                      ModelCase{"iPad1,2", "iPad"}, ModelCase{"iPad2,5", "iPad 2"}, ModelCase{"iPad3,3", "iPad 3"},
                      // Identifiers the table lacks, and near misses of ones it has.
                      ModelCase{"iPhone5,2", "new apple machine"}, ModelCase{"iPad2,6", "new apple machine"},
                      ModelCase{"x86_64", "new apple machine"}, ModelCase{"", "new apple machine"},
                      ModelCase{"iphone4,1", "new apple machine"}, ModelCase{"iPhone4,1 ", "new apple machine"},
                      ModelCase{"iPhone4", "new apple machine"}));

// The real device's identifier comes from the uname machine field. Only the first log line is
// compared, since an identifier not in the table adds a second one.
TEST(MachineTypeOfThisDevice, ReadsTheMachineFieldOfUname) {
    struct utsname info {};
    ASSERT_EQ(uname(&info), 0);
    LogCapture log;
    const std::string model = MachineType::machineType();
    ASSERT_FALSE(log.lines().empty());
    EXPECT_EQ(log.lines().front(), std::string("platform: ") + info.machine);
    EXPECT_EQ(model, MachineType::machineTypeForIdentifier(info.machine));
}

}  // namespace
