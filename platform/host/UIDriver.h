#pragma once
// Uses the screens the way a person does: finds what is on screen by outlet name or caption,
// taps and drags with touches at screen points (through hit testing, so covered or disabled
// things do not react), answers alerts, moves the clock and writes screenshots.
//
// Each touch action runs the loop afterwards until no task is ready (without waiting for worker
// threads, so a test can look at the screen while work is running); runUntilIdle also waits for
// workers and what they hand back. Lookups that find nothing throw NSException with the name.
#include "platform/graphics/CGGeometry.h"
#include "platform/ui/UITextInput.h"
#include "platform/ui/UIWindow.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class NSObject;
class UIAlertView;
class UIBarButtonItem;
class UIImage;
class UIView;
class UIViewController;

class UIDriver {
public:
    explicit UIDriver(std::shared_ptr<UIWindow> window);

    // What a person sees.
    std::shared_ptr<UIViewController> topViewController() const;
    // An outlet of a screen on screen (the top screen first, then the screens below it), or
    // else the front-most visible view or bar item showing the caption (exactly, or equal once
    // blanks at either end are ignored), or else one showing the text that the name has as a key
    // of the string table in the run's language ("setCGFGD" finds "Mark object (keep)" in
    // English and its Chinese caption in Chinese). nullptr when nothing matches.
    std::shared_ptr<NSObject> find(const std::string& outletOrCaption) const;
    // The text of the key in the run's language; "" where the string table has no such key.
    static std::string captionForKey(const std::string& key);
    // The run's language and the setting that chose it: "Chinese (zh-Hans, from LANG=zh_CN.UTF-8)".
    static std::string captionLanguage();
    // Why nothing was found for a name, with the run's language: a caption written in the other
    // language is the likely cause.
    static std::string nothingOnScreen(const std::string& name);
    // The view a person would tap for the name: the outlet's view, a bar item's control, or the
    // view showing the caption. nullptr when nothing on screen matches.
    std::shared_ptr<UIView> findView(const std::string& outletOrCaption) const;
    std::shared_ptr<UIBarButtonItem> findBarButton(const std::string& outletOrCaption) const;
    std::shared_ptr<UIAlertView> topAlert() const;
    // Whether the view is in the window and nothing on its way up is hidden or transparent.
    static bool isShowing(const std::shared_ptr<UIView>& view);
    // The centre of the view's bounds in window coordinates.
    static CGPoint centerOnScreen(const std::shared_ptr<UIView>& view);

    // Touches.
    void tap(const std::string& outletOrCaption);
    void tapView(const std::shared_ptr<UIView>& view);
    void tapBarButton(const std::shared_ptr<UIBarButtonItem>& item);
    void tapBackButton();
    void tapAt(CGPoint point);
    void touchDown(CGPoint point, int32_t finger = 0);
    void touchMove(CGPoint point, int32_t finger = 0);
    void touchUp(CGPoint point, int32_t finger = 0);
    void touchCancel(int32_t finger = 0);
    void sendTouches(const std::vector<UIWindow::TouchInput>& inputs);
    // Down at from, moves in equal steps, up at to.
    void drag(CGPoint from, CGPoint to, int steps = 10);

    // The keyboard. The text with focus, on the top screen with no alert over it; nullptr when none.
    std::shared_ptr<UITextInput> focusedTextInput() const;
    // Types the text into the focused text at its caret; throws when no text has focus.
    void typeText(const std::string& text);
    // A key for the focused text (throws when no text has focus), with Shift held when shift is
    // set; Tab (Shift+Tab) moves focus to the next (previous) text of the screen in reading order,
    // round to the first (last), and does nothing where the screen has one; Escape as pressEscape.
    void pressKey(UIKey key, bool shift = false);
    // The texts of the top screen that can take focus, in reading order (top to bottom, then
    // left to right).
    std::vector<std::shared_ptr<UIView>> focusableTexts() const;
    // Escape: on an alert, its cancel button or its only button; else leaves the focused text;
    // else the top screen's way out (a modal sheet's Cancel); else the navigation bar's back
    // button. Throws when an alert with choices and no cancel button shows, or there is none.
    void pressEscape();

    // A turn of the mouse wheel or a touchpad's two-finger scroll over the screen point: the
    // scroll view under it (not a paged one) moves its content by (dx, dy) points, within its
    // content. False when nothing there scrolls.
    bool scrollWheel(CGPoint point, CGFloat dx, CGFloat dy);

    // Taps the top alert's button with this index; throws when no alert shows or the index is
    // not one of its buttons.
    void answerAlert(int32_t buttonIndex);

    // One accelerometer sample (in g) to the shared accelerometer's delegate.
    void accelerate(double x, double y, double z);
    // One shake of the device: at rest, a jolt on two axes, then at rest for two samples, so a
    // listener that waits for calm after a shake is ready for the next one.
    void shake();

    // Time and work.
    void advance(double seconds);
    size_t runUntilIdle();

    // Pictures of the screen as it shows now.
    std::shared_ptr<UIImage> snapshot() const;
    bool screenshot(const std::string& path) const;

    const std::shared_ptr<UIWindow>& window() const { return window_; }

private:
    void settle();
    std::shared_ptr<UIView> requireView(const std::string& name) const;
    std::shared_ptr<UITextInput> requireFocusedText() const;

    std::shared_ptr<UIWindow> window_;
};
