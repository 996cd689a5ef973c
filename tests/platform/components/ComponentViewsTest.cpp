// The component views the editor builds on, used through the driver as a person would: the
// activity overlay, the movable and resizable view, the popover list and the paged intro.
#include "platform/components/UIActivityOverlayView.h"
#include "platform/components/UIPagedIntroView.h"
#include "platform/components/UIPopoverListView.h"
#include "platform/components/UIUserResizableView.h"
#include "platform/foundation/NSException.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/UIKit.h"

#include <gtest/gtest.h>

namespace {

// A screen with a bottom bar whose one button counts taps, and a count of the touches that
// reach the screen itself.
class Screen : public UIViewController,
               public UIUserResizableViewDelegate,
               public UIPopoverListViewDataSource,
               public UIPopoverListViewDelegate,
               public UIPagedIntroViewDelegate {
public:
    // The tests compare these counters before and after a gesture to see which callback ran.
    int barTaps = 0, screenTouches = 0, introFinished = 0, cancels = 0;
    // Holds "begin <tag>" and "end <tag>" entries in the order the resizable view reported them.
    std::vector<std::string> edits;
    std::vector<int32_t> selectedRows;
    std::shared_ptr<UIBarButtonItem> button;

    void viewDidLoad() override {
        // At y 524 with height 44, the bar reaches the bottom of the 568-point-tall screen.
        auto toolbar = std::make_shared<UIToolbar>(CGRectMake(0, 524, 320, 44));
        button = UIBarButtonItem::itemWithTitle("Cut");
        // The width of the whole toolbar.
        button->setWidth(320);
        button->setHandler([this](const auto&) { ++barTaps; });
        toolbar->setItems({button});
        view()->addSubview(toolbar);
        // Registers the button under the name that ui.tap("cutImageButton") looks up.
        registerOutlet("cutImageButton", button);
    }
    // Counts only touches that no component above the screen claimed; many tests expect this to
    // stay zero.
    void touchesBegan_withEvent(const UITouchSet&, const std::shared_ptr<UIEvent>&) override { ++screenTouches; }

    void userResizableViewDidBeginEditing(const std::shared_ptr<UIUserResizableView>& v) override {
        edits.push_back("begin " + std::to_string(v->tag()));
    }
    void userResizableViewDidEndEditing(const std::shared_ptr<UIUserResizableView>& v) override {
        edits.push_back("end " + std::to_string(v->tag()));
    }

    // Two rows in any section, matching the two labels below.
    int32_t popoverListView_numberOfRowsInSection(const std::shared_ptr<UIPopoverListView>&, int32_t) override {
        return 2;
    }
    std::shared_ptr<UITableViewCell> popoverListView_cellForIndexPath(const std::shared_ptr<UIPopoverListView>&,
                                                                      const std::shared_ptr<NSIndexPath>& path) override {
        auto cell = std::make_shared<UITableViewCell>(UITableViewCellStyleDefault, "cell");
        // ui.tap finds a row by these labels.
        cell->textLabel()->setText(path->row() == 0 ? "Background brush" : "Foreground brush");
        cell->imageView()->setImage(UIImage::imageNamed(path->row() == 0 ? "ScribbleTip4Gus.png" : "ScribbleTip2Gus.png"));
        return cell;
    }
    CGFloat popoverListView_heightForRowAtIndexPath(const std::shared_ptr<UIPopoverListView>&,
                                                   const std::shared_ptr<NSIndexPath>&) override {
        // The test reads this height back through rectForRowAtIndexPath.
        return 60;
    }
    void popoverListView_didSelectIndexPath(const std::shared_ptr<UIPopoverListView>&,
                                            const std::shared_ptr<NSIndexPath>& path) override {
        selectedRows.push_back(path->row());
    }
    // Cancels are counted apart from selections, so a dismissal can be told from a chosen row.
    void popoverListViewCancel(const std::shared_ptr<UIPopoverListView>&) override { ++cancels; }

    void introDidFinish() override { ++introFinished; }
};

class ComponentViews : public ::testing::Test {
protected:
    // A new screen and host for each test; launching loads the view, which builds the toolbar.
    void SetUp() override {
        screen = std::make_shared<Screen>();
        host.launchWithRootViewController(screen);
    }
    HeadlessHost host;
    std::shared_ptr<Screen> screen;
    // Initialised from host, so it relies on host being declared, and so constructed, before it.
    UIDriver& ui = host.driver();
};

// ---- Activity overlay ----

TEST_F(ComponentViews, TheOverlayCoversTheScreenAndSwallowsEveryTouch) {
    auto overlay = UIActivityOverlayView::showInView_withText(screen->view(), "处理中");
    // The overlay takes the bounds of the view it is shown in.
    EXPECT_EQ(overlay->frame(), screen->view()->bounds());
    EXPECT_EQ(overlay->superview(), screen->view());
    EXPECT_EQ(overlay->text(), "处理中");
    EXPECT_TRUE(overlay->activityIndicator()->isAnimating());

    // A tap on the bar and a drag over the screen; neither may get past the overlay.
    ui.tap("cutImageButton");
    ui.drag({100, 200}, {150, 250});
    EXPECT_EQ(screen->barTaps, 0);
    EXPECT_EQ(screen->screenTouches, 0);

    // true fades the overlay out; currentOverlay() is cleared at once, though the view stays until
    // the fade ends.
    UIActivityOverlayView::removeCurrentOverlay(true);
    EXPECT_FALSE(UIActivityOverlayView::currentOverlay());
    ui.tap("cutImageButton");
    EXPECT_EQ(screen->barTaps, 1) << "touches pass from the moment the fade starts";
    EXPECT_TRUE(overlay->superview()) << "still fading";
    // By 0.5 seconds the fade has finished and the overlay is gone from its superview.
    ui.advance(0.5);
    EXPECT_FALSE(overlay->superview());
}

TEST_F(ComponentViews, OnlyOneOverlayAtATimeAndRemovalActsOnTheCurrentOne) {
    auto other = std::make_shared<UIView>(CGRectMake(0, 0, 100, 100));
    screen->view()->addSubview(other);
    auto first = UIActivityOverlayView::showInView_withText(screen->view(), "one");
    // Showing a second overlay removes the first at once, even in a different view.
    auto second = UIActivityOverlayView::showInView_withText(other, "two");
    EXPECT_FALSE(first->superview()) << "the first goes at once, without a fade";
    EXPECT_EQ(UIActivityOverlayView::currentOverlay(), second);
    size_t overlays = 0;
    // Zero, because the first overlay was removed and the second sits in other, not in the
    // screen's view.
    for (auto& v : screen->view()->subviews())
        if (std::dynamic_pointer_cast<UIActivityOverlayView>(v)) ++overlays;
    EXPECT_EQ(overlays, 0u);

    // false removes the overlay at once, with no fade.
    UIActivityOverlayView::removeCurrentOverlay(false);
    EXPECT_FALSE(second->superview());
    UIActivityOverlayView::removeCurrentOverlay(true); // none: nothing happens
    // A null view shows nothing and returns null.
    EXPECT_FALSE(UIActivityOverlayView::showInView_withText(nullptr, "x"));
}

// ---- Movable and resizable view ----

class ResizableViews : public ComponentViews {
protected:
    void SetUp() override {
        ComponentViews::SetUp();
        // The box covers x 50–250, y 100–250, which the drag points below refer to.
        box = std::make_shared<UIUserResizableView>(CGRectMake(50, 100, 200, 150));
        box->setTag(7);
        content = std::make_shared<UIView>(CGRectMake(50, 100, 200, 150));
        box->setContentView(content);
        // The screen records the delegate's begin and end calls with tag 7.
        box->setDelegate(screen);
        screen->view()->addSubview(box);
    }
    std::shared_ptr<UIUserResizableView> box;
    std::shared_ptr<UIView> content;
};

TEST_F(ResizableViews, DraggingTheMiddleMovesItAndReportsBeginAndEnd) {
    // (150, 175) is inside the box and away from its edges, so the touch moves the box instead of
    // resizing it.
    ui.touchDown({150, 175});
    EXPECT_EQ(screen->edits, std::vector<std::string>{"begin 7"});
    EXPECT_TRUE(box->isShowingEditingHandles());
    ui.touchMove({170, 165});
    ui.touchMove({180, 205});
    // The frame follows the finger's total offset from touch-down, (180−150, 205−175) = (30, 30),
    // giving origin (80, 130).
    EXPECT_EQ(box->frame(), CGRectMake(80, 130, 200, 150));
    EXPECT_EQ(content->frame(), CGRectMake(0, 0, 200, 150)) << "the content fills the view";
    ui.touchUp({180, 205});
    EXPECT_EQ(screen->edits, (std::vector<std::string>{"begin 7", "end 7"}));
    EXPECT_EQ(screen->screenTouches, 0) << "the view keeps its touches";
}

// Where the drag starts picks the handle: points about 5 in from a corner or edge resize, and only
// the axes that handle owns follow the finger.
TEST_F(ResizableViews, DraggingAnEdgeOrCornerResizesWithTheOppositeSideFixed) {
    struct Case {
        const char* what;
        CGPoint from, to;
        CGRect expected;
    } cases[] = {
        {"bottom-right corner", {245, 245}, {275, 265}, CGRectMake(50, 100, 230, 170)},
        {"top-left corner", {55, 105}, {75, 125}, CGRectMake(70, 120, 180, 130)},
        {"right edge", {245, 175}, {265, 300}, CGRectMake(50, 100, 220, 150)},
        {"top edge", {150, 105}, {0, 85}, CGRectMake(50, 80, 200, 170)},
        {"past the minimum", {245, 245}, {0, 0}, CGRectMake(50, 100, 48, 48)},
        {"past the screen edge", {55, 175}, {-100, 175}, CGRectMake(0, 100, 250, 150)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The box persists across cases, so each one starts from the same frame.
        box->setFrame(CGRectMake(50, 100, 200, 150));
        ui.drag(c.from, c.to, 4);
        EXPECT_EQ(box->frame(), c.expected);
        // The content view's size follows every resize.
        EXPECT_EQ(content->frame().size, c.expected.size);
    }
}

TEST_F(ResizableViews, MovingStopsAtTheSuperviewsEdges) {
    // Clamped to the superview: x stops at 0 and y at 568 − 150 = 418.
    ui.drag({150, 175}, {-500, 1000});
    EXPECT_EQ(box->frame(), CGRectMake(0, 568 - 150, 200, 150));
    box->hideEditingHandles();
    EXPECT_FALSE(box->isShowingEditingHandles());
}

// ---- Popover list ----

TEST_F(ComponentViews, ThePopoverReportsTheTappedRowAndCloses) {
    auto list = std::make_shared<UIPopoverListView>(CGRectMake(10, 209, 280, 150));
    list->setDelegate(screen);
    list->setDatasource(screen);
    list->listView()->setScrollEnabled(false);
    list->setTitle("功能设置");
    list->show();
    // Centred in the 320×568 window: x = (320 − 280) / 2 = 20, y = (568 − 150) / 2 = 209.
    EXPECT_EQ(list->frame(), CGRectMake(20, 209, 280, 150)) << "centred in the window, size kept";
    EXPECT_TRUE(list->isShowing());
    EXPECT_EQ(list->listView()->numberOfRowsInSection(0), 2);
    EXPECT_EQ(list->listView()->rectForRowAtIndexPath(NSIndexPath::indexPathForRow_inSection(1, 0)).size.height, 60);

    // Taps the row whose label the data source gave to row 1.
    ui.tap("Foreground brush");
    EXPECT_EQ(screen->selectedRows, std::vector<int32_t>{1});
    // isShowing turns false at once; the view leaves only after the fade.
    EXPECT_FALSE(list->isShowing());
    ui.tap("cutImageButton");
    EXPECT_EQ(screen->barTaps, 1) << "the screen takes touches again at once";
    ui.advance(0.5);
    EXPECT_FALSE(list->superview());
    EXPECT_EQ(screen->cancels, 0);
}

TEST_F(ComponentViews, ATouchOutsideTheRowsClosesThePopoverWithoutASelection) {
    // Two touches outside the rows: one on the dimmed area over the bar button and one on the
    // title.
    for (const char* where : {"dimmed screen", "title"}) {
        SCOPED_TRACE(where);
        auto list = std::make_shared<UIPopoverListView>(CGRectMake(0, 0, 280, 150));
        list->setDelegate(screen);
        list->setDatasource(screen);
        list->setTitle("功能设置");
        list->show();
        // Taken per iteration, so each pass checks that its own tap did not reach the bar.
        int before = screen->barTaps;
        if (std::string(where) == "title")
            ui.tap("功能设置");
        else
            ui.tap("cutImageButton");
        EXPECT_EQ(screen->barTaps, before) << "the dimmed screen takes the touch";
        EXPECT_FALSE(list->isShowing());
        ui.advance(0.5);
        EXPECT_FALSE(list->superview());
    }
    EXPECT_TRUE(screen->selectedRows.empty());
    // One cancel for each of the two iterations.
    EXPECT_EQ(screen->cancels, 2);
}

// Shown again while the closing fade still runs: the fade's end must not take the new showing away.
TEST_F(ComponentViews, APopoverShownAgainDuringItsCloseStaysUp) {
    auto list = std::make_shared<UIPopoverListView>(CGRectMake(0, 0, 280, 150));
    list->setDelegate(screen);
    list->setDatasource(screen);
    list->setTitle("功能设置");
    list->show();
    // Starts the closing fade, then shows the list again 0.1 seconds into it.
    list->dismiss(true);
    ui.advance(0.1);
    list->show();
    // Runs well past the point where the first fade would have ended.
    ui.advance(0.5);
    EXPECT_TRUE(list->isShowing());
    EXPECT_EQ(list->superview(), host.window());
    // The new showing keeps full alpha and interaction, not the fade's end state.
    EXPECT_EQ(list->alpha(), 1);
    EXPECT_TRUE(list->isUserInteractionEnabled());
    const int before = screen->barTaps;
    ui.tap("cutImageButton");
    EXPECT_EQ(screen->barTaps, before) << "the dimmed screen still takes the touch";
    EXPECT_FALSE(list->isShowing());
    ui.advance(0.5);
    EXPECT_FALSE(list->superview());
    ui.tap("cutImageButton");
    // The bar takes the tap again only after the list has left.
    EXPECT_EQ(screen->barTaps, before + 1) << "no dimmer is left behind";
}

// ---- Paged intro ----

class Intro : public ComponentViews {
protected:
    // Five pages, each given an image named "1" to "5".
    void show(double duration) {
        std::vector<std::shared_ptr<UIPagedIntroPage>> pages;
        for (const char* name : {"1", "2", "3", "4", "5"}) {
            auto page = UIPagedIntroPage::page();
            page->setBgImage(UIImage::imageNamed(name));
            pages.push_back(page);
        }
        intro = std::make_shared<UIPagedIntroView>(screen->view()->bounds(), pages);
        intro->setDelegate(screen);
        // A duration of 0 shows the intro at once; a positive one fades it in.
        intro->showInView_animateDuration(screen->view(), duration);
    }
    std::shared_ptr<UIPagedIntroView> intro;
};

TEST_F(Intro, TappingThroughThePagesFinishesAndTheIntroLeaves) {
    show(0);
    EXPECT_EQ(intro->alpha(), 1);
    EXPECT_EQ(intro->superview(), screen->view());
    // Each tap moves one page on; the tap on the fifth page finishes the intro. The 0.5 seconds
    // let each transition complete.
    for (size_t page = 0; page < 5; ++page) {
        EXPECT_EQ(intro->currentPageIndex(), page);
        EXPECT_EQ(screen->introFinished, 0);
        ui.tapAt({160, 200});
        ui.advance(0.5);
    }
    EXPECT_EQ(screen->introFinished, 1);
    EXPECT_FALSE(intro->superview());
    EXPECT_EQ(screen->screenTouches, 0) << "the intro kept every touch";
}

TEST_F(Intro, SwipingPastTheLastPageOrSkippingFinishesOnce) {
    show(0.3);
    // presentationAlpha is the value on screen during the animation, still 0 at the start of the
    // fade-in.
    EXPECT_EQ(intro->presentationAlpha(), 0) << "fades in";
    ui.advance(0.3);
    // Four leftward swipes bring the intro from page 0 to page 4.
    for (int i = 0; i < 4; ++i) {
        ui.drag({300, 200}, {60, 200});
        ui.advance(0.5);
    }
    EXPECT_EQ(intro->currentPageIndex(), 4u);
    EXPECT_EQ(screen->introFinished, 0);
    // A swipe past the last page finishes the intro.
    ui.drag({300, 200}, {60, 200});
    ui.advance(0.5);
    EXPECT_EQ(screen->introFinished, 1);
    // More time for the leaving animation before checking that it was removed.
    ui.advance(0.5);
    EXPECT_FALSE(intro->superview());

    // A new intro; the delegate count goes on from 1.
    show(0);
    ui.tapView(intro->skipButton());
    // The driver throws once the button can no longer be tapped.
    EXPECT_THROW(ui.tapView(intro->skipButton()), NSException) << "the intro is on its way out";
    // A direct skip on an intro that has already finished does not report again, so the count
    // stays 2.
    intro->skipIntroduction();
    EXPECT_EQ(screen->introFinished, 2);
}

} // namespace
