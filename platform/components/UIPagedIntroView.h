#pragma once
// The paged intro: full-screen pages, each with a background picture, that the user swipes or
// taps through (a tap turns to the next page), with a Skip button at the bottom right. Going
// on from the last page (tap, or a swipe past it) or Skip finishes it: the delegate hears
// introDidFinish and the intro fades out (0.3 s on the run loop's clock) and leaves its view.
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UIView.h"

#include <memory>
#include <vector>

class UIButton;
class UIImage;
class UIImageView;

class UIPagedIntroPage : public NSObject {
public:
    static std::shared_ptr<UIPagedIntroPage> page() { return std::make_shared<UIPagedIntroPage>(); }
    const std::shared_ptr<UIImage>& bgImage() const { return bgImage_; }
    void setBgImage(std::shared_ptr<UIImage> image) { bgImage_ = std::move(image); }
    std::string description() const override { return "<UIPagedIntroPage>"; }

private:
    std::shared_ptr<UIImage> bgImage_;
};

class UIPagedIntroViewDelegate {
public:
    virtual ~UIPagedIntroViewDelegate() = default;
    virtual void introDidFinish() = 0;
};

class UIPagedIntroView : public UIView, public UIScrollViewDelegate {
public:
    UIPagedIntroView(CGRect frame, std::vector<std::shared_ptr<UIPagedIntroPage>> pages);

    std::shared_ptr<UIPagedIntroViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UIPagedIntroViewDelegate>& delegate) { delegate_ = delegate; }

    // Adds the intro on top of view, fading in over the duration (0 or less: at once).
    void showInView_animateDuration(const std::shared_ptr<UIView>& view, double seconds);
    // Finishes as Skip does.
    void skipIntroduction();

    size_t pageCount() const { return pages_.size(); }
    size_t currentPageIndex() const;
    // Turns to the page with a slide (past the last page: finishes).
    void scrollToPage(size_t index, bool animated);
    bool isFinished() const { return finished_; }
    const std::shared_ptr<UIScrollView>& pageScrollView() const { return scrollView_; }
    const std::shared_ptr<UIButton>& skipButton() const { return skipButton_; }

    void layoutSubviews() override;
    void drawRect(CGRect rect) override;
    // A tap (a touch that did not drag the pages) turns to the next page.
    void touchesBegan_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
    void touchesMoved_withEvent(const UITouchSet&, const std::shared_ptr<UIEvent>&) override {}
    void touchesEnded_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
    void touchesCancelled_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
    std::string description() const override;

    void scrollViewDidEndDecelerating(const std::shared_ptr<UIScrollView>& scrollView) override;

private:
    void build();
    void finish();

    std::vector<std::shared_ptr<UIPagedIntroPage>> pages_;
    std::weak_ptr<UIPagedIntroViewDelegate> delegate_;
    std::shared_ptr<UIScrollView> scrollView_;
    std::vector<std::shared_ptr<UIImageView>> pageViews_;
    std::shared_ptr<UIButton> skipButton_;
    bool built_ = false;
    bool finished_ = false;
    bool tapping_ = false;
};
