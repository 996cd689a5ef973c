/*
 * Implements the view base: geometry kept as bounds, center and transform with the frame derived
 * from them, the subview tree, hit testing, coordinate conversion, layout passes, first responder,
 * and block animations. Geometry and alpha setters pass each change to the animation engine, which
 * records a from/to pair on the view while an animation context is open. The presentation getters
 * blend those records against the main run loop's clock. Contexts nest on a static stack, so
 * timing setters and records go to the innermost one. Closing a context fixes its records' timing
 * and schedules a timer that drops them and then calls the completion. A layer attached to a view
 * reads and writes that view's geometry.
 */
#include "platform/ui/UIView.h"

#include "platform/foundation/NSException.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/UIColor.h"
#include "platform/ui/UIBezierPath.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// ---------------------------------------------------------------------------------------------
// Animations

namespace {

enum class AnimatedProperty { Center, Bounds, Alpha, Transform };

// Values of any animated property, as plain numbers (center 2, bounds 4, alpha 1, transform 6).
struct AnimatedValue {
    // Slot order: a center uses x, y; bounds use x, y, width, height; alpha uses the first slot; a
    // transform uses a, b, c, d, tx, ty. Unused slots stay zero.
    double v[6] = {0, 0, 0, 0, 0, 0};
};

AnimatedValue valueOf(CGPoint p) { return {{p.x, p.y}}; }
AnimatedValue valueOf(CGRect r) { return {{r.origin.x, r.origin.y, r.size.width, r.size.height}}; }
AnimatedValue valueOf(CGFloat a) { return {{a}}; }
AnimatedValue valueOf(CGAffineTransform t) { return {{t.a, t.b, t.c, t.d, t.tx, t.ty}}; }

// The time is clamped to 0..1, so times still inside the delay give 0 and times past the end give
// 1. At t = 0.5, ease-in gives 0.25, ease-out 0.75 and ease-in-out 0.5. At t = 0.25, ease-in-out
// gives 0.0625 × 2.5 = 0.15625. Curve values the switch does not list animate as ease-in-out.
double easedProgress(double t, UIViewAnimationCurve curve) {
    t = std::clamp(t, 0.0, 1.0);
    switch (curve) {
    case UIViewAnimationCurveLinear:
        return t;
    case UIViewAnimationCurveEaseIn:
        return t * t;
    case UIViewAnimationCurveEaseOut:
        return t * (2 - t);
    case UIViewAnimationCurveEaseInOut:
    default:
        return t * t * (3 - 2 * t);
    }
}

// A transform as scale, shear, rotation and translation, so that turning views keep their size
// while they turn (component-wise mixing would shrink them half-way).
struct DecomposedTransform {
    double sx, sy, shear, angle, tx, ty;
};

// Scale x is the length of the first column and the angle is that column's direction; the second
// column is turned back by the angle to give shear and scale y. A 90° turn (a 0, b 1, c −1, d 0)
// gives sx 1, angle π/2, shear 0, sy 1. A zero first column takes angle 0.
DecomposedTransform decompose(const AnimatedValue& m) {
    double a = m.v[0], b = m.v[1], c = m.v[2], d = m.v[3];
    DecomposedTransform out{};
    out.sx = std::hypot(a, b);
    out.angle = out.sx > 0 ? std::atan2(b, a) : 0;
    double cs = std::cos(out.angle), sn = std::sin(out.angle);
    out.shear = c * cs + d * sn;
    out.sy = -c * sn + d * cs;
    out.tx = m.v[4];
    out.ty = m.v[5];
    return out;
}

// Turns the columns (sx, 0) and (shear, sy) by the angle, so recomposing a decomposed matrix
// returns its a to d and its translation.
AnimatedValue recompose(const DecomposedTransform& t) {
    double cs = std::cos(t.angle), sn = std::sin(t.angle);
    return {{t.sx * cs, t.sx * sn, t.shear * cs - t.sy * sn, t.shear * sn + t.sy * cs, t.tx, t.ty}};
}

// Blends from toward to at progress p, where 0 is the start and 1 the end. Transforms are blended
// in decomposed form; every other property blends all six slots linearly, and zero slots stay
// zero.
AnimatedValue mix(AnimatedProperty property, const AnimatedValue& from, const AnimatedValue& to, double p) {
    if (property == AnimatedProperty::Transform) {
        DecomposedTransform f = decompose(from), t = decompose(to);
        // Example: going from 170° to −170° gives a raw turn of −340°, which wraps to +20°, so the
        // view passes through 180° instead of spinning back.
        double turn = t.angle - f.angle;
        // The shorter way round, as a person expects a turn to go.
        while (turn > std::numbers::pi) turn -= 2 * std::numbers::pi;
        while (turn <= -std::numbers::pi) turn += 2 * std::numbers::pi;
        DecomposedTransform m{f.sx + (t.sx - f.sx) * p,       f.sy + (t.sy - f.sy) * p,
                              f.shear + (t.shear - f.shear) * p, f.angle + turn * p,
                              f.tx + (t.tx - f.tx) * p,       f.ty + (t.ty - f.ty) * p};
        return recompose(m);
    }
    AnimatedValue out;
    for (int i = 0; i < 6; ++i) out.v[i] = from.v[i] + (to.v[i] - from.v[i]) * p;
    return out;
}

// Animation times and the completion timers both use the main run loop's clock.
double loopNow() { return NSRunLoop::mainRunLoop().now(); }

} // namespace

// One group of changes made in one animations block; ends with one completion.
struct UIViewAnimationGroup {
    // Loop time at which the block or the begin call opened the group.
    double start = 0;
    double delay = 0;
    double duration = 0;
    UIViewAnimationCurve curve = UIViewAnimationCurveEaseInOut;
    std::function<void(bool)> completion;
    // Cleared when a later change takes over one of this group's animations; the completion
    // receives this value.
    bool finished = true;
    // Each view that got a record, with one entry per record, so finish can reach them. The links
    // are weak so the group keeps no view alive.
    std::vector<std::weak_ptr<UIView>> views;
};

// One property's change. It keeps its own timing and only a weak link to its group: the group
// (with its completion, which often holds views) belongs to the timer that ends it, so views
// and completions never keep each other alive.
struct UIView::Animation {
    AnimatedProperty property;
    AnimatedValue from, to;
    double start = 0, delay = 0, duration = 0;
    UIViewAnimationCurve curve = UIViewAnimationCurveEaseInOut;
    // Records are matched to their group by this address in close and finish; it is only compared,
    // never dereferenced.
    const UIViewAnimationGroup* groupId = nullptr;
    std::weak_ptr<UIViewAnimationGroup> group;

    // Example: with start 10, delay 0.5 and duration 2, a now of 11.5 gives t = 0.5. Before start
    // + delay the progress clamps to 0 and shows from. A zero duration jumps from from to to at
    // start + delay.
    AnimatedValue valueAt(double now) const {
        if (duration <= 0) return now >= start + delay ? to : from;
        double t = (now - start - delay) / duration;
        return mix(property, from, to, easedProgress(t, curve));
    }
};

struct UIViewAnimationEngine {
    struct Context {
        std::shared_ptr<UIViewAnimationGroup> group;
        // begin/commit form
        std::weak_ptr<NSObject> delegate;
        std::function<void(NSObject&)> didStop;
    };
    // Open contexts, innermost last. A block opened inside another one records into the inner
    // group until that group closes.
    static std::vector<Context>& stack() {
        static std::vector<Context> contexts;
        return contexts;
    }

    // Null when no block is open; the setters below then do nothing, and record applies changes at
    // once.
    static Context* current() { return stack().empty() ? nullptr : &stack().back(); }

    static void open(double duration, double delay, UIViewAnimationCurve curve, std::function<void(bool)> completion) {
        auto group = std::make_shared<UIViewAnimationGroup>();
        group->start = loopNow();
        // Non-finite or non-positive durations and delays become 0, so such a group still
        // completes through a timer of length 0.
        group->duration = std::isfinite(duration) && duration > 0 ? duration : 0;
        group->delay = std::isfinite(delay) && delay > 0 ? delay : 0;
        group->curve = curve;
        group->completion = std::move(completion);
        stack().push_back({group, {}, {}});
    }

    static void close() {
        if (stack().empty()) return;
        // Popped before the timer is scheduled. Afterwards the timer's closure holds the group,
        // and the records refer to it only weakly.
        Context context = std::move(stack().back());
        stack().pop_back();
        std::shared_ptr<UIViewAnimationGroup> group = context.group;
        // The begin/commit form may set its timing after the first changes; the records take the
        // group's final timing.
        for (auto& weak : group->views) {
            auto view = weak.lock();
            if (!view) continue;
            for (auto& a : view->animations_) {
                if (a->groupId != group.get()) continue;
                a->start = group->start;
                a->delay = group->delay;
                a->duration = group->duration;
                a->curve = group->curve;
            }
        }
        auto delegate = context.delegate;
        auto didStop = context.didStop;
        // Fires once after delay plus duration. The group's records are dropped first, so
        // presentation values equal model values when the completion runs with the finished flag.
        // The did-stop handler runs after that, only if its delegate is still alive.
        NSTimer::scheduledTimerWithTimeInterval(group->delay + group->duration, [group, delegate, didStop] {
            finish(*group);
            if (group->completion) group->completion(group->finished);
            if (didStop) {
                if (auto target = delegate.lock()) didStop(*target);
            }
        });
    }

    // Removes this group's records, matched by address, from every view that still lives, then
    // empties the list. Records that a later change replaced are already gone.
    static void finish(UIViewAnimationGroup& group) {
        for (auto& weak : group.views) {
            auto view = weak.lock();
            if (!view) continue;
            auto& list = view->animations_;
            list.erase(std::remove_if(list.begin(), list.end(),
                                      [&](const std::shared_ptr<UIView::Animation>& a) { return a->groupId == &group; }),
                       list.end());
        }
        group.views.clear();
    }

    // Returns the first record for the property. record erases any earlier record of a property
    // before adding one, so a view holds at most one per property.
    static const UIView::Animation* running(const UIView& view, AnimatedProperty property) {
        for (const auto& a : view.animations_)
            if (a->property == property) return a.get();
        return nullptr;
    }

    // Records a change made inside an animations block; from is what shows at this moment.
    static void record(UIView& view, AnimatedProperty property, const AnimatedValue& from, const AnimatedValue& to) {
        // A new value, animated or not, takes over from a running animation of the property.
        auto& list = view.animations_;
        for (auto it = list.begin(); it != list.end(); ++it) {
            if ((*it)->property == property) {
                // The displaced animation's group will pass finished = false to its completion.
                if (auto group = (*it)->group.lock()) group->finished = false;
                list.erase(it);
                break;
            }
        }
        Context* context = current();
        // Outside any block the new value applies at once. The erase above has already stopped any
        // running animation, so the view jumps to the new value.
        if (!context) return;
        auto animation = std::make_shared<UIView::Animation>();
        animation->property = property;
        animation->from = from;
        animation->to = to;
        // The timing is copied here and copied again by close, because begin/commit setters may
        // still change it after this point.
        animation->start = context->group->start;
        animation->delay = context->group->delay;
        animation->duration = context->group->duration;
        animation->curve = context->group->curve;
        animation->groupId = context->group.get();
        animation->group = context->group;
        list.push_back(animation);
        // shared_from_this only works if the view is already owned by a shared_ptr.
        context->group->views.push_back(std::static_pointer_cast<UIView>(view.shared_from_this()));
    }
};

void UIView::animateWithDuration_animations(double duration, const std::function<void()>& animations) {
    animateWithDuration_delay_options_animations_completion(duration, 0, 0, animations, nullptr);
}

void UIView::animateWithDuration_animations_completion(double duration, const std::function<void()>& animations,
                                                       std::function<void(bool)> completion) {
    animateWithDuration_delay_options_animations_completion(duration, 0, 0, animations, std::move(completion));
}

void UIView::animateWithDuration_delay_options_animations_completion(double duration, double delay,
                                                                     UIViewAnimationOptions options,
                                                                     const std::function<void()>& animations,
                                                                     std::function<void(bool)> completion) {
    // The curve is read from the four bits starting at bit 16 of options.
    auto curve = static_cast<UIViewAnimationCurve>((options >> 16) & 0xF);
    UIViewAnimationEngine::open(duration, delay, curve, std::move(completion));
    // Closing on a throw keeps the context stack balanced, so later changes don't record into this
    // group. The group still gets its timer and its completion.
    try {
        if (animations) animations();
    } catch (...) {
        UIViewAnimationEngine::close();
        throw;
    }
    UIViewAnimationEngine::close();
}

void UIView::beginAnimations_context(const std::string&, void*) {
    // Opens a group with a 0.2 s ease-in-out timing and no completion. The setters below may
    // change it until commitAnimations is called.
    UIViewAnimationEngine::open(0.2, 0, UIViewAnimationCurveEaseInOut, nullptr);
}

void UIView::setAnimationDuration(double duration) {
    // Affects only the innermost open group, sanitised as in open. Outside a begin/commit pair or
    // a block it does nothing.
    if (auto* c = UIViewAnimationEngine::current()) c->group->duration = std::isfinite(duration) && duration > 0 ? duration : 0;
}

void UIView::setAnimationDelay(double delay) {
    if (auto* c = UIViewAnimationEngine::current()) c->group->delay = std::isfinite(delay) && delay > 0 ? delay : 0;
}

void UIView::setAnimationCurve(UIViewAnimationCurve curve) {
    if (auto* c = UIViewAnimationEngine::current()) c->group->curve = curve;
}

void UIView::setAnimationDelegate(const std::shared_ptr<NSObject>& delegate) {
    if (auto* c = UIViewAnimationEngine::current()) c->delegate = delegate;
}

void UIView::setAnimationDidStopHandler(std::function<void(NSObject&)> handler) {
    if (auto* c = UIViewAnimationEngine::current()) c->didStop = std::move(handler);
}

void UIView::commitAnimations() { UIViewAnimationEngine::close(); }

// True from a recorded change until its group's timer fires or a newer change replaces it.
bool UIView::hasRunningAnimations() const { return !animations_.empty(); }

// ---------------------------------------------------------------------------------------------
// Geometry

UIView::UIView() : UIView(CGRectZero) {}

// The layer gets a raw back pointer to this view, so its frame and bounds read the view's
// geometry; the destructor clears that pointer.
UIView::UIView(CGRect frame) : layer_(std::make_shared<CALayer>()) {
    layer_->view_ = this;
    // Standardizing first makes negative sizes positive. Example: frame (10, 20, 100, 50) becomes
    // bounds (0, 0, 100, 50) and center (60, 45).
    frame = CGRectStandardize(frame);
    bounds_ = {{0, 0}, frame.size};
    center_ = {CGRectGetMidX(frame), CGRectGetMidY(frame)};
}

UIView::~UIView() {
    layer_->view_ = nullptr;
    // Subviews still held elsewhere are left with no parent link.
    for (auto& sub : subviews_) sub->superview_.reset();
}

// The frame is derived on each call. The transform without its translation is applied to a rect
// centred on zero, and the result is moved to center plus translation. Bounds 100×50, center (200,
// 100) and identity give (150, 75, 100, 50); a 90° turn gives the box (175, 50, 50, 100).
CGRect UIView::frame() const {
    CGRect local{{-bounds_.size.width / 2, -bounds_.size.height / 2}, bounds_.size};
    CGAffineTransform t = transform_;
    t.tx = 0;
    t.ty = 0;
    CGRect r = CGAffineTransformIsIdentity(t) ? local : CGRectApplyAffineTransform(local, t);
    return CGRectOffset(r, center_.x + transform_.tx, center_.y + transform_.ty);
}

void UIView::setFrame(CGRect frame) {
    frame = CGRectStandardize(frame);
    if (!std::isfinite(frame.origin.x) || !std::isfinite(frame.origin.y) || !std::isfinite(frame.size.width) ||
        !std::isfinite(frame.size.height)) {
        NSLog("UIView: ignored a frame that is not finite");
        return;
    }
    // With a transform the frame is only a bounding box; the size then stays as it is, as the
    // platform leaves it undefined.
    CGRect bounds = bounds_;
    if (CGAffineTransformIsIdentity(transform_)) bounds.size = frame.size;
    setBounds(bounds);
    CGRect now = this->frame();
    // The center moves by the gap between the wanted origin and the actual one, which holds under
    // any transform. From (150, 75, 100, 50), asking for origin (10, 20) shifts the center by
    // (−140, −55) to (60, 45).
    setCenter({center_.x + (frame.origin.x - now.origin.x), center_.y + (frame.origin.y - now.origin.y)});
}

void UIView::setBounds(CGRect bounds) {
    bounds.size.width = std::fabs(bounds.size.width);
    bounds.size.height = std::fabs(bounds.size.height);
    // An equal value records nothing, so a setter call that changes nothing does not stop a
    // running animation.
    if (bounds == bounds_) return;
    // Only a change of size marks the view for layout; moving the bounds origin does not.
    if (bounds.size != bounds_.size) needsLayout_ = true;
    // from is the value now on screen, so a change made mid-animation starts where the view is,
    // not at the old target.
    UIViewAnimationEngine::record(*this, AnimatedProperty::Bounds, valueOf(presentationBounds()), valueOf(bounds));
    bounds_ = bounds;
}

void UIView::setCenter(CGPoint center) {
    if (!std::isfinite(center.x) || !std::isfinite(center.y)) {
        NSLog("UIView: ignored a center that is not finite");
        return;
    }
    if (center == center_) return;
    UIViewAnimationEngine::record(*this, AnimatedProperty::Center, valueOf(presentationCenter()), valueOf(center));
    center_ = center;
}

void UIView::setTransform(CGAffineTransform transform) {
    if (transform == transform_) return;
    UIViewAnimationEngine::record(*this, AnimatedProperty::Transform, valueOf(presentationTransform()),
                                  valueOf(transform));
    transform_ = transform;
}

void UIView::setAlpha(CGFloat alpha) {
    // NaN or infinite alpha counts as 0, and any value is clamped into 0..1 before the equality
    // check.
    if (!std::isfinite(alpha)) alpha = 0;
    alpha = std::clamp(alpha, 0.0, 1.0);
    if (alpha == alpha_) return;
    UIViewAnimationEngine::record(*this, AnimatedProperty::Alpha, valueOf(presentationAlpha()), valueOf(alpha));
    alpha_ = alpha;
}

CGPoint UIView::presentationCenter() const {
    // While an animation of the property runs, returns its value at the loop's current time.
    // Otherwise returns the model value, which already holds the target.
    if (auto* a = UIViewAnimationEngine::running(*this, AnimatedProperty::Center)) {
        AnimatedValue v = a->valueAt(loopNow());
        return {v.v[0], v.v[1]};
    }
    return center_;
}

CGRect UIView::presentationBounds() const {
    if (auto* a = UIViewAnimationEngine::running(*this, AnimatedProperty::Bounds)) {
        AnimatedValue v = a->valueAt(loopNow());
        return {{v.v[0], v.v[1]}, {v.v[2], v.v[3]}};
    }
    return bounds_;
}

CGFloat UIView::presentationAlpha() const {
    if (auto* a = UIViewAnimationEngine::running(*this, AnimatedProperty::Alpha)) return a->valueAt(loopNow()).v[0];
    return alpha_;
}

CGAffineTransform UIView::presentationTransform() const {
    if (auto* a = UIViewAnimationEngine::running(*this, AnimatedProperty::Transform)) {
        AnimatedValue v = a->valueAt(loopNow());
        return {v.v[0], v.v[1], v.v[2], v.v[3], v.v[4], v.v[5]};
    }
    return transform_;
}

// ---------------------------------------------------------------------------------------------
// Tree

std::shared_ptr<UIWindow> UIView::window() const {
    // The walk starts at the superview, so a window asked for its window gets only an enclosing
    // window, or null.
    for (auto view = superview(); view; view = view->superview())
        if (auto window = std::dynamic_pointer_cast<UIWindow>(view)) return window;
    return nullptr;
}

bool UIView::isDescendantOfView(const std::shared_ptr<UIView>& view) const {
    if (!view) return false;
    // The view itself counts, so adding a view to itself is refused as well.
    for (const UIView* v = this; v; v = v->superview_.lock().get())
        if (v == view.get()) return true;
    return false;
}

void UIView::insertSubviewAt(const std::shared_ptr<UIView>& view, size_t index) {
    if (!view) return;
    if (isDescendantOfView(view))
        throw NSException(NSInvalidArgumentException, "Can't add a view to itself or to one of its subviews");
    if (auto old = view->superview()) {
        if (old.get() == this) {
            // Re-adding to the same parent moves it; keep the index meaning "after removal".
            auto it = std::find(subviews_.begin(), subviews_.end(), view);
            size_t from = static_cast<size_t>(it - subviews_.begin());
            subviews_.erase(it);
            // Example: with [A, B, C], moving A to index 2 removes it from index 0, lowers the
            // index to 1 and gives [B, A, C]. A move within the same parent sends no
            // notifications.
            if (index > from) --index;
            index = std::min(index, subviews_.size());
            subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), view);
            return;
        }
        view->removeFromSuperview();
    }
    // Indices past the end append. A view coming from another parent was removed above, so that
    // parent got willRemoveSubview.
    index = std::min(index, subviews_.size());
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), view);
    view->superview_ = selfView();
    // The child hears of its move before the parent hears of the addition.
    view->didMoveToSuperview();
    didAddSubview(view);
}

// One past the end, so a new view, or one already here, ends up last, which is frontmost.
void UIView::addSubview(const std::shared_ptr<UIView>& view) { insertSubviewAt(view, subviews_.size() + 1); }

void UIView::insertSubview_atIndex(const std::shared_ptr<UIView>& view, size_t index) { insertSubviewAt(view, index); }

void UIView::insertSubview_aboveSubview(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& sibling) {
    auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
    // When the sibling is not a subview here, the view is put on top.
    if (it == subviews_.end()) return addSubview(view);
    insertSubviewAt(view, static_cast<size_t>(it - subviews_.begin()) + 1);
}

void UIView::insertSubview_belowSubview(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& sibling) {
    auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
    if (it == subviews_.end()) return addSubview(view);
    insertSubviewAt(view, static_cast<size_t>(it - subviews_.begin()));
}

void UIView::removeFromSuperview() {
    auto parent = superview();
    if (!parent) return;
    auto self = selfView();
    // The parent is told before the view leaves its list. The child is told after its link is
    // cleared, when superview() is null.
    parent->willRemoveSubview(self);
    auto& list = parent->subviews_;
    list.erase(std::remove(list.begin(), list.end(), self), list.end());
    superview_.reset();
    didMoveToSuperview();
}

void UIView::bringSubviewToFront(const std::shared_ptr<UIView>& view) {
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    if (it == subviews_.end()) return;
    // Moves the view to the end, which is the front, and keeps the others in order: [A, B, C] with
    // A gives [B, C, A].
    std::rotate(it, it + 1, subviews_.end());
}

void UIView::sendSubviewToBack(const std::shared_ptr<UIView>& view) {
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    if (it == subviews_.end()) return;
    // Moves the view to the start and keeps the others in order: [A, B, C] with C gives [C, A, B].
    std::rotate(subviews_.begin(), it, it + 1);
}

std::shared_ptr<UIView> UIView::viewWithTag(int32_t tag) {
    // Depth first, checking this view before its subviews and earlier subviews before later ones;
    // the first match wins.
    if (tag_ == tag) return selfView();
    for (auto& sub : subviews_)
        if (auto found = sub->viewWithTag(tag)) return found;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Hit testing and conversion

bool UIView::acceptsTouches() const { return userInteractionEnabled_ && !hidden_ && alpha_ >= 0.01; }

bool UIView::pointInside_withEvent(CGPoint point, const std::shared_ptr<UIEvent>&) {
    return CGRectContainsPoint(bounds_, point);
}

std::shared_ptr<UIView> UIView::hitTest_withEvent(CGPoint point, const std::shared_ptr<UIEvent>& event) {
    // A view that is hidden, not interactive, nearly transparent or missed hides its whole subtree
    // from touches, even subviews drawn outside it.
    if (!acceptsTouches() || !pointInside_withEvent(point, event)) return nullptr;
    // The last subview is tried first because later subviews lie on top.
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        std::shared_ptr<UIView> sub = *it; // the list may change under a subclass's hit test
        const CGAffineTransform t = sub->transformToSuperview(false);
        // Scaled flat it covers nothing; inverting would map every point onto it.
        if (!(std::fabs(t.a * t.d - t.b * t.c) > 0)) continue;
        // Uses model geometry rather than presentation values, so during an animation touches land
        // where views are heading.
        CGPoint p = CGPointApplyAffineTransform(point, CGAffineTransformInvert(t));
        if (auto hit = sub->hitTest_withEvent(p, event)) return hit;
    }
    // No subview took the point, so this view takes it.
    return selfView();
}

CGAffineTransform UIView::transformToSuperview(bool presentation) const {
    CGRect b = presentation ? presentationBounds() : bounds_;
    CGPoint c = presentation ? presentationCenter() : center_;
    CGAffineTransform t = presentation ? presentationTransform() : transform_;
    // Moves the bounds centre to zero, applies the transform, then moves the result to center.
    // Bounds (0, 0, 100, 50) and center (200, 100) take (0, 0) to (−50, −25) and then to (150,
    // 75).
    CGAffineTransform m = CGAffineTransformMakeTranslation(-b.origin.x - b.size.width / 2, -b.origin.y - b.size.height / 2);
    m = CGAffineTransformConcat(m, t);
    return CGAffineTransformConcat(m, CGAffineTransformMakeTranslation(c.x, c.y));
}

CGAffineTransform UIView::transformToWindow() const {
    CGAffineTransform m = CGAffineTransformIdentity;
    const UIView* v = this;
    while (v) {
        auto parent = v->superview_.lock();
        // A window's own frame is the screen; its coordinates are the reference.
        if (!parent && dynamic_cast<const UIWindow*>(v)) break;
        // This view's step is applied first and each ancestor's after it, so m carries points up
        // the chain.
        m = CGAffineTransformConcat(m, v->transformToSuperview(false));
        // A root that is not a window still adds its own placement, as if its frame were in window
        // coordinates.
        if (!parent) break;
        v = parent.get();
    }
    return m;
}

CGPoint UIView::convertPoint_toView(CGPoint point, const std::shared_ptr<UIView>& view) const {
    // A null view means window coordinates. Otherwise the point goes up to the window and back
    // down through the target's inverse.
    CGPoint w = CGPointApplyAffineTransform(point, transformToWindow());
    if (!view) return w;
    return CGPointApplyAffineTransform(w, CGAffineTransformInvert(view->transformToWindow()));
}

CGPoint UIView::convertPoint_fromView(CGPoint point, const std::shared_ptr<UIView>& view) const {
    CGPoint w = view ? CGPointApplyAffineTransform(point, view->transformToWindow()) : point;
    return CGPointApplyAffineTransform(w, CGAffineTransformInvert(transformToWindow()));
}

CGRect UIView::convertRect_toView(CGRect rect, const std::shared_ptr<UIView>& view) const {
    CGAffineTransform m = transformToWindow();
    if (view) m = CGAffineTransformConcat(m, CGAffineTransformInvert(view->transformToWindow()));
    // The rect is mapped and its bounding box returned, so under a rotation the result is larger
    // than the rect.
    return CGRectApplyAffineTransform(rect, m);
}

CGRect UIView::convertRect_fromView(CGRect rect, const std::shared_ptr<UIView>& view) const {
    CGAffineTransform m = view ? view->transformToWindow() : CGAffineTransformIdentity;
    m = CGAffineTransformConcat(m, CGAffineTransformInvert(transformToWindow()));
    return CGRectApplyAffineTransform(rect, m);
}

// ---------------------------------------------------------------------------------------------
// Layout, responder chain

void UIView::layoutIfNeeded() {
    if (needsLayout_ || needsLayoutEveryPass()) {
        // The flag is cleared before layoutSubviews, so a layout that changes this view's size
        // again marks it for the next pass instead of losing the mark.
        needsLayout_ = false;
        layoutSubviews();
    }
    // Copy: a layout may add or remove views further down.
    std::vector<std::shared_ptr<UIView>> subviews = subviews_;
    // Parents lay out before their children, so a child's layoutSubviews sees the size its parent
    // has just set.
    for (auto& sub : subviews) sub->layoutIfNeeded();
}

// A base view fits its current size, so sizeToFit on one leaves its frame as it is.
CGSize UIView::sizeThatFits(CGSize) const { return bounds_.size; }

void UIView::sizeToFit() {
    CGSize size = sizeThatFits(bounds_.size);
    CGRect f = frame();
    // Keeps the frame's origin and changes only its size.
    f.size = size;
    setFrame(f);
}

std::shared_ptr<UIResponder> UIView::nextResponder() const {
    // A view's controller, when it has one, comes before the superview in the chain.
    if (auto controller = viewController_.lock()) return controller;
    return superview();
}

bool UIView::becomeFirstResponder() {
    auto window = this->window();
    if (!window || !canBecomeFirstResponder()) return false;
    auto current = window->firstResponder();
    if (current.get() == this) return true;
    // The current first responder may refuse to resign; this view then stays out and false is
    // returned.
    if (current && !current->resignFirstResponder()) return false;
    // Set before firstResponderDidChange runs, so the hook already sees isFirstResponder as true.
    window->firstResponder_ = selfView();
    firstResponderDidChange(true);
    return true;
}

bool UIView::resignFirstResponder() {
    auto window = this->window();
    // Clears the window's record only when this view holds it, and always agrees to resign.
    if (window && window->firstResponder_.lock().get() == this) {
        window->firstResponder_.reset();
        firstResponderDidChange(false);
    }
    return true;
}

bool UIView::isFirstResponder() const {
    auto window = this->window();
    return window && window->firstResponder().get() == this;
}

std::string UIView::description() const {
    CGRect f = frame();
    return NSStringWithFormat("<UIView frame = (%g %g; %g %g)>", f.origin.x, f.origin.y, f.size.width, f.size.height);
}

// ---------------------------------------------------------------------------------------------
// Layers

std::shared_ptr<CALayer> CALayer::layer() { return std::make_shared<CALayer>(); }

// A layer attached to a view reads the view's frame; a standalone layer keeps its own standardized
// frame, with bounds at origin zero.
CGRect CALayer::frame() const { return view_ ? view_->frame() : frame_; }

void CALayer::setFrame(CGRect frame) {
    if (view_)
        view_->setFrame(frame);
    else
        frame_ = CGRectStandardize(frame);
}

CGRect CALayer::bounds() const {
    if (view_) return view_->bounds();
    return {{0, 0}, frame_.size};
}

std::shared_ptr<UIColor> CALayer::borderColor() const {
    // An unset colour reads as black; the same holds for the shadow and fill colours below.
    return borderColor_ ? borderColor_ : UIColor::blackColor();
}

std::shared_ptr<UIColor> CALayer::shadowColor() const {
    return shadowColor_ ? shadowColor_ : UIColor::blackColor();
}

std::string CALayer::description() const {
    CGRect f = frame();
    return NSStringWithFormat("<CALayer frame = (%g %g; %g %g)>", f.origin.x, f.origin.y, f.size.width, f.size.height);
}

std::shared_ptr<CAShapeLayer> CAShapeLayer::layer() { return std::make_shared<CAShapeLayer>(); }

std::shared_ptr<UIColor> CAShapeLayer::fillColor() const { return fillColor_ ? fillColor_ : UIColor::blackColor(); }
