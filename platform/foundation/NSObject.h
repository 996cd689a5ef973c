#pragma once
// Root of the object model: strong references are shared_ptr, weak ones weak_ptr, nil is nullptr.
#include <memory>
#include <string>

class NSObject : public std::enable_shared_from_this<NSObject> {
public:
    virtual ~NSObject() = default;
    // What %@ prints for this object in a log line.
    virtual std::string description() const { return "<NSObject>"; }
    // Value equality for value objects (strings, numbers, collections...); identity otherwise.
    virtual bool isEqual(const NSObject& other) const { return this == &other; }
};
