// The scene catalogue on its own: four grids of thumbnails, switched by the segmented control,
// each tap reported once and the screen popped.
#include "app/ImageListViewController.h"
#include "app/ImagePickerViewController.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/NSLog.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/CALayer.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UISegmentedControl.h"
#include "platform/host/HeadlessHost.h"
#include "tests/platform/foundation/FoundationTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace {

// One recorded delegate call. The fields are in the order the receiver fills them: the tapped
// cell's index, then the category it came from.
struct Report {
    int32_t index, category;
};

// Keeps every delegate call in arrival order, so a test can check that one tap gave exactly one
// report.
struct RecordingReceiver : NSObject, ImageListViewControllerDelegate {
    std::vector<Report> reports;
    void addindexViewController_index_selectIndex(const std::shared_ptr<ImageListViewController>&, int32_t index,
                                                  int32_t selectIndex) override {
        // The second argument is the cell index and the third is the category, so {index,
        // selectIndex} fills Report in field order.
        reports.push_back({index, selectIndex});
    }
};

// The catalogue pushed over a plain screen, as the picture-source screen pushes it.
class CatalogueTest : public ::testing::Test {
protected:
    void SetUp() override { show(568); }
    // Rebuilds the whole stack at the given screen height: a new host, a plain root screen inside
    // a navigation controller, and the catalogue pushed onto it with animation. The receiver is a
    // member created once per fixture, so it is reused and any reports it already holds are kept.
    void show(CGFloat height) {
        // The previous host is destroyed before the new one is built, so two hosts never live at
        // the same time.
        host.reset();
        host = std::make_unique<HeadlessHost>(HeadlessHostOptions{.screenHeight = height});
        below = std::make_shared<UIViewController>();
        navigation = UINavigationController::withRootViewController(below);
        host->launchWithRootViewController(navigation);
        list = std::make_shared<ImageListViewController>();
        list->setDelegate(receiver);
        navigation->pushViewController_animated(list, true);
        // Advancing the driver lets the animated push complete before any test inspects or taps
        // the catalogue.
        host->driver().advance(1);
    }
    void TearDown() override { host.reset(); }

    // Collects the grid's buttons in subview order, skipping everything else. Tests index cells by
    // this order.
    std::vector<std::shared_ptr<UIButton>> buttons(const std::shared_ptr<UIScrollView>& grid) {
        std::vector<std::shared_ptr<UIButton>> out;
        for (const auto& v : grid->subviews())
            if (auto b = std::dynamic_pointer_cast<UIButton>(v)) out.push_back(b);
        return out;
    }
    // Same walk as buttons() but for image views. The grid interleaves picture and button, so
    // index i here matches cell i there.
    std::vector<std::shared_ptr<UIImageView>> imageViews(const std::shared_ptr<UIScrollView>& grid) {
        std::vector<std::shared_ptr<UIImageView>> out;
        for (const auto& v : grid->subviews())
            if (auto b = std::dynamic_pointer_cast<UIImageView>(v)) out.push_back(b);
        return out;
    }
    // Taps the centre of one quarter of the segmented control, which assumes four equal segments.
    // For example, a control spanning x = 60 to 260 with segment 3 is tapped at 60 + 200 * 3.5 / 4
    // = 235.
    void tapSegment(int32_t segment) {
        auto control = std::dynamic_pointer_cast<UISegmentedControl>(list->navigationItem()->titleView());
        // Converting to a nil view gives the rectangle in window coordinates, so the tap lands on
        // the control wherever the bar places it.
        const CGRect f = control->convertRect_toView(control->bounds(), nullptr);
        host->driver().tapAt({f.origin.x + f.size.width * (segment + 0.5f) / 4, CGRectGetMidY(f)});
    }

    std::unique_ptr<HeadlessHost> host;
    std::shared_ptr<UIViewController> below;
    std::shared_ptr<UINavigationController> navigation;
    std::shared_ptr<ImageListViewController> list;
    // Created once per fixture, so it outlives each show() call and keeps its reports.
    std::shared_ptr<RecordingReceiver> receiver = std::make_shared<RecordingReceiver>();
};

// One row of the expected-layout table. framed means each button carries the thumbnail as its
// background, with rounded border and mask. pictureBehind means the image view under the button
// shows the thumbnail.
struct GridCase {
    int32_t category;
    int32_t count;
    CGFloat contentHeight;
    int32_t lastRowCells;
    bool framed;
    bool pictureBehind;
};

// gtest uses this to describe the parameter in failure output; only the category is printed.
void PrintTo(const GridCase& c, std::ostream* os) { *os << "category " << c.category; }

class CatalogueGrid : public CatalogueTest, public ::testing::WithParamInterface<GridCase> {};

TEST_P(CatalogueGrid, IsLaidOutAsTheTableSays) {
    const GridCase& c = GetParam();
    auto grid = list->gridForCategory(c.category);
    ASSERT_TRUE(grid);
    // The frame starts at y 44 but is a full 568 tall, so the grid extends 44 points past the
    // bottom of the screen.
    EXPECT_EQ(grid->frame(), CGRectMake(0, 44, 320, 568)) << "reaches 44 points below the screen's edge";
    EXPECT_EQ(grid->contentSize(), CGSizeMake(320, c.contentHeight));
    // Only category 0 is visible when the catalogue first appears.
    EXPECT_EQ(grid->isHidden(), c.category != 0);

    auto cells = buttons(grid);
    auto pictures = imageViews(grid);
    ASSERT_EQ(cells.size(), static_cast<size_t>(c.count));
    ASSERT_EQ(pictures.size(), static_cast<size_t>(c.count));
    int32_t lastRow = 0;
    for (int32_t i = 0; i < c.count; ++i) {
        // Cells are 65-point squares on a 77-point pitch with a 12-point margin. For example, i =
        // 5 is column 1, row 1, giving origin (89, 89).
        const CGRect cell = CGRectMake(77 * (i % 4) + 12, 77 * (i / 4) + 12, 65, 65);
        EXPECT_EQ(cells[i]->frame(), cell) << i;
        EXPECT_EQ(cells[i]->tag(), i);
        EXPECT_EQ(pictures[i]->frame(), cell) << i;
        EXPECT_EQ(pictures[i]->tag(), i);
        // Each button lies right above its image view.
        EXPECT_EQ(grid->subviews()[2 * i], pictures[i]);
        EXPECT_EQ(grid->subviews()[2 * i + 1], cells[i]);
        auto thumbnail = UIImage::imageNamed(ImageListViewController::thumbnailName(c.category, i));
        ASSERT_TRUE(thumbnail);
        // These are shared-pointer comparisons, so they pass only if imageNamed hands back the
        // very same image object the catalogue used.
        EXPECT_EQ(pictures[i]->image(), c.pictureBehind ? thumbnail : nullptr) << i;
        EXPECT_EQ(cells[i]->backgroundImageForState(UIControlStateNormal), c.framed ? thumbnail : nullptr) << i;
        // Framed cells get a corner radius of 7, a border of 1, clipping and a mask layer.
        // Unframed cells get none of these.
        EXPECT_EQ(cells[i]->layer()->cornerRadius(), c.framed ? 7 : 0);
        EXPECT_EQ(cells[i]->layer()->borderWidth(), c.framed ? 1 : 0);
        EXPECT_EQ(cells[i]->layer()->masksToBounds(), c.framed);
        EXPECT_EQ(static_cast<bool>(cells[i]->layer()->mask()), c.framed);
        lastRow = i / 4;
    }
    // Counts the cells on the last row. For category 2, 15 cells put the last row at 3, holding
    // cells 12, 13 and 14, so 3.
    int32_t inLastRow = 0;
    for (int32_t i = 0; i < c.count; ++i) inLastRow += (i / 4 == lastRow);
    EXPECT_EQ(inLastRow, c.lastRowCells);
    // The content ends 62 points below the last row.
    EXPECT_EQ(c.contentHeight - (77 * lastRow + 12 + 65), 62);
}

// The suffix lambda names each instance CategoryN instead of a bare index.
INSTANTIATE_TEST_SUITE_P(Categories, CatalogueGrid,
                         ::testing::Values(GridCase{0, 38, 832, 2, false, true}, GridCase{1, 26, 601, 2, true, false},
                                           GridCase{2, 15, 370, 3, true, true}, GridCase{3, 39, 832, 3, true, true}),
                         [](const auto& info) { return "Category" + std::to_string(info.param.category); });

// The scene pictures as shipped: each scene and its thumbnail decode at the catalogue's sizes, each
// is credited in LICENSES.md, no two scenes are the same file, and the whole folder stays small.
TEST(ShippedScenes, AreSizedCreditedDistinctAndSmall) {
    // Files are opened by path from the bundle's resource folder, so each scene and thumbnail is
    // decoded from its own file.
    const std::string resources = NSBundle::mainBundle().resourcePath();
    const auto licences = readFileContents(resources + "/LICENSES.md");
    ASSERT_TRUE(licences);
    std::set<std::string> contents;
    int32_t scenes = 0;
    for (int32_t category = 0; category < ImageListViewController::kCategoryCount; ++category) {
        for (int32_t i = 0; i < ImageListViewController::thumbnailCount(category); ++i, ++scenes) {
            // The argument orders differ: the scene name takes (index, category), while the
            // thumbnail name takes (category, index).
            const std::string name = ImagePickerViewController::sceneImageName(i, category);
            const std::string thumbnailName = ImageListViewController::thumbnailName(category, i);
            auto scene = UIImage::imageWithContentsOfFile(resources + "/" + name);
            auto thumbnail = UIImage::imageWithContentsOfFile(resources + "/" + thumbnailName);
            ASSERT_TRUE(scene && thumbnail) << name << " " << thumbnailName;
            EXPECT_LE(std::max(scene->size().width, scene->size().height), 1600) << name;
            EXPECT_EQ(thumbnail->size(), CGSizeMake(130, 130)) << thumbnailName;
            // A credit counts only as a table cell: the exact name between "| " and " |".
            EXPECT_NE(licences->find("| " + name + " |"), std::string::npos) << name << " is not credited";
            // The set holds whole file contents. insert reports false when identical bytes were
            // already seen, even under another name.
            EXPECT_TRUE(contents.insert(*readFileContents(resources + "/" + name)).second) << name << " repeats a scene";
        }
    }
    // 38 + 26 + 15 + 39 = 118, matching the four counts in the grid table above.
    EXPECT_EQ(scenes, 118);
    uintmax_t bytes = 0;
    // Sums the sizes of every regular file under the resource folder, including subfolders.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(resources))
        if (entry.is_regular_file()) bytes += entry.file_size();
    // Decimal megabytes: 40,000,000 bytes.
    EXPECT_LT(bytes, 40u * 1000 * 1000) << "the resources folder must stay under 40 MB";
}

TEST_F(CatalogueTest, FirstLandmarkRightAwayReportsAndPops) {
    LogCapture log;
    // Category 0's grid is the visible one at start, and its report carries category 0.
    host->driver().tapView(buttons(list->listScrollView())[0]);
    ASSERT_EQ(receiver->reports.size(), 1u);
    EXPECT_EQ(receiver->reports[0].index, 0);
    EXPECT_EQ(receiver->reports[0].category, 0);
    // The pop is animated, so the driver is advanced before checking which screen is on top.
    host->driver().advance(1);
    EXPECT_EQ(navigation->topViewController(), below);
    // The log line names the tapped button's tag.
    EXPECT_TRUE(log.contains("sender tag 0"));
}

TEST_F(CatalogueTest, SwitchingShowsOneGridAndKeepsScrollPositions) {
    LogCapture log;
    // Index 3 is the fourth segment. The log is expected to mention the chosen index.
    tapSegment(3);
    EXPECT_EQ(list->selectstyle(), 3);
    EXPECT_TRUE(log.contains("3"));
    for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(list->gridForCategory(k)->isHidden(), k != 3) << k;

    // Dragging upward by 300 points in 10 steps scrolls the now-visible grid 3 down.
    host->driver().drag({160, 450}, {160, 150}, 10);
    host->driver().advance(1);
    const CGPoint scrolled = list->occasionScrollView()->contentOffset();
    EXPECT_GT(scrolled.y, 0);

    tapSegment(0);
    EXPECT_EQ(list->selectstyle(), 0);
    EXPECT_FALSE(list->listScrollView()->isHidden());
    EXPECT_TRUE(list->occasionScrollView()->isHidden());
    // Hiding a grid leaves its content offset alone, so each grid comes back where the user left
    // it.
    EXPECT_EQ(list->occasionScrollView()->contentOffset(), scrolled);
    EXPECT_EQ(list->listScrollView()->contentOffset(), CGPointZero);
}

TEST_F(CatalogueTest, LastHumorAfterSwitching) {
    tapSegment(2);
    auto cells = buttons(list->humorScrollView());
    // Category 2 has 15 cells, so the last one carries index 14.
    host->driver().tapView(cells.back());
    ASSERT_EQ(receiver->reports.size(), 1u);
    EXPECT_EQ(receiver->reports[0].index, 14);
    EXPECT_EQ(receiver->reports[0].category, 2);
    EXPECT_EQ(list->indeximage(), 14);
    // The tapped button stays selected after the report.
    EXPECT_TRUE(cells.back()->isSelected());
}

TEST_F(CatalogueTest, ATapSelectsOnlyTheTappedButton) {
    auto cells = buttons(list->listScrollView());
    // Pre-selecting cell 5 shows that picClicked clears other selections, not only sets the tapped
    // one.
    cells[5]->setSelected(true);
    // Calls the action directly, with the button as the sender.
    list->picClicked(cells[2]);
    for (size_t i = 0; i < cells.size(); ++i) EXPECT_EQ(cells[i]->isSelected(), i == 2) << i;
}

TEST_F(CatalogueTest, WithoutADelegateATapStillPops) {
    // With no delegate, the tap must still pop the screen and record the index.
    list->setDelegate(nullptr);
    host->driver().tapView(buttons(list->listScrollView())[1]);
    host->driver().advance(1);
    EXPECT_EQ(navigation->topViewController(), below);
    EXPECT_EQ(list->indeximage(), 1);
}

TEST_F(CatalogueTest, BackButtonReportsNothing) {
    // A tap where the back button shows: the wide segmented control must leave it uncovered.
    host->driver().tapBackButton();
    host->driver().advance(1);
    EXPECT_EQ(navigation->topViewController(), below);
    EXPECT_TRUE(receiver->reports.empty());
}

TEST_F(CatalogueTest, OnASmallScreenTheGridsAreAsTall) {
    // Rebuilds the stack on a 480-point screen. The grid frame shrinks to the screen height, but
    // content sizes stay as in the table.
    show(480);
    EXPECT_EQ(list->listScrollView()->frame(), CGRectMake(0, 44, 320, 480));
    EXPECT_EQ(list->humorScrollView()->contentSize(), CGSizeMake(320, 370));
    auto control = std::dynamic_pointer_cast<UISegmentedControl>(list->navigationItem()->titleView());
    ASSERT_TRUE(control);
    EXPECT_EQ(control->numberOfSegments(), 4);
    EXPECT_EQ(control->titleForSegmentAtIndex(3), "Occasions");
    EXPECT_EQ(control->selectedSegmentIndex(), 0);
    // The control keeps four segments, starts on segment 0 and uses the bar style.
    EXPECT_EQ(control->segmentedControlStyle(), UISegmentedControlStyleBar);
}

} // namespace
