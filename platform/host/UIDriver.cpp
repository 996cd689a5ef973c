/*
 * Drives the window the way a person would. A name is looked up as an outlet, then as a caption,
 * then as a string-table key. Taps, drags and keys become touch phases or text calls on the
 * window, alerts are answered through their buttons, and the run loop's clock is moved. The usual
 * path is find, then findView or findBarButton, then tapView, which checks the view, then tapAt,
 * touchDown and touchUp, then sendTouches. All the methods share only window_ and the main run
 * loop, and every input ends with settle so the screen has reacted before the next step.
 */
#include "platform/host/UIDriver.h"

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSException.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIRender.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UIViewController.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// Only spaces are trimmed, not tabs or newlines: "  Save " gives "Save", and a string of spaces
// alone gives "" because a is npos.
std::string trimmed(const std::string& s) {
    size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// The text a person reads on the view: a label's text, a button's current title, a bar item view's
// caption or a text input's text. Other views give "", so findCaption never returns them.
std::string captionOf(const std::shared_ptr<UIView>& view) {
    if (auto label = std::dynamic_pointer_cast<UILabel>(view)) return label->text();
    if (auto button = std::dynamic_pointer_cast<UIButton>(view)) return button->currentTitle();
    if (auto item = std::dynamic_pointer_cast<UIBarButtonItemView>(view)) return item->caption();
    if (auto text = std::dynamic_pointer_cast<UITextInput>(view)) return text->text();
    return {};
}

// Front-most first: later siblings and deeper views come before the views they cover.
std::shared_ptr<UIView> findCaption(const std::shared_ptr<UIView>& view, const std::string& caption, bool loose) {
    // A hidden or fully transparent view is skipped together with its whole subtree. Subviews are
    // tried in reverse, so a later sibling is checked before an earlier one, and any match inside
    // a view wins over the view's own caption.
    if (!view || view->isHidden() || view->alpha() <= 0) return nullptr;
    auto subviews = view->subviews();
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it)
        if (auto found = findCaption(*it, caption, loose)) return found;
    std::string text = captionOf(view);
    if (text.empty()) return nullptr;
    // The loose pass compares with spaces trimmed on both sides, so a caption of "Save " matches
    // the name " Save".
    if (text == caption || (loose && trimmed(text) == trimmed(caption))) return view;
    return nullptr;
}

// The caption exactly, else once blanks at either end are ignored.
std::shared_ptr<UIView> findCaption(const std::shared_ptr<UIView>& window, const std::string& caption) {
    // The exact pass covers the whole window first, so an exact match behind something beats a
    // loose match in front of it.
    if (auto view = findCaption(window, caption, false)) return view;
    return findCaption(window, caption, true);
}

// The screens on screen, the top one first.
std::vector<std::shared_ptr<UIViewController>> screensOnScreen(const std::shared_ptr<UIWindow>& window) {
    // Walks down from the root, following a presented controller before the visible child. A root
    // whose visible child presents a sheet gives [sheet, child, root] once reversed.
    std::vector<std::shared_ptr<UIViewController>> path;
    for (auto c = window->rootViewController(); c;) {
        path.push_back(c);
        if (auto presented = c->presentedViewController())
            c = presented;
        else
            c = c->visibleChildViewController();
    }
    std::reverse(path.begin(), path.end());
    return path;
}

} // namespace

UIDriver::UIDriver(std::shared_ptr<UIWindow> window) : window_(std::move(window)) {}

std::shared_ptr<UIViewController> UIDriver::topViewController() const { return window_->topViewController(); }

std::shared_ptr<NSObject> UIDriver::find(const std::string& name) const {
    window_->layoutIfNeeded(); // bars place their item views when laid out
    // Outlets win over captions on every screen: an outlet of a lower screen is returned before a
    // caption on the top screen is tried.
    for (auto& screen : screensOnScreen(window_))
        if (auto object = screen->outlet(name)) return object;
    if (auto view = findCaption(window_, name)) return view;
    // The key lookup comes last. If the name is not a key, captionForKey gives "" and the result
    // is nullptr.
    const std::string text = UIDriver::captionForKey(name);
    return text.empty() ? nullptr : findCaption(window_, text);
}

std::string UIDriver::captionForKey(const std::string& key) {
    const std::string text = NSLocalizedString(key);
    // NSLocalizedString returning the key unchanged is read as "no such key"; a key whose text is
    // the key itself counts as missing too.
    return text == key ? std::string() : text;
}

std::string UIDriver::captionLanguage() {
    const std::string language = NSBundle::preferredLocalization();
    const std::string setting = NSBundle::preferredLocalizationSetting();
    std::string origin = "as no language is set";
    // rfind with position 0 is a prefix test, so only a setting that begins with PELLORA_LANG= is
    // credited to --lang.
    if (setting.rfind("PELLORA_LANG=", 0) == 0) origin = "from --lang or " + setting;
    else if (!setting.empty()) origin = "from " + setting;
    // Only zh-Hans is called Chinese; any other language is reported as English.
    return (language == "zh-Hans" ? "Chinese (" : "English (") + language + ", " + origin + ")";
}

std::string UIDriver::nothingOnScreen(const std::string& name) {
    return "nothing named or showing \"" + name + "\" is on screen; captions are matched in " + captionLanguage() +
           "; outlet names and string-table keys work in either language";
}

std::shared_ptr<UIView> UIDriver::findView(const std::string& name) const {
    auto object = find(name);
    if (auto view = std::dynamic_pointer_cast<UIView>(object)) return view;
    // A bar item maps to its custom view when it has one, else to the view its bar made for it,
    // the same choice tapBarButton makes.
    if (auto item = std::dynamic_pointer_cast<UIBarButtonItem>(object)) {
        if (item->customView()) return item->customView();
        return item->itemView();
    }
    return nullptr;
}

std::shared_ptr<UIBarButtonItem> UIDriver::findBarButton(const std::string& name) const {
    auto object = find(name);
    if (auto item = std::dynamic_pointer_cast<UIBarButtonItem>(object)) return item;
    // A caption match on a bar item's view is turned back into its item.
    if (auto view = std::dynamic_pointer_cast<UIBarButtonItemView>(object)) return view->item();
    return nullptr;
}

std::shared_ptr<UIAlertView> UIDriver::topAlert() const {
    auto alerts = window_->alerts();
    // The last entry of alerts() is taken as the one on top.
    return alerts.empty() ? nullptr : alerts.back();
}

bool UIDriver::isShowing(const std::shared_ptr<UIView>& view) {
    if (!view || !view->window()) return false;
    // Every view from this one up to the root must be visible; one hidden or zero-alpha ancestor
    // hides it.
    for (auto v = view; v; v = v->superview())
        if (v->isHidden() || v->alpha() <= 0) return false;
    return true;
}

CGPoint UIDriver::centerOnScreen(const std::shared_ptr<UIView>& view) {
    CGRect b = view->bounds();
    return view->convertPoint_toView({CGRectGetMidX(b), CGRectGetMidY(b)}, nullptr);
}

std::shared_ptr<UIView> UIDriver::requireView(const std::string& name) const {
    auto view = findView(name);
    if (!view) throw NSException(NSInvalidArgumentException, nothingOnScreen(name));
    return view;
}

void UIDriver::tap(const std::string& name) { tapView(requireView(name)); }

void UIDriver::tapView(const std::shared_ptr<UIView>& view) {
    // The order matters: visibility first, then layout, so the centre is measured from current
    // frames, then the check that the centre lies inside the window.
    if (!isShowing(view))
        throw NSException(NSInvalidArgumentException,
                          NSStringWithFormat("%s is not on screen", view ? view->description().c_str() : "(null)"));
    window_->layoutIfNeeded();
    CGPoint p = centerOnScreen(view);
    if (!CGRectContainsPoint(window_->bounds(), p))
        throw NSException(NSInvalidArgumentException,
                          NSStringWithFormat("%s lies outside the screen", view->description().c_str()));
    tapAt(p);
}

void UIDriver::tapBarButton(const std::shared_ptr<UIBarButtonItem>& item) {
    if (!item) throw NSException(NSInvalidArgumentException, "no bar button to tap");
    // A custom view is preferred over the bar's item view, as in findView.
    std::shared_ptr<UIView> view = item->customView() ? item->customView() : item->itemView();
    if (!view) throw NSException(NSInvalidArgumentException, item->description() + " is in no bar");
    tapView(view);
}

void UIDriver::tapBackButton() {
    // Screens are tried top first. One whose navigation bar has no back button view falls through
    // to the screens below, and the throw comes only when none has one.
    for (auto& screen : screensOnScreen(window_)) {
        auto nav = screen->navigationController();
        if (!nav) continue;
        window_->layoutIfNeeded();
        if (auto back = nav->navigationBar()->backButtonView()) return tapView(back);
    }
    throw NSException(NSInvalidArgumentException, "no back button is on screen");
}

void UIDriver::tapAt(CGPoint point) {
    // Down and up each settle on their own, so the run loop runs between them.
    touchDown(point);
    touchUp(point);
}

void UIDriver::sendTouches(const std::vector<UIWindow::TouchInput>& inputs) {
    window_->sendTouches(inputs);
    settle();
}

void UIDriver::touchDown(CGPoint point, int32_t finger) { sendTouches({{finger, UITouchPhaseBegan, point}}); }

void UIDriver::touchMove(CGPoint point, int32_t finger) { sendTouches({{finger, UITouchPhaseMoved, point}}); }

void UIDriver::touchUp(CGPoint point, int32_t finger) { sendTouches({{finger, UITouchPhaseEnded, point}}); }

// A cancel carries no position, so the zero point is sent.
void UIDriver::touchCancel(int32_t finger) { sendTouches({{finger, UITouchPhaseCancelled, {}}}); }

void UIDriver::drag(CGPoint from, CGPoint to, int steps) {
    // Steps below 1 become 1. From (0,0) to (100,0) in 4 steps the moves go to 25, 50, 75 and 100,
    // and the last move always lands on to before the touch ends there.
    steps = std::max(1, steps);
    touchDown(from);
    for (int i = 1; i <= steps; ++i) {
        double t = static_cast<double>(i) / steps;
        touchMove({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
    }
    touchUp(to);
}

std::shared_ptr<UITextInput> UIDriver::focusedTextInput() const {
    auto view = window_->firstResponder();
    auto top = topViewController();
    // Keys go to the screen a person sees, and nowhere while an alert waits for an answer.
    if (!view || topAlert() || !top || !top->isViewLoaded() || !view->isDescendantOfView(top->view())) return nullptr;
    return std::dynamic_pointer_cast<UITextInput>(view);
}

std::shared_ptr<UITextInput> UIDriver::requireFocusedText() const {
    auto input = focusedTextInput();
    if (!input) throw NSException(NSInvalidArgumentException, "no text field has focus (tap one first)");
    return input;
}

void UIDriver::typeText(const std::string& text) {
    requireFocusedText()->insertText(text);
    settle();
}

void UIDriver::pressKey(UIKey key, bool shift) {
    if (key == UIKey::Escape) return pressEscape();
    auto input = requireFocusedText();
    if (key != UIKey::Tab) {
        input->pressKey(key, shift);
        return settle();
    }
    const auto texts = focusableTexts();
    auto focused = window_->firstResponder();
    auto at = std::find(texts.begin(), texts.end(), focused);
    // Tab still needs focus in a text, but it does nothing with fewer than two texts or when the
    // focused view is not among them.
    if (texts.size() < 2 || at == texts.end()) return;
    const size_t index = static_cast<size_t>(at - texts.begin());
    // Adding size-1 is a step back modulo size: with 3 texts, Shift+Tab at index 0 goes to (0+2)%3
    // = 2, and Tab at index 2 goes to 0.
    texts[(index + (shift ? texts.size() - 1 : 1)) % texts.size()]->becomeFirstResponder();
    settle();
}

std::vector<std::shared_ptr<UIView>> UIDriver::focusableTexts() const {
    std::vector<std::shared_ptr<UIView>> texts;
    auto top = topViewController();
    if (!top || !top->isViewLoaded()) return texts;
    // An explicit stack, depth first, prunes hidden subtrees; the visiting order is irrelevant
    // because of the sort below.
    std::vector<std::shared_ptr<UIView>> pending{top->view()};
    while (!pending.empty()) {
        auto view = pending.back();
        pending.pop_back();
        if (view->isHidden() || view->alpha() <= 0) continue;
        if (dynamic_cast<UITextInput*>(view.get()) && view->canBecomeFirstResponder()) texts.push_back(view);
        for (const auto& subview : view->subviews()) pending.push_back(subview);
    }
    auto place = [](const std::shared_ptr<UIView>& view) { return view->convertPoint_toView(CGPointZero, nullptr); };
    // Ordered by the window position of each view's origin, y before x; equal positions keep their
    // visiting order because the sort is stable.
    std::stable_sort(texts.begin(), texts.end(), [&](const auto& a, const auto& b) {
        const CGPoint pa = place(a), pb = place(b);
        return pa.y != pb.y ? pa.y < pb.y : pa.x < pb.x;
    });
    return texts;
}

bool UIDriver::scrollWheel(CGPoint point, CGFloat dx, CGFloat dy) {
    if (topAlert()) return false;
    window_->layoutIfNeeded();
    // Starts at the hit view and climbs its ancestors. The first enabled, unpaged, undragged
    // scroll view with room to scroll takes the whole delta and returns true, even when clamping
    // leaves its offset unchanged.
    for (auto view = window_->hitTest_withEvent(point, nullptr); view; view = view->superview()) {
        auto scroll = std::dynamic_pointer_cast<UIScrollView>(view);
        if (!scroll || !scroll->isScrollEnabled() || scroll->isPagingEnabled() || scroll->isDragging()) continue;
        const CGPoint max = scroll->maximumContentOffset(), offset = scroll->contentOffset();
        // Each axis is clamped to the content: offset.x 80, dx 50 and max.x 100 give 100.
        const CGPoint to{std::clamp<CGFloat>(offset.x + dx, 0, max.x), std::clamp<CGFloat>(offset.y + dy, 0, max.y)};
        if (max.x <= 0 && max.y <= 0) continue; // nothing to scroll here: the one around it may
        if (to != offset) scroll->setContentOffset(to);
        settle();
        return true;
    }
    return false;
}

void UIDriver::pressEscape() {
    // On an alert Escape is its cancel button, or its only one; an alert with choices and no
    // cancel button waits for an answer.
    if (auto alert = topAlert()) {
        int32_t index = alert->cancelButtonIndex();
        if (index < 0 && alert->numberOfButtons() == 1) index = 0;
        if (index < 0) throw NSException(NSInvalidArgumentException, "an alert is waiting for an answer");
        return answerAlert(index);
    }
    // Escape on a focused text only resigns focus; the screen stays.
    if (focusedTextInput()) {
        window_->firstResponder()->resignFirstResponder();
        return settle();
    }
    // From the top controller up through its parents, the first that handles escape ends the
    // search. Otherwise tapBackButton runs, and it throws when no back button shows.
    for (auto screen = topViewController(); screen; screen = screen->parentViewController()) {
        if (screen->accessibilityPerformEscape()) return settle();
    }
    tapBackButton();
}

void UIDriver::answerAlert(int32_t buttonIndex) {
    auto alert = topAlert();
    if (!alert) throw NSException(NSInvalidArgumentException, "no alert is showing");
    auto buttons = alert->buttons();
    // With 2 buttons only 0 and 1 pass; a negative index is rejected as well.
    if (buttonIndex < 0 || buttonIndex >= static_cast<int32_t>(buttons.size()))
        throw NSException(NSInvalidArgumentException,
                          NSStringWithFormat("%s has no button %d", alert->description().c_str(), buttonIndex));
    tapView(buttons[static_cast<size_t>(buttonIndex)]);
}

void UIDriver::accelerate(double x, double y, double z) {
    UIAccelerometer::sharedAccelerometer()->deliverAcceleration(x, y, z);
    settle();
}

void UIDriver::shake() {
    const struct {
        double x, y, z;
    } samples[] = {{0, 0, -1}, {1.2, 1.2, -0.2}, {0, 0, -1}, {0, 0, -1}};
    // Each sample settles before the next is delivered.
    for (const auto& s : samples) accelerate(s.x, s.y, s.z);
}

void UIDriver::advance(double seconds) {
    NSRunLoop& loop = NSRunLoop::mainRunLoop();
    // A manual clock jumps at once. A real clock is waited on in slices, running ready tasks until
    // now passes end. Negative seconds become 0, which skips the wait.
    if (loop.isManualClock()) {
        loop.advance(seconds);
    } else {
        double end = loop.now() + std::max(0.0, seconds);
        while (loop.now() < end) {
            loop.waitForWork(end - loop.now());
            loop.runUntilIdle();
        }
    }
    settle();
}

// true makes it also wait for worker threads; settle passes false and returns as soon as no task
// is ready.
size_t UIDriver::runUntilIdle() { return NSRunLoop::mainRunLoop().runUntilIdle(true); }

void UIDriver::settle() { NSRunLoop::mainRunLoop().runUntilIdle(false); }

// Both render the whole window, alerts and bars included.
std::shared_ptr<UIImage> UIDriver::snapshot() const { return UIViewRenderImage(window_); }

bool UIDriver::screenshot(const std::string& path) const { return UIViewWriteScreenshotPNG(window_, path); }
