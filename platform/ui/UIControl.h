#pragma once
// Controls: enabled, selected and highlighted state, and target/action pairs fired on events.
// A control tracks the touches that begin on it and keeps them (they do not travel on up the
// responder chain). A disabled control takes no touches: they go to whatever lies behind it.
#include "platform/ui/UITargetAction.h"
#include "platform/ui/UIView.h"

#include <cstdint>
#include <vector>

using UIControlEvents = uint32_t;
inline constexpr UIControlEvents UIControlEventTouchDown = 1 << 0;       // 1
inline constexpr UIControlEvents UIControlEventTouchUpInside = 1 << 6;   // 64
inline constexpr UIControlEvents UIControlEventValueChanged = 1 << 12;   // 4096
inline constexpr UIControlEvents UIControlEventAllEvents = 0xFFFFFFFF;

using UIControlState = uint32_t;
inline constexpr UIControlState UIControlStateNormal = 0;
inline constexpr UIControlState UIControlStateHighlighted = 1 << 0;
inline constexpr UIControlState UIControlStateDisabled = 1 << 1;
inline constexpr UIControlState UIControlStateSelected = 1 << 2;

class UIControl : public UIView {
public:
    using UIView::UIView;

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected) { selected_ = selected; }
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted) { highlighted_ = highlighted; }
    UIControlState state() const;
    bool isTracking() const { return tracking_; }

    // addTarget_action_forControlEvents(this, &Screen::picClicked, UIControlEventTouchUpInside)
    template <class T, class F>
    void addTarget_action_forControlEvents(T* target, F action, UIControlEvents events) {
        addAction(UITargetAction::make(target, action), events);
    }
    template <class T, class F>
    void addTarget_action_forControlEvents(const std::shared_ptr<T>& target, F action, UIControlEvents events) {
        addAction(UITargetAction::make(target.get(), action), events);
    }
    void addHandler_forControlEvents(UIActionHandler handler, UIControlEvents events) {
        addAction(UITargetAction::handler(std::move(handler)), events);
    }
    // Removes every action of target (nullptr: of every target) for the events.
    void removeTarget_forControlEvents(const NSObject* target, UIControlEvents events);
    // Fires the actions registered for any of the events, in the order they were added.
    void sendActionsForControlEvents(UIControlEvents events);
    size_t actionCountForControlEvents(UIControlEvents events) const;

    bool acceptsTouches() const override;
    void touchesBegan_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
    void touchesMoved_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
    void touchesEnded_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
    void touchesCancelled_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;

    std::string description() const override;

protected:
    // Called when a tracked touch comes up inside (after touch-up-inside has fired); for
    // controls that act on the position, such as segments.
    virtual void didEndTrackingInside(CGPoint location) { (void)location; }

private:
    void addAction(UITargetAction action, UIControlEvents events);

    struct Entry {
        UITargetAction action;
        UIControlEvents events;
    };
    std::vector<Entry> actions_;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    bool tracking_ = false;
    std::weak_ptr<UITouch> trackedTouch_;
};
