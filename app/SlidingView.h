#pragma once
// What the sliding list and the sliding grid share: a ring of cell views shown a window at a time
// in a fixed number of slots; a refresh (the refresh button, a new ring, a shake) replaces the
// whole window by the next cells of the ring, slot after slot, with a slide on the run loop's
// clock. While a refresh runs, or while the refresh button is hidden, further refreshes are
// ignored. Main thread only; the finished-slide count is still kept under the view's own lock.
//
// Make the views with their class's initWithFrame, which lays them out and lets them take the
// shared accelerometer's samples; placeholders (spinners) show until the first ring arrives.
#include "platform/ui/UIButton.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIView.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class SlidingView : public UIView, public UIAccelerometerDelegate {
public:
    // ---- Properties ----
    const std::vector<std::shared_ptr<UIView>>& cellSubViews() const { return cellSubViews_; }
    int32_t currentRangeStartIndex() const { return currentRangeStartIndex_; }
    void setCurrentRangeStartIndex(int32_t index) { currentRangeStartIndex_ = index; }
    int32_t animationFinishedViewsCount() const;
    void setAnimationFinishedViewsCount(int32_t count);
    double animationDelayStep() const { return animationDelayStep_; }
    void setAnimationDelayStep(double seconds) { animationDelayStep_ = seconds; }
    const std::shared_ptr<UIAcceleration>& lastAcceleration() const { return lastAcceleration_; }
    void setLastAcceleration(std::shared_ptr<UIAcceleration> sample) { lastAcceleration_ = std::move(sample); }
    bool histeresisExcited() const { return histeresisExcited_; }
    void setHisteresisExcited(bool excited) { histeresisExcited_ = excited; }
    const std::shared_ptr<UIButton>& refreshButton() const { return refreshButton_; }
    void setRefreshButton(std::shared_ptr<UIButton> button) { refreshButton_ = std::move(button); }
    bool allowRefreshWithShake() const { return allowRefreshWithShake_; }
    // Yes: this view takes the shared accelerometer's samples. No: the accelerometer is left
    // without a delegate, whoever held it.
    void setAllowRefreshWithShake(bool allow);

    int32_t slotCount() const { return slots_; }

    // ---- Operations ----
    // A new ring; its first cells slide in over what is shown.
    void setCellSubViews(std::vector<std::shared_ptr<UIView>> cells);
    // Replaces the shown cells by the next ones of the ring (the sender is ignored, may be nil).
    void refreshButtonTap(const std::shared_ptr<NSObject>& sender);
    // One shake (two axes changing by more than 0.7 g between samples) refreshes once; the next
    // needs a calm pair (fewer than two axes changing by more than 0.2 g) in between.
    void accelerometer_didAccelerate(const std::shared_ptr<UIAccelerometer>& accelerometer,
                                     const std::shared_ptr<UIAcceleration>& acceleration) override;
    // The ring's next cell; the ring starts again after its last.
    std::shared_ptr<UIView> getNextCellSubView();
    // The next cell for every slot, prepared to slide in.
    std::vector<std::shared_ptr<UIView>> getNextSlideViews();
    // Lays the view out afresh with the next window of cells and the refresh button.
    void initUI();

protected:
    // Steps of creation that need no shared pointer: the slot count, the slide stagger and the
    // placeholder spinners of the given style.
    SlidingView(CGRect frame, int32_t slots, double delayStep, int32_t placeholderStyle);
    // The rest of creation, once the view is owned: layout and shake refreshing on.
    void finishCreation();

    // What the two views do differently.
    virtual void prepareArrivingCell(const std::shared_ptr<UIView>& cell) = 0;
    virtual std::shared_ptr<UIView> makeContainer(int32_t slot) = 0;
    virtual std::shared_ptr<UIView> makeClipView() = 0;
    virtual CGPoint shownCenter() const = 0;
    virtual CGPoint leavingCenter() const = 0;
    virtual std::shared_ptr<UIButton> makeRefreshButton() = 0;
    virtual void refreshDidStart() {}
    virtual void cellsWereHandedOver() {}

    // The shadow styling both views use: a clear, full-opacity shadow without offset.
    static void setClearShadow(const std::shared_ptr<UIView>& view, CGFloat radius);

    // The ring index of the first cell that is `view`; -1 when it is not in the ring.
    int32_t ringIndexOf(const NSObject* view) const;

private:
    void slideSlot(size_t slot, const std::shared_ptr<UIView>& arriving);

    const int32_t slots_;
    std::vector<std::shared_ptr<UIView>> cellSubViews_;
    int32_t currentRangeStartIndex_ = 0;
    int32_t animationFinishedViewsCount_ = 0;
    double animationDelayStep_ = 0;
    std::shared_ptr<UIAcceleration> lastAcceleration_;
    bool histeresisExcited_ = false;
    std::shared_ptr<UIButton> refreshButton_;
    bool allowRefreshWithShake_ = false;
    mutable std::mutex lock_;
};
