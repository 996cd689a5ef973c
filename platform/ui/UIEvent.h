#pragma once
// Touches and the events that carry them. A touch keeps the view it began on for its whole life;
// its location is kept in window coordinates and converted on request.
#include "platform/foundation/NSObject.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/ui/UIResponder.h"

#include <cstdint>
#include <memory>

class UIView;
class UIWindow;

enum UITouchPhase : int32_t {
    UITouchPhaseBegan = 0,
    UITouchPhaseMoved = 1,
    UITouchPhaseStationary = 2,
    UITouchPhaseEnded = 3,
    UITouchPhaseCancelled = 4,
};

class UITouch : public NSObject {
public:
    // The point in the coordinates of view (nullptr: the window's).
    CGPoint locationInView(const std::shared_ptr<UIView>& view) const;
    CGPoint previousLocationInView(const std::shared_ptr<UIView>& view) const;
    // Where the touch began (scroll views use it to tell a drag from a tap).
    CGPoint initialLocationInView(const std::shared_ptr<UIView>& view) const;

    std::shared_ptr<UIView> view() const { return view_.lock(); }
    std::shared_ptr<UIWindow> window() const { return window_.lock(); }
    UITouchPhase phase() const { return phase_; }
    int32_t tapCount() const { return tapCount_; }
    double timestamp() const { return timestamp_; }

    std::string description() const override;

private:
    friend class UIWindow;
    std::weak_ptr<UIView> view_;
    std::weak_ptr<UIWindow> window_;
    UITouchPhase phase_ = UITouchPhaseBegan;
    CGPoint location_{};         // window coordinates
    CGPoint previousLocation_{}; // window coordinates
    CGPoint initialLocation_{};  // window coordinates
    int32_t tapCount_ = 1;
    double timestamp_ = 0;
};

enum UIEventType : int32_t { UIEventTypeTouches = 0 };

class UIEvent : public NSObject {
public:
    UIEventType type() const { return UIEventTypeTouches; }
    double timestamp() const { return timestamp_; }
    // Every finger on the screen at the time of the event, whatever its phase.
    const UITouchSet& allTouches() const { return allTouches_; }
    // The touches of this event that began on view.
    UITouchSet touchesForView(const std::shared_ptr<UIView>& view) const;

    std::string description() const override { return "<UIEvent>"; }

private:
    friend class UIWindow;
    UITouchSet allTouches_;
    double timestamp_ = 0;
};
