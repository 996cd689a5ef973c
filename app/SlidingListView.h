#pragma once
// A column of 5 rows of 300 x 60 points showing a window of a ring of cell buttons; the cells
// slide in from the left on each refresh and the touched cell is reported by its ring index.
// No screen of the application makes one.
#include "app/SlidingView.h"

#include <string>

class SlidingListView;
class UIImage;

class SlidingListViewDelegate {
public:
    virtual ~SlidingListViewDelegate() = default;
    virtual void didSelectCellIn_selectedCellIndex(const std::shared_ptr<SlidingListView>& list, int32_t index) = 0;
};

class SlidingListView : public SlidingView {
public:
    static constexpr int32_t kSlots = 5;

    static std::shared_ptr<SlidingListView> initWithFrame(CGRect frame);

    // Held weakly, as every delegate here, so that a screen owning the list is not kept alive by it.
    std::shared_ptr<SlidingListViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<SlidingListViewDelegate>& delegate) { delegate_ = delegate; }

    // A cell button's touch-up-inside: reports the first ring index holding the sender.
    void cellTouched(const std::shared_ptr<NSObject>& sender);

    // Layer styling (class operations).
    static void setShadowForView(const std::shared_ptr<UIView>& view);
    static void setCornerForView(const std::shared_ptr<UIView>& view);
    // A ready cell: picture (tag 1000), text, description and an arrow on a 300 x 60 button.
    static std::shared_ptr<UIButton> getSlidingListViewWithText_image_description(const std::string& text,
                                                                                  const std::shared_ptr<UIImage>& image,
                                                                                  const std::string& description);
    static void updateImageForCell_imageToUpdate(const std::shared_ptr<UIView>& cell,
                                                 const std::shared_ptr<UIImage>& image);

    std::string description() const override { return "<SlidingListView>"; }

    explicit SlidingListView(CGRect frame);

protected:
    void prepareArrivingCell(const std::shared_ptr<UIView>& cell) override;
    std::shared_ptr<UIView> makeContainer(int32_t slot) override;
    std::shared_ptr<UIView> makeClipView() override;
    CGPoint shownCenter() const override { return CGPointMake(150, 30); }
    CGPoint leavingCenter() const override { return CGPointMake(450, 30); }
    std::shared_ptr<UIButton> makeRefreshButton() override;
    void cellsWereHandedOver() override;

private:
    std::weak_ptr<SlidingListViewDelegate> delegate_;
};
