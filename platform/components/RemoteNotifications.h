#pragma once
// The platform's remote-notification service: an application asks to be registered, the service
// hands its delegate a device token, and pushes that arrive while the application runs go to the
// delegate as payload dictionaries.
//
// The local service has no network: the device token is made once per user and kept in the
// config folder (push-device-token, mode 0600); pushes are delivered by
// UIRemoteNotificationsDeliver, e.g. from a host or a test.
//
//   class AppDelegate : ..., public UIRemoteNotificationDelegate { ... };
//   UIApplicationRegisterForRemoteNotificationTypes(application, 7);   // badge | sound | alert
//
// Main thread.
#include "platform/foundation/NSTypes.h"

#include <cstdint>
#include <memory>

class UIApplication;

using UIRemoteNotificationType = uint32_t;
inline constexpr UIRemoteNotificationType UIRemoteNotificationTypeBadge = 1 << 0;
inline constexpr UIRemoteNotificationType UIRemoteNotificationTypeSound = 1 << 1;
inline constexpr UIRemoteNotificationType UIRemoteNotificationTypeAlert = 1 << 2;

// What an application delegate implements to take part. Registration failures are not reported.
class UIRemoteNotificationDelegate {
public:
    virtual ~UIRemoteNotificationDelegate() = default;
    virtual void application_didRegisterForRemoteNotificationsWithDeviceToken(
        const std::shared_ptr<UIApplication>& application, const std::shared_ptr<NSData>& deviceToken) = 0;
    virtual void application_didReceiveRemoteNotification(const std::shared_ptr<UIApplication>& application,
                                                          const std::shared_ptr<NSDictionary>& userInfo) = 0;
};

// Registers the application for the types; on a later pass of the run loop its delegate, when it
// takes part, receives the device token. Types 0 register nothing.
void UIApplicationRegisterForRemoteNotificationTypes(const std::shared_ptr<UIApplication>& application,
                                                     UIRemoteNotificationType types);

// Delivers a push to the shared application's delegate, when registered for remote notifications
// and taking part. Returns whether it was delivered.
bool UIRemoteNotificationsDeliver(const std::shared_ptr<NSDictionary>& payload);

// The types the application registered for (0: not registered). Forgotten by reset.
UIRemoteNotificationType UIRemoteNotificationsRegisteredTypes();
void UIRemoteNotificationsReset();
