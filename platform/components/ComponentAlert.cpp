/*
 * Shows a UIAlertView and passes the pressed button's index to a callback. Each call makes a
 * delegate and parks it in a static list that keeps it alive. When a button is pressed, the
 * delegate takes itself out of the list and calls the callback. The one-extra-button overload
 * turns its optional button into the list form.
 */
#include "platform/components/ComponentAlert.h"

#include "platform/ui/UIAlertView.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Alerts hold their delegates weakly; these keep themselves alive until their alert is answered.
class ComponentAlertDelegate : public NSObject, public UIAlertViewDelegate {
public:
    explicit ComponentAlertDelegate(std::function<void(int)> onButton) : onButton_(std::move(onButton)) {}

    void alertView_clickedButtonAtIndex(const std::shared_ptr<UIAlertView>&, int32_t buttonIndex) override {
        // This local reference outlives the erase below, so dropping the list's reference cannot
        // destroy the object while onButton_ still runs.
        auto keep = std::static_pointer_cast<ComponentAlertDelegate>(shared_from_this());
        auto& live = liveDelegates();
        live.erase(std::remove(live.begin(), live.end(), keep), live.end());
        if (onButton_) onButton_(buttonIndex);
    }

    static std::vector<std::shared_ptr<ComponentAlertDelegate>>& liveDelegates() {
        static std::vector<std::shared_ptr<ComponentAlertDelegate>> delegates;
        return delegates;
    }

private:
    std::function<void(int)> onButton_;
};

} // namespace

void ComponentShowAlert(const std::string& title, const std::string& message, const std::string& cancelButton,
                        const std::string& otherButton, std::function<void(int buttonIndex)> onButton) {
    std::vector<std::string> others;
    // An empty name adds no button, so the alert shows the cancel button alone.
    if (!otherButton.empty()) others.push_back(otherButton);
    ComponentShowAlert(title, message, cancelButton, std::move(others), std::move(onButton));
}

void ComponentShowAlert(const std::string& title, const std::string& message, const std::string& cancelButton,
                        std::vector<std::string> otherButtons, std::function<void(int buttonIndex)> onButton) {
    auto delegate = std::make_shared<ComponentAlertDelegate>(std::move(onButton));
    // Registered before show so the delegate is alive while the alert waits; an alert never
    // answered keeps its delegate in the list for good.
    ComponentAlertDelegate::liveDelegates().push_back(delegate);
    auto alert = std::make_shared<UIAlertView>(title, message, delegate, cancelButton, std::move(otherButtons));
    alert->show(); // before there is a window it waits for one, with its delegate
}
