// The shared state: one instance with its starting values, seen by every later reader.
#include "app/GlobalData.h"
#include "platform/foundation/ProcessState.h"
#include "tests/app/EditorSession.h"

#include <gtest/gtest.h>

namespace {

// Every test starts from a reset process, so in any order this sees the creation values.
TEST(GlobalData, StartsWithItsCreationValuesAndStaysTheSameInstance) {
    auto data = GlobalData::shareData();
    ASSERT_TRUE(data);
    EXPECT_FALSE(data->isFrontCamera());
    EXPECT_FALSE(data->iSEnterShare());
    EXPECT_TRUE(data->iSBackorFore());
    EXPECT_TRUE(data->iSCut());
    EXPECT_FALSE(data->isTouchBackground());
    EXPECT_FALSE(data->isBackDetect());
    EXPECT_FALSE(data->iSForeDetect());
    EXPECT_FALSE(data->capturePaused());
    EXPECT_FALSE(data->shareImage());
    EXPECT_FALSE(data->Imagepicker());

    auto first = makePicture(4, 4, 1), second = makePicture(4, 4, 2);
    data->setShareImage(first);
    data->setShareImage(second);
    data->setISBackorFore(false);
    auto again = GlobalData::shareData();
    EXPECT_EQ(again, data);
    EXPECT_EQ(again->shareImage(), second);  // no history: the latest write only
    EXPECT_FALSE(again->iSBackorFore());

    // A reset (a new run) makes a fresh instance with the creation values again.
    ProcessStateReset();
    auto fresh = GlobalData::shareData();
    EXPECT_NE(fresh, data);
    EXPECT_FALSE(fresh->shareImage());
    EXPECT_TRUE(fresh->iSBackorFore());
}

TEST(GlobalPool, SingleFlagSingleInstance) {
    auto pool = GlobalPool::shareData();
    EXPECT_FALSE(pool->capturePaused());
    pool->setCapturePaused(true);
    EXPECT_TRUE(GlobalPool::shareData()->capturePaused());
    EXPECT_EQ(GlobalPool::shareData(), pool);
    pool->setCapturePaused(false);
}

}  // namespace
