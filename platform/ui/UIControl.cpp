/*
 * Keeps a control's state flags and a list of actions, each with an event mask, and turns touches
 * into events. A begin fires touch-down, the highlight follows the touch while it moves, and a
 * release inside fires touch-up-inside. Only the first touch of a begin is tracked, held weakly,
 * and the other touch methods ignore calls that do not include it.
 */
#include "platform/ui/UIControl.h"

#include "platform/foundation/NSLog.h"
#include "platform/ui/UIEvent.h"

#include <algorithm>

UIControlState UIControl::state() const {
    // Flags combine as bits: highlighted and selected together give 1 | 4 = 5, and Normal (0)
    // means no flag is set.
    UIControlState s = UIControlStateNormal;
    if (highlighted_) s |= UIControlStateHighlighted;
    if (!enabled_) s |= UIControlStateDisabled;
    if (selected_) s |= UIControlStateSelected;
    return s;
}

void UIControl::addAction(UITargetAction action, UIControlEvents events) {
    // Unset actions and empty masks are never stored, so counts and removals never see them.
    if (!action.isSet() || events == 0) return;
    actions_.push_back({std::move(action), events});
}

void UIControl::removeTarget_forControlEvents(const NSObject* target, UIControlEvents events) {
    // Only the given bits are cleared: an entry for TouchDown | TouchUpInside (65) that is removed
    // for TouchUpInside keeps 1, and entries left at 0 are erased below.
    for (auto& entry : actions_)
        if (!target || entry.action.hasTarget(target)) entry.events &= ~events;
    actions_.erase(std::remove_if(actions_.begin(), actions_.end(), [](const Entry& e) { return e.events == 0; }),
                   actions_.end());
}

void UIControl::sendActionsForControlEvents(UIControlEvents events) {
    auto self = selfView();
    // Copy: an action may add or remove actions, or drop the last reference to this control.
    std::vector<Entry> entries = actions_;
    for (const auto& entry : entries)
        if (entry.events & events) entry.action.perform(self);
}

size_t UIControl::actionCountForControlEvents(UIControlEvents events) const {
    return static_cast<size_t>(
        std::count_if(actions_.begin(), actions_.end(), [&](const Entry& e) { return (e.events & events) != 0; }));
}

bool UIControl::acceptsTouches() const { return enabled_ && UIView::acceptsTouches(); }

void UIControl::touchesBegan_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>&) {
    // A second touch while one is tracked, or any touch on a disabled control, is ignored.
    if (tracking_ || touches.empty() || !enabled_) return;
    tracking_ = true;
    trackedTouch_ = touches.front();
    setHighlighted(true);
    sendActionsForControlEvents(UIControlEventTouchDown);
}

void UIControl::touchesMoved_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) {
    auto tracked = trackedTouch_.lock();
    if (!tracking_ || !tracked || std::find(touches.begin(), touches.end(), tracked) == touches.end()) return;
    // The highlight follows whether the tracked touch is over the control, and no event fires.
    setHighlighted(pointInside_withEvent(tracked->locationInView(selfView()), event));
}

void UIControl::touchesEnded_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) {
    auto tracked = trackedTouch_.lock();
    if (!tracking_ || !tracked || std::find(touches.begin(), touches.end(), tracked) == touches.end()) return;
    auto self = selfView(); // an action may take this control off the screen
    // Tracking ends before the actions fire, so an action sees the control neither highlighted nor
    // tracking.
    tracking_ = false;
    trackedTouch_.reset();
    setHighlighted(false);
    CGPoint location = tracked->locationInView(self);
    // Enabled is checked again because the control may have been disabled mid-touch; a release
    // outside fires nothing.
    if (enabled_ && pointInside_withEvent(location, event)) {
        sendActionsForControlEvents(UIControlEventTouchUpInside);
        didEndTrackingInside(location);
    }
}

void UIControl::touchesCancelled_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>&) {
    auto tracked = trackedTouch_.lock();
    if (!tracking_ || !tracked || std::find(touches.begin(), touches.end(), tracked) == touches.end()) return;
    tracking_ = false;
    trackedTouch_.reset();
    // A cancel only clears tracking and highlight; no event fires.
    setHighlighted(false);
}

std::string UIControl::description() const {
    CGRect f = frame();
    return NSStringWithFormat("<UIControl frame = (%g %g; %g %g)%s>", f.origin.x, f.origin.y, f.size.width,
                              f.size.height, enabled_ ? "" : " disabled");
}
