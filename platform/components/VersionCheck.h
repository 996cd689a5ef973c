#pragma once
// The version-check component: looks up the store item the application is published as,
// compares the store's version with the installed one as numbers and, when the store's is
// higher, offers the update to the user itself.
//
// The local implementation has no store to ask: the item and its version are the settings
// VersionCheck.AppStoreItemId and VersionCheck.StoreVersion; the installed version is
// CFBundleShortVersionString (see ComponentSettings.h).
//
//   VersionCheck::shared()->checkVersion();
//
// Main thread.
#include "platform/foundation/NSObject.h"
#include "platform/foundation/ProcessState.h"

#include <memory>
#include <string>

class LocalVersionCheck;
class VersionCheck : public NSObject, public SharedComponent<VersionCheck, LocalVersionCheck> {
public:
    virtual void checkVersion() = 0;

    std::string description() const override { return "<VersionCheck>"; }
};

class LocalVersionCheck : public VersionCheck {
public:
    void checkVersion() override;
};

// Offers the update with an alert when offeredVersion is higher than the installed version.
// Returns whether it did. An empty offered version offers nothing; one that is not a dotted
// number offers nothing and is logged.
bool VersionCheckOfferUpdateIfNewer(const std::string& offeredVersion);
