#pragma once
// Settings of the outside components: application keys, secrets, addresses and the small
// configuration each local component needs.
//
// They are read from the resources' Info.plist, with the user's settings file laid over it
// (<config folder>/Settings.plist, see Paths.h): a value there replaces the shipped one, and
// dictionaries present in both are merged key by key. So a deployment keeps its real keys out of
// the shipped resources and in a file private to the user.
//
//   ComponentSettings& s = ComponentSettings::shared();
//   std::string key = s.stringForKeyPath("UsageStatistics.AppKey");   // "" when absent
//
// Values are secrets: nothing here logs them, and callers must not either. A missing or malformed
// file counts as empty (with a log line naming the file, never its content).
#include "platform/foundation/NSTypes.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class ComponentSettings {
public:
    static ComponentSettings& shared();

    // Reads both files again on the next lookup (after either changed, or the resources or the
    // config folder moved).
    void reload();

    // The value at a dotted path of dictionary keys; nullptr when any step is absent.
    NSObjectPtr objectForKeyPath(const std::string& keyPath);
    // The string at the path; "" when absent or not a string.
    std::string stringForKeyPath(const std::string& keyPath);
    // The dictionary at the path; an empty one when absent or not a dictionary.
    std::shared_ptr<NSDictionary> dictionaryForKeyPath(const std::string& keyPath);

    static std::string userSettingsPath();

private:
    ComponentSettings() = default;
    void loadLocked();

    std::mutex mutex_;
    bool loaded_ = false;
    std::shared_ptr<NSDictionary> merged_;
};

// The forms that keys and secrets take.
enum class KeyCharset { Digits, HexDigits, LettersAndDigits };

// True when value has exactly length characters, all of the charset (ASCII only).
bool isKeyOfForm(const std::string& value, size_t length, KeyCharset charset);

// Compares two dotted version numbers ("1.10" > "1.9"; missing parts count as 0). Returns -1, 0
// or 1; nullopt when either is not a dotted list of decimal numbers.
std::optional<int> compareVersionNumbers(const std::string& a, const std::string& b);
