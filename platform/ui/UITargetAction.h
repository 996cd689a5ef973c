#pragma once
// A target (held weakly) and one of its member functions, called with the sender; or a plain
// function. Controls and bar button items keep these for their events.
#include "platform/foundation/NSObject.h"

#include <functional>
#include <memory>
#include <type_traits>

using UIActionHandler = std::function<void(const std::shared_ptr<NSObject>& sender)>;

class UITargetAction {
public:
    UITargetAction() = default;

    // action(sender) on target while the target lives.
    template <class T, class C>
    static UITargetAction make(T* target, void (C::*action)(const std::shared_ptr<NSObject>& sender)) {
        static_assert(std::is_base_of_v<C, T>, "the action must be a member of the target's class");
        return makeWith(target, [action](T& t, const std::shared_ptr<NSObject>& sender) { (t.*action)(sender); });
    }
    // action() on target, for actions that take no sender.
    template <class T, class C>
    static UITargetAction make(T* target, void (C::*action)()) {
        static_assert(std::is_base_of_v<C, T>, "the action must be a member of the target's class");
        return makeWith(target, [action](T& t, const std::shared_ptr<NSObject>&) { (t.*action)(); });
    }
    template <class T, class F>
    static UITargetAction make(const std::shared_ptr<T>& target, F action) {
        return make(target.get(), action);
    }
    // A function with no target.
    static UITargetAction handler(UIActionHandler handler) {
        UITargetAction ta;
        ta.call_ = [h = std::move(handler)](NSObject*, const std::shared_ptr<NSObject>& sender) { h(sender); };
        return ta;
    }

    bool isSet() const { return static_cast<bool>(call_); }
    // The target, when it is still alive (nullptr for a plain function).
    std::shared_ptr<NSObject> target() const { return target_.lock(); }
    bool hasTarget(const NSObject* target) const { return hasTarget_ && target_.lock().get() == target; }

    // Calls the action; does nothing when the target has gone.
    void perform(const std::shared_ptr<NSObject>& sender) const {
        if (!call_) return;
        if (!hasTarget_) return call_(nullptr, sender);
        if (auto t = target_.lock()) call_(t.get(), sender);
    }

private:
    template <class T, class G>
    static UITargetAction makeWith(T* target, G invoke) {
        UITargetAction ta;
        if (!target) return ta;
        ta.hasTarget_ = true;
        ta.target_ = static_cast<NSObject*>(target)->weak_from_this();
        ta.call_ = [invoke](NSObject* t, const std::shared_ptr<NSObject>& sender) {
            invoke(*static_cast<T*>(t), sender);
        };
        return ta;
    }

    std::weak_ptr<NSObject> target_;
    bool hasTarget_ = false;
    std::function<void(NSObject*, const std::shared_ptr<NSObject>&)> call_;
};
