/*
 * Turns the device's hardware identifier from uname into a model name by looking it up in a fixed
 * table. The lookup checks the rows in order and uses the first one that holds the identifier. An
 * unknown identifier gives "new apple machine".
 */
#include "app/MachineType.h"

#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSTypes.h"

#include <sys/utsname.h>

#include <array>
#include <initializer_list>

namespace {

// One model with all of its identifiers.
struct ModelRow {
    std::initializer_list<const char*> identifiers;
    const char* model;
};

// Compared in this order; the first row with an equal identifier gives the name.
const std::array<ModelRow, 10> kModels = {{
    {{"iPhone3,1", "iPhone3,2", "iPhone3,3"}, "iPhone 4"},
    {{"iPhone4,1"}, "iPhone 4S"},
    {{"iPhone5,1"}, "iPhone 5"},
    {{"iPod1,1"}, "iPod Touch 1G"},
    {{"iPod2,1"}, "iPod Touch 2G"},
    {{"iPod3,1"}, "iPod Touch 3G"},
    {{"iPod4,1"}, "iPod Touch 4G"},
    {{"iPad1,1", "iPad1,2"}, "iPad"},
    {{"iPad2,1", "iPad2,2", "iPad2,3", "iPad2,4", "iPad2,5"}, "iPad 2"},
    {{"iPad3,1", "iPad3,2", "iPad3,3"}, "iPad 3"},
}};

}  // namespace

std::string MachineType::machineType() {
    struct utsname systemInfo {};
    std::string identifier;
    // If uname fails, the identifier stays empty. An empty identifier matches no row and so gives
    // the fallback name.
    if (uname(&systemInfo) == 0) identifier = systemInfo.machine;
    return machineTypeForIdentifier(identifier);
}

std::string MachineType::machineTypeForIdentifier(const std::string& identifier) {
    NSString platform(identifier);
    NSLog("platform: %@", &platform);
    // For example, "iPad2,3" matches the ninth row and gives "iPad 2".
    for (const auto& row : kModels)
        for (const char* known : row.identifiers)
            if (identifier == known) return row.model;
    NSLog("Not found the machine type.............");
    return "new apple machine";
}
