// Linked into every test program: each test starts from the process state a new run finds, so
// no test depends on what the tests before it (in any order) left in memory.
#include "platform/foundation/ProcessState.h"

#include <gtest/gtest.h>

namespace {

class ProcessStateIsolation : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { ProcessStateReset(); }
};

[[maybe_unused]] const bool installed = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ProcessStateIsolation);
    return true;
}();

} // namespace
