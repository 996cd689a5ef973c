#pragma once
// User defaults: a dictionary of property-list values kept in
// applicationConfigDirectory()/UserDefaults.plist, loaded when the shared instance is made and
// written by synchronize() (and at exit when something changed), as a file the program owns
// (OwnedFiles.h). A file that cannot be read starts the defaults empty with a log line, and is
// left alone until the next write, which moves it aside (UserDefaults.plist.unreadable-<date>-
// <time>, logged) rather than replace it. A link is written through only to a readable file.
// Several processes may share the file: synchronize() reads it again under the file's lock and
// writes this instance's changes over what is there, so no process loses another's keys.
//
//   auto defaults = NSUserDefaults::standardUserDefaults();
//   if (!defaults->boolForKey("everLaunched")) defaults->setBool_forKey(true, "everLaunched");
//   defaults->synchronize();
// Safe to use from any thread.
#include "platform/foundation/NSTypes.h"

#include <map>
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

    // Writes the file when something changed since the last write: the file as it is now, with
    // this instance's changes laid over it; the instance then holds what was written. False
    // (with a log line) when the write failed; the changes are kept for the next attempt.
    bool synchronize();

    std::shared_ptr<NSDictionary> dictionaryRepresentation() const;
    const std::string& filePath() const { return path_; }
    std::string description() const override { return "<NSUserDefaults " + path_ + ">"; }

private:
    void load();

    const std::string path_;
    mutable std::mutex mutex_;
    std::shared_ptr<NSDictionary> values_;
    // Keys set or removed (nullptr) since the last write.
    std::map<std::string, NSObjectPtr> changes_;
};
