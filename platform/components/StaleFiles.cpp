#include "platform/components/StaleFiles.h"

#include "platform/components/ComponentSettings.h"
#include "platform/components/ImagePickerController.h"
#include "platform/components/Outbox.h"
#include "platform/components/PushNotificationClient.h"
#include "platform/components/ThumbnailCache.h"
#include "platform/components/UsageStatistics.h"
#include "platform/foundation/OwnedFiles.h"
#include "platform/foundation/Paths.h"

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace {

// Far longer than any write takes, so another running instance never loses a file it is writing.
constexpr std::chrono::minutes kStaleAfter{5};

std::string folderOf(const std::string& path) { return path.substr(0, path.rfind('/')); }
std::string nameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Whether the name has the form, where '#' stands for a digit and '%' for a lowercase hex digit.
bool hasForm(const std::string& name, std::string_view form) {
    if (name.size() != form.size()) return false;
    for (size_t i = 0; i < form.size(); ++i) {
        const char c = name[i];
        const bool digit = c >= '0' && c <= '9';
        if (form[i] == '#' ? !digit : form[i] == '%' ? !(digit || (c >= 'a' && c <= 'f')) : c != form[i])
            return false;
    }
    return true;
}

// The names the writers give (OutboxStamp, the thumbnail cache's MD5 names).
constexpr std::string_view kAlbumPicture = "IMG-########-######-###.png";
constexpr std::string_view kMessage = "########-######-###.eml";
constexpr std::string_view kThumbnail = "%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%.png";

std::function<bool(const std::string&)> oneOf(std::vector<std::string> names) {
    return [names = std::move(names)](const std::string& name) {
        for (const auto& n : names)
            if (n == name) return true;
        return false;
    };
}

std::function<bool(const std::string&)> ofForm(std::string_view form) {
    return [form](const std::string& name) { return hasForm(name, form); };
}

} // namespace

size_t RemoveTemporaryFilesLeftByStoppedRuns() {
    const auto nothing = std::function<bool(const std::string&)>();
    std::vector<std::pair<std::string, TemporaryNamesIn>> folders = {
        // The program's private folder: the sharing component's list cache and whatever else
        // caches a property list there.
        {NSTemporaryDirectory(), {[](const std::string& name) { return name.ends_with(".plist"); }, nothing}},
        {applicationConfigDirectory(),
         {oneOf({nameOf(ComponentSettings::userSettingsPath()), "UserDefaults.plist", "SocialSharingAccounts.plist",
                 "push-device-token"}),
          nothing}},
        {PhotoAlbumDirectory(), {ofForm(kAlbumPicture), nothing}},
        // A post is put together in a scratch folder, then moved under its final name.
        {OutboxDirectory(), {nothing, oneOf({"post"})}},
        {OutboxMailDirectory(), {ofForm(kMessage), nothing}},
        {MailDraftsDirectory(), {ofForm(kMessage), nothing}},
    };
    for (const std::string& record :
         {LocalPushNotificationClient::installationRecordPath(), LocalUsageStatistics::sessionRecordPath()})
        folders.push_back({folderOf(record), {oneOf({nameOf(record)}), nothing}});
    for (std::string& folder : ThumbnailCache(userCacheDirectory() + "/thumbnails", 0).entryFolders())
        folders.push_back({std::move(folder), {ofForm(kThumbnail), nothing}});
    size_t removed = 0;
    for (const auto& [folder, ours] : folders) removed += removeStaleTemporaryFiles(folder, kStaleAfter, ours);
    return removed;
}
