#pragma once
// The scene catalogue: the built-in scene pictures as 65 x 65 point thumbnails in four
// categories (Landmark, Animal, Humor, Occasions), one scrolling grid each, switched by a
// segmented control in the navigation bar. A tap on a thumbnail reports its position and the
// category to the delegate at once and pops the screen.
#include "platform/ui/UIViewController.h"

#include <cstdint>
#include <memory>
#include <string>

class ImageListViewController;
class UIScrollView;
class UIStoryboardSegue;

class ImageListViewControllerDelegate {
public:
    virtual ~ImageListViewControllerDelegate() = default;
    // index: the thumbnail's position in its category from 0; selectIndex: the category 0..3.
    virtual void addindexViewController_index_selectIndex(const std::shared_ptr<ImageListViewController>& controller,
                                                          int32_t index, int32_t selectIndex) = 0;
};

class ImageListViewController : public UIViewController {
public:
    // Thumbnails per category and their name patterns (formatted with the 0-based position).
    static constexpr int32_t kCategoryCount = 4;
    static int32_t thumbnailCount(int32_t category);
    static std::string thumbnailName(int32_t category, int32_t index);

    // ---- Properties (held strongly, but the delegate weakly, as every screen's delegate) ----
    std::shared_ptr<ImageListViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<ImageListViewControllerDelegate>& v) { delegate_ = v; }
    const std::shared_ptr<UIScrollView>& listScrollView() const { return listScrollView_; }
    void setListScrollView(std::shared_ptr<UIScrollView> v) { listScrollView_ = std::move(v); }
    const std::shared_ptr<UIScrollView>& AnimalScrollView() const { return AnimalScrollView_; }
    void setAnimalScrollView(std::shared_ptr<UIScrollView> v) { AnimalScrollView_ = std::move(v); }
    const std::shared_ptr<UIScrollView>& humorScrollView() const { return humorScrollView_; }
    void setHumorScrollView(std::shared_ptr<UIScrollView> v) { humorScrollView_ = std::move(v); }
    const std::shared_ptr<UIScrollView>& occasionScrollView() const { return occasionScrollView_; }
    void setOccasionScrollView(std::shared_ptr<UIScrollView> v) { occasionScrollView_ = std::move(v); }
    int32_t selectstyle() const { return selectstyle_; }
    void setSelectstyle(int32_t v) { selectstyle_ = v; }
    int32_t indeximage() const { return indeximage_; }
    void setIndeximage(int32_t v) { indeximage_ = v; }

    // The grid of a category (nullptr outside 0..3 or before the view loaded).
    std::shared_ptr<UIScrollView> gridForCategory(int32_t category) const;

    // ---- Screen ----
    void viewDidLoad() override;
    void prepareForSegue_sender(const std::shared_ptr<UIStoryboardSegue>& segue,
                                const std::shared_ptr<NSObject>& sender) override;

    // ---- Actions ----
    void _methodSegmentedControlValueChanged(const std::shared_ptr<NSObject>& sender);
    void picClicked(const std::shared_ptr<NSObject>& sender);
    void AnimalsClicked(const std::shared_ptr<NSObject>& sender);
    void humorClicked(const std::shared_ptr<NSObject>& sender);
    void occaClicked(const std::shared_ptr<NSObject>& sender);

    std::string description() const override { return "<ImageListViewController>"; }

private:
    void fillGrid(const std::shared_ptr<UIScrollView>& grid, int32_t category);
    void thumbnailTapped(const std::shared_ptr<UIScrollView>& grid, const std::shared_ptr<NSObject>& sender);

    std::weak_ptr<ImageListViewControllerDelegate> delegate_;
    std::shared_ptr<UIScrollView> listScrollView_;
    std::shared_ptr<UIScrollView> AnimalScrollView_;
    std::shared_ptr<UIScrollView> humorScrollView_;
    std::shared_ptr<UIScrollView> occasionScrollView_;
    int32_t selectstyle_ = 0;
    int32_t indeximage_ = 0;
};
