/*
 * Builds the catalogue from a table of four category rows. viewDidLoad makes the segmented control
 * from the rows' titles and one scroll view per row, and fillGrid fills each scroll view with
 * image-view-plus-button cells. Only grid 0 is visible at first. The segment action hides every
 * grid but the chosen one and records the category in selectstyle_. Each category's tap action
 * passes its grid to thumbnailTapped, which marks the button, stores its tag, reports it with
 * selectstyle_ to the delegate and pops the screen. The table order is the category number shared
 * by the segments, gridForCategory and fillGrid's action list.
 */
#include "app/ImageListViewController.h"

#include "app/Layout.h"
#include "platform/foundation/NSLog.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/CALayer.h"
#include "platform/ui/UIBezierPath.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UISegmentedControl.h"
#include "platform/ui/UIStoryboard.h"
#include "platform/ui/UIToolbar.h"

namespace {

// The catalogue's whole vocabulary, one row per category.
struct Category {
    const char* title;          // segment title
    int32_t count;              // thumbnails
    const char* pattern;        // thumbnail name, formatted with the 0-based position
    bool framed;                // rounded, bordered button carrying the thumbnail
    bool pictureBehind;         // the image view behind the button shows the thumbnail too
};

// The two flags give three looks. Landmark has clear buttons over pictured image views. Animal has
// framed buttons only. Humor and Occasions have both.
constexpr Category kCategories[ImageListViewController::kCategoryCount] = {
    {"Landmark", 38, "slogo%d.jpg", false, true},
    {"Animal", 26, "saniamal%d.jpg", true, false},
    {"Humor", 15, "shumor%d.jpg", true, true},
    {"Occasions", 39, "soccaion%d.jpg", true, true},
};

// Cells: 65 points square on a pitch of 77, 12 points from the grid's edges, 4 to a row.
constexpr CGFloat kCell = 65;
// Worked example: position 5 is column 1, row 1, so its cell origin is (77+12, 77+12) = (89, 89).
// The gap between cells is 12 points, and the fourth column ends at 3*77+12+65 = 308.
constexpr CGFloat kPitch = 77;
constexpr CGFloat kMargin = 12;
constexpr int32_t kColumns = 4;
// Room below the last row, so that it shows whole above the screen's bottom edge.
constexpr CGFloat kBottomRoom = 50;
constexpr CGFloat kCornerRadius = 7;

// The public static lookups go through this check, so an out-of-range category yields 0 or an
// empty name instead of reading past the table.
bool validCategory(int32_t category) { return category >= 0 && category < ImageListViewController::kCategoryCount; }

} // namespace

int32_t ImageListViewController::thumbnailCount(int32_t category) {
    // For example, category 1 gives 26 and category 4 gives 0.
    return validCategory(category) ? kCategories[category].count : 0;
}

std::string ImageListViewController::thumbnailName(int32_t category, int32_t index) {
    // For example, category 0 with index 3 formats "slogo%d.jpg" into "slogo3.jpg".
    return validCategory(category) ? NSStringWithFormat(kCategories[category].pattern, index) : std::string();
}

std::shared_ptr<UIScrollView> ImageListViewController::gridForCategory(int32_t category) const {
    // Before viewDidLoad the four members are still unset, so every case returns nullptr.
    switch (category) {
    case 0: return listScrollView_;
    case 1: return AnimalScrollView_;
    case 2: return humorScrollView_;
    case 3: return occasionScrollView_;
    default: return nullptr;
    }
}

void ImageListViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    const CGFloat H = UIScreen::mainScreen()->bounds().size.height;
    auto root = view();

    std::vector<std::string> titles;
    for (const auto& category : kCategories) titles.emplace_back(category.title);
    auto segments = std::make_shared<UISegmentedControl>(titles);
    // Selecting segment 0 matches the starting state set below: only grid 0 is unhidden, and
    // selectstyle_ starts at 0.
    segments->setSelectedSegmentIndex(0);
    segments->addTarget_action_forControlEvents(this, &ImageListViewController::_methodSegmentedControlValueChanged,
                                                UIControlEventValueChanged);
    segments->setSegmentedControlStyle(UISegmentedControlStyleBar);
    segments->sizeToFit();
    navigationItem()->setTitleView(segments);
    registerOutlet("segmentedControl", segments);

    // All four grids share this frame and are stacked, so hiding decides which one is seen.
    listScrollView_ = std::make_shared<UIScrollView>(CGRectMake(0, kBarHeight, kScreenWidth, H));
    root->setBackgroundColor(UIColor::colorWithPatternImage(UIImage::imageNamed("bg_home@2x.jpg")));
    fillGrid(listScrollView_, 0);
    root->addSubview(listScrollView_);

    AnimalScrollView_ = std::make_shared<UIScrollView>(CGRectMake(0, kBarHeight, kScreenWidth, H));
    fillGrid(AnimalScrollView_, 1);
    root->addSubview(AnimalScrollView_);
    humorScrollView_ = std::make_shared<UIScrollView>(CGRectMake(0, kBarHeight, kScreenWidth, H));
    fillGrid(humorScrollView_, 2);
    root->addSubview(humorScrollView_);
    occasionScrollView_ = std::make_shared<UIScrollView>(CGRectMake(0, kBarHeight, kScreenWidth, H));
    fillGrid(occasionScrollView_, 3);
    root->addSubview(occasionScrollView_);

    // Hiding the other three grids makes what is shown agree with the segment selected above.
    AnimalScrollView_->setHidden(true);
    humorScrollView_->setHidden(true);
    occasionScrollView_->setHidden(true);
}

void ImageListViewController::fillGrid(const std::shared_ptr<UIScrollView>& grid, int32_t category) {
    // The table is indexed without a check, so category must be 0..3; viewDidLoad passes only
    // those values.
    const Category& row = kCategories[category];
    using Action = void (ImageListViewController::*)(const std::shared_ptr<NSObject>&);
    // The actions are in table order, and each one forwards its own grid to thumbnailTapped.
    static constexpr Action kActions[kCategoryCount] = {
        &ImageListViewController::picClicked, &ImageListViewController::AnimalsClicked,
        &ImageListViewController::humorClicked, &ImageListViewController::occaClicked};

    // lastCellY stays 0 for a row with no thumbnails, which leaves only the margins and bottom
    // room as content.
    CGFloat lastCellY = 0;
    for (int32_t i = 0; i < row.count; ++i) {
        const int32_t c = i % kColumns;
        const int32_t r = i / kColumns;
        const CGRect cell = CGRectMake(kPitch * c + kMargin, kPitch * r + kMargin, kCell, kCell);
        lastCellY = cell.origin.y;
        const std::string name = thumbnailName(category, i);
        auto thumbnail = UIImage::imageNamed(name); // a missing one leaves the cell empty

        auto imageView = std::make_shared<UIImageView>(cell);
        // The image view and the button both carry position i; thumbnailTapped reads the button's
        // tag.
        imageView->setTag(i);
        if (row.pictureBehind) imageView->setImage(thumbnail);
        grid->addSubview(imageView);

        auto button = UIButton::buttonWithType(UIButtonTypeCustom);
        button->setFrame(cell);
        button->setTag(i);
        button->addTarget_action_forControlEvents(this, kActions[category], UIControlEventTouchUpInside);
        // An unframed button is clear, so the picture seen is the image view's underneath it.
        if (!row.framed) {
            button->setBackgroundColor(UIColor::clearColor());
        } else {
            // A framed button carries the thumbnail itself. The corner radius, rounded mask and
            // 1-point black border all use the same 7-point radius.
            button->setBackgroundImage_forState(thumbnail, UIControlStateNormal);
            const auto& layer = button->layer();
            layer->setCornerRadius(kCornerRadius);
            layer->setMasksToBounds(true);
            auto mask = CAShapeLayer::layer();
            mask->setFrame(button->bounds());
            mask->setPath(UIBezierPath::bezierPathWithRoundedRect_byRoundingCorners_cornerRadii(
                button->bounds(), UIRectCornerAllCorners, CGSizeMake(kCornerRadius, kCornerRadius)));
            layer->setMask(mask);
            layer->setBorderWidth(1);
            layer->setBorderColor(UIColor::blackColor());
        }
        grid->addSubview(button); // after the image view: on top of it
    }
    // Worked example: Landmark's 38 thumbnails end on row 37/4 = 9, so lastCellY = 77*9+12 = 705
    // and the height is 705+65+12+50 = 832.
    grid->setContentSize(CGSizeMake(grid->frame().size.width, lastCellY + kCell + kMargin + kBottomRoom));
}

void ImageListViewController::prepareForSegue_sender(const std::shared_ptr<UIStoryboardSegue>& segue,
                                                     const std::shared_ptr<NSObject>& sender) {
    (void)sender;
    // Any other segue identifier, or a null segue, is ignored.
    if (!segue || segue->identifier() != "list") return;
    // The destination reports to the catalogue only where the catalogue can hear the report: a
    // catalogue answers no catalogue's delegate protocol, so this hands over nothing. (No
    // storyboard wires a "list" segue out of the catalogue.)
    auto destination = std::dynamic_pointer_cast<ImageListViewController>(segue->destinationViewController());
    auto self = std::dynamic_pointer_cast<ImageListViewControllerDelegate>(shared_from_this());
    if (destination && self) destination->setDelegate(self);
}

void ImageListViewController::_methodSegmentedControlValueChanged(const std::shared_ptr<NSObject>& sender) {
    auto segments = std::dynamic_pointer_cast<UISegmentedControl>(sender);
    if (!segments) return;
    const int32_t index = segments->selectedSegmentIndex();
    NSLog("%d", index);
    // An out-of-range index leaves the grids and selectstyle_ unchanged.
    if (!validCategory(index)) return;
    // This relies on viewDidLoad having made all four grids; gridForCategory would return nullptr
    // before that.
    for (int32_t k = 0; k < kCategoryCount; ++k) gridForCategory(k)->setHidden(k != index);
    selectstyle_ = index;
}

// The four actions differ only in the grid they pass, which limits the deselection to that
// category's grid.
void ImageListViewController::picClicked(const std::shared_ptr<NSObject>& sender) { thumbnailTapped(listScrollView_, sender); }
void ImageListViewController::AnimalsClicked(const std::shared_ptr<NSObject>& sender) { thumbnailTapped(AnimalScrollView_, sender); }
void ImageListViewController::humorClicked(const std::shared_ptr<NSObject>& sender) { thumbnailTapped(humorScrollView_, sender); }
void ImageListViewController::occaClicked(const std::shared_ptr<NSObject>& sender) { thumbnailTapped(occasionScrollView_, sender); }

void ImageListViewController::thumbnailTapped(const std::shared_ptr<UIScrollView>& grid,
                                              const std::shared_ptr<NSObject>& sender) {
    auto tapped = std::dynamic_pointer_cast<UIButton>(sender);
    if (!grid || !tapped) return;
    // The cast skips the image views, so only buttons lose their selected state.
    for (const auto& subview : grid->subviews()) {
        if (auto button = std::dynamic_pointer_cast<UIButton>(subview)) button->setSelected(false);
    }
    tapped->setSelected(true);
    NSLog("sender tag %d", tapped->tag());
    indeximage_ = tapped->tag();
    // Keep this screen alive through the report and the pop that takes it off the stack.
    auto self = std::static_pointer_cast<ImageListViewController>(shared_from_this());
    // The category reported is selectstyle_, the one from the last segment change. The delegate is
    // held weakly, so if it is gone nothing is reported.
    if (auto receiver = delegate()) receiver->addindexViewController_index_selectIndex(self, tapped->tag(), selectstyle_);
    // The screen pops whether or not a delegate received the report.
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}
