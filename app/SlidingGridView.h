#pragma once
// A grid of 19 square cells in four columns, the refresh button in the twentieth place, showing
// a window of a ring of cell views. On each refresh the cells drop in from above while the
// refresh button turns; a touch that begins on a cell is reported by its ring index.
// SlidingGridSpinner is a picture that turns in quarter turns for as long as it exists.
#include "app/SlidingView.h"
#include "platform/ui/UIImageView.h"

class SlidingGridView;
class UIColor;

class SlidingGridViewDelegate {
public:
    virtual ~SlidingGridViewDelegate() = default;
    virtual void didSelectViewIn_selectedViewIndex(const std::shared_ptr<SlidingGridView>& grid, int32_t index) = 0;
};

class SlidingGridView : public SlidingView {
public:
    static constexpr int32_t kSlots = 19;

    static std::shared_ptr<SlidingGridView> initWithFrame(CGRect frame);

    // Held weakly, so that a screen owning the grid is not kept alive by it.
    std::shared_ptr<SlidingGridViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<SlidingGridViewDelegate>& delegate) { delegate_ = delegate; }
    float cellWidth() const { return cellWidth_; }
    void setCellWidth(float width) { cellWidth_ = width; }
    float cellHeight() const { return cellHeight_; }
    void setCellHeight(float height) { cellHeight_ = height; }
    const std::shared_ptr<UIColor>& cellBackgroundColor() const { return cellBackgroundColor_; }
    void setCellBackgroundColor(std::shared_ptr<UIColor> colour) { cellBackgroundColor_ = std::move(colour); }
    float rotationAngle() const { return rotationAngle_; }
    void setRotationAngle(float angle) { rotationAngle_ = angle; }
    float rotationSpeed() const { return rotationSpeed_; }
    void setRotationSpeed(float seconds) { rotationSpeed_ = seconds; }

    // Cells are (width - 30) / 4 square; cells already laid out keep their frames.
    void setFrame(CGRect frame) override;
    // Top-left corner of grid place `index` (0..19, the refresh button in place 19).
    CGPoint gridPosition(int32_t index) const;

    void touchesBegan_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
    // One quarter turn of the refresh button; the next follows until the refresh has finished.
    void rotateAnimation();

    static void setShadowForView(const std::shared_ptr<UIView>& view);
    static void setCornerForView(const std::shared_ptr<UIView>& view);

    std::string description() const override { return "<SlidingGridView>"; }

    explicit SlidingGridView(CGRect frame);

protected:
    void prepareArrivingCell(const std::shared_ptr<UIView>& cell) override;
    std::shared_ptr<UIView> makeContainer(int32_t slot) override;
    std::shared_ptr<UIView> makeClipView() override;
    CGPoint shownCenter() const override { return CGPointMake(cellWidth_ * 0.5, cellHeight_ * 0.5); }
    CGPoint leavingCenter() const override { return CGPointMake(cellWidth_ * 0.5, cellHeight_ * 1.5); }
    std::shared_ptr<UIButton> makeRefreshButton() override;
    void refreshDidStart() override { rotateAnimation(); }

private:
    std::weak_ptr<SlidingGridViewDelegate> delegate_;
    float cellWidth_ = 0, cellHeight_ = 0;
    std::shared_ptr<UIColor> cellBackgroundColor_;
    float rotationAngle_ = 0;
    float rotationSpeed_ = 0.15f;
};

class SlidingGridSpinner : public UIImageView {
public:
    // The picture "grid-cell-spinner", aspect fit, turning from the start.
    static std::shared_ptr<SlidingGridSpinner> init();

    float rotationAngle() const { return rotationAngle_; }
    void setRotationAngle(float angle) { rotationAngle_ = angle; }
    float rotationSpeed() const { return rotationSpeed_; }
    void setRotationSpeed(float seconds) { rotationSpeed_ = seconds; }

    void startRotateAnimation();

    std::string description() const override { return "<SlidingGridSpinner>"; }

private:
    float rotationAngle_ = 0;
    float rotationSpeed_ = 0.15f;
};
