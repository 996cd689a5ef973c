/*
 * Writes the outbox's post entries and message files, naming each by a UTC millisecond stamp. A
 * post is built in a hidden scratch folder made by mkdtemp: the picture first, then the property
 * list, then the folder's mode is widened. Only then is it moved under its stamp-and-network name.
 * A message is one file written by writeFileContentsToFreshPath. Every failure passes through
 * failed, which logs a line, fills the caller's error and yields nullopt.
 */
#include "platform/components/Outbox.h"

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>

namespace {

// Turns an errno value into its text through the generic category, for the caller's error and the
// log line.
std::string errnoText(int code) { return std::error_code(code, std::generic_category()).message(); }

// Keeps only letters, digits, '-' and '_' ("Face Book!" becomes "FaceBook"); a name left empty
// becomes "post" so an entry or file name never ends in a bare separator.
std::string safeName(const std::string& name) {
    std::string out;
    for (unsigned char c : name)
        if (std::isalnum(c) || c == '-' || c == '_') out += static_cast<char>(c);
    return out.empty() ? "post" : out;
}

// Returns nullopt so each caller can pass its result straight back; error is filled only when the
// caller gave one.
std::optional<std::string> failed(const std::string& what, const std::string& reason, std::string* error) {
    NSLog("Outbox: %s could not be written: %s", what.c_str(), reason.c_str());
    if (error) *error = reason;
    return std::nullopt;
}

} // namespace

std::string OutboxDirectory() { return applicationDataDirectory() + "/outbox"; }
std::string OutboxMailDirectory() { return OutboxDirectory() + "/mail"; }
std::string MailDraftsDirectory() { return applicationDataDirectory() + "/drafts"; }

std::string OutboxStamp() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    // Only the part below one second, since the seconds come from to_time_t: 1234567 ms since the
    // epoch gives 567.
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    // UTC, so the names sort by time whatever the machine's time zone.
    gmtime_r(&seconds, &utc);
    char text[64];
    // tm_year counts from 1900 and tm_mon from 0, hence the additions: tm_mon 0 prints as "01".
    std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d-%03d", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
    return text;
}

std::optional<std::string> OutboxWritePost(const std::string& network, const NSDictionary& fields,
                                           const std::optional<OutboxPicture>& picture, std::string* error) {
    const std::string what = "the " + safeName(network) + " post";
    const std::string outbox = OutboxDirectory();
    if (!createDirectoryAtPath(outbox))
        return failed(what, localizedText("OutboxFolderNotMade", "the outbox folder cannot be made"), error);

    // The entry is filled in a hidden scratch folder and appears under its name only when whole;
    // one a killed run left is dropped at a later launch (StaleFiles.h).
    std::string scratch = temporaryNameTemplate(outbox + "/post");
    // mkdtemp fills the template in place, so from here on scratch names the folder it made.
    if (!mkdtemp(scratch.data())) return failed(what, errnoText(errno), error);
    // Removes the scratch folder with whatever was already written into it, then reports the
    // reason.
    auto abandon = [&](const std::string& reason) {
        std::error_code ignored; // the scratch folder is ours alone; what cannot go stays hidden
        std::filesystem::remove_all(scratch, ignored);
        return failed(what, reason, error);
    };

    // A new dictionary built from the fields' entries, so the picture key goes into it and not
    // into the caller's fields.
    auto record = std::make_shared<NSDictionary>(fields.entries());
    std::string reason;
    if (picture) {
        // The extension is reduced like the network name; an empty one gives "picture.post".
        const std::string pictureName = "picture." + safeName(picture->extension);
        const std::string bytes(picture->bytes.begin(), picture->bytes.end());
        if (!writeFileContents(scratch + "/" + pictureName, bytes, false, 0644, &reason)) return abandon(reason);
        record->setObject_forKey(NSString::stringWithString(pictureName), kOutboxPostPictureKey);
    }
    auto xml = NSPropertyListSerialization::XMLFromPropertyList(*record, &reason);
    if (!xml) return abandon(reason);
    if (!writeFileContents(scratch + "/" + kOutboxPostRecordName, *xml, false, 0644, &reason)) return abandon(reason);
    // mkdtemp makes the folder readable by its owner alone; it is widened before the entry becomes
    // visible.
    if (chmod(scratch.c_str(), 0755) != 0) return abandon(errnoText(errno));

    auto entry = moveToFreshPath(scratch, outbox, OutboxStamp() + "-" + safeName(network), "", &reason);
    if (!entry) return abandon(reason);
    return entry;
}

std::optional<std::string> OutboxWriteMessage(const std::string& folder, const std::string& message,
                                              std::string* error) {
    if (!createDirectoryAtPath(folder))
        return failed("the message", localizedText("OutboxMailFolderNotMade", "the folder cannot be made"), error);
    std::string reason;
    // The file is readable by its owner alone, unlike a post's files.
    auto path = writeFileContentsToFreshPath(folder, OutboxStamp(), ".eml", message, 0600, &reason);
    if (!path) return failed("the message", reason, error);
    return path;
}
