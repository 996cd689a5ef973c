// The grid chooser through the headless host: the Landmark thumbnails arrive one run-loop pass
// after the screen loads, the touched place reports its ring index and the screen pops; the
// refresh button pages on, shaking does not.
#include "app/ViewController1.h"

#include "platform/host/HeadlessHost.h"
#include "platform/ui/UIKit.h"
#include "tests/platform/foundation/FoundationTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Records every index the chooser reports, in order, so a test checks both the value and that
// exactly one report arrived.
struct Receiver : ViewController1Delegate {
    std::vector<int32_t> indexes;
    void addindexViewController_index(const std::shared_ptr<ViewController1>&, int32_t index) override {
        indexes.push_back(index);
    }
};

class GridChooser : public ::testing::Test {
protected:
    // The navigation stack holds a plain root screen under the chooser, so after the chooser pops,
    // the top controller is that first one again.
    GridChooser() {
        host_.launchWithRootViewController(navigation_);
        chooser_->setDelegate(receiver_);
        navigation_->pushViewController_animated(chooser_, false);
        ui().advance(0.01); // the thumbnails are handed over on the next pass
        ui().advance(1.1);  // and slide in
    }

    UIDriver& ui() { return host_.driver(); }
    SlidingGridView& grid() { return *chooser_->slideController(); }
    // The thumbnail shown in grid place `slot`.
    std::shared_ptr<UIImageView> shown(int slot) {
        // Each grid place holds a clip view whose only child is the thumbnail image view; the
        // check below insists on exactly one child.
        const auto& clip = grid().subviews()[slot]->subviews().front();
        EXPECT_EQ(clip->subviews().size(), 1u);
        // The cast yields null if that child is not an image view, so a wrong layout shows up as a
        // failed comparison with images().
        return std::dynamic_pointer_cast<UIImageView>(clip->subviews().back());
    }
    // Writes a screenshot into $PELLORA_SCREENSHOT_DIR when that is set.
    void maybeScreenshot(const std::string& name) {
        if (const char* dir = std::getenv("PELLORA_SCREENSHOT_DIR")) ui().screenshot(std::string(dir) + "/" + name);
    }
    // Waits the same 1.1 seconds as the constructor, so the new page has finished sliding in
    // before the test looks at it.
    void refresh() {
        ui().tapView(grid().refreshButton());
        ui().advance(1.1);
    }

    HeadlessHost host_;
    std::shared_ptr<UINavigationController> navigation_ =
        UINavigationController::withRootViewController(std::make_shared<UIViewController>());
    std::shared_ptr<ViewController1> chooser_ = std::make_shared<ViewController1>();
    std::shared_ptr<Receiver> receiver_ = std::make_shared<Receiver>();
};

TEST_F(GridChooser, ShowsTheFirst19ThumbnailsAndReportsTheFirstPlaceAsIndex0) {
    EXPECT_EQ(chooser_->navigationItem()->title(), "Photo ");
    EXPECT_TRUE(std::dynamic_pointer_cast<UISegmentedControl>(chooser_->navigationItem()->titleView()));
    // A 300-point wide grid with 67.5-point cells; 50 images are loaded, of which 19 places are
    // shown per page.
    EXPECT_EQ(grid().frame(), CGRectMake(10, 44, 300, 568));
    EXPECT_FLOAT_EQ(grid().cellWidth(), 67.5f);
    ASSERT_EQ(chooser_->images().size(), 50u);
    EXPECT_EQ(shown(0), chooser_->images()[0]);
    EXPECT_EQ(shown(18), chooser_->images()[18]);
    EXPECT_TRUE(shown(0)->image());
    maybeScreenshot("grid-chooser.png");

    LogCapture log;
    ui().tapView(shown(0));
    EXPECT_EQ(receiver_->indexes, std::vector<int32_t>{0});
    EXPECT_TRUE(log.contains("Selected image idx: 0"));
    // Half a second lets the pop animation finish, leaving the plain root screen on top.
    ui().advance(0.5);
    EXPECT_EQ(navigation_->topViewController(), navigation_->viewControllers().front());
}

// With 50 images and 19 places per page, two refreshes start the page at 38, so places 0 to 11
// show images 38 to 49 and places 12 to 18 wrap round to images 0 to 6. Tapping place 11 therefore
// reports 49.
TEST_F(GridChooser, RefreshPagesOnAndEmptyPlacesReportTheirRingPositions) {
    refresh();
    EXPECT_EQ(shown(0), chooser_->images()[19]);
    ui().tapView(grid().refreshButton());
    // 0.3 seconds catches the page mid-slide for the screenshot; the further 0.8 makes up the full
    // 1.1-second slide.
    ui().advance(0.3);
    maybeScreenshot("grid-chooser-sliding.png");
    ui().advance(0.8);
    for (int slot = 0; slot < 12; ++slot) {
        EXPECT_EQ(shown(slot), chooser_->images()[38 + slot]) << slot;
        EXPECT_FALSE(shown(slot)->image()) << slot; // no Landmark thumbnail beyond 37
    }
    for (int slot = 12; slot < 19; ++slot) EXPECT_EQ(shown(slot), chooser_->images()[slot - 12]) << slot;
    ui().tapView(shown(11));
    EXPECT_EQ(receiver_->indexes, std::vector<int32_t>{49});
}

// One page is 19 places, so after a single refresh place 0 holds image 19.
TEST_F(GridChooser, OneRefreshThenTheFirstPlaceReports19) {
    refresh();
    ui().tapView(shown(0));
    EXPECT_EQ(receiver_->indexes, std::vector<int32_t>{19});
}

TEST_F(GridChooser, ShakingChangesNothing) {
    EXPECT_FALSE(grid().allowRefreshWithShake());
    ui().shake();
    ui().advance(1.1);
    // The range start already points at the next page (19) after the first load, and it stays
    // there because the shake is ignored.
    EXPECT_EQ(grid().currentRangeStartIndex(), 19);
    EXPECT_EQ(shown(0), chooser_->images()[0]);
}

// The delegate is cleared and the receiver freed, yet tapping place 3 still pops the chooser,
// leaving only the root screen.
TEST_F(GridChooser, WithoutAReceiverNothingIsReportedAndTheScreenStillPops) {
    chooser_->setDelegate(nullptr);
    receiver_.reset();
    ui().tapView(shown(3));
    ui().advance(0.5);
    EXPECT_EQ(navigation_->viewControllers().size(), 1u);
}

} // namespace
