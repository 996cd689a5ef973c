// The shared state: one instance with its starting values, seen by every later reader.
#include "app/GlobalData.h"
#include "tests/app/EditorSession.h"

#include <gtest/gtest.h>

namespace {

// Runs first in this program, so it sees the values the instance was made with.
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
    again->setShareImage(nullptr);
    again->setISBackorFore(true);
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
