#pragma once
// The grid chooser: the Landmark thumbnails in a sliding grid, 19 at a time, paged with the
// grid's refresh button; the touched thumbnail's ring index goes to the delegate and the screen
// pops itself. No screen of the application opens it and nothing answers its report yet: without
// a delegate the report goes nowhere.
#include "app/SlidingGridView.h"
#include "platform/ui/UIViewController.h"

#include <cstdint>
#include <memory>
#include <vector>

class UIImageView;
class ViewController1;

class ViewController1Delegate {
public:
    virtual ~ViewController1Delegate() = default;
    virtual void addindexViewController_index(const std::shared_ptr<ViewController1>& controller, int32_t index) = 0;
};

class ViewController1 : public UIViewController, public SlidingGridViewDelegate {
public:
    static constexpr int32_t kThumbnails = 50;

    const std::vector<std::shared_ptr<UIImageView>>& images() const { return images_; }
    void setImages(std::vector<std::shared_ptr<UIImageView>> images) { images_ = std::move(images); }
    // The grid, made (and added to the screen's view) on first access.
    const std::shared_ptr<SlidingGridView>& slideController();
    void setSlideController(std::shared_ptr<SlidingGridView> grid) { slideController_ = std::move(grid); }
    // Held weakly: the receiver is the screen below this one, which outlives it.
    std::shared_ptr<ViewController1Delegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<ViewController1Delegate>& delegate) { delegate_ = delegate; }

    void viewDidLoad() override;
    // Hands the thumbnails to the grid as its ring.
    void setLoadedImages();
    void didSelectViewIn_selectedViewIndex(const std::shared_ptr<SlidingGridView>& grid, int32_t index) override;
    // The segmented control's items have no effect.
    void _methodSegmentedControlValueChanged(const std::shared_ptr<NSObject>& sender);

    std::string description() const override { return "<ViewController1>"; }

private:
    std::vector<std::shared_ptr<UIImageView>> images_;
    std::shared_ptr<SlidingGridView> slideController_;
    std::weak_ptr<ViewController1Delegate> delegate_;
};
