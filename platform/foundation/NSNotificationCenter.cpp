/*
 * Keeps a list of observer registrations and calls each matching handler synchronously on the
 * posting thread. Registrations are shared_ptr so postNotification can copy the matching ones
 * under the mutex and call them after releasing it. That lets handlers add, remove or post without
 * deadlock. The atomic active flag lets a removal made in the meantime stop a pending call.
 * Observers owned by a shared_ptr are tracked through a weak_ptr and pruned at the next post once
 * destroyed.
 */
#include "platform/foundation/NSNotificationCenter.h"

#include <algorithm>

std::string NSNotification::description() const {
    std::string out = "NSNotification " + name_ + " object = ";
    out += object_ ? object_->description() : "(null)";
    out += "; userInfo = ";
    out += userInfo_ ? userInfo_->description() : "(null)";
    return out;
}

NSNotificationCenter& NSNotificationCenter::defaultCenter() {
    static auto* center = new NSNotificationCenter(); // never destroyed: posts may come late
    return *center;
}

void NSNotificationCenter::addObserver_selector_name_object(const NSObject* observer,
                                                            NSNotificationHandler selector,
                                                            const std::string& name,
                                                            const NSObject* object) {
    // An empty handler is ignored, so a post never has to check for one.
    if (!selector) return;
    auto registration = std::make_shared<Registration>();
    registration->observer = observer;
    if (observer) registration->owner = observer->weak_from_this();
    // weak_from_this is empty for an object not held by a shared_ptr. Such an observer is
    // untracked and stays registered until it is removed.
    registration->tracked = !registration->owner.expired();
    registration->selector = std::move(selector);
    registration->name = name;
    registration->object = object;
    std::lock_guard<std::mutex> lock(mutex_);
    registrations_.push_back(std::move(registration));
}

void NSNotificationCenter::removeObserver(const NSObject* observer) {
    removeObserver_name_object(observer, "", nullptr);
}

void NSNotificationCenter::removeObserver_name_object(const NSObject* observer,
                                                      const std::string& name,
                                                      const NSObject* object) {
    // Declared before the lock, so it is destroyed after the lock is released and the removed
    // handlers' captures are destroyed outside the mutex.
    std::vector<std::shared_ptr<Registration>> removed; // handlers die outside the lock
    std::lock_guard<std::mutex> lock(mutex_);
    auto matches = [&](const std::shared_ptr<Registration>& r) {
        return r->observer == observer && (name.empty() || r->name == name) &&
               (!object || r->object == object);
    };
    for (auto& r : registrations_)
        if (matches(r)) {
            // A post that already copied this registration checks the flag and skips it.
            r->active = false;
            removed.push_back(r);
        }
    registrations_.erase(std::remove_if(registrations_.begin(), registrations_.end(), matches),
                         registrations_.end());
}

void NSNotificationCenter::postNotification(const NSNotificationPtr& notification) {
    if (!notification) return;
    std::vector<std::shared_ptr<Registration>> targets;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Observers that died without removing themselves are dropped here.
        registrations_.erase(std::remove_if(registrations_.begin(), registrations_.end(),
                                            [](const std::shared_ptr<Registration>& r) {
                                                if (r->tracked && r->owner.expired()) {
                                                    r->active = false;
                                                    return true;
                                                }
                                                return false;
                                            }),
                             registrations_.end());
        for (const auto& r : registrations_) {
            // An empty registered name or a null registered object matches anything. Otherwise the
            // registered sender pointer must equal the notification's object.
            if (!r->name.empty() && r->name != notification->name()) continue;
            if (r->object && r->object != notification->object().get()) continue;
            targets.push_back(r);
        }
    }
    for (const auto& r : targets) {
        if (!r->active) continue;
        // Keep the observer alive while it handles the notification.
        std::shared_ptr<const NSObject> keep = r->owner.lock();
        if (r->tracked && !keep) continue;
        r->selector(notification);
    }
}

void NSNotificationCenter::postNotificationName_object(const std::string& name, NSObjectPtr object) {
    postNotification(std::make_shared<NSNotification>(name, std::move(object), nullptr));
}

void NSNotificationCenter::postNotificationName_object_userInfo(
    const std::string& name, NSObjectPtr object, std::shared_ptr<NSDictionary> userInfo) {
    postNotification(std::make_shared<NSNotification>(name, std::move(object), std::move(userInfo)));
}
