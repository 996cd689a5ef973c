/*
 * Works out where the program keeps its folders, from PELLORA_HOME, the XDG variables and HOME or
 * the password entry, and gives the careful readers and writers the rest of the program uses. A
 * read looks at a path with stat before opening it, then checks the open descriptor again and caps
 * the size while reading. A write makes a temporary file beside the target under
 * temporaryNameTemplate's name, sets its mode and fills it. It then either renames it over the
 * target or moves it to the first free numbered name without replacing anything. isTemporaryName
 * and temporaryNameTarget undo the template, so that a later run can recognise what an earlier one
 * left.
 */
#include "platform/foundation/Paths.h"

#include "platform/foundation/Internal.h"
#include "platform/foundation/NSLog.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

// Every temporary name carries this value, and isTemporaryName and temporaryNameTarget measure
// their suffix from it. Files left with a different value would no longer match.
constexpr const char* kApplicationFolder = "pellora";

using foundation_detail::errnoText;

// An environment value usable as a folder: XDG says relative paths are to be ignored.
std::optional<std::string> absoluteEnv(const char* name) {
    const char* value = std::getenv(name);
    // A null value, an empty one or a relative one counts as unset. Trailing slashes are trimmed,
    // but a lone "/" stays: "/home/a//" gives "/home/a".
    if (!value || value[0] != '/') return std::nullopt;
    std::string path(value);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string homeDirectory() {
    if (auto home = absoluteEnv("HOME")) return *home;
    // getpwuid_r puts the entry's strings in this buffer. If it is too small the call fails
    // (ERANGE) and the root folder is used.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && found->pw_dir[0] == '/')
        return found->pw_dir;
    // This is the last resort, so the config folder would then be "/.config/pellora".
    return "/";
}

std::string ensured(std::string path) {
    // A failure is only logged; the path is returned whether or not the folder exists.
    if (!createDirectoryAtPath(path, 0700))
        NSLog("Cannot create the folder %s: %s", path.c_str(), errnoText(errno).c_str());
    return path;
}

// True when path is a real folder (not a link) of ours that nobody else can enter; loosens
// nothing, but tightens the mode of a folder of ours.
bool isPrivateFolderOfOurs(const std::string& path) {
    struct stat st{};
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        return false;
    // The mode is changed only when group or other bits are set, e.g. 0755 becomes 0700. If chmod
    // fails, the folder does not count as private.
    if ((st.st_mode & 077) != 0 && chmod(path.c_str(), 0700) != 0) return false;
    return true;
}

} // namespace

bool createDirectoryAtPath(const std::string& path, mode_t mode) {
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    struct stat st{};
    // stat follows links, so a link to a folder counts as an existing folder.
    if (stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return true;
        errno = ENOTDIR;
        return false;
    }
    size_t slash = path.find_last_of('/');
    // The parent is made first by recursion on the last slash. slash > 0 stops at the root, and a
    // path with no slash is made relative to the working folder. Example: "/a/b/c" with only "/a"
    // present makes "/a/b", then "/a/b/c".
    if (slash != std::string::npos && slash > 0 &&
        !createDirectoryAtPath(path.substr(0, slash), mode))
        return false;
    // EEXIST is tolerated because another process may make the folder at the same moment. The stat
    // below still checks that what exists is a folder.
    if (mkdir(path.c_str(), mode) != 0 && errno != EEXIST) return false;
    if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    return true;
}

std::string NSTemporaryDirectory() {
    if (auto home = absoluteEnv("PELLORA_HOME")) {
        std::string path = ensured(*home + "/tmp");
        // Under PELLORA_HOME a folder that is not private is only logged, and it is still used.
        if (!isPrivateFolderOfOurs(path))
            NSLog("The temporary folder %s is not private to this user", path.c_str());
        return path;
    }
    std::string base = absoluteEnv("TMPDIR").value_or("/tmp");
    // With uid 1000 and TMPDIR unset this gives "/tmp/pellora-1000".
    std::string path = base + "/" + kApplicationFolder + "-" + std::to_string(geteuid());
    if (mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) {
        if (isPrivateFolderOfOurs(path)) return path;
    }
    // Someone else holds that name (or it is a link): make a fresh private folder, once.
    static std::mutex mutex;
    static std::string fallback;
    std::lock_guard<std::mutex> lock(mutex);
    // The cached fallback is checked again on every call; if it was removed or changed, a new one
    // is made.
    if (fallback.empty() || !isPrivateFolderOfOurs(fallback)) {
        std::string pattern = path + "-XXXXXX";
        if (mkdtemp(pattern.data())) {
            NSLog("The temporary folder %s is not private to this user; using %s", path.c_str(),
                  pattern.c_str());
            fallback = pattern;
        } else {
            NSLog("Cannot create a private temporary folder in %s: %s", base.c_str(),
                  errnoText(errno).c_str());
            // When no fallback can be made, the shared name is returned anyway and the problem is
            // only logged.
            return path;
        }
    }
    return fallback;
}

std::string applicationDataDirectory() {
    if (auto home = absoluteEnv("PELLORA_HOME")) return ensured(*home + "/data");
    std::string base = absoluteEnv("XDG_DATA_HOME").value_or(homeDirectory() + "/.local/share");
    return ensured(base + "/" + kApplicationFolder);
}

std::string applicationConfigDirectory() {
    if (auto home = absoluteEnv("PELLORA_HOME")) return ensured(*home + "/config");
    std::string base = absoluteEnv("XDG_CONFIG_HOME").value_or(homeDirectory() + "/.config");
    return ensured(base + "/" + kApplicationFolder);
}

std::string userCacheDirectory() {
    // This returns the cache root itself: it is neither created nor given the program's folder
    // name.
    if (auto home = absoluteEnv("PELLORA_HOME")) return *home + "/cache";
    return absoluteEnv("XDG_CACHE_HOME").value_or(homeDirectory() + "/.cache");
}

std::string applicationFolderName() { return kApplicationFolder; }

std::string temporaryNameTemplate(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // "/d/a.png" gives "/d/.a.png.pellora-XXXXXX"; a path without a slash gives a relative name.
    return folder + "." + name + "." + kApplicationFolder + "-XXXXXX";
}

bool isTemporaryName(const std::string& name) {
    const std::string marker = std::string(".") + kApplicationFolder + "-";
    constexpr size_t kRandom = 6;
    // The shortest accepted name is 17 characters: the leading dot, one name character,
    // ".pellora-" (9) and six random characters.
    if (name.size() < 2 + marker.size() + kRandom || name[0] != '.') return false;
    const size_t at = name.size() - kRandom - marker.size();
    if (name.compare(at, marker.size(), marker) != 0) return false;
    for (size_t i = name.size() - kRandom; i < name.size(); ++i) {
        const char c = name[i];
        // Only ASCII letters and digits count as random characters, so a name a person ended with
        // other characters does not match.
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

std::string temporaryNameTarget(const std::string& name) {
    if (!isTemporaryName(name)) return {};
    // "." + name + "." + the folder + "-" + six random characters
    const size_t suffix = 1 + std::string_view(kApplicationFolder).size() + 1 + 6;
    // The suffix is 1 + 7 + 1 + 6 = 15. For ".a.png.pellora-Xy12ab" (21 characters) this gives
    // substr(1, 5), which is "a.png".
    return name.substr(1, name.size() - 1 - suffix);
}

std::optional<std::string> readFileContents(const std::string& path, std::string* error,
                                            bool* missing, size_t maxBytes) {
    // missing is cleared first, so it is true only for an ENOENT from stat or open.
    if (missing) *missing = false;
    auto fail = [&](std::string why) -> std::optional<std::string> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    // Looked at before it is opened: opening a device can itself do something.
    struct stat st{};
    // stat follows links, so a link to a regular file reads, and a dangling link reports missing.
    if (stat(path.c_str(), &st) != 0) {
        if (missing) *missing = errno == ENOENT;
        return fail(errnoText(errno));
    }
    if (!S_ISREG(st.st_mode)) return fail("not a regular file");
    // O_NONBLOCK: should a pipe take the file's place meanwhile, opening it does not wait for a
    // writer; it is refused below.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        if (missing) *missing = errno == ENOENT;
        return fail(errnoText(errno));
    }
    std::string why;
    // readRegularFile checks the opened descriptor again, which catches a file swapped for
    // something else between stat and open.
    auto data = foundation_detail::readRegularFile(fd, maxBytes, why);
    close(fd);
    if (!data) return fail(why);
    return data;
}

namespace foundation_detail {

std::optional<std::string> readRegularFile(int fd, size_t maxBytes, std::string& error) {
    struct stat st{};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "not a regular file";
        return std::nullopt;
    }
    // This rejects early by the size fstat reported. The check inside the loop catches a file that
    // grew after the fstat.
    if (static_cast<uint64_t>(st.st_size) > maxBytes) {
        error = "file too large";
        return std::nullopt;
    }
    std::string data;
    data.reserve(static_cast<size_t>(st.st_size));
    char buffer[65536];
    for (off_t at = 0;;) {
        // pread reads at an explicit offset, so the descriptor's own position does not matter. The
        // loop ends at the first read of zero bytes.
        ssize_t n = pread(fd, buffer, sizeof buffer, at);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errnoText(errno);
            return std::nullopt;
        }
        if (n == 0) break;
        if (data.size() + static_cast<size_t>(n) > maxBytes) {
            error = "file too large";
            return std::nullopt;
        }
        data.append(buffer, static_cast<size_t>(n));
        at += n;
    }
    return data;
}

bool writeWhole(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // write may take only part of the bytes, so the loop goes on from where it stopped. EINTR
        // is retried, and other failures leave errno set for the caller. Empty bytes return true
        // without writing.
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string parentFolder(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    // "/a" gives "/", "a" gives "." and "/a/b" gives "/a".
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace foundation_detail

namespace {

using foundation_detail::writeWhole;

// Read rather than set-and-restore: umask(2) cannot be queried without changing it for every
// thread of the process.
mode_t currentUmask() {
    if (auto status = readFileContents("/proc/self/status")) {
        size_t at = status->find("\nUmask:");
        if (at != std::string::npos) {
            char* end = nullptr;
            // 7 is the length of "\nUmask:". strtol skips the tab before the value and parses it
            // as octal, e.g. "0022". If the file or the field is missing, 022 is assumed.
            long value = std::strtol(status->c_str() + at + 7, &end, 8);
            if (end != status->c_str() + at + 7 && value >= 0 && value <= 0777)
                return static_cast<mode_t>(value);
        }
    }
    return 022;
}

} // namespace

bool writeTemporaryBeside(const std::string& path, const std::string& bytes, mode_t mode, std::string* temporary,
                          std::string* error, bool flushed) {
    auto fail = [&](int code) {
        if (error) *error = errnoText(code);
        return false;
    };
    std::string name = temporaryNameTemplate(path);
    // mkostemp fills in the X's of name in place and creates the file exclusively, so afterwards
    // name holds the real path.
    int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return fail(errno);
    auto abandon = [&](int code) {
        close(fd);
        // A failed write removes its partial temporary file, so nothing is left behind.
        unlink(name.c_str());
        return fail(code);
    };
    // mkostemp makes the file 0600; give it the mode a plain create would (umask applied).
    if (fchmod(fd, mode & ~currentUmask()) != 0) return abandon(errno);
    // errno is read as the argument before abandon closes the file, so the reason reported is the
    // one from the failing write or fsync.
    if (!writeWhole(fd, bytes) || (flushed && fsync(fd) != 0)) return abandon(errno);
    // close can report a delayed write error, so its failure also discards the file.
    if (close(fd) != 0) {
        int code = errno;
        unlink(name.c_str());
        return fail(code);
    }
    *temporary = std::move(name);
    return true;
}

std::optional<std::string> moveToFreshPath(const std::string& source, const std::string& folder,
                                           const std::string& stem, const std::string& extension,
                                           std::string* error) {
    struct stat st{};
    // lstat is used so a link is moved as itself, and isFolder picks the fallback for folders.
    if (lstat(source.c_str(), &st) != 0) {
        if (error) *error = errnoText(errno);
        return std::nullopt;
    }
    const bool isFolder = S_ISDIR(st.st_mode);
    // The names tried are stem+extension, then stem-2+extension up to stem-1000+extension; for
    // stem "a" and ".png", "a.png" comes before "a-2.png".
    for (int attempt = 1; attempt <= 1000; ++attempt) {
        std::string target = folder + "/" + stem;
        if (attempt > 1) {
            target += '-';
            target += std::to_string(attempt);
        }
        target += extension;
        // With RENAME_NOREPLACE a taken name fails with EEXIST, and the loop moves on to the next
        // number.
        if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return target;
        int code = errno;
        if (code == EEXIST) continue;
        if (code != EINVAL && code != ENOSYS) {
            if (error) *error = errnoText(code);
            return std::nullopt;
        }
        // The file system cannot refuse to replace on rename: claim the name first. A new hard
        // link fails on an existing name; for a folder, an empty folder of our own is replaced.
        if (isFolder ? mkdir(target.c_str(), 0700) != 0 : link(source.c_str(), target.c_str()) != 0) {
            code = errno;
            if (code == EEXIST) continue;
            if (error) *error = errnoText(code);
            return std::nullopt;
        }
        if (isFolder ? rename(source.c_str(), target.c_str()) != 0 : unlink(source.c_str()) != 0) {
            code = errno;
            if (isFolder) rmdir(target.c_str());
            if (error) *error = errnoText(code);
            return std::nullopt;
        }
        return target;
    }
    if (error) *error = "no free name";
    return std::nullopt;
}

std::optional<std::string> writeFileContentsToFreshPath(const std::string& folder, const std::string& stem,
                                                        const std::string& extension, const std::string& bytes,
                                                        mode_t mode, std::string* error) {
    std::string temporary;
    // The temporary file is named after the first candidate name, and it is removed if no name can
    // be found for it.
    if (!writeTemporaryBeside(folder + "/" + stem + extension, bytes, mode, &temporary, error)) return std::nullopt;
    auto placed = moveToFreshPath(temporary, folder, stem, extension, error);
    if (!placed) unlink(temporary.c_str());
    return placed;
}

bool writeFileContents(const std::string& path, const std::string& bytes, bool atomically,
                       mode_t mode, std::string* error, bool flushed) {
    auto fail = [&](int code) {
        if (error) *error = errnoText(code);
        return false;
    };
    if (!atomically) {
        // Without atomically the file is truncated and written in place, so a reader can see part
        // of the content. The mode applies only when open creates the file.
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, mode);
        if (fd < 0) return fail(errno);
        bool ok = writeWhole(fd, bytes);
        // errno is kept from writeWhole before close can overwrite it.
        int code = errno;
        if (close(fd) != 0 && ok) {
            ok = false;
            code = errno;
        }
        return ok ? true : fail(code);
    }
    std::string temporary;
    if (!writeTemporaryBeside(path, bytes, mode, &temporary, error, flushed)) return false;
    // rename replaces the entry at path in one step; if path is a symbolic link, the link itself
    // is replaced. On failure the temporary file is removed.
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        int code = errno;
        unlink(temporary.c_str());
        return fail(code);
    }
    return true;
}
