#pragma once
// The first-run guide: five swipeable picture pages that slide in over the application window
// and slide out again when the user presses the enter button on the last page, which records
// that the guide was seen ("firstLaunch" NO in the user defaults). One shared instance, shown
// and hidden through the class operations. No screen shows it yet.
//
//   CorvessaViewController::show();   // slides up from the bottom edge in portrait
//   CorvessaViewController::hide();
//
// A slide takes kSlideSeconds on the run loop's clock; show and hide requests meanwhile, a show
// while the guide is on screen and a hide while it is off are ignored. Main thread.
#include "platform/graphics/CGGeometry.h"
#include "platform/ui/UIViewController.h"

#include <memory>
#include <string>

class UIButton;
class UIFlatButton;
class UIScrollView;
class UIWindow;

class CorvessaViewController : public UIViewController {
public:
    static constexpr double kSlideSeconds = 0.4;

    // The shared guide, made (and its view loaded) on the first call of a run.
    static std::shared_ptr<CorvessaViewController> sharedGuide();
    // Back to the first page, then slides in.
    static void show();
    static void hide();

    // The platform's initialisation, then a white view (asking for the view loads it).
    void initWithNibName_bundle(const std::string& nibName, const std::string& bundle);
    void viewDidLoad() override;
    void didReceiveMemoryWarning() override { UIViewController::didReceiveMemoryWarning(); }

    bool animating() const { return animating_; }
    void setAnimating(bool animating) { animating_ = animating; }
    const std::shared_ptr<UIScrollView>& pageScroll() const { return pageScroll_; }
    void setPageScroll(std::shared_ptr<UIScrollView> scroll) { pageScroll_ = std::move(scroll); }
    const std::shared_ptr<UIFlatButton>& welcomebutton() const { return welcomebutton_; }

    // The screen without the status bar, and that frame moved out of sight on the side the
    // status bar's orientation puts below the user's view.
    CGRect onscreenFrame() const;
    CGRect offscreenFrame() const;
    static CGRect offscreenFrameForOrientation(CGRect onscreen, int32_t statusBarOrientation);

    void showGuide();
    void hideGuide();
    void guideShown();
    void guideHidden();
    // The application delegate's window, else the key window.
    std::shared_ptr<UIWindow> mainWindow() const;

    void pressEnterButton(const std::shared_ptr<NSObject>& sender);
    // Toggles the button's selected state; nothing is wired to it.
    void pressCheckButton(const std::shared_ptr<NSObject>& sender);

    std::string description() const override { return "<CorvessaViewController>"; }

private:
    void slide(CGRect to, void (CorvessaViewController::*didStop)());

    bool animating_ = false;
    std::shared_ptr<UIScrollView> pageScroll_;
    std::shared_ptr<UIFlatButton> welcomebutton_;
};
