#include "platform/components/StaleFiles.h"

#include "platform/components/ImagePickerController.h"
#include "platform/components/Outbox.h"
#include "platform/components/PushNotificationClient.h"
#include "platform/components/ThumbnailCache.h"
#include "platform/components/UsageStatistics.h"
#include "platform/foundation/OwnedFiles.h"
#include "platform/foundation/Paths.h"

#include <chrono>
#include <string>
#include <vector>

namespace {

// Far longer than any write takes, so another running instance never loses a file it is writing.
constexpr std::chrono::minutes kStaleAfter{5};

std::string folderOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

} // namespace

size_t RemoveTemporaryFilesLeftByStoppedRuns() {
    std::vector<std::string> folders = {
        NSTemporaryDirectory(),
        applicationConfigDirectory(),
        applicationDataDirectory(),
        PhotoAlbumDirectory(),
        OutboxDirectory(),
        OutboxMailDirectory(),
        MailDraftsDirectory(),
        folderOf(LocalPushNotificationClient::installationRecordPath()),
        folderOf(LocalUsageStatistics::sessionRecordPath()),
    };
    for (std::string& folder : ThumbnailCache(userCacheDirectory() + "/thumbnails", 0).entryFolders())
        folders.push_back(std::move(folder));
    size_t removed = 0;
    for (const std::string& folder : folders) removed += removeStaleTemporaryFiles(folder, kStaleAfter);
    return removed;
}
