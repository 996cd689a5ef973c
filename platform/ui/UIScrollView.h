#pragma once
// A view that shows a part of larger content: contentOffset is the bounds' origin. A finger
// that moves 10 points over the scroll view (also when it began on a control inside) drags the
// content; the control it began on gets touchesCancelled. With paging the content settles on
// whole pages of the view's size; otherwise it springs back within the content when released.
// Settling animates 0.3 s on the run loop's clock. Touches that do not drag pass on. Scroll
// views clip their content to their bounds.
#include "platform/ui/UIView.h"

class UIScrollView;

class UIScrollViewDelegate {
public:
    virtual ~UIScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(const std::shared_ptr<UIScrollView>&) {}
    virtual void scrollViewWillBeginDragging(const std::shared_ptr<UIScrollView>&) {}
    virtual void scrollViewDidEndDragging_willDecelerate(const std::shared_ptr<UIScrollView>&, bool decelerate) {
        (void)decelerate;
    }
    // The content has come to rest after a drag.
    virtual void scrollViewDidEndDecelerating(const std::shared_ptr<UIScrollView>&) {}
    // An animated setContentOffset_animated has finished.
    virtual void scrollViewDidEndScrollingAnimation(const std::shared_ptr<UIScrollView>&) {}
};

class UIScrollView : public UIView {
public:
    UIScrollView();
    explicit UIScrollView(CGRect frame);

    CGSize contentSize() const { return contentSize_; }
    void setContentSize(CGSize size);
    CGPoint contentOffset() const { return bounds().origin; }
    void setContentOffset(CGPoint offset);
    void setContentOffset_animated(CGPoint offset, bool animated);
    // The largest offset the content allows (never negative).
    CGPoint maximumContentOffset() const;

    bool isPagingEnabled() const { return pagingEnabled_; }
    void setPagingEnabled(bool paging) { pagingEnabled_ = paging; }
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }
    bool bounces() const { return bounces_; }
    void setBounces(bool bounces) { bounces_ = bounces; }
    bool showsHorizontalScrollIndicator() const { return showsHorizontal_; }
    void setShowsHorizontalScrollIndicator(bool shows) { showsHorizontal_ = shows; }
    bool showsVerticalScrollIndicator() const { return showsVertical_; }
    void setShowsVerticalScrollIndicator(bool shows) { showsVertical_ = shows; }
    bool isDragging() const { return dragging_; }
    bool isDecelerating() const { return decelerating_; }

    std::shared_ptr<UIScrollViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UIScrollViewDelegate>& delegate) { delegate_ = delegate; }

    // Whether a finger that began inside (not on the scroll view itself) has moved far enough
    // to become a drag of this view; the window then hands the touch over.
    bool shouldBeginDraggingTouch(const std::shared_ptr<UITouch>& touch) const;

    void touchesBegan_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
    void touchesMoved_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
    void touchesEnded_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
    void touchesCancelled_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
    std::string description() const override;

private:
    bool canScrollHorizontally() const;
    bool canScrollVertically() const;
    CGPoint settledOffset(CGPoint offset) const;
    void settle();
    // The end of a touch, lifted or cancelled: a drag settles, anything else passes on.
    void liftTouches(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event, bool cancelled);

    CGSize contentSize_{};
    bool pagingEnabled_ = false;
    bool scrollEnabled_ = true;
    bool bounces_ = true;
    bool showsHorizontal_ = true;
    bool showsVertical_ = true;
    bool dragging_ = false;
    bool decelerating_ = false;
    std::weak_ptr<UIScrollViewDelegate> delegate_;
    std::weak_ptr<UITouch> touch_;
    CGPoint dragStartLocation_{}; // window coordinates
    CGPoint dragStartOffset_{};
};
