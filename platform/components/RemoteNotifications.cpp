/*
 * Stands in for the remote-notification service on this machine. Registration masks the requested
 * types to the three known bits, stores them in a process-wide atomic, fetches or makes this
 * user's device token and posts it to the application's delegate on the main run loop. Delivery
 * reaches the delegate only after a registration with non-zero types and until reset; the reset is
 * added to the process state on the first registration. The token is kept as 64 hex digits and a
 * newline in a file written with mode 0600.
 */
#include "platform/components/RemoteNotifications.h"

#include "platform/components/ComponentSettings.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/OwnedFiles.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/ProcessState.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/UIApplication.h"

#include <atomic>
#include <random>

namespace {

// Written by registration and reset, read by delivery and the query; zero means not registered.
std::atomic<UIRemoteNotificationType> registeredTypes{0};

constexpr size_t kTokenBytes = 32;

// Takes the string by value so trailing newlines can be stripped. Whatever isKeyOfForm rejects as
// 64 hex digits gives nullptr.
std::shared_ptr<NSData> tokenFromHex(std::string hex) {
    while (!hex.empty() && (hex.back() == '\n' || hex.back() == '\r')) hex.pop_back();
    if (!isKeyOfForm(hex, kTokenBytes * 2, KeyCharset::HexDigits)) return nullptr;
    std::vector<uint8_t> bytes(kTokenBytes);
    // Each pair of digits becomes one byte: "a0" gives 160.
    for (size_t i = 0; i < kTokenBytes; ++i) bytes[i] = static_cast<uint8_t>(std::stoul(hex.substr(2 * i, 2), nullptr, 16));
    return std::make_shared<NSData>(std::move(bytes));
}

// This user's device token: read back, or made once and kept.
std::shared_ptr<NSData> deviceToken() {
    const std::string path = applicationConfigDirectory() + "/push-device-token";
    constexpr size_t kMaxFileBytes = 256;
    // When nothing is read the code falls through to making a new token; a malformed file is
    // logged first.
    if (auto text = readFileContents(path, nullptr, nullptr, kMaxFileBytes)) {
        if (auto token = tokenFromHex(*text)) return token;
        NSLog("Remote notifications: the kept device token is malformed; a new one is made");
    }
    std::random_device random;
    std::vector<uint8_t> bytes(kTokenBytes);
    // Each random_device draw is cut to its low byte.
    for (auto& byte : bytes) byte = static_cast<uint8_t>(random());
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (uint8_t byte : bytes) {
        hex.push_back(digits[byte >> 4]);
        hex.push_back(digits[byte & 15]);
    }
    OwnedFileOptions options;
    options.mode = 0600;
    options.maxBytes = kMaxFileBytes;
    // The file writer uses this check, so only content that tokenFromHex accepts counts as
    // readable.
    options.isReadable = [](std::string_view bytes) { return tokenFromHex(std::string(bytes)) != nullptr; };
    std::string error;
    // On a failed write the new token is still returned for this run, so registration works but
    // the next run gets a different token.
    if (!writeOwnedFile(path, hex + "\n", options, &error)) {
        NSLog("Remote notifications: the device token could not be kept (%s); the next run gets a new one",
              error.c_str());
    }
    return std::make_shared<NSData>(std::move(bytes));
}

} // namespace

void UIApplicationRegisterForRemoteNotificationTypes(const std::shared_ptr<UIApplication>& application,
                                                     UIRemoteNotificationType types) {
    const UIRemoteNotificationType known =
        UIRemoteNotificationTypeBadge | UIRemoteNotificationTypeSound | UIRemoteNotificationTypeAlert;
    // Unknown bits are dropped first, so a request of 8 alone becomes 0 and registers nothing.
    types &= known;
    if (!application || types == 0) return;
    // A function-local static's initializer runs once per process, so the reset is added only on
    // the first registration.
    static const bool resetRegistered = (ProcessStateAddReset(UIRemoteNotificationsReset), true);
    (void)resetRegistered;
    registeredTypes = types;
    auto token = deviceToken();
    // Held weakly so the posted task does not keep the application alive; if it is gone by then,
    // nothing happens.
    std::weak_ptr<UIApplication> weakApplication = application;
    // The token comes back later, as from the service.
    NSRunLoop::mainRunLoop().post([weakApplication, token] {
        auto app = weakApplication.lock();
        if (!app) return;
        // A delegate that does not take part is skipped without a report.
        if (auto receiver = std::dynamic_pointer_cast<UIRemoteNotificationDelegate>(app->delegate())) {
            receiver->application_didRegisterForRemoteNotificationsWithDeviceToken(app, token);
        }
    });
}

bool UIRemoteNotificationsDeliver(const std::shared_ptr<NSDictionary>& payload) {
    // Returns false before touching the application when unregistered or when the payload is null.
    if (registeredTypes == 0 || !payload) return false;
    auto app = UIApplication::sharedApplication();
    auto receiver = std::dynamic_pointer_cast<UIRemoteNotificationDelegate>(app->delegate());
    if (!receiver) return false;
    receiver->application_didReceiveRemoteNotification(app, payload);
    return true;
}

UIRemoteNotificationType UIRemoteNotificationsRegisteredTypes() { return registeredTypes; }

void UIRemoteNotificationsReset() { registeredTypes = 0; }
