/*
 * Reads and writes XML property lists. Input bytes are decoded to text, then PlistReader walks
 * that text with one cursor and one error slot, turning dict, array, string, integer, real, true,
 * false, date and data elements into NSDictionary, NSArray, NSString, NSNumber, NSDate and NSData
 * objects. PlistWriter does the reverse: it writes one tab-indented element per line and stops at
 * the first value it cannot express. Both directions cap nesting at kMaxDepth, and each keeps only
 * its first error message. The file functions wrap both directions with logging, and deepCopy
 * rebuilds containers while sharing their leaf values.
 */
#include "platform/foundation/PropertyList.h"

#include "platform/foundation/Internal.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/OwnedFiles.h"
#include "platform/foundation/Paths.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <set>

using namespace foundation_detail;

namespace {

// Deep enough for any real settings file, shallow enough that recursion cannot exhaust the stack.
constexpr int kMaxDepth = 256;

// ---------------------------------------------------------------------------------------------
// Reading

bool isNameStart(char c) {
    // Bytes from 0x80 up count as name characters, so UTF-8 names pass without being decoded.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' ||
           static_cast<unsigned char>(c) >= 0x80;
}
bool isNameChar(char c) {
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Only the four XML whitespace characters are stripped; an all-space view becomes empty.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// Case folding covers ASCII only: bytes outside A–Z are compared exactly, which is enough for the
// fixed words this is called with.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Accepts an optional sign, an optional 0x or 0X prefix, and then digits of that base with nothing
// left over. The magnitude is read unsigned so the negative side can reach one past INT64_MAX:
// "-9223372036854775808" gives 2^63, which 0 - magnitude wraps to the bit pattern of INT64_MIN. A
// second sign, as in "+-5", reaches from_chars and fails there.
std::optional<int64_t> parseInteger(std::string_view text) {
    text = trimmed(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    // The size > 2 test means a bare "0x" stays base 10 and then fails at the 'x'.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty()) return std::nullopt;
    uint64_t magnitude = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (negative) {
        if (magnitude > uint64_t(std::numeric_limits<int64_t>::max()) + 1) return std::nullopt;
        return static_cast<int64_t>(0 - magnitude);
    }
    if (magnitude > uint64_t(std::numeric_limits<int64_t>::max())) return std::nullopt;
    return static_cast<int64_t>(magnitude);
}

// from_chars takes no '+', so the sign is stripped here and put back at the end.
std::optional<double> parseReal(std::string_view text) {
    text = trimmed(text);
    bool negative = false;
    std::string_view body = text;
    if (!body.empty() && (body[0] == '-' || body[0] == '+')) {
        negative = body[0] == '-';
        body.remove_prefix(1);
    }
    // NaN ignores any sign and comes back as a positive quiet NaN. "inf" and "infinity", in any
    // case, keep the sign, so "-Infinity" gives negative infinity.
    if (equalsIgnoringCase(body, "nan")) return std::numeric_limits<double>::quiet_NaN();
    if (equalsIgnoringCase(body, "inf") || equalsIgnoringCase(body, "infinity"))
        return negative ? -std::numeric_limits<double>::infinity()
                        : std::numeric_limits<double>::infinity();
    // from_chars for double would accept a leading '-' itself, so this check stops a doubled sign
    // such as "--1".
    if (body.empty() || body[0] == '-' || body[0] == '+') return std::nullopt;
    double value = 0;
    auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
    // Trailing text, as in "1.5x", rejects the whole value.
    if (end != body.data() + body.size()) return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        // Overflow keeps its sign as infinity; underflow is zero.
        value = std::isinf(value) || std::fabs(value) > 1 ? std::numeric_limits<double>::infinity()
                                                          : 0.0;
    } else if (ec != std::errc()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

// "YYYY-MM-DDTHH:MM:SSZ" in UTC.
std::optional<double> parseDate(std::string_view text) {
    // Only this exact 20-character form is accepted: no fractional seconds and no offsets.
    text = trimmed(text);
    if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':' || text[19] != 'Z')
        return std::nullopt;
    // Reads a fixed-width decimal field; any non-digit makes it -1, which the range checks below
    // reject.
    auto number = [&](size_t at, size_t length) -> int {
        int v = 0;
        for (size_t i = at; i < at + length; ++i) {
            if (text[i] < '0' || text[i] > '9') return -1;
            v = v * 10 + (text[i] - '0');
        }
        return v;
    };
    int year = number(0, 4), month = number(5, 2), day = number(8, 2);
    int hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
    // Seconds stop at 59, so leap seconds are refused.
    if (year < 0 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || second < 0 || second > 59)
        return std::nullopt;
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian rule: 2000 is a leap year and 1900 is not, so "1900-02-29T00:00:00Z" fails on day
    // > monthDays.
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    int monthDays = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
    if (day > monthDays) return std::nullopt;
    int64_t days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    // Whole days plus the time of day give seconds since 1970; subtracting kReferenceDateSince1970
    // re-bases them on NSDate's reference date.
    int64_t seconds = days * 86400 + hour * 3600 + minute * 60 + second;
    return static_cast<double>(seconds) - NSDate::kReferenceDateSince1970;
}

int base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Whitespace anywhere is skipped, and '=' padding may only close the input. Every four symbols
// shift 24 bits into bits, which is then emptied into three bytes, so bits never holds more than
// 24.
std::optional<std::vector<uint8_t>> decodeBase64(std::string_view text) {
    std::vector<uint8_t> out;
    out.reserve(text.size() * 3 / 4);
    uint32_t bits = 0;
    int count = 0;
    int padding = 0;
    for (char c : text) {
        if (isSpace(c)) continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        int v = base64Value(c);
        if (v < 0 || padding > 0) return std::nullopt; // stray character, or data after padding
        bits = (bits << 6) | static_cast<uint32_t>(v);
        if (++count == 4) {
            out.push_back(static_cast<uint8_t>(bits >> 16));
            out.push_back(static_cast<uint8_t>(bits >> 8));
            out.push_back(static_cast<uint8_t>(bits));
            bits = 0;
            count = 0;
        }
    }
    // One leftover symbol carries only 6 bits and cannot form a byte. Padding, when present, must
    // fill the last group to four. Unpadded input with two or three leftover symbols is accepted.
    if (count == 1 || padding > 2 || (padding > 0 && count + padding != 4)) return std::nullopt;
    // Leftover symbols hold 12 or 18 bits, with 4 or 2 spare low bits. For "TWE=" the values 19,
    // 22 and 4 give bits = 79236, so the two bytes are 79236 >> 10 = 77 and the low byte of 79236
    // >> 2, which is 97.
    if (count == 2) out.push_back(static_cast<uint8_t>(bits >> 4));
    if (count == 3) {
        out.push_back(static_cast<uint8_t>(bits >> 10));
        out.push_back(static_cast<uint8_t>(bits >> 2));
    }
    return out;
}

// A compact recursive-descent reader for the subset of XML that property lists use: prolog,
// comments, processing instructions, a DOCTYPE, elements with attributes, character data with
// the predefined and numeric entities, and CDATA sections.
class PlistReader {
public:
    // s_ is a view, so the text passed in must outlive the reader.
    explicit PlistReader(std::string_view text) : s_(text) {}

    // The root is either a <plist> element wrapping exactly one value or a bare value. In both
    // cases only whitespace, comments and processing instructions may follow. Returns nullptr with
    // error() set on any failure.
    NSObjectPtr read() {
        if (!skipProlog()) return nullptr;
        Tag root;
        if (!readTag(root)) return nullptr;
        if (root.closing) return fail("unexpected closing tag </" + std::string(root.name) + ">");
        NSObjectPtr value;
        if (root.name == "plist") {
            // A self-closing <plist/> has no room for a value.
            if (root.selfClosing) return fail("empty <plist>");
            if (!skipMisc()) return nullptr;
            Tag inner;
            if (!readTag(inner)) return nullptr;
            if (inner.closing) return fail("empty <plist>");
            value = readValue(inner, 1);
            if (!value || !skipMisc()) return nullptr;
            Tag end;
            if (!readTag(end)) return nullptr;
            // A second value's start tag, or any closing tag other than </plist>, ends up here.
            if (!end.closing || end.name != "plist")
                return fail("<plist> holds more than one value");
        } else {
            value = readValue(root, 1);
            if (!value) return nullptr;
        }
        if (!skipMisc()) return nullptr;
        if (pos_ != s_.size()) return fail("content after the end of the property list");
        return value;
    }

    const std::string& error() const { return error_; }

private:
    // name points into s_; closing marks </name> and selfClosing marks <name/>.
    struct Tag {
        std::string_view name;
        bool closing = false;
        bool selfClosing = false;
    };

    // Only the first failure is recorded, so errors raised on the way back up do not overwrite the
    // cause. The line number starts at 1 and counts each '\n' before pos_. Returning nullptr_t
    // lets the value readers write return fail(...) directly.
    std::nullptr_t fail(const std::string& message) {
        if (error_.empty()) {
            size_t line = 1;
            for (size_t i = 0; i < pos_ && i < s_.size(); ++i) line += s_[i] == '\n';
            error_ = "line " + std::to_string(line) + ": " + message;
        }
        return nullptr;
    }

    // substr clamps at the end of the text, so near the end this just reports false.
    bool at(std::string_view prefix) const { return s_.substr(pos_, prefix.size()) == prefix; }

    void skipSpace() {
        while (pos_ < s_.size() && isSpace(s_[pos_])) ++pos_;
    }

    // Moves past the next occurrence of terminator; false at the end of input.
    bool skipPast(std::string_view terminator, const char* what) {
        // On success pos_ sits just after the terminator.
        size_t end = s_.find(terminator, pos_);
        if (end == std::string_view::npos) {
            fail(std::string("unterminated ") + what);
            return false;
        }
        pos_ = end + terminator.size();
        return true;
    }

    // Whitespace, comments and processing instructions.
    bool skipMisc() {
        // The loop is needed because comments and processing instructions may alternate with
        // whitespace in any order.
        for (;;) {
            skipSpace();
            if (at("<!--")) {
                pos_ += 4;
                if (!skipPast("-->", "comment")) return false;
            } else if (at("<?")) {
                pos_ += 2;
                if (!skipPast("?>", "processing instruction")) return false;
            } else {
                return true;
            }
        }
    }

    // Only one DOCTYPE is allowed, and only before the root element, after any leading whitespace,
    // comments or processing instructions.
    bool skipProlog() {
        if (!skipMisc()) return false;
        if (at("<!DOCTYPE")) {
            pos_ += 9;
            // Skip to the closing '>', honouring quoted identifiers and an internal subset.
            char quote = 0;
            int bracket = 0;
            // A '>' inside quotes or inside the [ ] internal subset does not end the declaration.
            for (;; ++pos_) {
                if (pos_ >= s_.size()) {
                    fail("unterminated DOCTYPE");
                    return false;
                }
                char c = s_[pos_];
                if (quote) {
                    if (c == quote) quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '[') {
                    ++bracket;
                } else if (c == ']') {
                    --bracket;
                } else if (c == '>' && bracket <= 0) {
                    ++pos_;
                    break;
                }
            }
            if (!skipMisc()) return false;
        }
        // Input that is empty, or that holds only comments, processing instructions and
        // whitespace, stops here.
        if (pos_ >= s_.size()) {
            fail("no property list in the text");
            return false;
        }
        return true;
    }

    // A name must begin right at pos_, so "< plist>" fails.
    bool readName(std::string_view& name) {
        size_t start = pos_;
        if (pos_ >= s_.size() || !isNameStart(s_[pos_])) {
            fail("expected a name");
            return false;
        }
        while (pos_ < s_.size() && isNameChar(s_[pos_])) ++pos_;
        name = s_.substr(start, pos_ - start);
        return true;
    }

    // At '<': a start, empty-element or end tag. Attributes are checked and ignored.
    bool readTag(Tag& tag) {
        // On return pos_ is just past '>' or '/>'. tag is reset first so that no flag from an
        // earlier use carries over.
        if (!at("<")) {
            fail(pos_ >= s_.size() ? "unexpected end of text" : "expected an element");
            return false;
        }
        ++pos_;
        tag = Tag{};
        if (at("/")) {
            ++pos_;
            tag.closing = true;
        }
        if (!readName(tag.name)) return false;
        for (;;) {
            skipSpace();
            if (pos_ >= s_.size()) {
                fail("unterminated tag");
                return false;
            }
            if (s_[pos_] == '>') {
                ++pos_;
                return true;
            }
            if (!tag.closing && at("/>")) {
                pos_ += 2;
                tag.selfClosing = true;
                return true;
            }
            // End tags allow only whitespace before '>'.
            if (tag.closing) {
                fail("unexpected text in a closing tag");
                return false;
            }
            std::string_view attribute;
            if (!readName(attribute)) return false;
            skipSpace();
            if (!at("=")) {
                fail("attribute without a value");
                return false;
            }
            ++pos_;
            skipSpace();
            if (pos_ >= s_.size() || (s_[pos_] != '"' && s_[pos_] != '\'')) {
                fail("attribute value without quotes");
                return false;
            }
            // The value runs to the next matching quote; its text is not examined.
            char quote = s_[pos_++];
            size_t end = s_.find(quote, pos_);
            if (end == std::string_view::npos) {
                fail("unterminated attribute value");
                return false;
            }
            pos_ = end + 1;
        }
    }

    // pos_ is at '&'. The ';' must come within 12 characters, which bounds the search. Only the
    // five predefined names and numeric references are known, and a hex reference needs a
    // lowercase 'x': "&#x41;" gives 'A' while "&#X41;" fails.
    bool readEntity(std::string& out) {
        size_t end = s_.find(';', pos_);
        if (end == std::string_view::npos || end - pos_ > 12) {
            fail("malformed entity reference");
            return false;
        }
        std::string_view name = s_.substr(pos_ + 1, end - pos_ - 1);
        pos_ = end + 1;
        if (name == "lt") out += '<';
        else if (name == "gt") out += '>';
        else if (name == "amp") out += '&';
        else if (name == "quot") out += '"';
        else if (name == "apos") out += '\'';
        else if (name.size() > 1 && name[0] == '#') {
            int base = 10;
            name.remove_prefix(1);
            if (name[0] == 'x') {
                base = 16;
                name.remove_prefix(1);
            }
            uint32_t cp = 0;
            auto [p, ec] = std::from_chars(name.data(), name.data() + name.size(), cp, base);
            // Code points past 0x10FFFF and UTF-16 surrogates cannot be written as UTF-8
            // characters, so they are refused.
            if (name.empty() || ec != std::errc() || p != name.data() + name.size() ||
                cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
                fail("invalid character reference");
                return false;
            }
            appendUTF8(out, cp);
        } else {
            fail("unknown entity &" + std::string(name) + ";");
            return false;
        }
        return true;
    }

    // Character data up to the end tag of element; comments are skipped, CDATA taken as is,
    // line ends normalised to '\n' as XML prescribes.
    bool readText(std::string_view element, std::string& out) {
        // Returns once the matching end tag has been consumed; any other tag inside the text
        // fails.
        for (;;) {
            if (pos_ >= s_.size()) {
                fail("unterminated <" + std::string(element) + ">");
                return false;
            }
            char c = s_[pos_];
            if (c == '<') {
                if (at("<!--")) {
                    pos_ += 4;
                    if (!skipPast("-->", "comment")) return false;
                    continue;
                }
                if (at("<![CDATA[")) {
                    pos_ += 9;
                    size_t end = s_.find("]]>", pos_);
                    if (end == std::string_view::npos) {
                        fail("unterminated CDATA section");
                        return false;
                    }
                    // CDATA content is copied as is, so a '\r' inside it is not turned into '\n'.
                    out.append(s_.substr(pos_, end - pos_));
                    pos_ = end + 3;
                    continue;
                }
                Tag tag;
                if (!readTag(tag)) return false;
                if (!tag.closing || tag.name != element) {
                    fail("unexpected element <" + std::string(tag.name) + "> inside <" +
                         std::string(element) + ">");
                    return false;
                }
                return true;
            }
            if (c == '&') {
                if (!readEntity(out)) return false;
                continue;
            }
            // Both "\r\n" and a lone '\r' become a single '\n'.
            if (c == '\r') {
                out += '\n';
                ++pos_;
                if (at("\n")) ++pos_;
                continue;
            }
            // Plain runs are copied in one piece, up to the next byte that needs handling.
            size_t end = pos_;
            while (end < s_.size() && s_[end] != '<' && s_[end] != '&' && s_[end] != '\r') ++end;
            out.append(s_.substr(pos_, end - pos_));
            pos_ = end;
        }
    }

    // A self-closing element has empty text and nothing to consume.
    bool readTextOf(const Tag& tag, std::string& out) {
        if (tag.selfClosing) return true;
        return readText(tag.name, out);
    }

    // Inside a container: the next child tag, or the container's end (closed = true).
    bool nextChild(std::string_view container, Tag& child, bool& closed) {
        // Leading whitespace, comments and processing instructions are passed over first.
        if (!skipMisc()) return false;
        if (pos_ >= s_.size()) {
            fail("unterminated <" + std::string(container) + ">");
            return false;
        }
        // Container content may hold only elements. A CDATA section would otherwise reach readTag
        // and fail as a missing name, so it gets this clearer message instead.
        if (s_[pos_] != '<' || at("<![CDATA[")) {
            fail("unexpected text inside <" + std::string(container) + ">");
            return false;
        }
        if (!readTag(child)) return false;
        closed = child.closing;
        if (closed && child.name != container) {
            fail("</" + std::string(child.name) + "> does not close <" + std::string(container) +
                 ">");
            return false;
        }
        return true;
    }

    // depth counts from 1 at the top value, so at most kMaxDepth levels are read before the
    // recursion stops. Each container loops on nextChild until its own end tag, while leaf
    // elements read their text and convert it.
    NSObjectPtr readValue(const Tag& tag, int depth) {
        if (tag.closing) return fail("unexpected closing tag </" + std::string(tag.name) + ">");
        if (depth > kMaxDepth) return fail("property list nested too deeply");
        const std::string_view name = tag.name;

        if (name == "dict") {
            auto dict = std::make_shared<NSDictionary>();
            if (tag.selfClosing) return dict;
            for (;;) {
                Tag keyTag;
                bool closed = false;
                if (!nextChild(name, keyTag, closed)) return nullptr;
                if (closed) return dict;
                // Entries must alternate key then value; a self-closing <key/> gives the empty
                // key.
                if (keyTag.name != "key")
                    return fail("expected <key> in <dict>, found <" + std::string(keyTag.name) +
                                ">");
                std::string key;
                if (!readTextOf(keyTag, key)) return nullptr;
                if (!isValidUTF8(key)) return fail("key is not valid UTF-8");
                Tag valueTag;
                if (!nextChild(name, valueTag, closed)) return nullptr;
                if (closed) return fail("key \"" + key + "\" has no value");
                NSObjectPtr value = readValue(valueTag, depth + 1);
                if (!value) return nullptr;
                // Keys are stored in file order; what a repeated key does is left to
                // setObject_forKey.
                dict->setObject_forKey(std::move(value), key);
            }
        }
        if (name == "array") {
            auto array = std::make_shared<NSArray>();
            if (tag.selfClosing) return array;
            for (;;) {
                Tag item;
                bool closed = false;
                if (!nextChild(name, item, closed)) return nullptr;
                if (closed) return array;
                NSObjectPtr value = readValue(item, depth + 1);
                if (!value) return nullptr;
                array->addObject(std::move(value));
            }
        }
        // <true/>, <true></true> and whitespace-only content are all accepted.
        if (name == "true" || name == "false") {
            std::string text;
            if (!readTextOf(tag, text)) return nullptr;
            if (!trimmed(text).empty()) return fail("<" + std::string(name) + "> holds text");
            return NSNumber::numberWithBool(name == "true");
        }

        // Self-closing forms reach the converters with empty text: <string/> gives the empty
        // string and <data/> empty bytes, while <integer/>, <real/> and <date/> fail.
        std::string text;
        if (name != "string" && name != "key" && name != "integer" && name != "real" &&
            name != "date" && name != "data")
            return fail("unknown element <" + std::string(name) + ">");
        if (name == "key") return fail("<key> outside a <dict>");
        if (!readTextOf(tag, text)) return nullptr;
        if (name == "string") {
            if (!isValidUTF8(text)) return fail("string is not valid UTF-8");
            return NSString::stringWithString(std::move(text));
        }
        if (name == "integer") {
            auto value = parseInteger(text);
            // The quoted text is cut to 40 characters so error messages stay short.
            if (!value) return fail("invalid integer \"" + text.substr(0, 40) + "\"");
            return NSNumber::numberWithInteger(*value);
        }
        if (name == "real") {
            auto value = parseReal(text);
            if (!value) return fail("invalid real \"" + text.substr(0, 40) + "\"");
            return NSNumber::numberWithDouble(*value);
        }
        if (name == "date") {
            auto value = parseDate(text);
            if (!value) return fail("invalid date \"" + text.substr(0, 40) + "\"");
            return std::make_shared<NSDate>(*value);
        }
        // After the name checks above, only data is left.
        auto bytes = decodeBase64(text);
        if (!bytes) return fail("invalid base64 in <data>");
        return std::make_shared<NSData>(std::move(*bytes));
    }

    // s_ holds the whole text, pos_ is the single read cursor that every method advances, and
    // error_ keeps the first failure message.
    std::string_view s_;
    size_t pos_ = 0;
    std::string error_;
};

// ---------------------------------------------------------------------------------------------
// Writing

// Valid UTF-8 text as XML character data. What XML cannot hold is left out (no reference to it
// parses either); '\r', which a reader would turn into '\n', goes as a reference.
void appendEscaped(std::string& out, std::string_view text) {
    // XMLCharactersOnly first drops what XML cannot hold. Quotes need no escape because output
    // only goes into element content; '>' is escaped so that "]]>" never appears.
    for (char c : XMLCharactersOnly(text)) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '\r': out += "&#13;"; break;
        default: out += c; break;
        }
    }
}

// Each output line is indent plus up to 68 base64 characters; empty data writes no lines.
void appendBase64(std::string& out, const std::vector<uint8_t>& bytes, const std::string& indent) {
    constexpr size_t kLine = 68; // characters a line, as plist tools write them
    const std::string encoded = NSBase64Encode(bytes.data(), bytes.size());
    for (size_t i = 0; i < encoded.size(); i += kLine) {
        out += indent;
        out.append(encoded, i, kLine);
        out += '\n';
    }
}

// These spellings are the ones parseReal reads back. to_chars with no format writes the shortest
// text that reads back to the same double, which fits well inside 32 bytes; "0" is the fallback if
// it fails.
std::string formatReal(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "+infinity" : "-infinity";
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : "0";
}

class PlistWriter {
public:
    // Appends one element per line to out, indented by depth tabs. A container that holds itself
    // recurses until depth passes kMaxDepth, which is why that message mentions it. Because fail
    // keeps the first message, a nested failure's reason survives the container messages raised on
    // the way out, and out is left partly written.
    bool write(const NSObject& value, int depth, std::string& out) {
        if (depth > kMaxDepth) return fail("property list nested too deeply (or holds itself)");
        // The root is written at depth 0, with no indent, directly under <plist>.
        const std::string indent(static_cast<size_t>(depth), '\t');
        out += indent;
        if (auto* s = dynamic_cast<const NSString*>(&value)) {
            if (!isValidUTF8(s->string())) return fail("a string is not valid UTF-8");
            out += "<string>";
            appendEscaped(out, s->string());
            out += "</string>\n";
        } else if (auto* n = dynamic_cast<const NSNumber*>(&value)) {
            switch (n->kind()) {
            case NSNumber::Kind::Bool: out += n->boolValue() ? "<true/>\n" : "<false/>\n"; break;
            case NSNumber::Kind::Integer:
                out += "<integer>" + std::to_string(n->integerValue()) + "</integer>\n";
                break;
            case NSNumber::Kind::Real:
                out += "<real>" + formatReal(n->doubleValue()) + "</real>\n";
                break;
            }
        } else if (auto* d = dynamic_cast<const NSDate*>(&value)) {
            int64_t year;
            unsigned month, day, hour, minute, second;
            if (!utcParts(d->timeIntervalSinceReferenceDate(), year, month, day, hour, minute,
                          second))
                return fail("a date is out of the range a property list can hold");
            char text[32];
            // The year is printed with at least four digits, matching the form parseDate expects.
            std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02u:%02u:%02uZ",
                          static_cast<int>(year), month, day, hour, minute, second);
            out += "<date>";
            out += text;
            out += "</date>\n";
        } else if (auto* data = dynamic_cast<const NSData*>(&value)) {
            out += "<data>\n";
            // Base64 lines take the same indent as the <data> element itself.
            appendBase64(out, data->bytes(), indent);
            out += indent + "</data>\n";
        } else if (auto* array = dynamic_cast<const NSArray*>(&value)) {
            if (array->count() == 0) {
                out += "<array/>\n";
                return true;
            }
            out += "<array>\n";
            for (const auto& item : array->items())
                if (!item || !write(*item, depth + 1, out)) return fail("array holds nil");
            out += indent + "</array>\n";
        } else if (auto* dict = dynamic_cast<const NSDictionary*>(&value)) {
            if (dict->count() == 0) {
                out += "<dict/>\n";
                return true;
            }
            out += "<dict>\n";
            // Keys are compared after filtering, so "a\x01" and "a" would both be written as
            // <key>a</key>, and the second is refused.
            std::set<std::string> written; // keys as they stand in the file
            for (const auto& [key, item] : dict->entries()) {
                if (!isValidUTF8(key)) return fail("a key is not valid UTF-8");
                if (!written.insert(XMLCharactersOnly(key)).second)
                    return fail("two keys differ only in characters XML cannot hold");
                out += indent + "\t<key>";
                appendEscaped(out, key);
                out += "</key>\n";
                if (!item || !write(*item, depth + 1, out)) return fail("dictionary holds nil");
            }
            out += indent + "</dict>\n";
        } else {
            return fail("a " + value.description() + " cannot go into a property list");
        }
        return true;
    }

    // Returns false and keeps only the first message.
    bool fail(const std::string& message) {
        if (error.empty()) error = message;
        return false;
    }

    std::string error;
};

} // namespace

// Drops C0 control bytes other than tab, newline and carriage return, and drops the three-byte
// sequences for U+FFFE and U+FFFF; "a\x01b" becomes "ab". All other bytes pass through unchanged.
std::string XMLCharactersOnly(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') continue;
        // U+FFFE and U+FFFF; EF starts a sequence, so in valid UTF-8 these bytes are the whole character.
        if (byte == 0xEF && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
            (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xBE) {
            // The 0xFE mask matches both BE and BF as the third byte; skipping two more bytes
            // drops the whole character.
            i += 2;
            continue;
        }
        out += text[i];
    }
    return out;
}

// error, when given, is set only on failure. decodeTextWithBOM turns the bytes into text or
// reports why it cannot. Text beginning with "bplist" is the binary format, so it is refused
// before parsing.
NSObjectPtr NSPropertyListSerialization::propertyListFromXML(std::string_view bytes,
                                                            std::string* error) {
    std::string why;
    auto text = decodeTextWithBOM(bytes, why);
    if (!text) {
        if (error) *error = why;
        return nullptr;
    }
    if (text->substr(0, 6) == "bplist") {
        if (error) *error = "a binary property list, not XML";
        return nullptr;
    }
    PlistReader reader(*text);
    NSObjectPtr value = reader.read();
    if (!value && error) *error = reader.error();
    return value;
}

// The header and <plist> wrapper are written first. If the writer fails, the partial text is
// discarded and error gets the writer's first message.
std::optional<std::string> NSPropertyListSerialization::XMLFromPropertyList(const NSObject& root,
                                                                           std::string* error) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n";
    PlistWriter writer;
    if (!writer.write(root, 0, out)) {
        if (error) *error = writer.error;
        return std::nullopt;
    }
    out += "</plist>\n";
    return out;
}

// Runs the same writer into a discarded string, so this accepts exactly what XMLFromPropertyList
// would write.
bool NSPropertyListSerialization::propertyListIsValid(const NSObject& root) {
    std::string ignored;
    PlistWriter writer;
    return writer.write(root, 0, ignored);
}

namespace {

// Arrays and dictionaries are rebuilt level by level; strings, numbers, dates and data are
// returned as the same objects, shared with the source. A nil value, a nil child, any other type,
// or nesting past kMaxDepth makes the whole copy nullptr, which also stops a container that holds
// itself.
NSObjectPtr deepCopyAt(const NSObjectPtr& value, int depth) {
    if (!value || depth > kMaxDepth) return nullptr;
    if (auto array = std::dynamic_pointer_cast<NSArray>(value)) {
        auto copy = std::make_shared<NSArray>();
        for (const auto& item : array->items()) {
            NSObjectPtr c = deepCopyAt(item, depth + 1);
            if (!c) return nullptr;
            copy->addObject(std::move(c));
        }
        return copy;
    }
    if (auto dict = std::dynamic_pointer_cast<NSDictionary>(value)) {
        auto copy = std::make_shared<NSDictionary>();
        for (const auto& [key, item] : dict->entries()) {
            NSObjectPtr c = deepCopyAt(item, depth + 1);
            if (!c) return nullptr;
            copy->setObject_forKey(std::move(c), key);
        }
        return copy;
    }
    if (std::dynamic_pointer_cast<NSString>(value) || std::dynamic_pointer_cast<NSNumber>(value) ||
        std::dynamic_pointer_cast<NSDate>(value) || std::dynamic_pointer_cast<NSData>(value))
        return value;
    return nullptr;
}

} // namespace

NSObjectPtr NSPropertyListSerialization::deepCopy(const NSObjectPtr& value) {
    return deepCopyAt(value, 0);
}

// A file reported missing returns nullptr silently; other read failures and parse failures are
// logged with the path and reason.
NSObjectPtr NSPropertyListSerialization::readFromFile(const std::string& path) {
    std::string error;
    bool missing = false;
    auto bytes = readFileContents(path, &error, &missing);
    if (!bytes) {
        if (!missing) NSLog("Cannot read the property list %s: %s", path.c_str(), error.c_str());
        return nullptr;
    }
    NSObjectPtr value = propertyListFromXML(*bytes, &error);
    if (!value) NSLog("Malformed property list %s: %s", path.c_str(), error.c_str());
    return value;
}

bool NSPropertyListSerialization::writeToFile_atomically(const NSObject& root,
                                                        const std::string& path,
                                                        bool atomically) {
    (void)atomically; // a file half written is never wanted: always whole
    // The value is serialised first, so the file is not touched when the value cannot be written.
    std::string error;
    auto xml = XMLFromPropertyList(root, &error);
    if (!xml) {
        NSLog("Cannot write the property list %s: %s", path.c_str(), error.c_str());
        return false;
    }
    OwnedFileOptions options;
    // 0644 gives the owner read and write and everyone else read only. isReadable hands
    // writeOwnedFile a check that the bytes parse back as a property list.
    options.mode = 0644;
    options.isReadable = [](std::string_view bytes) { return propertyListFromXML(bytes) != nullptr; };
    if (!writeOwnedFile(path, *xml, options, &error)) {
        NSLog("Cannot write the property list %s: %s", path.c_str(), error.c_str());
        return false;
    }
    return true;
}
