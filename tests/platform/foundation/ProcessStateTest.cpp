// The one place of process-wide state: shared components, shared instances and their reset.
#include "platform/foundation/ProcessState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class LocalProbe;
class Probe : public SharedComponent<Probe, LocalProbe> {
public:
    virtual ~Probe() = default;
    virtual std::string kind() const = 0;
};
class LocalProbe : public Probe {
public:
    std::string kind() const override { return "local"; }
};
class RecordingProbe : public Probe {
public:
    std::string kind() const override { return "recording"; }
};

TEST(SharedComponent, LocalUntilReplacedAndAFreshLocalAfterNilOrReset) {
    auto first = Probe::shared();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->kind(), "local");
    EXPECT_EQ(Probe::shared(), first);  // one instance until something replaces it

    auto recording = std::make_shared<RecordingProbe>();
    Probe::setShared(recording);
    EXPECT_EQ(Probe::shared(), recording);

    Probe::setShared(nullptr);
    auto again = Probe::shared();
    EXPECT_EQ(again->kind(), "local");
    EXPECT_NE(again, first);

    Probe::setShared(recording);
    ProcessStateReset();  // a replacement set by one test must not reach the next
    EXPECT_EQ(Probe::shared()->kind(), "local");
    EXPECT_EQ(recording.use_count(), 1);
}

TEST(ProcessState, ResetsNewestFirstAndToleratesPiecesMadeDuringAReset) {
    static std::vector<std::string> order;
    static SharedInstance<std::string>* late = nullptr;
    static bool registered = false;
    if (!registered) {
        registered = true;
        ProcessStateAddReset([] { order.push_back("older"); });
        ProcessStateAddReset([] {
            order.push_back("newer");
            // A piece made while a reset runs registers itself then (it must not deadlock).
            if (!late) late = new SharedInstance<std::string>([] { return std::make_shared<std::string>("late"); });
        });
    }
    order.clear();
    ProcessStateReset();
    ASSERT_EQ(order, (std::vector<std::string>{"newer", "older"}));
    ASSERT_TRUE(late);

    *late->get() = "changed";
    ProcessStateReset();
    EXPECT_EQ(*late->get(), "late");
}

} // namespace
