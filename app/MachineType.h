#pragma once
// The device's model name from its hardware identifier (the machine field of uname), for the
// picture conversions that depend on the camera. Keeps no state.
#include "platform/foundation/NSObject.h"

#include <string>

class MachineType : public NSObject {
public:
    // The model name of this device, or "new apple machine" for an identifier the table lacks.
    // Logs "platform: <identifier>", and a line of its own for an unknown one.
    static std::string machineType();
    // The same for a given identifier.
    static std::string machineTypeForIdentifier(const std::string& identifier);

    std::string description() const override { return "<MachineType>"; }
};
