// The endlessly cycling page view, swiped and tapped through the driver as a person would.
#include "platform/components/UICyclingPageView.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/UIKit.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A screen showing a page view over its whole root view; page i is a view tagged 100 + i, and
// the pages named in emptyPages come back as nullptr.
class PagesScreen : public UIViewController, public UICyclingPageViewDataSource, public UICyclingPageViewDelegate {
public:
    // Set in configure before launch, so the page view's first requests see it.
    int32_t count = 5;
    std::vector<int32_t> emptyPages;
    std::vector<int32_t> asked;   // pageAtIndex calls, in order
    std::vector<int32_t> clicked; // didClickPage_atIndex calls
    std::shared_ptr<UICyclingPageView> pages;

    void viewDidLoad() override {
        pages = std::make_shared<UICyclingPageView>(view()->bounds());
        // selfController() gives a shared pointer to this controller, cast to each interface the
        // page view needs.
        pages->setDataSource(std::dynamic_pointer_cast<UICyclingPageViewDataSource>(selfController()));
        pages->setDelegate(std::dynamic_pointer_cast<UICyclingPageViewDelegate>(selfController()));
        view()->addSubview(pages);
    }
    int32_t numberOfPages() override { return count; }
    // Records every request; the indexes in emptyPages get nullptr, and the rest get a 10×10 view
    // tagged 100 + index.
    std::shared_ptr<UIView> pageAtIndex(int32_t index) override {
        asked.push_back(index);
        if (std::find(emptyPages.begin(), emptyPages.end(), index) != emptyPages.end()) return nullptr;
        auto page = std::make_shared<UIView>(CGRectMake(0, 0, 10, 10));
        page->setTag(100 + index);
        return page;
    }
    void didClickPage_atIndex(const std::shared_ptr<UICyclingPageView>& view, int32_t index) override {
        // The delegate is passed the page view itself.
        EXPECT_EQ(view, pages);
        clicked.push_back(index);
    }
};

class CyclingPages : public ::testing::Test {
protected:
    // configure runs before launch so the fixture's count and emptyPages apply from the first
    // load.
    void launch() {
        screen = std::make_shared<PagesScreen>();
        configure(*screen);
        host.launchWithRootViewController(screen);
    }
    virtual void configure(PagesScreen&) {}

    // The tag of the page on screen (-1 for an empty one).
    int32_t shownTag() const {
        auto page = screen->pages->currentPageView();
        return page ? page->tag() : -1;
    }
    // A finger from x0 to x1 across the middle in steps, taking the seconds given.
    void swipe(CGFloat x0, CGFloat x1, double seconds = 0, int steps = 8) {
        ui.touchDown({x0, 300});
        for (int i = 1; i <= steps; ++i) {
            // With seconds 0 every move happens at the same instant.
            if (seconds > 0) ui.advance(seconds / steps);
            ui.touchMove({x0 + (x1 - x0) * i / steps, 300});
        }
        ui.touchUp({x1, 300});
        ui.advance(UICyclingPageView::kSlideSeconds + 0.05);
    }

    HeadlessHost host;
    UIDriver& ui = host.driver();
    std::shared_ptr<PagesScreen> screen;
};

struct GestureCase {
    const char* name;
    CGFloat from, to;
    double seconds;
    // Every case starts on page 0 of five pages.
    int32_t expectedPage; // starting from page 0 of 5
    bool isTap = false;   // a finger that hardly moved taps the page
};

// Gives gtest the case name to print instead of raw bytes.
void PrintTo(const GestureCase& c, std::ostream* os) { *os << c.name; }

class CyclingPageGestures : public CyclingPages, public ::testing::WithParamInterface<GestureCase> {};

TEST_P(CyclingPageGestures, MovesOnlyForASwipeOrAFlickAndTapsOnlyWithoutADrag) {
    const GestureCase& c = GetParam();
    launch();
    swipe(c.from, c.to, c.seconds);
    EXPECT_EQ(screen->pages->currentPage(), c.expectedPage);
    EXPECT_EQ(shownTag(), 100 + c.expectedPage);
    EXPECT_FALSE(screen->pages->isSliding());
    // Only a tap reports a click, and only for page 0.
    EXPECT_EQ(screen->clicked, c.isTap ? std::vector<int32_t>{0} : std::vector<int32_t>{});
    // At rest the shown page fills the view, wherever the finger left it.
    EXPECT_EQ(screen->pages->currentPageView()->convertRect_toView(screen->pages->currentPageView()->bounds(), nullptr),
              CGRectMake(0, 0, 320, 568));
}

// Long drags move whatever their speed; a 40-point flick in 0.1 s moves; an 80-point drag over 1 s
// springs back; a 6-point wobble is a tap. Right from page 0 wraps to page 4.
INSTANTIATE_TEST_SUITE_P(
    Gestures, CyclingPageGestures,
    ::testing::Values(GestureCase{"FarLeftBringsTheNextPage", 280, 60, 1.0, 1},
                      GestureCase{"FarRightFromTheFirstBringsTheLast", 40, 260, 1.0, 4},
                      GestureCase{"QuickShortFlickLeft", 200, 160, 0.1, 1},
                      GestureCase{"QuickShortFlickRight", 160, 200, 0.1, 4},
                      GestureCase{"SlowShortDragSpringsBack", 200, 120, 1.0, 0},
                      GestureCase{"WobbleWithinTheTapSlopIsATap", 200, 194, 0.1, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Five leftward swipes wrap from 4 to 0, and one rightward swipe wraps back to 4.
TEST_F(CyclingPages, CyclesPastTheLastPageToTheFirstAndBack) {
    launch();
    std::vector<int32_t> seen;
    for (int i = 0; i < 5; ++i) {
        swipe(280, 40);
        seen.push_back(screen->pages->currentPage());
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 3, 4, 0}));
    EXPECT_EQ(shownTag(), 100);
    swipe(40, 280);
    EXPECT_EQ(screen->pages->currentPage(), 4);
    EXPECT_EQ(shownTag(), 104);
}

TEST_F(CyclingPages, KeepsThreePagesAndAsksOnlyForTheNewNeighbour) {
    launch();
    // Launch asks for the previous, shown and next pages: 4, 0, 1.
    EXPECT_EQ(screen->asked, (std::vector<int32_t>{4, 0, 1}));
    auto next = screen->pages->viewWithTag(101);
    auto shown = screen->pages->currentPageView();
    ASSERT_TRUE(next);
    screen->asked.clear();
    swipe(280, 40);
    EXPECT_EQ(screen->pages->currentPageView(), next) << "the neighbour slid in is the same view";
    EXPECT_EQ(screen->pages->viewWithTag(100), shown) << "the page that left stays as the previous one";
    // Moving to page 1 keeps pages 0 and 1 and asks only for page 2.
    EXPECT_EQ(screen->asked, (std::vector<int32_t>{2}));
    swipe(40, 280);
    swipe(40, 280);
    // Back to 0 asks for 4, then on to 4 asks for 3.
    EXPECT_EQ(screen->asked, (std::vector<int32_t>{2, 4, 3}));
    // From page 4 the neighbours are 3 and 0, so page 2 is released.
    EXPECT_FALSE(screen->pages->viewWithTag(102)) << "pages two away are let go";
}

TEST_F(CyclingPages, ATapReportsTheShownPageButNotDuringASlide) {
    launch();
    swipe(280, 40);
    ui.tapAt({160, 300});
    EXPECT_EQ(screen->clicked, (std::vector<int32_t>{1}));

    // An animated slide by one page; a tap during it must be ignored.
    screen->pages->slideBy(1, true);
    ui.tapAt({160, 300});
    EXPECT_EQ(screen->clicked, (std::vector<int32_t>{1})) << "ignored while sliding";
    ui.advance(UICyclingPageView::kSlideSeconds + 0.05);
    ui.tapAt({160, 300});
    // The slide has ended on page 2, which the tap now reports.
    EXPECT_EQ(screen->clicked, (std::vector<int32_t>{1, 2}));
}

class CyclingPagesWithGaps : public CyclingPages {
    // Page 0, the first one shown, is the empty one.
    void configure(PagesScreen& s) override { s.emptyPages = {0}; }
};

TEST_F(CyclingPagesWithGaps, AnEmptyPageShowsNothingAndStillCycles) {
    launch();
    EXPECT_FALSE(screen->pages->currentPageView());
    ui.tapAt({160, 300});
    EXPECT_EQ(screen->clicked, (std::vector<int32_t>{0})) << "an empty page is still a page";
    swipe(40, 280);
    EXPECT_EQ(shownTag(), 104);
    swipe(280, 40);
    EXPECT_EQ(screen->pages->currentPage(), 0);
    EXPECT_FALSE(screen->pages->currentPageView());
}

class NoPages : public CyclingPages {
    // With no pages, the data source is never asked for one, and gestures do nothing.
    void configure(PagesScreen& s) override { s.count = 0; }
};

TEST_F(NoPages, NothingToShowSwipeOrTap) {
    launch();
    EXPECT_TRUE(screen->asked.empty());
    swipe(280, 40);
    ui.tapAt({160, 300});
    EXPECT_EQ(screen->pages->currentPage(), 0);
    EXPECT_TRUE(screen->clicked.empty());
}

class OnePage : public CyclingPages {
    // With one page, page 0 is both its own previous and its own next.
    void configure(PagesScreen& s) override { s.count = 1; }
};

TEST_F(OnePage, CyclesOntoItself) {
    launch();
    swipe(280, 40);
    EXPECT_EQ(screen->pages->currentPage(), 0);
    EXPECT_EQ(shownTag(), 100);
    swipe(40, 280);
    EXPECT_EQ(shownTag(), 100);
}

}  // namespace
