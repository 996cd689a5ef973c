#pragma once
// Notifications: named broadcasts with a sender object and a user-info dictionary, delivered
// synchronously on the posting thread to every matching observer, in the order they were added.
//
//   auto& center = NSNotificationCenter::defaultCenter();
//   center.addObserver_selector_name_object(this, [this](const NSNotificationPtr& n) {
//       onConfig(n->userInfo());
//   }, "ConfigDidFinish", nullptr);                 // any sender
//   center.postNotificationName_object_userInfo("ConfigDidFinish", nullptr, info);
//   center.removeObserver(this);                    // before the observer goes away
//
// The center does not keep observers alive. An observer owned by a shared_ptr is forgotten
// once it is destroyed, even if it was never removed; one removed while a notification is being
// delivered is not called afterwards. Safe to use from any thread.
#include "platform/foundation/NSTypes.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class NSNotification : public NSObject {
public:
    NSNotification(std::string name, NSObjectPtr object, std::shared_ptr<NSDictionary> userInfo)
        : name_(std::move(name)), object_(std::move(object)), userInfo_(std::move(userInfo)) {}

    const std::string& name() const { return name_; }
    const NSObjectPtr& object() const { return object_; }
    const std::shared_ptr<NSDictionary>& userInfo() const { return userInfo_; } // may be nullptr
    std::string description() const override;

private:
    std::string name_;
    NSObjectPtr object_;
    std::shared_ptr<NSDictionary> userInfo_;
};

using NSNotificationPtr = std::shared_ptr<NSNotification>;
using NSNotificationHandler = std::function<void(const NSNotificationPtr&)>;

class NSNotificationCenter {
public:
    static NSNotificationCenter& defaultCenter();
    NSNotificationCenter() = default;

    // observer identifies the registration for removal. An empty name matches every name; a
    // null object matches every sender, otherwise only notifications sent by that object.
    void addObserver_selector_name_object(const NSObject* observer, NSNotificationHandler selector,
                                          const std::string& name, const NSObject* object);

    // Every registration of the observer; or those matching name and object (empty name and
    // null object match all).
    void removeObserver(const NSObject* observer);
    void removeObserver_name_object(const NSObject* observer, const std::string& name,
                                    const NSObject* object);

    void postNotification(const NSNotificationPtr& notification);
    void postNotificationName_object(const std::string& name, NSObjectPtr object);
    void postNotificationName_object_userInfo(const std::string& name, NSObjectPtr object,
                                              std::shared_ptr<NSDictionary> userInfo);

private:
    struct Registration {
        const NSObject* observer;
        std::weak_ptr<const NSObject> owner; // set when the observer lives in a shared_ptr
        bool tracked;
        NSNotificationHandler selector;
        std::string name;
        const NSObject* object;
        std::atomic<bool> active{true};
    };

    std::mutex mutex_;
    std::vector<std::shared_ptr<Registration>> registrations_;
};
