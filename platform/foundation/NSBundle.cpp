/*
 * Finds the resources folder and reads localized string tables from it. A path set by the host
 * wins. Otherwise the environment variable is used, read on every call, and then a resources
 * folder found by walking up from the running program's folder, looked up once per process. Tables
 * come from the preferred language's .lproj folder, falling back to en.lproj, and are cached per
 * language and table under mutex_. setResourcePath and reloadStringTables empty that cache, so
 * later lookups read the files again.
 */
#include "platform/foundation/NSBundle.h"

#include "platform/foundation/NSLog.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/StringsFile.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// stat follows symbolic links; any failure counts as not a folder.
bool isDirectory(const std::string& path) {
    struct stat st{};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A resources folder and how it was chosen.
struct ResourceFolder {
    std::string path;
    enum class From { Set, Variable, BesideProgram, Nowhere } from;
    std::string program;  // BesideProgram and Nowhere: the running program, when known
};

// The one used when the host sets none.
ResourceFolder defaultResourceFolder() {
    // Not cached, so a change of the variable while running takes effect on the next call.
    const char* env = std::getenv("PELLORA_RESOURCES");
    if (env && *env) return {env, ResourceFolder::From::Variable, {}};
    // The program does not move while it runs: look once.
    static const ResourceFolder besideProgram = [] {
        std::error_code error;
        // Read through the Linux /proc link. A failure leaves the relative path resources and no
        // program to name.
        const fs::path program = fs::read_symlink("/proc/self/exe", error);
        if (error) {
            NSLog("Cannot find the running program (%s); set PELLORA_RESOURCES", error.message().c_str());
            return ResourceFolder{"resources", ResourceFolder::From::Nowhere, {}};
        }
        const std::string found = NSBundle::resourcePathBesideProgram(program.string());
        // A path that is not a folder is still returned, marked Nowhere, so hasResources can
        // describe it.
        return ResourceFolder{found, isDirectory(found) ? ResourceFolder::From::BesideProgram : ResourceFolder::From::Nowhere,
                             program.string()};
    }();
    return besideProgram;
}

std::string defaultResourcePath() { return defaultResourceFolder().path; }

} // namespace

NSBundle& NSBundle::mainBundle() {
    static NSBundle* bundle = new NSBundle(); // never destroyed: used until the process ends
    return *bundle;
}

std::string NSBundle::resourcePath() const {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The lock covers only the member read; the default lookup runs outside it.
        if (!resourcePath_.empty()) return resourcePath_;
    }
    return defaultResourcePath();
}

std::string NSBundle::resourcePathBesideProgram(const std::string& programPath) {
    // This is the fallback when no candidate exists. Each folder from the program's own upward is
    // tried with the share path under its parent: for /opt/app/bin/prog that is
    // /opt/app/share/..., then /opt/share/..., then /share/.... installed equals the first
    // candidate.
    const fs::path installed = fs::path(programPath).parent_path().parent_path() / "share/pellora/resources";
    for (fs::path folder = fs::path(programPath).parent_path(); !folder.empty(); folder = folder.parent_path()) {
        const fs::path candidate = folder.parent_path() / "share/pellora/resources";
        if (isDirectory(candidate)) return candidate.string();
        // The root is its own parent, so the loop would not end without this. A relative path ends
        // when its parent becomes empty.
        if (folder == folder.parent_path()) break; // the root
    }
    return installed.string();
}

bool NSBundle::hasResources(std::string* why) const {
    std::string set;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        set = resourcePath_;
    }
    const ResourceFolder folder = set.empty() ? defaultResourceFolder() : ResourceFolder{set, ResourceFolder::From::Set, {}};
    const bool isFolder = isDirectory(folder.path);
    std::error_code ec;
    // A folder counts only when it holds Info.plist.
    if (isFolder && fs::is_regular_file(fs::path(folder.path) / "Info.plist", ec)) return true;
    if (!why) return false;
    const std::string what = isFolder ? "holds no Info.plist" : "is not a folder";
    switch (folder.from) {
    // A path set by the host returns without the hint about the variable.
    case ResourceFolder::From::Set: *why = folder.path + " " + what; return false;
    case ResourceFolder::From::Variable: *why = "PELLORA_RESOURCES names " + folder.path + ", which " + what; break;
    case ResourceFolder::From::BesideProgram: *why = folder.path + ", beside the program, " + what; break;
    case ResourceFolder::From::Nowhere:
        *why = folder.program.empty() ? std::string("the running program cannot be found, nor its resources beside it")
                                      : "there is no share/pellora/resources folder beside the program " + folder.program +
                                            " (looked for " + folder.path + " and the same in each folder above)";
        break;
    }
    *why += "; set PELLORA_RESOURCES to the resources folder";
    return false;
}

void NSBundle::setResourcePath(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    resourcePath_ = path;
    // The cached tables came from the old folder.
    tables_.clear();
}

namespace {

struct LanguageVariable {
    const char* name = nullptr;  // nullptr when none is set
    const char* value = "";
};

// The variable that sets the language: ours first, then the locale variables in the order POSIX
// gives them for messages.
LanguageVariable languageVariable() {
    // The first variable with a non-empty value wins.
    for (const char* name : {"PELLORA_LANG", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return {name, value};
    }
    return {};
}

} // namespace

std::string NSBundle::preferredLocalizationSetting() {
    const LanguageVariable variable = languageVariable();
    return variable.name ? std::string(variable.name) + "=" + variable.value : std::string();
}

std::string NSBundle::preferredLocalization() {
    // There are only two localizations. Any value starting with zh, such as zh_TW.UTF-8, gives
    // zh-Hans; anything else, or no variable at all, gives en.
    return std::string_view(languageVariable().value).substr(0, 2) == "zh" ? "zh-Hans" : "en";
}

void NSBundle::reloadStringTables() {
    std::lock_guard<std::mutex> lock(mutex_);
    tables_.clear();
}

// Callers hold mutex_. The returned reference stays valid while the lock is held, since std::map
// keeps elements in place on insert, but a later clear drops it.
const std::map<std::string, std::string>& NSBundle::tableLocked(const std::string& language,
                                                              const std::string& table) {
    const std::string cacheKey = language + "/" + table;
    auto found = tables_.find(cacheKey);
    if (found != tables_.end()) return found->second;

    // The entry exists before the file is read, so a missing, unreadable or malformed table is
    // cached as empty and not read again until a reload.
    auto& entries = tables_[cacheKey];
    // Table names come from code, but keep them from leaving the language folder all the same.
    if (table.find('/') != std::string::npos || table == "." || table == "..") {
        NSLog("String table name \"%s\" is not a plain name", table.c_str());
        return entries;
    }
    std::string root = resourcePath_.empty() ? defaultResourcePath() : resourcePath_;
    std::string folder = root + "/" + language + ".lproj";
    if (!isDirectory(folder)) folder = root + "/en.lproj";
    const std::string path = folder + "/" + table + ".strings";

    std::string error;
    bool missing = false;
    auto bytes = readFileContents(path, &error, &missing);
    if (!bytes) {
        // A missing file is normal and stays silent.
        if (!missing) NSLog("Cannot read the string table %s: %s", path.c_str(), error.c_str());
        return entries;
    }
    if (auto parsed = NSStringsTableFromText(*bytes, &error)) entries = std::move(*parsed);
    else NSLog("Malformed string table %s: %s", path.c_str(), error.c_str());
    return entries;
}

std::string NSBundle::localizedStringForKey_value_table(const std::string& key,
                                                        const std::string& value,
                                                        const std::string& table) {
    // Read before locking, since it only consults environment variables.
    const std::string language = preferredLocalization();
    std::lock_guard<std::mutex> lock(mutex_);
    const auto& entries = tableLocked(language, table.empty() ? "Localizable" : table);
    auto it = entries.find(key);
    if (it != entries.end()) return it->second;
    // Example: key Title with no entry and an empty value gives Title.
    return value.empty() ? key : value;
}

std::string NSLocalizedString(const std::string& key, const std::string& /*comment*/) {
    return NSBundle::mainBundle().localizedStringForKey_value_table(key, "");
}

std::string localizedText(const std::string& key, const std::string& value) {
    return NSBundle::mainBundle().localizedStringForKey_value_table(key, value);
}

// Each %@ takes the next argument in order. The search resumes after the placeholder in the
// format, so argument text is never scanned. Example: "Open %@ in %@" with the single argument a
// gives "Open a in %@"; surplus arguments are dropped.
std::string localizedText(const std::string& key, const std::string& value, const std::vector<std::string>& arguments) {
    const std::string format = localizedText(key, value);
    std::string text;
    size_t start = 0, next = 0;
    for (size_t at = format.find("%@"); at != std::string::npos && next < arguments.size();
         at = format.find("%@", start)) {
        text.append(format, start, at - start).append(arguments[next++]);
        start = at + 2;
    }
    return text.append(format, start);
}
