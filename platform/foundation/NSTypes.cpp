/*
 * Implements equality and descriptions for the value objects, NSNumber's conversions between its
 * three kinds, and the array and dictionary containers. Each container constructor and insertion
 * method here rejects a null object through requireObject, which throws
 * NSInvalidArgumentException. Collection descriptions go through the recursive describe, which
 * indents nested containers and quotes strings that are not plain words. Reading and writing files
 * is handed to NSPropertyListSerialization, and NSBase64Encode is a standalone helper.
 */
#include "platform/foundation/NSTypes.h"

#include "platform/foundation/Internal.h"
#include "platform/foundation/NSException.h"
#include "platform/foundation/PropertyList.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>

using namespace foundation_detail;

// ---- NSString ----

bool NSString::isEqual(const NSObject& other) const {
    auto* s = dynamic_cast<const NSString*>(&other);
    return s && s->value_ == value_;
}

// ---- NSNumber ----

std::shared_ptr<NSNumber> NSNumber::numberWithBool(bool value) {
    // A Bool keeps 0 or 1 in both fields, so it prints as 0 or 1 like an Integer, but isEqual
    // still tells the two apart by kind.
    return std::make_shared<NSNumber>(Kind::Bool, value ? 1 : 0, value ? 1.0 : 0.0);
}

std::shared_ptr<NSNumber> NSNumber::numberWithInteger(int64_t value) {
    return std::make_shared<NSNumber>(Kind::Integer, value, static_cast<double>(value));
}

std::shared_ptr<NSNumber> NSNumber::numberWithDouble(double value) {
    // A Real leaves the integer field at 0, and integerValue converts from the double instead.
    return std::make_shared<NSNumber>(Kind::Real, 0, value);
}

bool NSNumber::boolValue() const {
    // For a Real, NaN counts as false, while any other non-zero value, including 0.5, is true.
    return kind_ == Kind::Real ? real_ != 0 && !std::isnan(real_) : integer_ != 0;
}

int64_t NSNumber::integerValue() const {
    if (kind_ != Kind::Real) return integer_;
    if (std::isnan(real_)) return 0;
    // Converting an out-of-range double is undefined; clamp first.
    if (real_ >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
    if (real_ <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(real_);
}

double NSNumber::doubleValue() const { return kind_ == Kind::Real ? real_ : static_cast<double>(integer_); }

std::string NSNumber::description() const {
    if (kind_ != Kind::Real) return std::to_string(integer_);
    if (std::isnan(real_)) return "nan";
    if (std::isinf(real_)) return real_ > 0 ? "inf" : "-inf";
    char buffer[32];
    // to_chars without a precision gives the shortest text that reads back to the same double, so
    // 0.1 prints as 0.1.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, real_);
    return ec == std::errc() ? std::string(buffer, end) : "0";
}

bool NSNumber::isEqual(const NSObject& other) const {
    auto* n = dynamic_cast<const NSNumber*>(&other);
    // Two NaN Reals count as equal here, unlike with ==. Mixed kinds never do, so Integer 1 and
    // Real 1.0 differ.
    if (!n || n->kind_ != kind_) return false;
    if (kind_ != Kind::Real) return n->integer_ == integer_;
    return n->real_ == real_ || (std::isnan(n->real_) && std::isnan(real_));
}

// ---- NSDate ----

std::shared_ptr<NSDate> NSDate::date() {
    using namespace std::chrono;
    double since1970 = duration<double>(system_clock::now().time_since_epoch()).count();
    return dateWithTimeIntervalSince1970(since1970);
}

std::shared_ptr<NSDate> NSDate::dateWithTimeIntervalSince1970(double seconds) {
    // seconds_ counts from kReferenceDateSince1970 seconds after 1970, so the Unix interval is
    // shifted by that offset on the way in.
    return std::make_shared<NSDate>(seconds - kReferenceDateSince1970);
}

std::string NSDate::description() const {
    int64_t year;
    unsigned month, day, hour, minute, second;
    // When utcParts cannot split the interval into calendar fields, the raw seconds are printed
    // instead.
    if (!utcParts(seconds_, year, month, day, hour, minute, second))
        return "<NSDate " + std::to_string(seconds_) + ">";
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02u:%02u:%02u +0000", static_cast<int>(year),
                  month, day, hour, minute, second);
    return text;
}

bool NSDate::isEqual(const NSObject& other) const {
    auto* d = dynamic_cast<const NSDate*>(&other);
    return d && d->seconds_ == seconds_;
}

// ---- NSData ----

std::string NSData::description() const {
    static const char* kHex = "0123456789abcdef";
    std::string out = "<";
    for (size_t i = 0; i < bytes_.size(); ++i) {
        // A space goes after every four bytes, so the bytes 01 02 03 04 05 print as <01020304 05>.
        if (i > 0 && i % 4 == 0) out += ' ';
        out += kHex[bytes_[i] >> 4];
        out += kHex[bytes_[i] & 15];
    }
    return out + ">";
}

bool NSData::isEqual(const NSObject& other) const {
    auto* d = dynamic_cast<const NSData*>(&other);
    return d && d->bytes_ == bytes_;
}

// ---- description of collections ----

namespace {

// Strings print bare when they are plain words, quoted otherwise, as collection descriptions do.
std::string quotedIfNeeded(const std::string& s) {
    // An empty string is never plain, so it prints as "".
    bool plain = !s.empty();
    for (char c : s) {
        bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '.' || c == '$' || c == '/' || c == ':' || c == '-';
        if (!word) {
            plain = false;
            break;
        }
    }
    if (plain) return s;
    std::string out = "\"";
    for (char c : s) {
        // Only quote, backslash and newline are escaped; tabs and other control characters pass
        // through as they are.
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

void describe(const NSObject* object, int depth, std::string& out) {
    // Each level indents four spaces more. An array of a and b at depth 0 prints (, then a and b
    // each on its own line after four spaces, then ). Every item but the last is followed by a
    // comma.
    const std::string indent(static_cast<size_t>(depth) * 4, ' ');
    if (!object) {
        out += "(null)";
    } else if (depth > 32) {
        out += "...";
    } else if (auto* array = dynamic_cast<const NSArray*>(object)) {
        out += "(\n";
        for (size_t i = 0; i < array->count(); ++i) {
            out += indent + "    ";
            describe(array->items()[i].get(), depth + 1, out);
            out += i + 1 < array->count() ? ",\n" : "\n";
        }
        out += indent + ")";
    } else if (auto* dict = dynamic_cast<const NSDictionary*>(object)) {
        out += "{\n";
        for (const auto& [key, value] : dict->entries()) {
            out += indent + "    " + quotedIfNeeded(key) + " = ";
            describe(value.get(), depth + 1, out);
            out += ";\n";
        }
        out += indent + "}";
    } else if (auto* s = dynamic_cast<const NSString*>(object)) {
        out += quotedIfNeeded(s->string());
    } else {
        out += object->description();
    }
}

void requireObject(const NSObjectPtr& object, const char* operation) {
    if (!object)
        throw NSException(NSInvalidArgumentException,
                          std::string(operation) + ": object cannot be nil");
}

} // namespace

// ---- NSArray ----

NSArray::NSArray(std::initializer_list<NSObjectPtr> items) : items_(items) {
    for (const auto& item : items_) requireObject(item, "NSArray");
}

NSArray::NSArray(std::vector<NSObjectPtr> items) : items_(std::move(items)) {
    for (const auto& item : items_) requireObject(item, "NSArray");
}

NSObjectPtr NSArray::objectAtIndex(size_t index) const {
    // Throws NSRangeException for any index at or past the end, which includes every index of an
    // empty array.
    if (index >= items_.size())
        throw NSException(NSRangeException, "index " + std::to_string(index) +
                                                " beyond bounds of an array of " +
                                                std::to_string(items_.size()));
    return items_[index];
}

void NSArray::addObject(NSObjectPtr object) {
    requireObject(object, "addObject");
    items_.push_back(std::move(object));
}

void NSArray::replaceObjectAtIndex_withObject(size_t index, NSObjectPtr object) {
    requireObject(object, "replaceObjectAtIndex:withObject:");
    // Called only for its bounds check, after the nil check, so a bad index or a nil object throws
    // before the array changes.
    objectAtIndex(index);
    items_[index] = std::move(object);
}

void NSArray::removeObjectAtIndex(size_t index) {
    objectAtIndex(index);
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
}

std::shared_ptr<NSArray> NSArray::arrayWithContentsOfFile(const std::string& path) {
    // Yields nullptr when the file's top-level value is not an array, or when readFromFile gives
    // nullptr.
    return std::dynamic_pointer_cast<NSArray>(NSPropertyListSerialization::readFromFile(path));
}

bool NSArray::writeToFile_atomically(const std::string& path, bool atomically) const {
    return NSPropertyListSerialization::writeToFile_atomically(*this, path, atomically);
}

std::string NSArray::description() const {
    std::string out;
    describe(this, 0, out);
    return out;
}

bool NSArray::isEqual(const NSObject& other) const {
    auto* a = dynamic_cast<const NSArray*>(&other);
    if (!a || a->items_.size() != items_.size()) return false;
    for (size_t i = 0; i < items_.size(); ++i)
        if (!NSObjectsEqual(items_[i].get(), a->items_[i].get())) return false;
    return true;
}

// ---- NSDictionary ----

NSDictionary::NSDictionary(std::initializer_list<std::pair<const std::string, NSObjectPtr>> entries)
    : entries_(entries) {
    for (const auto& [key, value] : entries_) requireObject(value, "NSDictionary");
}

NSDictionary::NSDictionary(Entries entries) : entries_(std::move(entries)) {
    for (const auto& [key, value] : entries_) requireObject(value, "NSDictionary");
}

NSObjectPtr NSDictionary::objectForKey(const std::string& key) const {
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : it->second;
}

void NSDictionary::setObject_forKey(NSObjectPtr object, const std::string& key) {
    requireObject(object, "setObject:forKey:");
    entries_[key] = std::move(object);
}

std::shared_ptr<NSDictionary> NSDictionary::dictionaryWithContentsOfFile(const std::string& path) {
    return std::dynamic_pointer_cast<NSDictionary>(NSPropertyListSerialization::readFromFile(path));
}

bool NSDictionary::writeToFile_atomically(const std::string& path, bool atomically) const {
    return NSPropertyListSerialization::writeToFile_atomically(*this, path, atomically);
}

std::string NSDictionary::description() const {
    std::string out;
    describe(this, 0, out);
    return out;
}

bool NSDictionary::isEqual(const NSObject& other) const {
    auto* d = dynamic_cast<const NSDictionary*>(&other);
    if (!d || d->entries_.size() != entries_.size()) return false;
    // The sizes are equal, so both entry sequences are walked in step, comparing keys and values
    // pair by pair.
    for (auto a = entries_.begin(), b = d->entries_.begin(); a != entries_.end(); ++a, ++b)
        if (a->first != b->first || !NSObjectsEqual(a->second.get(), b->second.get())) return false;
    return true;
}

bool NSObjectsEqual(const NSObject* a, const NSObject* b) {
    // Two nulls are equal, while a null and a non-null never are. Identical pointers skip isEqual.
    if (!a || !b) return a == b;
    return a == b || a->isEqual(*b);
}

std::string NSBase64Encode(const uint8_t* bytes, size_t length) {
    static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string encoded;
    // Every 3 input bytes become 4 characters, with a final partial group padded. For example, 4
    // bytes reserve (4+2)/3*4 = 8 characters, and the lone last byte ends in ==.
    encoded.reserve((length + 2) / 3 * 4);
    for (size_t i = 0; i < length; i += 3) {
        // Up to three bytes are packed big-endian into 24 bits and read out as four 6-bit indexes.
        uint32_t v = uint32_t(bytes[i]) << 16;
        if (i + 1 < length) v |= uint32_t(bytes[i + 1]) << 8;
        if (i + 2 < length) v |= bytes[i + 2];
        encoded += kAlphabet[(v >> 18) & 63];
        encoded += kAlphabet[(v >> 12) & 63];
        encoded += i + 1 < length ? kAlphabet[(v >> 6) & 63] : '=';
        encoded += i + 2 < length ? kAlphabet[v & 63] : '=';
    }
    return encoded;
}
