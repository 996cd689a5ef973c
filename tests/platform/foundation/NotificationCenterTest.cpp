/*
 * Exercises a notification center that delivers each post at once to every matching handler. An
 * observer registers for a name and an optional sender: an empty name matches every name and a
 * null sender matches any sender. The tests cover removal by name or in full, removal during a
 * delivery, shared observers destroyed without removal, and handlers that register and post while
 * a delivery is under way.
 */
#include "platform/foundation/NSNotificationCenter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The handler captures this, so the observer must outlive its registrations unless it is removed.
struct Observer : NSObject {
    std::vector<std::string> seen;
    NSNotificationHandler handler() {
        return [this](const NSNotificationPtr& n) { seen.push_back(n->name()); };
    }
};

TEST(NotificationCenter, DeliversByNameAndSender) {
    NSNotificationCenter center;
    auto sender = std::make_shared<NSString>("sender");
    auto other = std::make_shared<NSString>("other");
    Observer byName, bySender, everything;
    center.addObserver_selector_name_object(&byName, byName.handler(), "ssnUserInfoUpdate", nullptr);
    center.addObserver_selector_name_object(&bySender, bySender.handler(), "ssnUserInfoUpdate",
                                            sender.get());
    // An empty name registers for every notification name.
    center.addObserver_selector_name_object(&everything, everything.handler(), "", nullptr);

    center.postNotificationName_object("ssnUserInfoUpdate", sender);
    center.postNotificationName_object("ssnUserInfoUpdate", other);
    center.postNotificationName_object("ssnUserInfoUpdate", nullptr);
    center.postNotificationName_object("OnlineConfigDidFinishedNotification", sender);

    // byName hears the three ssnUserInfoUpdate posts, from sender, other and null. bySender hears
    // only the first, while everything hears all four.
    EXPECT_EQ(byName.seen.size(), 3u);
    EXPECT_EQ(bySender.seen.size(), 1u);
    EXPECT_EQ(everything.seen.size(), 4u);
}

TEST(NotificationCenter, CarriesObjectAndUserInfo) {
    NSNotificationCenter center;
    auto user = std::make_shared<NSString>("nick");
    auto info = std::make_shared<NSDictionary>(
        NSDictionary{{"sskPlat", NSNumber::numberWithInteger(1)}, {"sskUser", user}});
    NSNotificationPtr received;
    Observer observer;
    center.addObserver_selector_name_object(
        &observer, [&](const NSNotificationPtr& n) { received = n; }, "ssnUserInfoUpdate", nullptr);
    center.postNotificationName_object_userInfo("ssnUserInfoUpdate", user, info);
    ASSERT_TRUE(received);
    // The posted object and userInfo arrive as the same pointers.
    EXPECT_EQ(received->object(), user);
    EXPECT_EQ(received->userInfo(), info);
    EXPECT_EQ(received->userInfo()->objectForKeyAs<NSNumber>("sskPlat")->integerValue(), 1);
}

TEST(NotificationCenter, RemovedObserversHearNothing) {
    NSNotificationCenter center;
    auto sender = std::make_shared<NSString>("s");
    Observer a, b;
    center.addObserver_selector_name_object(&a, a.handler(), "one", nullptr);
    center.addObserver_selector_name_object(&a, a.handler(), "two", sender.get());
    center.addObserver_selector_name_object(&b, b.handler(), "one", nullptr);

    // Removing by name with a null object drops a's "two" registration even though it was made for
    // a specific sender.
    center.removeObserver_name_object(&a, "two", nullptr);
    center.postNotificationName_object("two", sender);
    EXPECT_TRUE(a.seen.empty());

    // Drops all of a's remaining registrations, leaving b's untouched.
    center.removeObserver(&a);
    center.postNotificationName_object("one", nullptr);
    EXPECT_TRUE(a.seen.empty());
    EXPECT_EQ(b.seen, std::vector<std::string>{"one"});
}

TEST(NotificationCenter, ObserverRemovedDuringDeliveryIsNotCalledAfterwards) {
    NSNotificationCenter center;
    Observer first, second;
    center.addObserver_selector_name_object(
        &first, [&](const NSNotificationPtr&) { center.removeObserver(&second); }, "n", nullptr);
    center.addObserver_selector_name_object(&second, second.handler(), "n", nullptr);
    center.postNotificationName_object("n", nullptr);
    // second was matched when the post began, yet it is not called once removed.
    EXPECT_TRUE(second.seen.empty());
}

TEST(NotificationCenter, DestroyedSharedObserverIsForgotten) {
    NSNotificationCenter center;
    int calls = 0;
    auto observer = std::make_shared<Observer>();
    center.addObserver_selector_name_object(observer.get(), [&](const NSNotificationPtr&) { ++calls; },
                                            "n", nullptr);
    center.postNotificationName_object("n", nullptr);
    observer.reset(); // never removed
    center.postNotificationName_object("n", nullptr);
    // Only the post made before the reset reaches the handler. The center stops calling an
    // observer once it has been destroyed.
    EXPECT_EQ(calls, 1);
}

TEST(NotificationCenter, HandlerMayPostAndObserveAgain) {
    NSNotificationCenter center;
    Observer observer;
    std::vector<std::string> order;
    center.addObserver_selector_name_object(
        &observer,
        [&](const NSNotificationPtr& n) {
            order.push_back(n->name());
            if (n->name() == "outer") {
                // Registers during a delivery and posts from inside it.
                center.addObserver_selector_name_object(&observer, observer.handler(), "inner", nullptr);
                center.postNotificationName_object("inner", nullptr);
            }
        },
        "", nullptr);
    center.postNotificationName_object("outer", nullptr);
    // "inner" is delivered inside the handling of "outer", and the catch-all handler hears it too.
    EXPECT_EQ(order, (std::vector<std::string>{"outer", "inner"}));
    // The observer registered during "outer" hears only what is posted after it was added.
    EXPECT_EQ(observer.seen, std::vector<std::string>{"inner"});
}

} // namespace
