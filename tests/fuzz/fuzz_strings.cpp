// String-table reader under arbitrary bytes: it must never crash, and every key and text it
// accepts must be valid UTF-8.
#include "platform/foundation/Internal.h"
#include "platform/foundation/StringsFile.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto table = NSStringsTableFromText(bytes, &error);
    if (!table) {
        if (error.empty()) std::abort();
        return 0;
    }
    for (const auto& [key, value] : *table)
        if (!foundation_detail::isValidUTF8(key) || !foundation_detail::isValidUTF8(value))
            std::abort();
    return 0;
}
