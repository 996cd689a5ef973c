#pragma once
// The usage-statistics component: started with the application's key, it counts sessions,
// hands out the service's online parameters (remote configuration values) and can tell the user
// of a newer version of the application.
//
// The local implementation keeps its records in the data folder (statistics/sessions.plist):
// the online parameters are the settings' UsageStatistics.OnlineParameters, and the newest
// version it knows of is UsageStatistics.LatestVersion (see ComponentSettings.h).
//
//   auto stats = UsageStatistics::shared();
//   stats->startWithAppkey(key);
//   stats->updateOnlineConfig();   // later posts UsageStatisticsOnlineConfigDidFinishNotification
//   stats->checkUpdate();
//   stats->setLogEnabled(false);
//
// Main thread.
#include "platform/foundation/NSTypes.h"
#include "platform/foundation/ProcessState.h"

#include <cstdint>
#include <memory>
#include <string>

// Posted on the main thread, by the component, when the online parameters have arrived; the
// user-info dictionary holds the parameters.
inline constexpr const char* UsageStatisticsOnlineConfigDidFinishNotification = "OnlineConfigDidFinishedNotification";

class LocalUsageStatistics;
class UsageStatistics : public NSObject, public SharedComponent<UsageStatistics, LocalUsageStatistics> {
public:
    // Starts a session. The key is 24 hex digits; another value leaves the component off, with a
    // log line.
    virtual void startWithAppkey(const std::string& appKey) = 0;
    // Asks for the online parameters; the notification follows on a later pass of the run loop.
    virtual void updateOnlineConfig() = 0;
    // Asks whether a newer version exists; the component offers it to the user itself.
    virtual void checkUpdate() = 0;
    // The component's own console lines.
    virtual void setLogEnabled(bool enabled) = 0;

    std::string description() const override { return "<UsageStatistics>"; }
};

class LocalUsageStatistics : public UsageStatistics {
public:
    void startWithAppkey(const std::string& appKey) override;
    void updateOnlineConfig() override;
    void checkUpdate() override;
    void setLogEnabled(bool enabled) override { logEnabled_ = enabled; }

    bool isStarted() const { return started_; }
    bool isLogEnabled() const { return logEnabled_; }
    static std::string sessionRecordPath();

private:
    void log(const char* text) const;

    bool started_ = false;
    bool logEnabled_ = true;
};
