#pragma once
// A private home for one test of the outside components: PELLORA_HOME points at a scratch folder,
// the resources folder is a scratch one with an Info.plist of the test's choosing, and the
// user's settings file can be written. Everything is put back afterwards.
#include "platform/components/ComponentSettings.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"
#include "tests/platform/foundation/FoundationTestSupport.h"

#include <filesystem>
#include <fstream>
#include <string>

class ComponentHome {
public:
    ComponentHome() : env_("PELLORA_HOME", home_.path()) {
        std::filesystem::create_directories(resources());
        NSBundle::mainBundle().setResourcePath(resources());
        ComponentSettings::shared().reload();
    }
    ~ComponentHome() {
        NSBundle::mainBundle().setResourcePath("");
        ComponentSettings::shared().reload();
    }
    ComponentHome(const ComponentHome&) = delete;
    ComponentHome& operator=(const ComponentHome&) = delete;

    std::string resources() const { return home_ / "resources"; }
    const ScratchFolder& folder() const { return home_; }

    // Writes the shipped settings (resources/Info.plist) or the user's (config/Settings.plist).
    void writeInfoPlist(const NSDictionary& values) { write(resources() + "/Info.plist", values); }
    void writeUserSettings(const NSDictionary& values) { write(ComponentSettings::userSettingsPath(), values); }
    void writeRaw(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
        ComponentSettings::shared().reload();
    }

private:
    void write(const std::string& path, const NSDictionary& values) {
        if (!NSPropertyListSerialization::writeToFile_atomically(values, path, true))
            throw std::runtime_error("cannot write " + path);
        ComponentSettings::shared().reload();
    }

    ScratchFolder home_;
    ScopedEnv env_;
};

inline std::shared_ptr<NSString> str(const std::string& text) { return NSString::stringWithString(text); }
inline std::shared_ptr<NSDictionary> dict(std::initializer_list<std::pair<const std::string, NSObjectPtr>> entries) {
    return std::make_shared<NSDictionary>(entries);
}
