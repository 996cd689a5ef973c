#pragma once
// User defaults: a dictionary of property-list values kept in
// applicationConfigDirectory()/UserDefaults.plist, loaded when the shared instance is made and
// written atomically by synchronize() (and at exit when something changed). A file that cannot
// be read starts the defaults empty with a log line, and is left alone until the next write,
// which first moves it aside (UserDefaults.plist.unreadable-<date>-<time>, logged) rather than
// replace it. A file that is a symbolic link is written through to the file it points at.
//
//   auto defaults = NSUserDefaults::standardUserDefaults();
//   if (!defaults->boolForKey("everLaunched")) defaults->setBool_forKey(true, "everLaunched");
//   defaults->synchronize();
// Safe to use from any thread.
#include "platform/foundation/NSTypes.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>

class NSUserDefaults : public NSObject {
public:
    static std::shared_ptr<NSUserDefaults> standardUserDefaults();
    // Synchronizes and forgets the shared instance; the next standardUserDefaults() reads the
    // file again (from the config folder of that moment).
    static void resetStandardUserDefaults();

    // Defaults over a file of their own, read now.
    explicit NSUserDefaults(std::string filePath);

    NSObjectPtr objectForKey(const std::string& key) const;   // a copy; nullptr when absent
    // Absent keys give NO / 0 / none. Numbers and the strings "YES", "true" or a non-zero
    // number convert as user defaults always have.
    bool boolForKey(const std::string& key) const;
    int64_t integerForKey(const std::string& key) const;
    std::optional<std::string> stringForKey(const std::string& key) const;

    // The value is copied. nullptr removes the key; a value that is not a property list throws
    // NSException (NSInvalidArgumentException).
    void setObject_forKey(NSObjectPtr value, const std::string& key);
    void setBool_forKey(bool value, const std::string& key);
    void setInteger_forKey(int64_t value, const std::string& key);
    void removeObjectForKey(const std::string& key);

    // Writes the file when something changed since the last write. False (with a log line)
    // when the write failed; the changes are kept for the next attempt.
    bool synchronize();

    std::shared_ptr<NSDictionary> dictionaryRepresentation() const;
    const std::string& filePath() const { return path_; }
    std::string description() const override { return "<NSUserDefaults " + path_ + ">"; }

private:
    void load();

    const std::string path_;
    mutable std::mutex mutex_;
    std::shared_ptr<NSDictionary> values_;
    bool dirty_ = false;
    bool unreadable_ = false; // a file is there that load() could not read
};
