#pragma once
// What the process keeps beside its screens, in one place: the shared instances of the outside
// components and of the application's own shared state, the standard user defaults, the
// settings read so far, the cut workspace... Each owner says once how its piece goes back to
// what a new process starts from; ProcessStateReset() does that for every piece. The headless
// host does it when it goes down and the test programs before each test, so no run and no test
// sees what an earlier one left in memory (what was written to disk stays, as across restarts).
//
//   // A component with a local implementation, replaceable by tests:
//   class LocalVersionCheck;
//   class VersionCheck : public NSObject, public SharedComponent<VersionCheck, LocalVersionCheck> {...};
//   VersionCheck::shared()->checkVersion();
//   VersionCheck::setShared(std::make_shared<RecordingVersionCheck>());  // nullptr: the local one again
//
//   // Any other process-wide value, made on first use and forgotten by a reset:
//   static SharedInstance<GlobalData> data([] { return std::make_shared<GlobalData>(); });
//
// Pieces register on first use, so a reset leaves alone what was never made. Any thread may
// call these; a reset must not race with screens or workers still using what it forgets.
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

// Adds how one piece of state goes back to its start. Pieces are reset newest first.
void ProcessStateAddReset(std::function<void()> reset);
// Puts every registered piece back to its start.
void ProcessStateReset();

// One lazily made shared instance: made by `make` on first use, replaceable, and forgotten by
// ProcessStateReset (the next use makes a fresh one).
template <class T>
class SharedInstance {
public:
    using Maker = std::function<std::shared_ptr<T>()>;
    explicit SharedInstance(Maker make) : make_(std::move(make)) {
        ProcessStateAddReset([this] { set(nullptr); });
    }
    SharedInstance(const SharedInstance&) = delete;
    SharedInstance& operator=(const SharedInstance&) = delete;

    std::shared_ptr<T> get() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!instance_) instance_ = make_();
        return instance_;
    }
    // nullptr: the next get() makes a fresh one. The old instance is released outside the lock.
    void set(std::shared_ptr<T> instance) {
        std::lock_guard<std::mutex> lock(mutex_);
        instance_.swap(instance);
    }

private:
    std::mutex mutex_;
    Maker make_;
    std::shared_ptr<T> instance_;
};

// The shared()/setShared() pair of an outside component whose stand-in on this machine is Local.
template <class Interface, class Local>
class SharedComponent {
public:
    static std::shared_ptr<Interface> shared() { return slot().get(); }
    // Replaces the component (tests record or refuse calls this way); nullptr brings back Local.
    static void setShared(std::shared_ptr<Interface> component) { slot().set(std::move(component)); }

private:
    static SharedInstance<Interface>& slot() {
        // Never destroyed: threads and exit handlers may still ask for the component.
        static auto* instance =
            new SharedInstance<Interface>([]() -> std::shared_ptr<Interface> { return std::make_shared<Local>(); });
        return *instance;
    }
};
