/*
 * Answers lookups of dotted key paths against one dictionary: the shipped Info.plist with the
 * user's settings file merged over it. The first lookup builds that merge under mutex_ and caches
 * it. reload only clears the cache, so the next lookup reads both files again. The shared instance
 * is never destroyed, and its reload is handed to ProcessStateAddReset. The free helpers check the
 * form of a key and compare dotted version numbers.
 */
#include "platform/components/ComponentSettings.h"

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/ProcessState.h"
#include "platform/foundation/PropertyList.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <vector>

namespace {

// The dictionary a settings file holds; an empty one (with a log line) when it holds anything
// else. A missing file is quietly empty: the user's settings file is optional.
std::shared_ptr<NSDictionary> readSettingsFile(const std::string& path) {
    NSObjectPtr root = NSPropertyListSerialization::readFromFile(path);
    // A null root gives an empty dictionary with no log line; only a root of another type is
    // logged.
    if (!root) return std::make_shared<NSDictionary>();
    auto dictionary = std::dynamic_pointer_cast<NSDictionary>(root);
    if (!dictionary) {
        NSLog("Settings file %s does not hold a dictionary; it is ignored", path.c_str());
        return std::make_shared<NSDictionary>();
    }
    return dictionary;
}

// over laid onto base: dictionaries on both sides merge, anything else from over wins.
std::shared_ptr<NSDictionary> merged(const NSDictionary& base, const NSDictionary& over) {
    auto result = base.copy();
    for (const auto& [key, value] : over.entries()) {
        auto baseChild = base.objectForKeyAs<NSDictionary>(key);
        auto overChild = std::dynamic_pointer_cast<NSDictionary>(value);
        // The recursion goes as deep as dictionaries meet on both sides. Example: base {A: {x: 1,
        // y: 2}, C: 5} and over {A: {y: 3}, B: "s"} give {A: {x: 1, y: 3}, B: "s", C: 5}; a
        // dictionary in over where base holds a string simply replaces it.
        if (baseChild && overChild) {
            result->setObject_forKey(merged(*baseChild, *overChild), key);
        } else {
            result->setObject_forKey(value, key);
        }
    }
    return result;
}

} // namespace

ComponentSettings& ComponentSettings::shared() {
    // Never deleted, so the raw pointer captured by the reset callback stays valid for the whole
    // process.
    static ComponentSettings* settings = [] { // lives until the process ends
        auto* made = new ComponentSettings();
        ProcessStateAddReset([made] { made->reload(); });
        return made;
    }();
    return *settings;
}

std::string ComponentSettings::userSettingsPath() { return applicationConfigDirectory() + "/Settings.plist"; }

void ComponentSettings::reload() {
    std::lock_guard<std::mutex> lock(mutex_);
    loaded_ = false;
    merged_.reset();
}

// Must be called with mutex_ held. The user's file is passed as over, so its values win.
void ComponentSettings::loadLocked() {
    if (loaded_) return;
    auto shipped = readSettingsFile(NSBundle::mainBundle().resourcePath() + "/Info.plist");
    auto user = readSettingsFile(userSettingsPath());
    merged_ = merged(*shipped, *user);
    loaded_ = true;
}

NSObjectPtr ComponentSettings::objectForKeyPath(const std::string& keyPath) {
    std::lock_guard<std::mutex> lock(mutex_);
    loadLocked();
    NSObjectPtr node = merged_;
    size_t start = 0;
    while (node) {
        auto dictionary = std::dynamic_pointer_cast<NSDictionary>(node);
        if (!dictionary) return nullptr;
        const size_t dot = keyPath.find('.', start);
        // A count of npos makes substr take the rest of the path. Example
        // "UsageStatistics.AppKey": the first pass finds the dot at 15 and looks up
        // "UsageStatistics", start becomes 16, and the second pass finds no dot, looks up "AppKey"
        // and returns it. A step landing on a non-dictionary returns nullptr, and a missing key
        // ends the loop with nullptr.
        node = dictionary->objectForKey(keyPath.substr(start, dot == std::string::npos ? dot : dot - start));
        if (dot == std::string::npos) return node;
        start = dot + 1;
    }
    return nullptr;
}

std::string ComponentSettings::stringForKeyPath(const std::string& keyPath) {
    auto value = std::dynamic_pointer_cast<NSString>(objectForKeyPath(keyPath));
    return value ? value->string() : std::string();
}

std::shared_ptr<NSDictionary> ComponentSettings::dictionaryForKeyPath(const std::string& keyPath) {
    auto value = std::dynamic_pointer_cast<NSDictionary>(objectForKeyPath(keyPath));
    return value ? value : std::make_shared<NSDictionary>();
}

bool isKeyOfForm(const std::string& value, size_t length, KeyCharset charset) {
    if (value.size() != length) return false;
    for (unsigned char c : value) {
        const bool ok = charset == KeyCharset::Digits      ? std::isdigit(c) != 0
                        : charset == KeyCharset::HexDigits ? std::isxdigit(c) != 0
                                                           : std::isalnum(c) != 0;
        // The unsigned char keeps the ctype calls defined for high bytes, and the 0x80 test
        // refuses them even where the locale counts them as letters. Example: ("1a2F", 4,
        // HexDigits) is true, ("1a2G", 4, HexDigits) false.
        if (!ok || c >= 0x80) return false;
    }
    return true;
}

std::optional<int> compareVersionNumbers(const std::string& a, const std::string& b) {
    auto parse = [](const std::string& text) -> std::optional<std::vector<unsigned long long>> {
        std::vector<unsigned long long> parts;
        if (text.empty()) return std::nullopt;
        unsigned long long part = 0;
        bool digits = false;
        for (char c : text) {
            if (c == '.') {
                if (!digits) return std::nullopt;
                parts.push_back(part);
                part = 0;
                digits = false;
            } else if (c >= '0' && c <= '9') {
                // Refuses a part before part * 10 + 9 could overflow, so a too-long number gives
                // nullopt instead of wrapping.
                if (part > (std::numeric_limits<unsigned long long>::max() - 9) / 10) return std::nullopt;
                part = part * 10 + static_cast<unsigned>(c - '0');
                digits = true;
            } else {
                return std::nullopt;
            }
        }
        if (!digits) return std::nullopt;
        parts.push_back(part);
        return parts;
    };
    auto pa = parse(a);
    auto pb = parse(b);
    if (!pa || !pb) return std::nullopt;
    const size_t n = std::max(pa->size(), pb->size());
    for (size_t i = 0; i < n; ++i) {
        // The shorter list counts as padded with zeros: "1.0" against "1" gives 0, and "1.10"
        // against "1.9" gives 1 at the second part.
        const unsigned long long x = i < pa->size() ? (*pa)[i] : 0;
        const unsigned long long y = i < pb->size() ? (*pb)[i] : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}
