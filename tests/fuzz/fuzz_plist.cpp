// Property-list reader under arbitrary bytes: it must never crash, and whatever it accepts must
// write back and read again to an equal value.
#include "platform/foundation/NSLog.h"
#include "platform/foundation/PropertyList.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    NSObjectPtr value = NSPropertyListSerialization::propertyListFromXML(bytes, &error);
    if (!value) {
        if (error.empty()) std::abort(); // a refusal always says why
        return 0;
    }
    auto xml = NSPropertyListSerialization::XMLFromPropertyList(*value, &error);
    if (!xml) {
        std::fprintf(stderr, "read but cannot write: %s\n", error.c_str());
        std::abort();
    }
    NSObjectPtr again = NSPropertyListSerialization::propertyListFromXML(*xml, &error);
    if (!again || !value->isEqual(*again)) {
        std::fprintf(stderr, "round trip changed the value: %s\n", error.c_str());
        std::abort();
    }
    return 0;
}
