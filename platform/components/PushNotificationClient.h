#pragma once
// The push-notification backend client: configured with the application's id and client key, it
// keeps this installation's record (the device token the platform issued) and shows pushes that
// arrive while the application runs.
//
// The local implementation has no backend to talk to: saving the installation writes the record
// into the data folder (push/installation.plist), and a push is shown as an alert.
//
//   auto client = PushNotificationClient::shared();
//   client->setApplicationId_clientKey(appId, clientKey);
//   auto installation = client->currentInstallation();
//   installation->setDeviceTokenFromData(token);
//   installation->saveInBackground();
//   client->handlePush(payload);
//
// Main thread, except that saving runs on a worker thread of its own.
#include "platform/foundation/NSTypes.h"
#include "platform/foundation/ProcessState.h"

#include <memory>
#include <mutex>
#include <string>

class PushNotificationClient;

// This installation's record at the backend.
class PushInstallation : public NSObject {
public:
    // Lower-case hex of the token's bytes; "" until a token was set.
    std::string deviceToken() const;
    void setDeviceTokenFromData(const NSData& token);
    // Hands the record to the client to be stored; returns at once, no result is reported.
    void saveInBackground();

    std::string description() const override { return "<PushInstallation>"; }

    explicit PushInstallation(std::weak_ptr<PushNotificationClient> client) : client_(std::move(client)) {}

private:
    mutable std::mutex mutex_;
    std::string deviceToken_;
    std::weak_ptr<PushNotificationClient> client_;
};

class LocalPushNotificationClient;
class PushNotificationClient : public NSObject, public SharedComponent<PushNotificationClient, LocalPushNotificationClient> {
public:
    // Application id and client key: 40 letters and digits each. Other values leave the client
    // off, with a log line.
    virtual void setApplicationId_clientKey(const std::string& applicationId, const std::string& clientKey) = 0;
    // The record of this installation, made on first use and the same afterwards.
    virtual std::shared_ptr<PushInstallation> currentInstallation() = 0;
    // A push that arrived while the application runs; payload as the platform delivered it.
    virtual void handlePush(const std::shared_ptr<NSDictionary>& payload) = 0;

    // Stores a snapshot of the installation (called by PushInstallation::saveInBackground).
    virtual void saveInstallationInBackground(const PushInstallation& installation) = 0;

    std::string description() const override { return "<PushNotificationClient>"; }
};

class LocalPushNotificationClient : public PushNotificationClient {
public:
    void setApplicationId_clientKey(const std::string& applicationId, const std::string& clientKey) override;
    std::shared_ptr<PushInstallation> currentInstallation() override;
    void handlePush(const std::shared_ptr<NSDictionary>& payload) override;
    void saveInstallationInBackground(const PushInstallation& installation) override;

    bool isConfigured() const;
    // Where saving writes the record.
    static std::string installationRecordPath();

    // The text a push shows: the payload's aps/alert, a string or a dictionary with "body".
    // "" when the payload carries none.
    static std::string alertTextOfPayload(const std::shared_ptr<NSDictionary>& payload);

private:
    mutable std::mutex mutex_;
    bool configured_ = false;
    std::shared_ptr<PushInstallation> installation_;
};
