/*
 * Implements the foundation's shared helpers: conversions between day counts and calendar dates,
 * and a UTC breakdown of seconds since 2001 built on civilFromDays. It also validates and encodes
 * UTF-8, and decodes text by its byte-order mark. UTF-16 is turned into UTF-8 through appendUTF8,
 * while unmarked or UTF-8-marked bytes are checked with isValidUTF8.
 */
#include "platform/foundation/Internal.h"

#include <cmath>

namespace foundation_detail {

// Howard Hinnant's days_from_civil / civil_from_days.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Counting years from March puts the leap day last. Example 1970-01-01: y 1969, era 4, yoe
    // 369, doy 306, doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
    y -= m <= 2;
    // Floors for negative years: y -1 gives era -1, not 0.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the year counted from March 1, which is 0; January 1 is 306.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void civilFromDays(int64_t z, int64_t& year, unsigned& month, unsigned& day) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Removes the era's leap days before dividing, so yoe stays within 0..399.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = doy - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the following civil year.
    year = static_cast<int64_t>(yoe) + era * 400 + (month <= 2);
}

bool utcParts(double sinceReferenceDate, int64_t& year, unsigned& month, unsigned& day,
              unsigned& hour, unsigned& minute, unsigned& second) {
    // Years 0000..9999 span about +-3.2e11 s around 2001; anything beyond cannot be written.
    if (!std::isfinite(sinceReferenceDate) || std::fabs(sinceReferenceDate) > 4e11) return false;
    // 978307200 seconds separate 1970-01-01 from 2001-01-01. Flooring first turns -0.5 into -1,
    // that is 2000-12-31 23:59:59.
    const int64_t total = static_cast<int64_t>(std::floor(sinceReferenceDate)) + 978307200;
    int64_t days = total / 86400;
    int64_t rest = total % 86400;
    // The % of a negative value is negative, so total -1 becomes day -1 with rest 86399.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    civilFromDays(days, year, month, day);
    if (year < 0 || year > 9999) return false;
    hour = static_cast<unsigned>(rest / 3600);
    minute = static_cast<unsigned>(rest / 60 % 60);
    second = static_cast<unsigned>(rest % 60);
    return true;
}

bool isValidUTF8(std::string_view s) {
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t len;
        uint32_t cp;
        // Lead bytes C0 and C1 could only start overlong pairs, and F5 and up lie past U+10FFFF.
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (n - i < len) return false;
        for (size_t k = 1; k < len; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Rejects overlong three- and four-byte forms and encoded surrogates; E0 80 80 decodes to
        // 0 and fails.
        if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

void appendUTF8(std::string& out, uint32_t cp) {
    // Surrogates and values past U+10FFFF are written as U+FFFD.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // Example: U+20AC becomes E2 82 AC.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::optional<std::string> decodeTextWithBOM(std::string_view bytes, std::string& error) {
    auto starts = [&](std::string_view prefix) { return bytes.substr(0, prefix.size()) == prefix; };
    if (starts("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    else if (starts("\xFF\xFE") || starts("\xFE\xFF")) {
        const bool little = bytes[0] == '\xFF';
        bytes.remove_prefix(2);
        if (bytes.size() % 2 != 0) {
            error = "UTF-16 text with an odd number of bytes";
            return std::nullopt;
        }
        std::string out;
        out.reserve(bytes.size());
        auto unit = [&](size_t i) {
            const auto a = static_cast<unsigned char>(bytes[i]);
            const auto b = static_cast<unsigned char>(bytes[i + 1]);
            return static_cast<uint32_t>(little ? (b << 8 | a) : (a << 8 | b));
        };
        for (size_t i = 0; i < bytes.size(); i += 2) {
            uint32_t u = unit(i);
            if (u >= 0xD800 && u <= 0xDBFF) {
                // A high surrogate in the last unit reads low as 0 and fails the pair check.
                uint32_t low = i + 2 < bytes.size() ? unit(i + 2) : 0;
                if (low < 0xDC00 || low > 0xDFFF) {
                    error = "UTF-16 text with an unpaired surrogate";
                    return std::nullopt;
                }
                // Example: D83D DE00 gives U+1F600.
                u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            } else if (u >= 0xDC00 && u <= 0xDFFF) {
                error = "UTF-16 text with an unpaired surrogate";
                return std::nullopt;
            }
            appendUTF8(out, u);
        }
        return out;
    }
    // Unmarked text and text after a UTF-8 mark must both be valid UTF-8.
    if (!isValidUTF8(bytes)) {
        error = "text that is not valid UTF-8";
        return std::nullopt;
    }
    return std::string(bytes);
}

} // namespace foundation_detail
