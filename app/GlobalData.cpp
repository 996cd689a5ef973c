#include "app/GlobalData.h"

#include "platform/graphics/UIImage.h"

std::shared_ptr<GlobalData> GlobalData::shareData() {
    static std::shared_ptr<GlobalData> instance;
    if (!instance) {
        instance = std::make_shared<GlobalData>();
        instance->setIsFrontCamera(false);
        instance->setISCut(true);
        instance->setISEnterShare(false);
        instance->setISBackorFore(true);
        instance->setIsTouchBackground(false);
        instance->setIsBackDetect(false);
        instance->setISForeDetect(false);
        instance->setCapturePaused(false);
    }
    return instance;
}

std::shared_ptr<GlobalPool> GlobalPool::shareData() {
    static std::shared_ptr<GlobalPool> instance;
    if (!instance) {
        instance = std::make_shared<GlobalPool>();
        instance->setCapturePaused(false);
    }
    return instance;
}
