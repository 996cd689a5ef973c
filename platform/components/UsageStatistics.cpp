/*
 * Implements the usage-statistics component locally. A start with a well-formed key sets started_,
 * adds one to the session count kept in a property list under the application data folder, and
 * stamps the start time. The other two requests do nothing until such a start. Online parameters
 * are read from the settings and announced on the main run loop, and the update check hands the
 * settings' latest version to the version check.
 */
#include "platform/components/UsageStatistics.h"

#include "platform/components/ComponentSettings.h"
#include "platform/components/VersionCheck.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <cstdint>
#include <mutex>

std::string LocalUsageStatistics::sessionRecordPath() {
    return applicationDataDirectory() + "/statistics/sessions.plist";
}

void LocalUsageStatistics::log(const char* text) const {
    if (logEnabled_) NSLog("Usage statistics: %s", text);
}

void LocalUsageStatistics::startWithAppkey(const std::string& appKey) {
    if (!isKeyOfForm(appKey, 24, KeyCharset::HexDigits)) {
        NSLog("Usage statistics: the application key is not set up; statistics stay off");
        return;
    }
    started_ = true;

    // One more session in the record; a record that cannot be read starts again from zero.
    const std::string path = sessionRecordPath();
    auto record = std::dynamic_pointer_cast<NSDictionary>(NSPropertyListSerialization::readFromFile(path));
    int64_t sessions = 0;
    if (record) {
        // A missing or negative count counts as zero. The guard below stops the count at INT64_MAX
        // rather than overflowing, and a stored 4 is written back as 5.
        if (auto count = record->objectForKeyAs<NSNumber>("sessions")) sessions = std::max<int64_t>(0, count->integerValue());
    }
    NSDictionary updated{
        {"sessions", NSNumber::numberWithInteger(sessions < INT64_MAX ? sessions + 1 : sessions)},
        {"lastSessionStart", NSDate::date()},
    };
    // The statistics folder is created first. A failed write is only logged, and the component
    // stays started.
    if (!createDirectoryAtPath(path.substr(0, path.rfind('/'))) ||
        !NSPropertyListSerialization::writeToFile_atomically(updated, path, true)) {
        NSLog("Usage statistics: the session record could not be written");
    }
    log("session started");
}

void LocalUsageStatistics::updateOnlineConfig() {
    if (!started_) return;
    log("fetching online parameters");
    auto parameters = ComponentSettings::shared().dictionaryForKeyPath("UsageStatistics.OnlineParameters")->copy();
    // The shared pointer captured in the posted block keeps this object alive until the
    // notification has gone out.
    auto sender = std::static_pointer_cast<NSObject>(shared_from_this());
    // Parameters arrive later, as from a service, and always on the main thread.
    NSRunLoop::mainRunLoop().post([parameters, sender] {
        NSNotificationCenter::defaultCenter().postNotificationName_object_userInfo(
            UsageStatisticsOnlineConfigDidFinishNotification, sender, parameters);
    });
}

void LocalUsageStatistics::checkUpdate() {
    if (!started_) return;
    log("checking for a newer version");
    VersionCheckOfferUpdateIfNewer(ComponentSettings::shared().stringForKeyPath("UsageStatistics.LatestVersion"));
}
