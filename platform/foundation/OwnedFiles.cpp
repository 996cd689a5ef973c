#include "platform/foundation/OwnedFiles.h"

#include "platform/foundation/Internal.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/Paths.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

using foundation_detail::errnoText;
using foundation_detail::parentFolder;

std::string fileName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISLNK(mode)) return "a link";
    return "not a regular file";
}

bool reads(const std::string& bytes, const OwnedFileOptions& options) {
    return !options.isReadable || options.isReadable(bytes);
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Renames what is at path to <name>.unreadable-<local date>-<time>[-n] in the same folder. A link
// is moved as the link: rename never follows one.
std::optional<std::string> keepAside(const std::string& path, std::string* error) {
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return moveToFreshPath(path, parentFolder(path), fileName(path) + ".unreadable-" + stamp, "", error);
}

// A regular file under the name, through a temporary one in the same folder: rename replaces the
// entry itself, whatever it became meanwhile, and never writes where a link points.
bool place(const std::string& path, const std::string& bytes, const OwnedFileOptions& options, std::string* error) {
    return writeFileContents(path, bytes, true, options.mode, error, options.flushed);
}

enum class Through { Written, NotOurs, Failed };

// path is a link. The file it leads to is rewritten in place when it is a regular file that reads
// as ours; why says otherwise what it leads to.
Through writeThroughLink(const std::string& path, const std::string& bytes, const OwnedFileOptions& options,
                         std::string& why, std::string* error) {
    struct stat target{};
    if (stat(path.c_str(), &target) != 0) {
        const int code = errno;
        why = code == ENOENT ? "a link to nothing"
              : code == ELOOP ? "a loop of links"
                              : "a link that cannot be followed (" + errnoText(code) + ")";
        return Through::NotOurs;
    }
    if (!S_ISREG(target.st_mode)) {
        why = std::string("a link to ") + kindOf(target.st_mode);
        return Through::NotOurs;
    }
    // Read through the very file that was looked at; O_NONBLOCK in case a pipe took its place.
    std::string readError = "it changed while being read";
    std::optional<std::string> current;
    int fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        readError = errnoText(errno);
    } else {
        struct stat opened{};
        if (fstat(fd, &opened) == 0 && sameFile(opened, target))
            current = foundation_detail::readRegularFile(fd, options.maxBytes, readError);
        close(fd);
    }
    if (!current) {
        why = "a link to a file that cannot be read (" + readError + ")";
        return Through::NotOurs;
    }
    if (!reads(*current, options)) {
        why = "a link to a file that does not parse";
        return Through::NotOurs;
    }

    // The user's own file elsewhere: rewritten where it is, since nothing may be made beside it.
    auto failed = [&](const std::string& reason) {
        if (error) *error = "the file the link leads to: " + reason;
        return Through::Failed;
    };
    fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return failed(errnoText(errno));
    struct stat opened{};
    if (fstat(fd, &opened) != 0 || !sameFile(opened, target)) {
        close(fd);
        return failed("it changed while being written");
    }
    // Room first, so a full disk fails before a byte of the old content is touched.
    if (bytes.size() > current->size() && fallocate(fd, 0, 0, static_cast<off_t>(bytes.size())) != 0 &&
        errno != EOPNOTSUPP) {
        const int code = errno;
        close(fd);
        return failed(errnoText(code));
    }
    if (!foundation_detail::writeWhole(fd, bytes) || ftruncate(fd, static_cast<off_t>(bytes.size())) != 0 ||
        (options.flushed && fsync(fd) != 0)) {
        const int code = errno;
        close(fd);
        return failed(errnoText(code));
    }
    if (close(fd) != 0) return failed(errnoText(errno));
    return Through::Written;
}

} // namespace

bool writeOwnedFile(const std::string& path, const std::string& bytes, const OwnedFileOptions& options,
                    std::string* error) {
    auto fail = [&](std::string reason) {
        if (error) *error = std::move(reason);
        return false;
    };
    struct stat st{};
    if (lstat(path.c_str(), &st) != 0) {
        if (errno != ENOENT) return fail(errnoText(errno));
        return place(path, bytes, options, error);
    }
    std::string why; // what is there instead of a readable file of ours
    if (S_ISREG(st.st_mode)) {
        if (!options.keepUnreadable) return place(path, bytes, options, error);
        // O_NOFOLLOW: only what was looked at is read, never a link that took its place.
        std::string readError;
        std::optional<std::string> current;
        const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            if (errno == ENOENT) return place(path, bytes, options, error);
            readError = errnoText(errno);
        } else {
            current = foundation_detail::readRegularFile(fd, options.maxBytes, readError);
            close(fd);
        }
        if (current && reads(*current, options)) return place(path, bytes, options, error);
        why = current ? "it does not parse" : "it cannot be read (" + readError + ")";
    } else if (S_ISLNK(st.st_mode)) {
        switch (writeThroughLink(path, bytes, options, why, error)) {
        case Through::Written: return true;
        case Through::Failed: return false;
        case Through::NotOurs: break;
        }
    } else {
        why = kindOf(st.st_mode);
    }
    // What cannot be read may still be the user's only copy, and a link's target is not ours to
    // change: the entry itself goes aside in its own folder.
    std::string reason;
    auto aside = keepAside(path, &reason);
    if (!aside) return fail(why + ", and it cannot be moved aside: " + reason);
    NSLog("%s is not a readable file of this program (%s); it is kept as %s", path.c_str(), why.c_str(),
          aside->c_str());
    return place(path, bytes, options, error);
}

OwnedFileLock::OwnedFileLock(const std::string& path) {
    const std::string lockPath = path + ".lock";
    auto giveUp = [&](const std::string& reason) {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
        NSLog("Cannot lock %s (%s); it is changed without the lock", path.c_str(), reason.c_str());
    };
    // The same rule as for the file: only a regular file serves, anything else goes aside.
    struct stat st{};
    if (lstat(lockPath.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        std::string reason;
        if (auto aside = keepAside(lockPath, &reason))
            NSLog("%s is %s, not a lock file; it is kept as %s", lockPath.c_str(), kindOf(st.st_mode), aside->c_str());
    }
    fd_ = open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        giveUp(errnoText(errno));
        return;
    }
    if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        giveUp("not a regular file");
        return;
    }
    while (flock(fd_, LOCK_EX) != 0) {
        if (errno != EINTR) {
            giveUp(errnoText(errno));
            return;
        }
    }
}

OwnedFileLock::~OwnedFileLock() {
    if (fd_ >= 0) close(fd_); // releases the lock
}

namespace {

// Whether nothing in the folder was changed after cutoff. Nothing is followed; a folder that
// cannot be read through counts as young, so it stays.
bool allOlderThan(const std::string& folder, std::time_t cutoff) {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        struct stat st{};
        if (lstat(it->path().c_str(), &st) != 0 || st.st_mtime > cutoff) return false;
    }
    return !ec;
}

} // namespace

size_t removeStaleTemporaryFiles(const std::string& folder, std::chrono::seconds olderThan,
                                 const TemporaryNamesIn& ours) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return 0;
    const std::time_t cutoff = std::time(nullptr) - olderThan.count();
    struct Stale {
        std::string name;
        bool isFolder;
    };
    std::vector<Stale> stale;
    while (const dirent* item = readdir(dir)) {
        const std::string name = item->d_name;
        const std::string target = temporaryNameTarget(name);
        if (target.empty()) continue;
        struct stat st{};
        if (fstatat(dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (st.st_uid != geteuid() || st.st_mtime > cutoff) continue;
        const bool isFolder = S_ISDIR(st.st_mode);
        const auto& named = isFolder ? ours.folder : ours.file;
        if (!named || !named(target)) continue;
        if (isFolder && !allOlderThan(folder + "/" + name, cutoff)) continue;
        stale.push_back({name, isFolder});
    }
    size_t removed = 0;
    for (const Stale& entry : stale) {
        std::error_code ec;
        // remove_all removes links inside the folder, never what they point at.
        if (entry.isFolder ? std::filesystem::remove_all(folder + "/" + entry.name, ec) > 0 && !ec
                           : unlinkat(dirfd(dir), entry.name.c_str(), 0) == 0)
            ++removed;
    }
    closedir(dir);
    if (removed > 0)
        NSLog("Removed %zu temporary %s a stopped run left in %s", removed, removed == 1 ? "file" : "files",
              folder.c_str());
    return removed;
}
