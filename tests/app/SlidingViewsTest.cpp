// The sliding list and grid through the headless host: the ring and its windows, refreshes
// refused while sliding or with too few cells, the slide timing on the manual clock, the grid's
// geometry and turning refresh button, shake detection and touched cells.
#include "app/SlidingGridView.h"
#include "app/SlidingListView.h"

#include "platform/host/HeadlessHost.h"
#include "platform/ui/UIKit.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

// Each cell is a 10 × 10 image view whose tag is its ring index, which shownTags reads back.
std::vector<std::shared_ptr<UIView>> ringOf(int count) {
    std::vector<std::shared_ptr<UIView>> cells;
    for (int i = 0; i < count; ++i) {
        auto cell = std::make_shared<UIImageView>(CGRectMake(0, 0, 10, 10));
        cell->setTag(i);
        cells.push_back(cell);
    }
    return cells;
}

// The cell each slot shows now (its clip view's only subview); nullptr when a slot holds none or
// more than one.
std::vector<std::shared_ptr<UIView>> shownCells(SlidingView& view) {
    std::vector<std::shared_ptr<UIView>> shown;
    // Assumes the first slotCount subviews are the slots in order, each with its clip view as the
    // first subview; the refresh button comes after them.
    for (int32_t i = 0; i < view.slotCount(); ++i) {
        const auto& clip = view.subviews()[i]->subviews().front();
        shown.push_back(clip->subviews().size() == 1 ? clip->subviews().front() : nullptr);
    }
    return shown;
}

// Ring indexes (tags) of the shown cells.
std::vector<int> shownTags(SlidingView& view) {
    std::vector<int> tags;
    // An empty or ambiguous slot shows up as −1.
    for (const auto& cell : shownCells(view)) tags.push_back(cell ? cell->tag() : -1);
    return tags;
}

std::vector<int> range(int from, int to) { // inclusive
    std::vector<int> r;
    for (int i = from; i <= to; ++i) r.push_back(i);
    return r;
}

// Collects selections from both delegate kinds into one list, in the order they arrive.
struct Reports : SlidingGridViewDelegate, SlidingListViewDelegate {
    std::vector<int32_t> indexes;
    void didSelectViewIn_selectedViewIndex(const std::shared_ptr<SlidingGridView>&, int32_t index) override {
        indexes.push_back(index);
    }
    void didSelectCellIn_selectedCellIndex(const std::shared_ptr<SlidingListView>&, int32_t index) override {
        indexes.push_back(index);
    }
};

// A screen whose view holds the sliding view at (10, 44).
class SlidingFixture : public ::testing::Test {
protected:
    // The host is launched before any sliding view is added, so add always puts views under a
    // screen that is already on the window.
    SlidingFixture() { host_.launchWithRootViewController(screen_); }

    template <class V>
    std::shared_ptr<V> add(CGFloat width, CGFloat height) {
        auto view = V::initWithFrame(CGRectMake(10, 44, width, height));
        screen_->view()->addSubview(view);
        return view;
    }
    UIDriver& ui() { return host_.driver(); }
    // Idle means every slot has reported that its slide finished.
    bool idle(SlidingView& view) { return view.animationFinishedViewsCount() == view.slotCount(); }
    CGPoint onScreen(const std::shared_ptr<UIView>& view) { return UIDriver::centerOnScreen(view); }

    HeadlessHost host_;
    std::shared_ptr<UIViewController> screen_ = std::make_shared<UIViewController>();
};

using SlidingGrid = SlidingFixture;
using SlidingList = SlidingFixture;
using SlidingShake = SlidingFixture;

TEST_F(SlidingGrid, GeometryForWidth300) {
    // Both expected widths fit (width − 30) / 4: (300 − 30) / 4 = 67.5 here and (430 − 30) / 4 =
    // 100 below; slots step 77.5 across and 87.5 down.
    auto grid = add<SlidingGridView>(300, 500);
    EXPECT_FLOAT_EQ(grid->cellWidth(), 67.5f);
    EXPECT_FLOAT_EQ(grid->cellHeight(), 67.5f);
    // That is 19 slots plus the refresh button; the loop checks only the slots, 0 to 18.
    ASSERT_EQ(grid->subviews().size(), 20u);
    for (int i = 0; i < 19; ++i) {
        const CGRect expected = CGRectMake(5 + (i % 4) * 77.5, 5 + (i / 4) * 87.5, 67.5, 67.5);
        EXPECT_EQ(grid->subviews()[i]->frame(), expected) << "slot " << i;
        EXPECT_EQ(grid->subviews()[i]->subviews().front()->frame(), CGRectMake(0, 0, 67.5, 67.5));
        EXPECT_TRUE(grid->subviews()[i]->subviews().front()->clipsToBounds());
    }
    EXPECT_EQ(grid->subviews().back(), grid->refreshButton());
    // Index 19 sits at column 3 and row 4: 5 + 3 × 77.5 = 237.5 and 5 + 4 × 87.5 = 355.
    EXPECT_EQ(grid->refreshButton()->frame(), CGRectMake(237.5, 355, 67.5, 67.5)); // fourth column, fifth row
    // Placeholders: started large white spinners, one a slot.
    for (const auto& cell : shownCells(*grid)) {
        auto spinner = std::dynamic_pointer_cast<UIActivityIndicatorView>(cell);
        ASSERT_TRUE(spinner);
        EXPECT_TRUE(spinner->isAnimating());
        EXPECT_EQ(spinner->activityIndicatorViewStyle(), UIActivityIndicatorViewStyleWhiteLarge);
    }
    // A new frame changes the cell size only.
    grid->setFrame(CGRectMake(0, 0, 430, 500));
    EXPECT_FLOAT_EQ(grid->cellWidth(), 100);
    // Slot frames keep their old 67.5 size after the frame change.
    EXPECT_EQ(grid->subviews()[1]->frame().size, CGSizeMake(67.5, 67.5));
}

TEST_F(SlidingGrid, RingOf50GoesRoundOverThreeRefreshes) {
    auto grid = add<SlidingGridView>(300, 500);
    const auto ring = ringOf(50);
    // Each refresh moves the window on by the 19 slots and wraps modulo the ring size: 0, 19, 38,
    // then 38 + 19 − 50 = 7.
    grid->setCellSubViews(ring);
    // 1.1 s outlasts the grid's 1.04 s slide, so the next refresh tap is not refused.
    ui().advance(1.1);
    EXPECT_EQ(shownTags(*grid), range(0, 18));
    EXPECT_EQ(ring[3]->frame(), CGRectMake(0, 0, 67.5, 67.5)); // cells are forced to the cell size
    EXPECT_EQ(ring[3]->contentMode(), UIViewContentModeScaleAspectFit);

    ui().tapView(grid->refreshButton());
    ui().advance(1.1);
    EXPECT_EQ(shownTags(*grid), range(19, 37));

    ui().tapView(grid->refreshButton());
    ui().advance(1.1);
    std::vector<int> expected = range(38, 49);
    for (int i : range(0, 6)) expected.push_back(i);
    EXPECT_EQ(shownTags(*grid), expected);
    EXPECT_EQ(grid->currentRangeStartIndex(), 7);
    // The cells that left are out of the tree.
    EXPECT_FALSE(ring[20]->superview());
}

struct TimingCase {
    const char* name;
    bool grid;
    // The time after setCellSubViews at which the last slot has landed and the view is idle.
    double idleAfter;
};
// Lets gtest print a case by its name.
void PrintTo(const TimingCase& c, std::ostream* os) { *os << c.name; }

class SlidingTiming : public SlidingFixture, public ::testing::WithParamInterface<TimingCase> {};

TEST_P(SlidingTiming, RefreshIsRefusedUntilTheLastSlotHasLanded) {
    std::shared_ptr<SlidingView> view;
    if (GetParam().grid) view = add<SlidingGridView>(300, 500);
    else view = add<SlidingListView>(320, 400);
    const int slots = view->slotCount();
    // With three slots' worth of cells, two refreshes never wrap; setting the cells already moves
    // the start index one window ahead.
    view->setCellSubViews(ringOf(3 * slots));
    EXPECT_EQ(view->currentRangeStartIndex(), slots);
    EXPECT_EQ(view->animationFinishedViewsCount(), 0);

    // At 0.02 s before idleAfter the last slot is still moving, so both the tap and the direct
    // call must be refused.
    ui().advance(GetParam().idleAfter - 0.02);
    EXPECT_FALSE(idle(*view));
    ui().tapView(view->refreshButton()); // still sliding: ignored
    view->refreshButtonTap(nullptr);
    EXPECT_EQ(view->currentRangeStartIndex(), slots);

    // This puts the clock 0.01 s past idleAfter.
    ui().advance(0.03);
    EXPECT_TRUE(idle(*view));
    EXPECT_EQ(shownTags(*view), range(0, slots - 1));
    ui().tapView(view->refreshButton());
    EXPECT_EQ(view->currentRangeStartIndex(), 2 * slots);
}

// The name generator makes the test names end in List and Grid.
INSTANTIATE_TEST_SUITE_P(BothViews, SlidingTiming,
                         ::testing::Values(TimingCase{"List", false, 0.74}, TimingCase{"Grid", true, 1.04}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SlidingFixture, TooFewCellsOrAHiddenButtonNeverMove) {
    // Rings no longer than the slot count (19 grid slots, 5 list slots) and hidden refresh buttons
    // must leave the placeholders, the start index and the idle state untouched, whether the
    // refresh comes from setCellSubViews, a direct call or a shake.
    const struct {
        const char* name;
        bool grid;
        int cells;
        bool hideButton;
    } cases[] = {{"full grid ring", true, 19, false}, {"full list ring", false, 5, false},
                 {"hidden grid button", true, 50, true}, {"hidden list button", false, 50, true}};
    for (const auto& c : cases) {
        std::shared_ptr<SlidingView> view;
        if (c.grid) view = add<SlidingGridView>(300, 500);
        else view = add<SlidingListView>(320, 400);
        const auto placeholders = shownCells(*view);
        if (c.hideButton) view->refreshButton()->setHidden(true);
        view->setCellSubViews(ringOf(c.cells));
        view->refreshButtonTap(nullptr);
        ui().shake();
        ui().advance(2);
        EXPECT_EQ(shownCells(*view), placeholders) << c.name;
        EXPECT_EQ(view->currentRangeStartIndex(), 0) << c.name;
        EXPECT_TRUE(idle(*view)) << c.name;
        // Each view is removed so that the next case's view, added at the same frame, is the only
        // one on screen.
        view->removeFromSuperview();
    }
}

TEST_F(SlidingShake, OneRefreshPerShakeWithACalmPairInBetween) {
    auto grid = add<SlidingGridView>(300, 500);
    EXPECT_TRUE(grid->allowRefreshWithShake());
    grid->setCellSubViews(ringOf(100));
    ui().advance(1.1);
    ASSERT_EQ(grid->currentRangeStartIndex(), 19);

    // Each sample is compared with the previous one: a shake needs two axes to change by more than
    // 0.7, and once excited, calm needs at most one axis to change by more than 0.2. For example,
    // (1, 1, −1) after (0, 0, −1) changes by 1, 1 and 0, and (0.3, 0.35, −1.5) after (0.3, 0.3,
    // −1) changes by 0, 0.05 and 0.5.
    ui().accelerate(0, 0, -1); // the first sample is only remembered
    EXPECT_TRUE(grid->lastAcceleration());
    EXPECT_EQ(grid->currentRangeStartIndex(), 19);
    ui().accelerate(1, 1, -1); // two axes beyond 0.7: one refresh
    EXPECT_TRUE(grid->histeresisExcited());
    EXPECT_EQ(grid->currentRangeStartIndex(), 38);
    // The slides must finish before the next refresh, or it would be refused just as in the timing
    // test.
    ui().advance(1.1);
    ui().accelerate(0, 0, -1);      // violent again, but still excited: nothing
    ui().accelerate(0.3, 0.3, -1);  // two axes beyond 0.2: not calm yet
    EXPECT_TRUE(grid->histeresisExcited());
    ui().accelerate(0.3, 0.35, -1.5); // only one axis beyond 0.2: calm
    EXPECT_FALSE(grid->histeresisExcited());
    EXPECT_EQ(grid->currentRangeStartIndex(), 38);
    // The changes from the calm sample are 0, 0.85 and 0.9.
    ui().accelerate(0.3, 1.2, -0.6); // y and z beyond 0.7: the next refresh
    EXPECT_EQ(grid->currentRangeStartIndex(), 57);
    ui().advance(1.1);
    ui().accelerate(0.3, 1.2, -0.6);  // no change: calm
    // Only x changes here, by 1.2.
    ui().accelerate(1.5, 1.2, -0.6);  // one axis only: no shake
    EXPECT_EQ(grid->currentRangeStartIndex(), 57);

    ui().advance(1.1);
    ui().shake();
    ui().advance(1.1);
    ui().shake();
    // 57 + 19 + 19 = 95.
    EXPECT_EQ(grid->currentRangeStartIndex(), 95); // two driver shakes, two refreshes

    grid->setAllowRefreshWithShake(false);
    // Turning shake refresh off also clears the shared accelerometer's delegate, so later shakes
    // reach nothing.
    EXPECT_FALSE(UIAccelerometer::sharedAccelerometer()->delegate());
    ui().advance(1.1);
    ui().shake();
    EXPECT_EQ(grid->currentRangeStartIndex(), 95);
}

TEST_F(SlidingGrid, RefreshButtonTurnsAQuarterEveryStepUntilTheSlidesAreDone) {
    auto grid = add<SlidingGridView>(300, 500);
    grid->setCellSubViews(ringOf(40));
    ui().advance(0.16);
    // Each 0.15 s step adds a quarter turn of π / 2.
    EXPECT_FLOAT_EQ(grid->rotationAngle(), std::numbers::pi_v<float>); // two steps started by 0.15 s
    ui().advance(2);
    // Steps start at 0, 0.15, ..., 0.9; the one ending at 1.05 finds the slides done.
    EXPECT_FLOAT_EQ(grid->rotationAngle(), 7 * std::numbers::pi_v<float> / 2);
    EXPECT_FALSE(grid->refreshButton()->hasRunningAnimations());
    ui().tapView(grid->refreshButton());
    ui().advance(0.01);
    // The angle accumulates: the tap starts an eighth step instead of resetting it.
    EXPECT_FLOAT_EQ(grid->rotationAngle(), 8 * std::numbers::pi_v<float> / 2); // not reset
}

TEST_F(SlidingGrid, TouchOnACellReportsItsRingIndexAndNothingElseReports) {
    auto grid = add<SlidingGridView>(300, 500);
    auto reports = std::make_shared<Reports>();
    grid->setDelegate(reports);
    grid->setCellSubViews(ringOf(50));
    ui().advance(1.1);
    ui().tapView(shownCells(*grid)[5]);
    // Screen x 87.5 is grid x 77.5, between slot 0's right edge at 72.5 and slot 1's left edge at
    // 82.5, and y 30 lies in the first row.
    ui().tapAt(CGPointMake(10 + 5 + 67.5 + 5, 44 + 30)); // the gap between two columns
    ui().tapView(grid->refreshButton());
    ui().advance(1.1);
    ui().tapView(shownCells(*grid)[0]);
    // After the refresh, slot 0 shows ring index 19.
    EXPECT_EQ(reports->indexes, (std::vector<int32_t>{5, 19}));
}

TEST_F(SlidingList, ButtonCellsReportTheirRingIndex) {
    auto list = add<SlidingListView>(320, 400);
    auto reports = std::make_shared<Reports>();
    list->setDelegate(reports);
    std::vector<std::shared_ptr<UIView>> cells;
    for (int i = 0; i < 8; ++i)
        cells.push_back(SlidingListView::getSlidingListViewWithText_image_description(
            "Place " + std::to_string(i), UIImage::imageNamed("slogo1.jpg"), "somewhere"));
    list->setCellSubViews(cells);
    // List slots are 60 points high starting at y 10, so slot 2 is at 10 + 2 × 60 = 130 and the
    // button, after five slots, is at 310.
    EXPECT_EQ(list->subviews()[2]->frame(), CGRectMake(10, 130, 300, 60));
    EXPECT_EQ(list->refreshButton()->frame(), CGRectMake(10, 310, 300, 60));
    ui().advance(0.8);
    // The centre is in clip-view coordinates, which are 300 × 60.
    EXPECT_EQ(cells[2]->center(), CGPointMake(150, 30));
    ui().tapView(cells[2]);
    ui().tapView(list->refreshButton());
    ui().advance(0.8);
    EXPECT_EQ(cells[2]->center(), CGPointMake(450, 30)); // left to the right
    // After the refresh the window starts at 5, so the slots show 5, 6, 7, 0 and 1.
    ui().tapView(cells[6]);                               // shown in slot 1 now
    EXPECT_EQ(reports->indexes, (std::vector<int32_t>{2, 6}));
    // Setting the cells again restarts the window at 0 to 4, and a tap must still report only
    // once.
    list->setCellSubViews(cells); // the same cells again: still one report a tap
    ui().advance(0.8);
    ui().tapView(cells[1]);
    EXPECT_EQ(reports->indexes, (std::vector<int32_t>{2, 6, 1}));

    auto fresh = UIImage::imageNamed("slogo2.jpg");
    SlidingListView::updateImageForCell_imageToUpdate(cells[0], fresh);
    // The cell's image lives in its subview tagged 1000, and that is the one replaced.
    EXPECT_EQ(std::static_pointer_cast<UIImageView>(cells[0]->viewWithTag(1000))->image(), fresh);
}

TEST_F(SlidingList, SmallRingHandsOutACellStillShownAndItMoves) {
    auto list = add<SlidingListView>(320, 400);
    list->setCellSubViews(ringOf(7));
    ui().advance(0.8);
    EXPECT_EQ(shownTags(*list), range(0, 4));
    // Cells 0, 1 and 2 move from slots 0–2 to slots 2–4, and the list must still reach idle.
    ui().tapView(list->refreshButton()); // cells 5, 6, 0, 1, 2: 0 to 2 leave their own slots
    ui().advance(0.8);
    EXPECT_EQ(shownTags(*list), (std::vector<int>{5, 6, 0, 1, 2}));
    EXPECT_TRUE(idle(*list));
}

TEST(SlidingSpinner, TurnsFromItsCreationOn) {
    HeadlessHost host;
    auto spinner = SlidingGridSpinner::init();
    EXPECT_FALSE(spinner->isUserInteractionEnabled());
    EXPECT_EQ(spinner->contentMode(), UIViewContentModeScaleAspectFit);
    EXPECT_TRUE(spinner->image());
    host.driver().advance(0.5);
    // Four quarter turns make a full 2π.
    EXPECT_FLOAT_EQ(spinner->rotationAngle(), 4 * std::numbers::pi_v<float> / 2); // steps at 0, .15, .3, .45
}

} // namespace
