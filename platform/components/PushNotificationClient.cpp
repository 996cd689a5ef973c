/*
 * Keeps the push installation record and the local client's set-up state, each behind its own
 * mutex. The installation turns the platform's token bytes into lower-case hex and, when saved,
 * hands itself back to the client through a weak pointer. The client checks that it is configured,
 * copies the token into a dictionary on the calling thread and writes it as a property list from a
 * detached thread. An arriving push is reduced to its alert text and shown as an alert titled with
 * the bundle's display name. setApplicationId_clientKey must accept the keys before any save
 * writes anything.
 */
#include "platform/components/PushNotificationClient.h"

#include "platform/components/ComponentSettings.h"
#include "platform/components/ComponentAlert.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"

namespace {

// Saves of one process are written one after the other, so the last save wins.
std::mutex saveMutex;

} // namespace

std::string PushInstallation::deviceToken() const {
    // Returns a copy taken under the lock, so a save on another path never sees the string half
    // replaced.
    std::lock_guard<std::mutex> lock(mutex_);
    return deviceToken_;
}

void PushInstallation::setDeviceTokenFromData(const NSData& token) {
    // Each byte gives two characters, high nibble first: the byte 0x3c gives "3c", and an empty
    // token gives "". The string is built before the lock is taken, so the lock covers only the
    // swap.
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(token.length() * 2);
    for (uint8_t byte : token.bytes()) {
        hex.push_back(digits[byte >> 4]);
        hex.push_back(digits[byte & 15]);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    deviceToken_ = std::move(hex);
}

void PushInstallation::saveInBackground() {
    // When the client is gone the weak pointer yields nothing and the save is dropped without a
    // log line.
    if (auto client = client_.lock()) client->saveInstallationInBackground(*this);
}

void LocalPushNotificationClient::setApplicationId_clientKey(const std::string& applicationId,
                                                             const std::string& clientKey) {
    // Both keys must pass. A later call replaces the earlier result, so a bad pair turns an
    // already configured client off again.
    const bool valid = isKeyOfForm(applicationId, 40, KeyCharset::LettersAndDigits) &&
                       isKeyOfForm(clientKey, 40, KeyCharset::LettersAndDigits);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        configured_ = valid;
    }
    if (!valid) NSLog("Push notifications: the application id or client key is not set up; push stays off");
}

bool LocalPushNotificationClient::isConfigured() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return configured_;
}

std::shared_ptr<PushInstallation> LocalPushNotificationClient::currentInstallation() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Made lazily under the lock, so every caller gets the same record. The record holds the
    // client only weakly, so the client owning it makes no cycle. shared_from_this needs the
    // client to be owned by a shared_ptr.
    if (!installation_) {
        installation_ = std::make_shared<PushInstallation>(
            std::static_pointer_cast<PushNotificationClient>(shared_from_this()));
    }
    return installation_;
}

std::string LocalPushNotificationClient::installationRecordPath() {
    return applicationDataDirectory() + "/push/installation.plist";
}

void LocalPushNotificationClient::saveInstallationInBackground(const PushInstallation& installation) {
    if (!isConfigured()) {
        NSLog("Push notifications: not set up; the installation is not saved");
        return;
    }
    // The token is copied into the dictionary now, so later changes to the installation do not
    // reach this save. The worker thread owns the dictionary through the captured shared pointer.
    auto record = std::make_shared<NSDictionary>(NSDictionary{
        {"deviceToken", NSString::stringWithString(installation.deviceToken())},
        {"deviceType", NSString::stringWithString("linux")},
    });
    // Folders are looked up here, on the calling thread, so a test's home folder stays in force.
    const std::string path = installationRecordPath();
    // The folder is everything before the last slash, the push folder in the data directory.
    const std::string folder = path.substr(0, path.rfind('/'));
    NSThread::detachNewThread([record, path, folder] {
        std::lock_guard<std::mutex> lock(saveMutex);
        // A failure is only logged; the caller of saveInBackground hears nothing.
        if (!createDirectoryAtPath(folder) ||
            !NSPropertyListSerialization::writeToFile_atomically(*record, path, true)) {
            NSLog("Push notifications: the installation could not be saved");
        }
    });
}

std::string LocalPushNotificationClient::alertTextOfPayload(const std::shared_ptr<NSDictionary>& payload) {
    if (!payload) return {};
    auto aps = payload->objectForKeyAs<NSDictionary>("aps");
    if (!aps) return {};
    // A string alert is taken as it is, a dictionary alert gives only its body, and a payload with
    // neither gives "".
    if (auto text = aps->objectForKeyAs<NSString>("alert")) return text->string();
    if (auto alert = aps->objectForKeyAs<NSDictionary>("alert")) {
        if (auto body = alert->objectForKeyAs<NSString>("body")) return body->string();
    }
    return {};
}

void LocalPushNotificationClient::handlePush(const std::shared_ptr<NSDictionary>& payload) {
    const std::string text = alertTextOfPayload(payload);
    // A push with nothing to show is logged and dropped rather than shown as an empty alert.
    if (text.empty()) {
        NSLog("Push notifications: a push without alert text arrived");
        return;
    }
    // The alert has a single OK button and no handler.
    ComponentShowAlert(ComponentSettings::shared().stringForKeyPath("CFBundleDisplayName"), text,
                       localizedText("ComponentOK", "OK"), "", nullptr);
}
