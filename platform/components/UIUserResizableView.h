#pragma once
// A movable and resizable view: it holds one content view that always fills it, shows editing
// handles (a frame with eight grips) on request, and follows a finger: a finger that lands on
// the border band (20 points, less on a small view) drags that edge or corner, anywhere else it
// moves the whole view. Sizes never go below the minimum; the view stays inside its super view.
// The delegate hears when the user starts moving or resizing and when the finger lifts.
#include "platform/ui/UIView.h"

#include <memory>

class UIUserResizableView;

class UIUserResizableViewDelegate {
public:
    virtual ~UIUserResizableViewDelegate() = default;
    virtual void userResizableViewDidBeginEditing(const std::shared_ptr<UIUserResizableView>& userResizableView) {
        (void)userResizableView;
    }
    virtual void userResizableViewDidEndEditing(const std::shared_ptr<UIUserResizableView>& userResizableView) {
        (void)userResizableView;
    }
};

class UIUserResizableView : public UIView {
public:
    explicit UIUserResizableView(CGRect frame);

    const std::shared_ptr<UIView>& contentView() const { return contentView_; }
    // The content is laid over the whole view (its frame replaced) and follows every resize.
    void setContentView(const std::shared_ptr<UIView>& view);

    std::shared_ptr<UIUserResizableViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UIUserResizableViewDelegate>& delegate) { delegate_ = delegate; }

    void showEditingHandles();
    void hideEditingHandles();
    bool isShowingEditingHandles() const;

    // 48 x 48 points unless set.
    CGFloat minWidth() const { return minWidth_; }
    void setMinWidth(CGFloat width) { minWidth_ = width > 0 ? width : 0; }
    CGFloat minHeight() const { return minHeight_; }
    void setMinHeight(CGFloat height) { minHeight_ = height > 0 ? height : 0; }
    bool preventsPositionOutsideSuperview() const { return preventsOutside_; }
    void setPreventsPositionOutsideSuperview(bool prevents) { preventsOutside_ = prevents; }

    void setFrame(CGRect frame) override;
    void setBounds(CGRect bounds) override;
    void layoutSubviews() override;
    void touchesBegan_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
    void touchesMoved_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
    void touchesEnded_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
    void touchesCancelled_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
    std::string description() const override;

private:
    // Which edges a drag moves; all four for a move of the whole view.
    struct Anchor {
        bool left = false, top = false, right = false, bottom = false;
        bool moves() const { return left && top && right && bottom; }
    };
    Anchor anchorAt(CGPoint point) const;
    void ensureHandles();
    void endEditing(const UITouchSet& touches);

    std::shared_ptr<UIView> contentView_;
    std::shared_ptr<UIView> handles_;
    std::weak_ptr<UIUserResizableViewDelegate> delegate_;
    CGFloat minWidth_ = 48, minHeight_ = 48;
    bool preventsOutside_ = true;
    bool handlesShown_ = false;
    std::weak_ptr<UITouch> touch_;
    Anchor anchor_;
    CGPoint touchStart_{}; // in the super view
    CGRect frameStart_{};
};
