/*
 * Keeps a string-keyed dictionary of property-list values in memory, read once from an XML file
 * when an instance is built, and records each key set or removed since the last write in changes_.
 * Reads and writes work under the instance mutex. Getters hand out deep copies or converted
 * scalars, and setters store deep copies. synchronize() re-reads the file under a lock file, lays
 * the recorded changes over it and writes the result as an owned file. A process-wide shared
 * instance is made lazily, written back at exit and on reset, and can be forgotten so that it is
 * built again.
 */
#include "platform/foundation/NSUserDefaults.h"

#include "platform/foundation/Internal.h"
#include "platform/foundation/NSException.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/OwnedFiles.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/ProcessState.h"
#include "platform/foundation/PropertyList.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <strings.h>
#include <system_error>
#include <unistd.h>

namespace {

constexpr const char* kFileName = "UserDefaults.plist";

std::mutex& standardMutex() {
    // Allocated and never destroyed, so the exit handler can still lock it whatever order static
    // destructors run in.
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
        // The instance is taken under the lock but written outside it, so a slow write does not
        // block standardUserDefaults().
        std::lock_guard<std::mutex> lock(standardMutex());
        defaults = standardInstance();
    }
    if (defaults) defaults->synchronize();
}

std::shared_ptr<NSDictionary> dictionaryFromXML(std::string_view bytes, std::string* error = nullptr) {
    NSObjectPtr root = NSPropertyListSerialization::propertyListFromXML(bytes, error);
    auto dict = std::dynamic_pointer_cast<NSDictionary>(root);
    // A parse failure keeps the parser's own error; a root of another kind becomes "not a
    // dictionary" and also gives nullptr.
    if (root && !dict && error) *error = "not a dictionary";
    return dict;
}

} // namespace

std::shared_ptr<NSUserDefaults> NSUserDefaults::standardUserDefaults() {
    std::lock_guard<std::mutex> lock(standardMutex());
    auto& instance = standardInstance();
    if (!instance) {
        // After a reset the instance is built again, but the exit handler and reset hook are
        // registered only the first time.
        static bool registered = false;
        if (!registered) {
            registered = true;
            std::atexit(synchronizeAtExit);
            ProcessStateAddReset(NSUserDefaults::resetStandardUserDefaults);
        }
        // Built while standardMutex is held, so the file is read once even when threads race to
        // the first call.
        instance = std::make_shared<NSUserDefaults>(applicationConfigDirectory() + "/" + kFileName);
    }
    return instance;
}

void NSUserDefaults::resetStandardUserDefaults() {
    std::shared_ptr<NSUserDefaults> old;
    {
        std::lock_guard<std::mutex> lock(standardMutex());
        // The slot is emptied under the lock, and the old instance is written afterwards, outside
        // it.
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
        // A missing file is the normal first run and is not logged; on every failure values_ stays
        // the empty dictionary from the constructor.
        if (!missing)
            NSLog("Cannot read the user defaults %s (%s); starting with empty defaults", path_.c_str(), error.c_str());
        return;
    }
    auto dict = dictionaryFromXML(*bytes, &error);
    if (!dict) {
        NSLog("The user defaults %s are corrupt (%s); starting with empty defaults", path_.c_str(), error.c_str());
        return;
    }
    values_ = std::move(dict);
}

NSObjectPtr NSUserDefaults::objectForKey(const std::string& key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // A deep copy, so a caller that changes the result does not change the stored defaults.
    return NSPropertyListSerialization::deepCopy(values_->objectForKey(key));
}

bool NSUserDefaults::boolForKey(const std::string& key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    NSObjectPtr value = values_->objectForKey(key);
    if (auto number = std::dynamic_pointer_cast<NSNumber>(value)) return number->boolValue();
    if (auto string = std::dynamic_pointer_cast<NSString>(value)) {
        const std::string& s = string->string();
        // "YES" and "true" match in any case; other strings go by their leading number, so "12abc"
        // is true and "no" or "" is false.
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
    // Numbers convert through description(), so a boolean true gives "1".
    if (auto number = std::dynamic_pointer_cast<NSNumber>(value)) return number->description();
    return std::nullopt;
}

void NSUserDefaults::setObject_forKey(NSObjectPtr value, const std::string& key) {
    if (!value) {
        removeObjectForKey(key);
        return;
    }
    // Copied and checked before the lock is taken; a refused value throws and changes nothing.
    NSObjectPtr copy = NSPropertyListSerialization::deepCopy(value);
    if (!copy || !NSPropertyListSerialization::propertyListIsValid(*copy))
        throw NSException(NSInvalidArgumentException,
                          "user defaults take property-list values only (key \"" + key + "\")");
    std::lock_guard<std::mutex> lock(mutex_);
    values_->setObject_forKey(copy, key);
    // The same copy goes into changes_, so synchronize() writes exactly what values_ holds for
    // this key.
    changes_[key] = std::move(copy);
}

void NSUserDefaults::setBool_forKey(bool value, const std::string& key) {
    setObject_forKey(NSNumber::numberWithBool(value), key);
}

void NSUserDefaults::setInteger_forKey(int64_t value, const std::string& key) {
    setObject_forKey(NSNumber::numberWithInteger(value), key);
}

void NSUserDefaults::removeObjectForKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Removing an absent key records no change, so it alone never causes a write.
    if (!values_->objectForKey(key)) return;
    values_->removeObjectForKey(key);
    // nullptr marks a removal for synchronize() to apply to the file.
    changes_[key] = nullptr;
}

bool NSUserDefaults::synchronize() {
    // The mutex is held through the whole write, so no setter can change changes_ between the
    // merge and clear().
    std::lock_guard<std::mutex> lock(mutex_);
    if (changes_.empty()) return true;
    std::string error;
    if (createDirectoryAtPath(foundation_detail::parentFolder(path_), 0700)) {
        OwnedFileLock fileLock(path_);
        // Another process may have written since this one read: its keys stay, ours go on top.
        // Without a readable file, this instance's own values are what there is.
        auto bytes = readFileContents(path_);
        auto values = bytes ? dictionaryFromXML(*bytes) : nullptr;
        // When the file is gone or is not a dictionary, this instance's own values are the base
        // for the merge.
        if (!values) values = values_->copy();
        for (const auto& [key, value] : changes_) {
            if (value) values->setObject_forKey(value, key);
            else values->removeObjectForKey(key);
        }
        OwnedFileOptions options;
        options.mode = 0600; // the defaults are the user's own: readable by nobody else
        // writeOwnedFile uses this to decide whether the file already there is one of ours; a file
        // that fails the test is moved aside, not overwritten.
        options.isReadable = [](std::string_view bytes) { return dictionaryFromXML(bytes) != nullptr; };
        auto xml = NSPropertyListSerialization::XMLFromPropertyList(*values, &error);
        if (xml && writeOwnedFile(path_, *xml, options, &error)) {
            // On success the merged dictionary becomes values_, so keys written by other processes
            // become visible here; on failure changes_ is kept and the next call tries again.
            values_ = std::move(values);
            changes_.clear();
            return true;
        }
    } else {
        error = foundation_detail::errnoText(errno);
    }
    NSLog("Cannot save the user defaults to %s: %s", path_.c_str(), error.c_str());
    return false;
}

std::shared_ptr<NSDictionary> NSUserDefaults::dictionaryRepresentation() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // The static cast holds because values_ is always a dictionary.
    return std::static_pointer_cast<NSDictionary>(NSPropertyListSerialization::deepCopy(values_));
}
