#pragma once
// The value objects that property lists, user defaults and notifications carry: strings,
// numbers (boolean, integer or real), dates, data, arrays and string-keyed dictionaries.
// Collections hold any NSObject; only the value kinds here can be written to a property list.
#include "platform/foundation/NSObject.h"

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using NSObjectPtr = std::shared_ptr<NSObject>;

class NSString : public NSObject {
public:
    explicit NSString(std::string utf8 = {}) : value_(std::move(utf8)) {}
    static std::shared_ptr<NSString> stringWithString(std::string utf8) {
        return std::make_shared<NSString>(std::move(utf8));
    }
    const std::string& string() const { return value_; }
    std::string description() const override { return value_; }
    bool isEqual(const NSObject& other) const override;

private:
    std::string value_;
};

class NSNumber : public NSObject {
public:
    enum class Kind { Bool, Integer, Real };

    static std::shared_ptr<NSNumber> numberWithBool(bool value);
    static std::shared_ptr<NSNumber> numberWithInteger(int64_t value);
    static std::shared_ptr<NSNumber> numberWithDouble(double value);

    Kind kind() const { return kind_; }
    bool boolValue() const;
    // Reals are truncated toward zero and clamped to the 64-bit range (NaN gives 0).
    int64_t integerValue() const;
    double doubleValue() const;
    std::string description() const override; // "1", "0.5"; booleans print 1 or 0
    // Equal when of the same kind and value, so integer 1 and real 1.0 differ.
    bool isEqual(const NSObject& other) const override;

    NSNumber(Kind kind, int64_t integer, double real) : kind_(kind), integer_(integer), real_(real) {}

private:
    Kind kind_;
    int64_t integer_;
    double real_;
};

// A moment in time, seconds since 2001-01-01 00:00:00 UTC (the reference date).
class NSDate : public NSObject {
public:
    explicit NSDate(double sinceReferenceDate) : seconds_(sinceReferenceDate) {}
    static std::shared_ptr<NSDate> date(); // now, from the wall clock
    static std::shared_ptr<NSDate> dateWithTimeIntervalSince1970(double seconds);
    static constexpr double kReferenceDateSince1970 = 978307200.0;

    double timeIntervalSinceReferenceDate() const { return seconds_; }
    double timeIntervalSince1970() const { return seconds_ + kReferenceDateSince1970; }
    std::string description() const override; // "2001-01-01 00:00:00 +0000"
    bool isEqual(const NSObject& other) const override;

private:
    double seconds_;
};

// The bytes in base64 (RFC 4648 alphabet, '=' padding, no line breaks).
std::string NSBase64Encode(const uint8_t* bytes, size_t length);

class NSData : public NSObject {
public:
    explicit NSData(std::vector<uint8_t> bytes = {}) : bytes_(std::move(bytes)) {}
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    size_t length() const { return bytes_.size(); }
    std::string description() const override; // "<00ff10ab>"
    bool isEqual(const NSObject& other) const override;

private:
    std::vector<uint8_t> bytes_;
};

class NSArray : public NSObject {
public:
    NSArray() = default;
    NSArray(std::initializer_list<NSObjectPtr> items);
    explicit NSArray(std::vector<NSObjectPtr> items);

    size_t count() const { return items_.size(); }
    // Throws NSException (NSRangeException) outside 0..count-1.
    NSObjectPtr objectAtIndex(size_t index) const;
    NSObjectPtr firstObject() const { return items_.empty() ? nullptr : items_.front(); }
    const std::vector<NSObjectPtr>& items() const { return items_; }

    // nil is refused with NSException, as in a collection nothing may be nil.
    void addObject(NSObjectPtr object);
    void replaceObjectAtIndex_withObject(size_t index, NSObjectPtr object);
    void removeObjectAtIndex(size_t index);
    void removeAllObjects() { items_.clear(); }

    // Shallow copy: a new array holding the same objects.
    std::shared_ptr<NSArray> copy() const { return std::make_shared<NSArray>(items_); }

    // The array stored as an XML property list in the file; nullptr (with a log line unless the
    // file is missing) when the file does not hold one.
    static std::shared_ptr<NSArray> arrayWithContentsOfFile(const std::string& path);
    // False (with a log line) when a member cannot go into a property list or the write fails.
    bool writeToFile_atomically(const std::string& path, bool atomically) const;

    std::string description() const override;
    bool isEqual(const NSObject& other) const override;

private:
    std::vector<NSObjectPtr> items_;
};

class NSDictionary : public NSObject {
public:
    using Entries = std::map<std::string, NSObjectPtr>; // sorted keys: stable files and output

    NSDictionary() = default;
    NSDictionary(std::initializer_list<std::pair<const std::string, NSObjectPtr>> entries);
    explicit NSDictionary(Entries entries);

    size_t count() const { return entries_.size(); }
    NSObjectPtr objectForKey(const std::string& key) const;
    // The value under key when it is a T, else nullptr.
    template <typename T>
    std::shared_ptr<T> objectForKeyAs(const std::string& key) const {
        return std::dynamic_pointer_cast<T>(objectForKey(key));
    }
    const Entries& entries() const { return entries_; }

    void setObject_forKey(NSObjectPtr object, const std::string& key); // nil: NSException
    void removeObjectForKey(const std::string& key) { entries_.erase(key); }
    void removeAllObjects() { entries_.clear(); }

    std::shared_ptr<NSDictionary> copy() const { return std::make_shared<NSDictionary>(entries_); }

    static std::shared_ptr<NSDictionary> dictionaryWithContentsOfFile(const std::string& path);
    bool writeToFile_atomically(const std::string& path, bool atomically) const;

    std::string description() const override;
    bool isEqual(const NSObject& other) const override;

private:
    Entries entries_;
};

inline constexpr const char* NSRangeException = "NSRangeException";

// Equality of two possibly-nil objects.
bool NSObjectsEqual(const NSObject* a, const NSObject* b);
