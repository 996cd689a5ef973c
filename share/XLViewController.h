#pragma once
// The tutorial: five pictures in an endlessly cycling page view, in the language mode's set
// (111.png ... 555.png in foreign mode, 1.png ... 5.png otherwise). A swipe turns the page, past
// the fifth to the first; a tap on a page hides or shows the navigation bar. The pages are the
// screen's size: they start below the bar, and fill the screen while it is hidden.
#include "platform/components/UICyclingPageView.h"
#include "platform/ui/UIViewController.h"

#include <cstdint>
#include <memory>
#include <string>

class UIButton;
class UIStoryboard;

class XLViewController : public UIViewController,
                         public UICyclingPageViewDataSource,
                         public UICyclingPageViewDelegate {
public:
    static constexpr int32_t kPageCount = 5;

    // Kept for the storyboard; nothing uses it.
    const std::shared_ptr<UIButton>& skipButton() const { return skipButton_; }
    void setSkipButton(std::shared_ptr<UIButton> button) { skipButton_ = std::move(button); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidUnload() override;
    // Every orientation but portrait upside down.
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation interfaceOrientation) override;

    // The page view's data source and delegate.
    int32_t numberOfPages() override;
    // A new image view the size of the root view showing the page's picture (none when the
    // picture is missing).
    std::shared_ptr<UIView> pageAtIndex(int32_t index) override;
    void didClickPage_atIndex(const std::shared_ptr<UICyclingPageView>& pageView, int32_t index) override;

    // The picture name of a page: "%d.png" of (index + 1) x 111 in foreign mode, index + 1
    // otherwise.
    static std::string pictureNameForPage(int32_t index, bool foreign);

    // Not wired to any control: opens a new editor modally, and opens the video tutorial's address.
    void tipsButtonTouchDown(const std::shared_ptr<NSObject>& sender);
    void VideoTutoria(const std::shared_ptr<NSObject>& sender);

    std::string description() const override { return "<XLViewController>"; }

private:
    // The page view is the screen's size; it starts below the navigation bar while the bar shows.
    void layoutPages();

    std::shared_ptr<UIButton> skipButton_;
    std::weak_ptr<UICyclingPageView> pageView_;
};

// Adds the tutorial's scene under the identifier and the editor's Help segue to it (a push in the
// navigation controller).
void addTutorialScene(UIStoryboard& board, const std::string& editorIdentifier = "editor",
                      const std::string& identifier = "tutorial");
