/*
 * Creates each shared object lazily through a SharedInstance holder, whose factory sets the
 * starting values. Each shareData call returns the holder's current instance.
 */
#include "app/GlobalData.h"

#include "platform/foundation/ProcessState.h"
#include "platform/graphics/UIImage.h"

std::shared_ptr<GlobalData> GlobalData::shareData() {
    // The holder is kept behind a local pointer that nothing deletes, so no static destructor runs
    // for it at exit.
    static auto* data = new SharedInstance<GlobalData>([] {
        auto instance = std::make_shared<GlobalData>();
        instance->setIsFrontCamera(false);
        // The factory decides the starting values, not the field initialisers: iSCut and
        // iSBackorFore begin true although their fields default to false.
        instance->setISCut(true);
        instance->setISEnterShare(false);
        instance->setISBackorFore(true);
        instance->setIsTouchBackground(false);
        instance->setIsBackDetect(false);
        instance->setISForeDetect(false);
        instance->setCapturePaused(false);
        return instance;
    });
    return data->get();
}

std::shared_ptr<GlobalPool> GlobalPool::shareData() {
    static auto* pool = new SharedInstance<GlobalPool>([] {
        auto instance = std::make_shared<GlobalPool>();
        instance->setCapturePaused(false);
        return instance;
    });
    return pool->get();
}
