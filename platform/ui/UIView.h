#pragma once
// The retained view tree: geometry in points (frame, bounds, center, transform), look (hidden,
// alpha, background colour or pattern, layer properties), ordered subviews, hit testing,
// coordinate conversion, layout and drawing hooks, and block animations on the run loop's clock.
//
// Views are always owned through shared_ptr (std::make_shared<UIView>(frame)); a view keeps its
// subviews strongly and its super view weakly.
#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/ui/CALayer.h"
#include "platform/ui/UIResponder.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class UIColor;
class UIWindow;
class UIViewController;

enum UIViewContentMode : int32_t {
    UIViewContentModeScaleToFill = 0,
    UIViewContentModeScaleAspectFit = 1,
};

using UIViewAutoresizing = uint32_t;
inline constexpr UIViewAutoresizing UIViewAutoresizingNone = 0;
inline constexpr UIViewAutoresizing UIViewAutoresizingFlexibleLeftMargin = 1 << 0;
inline constexpr UIViewAutoresizing UIViewAutoresizingFlexibleWidth = 1 << 1;
inline constexpr UIViewAutoresizing UIViewAutoresizingFlexibleRightMargin = 1 << 2;
inline constexpr UIViewAutoresizing UIViewAutoresizingFlexibleTopMargin = 1 << 3;
inline constexpr UIViewAutoresizing UIViewAutoresizingFlexibleHeight = 1 << 4;
inline constexpr UIViewAutoresizing UIViewAutoresizingFlexibleBottomMargin = 1 << 5;

enum UIViewAnimationCurve : int32_t {
    UIViewAnimationCurveEaseInOut = 0,
    UIViewAnimationCurveEaseIn = 1,
    UIViewAnimationCurveEaseOut = 2,
    UIViewAnimationCurveLinear = 3,
};

using UIViewAnimationOptions = uint32_t;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionAllowUserInteraction = 1 << 1;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionBeginFromCurrentState = 1 << 2;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionCurveEaseInOut = 0 << 16;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionCurveEaseIn = 1 << 16;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionCurveEaseOut = 2 << 16;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionCurveLinear = 3 << 16;

class UIView : public UIResponder {
public:
    UIView();
    explicit UIView(CGRect frame);
    ~UIView() override;

    // Geometry. frame is derived from center, bounds size and transform (with a transform other
    // than the identity it is the bounding box of the transformed bounds).
    CGRect frame() const;
    virtual void setFrame(CGRect frame);
    CGRect bounds() const { return bounds_; }
    virtual void setBounds(CGRect bounds);
    CGPoint center() const { return center_; }
    void setCenter(CGPoint center);
    CGAffineTransform transform() const { return transform_; }
    void setTransform(CGAffineTransform transform);

    // What the screen shows right now: the model values, or where a running animation has got to.
    CGPoint presentationCenter() const;
    CGRect presentationBounds() const;
    CGFloat presentationAlpha() const;
    CGAffineTransform presentationTransform() const;
    // From this view's coordinates to its super view's, as the screen shows it now.
    CGAffineTransform presentationTransformToSuperview() const { return transformToSuperview(true); }

    // Look.
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden) { hidden_ = hidden; }
    CGFloat alpha() const { return alpha_; }
    void setAlpha(CGFloat alpha);
    const std::shared_ptr<UIColor>& backgroundColor() const { return backgroundColor_; }
    virtual void setBackgroundColor(std::shared_ptr<UIColor> color) { backgroundColor_ = std::move(color); }
    bool clipsToBounds() const { return layer_->masksToBounds(); }
    void setClipsToBounds(bool clips) { layer_->setMasksToBounds(clips); }
    const std::shared_ptr<CALayer>& layer() const { return layer_; }
    UIViewContentMode contentMode() const { return contentMode_; }
    void setContentMode(UIViewContentMode mode) { contentMode_ = mode; }
    // Kept only: the screen never changes size while the program runs.
    UIViewAutoresizing autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(UIViewAutoresizing mask) { autoresizingMask_ = mask; }

    int32_t tag() const { return tag_; }
    void setTag(int32_t tag) { tag_ = tag; }
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }

    // The tree.
    std::shared_ptr<UIView> superview() const { return superview_.lock(); }
    const std::vector<std::shared_ptr<UIView>>& subviews() const { return subviews_; }
    // The window the view is in, nullptr when it is in none.
    virtual std::shared_ptr<UIWindow> window() const;
    // Adding a view that has a super view first takes it out of there; adding a view to itself
    // or to one of its own descendants throws NSException.
    void addSubview(const std::shared_ptr<UIView>& view);
    void insertSubview_atIndex(const std::shared_ptr<UIView>& view, size_t index);
    void insertSubview_aboveSubview(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& sibling);
    void insertSubview_belowSubview(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& sibling);
    void removeFromSuperview();
    void bringSubviewToFront(const std::shared_ptr<UIView>& view);
    void sendSubviewToBack(const std::shared_ptr<UIView>& view);
    bool isDescendantOfView(const std::shared_ptr<UIView>& view) const;
    // This view or the first descendant (depth first, in subview order) with the tag.
    std::shared_ptr<UIView> viewWithTag(int32_t tag);

    // Hooks for subclasses.
    virtual void didAddSubview(const std::shared_ptr<UIView>& subview) { (void)subview; }
    virtual void willRemoveSubview(const std::shared_ptr<UIView>& subview) { (void)subview; }
    virtual void didMoveToSuperview() {}

    // Hit testing: the deepest visible, interactive view under point (in this view's
    // coordinates), front-most first; hidden views, views with alpha below 0.01 and views with
    // user interaction off take no touches and neither do their subviews.
    virtual std::shared_ptr<UIView> hitTest_withEvent(CGPoint point, const std::shared_ptr<UIEvent>& event);
    virtual bool pointInside_withEvent(CGPoint point, const std::shared_ptr<UIEvent>& event);
    // Whether this view itself may receive touches now (controls add their enabled state).
    virtual bool acceptsTouches() const;
    // Whether this view uses the moving finger itself (a text being selected across), so that
    // the scroll views around it do not take it over as a drag.
    virtual bool keepsTouchFromScrollViews(const std::shared_ptr<UITouch>& touch) const {
        (void)touch;
        return false;
    }

    // Conversion between this view's coordinates and another view's (nullptr: the window's).
    CGPoint convertPoint_toView(CGPoint point, const std::shared_ptr<UIView>& view) const;
    CGPoint convertPoint_fromView(CGPoint point, const std::shared_ptr<UIView>& view) const;
    CGRect convertRect_toView(CGRect rect, const std::shared_ptr<UIView>& view) const;
    CGRect convertRect_fromView(CGRect rect, const std::shared_ptr<UIView>& view) const;
    // This view's coordinates to its window's (or its top-most ancestor's when it is in none).
    CGAffineTransform transformToWindow() const;

    // Layout: layoutSubviews runs for marked views of the tree before it is drawn and before
    // touches are hit tested, and at once through layoutIfNeeded (this view and its subtree).
    virtual void layoutSubviews() {}
    void setNeedsLayout() { needsLayout_ = true; }
    void layoutIfNeeded();
    virtual CGSize sizeThatFits(CGSize size) const;
    void sizeToFit();

    // Custom drawing into the current UIGraphics context, in this view's coordinates, after the
    // background colour and before the subviews. The tree is drawn afresh for every picture.
    virtual void drawRect(CGRect rect) { (void)rect; }
    void setNeedsDisplay() {}

    // Responder chain: the controller whose view this is, else the super view.
    std::shared_ptr<UIResponder> nextResponder() const override;
    // Focus is kept by the view's window: a view that can take it takes it from the one holding
    // it (which must let go), and loses it when it leaves the window.
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool isFirstResponder() const override;
    // Hears when becomeFirstResponder or resignFirstResponder changed whether this view has focus.
    virtual void firstResponderDidChange(bool isFirstResponder) { (void)isFirstResponder; }
    // The controller whose root view this is, if any.
    std::shared_ptr<UIViewController> viewController() const { return viewController_.lock(); }

    std::string description() const override;

    // Block animations. Changes of frame, bounds, center, alpha and transform made inside the
    // animations function take effect at once in the model and are shown moving from their old
    // values over the duration on the run loop's clock; the completion runs (with true when no
    // later animation of the same property took over) once the clock passes the end, so with the
    // manual clock it runs when a test advances time. Main thread only.
    static void animateWithDuration_animations(double duration, const std::function<void()>& animations);
    static void animateWithDuration_animations_completion(double duration, const std::function<void()>& animations,
                                                          std::function<void(bool)> completion);
    static void animateWithDuration_delay_options_animations_completion(double duration, double delay,
                                                                        UIViewAnimationOptions options,
                                                                        const std::function<void()>& animations,
                                                                        std::function<void(bool)> completion);
    // The older begin/commit form.
    static void beginAnimations_context(const std::string& animationID, void* context);
    static void setAnimationDuration(double duration);
    static void setAnimationDelay(double delay);
    static void setAnimationCurve(UIViewAnimationCurve curve);
    // The delegate is held weakly; its did-stop function runs when the animation ends.
    static void setAnimationDelegate(const std::shared_ptr<NSObject>& delegate);
    template <class T>
    static void setAnimationDidStopSelector(void (T::*selector)()) {
        setAnimationDidStopHandler([selector](NSObject& delegate) {
            if (auto* target = dynamic_cast<T*>(&delegate)) (target->*selector)();
        });
    }
    static void setAnimationDidStopHandler(std::function<void(NSObject& delegate)> handler);
    static void commitAnimations();
    // Whether a property of this view is being animated now.
    bool hasRunningAnimations() const;

protected:
    // Views whose layout follows state kept elsewhere (bars follow their items) lay out on every
    // pass instead of only when marked.
    virtual bool needsLayoutEveryPass() const { return false; }

    std::shared_ptr<UIView> selfView() { return std::static_pointer_cast<UIView>(shared_from_this()); }
    std::shared_ptr<const UIView> selfView() const {
        return std::static_pointer_cast<const UIView>(shared_from_this());
    }

private:
    friend class UIViewController;
    friend struct UIViewAnimationEngine;

    void insertSubviewAt(const std::shared_ptr<UIView>& view, size_t index);
    CGAffineTransform transformToSuperview(bool presentation) const;

    CGRect bounds_{};
    CGPoint center_{};
    CGAffineTransform transform_ = CGAffineTransformIdentity;
    bool hidden_ = false;
    CGFloat alpha_ = 1;
    std::shared_ptr<UIColor> backgroundColor_;
    std::shared_ptr<CALayer> layer_;
    UIViewContentMode contentMode_ = UIViewContentModeScaleToFill;
    UIViewAutoresizing autoresizingMask_ = UIViewAutoresizingNone;
    int32_t tag_ = 0;
    bool userInteractionEnabled_ = true;
    bool needsLayout_ = true;

    std::weak_ptr<UIView> superview_;
    std::vector<std::shared_ptr<UIView>> subviews_;
    std::weak_ptr<UIViewController> viewController_;

    struct Animation;
    std::vector<std::shared_ptr<Animation>> animations_;
};

// A view that keeps the touches landing on it (outside any control of its own) from reaching the
// responders behind it: bars, alerts, overlays.
class UITouchSwallowingView : public UIView {
public:
    using UIView::UIView;

    void touchesBegan_withEvent(const UITouchSet&, const std::shared_ptr<UIEvent>&) override {}
    void touchesMoved_withEvent(const UITouchSet&, const std::shared_ptr<UIEvent>&) override {}
    void touchesEnded_withEvent(const UITouchSet&, const std::shared_ptr<UIEvent>&) override {}
    void touchesCancelled_withEvent(const UITouchSet&, const std::shared_ptr<UIEvent>&) override {}
};
