#pragma once
// Helpers shared by the foundation's own sources; not for use outside platform/foundation.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace foundation_detail {

// Whole days since 1970-01-01 for a proleptic Gregorian date, and back.
int64_t daysFromCivil(int64_t year, unsigned month, unsigned day);
void civilFromDays(int64_t days, int64_t& year, unsigned& month, unsigned& day);

// Seconds since the reference date as "YYYY-MM-DD?HH:MM:SS" parts in UTC, whole seconds rounded
// toward minus infinity; false when out of the four-digit-year range or not finite.
bool utcParts(double sinceReferenceDate, int64_t& year, unsigned& month, unsigned& day,
              unsigned& hour, unsigned& minute, unsigned& second);

// True when the bytes are well-formed UTF-8 (no overlongs, surrogates or values past U+10FFFF).
bool isValidUTF8(std::string_view bytes);
void appendUTF8(std::string& out, uint32_t codePoint);

// Text of a file that may start with a byte-order mark: UTF-8 (mark dropped) or UTF-16 LE/BE
// (converted to UTF-8). Without a mark the bytes are taken as UTF-8. Nullopt, with the reason,
// when the text is not valid in its encoding.
std::optional<std::string> decodeTextWithBOM(std::string_view bytes, std::string& error);

// What an errno value says, as text.
inline std::string errnoText(int code) { return std::error_code(code, std::generic_category()).message(); }

// The whole content of the open regular file fd (read from its start, the offset left as it
// was), at most maxBytes; nullopt with the reason otherwise.
std::optional<std::string> readRegularFile(int fd, size_t maxBytes, std::string& error);
// Writes all the bytes at fd's offset; false with errno set when a write fails.
bool writeWhole(int fd, std::string_view bytes);

// The folder part of a path: "/a/b" -> "/a", "/b" -> "/", "b" -> ".".
std::string parentFolder(const std::string& path);

} // namespace foundation_detail
