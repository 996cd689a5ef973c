#include "platform/foundation/ProcessState.h"

#include <vector>

namespace {

struct Registry {
    std::mutex mutex;
    std::vector<std::function<void()>> resets;
};

// Never destroyed: pieces register from static initialisers and reset until the process ends.
Registry& registry() {
    static auto* r = new Registry();
    return *r;
}

} // namespace

void ProcessStateAddReset(std::function<void()> reset) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.resets.push_back(std::move(reset));
}

void ProcessStateReset() {
    // A reset may make another piece register (by touching it for the first time), so the
    // list is copied and run without the lock.
    std::vector<std::function<void()>> resets;
    {
        Registry& r = registry();
        std::lock_guard<std::mutex> lock(r.mutex);
        resets = r.resets;
    }
    for (auto it = resets.rbegin(); it != resets.rend(); ++it) (*it)();
}
