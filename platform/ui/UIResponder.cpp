/*
 * Gives responders their default touch handling, which forwards each phase unchanged to
 * nextResponder() so the touches climb the chain until a responder overrides the handler. Also
 * converts a touch's stored points into a view's coordinates and picks out an event's touches by
 * view.
 */
#include "platform/ui/UIResponder.h"

#include "platform/foundation/NSLog.h"
#include "platform/ui/UIEvent.h"
#include "platform/ui/UIView.h"

void UIResponder::touchesBegan_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) {
    if (auto next = nextResponder()) next->touchesBegan_withEvent(touches, event);
}

void UIResponder::touchesMoved_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) {
    if (auto next = nextResponder()) next->touchesMoved_withEvent(touches, event);
}

void UIResponder::touchesEnded_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) {
    if (auto next = nextResponder()) next->touchesEnded_withEvent(touches, event);
}

void UIResponder::touchesCancelled_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) {
    if (auto next = nextResponder()) next->touchesCancelled_withEvent(touches, event);
}

// With a view, the stored point is converted from window coordinates (convertPoint_fromView with
// nullptr). With nullptr, the point comes back as stored.
CGPoint UITouch::locationInView(const std::shared_ptr<UIView>& view) const {
    return view ? view->convertPoint_fromView(location_, nullptr) : location_;
}

CGPoint UITouch::previousLocationInView(const std::shared_ptr<UIView>& view) const {
    return view ? view->convertPoint_fromView(previousLocation_, nullptr) : previousLocation_;
}

CGPoint UITouch::initialLocationInView(const std::shared_ptr<UIView>& view) const {
    return view ? view->convertPoint_fromView(initialLocation_, nullptr) : initialLocation_;
}

std::string UITouch::description() const {
    static const char* phases[] = {"began", "moved", "stationary", "ended", "cancelled"};
    // A phase outside 0..4 is shown as "began" instead of indexing past the table.
    return NSStringWithFormat("<UITouch %s at (%g %g)>", phases[phase_ >= 0 && phase_ <= 4 ? phase_ : 0], location_.x,
                              location_.y);
}

UITouchSet UIEvent::touchesForView(const std::shared_ptr<UIView>& view) const {
    UITouchSet out;
    // Compares view pointers, so only touches whose view is exactly this view are kept, in
    // allTouches_ order. Touches on its subviews are left out.
    for (const auto& touch : allTouches_)
        if (touch->view() == view) out.push_back(touch);
    return out;
}
