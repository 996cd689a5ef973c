/*
 * Offers an update when a given version is newer than the installed one, using the alert helper
 * and localized texts. The local check reads the offered version from the settings and runs only
 * when a store item id is configured.
 */
#include "platform/components/VersionCheck.h"

#include "platform/components/ComponentAlert.h"
#include "platform/components/ComponentSettings.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSLog.h"

#include <mutex>

bool VersionCheckOfferUpdateIfNewer(const std::string& offeredVersion) {
    if (offeredVersion.empty()) return false;
    auto& settings = ComponentSettings::shared();
    const std::string installed = settings.stringForKeyPath("CFBundleShortVersionString");
    // Holds no value when either side is not a version number. A negative value means the
    // installed version is lower; zero or above offers nothing.
    const auto order = compareVersionNumbers(installed, offeredVersion);
    if (!order) {
        NSLog("Version check: \"%s\" or \"%s\" is not a version number; nothing is offered", installed.c_str(),
              offeredVersion.c_str());
        return false;
    }
    if (*order >= 0) return false;

    // Texts from the string table are never used as formats: a translation cannot break them.
    const std::string message = localizedText("VersionCheckMessage", "A new version is available:") + " " + offeredVersion;
    ComponentShowAlert(localizedText("VersionCheckTitle", "Update Available"), message,
                       localizedText("VersionCheckLater", "Next Time"), localizedText("VersionCheckUpdate", "Update"),
                       [offeredVersion](int buttonIndex) {
                           // Index 1, the second button, is Update; any other index does nothing
                           // here.
                           if (buttonIndex == 1) NSLog("Version check: the update to %s was accepted", offeredVersion.c_str());
                       });
    return true;
}

void LocalVersionCheck::checkVersion() {
    if (ComponentSettings::shared().stringForKeyPath("VersionCheck.AppStoreItemId").empty()) return;
    VersionCheckOfferUpdateIfNewer(ComponentSettings::shared().stringForKeyPath("VersionCheck.StoreVersion"));
}
