/*
 * Parses the strings-table text format into an NSStringsTable. NSStringsTableFromText turns the
 * bytes into text with decodeTextWithBOM, then StringsReader walks that text once with a single
 * position. The reader accepts a sequence of key = value; entries, optionally wrapped in one pair
 * of braces, with block and line comments allowed between tokens. Each key and value is an
 * unquoted word or a quoted string with backslash escapes. The first failure is recorded with its
 * line number and ends the parse with no table.
 */
#include "platform/foundation/StringsFile.h"

#include "platform/foundation/Internal.h"

using namespace foundation_detail;

namespace {

// ASCII whitespace only; the bytes of multi-byte UTF-8 characters never match.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Characters of an unquoted word, as in old-style property lists.
bool isWordChar(char c) {
    // Non-ASCII bytes are not word characters, so an unquoted key or value must be ASCII.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '$' || c == '+' || c == '/' || c == ':' || c == '.' || c == '-';
}

// Gives -1 for anything that is not a hexadecimal digit, which ends a \U escape's digits.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// s_ is a view, so the text must outlive the reader; NSStringsTableFromText keeps the decoded text
// alive for the whole parse.
class StringsReader {
public:
    explicit StringsReader(std::string_view text) : s_(text) {}

    // Example: the text "a" = "b"; c; gives a mapped to b and c mapped to c. A repeated key keeps
    // the value of its last entry. Empty text, or text holding only comments, gives an empty
    // table.
    std::optional<NSStringsTable> read() {
        NSStringsTable table;
        if (!skipSpaceAndComments()) return std::nullopt;
        // The file may be a whole dictionary in braces.
        bool braced = at('{');
        if (braced) {
            ++pos_;
            if (!skipSpaceAndComments()) return std::nullopt;
        }
        for (;;) {
            // The end of the text ends an unbraced file after any complete entry; a braced file
            // must have closed first.
            if (pos_ >= s_.size()) {
                if (braced) return fail("missing '}'");
                return table;
            }
            if (braced && at('}')) {
                ++pos_;
                if (!skipSpaceAndComments()) return std::nullopt;
                // Only spaces and comments may follow the closing brace.
                if (pos_ != s_.size()) return fail("text after '}'");
                return table;
            }
            std::string key;
            if (!readString(key)) return std::nullopt;
            if (!skipSpaceAndComments()) return std::nullopt;
            std::string value;
            if (at('=')) {
                ++pos_;
                if (!skipSpaceAndComments()) return std::nullopt;
                if (!readString(value)) return std::nullopt;
                if (!skipSpaceAndComments()) return std::nullopt;
            } else {
                // An entry without '=' maps the key to itself.
                value = key;
            }
            if (!at(';')) return fail("expected ';'");
            ++pos_;
            table[std::move(key)] = std::move(value);
            if (!skipSpaceAndComments()) return std::nullopt;
        }
    }

    const std::string& error() const { return error_; }

private:
    std::nullopt_t fail(const std::string& message) {
        if (error_.empty()) {
            size_t line = 1;
            for (size_t i = 0; i < pos_ && i < s_.size(); ++i) line += s_[i] == '\n';
            error_ = "line " + std::to_string(line) + ": " + message;
        }
        return std::nullopt;
    }

    bool at(char c) const { return pos_ < s_.size() && s_[pos_] == c; }

    // Returns false only for a block comment without its end; a line comment at the end of the
    // text without a newline simply ends there. pos_ never passes the end, so substr is never
    // given a start beyond the text.
    bool skipSpaceAndComments() {
        for (;;) {
            while (pos_ < s_.size() && isSpace(s_[pos_])) ++pos_;
            if (s_.substr(pos_, 2) == "/*") {
                size_t end = s_.find("*/", pos_ + 2);
                if (end == std::string_view::npos) {
                    fail("unterminated comment");
                    return false;
                }
                pos_ = end + 2;
            } else if (s_.substr(pos_, 2) == "//") {
                size_t end = s_.find('\n', pos_);
                pos_ = end == std::string_view::npos ? s_.size() : end + 1;
            } else {
                return true;
            }
        }
    }

    // On entry pos_ is at the string's first character. An unquoted word runs up to the first
    // non-word character; a quoted string runs to the next matching quote, either a double or a
    // single quote.
    bool readString(std::string& out) {
        if (pos_ >= s_.size()) {
            fail("unexpected end of text");
            return false;
        }
        char quote = s_[pos_];
        if (quote != '"' && quote != '\'') {
            size_t start = pos_;
            while (pos_ < s_.size() && isWordChar(s_[pos_])) ++pos_;
            if (pos_ == start) {
                // s_[pos_] is in range here: the end was checked above and no word character was
                // taken.
                fail(std::string("unexpected '") + s_[pos_] + "'");
                return false;
            }
            out.assign(s_.substr(start, pos_ - start));
            return true;
        }
        ++pos_;
        uint32_t pendingHigh = 0; // a high surrogate waiting for its low half
        // An unpaired high surrogate becomes U+FFFD when anything other than a low-surrogate
        // escape follows it.
        auto flushHigh = [&] {
            if (pendingHigh) appendUTF8(out, 0xFFFD);
            pendingHigh = 0;
        };
        for (;;) {
            if (pos_ >= s_.size()) {
                fail("unterminated string");
                return false;
            }
            char c = s_[pos_++];
            if (c == quote) {
                flushHigh();
                return true;
            }
            // Raw bytes, including non-ASCII ones, are copied unchanged.
            if (c != '\\') {
                flushHigh();
                out += c;
                continue;
            }
            if (pos_ >= s_.size()) {
                fail("unterminated string");
                return false;
            }
            char e = s_[pos_++];
            if (e == 'U' || e == 'u') {
                uint32_t unit = 0;
                int digits = 0;
                // Up to four hex digits are read and fewer are accepted, so \U41 gives 'A'. A
                // fifth hex digit is kept as a literal character.
                while (digits < 4 && pos_ < s_.size() && hexValue(s_[pos_]) >= 0) {
                    unit = unit * 16 + static_cast<uint32_t>(hexValue(s_[pos_++]));
                    ++digits;
                }
                if (digits == 0) {
                    fail("\\U without hexadecimal digits");
                    return false;
                }
                // Example: \UD83D followed by \UDE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                // 0x1F600, appended as one character.
                if (unit >= 0xDC00 && unit <= 0xDFFF && pendingHigh) {
                    appendUTF8(out, 0x10000 + ((pendingHigh - 0xD800) << 10) + (unit - 0xDC00));
                    pendingHigh = 0;
                } else {
                    flushHigh();
                    if (unit >= 0xD800 && unit <= 0xDBFF) pendingHigh = unit;
                    else appendUTF8(out, unit); // a lone low surrogate becomes U+FFFD
                }
                continue;
            }
            // Any other escape breaks a pending surrogate pair.
            flushHigh();
            // One to three octal digits form a value passed to appendUTF8 like a \U unit: \101
            // gives 'A', and the largest, \777, is 511.
            if (e >= '0' && e <= '7') {
                uint32_t value = static_cast<uint32_t>(e - '0');
                for (int k = 0; k < 2 && pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '7'; ++k)
                    value = value * 8 + static_cast<uint32_t>(s_[pos_++] - '0');
                appendUTF8(out, value);
                continue;
            }
            switch (e) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case 'a': out += '\a'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'v': out += '\v'; break;
            default: out += e; break; // \" \\ \' and any other character stand for themselves
            }
        }
    }

    std::string_view s_;
    size_t pos_ = 0;
    std::string error_;
};

} // namespace

// Both kinds of failure, undecodable bytes and bad syntax, leave their reason in error when error
// is given. On success error is left untouched.
std::optional<NSStringsTable> NSStringsTableFromText(std::string_view bytes, std::string* error) {
    std::string why;
    auto text = decodeTextWithBOM(bytes, why);
    if (!text) {
        if (error) *error = why;
        return std::nullopt;
    }
    StringsReader reader(*text);
    auto table = reader.read();
    if (!table && error) *error = reader.error();
    return table;
}
