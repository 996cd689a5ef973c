/*
 * Keeps the single process-wide application object. Its delegate is held strongly, while windows
 * are held weakly. It routes openURL to an installed handler, and a process-state reset clears
 * what it holds.
 */
#include "platform/ui/UIApplication.h"

#include "platform/foundation/NSLog.h"
#include "platform/foundation/ProcessState.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIWindow.h"

std::shared_ptr<UIApplication> UIApplication::sharedApplication() {
    // One instance for the whole process; a process-state reset only forgets what it holds.
    static const std::shared_ptr<UIApplication> application = [] {
        auto made = std::make_shared<UIApplication>();
        ProcessStateAddReset([made] { made->reset(); });
        return made;
    }();
    return application;
}

std::vector<std::shared_ptr<UIWindow>> UIApplication::windows() const {
    std::vector<std::shared_ptr<UIWindow>> out;
    // Windows that have already been destroyed are skipped.
    for (auto& w : windows_)
        if (auto window = w.lock()) out.push_back(window);
    return out;
}

bool UIApplication::openURL(const std::shared_ptr<NSURL>& url) {
    if (!url) return false;
    // The handler's answer is returned as is.
    if (openURLHandler_) return openURLHandler_(url);
    NSLog("UIApplication: nothing on this machine opens %@", url.get());
    return false;
}

std::shared_ptr<UIResponder> UIApplication::nextResponder() const {
    // Null when the delegate is not also a UIResponder.
    return std::dynamic_pointer_cast<UIResponder>(delegate_);
}

void UIApplication::reset() {
    // Alerts queued during an earlier run are dropped so they do not appear in the next one.
    UIAlertView::dropWaitingAlerts();
    delegate_.reset();
    keyWindow_.reset();
    windows_.clear();
    openURLHandler_ = nullptr;
}
