#pragma once
// The application's resources folder and its localized string tables.
//
// Resources live in one folder: the one given to setResourcePath, else $PELLORA_RESOURCES, else
// the one beside the running program (resourcePathBesideProgram of /proc/self/exe). Everything
// that reads resources (string tables, pictures, Info.plist) asks resourcePath. String tables are
// <resources>/<language>.lproj/<table>.strings ("Localizable" when no table is named),
// language "en" or "zh-Hans": the first of $PELLORA_LANG, $LC_ALL, $LC_MESSAGES and $LANG that
// is set and not empty; a value starting with "zh" gives zh-Hans, anything else en. A language
// without a folder of its own uses en's. Tables are read once and kept.
//
//   label->setText(NSLocalizedString("ProcessSymbol"));   // the key itself when absent
#include <map>
#include <mutex>
#include <string>
#include <vector>

class NSBundle {
public:
    static NSBundle& mainBundle();

    std::string resourcePath() const;
    // "" returns to the default. Forgets the tables read so far.
    void setResourcePath(const std::string& path);

    // share/pellora/resources in the parent of the program's folder, as installed
    // (PREFIX/bin/pellora, PREFIX/share/pellora/resources); failing that, in the parent of each
    // folder further up, so programs deeper in a build tree find the build tree's link to the
    // source tree's resources. When there is none: the installed place, which does not exist.
    static std::string resourcePathBesideProgram(const std::string& programPath);

    // Whether resourcePath holds the resources (their Info.plist). When not, why says what is
    // missing and where it looked: the folder set, PELLORA_RESOURCES, or beside the program.
    bool hasResources(std::string* why = nullptr) const;

    // "en" or "zh-Hans", from the environment now.
    static std::string preferredLocalization();
    // The setting that chose it, as NAME=VALUE ("LANG=zh_CN.UTF-8"); "" when none is set.
    static std::string preferredLocalizationSetting();

    // The text for key in the table; when absent, value if it is not empty, else the key.
    std::string localizedStringForKey_value_table(const std::string& key, const std::string& value,
                                                  const std::string& table = "");

    // Forgets the tables read so far (after the language or the files changed).
    void reloadStringTables();

private:
    NSBundle() = default;
    const std::map<std::string, std::string>& tableLocked(const std::string& language,
                                                          const std::string& table);

    mutable std::mutex mutex_;
    std::string resourcePath_;
    // language + '/' + table -> entries; a broken or missing table is kept as an empty one.
    std::map<std::string, std::map<std::string, std::string>> tables_;
};

// The text of key in the default table, or the key itself. The comment is for translators.
std::string NSLocalizedString(const std::string& key, const std::string& comment = "");

// The text of key in the default table, or value (the English text) when the table has none: the
// platform's own captions read right even with a table missing.
std::string localizedText(const std::string& key, const std::string& value);

// The same, with each "%@" of the text replaced by the next argument in turn ("%@" left over when
// the arguments run out). No printf: a string table is outside input.
//   localizedText("ShareTipShared", "Shared to %@", {name})
std::string localizedText(const std::string& key, const std::string& value, const std::vector<std::string>& arguments);
