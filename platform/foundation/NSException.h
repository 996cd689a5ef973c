#pragma once
// The platform's exception for internal inconsistency (a bad argument that the caller should
// never pass); image-library failures stay cv::Exception.
#include <stdexcept>
#include <string>

class NSException : public std::runtime_error {
public:
    NSException(std::string name, std::string reason)
        : std::runtime_error(reason), name_(std::move(name)), reason_(std::move(reason)) {}
    const std::string& name() const { return name_; }
    const std::string& reason() const { return reason_; }

private:
    std::string name_;
    std::string reason_;
};

inline constexpr const char* NSInternalInconsistencyException = "NSInternalInconsistencyException";
inline constexpr const char* NSInvalidArgumentException = "NSInvalidArgumentException";
