// Property-list reader under arbitrary bytes: it must never crash, and whatever it accepts must
// write back and read again: to an equal value where the input can hold nothing XML 1.0 forbids
// (the writer leaves such characters out), and what was read back goes round once more unchanged.
#include "platform/foundation/NSLog.h"
#include "platform/foundation/PropertyList.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

// True when the bytes may stand for a character XML 1.0 forbids: a control byte other than tab,
// line feed and carriage return (UTF-16 text is full of them), a character reference, or U+FFFE
// or U+FFFF in UTF-8.
bool mayHoldForbiddenCharacters(std::string_view bytes) {
    for (unsigned char c : bytes)
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return true;
    return bytes.find("&#") != std::string_view::npos || bytes.find("\xEF\xBF\xBE") != std::string_view::npos ||
           bytes.find("\xEF\xBF\xBF") != std::string_view::npos;
}

} // namespace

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
        // Two keys that differ only by characters the writer leaves out would become one.
        if (mayHoldForbiddenCharacters(bytes)) return 0;
        std::fprintf(stderr, "read but cannot write: %s\n", error.c_str());
        std::abort();
    }
    NSObjectPtr again = NSPropertyListSerialization::propertyListFromXML(*xml, &error);
    if (!again || (!mayHoldForbiddenCharacters(bytes) && !value->isEqual(*again))) {
        std::fprintf(stderr, "round trip changed the value: %s\n", error.c_str());
        std::abort();
    }
    // What was read back holds nothing the writer leaves out, so it must go round unchanged.
    auto rewritten = NSPropertyListSerialization::XMLFromPropertyList(*again, &error);
    NSObjectPtr third = rewritten ? NSPropertyListSerialization::propertyListFromXML(*rewritten, &error) : nullptr;
    if (!third || !again->isEqual(*third)) {
        std::fprintf(stderr, "a second round trip changed the value: %s\n", error.c_str());
        std::abort();
    }
    return 0;
}
