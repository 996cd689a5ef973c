#pragma once
// The endlessly cycling page view: pages from a data source, one shown at a time. A swipe (a
// drag past a third of the width, or a quick flick) slides to the next or the previous page;
// after the last page comes the first again, and before the first the last. A touch that does
// not drag is a tap on the shown page, which the delegate hears.
//
//   auto pages = std::make_shared<UICyclingPageView>(view->bounds());
//   pages->setDataSource(self);   // numberOfPages, pageAtIndex
//   pages->setDelegate(self);     // didClickPage_atIndex
//   view->addSubview(pages);      // asks the data source once it is in a view
//
// Only three page views live at a time (the shown one and its two neighbours); a slide keeps
// two of them and asks the data source for the one new neighbour. Each pageAtIndex call must
// return a fresh view (or nullptr, an empty page); the page view owns it and sizes it to itself.
// Slides take kSlideSeconds on the run loop's clock; touches during a slide are ignored.
// Data source and delegate are held weakly. Main thread.
#include "platform/ui/UIView.h"

#include <array>
#include <cstdint>
#include <memory>

class UICyclingPageView;

class UICyclingPageViewDataSource {
public:
    virtual ~UICyclingPageViewDataSource() = default;
    virtual int32_t numberOfPages() = 0;
    virtual std::shared_ptr<UIView> pageAtIndex(int32_t index) = 0;
};

class UICyclingPageViewDelegate {
public:
    virtual ~UICyclingPageViewDelegate() = default;
    virtual void didClickPage_atIndex(const std::shared_ptr<UICyclingPageView>& pageView, int32_t index) = 0;
};

class UICyclingPageView : public UIView {
public:
    static constexpr double kSlideSeconds = 0.3;
    // A drag is a swipe past this fraction of the width, or a flick: at least kFlickPoints
    // within kFlickSeconds.
    static constexpr CGFloat kSwipeFraction = 1.0 / 3.0;
    static constexpr CGFloat kFlickPoints = 20;
    static constexpr double kFlickSeconds = 0.3;
    // A touch that moves less than this stays a tap.
    static constexpr CGFloat kTapSlop = 10;

    explicit UICyclingPageView(CGRect frame);

    std::shared_ptr<UICyclingPageViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(const std::shared_ptr<UICyclingPageViewDataSource>& dataSource);
    std::shared_ptr<UICyclingPageViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UICyclingPageViewDelegate>& delegate) { delegate_ = delegate; }

    // Asks the data source again for the page count and the three pages around the shown one.
    void reloadData();
    // The shown page (0 when there is none).
    int32_t currentPage() const { return current_; }
    int32_t numberOfPages() const { return count_; }
    // The view of the shown page, nullptr for an empty page or none.
    std::shared_ptr<UIView> currentPageView() const;
    bool isSliding() const { return sliding_; }

    // Slides one page on (+1) or back (-1), as a swipe does.
    void slideBy(int direction, bool animated);

    void didMoveToSuperview() override;
    void setFrame(CGRect frame) override;
    void touchesBegan_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
    void touchesMoved_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
    void touchesEnded_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
    void touchesCancelled_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
    std::string description() const override;

private:
    // Slots: 0 the previous page, 1 the shown one, 2 the next.
    void placeStrip(CGFloat dx);
    void fillSlot(size_t slot, int32_t page);
    int32_t wrapped(int32_t page) const;
    void finishSlide(int direction);
    void endTouch(const UITouchSet& touches, bool cancelled);

    std::weak_ptr<UICyclingPageViewDataSource> dataSource_;
    std::weak_ptr<UICyclingPageViewDelegate> delegate_;
    std::shared_ptr<UIView> strip_;                 // the three slots side by side
    std::array<std::shared_ptr<UIView>, 3> slots_;  // each holds at most one page view
    int32_t count_ = 0;
    int32_t current_ = 0;
    bool loaded_ = false;
    bool sliding_ = false;
    std::weak_ptr<UITouch> touch_;  // the finger that drags, if any
    CGFloat touchStartX_ = 0;
    double touchStartTime_ = 0;
    bool dragging_ = false;
};
