#include "platform/foundation/NSUserDefaults.h"

#include "platform/foundation/NSException.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/ProcessState.h"
#include "platform/foundation/PropertyList.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <strings.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* kFileName = "UserDefaults.plist";

std::mutex& standardMutex() {
    static auto* m = new std::mutex();
    return *m;
}

std::shared_ptr<NSUserDefaults>& standardInstance() {
    static auto* instance = new std::shared_ptr<NSUserDefaults>();
    return *instance;
}

void synchronizeAtExit() {
    std::shared_ptr<NSUserDefaults> defaults;
    {
        std::lock_guard<std::mutex> lock(standardMutex());
        defaults = standardInstance();
    }
    if (defaults) defaults->synchronize();
}

std::string parentFolder(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a chain of symbolic links at path ends in (path itself when it is none), so a write
// replaces the file the user linked to, not the link. Gives up on a loop after 40 links.
std::string linkTarget(const std::string& path) {
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(current, ec)) return current;
        const fs::path target = fs::read_symlink(current, ec);
        if (ec) return current;
        current = target.is_absolute() ? target.string() : (fs::path(parentFolder(current)) / target).string();
    }
    return current;
}

// Renames the file to a name beside it that says it could not be read, with the time; the new
// name, or nullopt (error set) when the move failed.
std::optional<std::string> moveAside(const std::string& path, std::string& error) {
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    for (int n = 1; n < 100; ++n) {
        std::string aside = path + ".unreadable-" + stamp + (n > 1 ? "-" + std::to_string(n) : "");
        std::error_code ec;
        if (fs::exists(fs::symlink_status(aside, ec))) continue;
        if (std::rename(path.c_str(), aside.c_str()) == 0) return aside;
        error = std::error_code(errno, std::generic_category()).message();
        return std::nullopt;
    }
    error = "no free name beside it";
    return std::nullopt;
}

} // namespace

std::shared_ptr<NSUserDefaults> NSUserDefaults::standardUserDefaults() {
    std::lock_guard<std::mutex> lock(standardMutex());
    auto& instance = standardInstance();
    if (!instance) {
        static bool registered = false;
        if (!registered) {
            registered = true;
            std::atexit(synchronizeAtExit);
            ProcessStateAddReset(NSUserDefaults::resetStandardUserDefaults);
        }
        instance = std::make_shared<NSUserDefaults>(applicationConfigDirectory() + "/" + kFileName);
    }
    return instance;
}

void NSUserDefaults::resetStandardUserDefaults() {
    std::shared_ptr<NSUserDefaults> old;
    {
        std::lock_guard<std::mutex> lock(standardMutex());
        old.swap(standardInstance());
    }
    if (old) old->synchronize();
}

NSUserDefaults::NSUserDefaults(std::string filePath)
    : path_(std::move(filePath)), values_(std::make_shared<NSDictionary>()) {
    load();
}

void NSUserDefaults::load() {
    std::string error;
    bool missing = false;
    auto bytes = readFileContents(path_, &error, &missing);
    if (!bytes) {
        if (!missing) {
            NSLog("Cannot read the user defaults %s (%s); starting with empty defaults",
                  path_.c_str(), error.c_str());
            unreadable_ = true;
        }
        return;
    }
    NSObjectPtr root = NSPropertyListSerialization::propertyListFromXML(*bytes, &error);
    auto dict = std::dynamic_pointer_cast<NSDictionary>(root);
    if (!dict) {
        NSLog("The user defaults %s are corrupt (%s); starting with empty defaults",
              path_.c_str(), root ? "not a dictionary" : error.c_str());
        unreadable_ = true;
        return;
    }
    values_ = std::move(dict);
}

NSObjectPtr NSUserDefaults::objectForKey(const std::string& key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return NSPropertyListSerialization::deepCopy(values_->objectForKey(key));
}

bool NSUserDefaults::boolForKey(const std::string& key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    NSObjectPtr value = values_->objectForKey(key);
    if (auto number = std::dynamic_pointer_cast<NSNumber>(value)) return number->boolValue();
    if (auto string = std::dynamic_pointer_cast<NSString>(value)) {
        const std::string& s = string->string();
        if (strcasecmp(s.c_str(), "yes") == 0 || strcasecmp(s.c_str(), "true") == 0) return true;
        return std::strtoll(s.c_str(), nullptr, 10) != 0;
    }
    return false;
}

int64_t NSUserDefaults::integerForKey(const std::string& key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    NSObjectPtr value = values_->objectForKey(key);
    if (auto number = std::dynamic_pointer_cast<NSNumber>(value)) return number->integerValue();
    if (auto string = std::dynamic_pointer_cast<NSString>(value))
        return std::strtoll(string->string().c_str(), nullptr, 10); // saturates on overflow
    return 0;
}

std::optional<std::string> NSUserDefaults::stringForKey(const std::string& key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    NSObjectPtr value = values_->objectForKey(key);
    if (auto string = std::dynamic_pointer_cast<NSString>(value)) return string->string();
    if (auto number = std::dynamic_pointer_cast<NSNumber>(value)) return number->description();
    return std::nullopt;
}

void NSUserDefaults::setObject_forKey(NSObjectPtr value, const std::string& key) {
    if (!value) {
        removeObjectForKey(key);
        return;
    }
    NSObjectPtr copy = NSPropertyListSerialization::deepCopy(value);
    if (!copy || !NSPropertyListSerialization::propertyListIsValid(*copy))
        throw NSException(NSInvalidArgumentException,
                          "user defaults take property-list values only (key \"" + key + "\")");
    std::lock_guard<std::mutex> lock(mutex_);
    values_->setObject_forKey(std::move(copy), key);
    dirty_ = true;
}

void NSUserDefaults::setBool_forKey(bool value, const std::string& key) {
    setObject_forKey(NSNumber::numberWithBool(value), key);
}

void NSUserDefaults::setInteger_forKey(int64_t value, const std::string& key) {
    setObject_forKey(NSNumber::numberWithInteger(value), key);
}

void NSUserDefaults::removeObjectForKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!values_->objectForKey(key)) return;
    values_->removeObjectForKey(key);
    dirty_ = true;
}

bool NSUserDefaults::synchronize() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!dirty_) return true;
    std::string error;
    auto xml = NSPropertyListSerialization::XMLFromPropertyList(*values_, &error);
    const std::string target = linkTarget(path_);
    if (xml && !createDirectoryAtPath(parentFolder(target), 0700)) error = std::error_code(errno, std::generic_category()).message();
    // What could not be read may still be the user's only copy: it is kept, under another name.
    if (xml && error.empty() && unreadable_ && ::access(target.c_str(), F_OK) == 0) {
        if (auto aside = moveAside(target, error)) {
            NSLog("The user defaults %s could not be read; they are kept as %s", target.c_str(), aside->c_str());
            unreadable_ = false;
        } else {
            error = "the unreadable file there could not be moved aside (" + error + ")";
        }
    }
    // The defaults are the user's own: readable by nobody else.
    if (xml && error.empty() && writeFileContents(target, *xml, true, 0600, &error)) {
        dirty_ = false;
        unreadable_ = false;
        return true;
    }
    NSLog("Cannot save the user defaults to %s: %s", target.c_str(), error.c_str());
    return false;
}

std::shared_ptr<NSDictionary> NSUserDefaults::dictionaryRepresentation() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::static_pointer_cast<NSDictionary>(NSPropertyListSerialization::deepCopy(values_));
}
