#pragma once
// Responders: objects that receive touches and pass the ones they do not handle to the next
// responder (a view's controller, then its super view, up to the window and the application).
#include "platform/foundation/NSObject.h"

#include <memory>
#include <vector>

class UITouch;
class UIEvent;

// The touches of one delivery, in the order they were reported.
using UITouchSet = std::vector<std::shared_ptr<UITouch>>;

class UIResponder : public NSObject {
public:
    // The next responder in the chain; nullptr at its end.
    virtual std::shared_ptr<UIResponder> nextResponder() const { return nullptr; }

    // By default each handler passes the touches on to the next responder.
    virtual void touchesBegan_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event);
    virtual void touchesMoved_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event);
    virtual void touchesEnded_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event);
    virtual void touchesCancelled_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event);

    // Focus: the first responder of a window takes what is typed. Only views in a window hold
    // it (UIView); a responder that cannot take focus refuses it.
    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool becomeFirstResponder() { return false; }
    virtual bool resignFirstResponder() { return true; }
    virtual bool isFirstResponder() const { return false; }

    // Escape, the way out of a modal screen: a responder that has one takes it (as its Cancel
    // would) and answers true; false when it has none.
    virtual bool accessibilityPerformEscape() { return false; }

    std::string description() const override { return "<UIResponder>"; }
};
