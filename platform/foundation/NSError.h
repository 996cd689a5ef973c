/*
 * Holds an error's domain, code and optional user-info dictionary, all fixed at construction. The
 * static factory only wraps the constructor in a shared_ptr. description prints the domain and
 * code alone, e.g. "Error Domain=NSPOSIXErrorDomain Code=2".
 */
#pragma once
// An error report: a domain, a code and optional details, as the platform's error objects carry.
#include "platform/foundation/NSTypes.h"

#include <cstdint>
#include <memory>
#include <string>

inline const std::string NSPOSIXErrorDomain = "NSPOSIXErrorDomain";

class NSError : public NSObject {
public:
    NSError(std::string domain, int64_t code, std::shared_ptr<NSDictionary> userInfo = nullptr)
        : domain_(std::move(domain)), code_(code), userInfo_(std::move(userInfo)) {}
    static std::shared_ptr<NSError> errorWithDomain_code_userInfo(std::string domain, int64_t code,
                                                                  std::shared_ptr<NSDictionary> userInfo) {
        return std::make_shared<NSError>(std::move(domain), code, std::move(userInfo));
    }

    const std::string& domain() const { return domain_; }
    int64_t code() const { return code_; }
    const std::shared_ptr<NSDictionary>& userInfo() const { return userInfo_; }
    std::string description() const override {
        return "Error Domain=" + domain_ + " Code=" + std::to_string(code_);
    }

private:
    std::string domain_;
    int64_t code_;
    // May be null. description never reads it, so its contents never appear in a log line.
    std::shared_ptr<NSDictionary> userInfo_;
};
